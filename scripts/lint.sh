#!/usr/bin/env bash
# The checks CI makes beside the tests: every include against the room map, every file in the
# repository's clang-format style, clang-tidy's checks of .clang-tidy over the program's
# sources as compiled in the build tree given (its compile_commands.json), and a name for every
# case of a parameterised test. Each fault is named;
# the script fails on any.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
jobs="${2:-$(nproc)}"

cmake -P cmake/check_includes.cmake

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

# The build may carry GCC-only warning flags, which clang would take for faults of ours.
run-clang-tidy -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-unknown-warning-option \
  "$PWD/(src|commands)/" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2
  echo "clang-tidy finds faults (all of its output is in $build/clang-tidy.log)" >&2
  exit 1
}

# A parameterised test names its cases (tests/support/case_name.h), never by their index.
if unnamed=$(ctest --test-dir "$build" -N | grep -E 'Test +#[0-9]+: .*/[0-9]+$'); then
  echo "$unnamed" >&2
  echo "these parameterised tests have no CaseName() for their cases" >&2
  exit 1
fi
