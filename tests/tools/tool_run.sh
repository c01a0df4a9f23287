#!/bin/sh
# tool_run.sh PATTERN... -- COMMAND [ARG...]
#
# Runs COMMAND and shows what it printed (standard output and error). Passes when COMMAND exits
# with 0 and its output has, for each PATTERN (grep -E), a line that matches; exits with 77 when
# COMMAND does (a tool that skips: no X server, no heaptrack, no stress-ng) and with 1 otherwise,
# saying why. ctest on its own would pass a test with a PASS_REGULAR_EXPRESSION on its output
# alone, whatever the exit status: a tool that prints its line and then fails (a sanitizer's report
# at its exit) would pass.
patterns=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  patterns="$patterns$1
"
  shift
done
if [ $# -lt 2 ]; then
  echo "usage: tool_run.sh PATTERN... -- COMMAND [ARG...]" >&2
  exit 2
fi
shift
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
if [ $status -eq 77 ]; then
  exit 77
fi
failed=0
if [ $status -ne 0 ]; then
  echo "tool_run: $1 exited with $status" >&2
  failed=1
fi
printf '%s' "$patterns" | while IFS= read -r pattern; do
  if ! grep -qE -- "$pattern" "$out"; then
    echo "tool_run: no line of the output matches: $pattern" >&2
    exit 1
  fi
done || failed=1
exit $failed
