#!/bin/sh
# The tool tests' runner passes a tool only when it exits with 0 and prints every line asked for:
# a tool that prints its line and then fails (a sanitizer's report at its exit) fails, and a tool
# that skips (77) skips.
# Usage: tool_run_test.sh TOOL_RUN_SH
run=$1
failed=0
# check WANTED COMMAND PATTERN...: the runner, given the patterns and COMMAND (a shell line), ends
# with status WANTED.
check() {
  wanted=$1
  command=$2
  shift 2
  sh "$run" "$@" -- sh -c "$command" >/dev/null 2>&1
  status=$?
  if [ $status -ne "$wanted" ]; then
    echo "patterns: $*; command: $command; wanted status $wanted, got $status"
    failed=1
  fi
}
check 0 'echo "frame 60: position 1"' '^frame 60: position'
# the line, then a failure
check 1 'echo "frame 60: position 1"; exit 1' '^frame 60: position'
check 1 'echo "heap held, by owner: 1 MB"; kill -TERM $$' '^heap held, by owner: '
check 1 'echo "frame 59: position 1"' '^frame 60: position'
# every pattern must match a line, on standard output or error
check 0 'echo "endless [busy]: 9 frames"; echo "  watchdog: not tripped" >&2' '^endless \[busy\]: ' '^  watchdog: '
check 1 'echo "endless [busy]: 9 frames"' '^endless \[busy\]: ' '^  watchdog: '
check 1 'echo "  watchdog: not tripped"' '^endless \[busy\]: ' '^  watchdog: '
# a pattern matches within one line only
check 1 'echo "endless [busy]:"; echo " 9 frames"' '^endless \[busy\]: 9 frames'
# a tool that skips
check 77 'echo "heap_owners: heaptrack is missing"; exit 77' '^heap held, by owner: '
exit $failed
