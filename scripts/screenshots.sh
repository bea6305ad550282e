#!/usr/bin/env bash
# make screenshots: the README's pictures of the program, docs/calendar.png, docs/notepad.png and
# docs/month-view.png, taken anew from the built program in a real xterm on a virtual X server.
# The calendar has a month of notes, imported the way a user would; its clock stands at a fixed
# moment, so that the same program gives the same pictures.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)
docs_dir=$source_dir/docs
moment="2026-12-22 09:41:00"
work=$(mktemp -d)
server=
terminal=

clean_up() {
  [ -n "$terminal" ] && kill "$terminal" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap clean_up EXIT

# The month shown: a title for some of its days, notes for a few.
cat >"$work/december.ics" <<'EOF'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//TEMPORIA//screenshots//EN
BEGIN:VEVENT
UID:payday@screenshots
DTSTART;VALUE=DATE:20261201
SUMMARY:Payday
END:VEVENT
BEGIN:VEVENT
UID:car@screenshots
DTSTART:20261203T080000
SUMMARY:Car service
DESCRIPTION:Garage Becker\nwinter tyres on
END:VEVENT
BEGIN:VEVENT
UID:books@screenshots
DTSTART:20261204T190000
SUMMARY:Book club
DESCRIPTION:at Clara's
END:VEVENT
BEGIN:VEVENT
UID:dentist@screenshots
DTSTART:20261208T103000
SUMMARY:Dentist
DESCRIPTION:bring the card
END:VEVENT
BEGIN:VEVENT
UID:lunch@screenshots
DTSTART:20261211T123000
SUMMARY:Team lunch
DESCRIPTION:Luigi's
END:VEVENT
BEGIN:VEVENT
UID:choir@screenshots
DTSTART:20261216T193000
SUMMARY:Choir concert
DESCRIPTION:St Mary's\, row 3
END:VEVENT
BEGIN:VEVENT
UID:mum@screenshots
DTSTART;VALUE=DATE:20261222
SUMMARY:Mum's 70th
DESCRIPTION:call before noon\ncake from Rosa's\nflowers: tulips
END:VEVENT
BEGIN:VEVENT
UID:eve@screenshots
DTSTART;VALUE=DATE:20261224
SUMMARY:Christmas Eve
DESCRIPTION:train 14:05
END:VEVENT
BEGIN:VEVENT
UID:tom@screenshots
DTSTART:20261231T200000
SUMMARY:Tom's party
END:VEVENT
END:VCALENDAR
EOF

calendar=$work/calendar
mkdir -p "$calendar"
cp "$source_dir"/data/* "$calendar/"
"$build_dir/temporia-notes" import --from 2026-12-01 --to 2026-12-31 "$work/december.ics" \
  "$calendar/NOTEFILE.TPR" >/dev/null 2>&1

# A display of its own, on the first free number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

# The terminal waits for RETURN before it starts the program, so that the first picture is of a
# screen the program has drawn. The clock stands still (libfaketime), the program's waits do not.
cd "$calendar"
xterm -geometry 80x25+0+0 -fa "DejaVu Sans Mono" -fs 13 -bg black -fg grey90 -xrm "*cursorBlink: never" \
  -e env TERM=xterm-256color LANG=C.UTF-8 TZ=UTC TEMPORIA_SPEAKER=off \
  LD_PRELOAD='/usr/$LIB/faketime/libfaketime.so.1' FAKETIME="$moment" DONT_FAKE_MONOTONIC=1 \
  sh -c 'read start; exec "$0"' "$build_dir/temporia" &
terminal=$!
window=$(xdotool search --sync --onlyvisible --class xterm | head -n 1)
xdotool windowfocus --sync "$window"

shown() {
  kill -0 "$terminal" 2>/dev/null || { echo "screenshots: the terminal has closed" >&2; exit 1; }
  timeout 10 import -window "$window" rgb:- | md5sum
}

# Until the window changes from what it showed before and then holds still.
await_change() {
  local before=$1 last= now
  for _ in $(seq 100); do
    sleep 0.2
    now=$(shown)
    [ "$now" != "$before" ] && [ "$now" = "$last" ] && return 0
    last=$now
  done
  echo "screenshots: the window did not change after $2" >&2
  exit 1
}

# A key, then the wait for what it leads to.
press() {
  local before
  before=$(shown)
  xdotool key "$1"
  await_change "$before" "$1"
}

take() {
  import -window "$window" -strip -define png:exclude-chunks=date,time "$docs_dir/$1"
  echo "screenshots: $docs_dir/$1"
}

press Return
take calendar.png
# The Notepad on its second page, today's notes open beside it.
press F2
press Next
# One key at a time: the program throws away keys typed while it draws.
for _ in 1 2 3 4 5 6; do press Down; done
press F2
take notepad.png
press Escape
press Escape
press F6
take month-view.png
