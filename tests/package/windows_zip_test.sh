#!/bin/sh
# The players' zip for Windows holds at its top the program, a Windows GUI program that exports the
# two hints that make laptops run it on their fast GPU, the DLLs it needs, README.txt and
# guide.txt, and the folder licences of texts, and nothing else: every DLL that the program or a
# DLL of the zip imports is in the zip or is one of Windows' own, and every DLL in the zip is
# imported by one of them. Every font the program holds has its licence text in licences (the one
# beside the font in the source), and so has every library the program holds or the zip carries:
# each static library or object file the program's link map says it took code from, each DLL of
# the zip and each stb header the sources include asks for the texts its line of LICENCE_TABLE
# names, and one without a line fails. README.txt names the guide and only texts the zip has, and
# guide.txt is the guide for Windows (windows_guide_checks.sh).
# Usage: windows_zip_test.sh ZIP SYSTEM_DLL_LIST CMAKE LINK_MAP SOURCE_DIR LICENCE_TABLE.
# Skipped (77) where the zip is not built.
zip=$(cd "$(dirname "$1")" 2>/dev/null && pwd)/$(basename "$1")
system_list=$2
cmake=$3
map=$4
source=$5
table=$6
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
if [ ! -f "$zip" ]; then
  echo "no $1 (make windows builds it): skipped"
  exit 77
fi
if ! command -v "$objdump" >/dev/null 2>&1; then
  echo "no $objdump: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir="$work/zip"
mkdir "$dir"
(cd "$dir" && "$cmake" -E tar xf "$zip") || { echo "cannot unpack $zip"; exit 1; }
failed=0
fail() { echo "$*"; failed=1; }
lower() { tr '[:upper:]' '[:lower:]'; }

# What the zip holds, each name on a line in lower case (Windows compares names without case).
: >"$work/files"
for path in "$dir"/* "$dir"/.[!.]*; do
  [ -e "$path" ] || continue
  name=${path##*/}
  echo "$name" | lower >>"$work/files"
  if [ -d "$path" ]; then
    [ "$name" = licences ] ||
      fail "the zip has a folder $name: the program and its DLLs belong side by side, the texts in licences"
    continue
  fi
  case "$name" in
    kestrune.exe | *.dll | *.DLL | README.txt | guide.txt) ;;
    *) fail "the zip holds $name, which is neither the program, a DLL, README.txt nor guide.txt" ;;
  esac
done
for path in "$dir"/licences/* "$dir"/licences/.[!.]*; do
  [ -e "$path" ] || continue
  case "$path" in
    *.txt) if [ ! -f "$path" ] || [ ! -s "$path" ]; then fail "licences/${path##*/} is no text or empty"; fi ;;
    *) fail "the zip's licences holds ${path##*/}, which is no .txt" ;;
  esac
done
grep -v '^#' "$system_list" | lower >"$work/system"

if [ -f "$dir/kestrune.exe" ]; then
  "$objdump" -p "$dir/kestrune.exe" >"$work/exe"
  grep -q '^Subsystem.*(Windows GUI)' "$work/exe" ||
    fail "kestrune.exe is not a Windows GUI program: $(grep '^Subsystem' "$work/exe")"
  for name in NvOptimusEnablement AmdPowerXpressRequestHighPerformance; do
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/exe" | grep -qw "$name" ||
      fail "kestrune.exe does not export $name"
  done
else
  fail "the zip has no kestrune.exe at its top"
fi

: >"$work/imported"
for path in "$dir"/kestrune.exe "$dir"/*.dll "$dir"/*.DLL; do
  [ -f "$path" ] || continue
  "$objdump" -p "$path" | sed -n 's/^[[:space:]]*DLL Name: //p' | lower >"$work/imports"
  while read -r dll; do
    echo "$dll" >>"$work/imported"
    grep -qxF "$dll" "$work/files" || grep -qxF "$dll" "$work/system" ||
      fail "${path##*/} imports $dll, which is neither in the zip nor one of Windows' own"
  done <"$work/imports"
done
grep '\.dll$' "$work/files" | while read -r dll; do
  grep -qxF "$dll" "$work/imported" || echo "the zip holds $dll, which nothing in it imports"
done >"$work/unused"
[ -s "$work/unused" ] && fail "$(cat "$work/unused")"

# --- licence texts --------------------------------------------------------------------------------

# need TEXT WHY: licences/TEXT must be in the zip, for WHY.
: >"$work/needs"
need() { printf '%s\t%s\n' "$1" "$2" >>"$work/needs"; }
# texts_of NAME: the texts of NAME's line of the table; status 1 where none matches.
texts_of() {
  grep -v '^#' "$table" | while read -r pattern texts; do
    [ -n "$pattern" ] || continue
    # shellcheck disable=SC2254 # the table's names are patterns
    case "$1" in $pattern)
      echo "$texts"
      exit 3
      ;;
    esac
  done
  [ $? -eq 3 ]
}
# library NAME WHY: NAME's texts are needed, for WHY; NAME without a line fails.
library() {
  if texts=$(texts_of "$1"); then
    for text in $texts; do need "$text" "$2"; done
  else
    fail "$2, which has no line in ${table##*/}: add the licence texts it asks for to the zip and a line there"
  fi
}

# What the program took code from: each archive a member of which the link map names ("lib.a(member)"
# at a line's start, where it says why the member was included) and each object file it loaded.
if [ ! -f "$map" ]; then
  fail "no link map $map beside the program (its Windows link writes it)"
else
  { sed -n 's/^\([^ ].*\.a\)([^)]*)$/\1/p; s/^\([^ ].*\.a\)([^)]*) *[^ ].*$/\1/p' "$map"
    sed -n 's/^LOAD \(.*\.o\(bj\)\{0,1\}\)$/\1/p' "$map"; } | sort -u >"$work/linked"
  [ -s "$work/linked" ] || fail "the link map $map names no library or object file"
  while read -r path; do
    case "$path" in
      /*) ;;
      *) continue ;;  # the build's own: the build folder's libraries and objects
    esac
    name=$(basename "$path" | lower)
    # The import library of one of Windows' own DLLs (libkernel32.a: kernel32.dll).
    case "$name" in lib*.a)
      grep -qxF "$(echo "$name" | sed 's/^lib\(.*\)\.a$/\1.dll/')" "$work/system" && continue
      ;;
    esac
    library "$name" "kestrune.exe holds code of $path"
  done <"$work/linked"
fi
grep '\.dll$' "$work/files" >"$work/dlls"
while read -r dll; do library "$dll" "the zip carries $dll"; done <"$work/dlls"
# The stb headers the sources include, and the fonts the program embeds (every font file of the
# two asset folders), whose text is the licence file beside it.
grep -rhoE '#include <stb/stb_[a-z_]+\.h>' "$source/src" | sed 's/.*<stb\/\(.*\)>/\1/' | sort -u >"$work/stb"
while read -r header; do library "$header" "the sources compile in stb's $header"; done <"$work/stb"
find "$source/assets" "$source/src/gx/assets" -type f \( -iname '*.ttf' -o -iname '*.otf' \) | sort >"$work/fonts"
[ -s "$work/fonts" ] || fail "found no font in $source/assets or $source/src/gx/assets"
while read -r font; do
  base=${font##*/}
  base=${base%.*}
  need "font-$base.txt" "the program embeds the font ${font#"$source"/}"
  if [ -f "$dir/licences/font-$base.txt" ] && ! cmp -s "$dir/licences/font-$base.txt" "${font%.*}_LICENSE.txt"; then
    fail "licences/font-$base.txt is not the licence text beside the font, ${font#"$source"/}"
  fi
done <"$work/fonts"

while IFS="$(printf '\t')" read -r text why; do
  if [ ! -s "$dir/licences/$text" ]; then
    fail "$why: its licence text licences/$text is not in the zip"
  fi
done <"$work/needs"
# A library's text says what it is built from (the texts of the fonts and of the compiler's runtime
# are their Debian packages' own).
cut -f1 "$work/needs" | sort -u | grep -v '^font-' | grep -vxF -e gcc.txt -e mingw-w64.txt | while read -r text; do
  [ ! -f "$dir/licences/$text" ] || grep -q "Debian's source package" "$dir/licences/$text" ||
    echo "licences/$text does not say which source it is built from"
done >"$work/sourceless"
[ -s "$work/sourceless" ] && fail "$(cat "$work/sourceless")"

if [ -f "$dir/README.txt" ]; then
  grep -q 'guide\.txt' "$dir/README.txt" || fail "README.txt does not say where the guide is (guide.txt)"
  grep -o 'licences\\[A-Za-z0-9_.+-]\{1,\}' "$dir/README.txt" | sed 's/^licences.//' | while read -r text; do
    [ -f "$dir/licences/$text" ] || echo "README.txt names licences\\$text, which the zip lacks"
  done >"$work/unnamed"
  [ -s "$work/unnamed" ] && fail "$(cat "$work/unnamed")"
else
  fail "the zip has no README.txt"
fi
if [ -s "$dir/guide.txt" ]; then
  . "$(dirname "$0")/windows_guide_checks.sh"
  windows_guide_problems "$dir/guide.txt" "$dir" >"$work/guide"
  [ -s "$work/guide" ] && fail "guide.txt is not the guide for Windows: $(cat "$work/guide")"
else
  fail "the zip has no guide.txt"
fi

[ $failed -eq 0 ] && echo "the zip holds $(tr '\n' ' ' <"$work/files")and licences/: $(cd "$dir/licences" && echo *)"
exit $failed
