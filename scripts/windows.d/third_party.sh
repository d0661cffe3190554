# shellcheck shell=bash disable=SC2154  # root and cache come from scripts/windows
# Cross-builds the Windows libraries the programs need (Qt's base module,
# hidapi, SQLite, GoogleTest) from Debian's sources, once, into a cache
# outside the work tree that every later run reuses. Sourced by
# scripts/windows.
#
# Expects: root (the repository), cache (the cache folder for this compiler).

qt_version=6.4.2
hidapi_version=0.13.1
sqlite_version=3.40.1
# Raise when the build recipe below changes, so that a stale build is not reused.
recipe=1

src_cache="$cache/src"
qt_prefix="$cache/qtbase-$qt_version-r$recipe"
hidapi_prefix="$cache/hidapi-$hidapi_version-r$recipe"
sqlite_prefix="$cache/sqlite-$sqlite_version-r$recipe"
gtest_prefix="$cache/googletest-r$recipe"
headers_prefix="$cache/header-libraries-r$recipe"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

log() { printf '%s\n' "$*" >&2; }

# apt-get with a private list of Debian's sources, so that the system's apt
# sources and its lock are left alone: source packages, and binary packages
# that are only unpacked, never installed.
private_apt() {
  local apt_dir="$src_cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  printf '%s\n' "deb http://deb.debian.org/debian bookworm main" \
                 "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
  local opts=(-q -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
              -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
              -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  if ! ls "$apt_dir"/lists/*_Packages* >/dev/null 2>&1; then
    apt-get "${opts[@]}" update >&2
  fi
  apt-get "${opts[@]}" "$@" >&2
}

fetch_source_package() {
  (cd "$src_cache" && private_apt source --download-only "$1")
}

# Unpacks the upstream tarball; Debian's own patches concern the Linux build.
unpack_upstream() {
  local tarball="$1" dir="$2"
  if [ ! -d "$dir" ]; then
    local tmp="$dir.unpacking"
    rm -rf "$tmp" && mkdir -p "$tmp"
    tar -xf "$tarball" -C "$tmp" --strip-components=1
    mv "$tmp" "$dir"
  fi
}

# Configures, builds (niced, so the machine stays usable) and installs one
# CMake project in Release into its prefix, with all output in <build>.log,
# then marks the prefix complete.
#   cross_build <name> <source> <build> <prefix> [cmake options...]
cross_build() {
  local name="$1" src="$2" build="$3" prefix="$4"
  shift 4
  mkdir -p "$build"
  # Chained: errexit does not apply inside a group that is followed by ||.
  {
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
      nice -n 10 cmake --build "$build" --parallel "${UVRA_JOBS:-2}" &&
      cmake --install "$build"
  } >"$build.log" 2>&1 || { log "The $name build failed; see $build.log"; tail -n 30 "$build.log" >&2; return 1; }
  touch "$prefix/.complete"
}

build_qtbase() {
  [ -f "$qt_prefix/.complete" ] && return 0
  mkdir -p "$src_cache"
  ls "$src_cache"/qt6-base_$qt_version+dfsg.orig.tar.xz >/dev/null 2>&1 || fetch_source_package qt6-base
  local src="$src_cache/qtbase-$qt_version" build="$cache/build/qtbase-$qt_version-r$recipe"
  unpack_upstream "$src_cache/qt6-base_$qt_version+dfsg.orig.tar.xz" "$src"

  # Debian's tarball drops the tablet headers of the Windows platform plugin:
  # use Wine's header of the same API (from libwine-dev, unpacked, not installed).
  local wintab="$src/src/3rdparty/wintab"
  if [ ! -f "$wintab/pktdef.h" ]; then
    local wine_dir="$src_cache/libwine-dev"
    mkdir -p "$wine_dir"
    ls "$wine_dir"/libwine-dev_*.deb >/dev/null 2>&1 || (cd "$wine_dir" && private_apt download libwine-dev)
    dpkg-deb -x "$wine_dir"/libwine-dev_*.deb "$wine_dir/x"
    mkdir -p "$wintab"
    cp "$wine_dir/x/usr/include/wine/wine/windows/wintab.h" "$wintab/wine_wintab.h"
    cp "$wine_dir/x/usr/include/wine/wine/windows/pktdef.h" "$wintab/pktdef.h"
  fi
  # The stand-in is the repository's own: refreshed on every run, so that a
  # mended one reaches a build that stopped on it (only if changed, so that
  # nothing is rebuilt for it otherwise).
  cmp -s "$root/scripts/windows.d/wintab.h" "$wintab/wintab.h" || cp "$root/scripts/windows.d/wintab.h" "$wintab/wintab.h"

  # Qt's installed package files remember the toolchain file: give them a copy
  # that outlives this work tree.
  local qt_toolchain="$cache/build/toolchain-qtbase-r$recipe.cmake"
  mkdir -p "$cache/build"
  cp "$toolchain" "$qt_toolchain"

  # Left out to save build time: image formats the programs never read, and
  # the Direct2D platform plugin (a second build of the Windows one). Qt
  # 6.4.2's Windows plugin needs DirectWrite's font database only with
  # Direct2D, so DirectWrite goes too; fonts are drawn through GDI.
  log "Cross-building Qt $qt_version for Windows (about an hour on two cores; log in $build.log)"
  # Its own compiler cache, so a restarted build is quick and others' caches stay.
  export CCACHE_DIR="$cache/ccache-qtbase" CCACHE_MAXSIZE=4G
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cross_build Qt "$src" "$build" "$qt_prefix" \
    -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON \
    -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF \
    -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF \
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF
}

build_hidapi() {
  [ -f "$hidapi_prefix/.complete" ] && return 0
  mkdir -p "$src_cache"
  ls "$src_cache"/hidapi_$hidapi_version.orig.tar.gz >/dev/null 2>&1 || fetch_source_package hidapi
  local src="$src_cache/hidapi-$hidapi_version" build="$cache/build/hidapi-$hidapi_version-r$recipe"
  unpack_upstream "$src_cache/hidapi_$hidapi_version.orig.tar.gz" "$src"
  log "Cross-building hidapi $hidapi_version for Windows"
  cross_build hidapi "$src" "$build" "$hidapi_prefix" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_SHARED_LIBS=ON
}

# Debian's fixes to SQLite's own code since the release (wrong results and
# security), so that the Windows library behaves as Debian's libsqlite3-0
# does; the package's other patches concern its Linux build.
sqlite_debian_fixes=(
  41-fix_a_bug_in_the_NOT_NULL-IS_NULL_optimization.patch
  42-CVE-2025-6965.patch
  0001-Fix-a-buffer-overread-in-the-sessions-extension-that.patch
  0002-Avoid-a-stack-overflow-that-could-be-caused-by-a-rec.patch
  0003-Fix-a-technically-undefined-signed-integer-overflow-.patch
)

# Makes SQLite's amalgamation (sqlite3.c, sqlite3.h, sqlite3ext.h) in a
# source tree with its own configure and Makefile, natively: its generators
# are C programs for the host and Tcl scripts. Output in <tree>.log.
make_sqlite_amalgamation() {
  local tree="$1"
  {
    (cd "$tree" && ./configure --disable-tcl --disable-readline && nice -n 10 make sqlite3.c)
  } >"$tree.log" 2>&1 || { log "SQLite's amalgamation failed; see $tree.log"; tail -n 30 "$tree.log" >&2; return 1; }
}

# Debian's tarball is SQLite's whole source tree, not the amalgamation: the
# amalgamation is made from a patched copy of it, then compiled by a small
# CMake project of this repository into a static library.
build_sqlite() {
  [ -f "$sqlite_prefix/.complete" ] && return 0
  mkdir -p "$src_cache"
  local tarball="$src_cache/sqlite3_$sqlite_version.orig.tar.xz" debian
  debian="$(find "$src_cache" -maxdepth 1 -name "sqlite3_$sqlite_version-*.debian.tar.xz" | sort -V | tail -n 1)"
  if [ ! -f "$tarball" ] || [ -z "$debian" ]; then
    fetch_source_package sqlite3
    debian="$(find "$src_cache" -maxdepth 1 -name "sqlite3_$sqlite_version-*.debian.tar.xz" | sort -V | tail -n 1)"
  fi
  local src="$src_cache/sqlite-$sqlite_version" build="$cache/build/sqlite-$sqlite_version-r$recipe"
  unpack_upstream "$tarball" "$src"
  # Patched afresh on every try, so that one stopped halfway leaves no half-patched tree.
  local tree="$build-amalgamation"
  rm -rf "$tree" "$build"
  mkdir -p "$cache/build"
  cp -a "$src" "$tree"
  tar -xf "$debian" -C "$tree" debian/patches
  local patch
  for patch in "${sqlite_debian_fixes[@]}"; do
    patch -d "$tree" -p1 --quiet --no-backup-if-mismatch <"$tree/debian/patches/$patch" >&2 ||
      { log "Debian's $patch does not apply to SQLite $sqlite_version"; return 1; }
  done
  log "Cross-building SQLite $sqlite_version for Windows"
  make_sqlite_amalgamation "$tree"
  # -O2 as in SQLite's own build and Debian's, not CMake's Release -O3.
  cross_build SQLite "$root/scripts/windows.d/sqlite" "$build" "$sqlite_prefix" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DSQLITE_AMALGAMATION="$tree"
}

# GoogleTest from the sources Debian ships with libgtest-dev.
build_googletest() {
  [ -f "$gtest_prefix/.complete" ] && return 0
  local build="$cache/build/googletest-r$recipe"
  log "Cross-building GoogleTest for Windows"
  cross_build GoogleTest /usr/src/googletest "$build" "$gtest_prefix" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
}

# The licence texts that the packages ship, kept in each library's prefix.
install_licences() {
  if [ ! -d "$qt_prefix/licenses" ]; then
    local src="$src_cache/qtbase-$qt_version"
    mkdir -p "$qt_prefix/licenses/3rdparty"
    # Used under the LGPL: every text but the commercial licence.
    find "$src/LICENSES" -name '*.txt' ! -name '*Commercial*' -exec cp {} "$qt_prefix/licenses/" \;
    # The libraries that Qt bundles into the DLLs the programs load.
    local library
    for library in double-conversion freetype harfbuzz-ng libjpeg libpng md4c pcre2 pixman tinycbor zlib \
                   easing forkfd icc blake2 rfc6234; do
      [ -d "$src/src/3rdparty/$library" ] || continue
      mkdir -p "$qt_prefix/licenses/3rdparty/$library"
      find "$src/src/3rdparty/$library" -maxdepth 2 \( -iname 'LICENSE*' -o -iname 'LICENCE*' -o -iname 'COPYING*' -o -iname 'FTL.TXT' \) \
        -exec cp {} "$qt_prefix/licenses/3rdparty/$library/" \;
    done
  fi
  if [ ! -d "$hidapi_prefix/licenses" ]; then
    mkdir -p "$hidapi_prefix/licenses"
    cp "$src_cache/hidapi-$hidapi_version"/LICENSE*.txt "$hidapi_prefix/licenses/"
  fi
  # SQLite is in the public domain; its LICENSE.md says so.
  if [ ! -d "$sqlite_prefix/licenses" ]; then
    mkdir -p "$sqlite_prefix/licenses"
    cp "$src_cache/sqlite-$sqlite_version/LICENSE.md" "$sqlite_prefix/licenses/"
  fi
}

# CLI11 and nlohmann-json are headers alone, the same for every system, but
# their package files point at /usr/include, where a cross build must not
# look (glibc's headers are there). A copy in a prefix of their own, whose
# package files find the headers next to themselves, serves the Windows build.
stage_header_libraries() {
  [ -f "$headers_prefix/.complete" ] && return 0
  rm -rf "$headers_prefix"
  mkdir -p "$headers_prefix/include" "$headers_prefix/share/cmake"
  cp -r /usr/include/CLI /usr/include/nlohmann "$headers_prefix/include/"
  cp -r /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$headers_prefix/share/cmake/"
  touch "$headers_prefix/.complete"
}
