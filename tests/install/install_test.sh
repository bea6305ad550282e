#!/bin/sh
# make install into a temporary prefix: every file where a Linux program keeps it, and the
# commands, their manual pages and the shipped files usable from there.
set -eu
build_dir=$1
source_dir=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for name in HELP.TPR CONFIG.TPR IBMGRAPH.DRV; do
  cmp -s "$source_dir/data/$name" "$prefix/share/temporia/$name" ||
    fail "share/temporia/$name is not the shipped file"
done
for command in temporia temporia-notes temporia-print; do
  [ -x "$prefix/bin/$command" ] || fail "$command is not installed as a command"
done
for file in applications/dev.temporia.temporia.desktop metainfo/dev.temporia.temporia.metainfo.xml \
  icons/hicolor/scalable/apps/temporia.svg icons/hicolor/48x48/apps/temporia.png; do
  [ -f "$prefix/share/$file" ] || fail "share/$file is not installed"
done
for source in "$source_dir"/docs/man/*.1; do
  page=$(basename "$source" .1)
  [ -f "$prefix/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
  found=$(MANPATH="$prefix/share/man" man -w "$page") || fail "man does not find $page"
  [ "$found" = "$prefix/share/man/man1/$page.1.gz" ] || fail "man finds $page at $found"
  warnings=$(MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
done

# The installed commands, run from their prefix in a directory of their own, which is their home.
cd "$work"
export TEMPORIA_HOME="$work"
[ "$("$prefix/bin/temporia" --version)" = "temporia $version" ] || fail "temporia --version"
"$prefix/bin/temporia" --help | grep -q "TEMPORIA_SPEAKER=auto | off | wav:FILE" || fail "temporia --help"
status=0
"$prefix/bin/temporia" --colour 2>/dev/null || status=$?
[ $status -eq 64 ] || fail "temporia --colour exits with $status, not 64"
[ "$("$prefix/bin/temporia-notes" --version)" = "temporia-notes $version" ] ||
  fail "temporia-notes --version"
printf 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20241224\r\nSUMMARY:Eve\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' |
  "$prefix/bin/temporia-notes" import - >/dev/null || fail "temporia-notes import"
[ "$("$prefix/bin/temporia-notes" list)" = "2024-12-24  Eve" ] || fail "temporia-notes list"
