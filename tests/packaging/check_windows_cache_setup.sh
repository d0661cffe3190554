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
stand_in_tarball "$src_cache/sqlite3_${sqlite_version}.orig.tar.xz" "sqlite3-$sqlite_version" LICENSE.md configure
# Debian's fixes, each a patch that adds a file of its name to the tree.
for patch in "${sqlite_debian_fixes[@]}"; do
  mkdir -p "$work/tarballs/debian/patches"
  printf '%s\n' "--- /dev/null" "+++ b/fixes/$patch" "@@ -0,0 +1 @@" "+applied" >"$work/tarballs/debian/patches/$patch"
done
tar -caf "$src_cache/sqlite3_${sqlite_version}-2.debian.tar.xz" -C "$work/tarballs" debian

private_apt() { fail "the set-up wanted to download: $*"; }
# The builds themselves are left out; everything they are given must be in place.
builds=()
make_sqlite_amalgamation() {
  local tree="$1" patch
  [ -f "$tree/configure" ] || fail "SQLite: no source tree in $tree"
  for patch in "${sqlite_debian_fixes[@]}"; do
    [ -f "$tree/fixes/$patch" ] || fail "SQLite: Debian's $patch is not applied"
  done
  touch "$tree/sqlite3.c" "$tree/sqlite3.h" "$tree/sqlite3ext.h"
}
cross_build() {
  local name="$1" src="$2" build="$3" prefix="$4"
  shift 4
  [ -d "$src" ] || fail "$name: no source folder $src"
  local option
  for option in "$@"; do
    case "$option" in
      -DCMAKE_TOOLCHAIN_FILE=*) [ -f "${option#*=}" ] || fail "$name: no toolchain file ${option#*=}" ;;
      -DSQLITE_AMALGAMATION=*) [ -f "${option#*=}/sqlite3.c" ] || fail "$name: no amalgamation in ${option#*=}" ;;
    esac
  done
  mkdir -p "$build" "$prefix"
  touch "$prefix/.complete"
  builds+=("$name")
}

set_up() {
  build_qtbase
  build_hidapi
  build_sqlite
  build_googletest
  stage_header_libraries
  install_licences
}

# Each step as scripts/windows runs it: the first command that fails ends the run.
set_up
[ "${builds[*]}" = "Qt hidapi SQLite GoogleTest" ] || fail "built: ${builds[*]}"
for f in "$cache/build/toolchain-qtbase-r$recipe.cmake" "$qt_prefix/licenses/LGPL-3.0-only.txt" \
         "$qt_prefix/licenses/3rdparty/zlib/LICENSE" "$hidapi_prefix/licenses/LICENSE-bsd.txt" \
         "$sqlite_prefix/licenses/LICENSE.md" \
         "$headers_prefix/.complete" "$src_cache/qtbase-$qt_version/src/3rdparty/wintab/wintab.h"; do
  [ -f "$f" ] || fail "missing after the set-up: ${f#"$work"/}"
done
[ ! -e "$qt_prefix/licenses/Qt-Commercial.txt" ] || fail "the commercial licence is shipped"

builds=()
set_up
[ "${#builds[@]}" -eq 0 ] || fail "the second set-up built again: ${builds[*]}"
echo "the Windows cache is set up from empty, and reused"
