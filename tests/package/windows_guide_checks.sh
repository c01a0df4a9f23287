# Sourced by the tests of the Windows guide. windows_guide_problems GUIDE FOLDER prints a line for
# each thing in GUIDE, the guide a Windows player reads in the zip, that is no Windows player's:
# a build command, the terminal, a picture that FOLDER (the zip's top) does not hold, a marker of
# scripts/windows-guide left in it; and a line where it does not say how to start kestrune.exe or
# how to see the game's lines from the Command Prompt.
windows_guide_problems() {
  guide=$1
  folder=$2
  grep -n -E '(^|[^a-z])c?make( [a-z-]+)?`|`c?make |scripts/|build/' "$guide" | sed 's/^/a build command or a source path on line /'
  grep -n -i 'terminal' "$guide" | sed 's/^/the terminal, which a Windows player does not have, on line /'
  grep -n '<!--' "$guide" | sed 's/^/a marker of the source guide on line /'
  grep -o '!\[[^]]*\]([^)]*)' "$guide" | sed 's/.*](\(.*\))$/\1/' | while read -r picture; do
    [ -f "$folder/$picture" ] || echo "a picture the zip does not hold: $picture"
  done
  grep -q 'kestrune\.exe' "$guide" || echo "it does not say to start kestrune.exe"
  grep -q 'Command Prompt' "$guide" || echo "it does not name the Command Prompt, where the game's lines show"
}
