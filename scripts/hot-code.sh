#!/usr/bin/env bash
# Writes cmake/hot_code.txt anew: the functions of the built program that run from its start to
# the idle calendar, then those a printout of the shown month adds, found by running it under
# valgrind's callgrind in an 80 x 25 tmux session on a calendar directory of the shipped files,
# with the sound off. The build places the functions in that order before all others
# (cmake/code_layout.cmake), so that neither the idle calendar nor one that has printed holds
# pages of code it never ran. Run it after changes to the start-up, the idle loop or the
# printout, then rebuild; `git diff cmake/hot_code.txt` shows what moved.
# Usage: scripts/hot-code.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
program=$(realpath "$build/temporia")
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
socket="hot-code-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir "$work/home"
cp "$source"/data/CONFIG.TPR "$source"/data/IBMGRAPH.DRV "$work/home/"
# A printout's helper process writes a profile of its own, named for its process.
profile="$work/callgrind"
tmux -L "$socket" new-session -d -x 80 -y 25 -c "$work/home" \
  "env -u LC_ALL -u LC_CTYPE TERM=xterm-256color LANG=C.UTF-8 TZ=UTC TEMPORIA_SPEAKER=off \
   TEMPORIA_HOME='$work/home' valgrind --tool=callgrind --demangle=no \
   --callgrind-out-file='$profile.%p' '$program'; sleep 600"

screen_shows() { tmux -L "$socket" capture-pane -p | grep -q "$1"; }
wait_for() {
  for _ in $(seq 300); do
    screen_shows "$1" && return 0
    sleep 0.1
  done
  echo "the screen never showed: $1" >&2
  exit 1
}
# Each dump holds what ran since the one before it.
dump() {
  callgrind_control --dump "$program" >/dev/null 2>&1
  for _ in $(seq 100); do
    ls "$profile".*."$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no profile $1" >&2
  exit 1
}

# The main screen is complete once its status line is drawn; three ticks of the clock follow.
wait_for 'Using:'
sleep 3
dump 1
tmux -L "$socket" send-keys F3
wait_for 'PRN Driver:'
tmux -L "$socket" send-keys Enter
wait_for 'Month  :'
sleep 3
dump 2
tmux -L "$socket" send-keys Escape

# Every function callgrind saw run in the program itself, by its symbol name. A profile names
# each object and function in full once, then by number.
functions_run() {
  awk -v program="$program" '
    /^ob=/ { id = $1; sub(/^ob=/, "", id)
             if (NF > 1) { name = $0; sub(/^ob=\([0-9]+\) /, "", name); objects[id] = name }
             inProgram = objects[id] == program; next }
    /^cob=/ { id = $1; sub(/^cob=/, "", id)
              if (NF > 1) { name = $0; sub(/^cob=\([0-9]+\) /, "", name); objects[id] = name }
              next }
    /^c?fn=/ { id = $1; sub(/^c?fn=/, "", id)
               if (NF > 1) { name = $0; sub(/^c?fn=\([0-9]+\) /, "", name); functions[id] = name }
               if ($0 ~ /^fn=/ && inProgram) run[functions[id]] = 1; next }
    END { for (f in run) if (f !~ /^0x|^\(/) print f }
  ' "$1" | LC_ALL=C sort
}
idle=$(ls "$profile".*.1)
printout=${idle%.1}.2
list="$source/cmake/hot_code.txt"
# The C runtime's entry code, which the profile names by address if at all, runs first as well.
{
  functions_run "$idle"
  printf '%s\n' _start frame_dummy
} | LC_ALL=C sort -u > "$list"
functions_run "$printout" | LC_ALL=C comm -23 - "$list" > "$work/printout"
cat "$work/printout" >> "$list"
echo "cmake/hot_code.txt: $(wc -l < "$list") functions, $(wc -l < "$work/printout") of them for the printout"
