#!/bin/sh
# The guides and the manual page tell where the calendar keeps its files in the same words, and
# none of them tells of another place: the directory the shell is in is the calendar's only when
# it holds CONFIG.TPR.
set -eu
source_dir=$1
place="the calendar's directory (the one it was started in when that holds CONFIG.TPR, else its home)"
status=0

# A page as its reader sees it, on one line: a manual page as man shows it, markdown without its
# marks.
reader_text() {
  case $1 in
    *.1) MANWIDTH=1000 LC_ALL=C.UTF-8 man -E UTF-8 -l "$1" 2>/dev/null | col -b ;;
    *) sed 's/[`*]//g' "$1" ;;
  esac | tr -s ' \n' '  '
}

for page in README.md docs/install.md docs/printing.md docs/man/temporia.1; do
  text=$(reader_text "$source_dir/$page")
  if ! printf '%s' "$text" | grep -qiF "$place"; then
    echo "$page does not say where the files go: \"$place\"" >&2
    status=1
  fi
  # temporia-notes looks where the calendar would, were it started in the shell's directory.
  others=$(printf '%s' "$text" | sed 's/started in the current directory//g' |
    grep -o -i -E '.{0,40}(current directory|started from|working directory).{0,40}' || true)
  if [ -n "$others" ]; then
    printf '%s tells of another place:\n%s\n' "$page" "$others" >&2
    status=1
  fi
done
exit $status
