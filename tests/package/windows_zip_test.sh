#!/bin/sh
# The players' zip for Windows holds the program, a Windows GUI program that exports the two
# hints that make laptops run it on their fast GPU, and the DLLs it needs and nothing else:
# every DLL that the program or a DLL of the zip imports is in the zip or is one of Windows'
# own, and every DLL in the zip is imported by one of them.
# Usage: windows_zip_test.sh ZIP SYSTEM_DLL_LIST CMAKE. Skipped (77) where the zip is not built.
zip=$(cd "$(dirname "$1")" 2>/dev/null && pwd)/$(basename "$1")
system_list=$2
cmake=$3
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
    fail "the zip has a folder $name: the program and its DLLs belong side by side"
    continue
  fi
  case "$name" in kestrune.exe | *.dll | *.DLL) ;; *) fail "the zip holds $name, which is neither the program nor a DLL" ;; esac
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

[ $failed -eq 0 ] && echo "the zip holds $(tr '\n' ' ' <"$work/files")"
exit $failed
