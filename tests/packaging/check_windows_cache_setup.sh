#!/usr/bin/env bash
# shellcheck disable=SC2154  # the cache's names come from third_party.sh
# The set-up steps of scripts/windows from an empty cache, as on a machine
# where it never ran: the real functions of scripts/windows.d/third_party.sh
# on stand-in source packages, with only the cross builds themselves (an hour
# for Qt) and the downloads replaced. A second run must find everything done.
#   check_windows_cache_setup.sh <repository>
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cache="$work/cache/gcc-12"
# shellcheck source=/dev/null
source "$root/scripts/windows.d/third_party.sh"

# Stand-ins for Debian's source packages, already downloaded, with the files
# the set-up copies out of them.
stand_in_tarball() {  # <tarball> <top folder> <files...>
  local tarball="$1" top="$2"
  shift 2
  local f
  for f in "$@"; do
    mkdir -p "$work/tarballs/$top/$(dirname "$f")"
    echo "stand-in" >"$work/tarballs/$top/$f"
  done
  tar -caf "$tarball" -C "$work/tarballs" "$top"
}
mkdir -p "$src_cache"
stand_in_tarball "$src_cache/qt6-base_${qt_version}+dfsg.orig.tar.xz" "qtbase-everywhere-src-$qt_version" \
  LICENSES/LGPL-3.0-only.txt LICENSES/Qt-Commercial.txt src/3rdparty/wintab/pktdef.h src/3rdparty/zlib/LICENSE
stand_in_tarball "$src_cache/hidapi_${hidapi_version}.orig.tar.gz" "hidapi-hidapi-$hidapi_version" \
  LICENSE.txt LICENSE-bsd.txt

private_apt() { fail "the set-up wanted to download: $*"; }
# The build itself is left out; everything it is given must be in place.
builds=()
cross_build() {
  local name="$1" src="$2" build="$3" prefix="$4"
  shift 4
  [ -d "$src" ] || fail "$name: no source folder $src"
  local option
  for option in "$@"; do
    case "$option" in
      -DCMAKE_TOOLCHAIN_FILE=*) [ -f "${option#*=}" ] || fail "$name: no toolchain file ${option#*=}" ;;
    esac
  done
  mkdir -p "$build" "$prefix"
  touch "$prefix/.complete"
  builds+=("$name")
}

set_up() {
  build_qtbase
  build_hidapi
  build_googletest
  stage_header_libraries
  install_licences
}

# Each step as scripts/windows runs it: the first command that fails ends the run.
set_up
[ "${builds[*]}" = "Qt hidapi GoogleTest" ] || fail "built: ${builds[*]}"
for f in "$cache/build/toolchain-qtbase-r$recipe.cmake" "$qt_prefix/licenses/LGPL-3.0-only.txt" \
         "$qt_prefix/licenses/3rdparty/zlib/LICENSE" "$hidapi_prefix/licenses/LICENSE-bsd.txt" \
         "$headers_prefix/.complete" "$src_cache/qtbase-$qt_version/src/3rdparty/wintab/wintab.h"; do
  [ -f "$f" ] || fail "missing after the set-up: ${f#"$work"/}"
done
[ ! -e "$qt_prefix/licenses/Qt-Commercial.txt" ] || fail "the commercial licence is shipped"

builds=()
set_up
[ "${#builds[@]}" -eq 0 ] || fail "the second set-up built again: ${builds[*]}"
echo "the Windows cache is set up from empty, and reused"
