#!/bin/sh
# Every manual page reads without a warning from man and groff, at the width of a terminal.
set -eu
pages_dir=$1
status=0
for page in "$pages_dir"/*.1; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
