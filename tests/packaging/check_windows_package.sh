#!/usr/bin/env bash
# Builds the Windows zip and installer and checks them: both hold every
# program, each DLL that a program or a shipped DLL imports (unless Windows
# itself provides it), the native platform plugin and the licence texts; the
# installer installs silently under Wine into the 64-bit Program Files, the
# installed uvra-demo.exe starts there, and the uninstaller removes it again.
#
#   check_windows_package.sh <build dir> [<folder for the packages>]
# Without a folder the packages are made in a temporary one and removed.
# Expects WINEPREFIX, and a running wineserver for speed.
set -euo pipefail
build="$1"
out="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "$out" ] || out="$work/pkg"
objdump=x86_64-w64-mingw32-objdump
wine64=/usr/lib/wine/wine64
# The DLLs that Windows provides, by the set that Wine implements.
system_dlls="$(find /usr/lib/x86_64-linux-gnu/wine/x86_64-windows -maxdepth 1 -iname '*.dll' -printf '%f\n' | tr '[:upper:]' '[:lower:]')"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null)
zip="$(ls "$out"/uvra-*-win64.zip)"
installer="$(ls "$out"/uvra-*-win64.exe)"
programs=(uvra.exe uvra-demo.exe)
grep -q '^uvra-cli:' <(cmake --build "$build" --target help) && programs+=(uvra-cli.exe)

# A PE32+ header. The headers are read whole first: grep -q would stop
# reading early, and objdump's broken pipe would fail the pipeline.
is_64_bit() {
  local headers
  headers="$("$objdump" -p "$1")" && grep -q 'Magic.*20b' <<<"$headers"
}

# What a tree must hold: the programs, what they import, the platform plugin, the licences.
check_tree() {  # folder description
  local tree="$1" what="$2" file dll
  for file in "${programs[@]}" platforms/qwindows.dll NOTICE.txt LICENSE.txt licenses/qtbase/LGPL-3.0-only.txt \
              licenses/hidapi/LICENSE.txt licenses/sqlite/LICENSE.md licenses/mingw-w64/gcc-runtime.txt; do
    [ -f "$tree/$file" ] || fail "$what lacks $file"
  done
  for file in "$tree"/*.exe "$tree"/*.dll "$tree"/platforms/*.dll "$tree"/styles/*.dll; do
    [ -f "$file" ] || continue
    [[ "$(basename "$file")" == Uninstall.exe ]] && continue
    is_64_bit "$file" || fail "$what: ${file#"$tree"/} is not 64-bit"
    while read -r dll; do
      [ -f "$tree/$dll" ] && continue
      grep -qxF "${dll,,}" <<<"$system_dlls" && continue
      # API-set contracts: names that the Windows loader maps to its own DLLs.
      [[ "${dll,,}" == api-ms-win-* || "${dll,,}" == ext-ms-win-* ]] && continue
      fail "$what: ${file#"$tree"/} imports $dll, which is neither shipped nor part of Windows"
    done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done
  [ -f "$tree/platforms/qoffscreen.dll" ] && fail "$what ships the test-only offscreen platform"
  return 0
}

# 1. The zip: one top folder with everything in it.
unzip -q "$zip" -d "$work/zip"
top="$(ls "$work/zip")"
[ "$(echo "$top" | wc -l)" = 1 ] || fail "the zip has more than one top folder: $top"
check_tree "$work/zip/$top" "the zip"

# 2. The installer: 64-bit, silent, into the 64-bit Program Files, with
#    Start-menu entries for both window programs.
is_64_bit "$installer" || fail "the installer is not a 64-bit program"
"$wine64" "$installer" /S || fail "the installer failed"
installed="$WINEPREFIX/drive_c/Program Files/uvra"
[ -d "$installed" ] || fail "nothing installed in $installed"
check_tree "$installed" "the installation"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/uvra"
for entry in uvra uvra-demo; do
  [ -f "$menu/$entry.lnk" ] || fail "no Start-menu entry for $entry"
done

# 3. The installed demo starts with its own DLLs and plugins (the build tree's
#    are not on the path) and keeps running. Without a display Wine gives it a
#    screen of its own.
"$wine64" "$installed/uvra-demo.exe" >"$work/demo.log" 2>&1 &
demo=$!
sleep 5
kill -0 "$demo" 2>/dev/null || { cat "$work/demo.log" >&2; fail "the installed uvra-demo.exe did not start or ended early"; }
kill "$demo" 2>/dev/null || true
wait "$demo" 2>/dev/null || true

# 4. The uninstaller removes the programs and the menu entries. Run in place
#    (_?=) it finishes before returning; Wine quotes an argument that holds a
#    blank, and NSIS reads _?= only unquoted, so the folder is passed in two.
"$wine64" "$installed/Uninstall.exe" /S '_?=C:\Program' 'Files\uvra' || fail "the uninstaller failed"
for file in uvra.exe uvra-demo.exe Qt6Core.dll platforms/qwindows.dll; do
  [ -e "$installed/$file" ] && fail "the uninstaller left $file"
done
[ -e "$menu/uvra.lnk" ] && fail "the uninstaller left the Start-menu entry"
rm -rf "$installed"
echo "zip and installer are complete; installed and uninstalled under Wine"
