#!/usr/bin/env bash
# Runs each fuzzer for SECONDS, up to JOBS of them at once, from its stored corpus in
# fuzz/corpus/; what it finds besides goes into BUILD/fuzz/corpus/, a failing input into
# BUILD/fuzz/. Prints one line per fuzzer, and the end of the log of one that failed.
# Usage: fuzz.sh BUILD SECONDS JOBS FUZZER...
set -euo pipefail
build=$1 seconds=$2 jobs=$3
shift 3

run_one() {
  local build=$1 seconds=$2 fuzzer=$3
  local log=$build/fuzz/$fuzzer.log
  mkdir -p "$build/fuzz/corpus/$fuzzer"
  if "$build/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix="$build/fuzz/$fuzzer-" "$build/fuzz/corpus/$fuzzer" "fuzz/corpus/$fuzzer" \
      > "$log" 2>&1; then
    echo "$fuzzer, $seconds s: $(grep '^Done' "$log")"
  else
    echo "$fuzzer, $seconds s: failed"
    tail -n 40 "$log"
    return 1
  fi
}
export -f run_one

printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$build" "$seconds" {}
