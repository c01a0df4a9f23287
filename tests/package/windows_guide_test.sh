#!/bin/sh
# scripts/windows-guide leaves out of the guide the parts between a line "<!-- zip: leave out -->"
# and a line "<!-- zip: end -->" (indented ones too), makes the blank lines left where a part was
# one, and fails on a marker without its pair, one inside a part or one it does not know; and the
# guide it makes from the players' guide is one for a Windows player (windows_guide_checks.sh),
# as the zip carries it, built or not.
# Usage: windows_guide_test.sh SOURCE_DIR
source=$1
tool="$source/scripts/windows-guide"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

# case NAME STATUS INPUT EXPECTED: the tool on INPUT exits with STATUS and, where 0, writes EXPECTED
# (\n between lines).
case_() {
  printf '%b' "$3" >"$work/in.md"
  "$tool" "$work/in.md" >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  if [ "$status" -ne "$2" ]; then
    fail "$1: exit status $status, not $2 ($(cat "$work/err.txt"))"
  elif [ "$2" -eq 0 ]; then
    printf '%b' "$4" >"$work/expected.txt"
    cmp -s "$work/out.txt" "$work/expected.txt" ||
      fail "$1: wrote \"$(cat "$work/out.txt")\", not \"$(cat "$work/expected.txt")\""
  elif [ ! -s "$work/err.txt" ]; then
    fail "$1: failed without saying why"
  fi
}
case_ "a part left out" 0 'a\n\n<!-- zip: leave out -->\nb\n\nc\n<!-- zip: end -->\n\nd\n' 'a\n\nd\n'
case_ "an indented part inside a list item" 0 '- a\n\n  <!-- zip: leave out -->\n  ![x](x.png)\n  <!-- zip: end -->\n\n  b\n' '- a\n\n  b\n'
case_ "a part within a paragraph" 0 'a\n<!-- zip: leave out -->\nb\n<!-- zip: end -->\nc\n' 'a\nc\n'
case_ "a marker quoted in a line is text" 0 'say `<!-- zip: end -->` here\n' 'say `<!-- zip: end -->` here\n'
case_ "a part without its end" 1 'a\n<!-- zip: leave out -->\nb\n' ''
case_ "an end without its part" 1 'a\n<!-- zip: end -->\nb\n' ''
case_ "a part inside a part" 1 '<!-- zip: leave out -->\n<!-- zip: leave out -->\n<!-- zip: end -->\n<!-- zip: end -->\n' ''
case_ "a misspelt marker" 1 'a\n<!-- zip: leave-out -->\nb\n' ''

. "$(dirname "$0")/windows_guide_checks.sh"
if "$tool" "$source/docs/README.md" >"$work/guide.txt"; then
  # The zip holds no pictures: the folder is an empty one.
  mkdir "$work/zip"
  windows_guide_problems "$work/guide.txt" "$work/zip" >"$work/problems"
  [ -s "$work/problems" ] && fail "the guide for Windows made from docs/README.md: $(cat "$work/problems")"
else
  fail "scripts/windows-guide failed on docs/README.md"
fi
[ $failed -eq 0 ] && echo "the guide for Windows holds $(wc -l <"$work/guide.txt") lines of docs/README.md's $(wc -l <"$source/docs/README.md")"
exit $failed
