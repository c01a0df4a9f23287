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
  echo "no $zip (make windows builds it): skipped"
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
ls -A "$dir" | lower | sort >"$work/.files"
grep -v '^#' "$system_list" | lower | sort >"$work/.system"

[ -f "$dir/kestrune.exe" ] || fail "the zip has no kestrune.exe at its top: $(ls -A "$dir")"
find "$dir" -mindepth 1 -type d | grep -q . && fail "the zip has folders: the program and its DLLs belong side by side"
for f in $(ls -A "$dir"); do
  case "$f" in kestrune.exe | *.dll | *.DLL) ;; *) fail "the zip holds $f, which is neither the program nor a DLL" ;; esac
done

if [ -f "$dir/kestrune.exe" ]; then
  "$objdump" -p "$dir/kestrune.exe" >"$work/.exe"
  grep -q '^Subsystem.*(Windows GUI)' "$work/.exe" || fail "kestrune.exe is not a Windows GUI program: $(grep '^Subsystem' "$work/.exe")"
  for name in NvOptimusEnablement AmdPowerXpressRequestHighPerformance; do
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/.exe" | grep -qw "$name" ||
      fail "kestrune.exe does not export $name"
  done
fi

: >"$work/.imported"
for f in $(ls -A "$dir"); do
  case "$f" in kestrune.exe | *.dll | *.DLL) ;; *) continue ;; esac
  for dll in $("$objdump" -p "$dir/$f" | sed -n 's/^[[:space:]]*DLL Name: //p' | lower); do
    echo "$dll" >>"$work/.imported"
    grep -qxF "$dll" "$work/.files" || grep -qxF "$dll" "$work/.system" ||
      fail "$f imports $dll, which is neither in the zip nor one of Windows' own"
  done
done
for f in $(grep '\.dll$' "$work/.files"); do
  grep -qxF "$f" "$work/.imported" || fail "the zip holds $f, which nothing in it imports"
done
[ $failed -eq 0 ] && echo "the zip holds $(tr '\n' ' ' <"$work/.files")"
exit $failed
