#!/bin/sh
# The play tool reads a whole script before it starts anything: a broken one
# ends with status 2 and names the line at fault, with no X server needed.
# Usage: play_test.sh PYTHON PLAY_PY
python=$1
play=$2
failed=0
# Our own folder: other tests write files of the same names beside us.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
err="$work/err.txt"
# check SCRIPT WANTED [OPTION...]: the tool, given the script and the options, ends with status 2
# and says WANTED.
check() {
  script=$1
  wanted=$2
  shift 2
  printf "$script" | DISPLAY= "$python" "$play" - "$@" >/dev/null 2>"$err"
  status=$?
  if [ $status -ne 2 ] || ! grep -qF -- "$wanted" "$err"; then
    echo "script: $script $*"; echo "wanted status 2 and: $wanted; got status $status and:"; cat "$err"
    failed=1
  fi
}
check 'wait 1\nrepeat 5\npress z\n' 'line 2: repeat without until'
check 'repeat 5\nuntil 1 2 3 4 #FFFFFF\nuntil 1 2 3 4 #FFFFFF\n' 'line 3: until without repeat'
check 'repeat soon\nuntil 1 2 3 4 #FFFFFF\n' 'line 1: repeat takes a count of seconds'
check 'repeat 5\nuntil 1 2 3 #FFFFFF\n' 'line 2: until takes X Y W H COLOUR'
check 'if 1 2 3 4 #FFFFFF press z\n' 'line 1: if takes rectangles, then a line to run'
check 'if 1 2 3 4 #FFFFFF then repeat 5\n' 'line 1: if runs plain lines'
check 'if 1 2 3 4 #FFFFFF then press z ; ; press x\n' 'line 1: if takes rectangles, then a line to run'
check 'expect 1 2 3 4 #FFFFFF && 5 6 7 8 #GGGGGG\n' 'line 1: expect: not a number'
check 'wait 1\nif 1 2 3 4 #FFFFFF then await 1 2 3\n' 'line 2: await takes X Y W H COLOUR'
check 'wait 1\nstop\n' 'line 2: stop takes a count of seconds'
check 'stop soon\n' 'line 1: stop takes a count of seconds'
check 'stop 0\n' 'line 1: stop takes a count of seconds'
check 'stop 1 2\n' 'line 1: stop takes a count of seconds'
check 'wait 1\nunlock settings.sol.lock\n' 'line 2: unlock settings.sol.lock without lock'
check 'lock a.lock\nunlock a.lock\nunlock a.lock\n' 'line 3: unlock a.lock without lock'
check 'lock a.lock\nlock a.lock\n' 'line 2: a.lock is locked already'
check 'lock\n' 'line 1: lock takes a path'
check 'remove a b\n' 'line 1: remove takes a path'
check 'expect-file settings.sol y2:ja extra\n' 'line 1: expect-file takes a path and an optional text'
check 'await-log\n' 'line 1: await-log takes a text and an optional count of seconds'
check 'await-log waiting soon\n' 'line 1: await-log: not a number of seconds: soon'
check 'wait 1\nlimit file-size lots\n' 'line 2: limit takes file-size and an optional count of bytes'
check 'limit cpu 5\n' 'line 1: limit takes file-size and an optional count of bytes'
check 'if 1 2 3 4 #FFFFFF then limit file-size -1\n' 'line 1: limit takes file-size and an optional count of bytes'
check 'wait 1\nsilent-socket\n' 'line 2: silent-socket takes the name of a variable'
check 'silent-socket PULSE_SERVER unix: extra\n' 'line 1: silent-socket takes the name of a variable'
check 'silent-socket unix:PULSE\n' 'line 1: silent-socket takes the name of a variable'
for size in 1920 1920x 0x1080 axb 1920x1080x24; do
  check 'wait 1\n' 'play: --screen takes WIDTHxHEIGHT' --screen "$size"
done
check 'wait 1\n' "play: --screen sizes the tool's own Xvfb" --screen 1920x1080 --display :0
check 'copy\n' 'line 1: copy takes the name of a copy of the program'
check 'if 1 2 3 4 #FFFFFF then copy B\n' 'line 1: if runs plain lines'
check 'wait 1\nsteady 30\n' 'line 2: steady takes a count of frames and a count of milliseconds'
check 'steady 30 soon\n' 'line 1: steady takes a count of frames and a count of milliseconds'
check 'wait 1\nfocus-away\n' 'line 2: focus-away takes a count of frames'
check 'focus-away 1s\n' 'line 1: focus-away takes a count of frames'
check 'focus-away 0\n' 'line 1: focus-away takes a count of frames'
exit $failed
