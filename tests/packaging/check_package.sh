#!/usr/bin/env bash
# Installs into a temporary DESTDIR, builds the .deb, and checks paths, modes,
# the desktop entries and the udev rule; then lintian, appstreamcli and
# desktop-file-validate check the package (packaging/lint_package.sh).
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. Install into a temporary root.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
rules_dir="$(cmake -L -N "$build" | sed -n 's/^UVRA_UDEV_RULES_DIR:PATH=//p')"
expect_file() {  # path mode
  local f="$work/root$1"
  [ -f "$f" ] || fail "missing $1"
  local mode
  mode="$(stat -c %a "$f")"
  [ "$mode" = "$2" ] || fail "$1 has mode $mode, expected $2"
}
expect_file /usr/bin/uvra 755
expect_file /usr/bin/uvra-demo 755
expect_file /usr/bin/uvra-cli 755
for page in uvra uvra-demo uvra-cli; do expect_file "/usr/share/man/man1/$page.1.gz" 644; done
expect_file /usr/share/doc/uvra/changelog.gz 644
expect_file /usr/share/metainfo/invalid.uvra.uvra.metainfo.xml 644
expect_file /usr/share/lintian/overrides/uvra 644
expect_file /usr/share/applications/uvra.desktop 644
expect_file /usr/share/applications/uvra-demo.desktop 644
expect_file /usr/share/icons/hicolor/32x32/apps/uvra.png 644
expect_file /usr/share/icons/hicolor/scalable/apps/uvra.svg 644
expect_file "$rules_dir/70-uvra-adapter.rules" 644
expect_file /usr/share/doc/uvra/copyright 644

# 1b. Where uvra-cli can publish, its service: the unit, its user, an example instance.
if ASAN_OPTIONS=detect_leaks=0 "$build/src/app/uvra-cli" publish --help >/dev/null 2>&1; then
  expect_file "/usr/lib/systemd/system/uvra-publish@.service" 644
  expect_file /usr/lib/sysusers.d/uvra-publish.conf 644
  expect_file /usr/share/doc/uvra/examples/publish-example.conf 644
  unit="$work/root/usr/lib/systemd/system/uvra-publish@.service"
  for expected in "ExecStart=/usr/bin/uvra-cli --quiet publish" "User=uvra-publish" "SupplementaryGroups=plugdev" \
                  "Restart=on-failure" "EnvironmentFile=/etc/uvra/publish/%i.conf" "StateDirectory=uvra" \
                  "Environment=UVRA_LOG=%S/uvra/log-%i.sqlite3"; do
    grep -qF -- "$expected" "$unit" || fail "uvra-publish@.service lacks $expected"
  done
  grep -qx "m uvra-publish plugdev" "$work/root/usr/lib/sysusers.d/uvra-publish.conf" || fail "uvra-publish is not in plugdev"
fi

# 2. The rule: lowercase IDs taken from the link's constants, uaccess, no world access.
rule="$work/root$rules_dir/70-uvra-adapter.rules"
vid="$(sed -n 's/.*AdapterVendorID = 0x\([0-9A-Fa-f]*\).*/\1/p' "$source/src/link/usb.h" | tr 'A-F' 'a-f')"
pid="$(sed -n 's/.*AdapterProductID = 0x\([0-9A-Fa-f]*\).*/\1/p' "$source/src/link/usb.h" | tr 'A-F' 'a-f')"
grep -q "^KERNEL==\"hidraw\*\", ATTRS{idVendor}==\"$vid\", ATTRS{idProduct}==\"$pid\", TAG+=\"uaccess\", GROUP=\"plugdev\", MODE=\"0660\"$" "$rule" \
  || fail "unexpected udev rule: $(grep -v '^#' "$rule")"
[[ "$(basename "$rule")" < "73-seat-late.rules" ]] || fail "rule sorts after 73-seat-late.rules"

# 3. The desktop entries are valid and take no arguments.
for entry in uvra uvra-demo; do
  desktop-file-validate "$work/root/usr/share/applications/$entry.desktop" || fail "$entry.desktop is not valid"
  grep -qx "Exec=$entry" "$work/root/usr/share/applications/$entry.desktop" || fail "$entry.desktop passes arguments"
done

# 3b. The changelog is Debian's, its top entry this version; the AppStream
#     entry offers the program for the adapter's USB IDs.
changelog="$(gzip -dc "$work/root/usr/share/doc/uvra/changelog.gz")"
version="$(sed -n 's/^project(uvra VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
head -n 1 <<<"$changelog" | grep -qx "uvra ($version) unstable; urgency=medium" \
  || fail "the changelog's top entry is not $version: $(head -n 1 <<<"$changelog")"
metainfo="$work/root/usr/share/metainfo/invalid.uvra.uvra.metainfo.xml"
grep -qF "<modalias>usb:v${vid^^}p${pid^^}*</modalias>" "$metainfo" || fail "metainfo lacks the adapter's modalias"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo's release is not $version"

# 3c. The copyright file is in Debian's machine-readable form: uvra under the
#     MIT licence of LICENSE, word for word, and the licences of the libraries
#     it links to; every licence named has its paragraph.
copyright="$work/root/usr/share/doc/uvra/copyright"
head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  || fail "copyright is not in the machine-readable format"
grep -qx "Copyright: 2026 the uvra developers" "$copyright" || fail "copyright does not name uvra's holders"
expat="$(awk -v RS= '/^License: Expat\n/' "$copyright" | sed '1d; s/^ //; s/^\.$//')"
[ "$expat" = "$(sed -n '/^Permission/,$p' "$source/LICENSE")" ] || fail "copyright's Expat text is not LICENSE's"
for name in Expat LGPL-3 GPL-2 GPL-3.0 BSD-3-clause HIDAPI public-domain; do
  grep -qx "License: $name" "$copyright" || fail "copyright has no paragraph for $name"
done
for library in "Qt 6" hidapi SQLite; do
  grep -q "$library" "$copyright" || fail "copyright does not list $library"
done

# 4. The package holds the same files with the same modes, declares its
#    dependencies, and reloads the rules after installing.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >/dev/null)
deb="$(ls "$work"/pkg/*.deb)"
listing="$(dpkg-deb -c "$deb")"
for entry in "-rwxr-xr-x ./usr/bin/uvra" "-rwxr-xr-x ./usr/bin/uvra-demo" "-rwxr-xr-x ./usr/bin/uvra-cli" \
             "-rw-r--r-- ./usr/share/man/man1/uvra.1.gz" "-rw-r--r-- ./usr/share/man/man1/uvra-cli.1.gz" \
             "-rw-r--r-- ./usr/share/doc/uvra/changelog.gz" \
             "-rw-r--r-- ./usr/share/metainfo/invalid.uvra.uvra.metainfo.xml" \
             "-rw-r--r-- ./usr/share/applications/uvra.desktop" \
             "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/uvra.png" \
             "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/uvra.svg" \
             "-rw-r--r-- .$rules_dir/70-uvra-adapter.rules" "-rw-r--r-- ./usr/share/doc/uvra/copyright"; do
  mode="${entry%% *}"
  path="${entry#* }"
  echo "$listing" | awk -v m="$mode" -v p="$path" '$1 == m && $NF == p { found = 1 } END { exit !found }' \
    || fail "package lacks $path with mode $mode"
done
echo "$listing" | awk '{ print $1 }' | grep -q '^........w' && fail "a world-writable file in the package"
depends="$(dpkg-deb -f "$deb" Depends)"
for dep in libqt6widgets6 libhidapi-hidraw0 qt6-qpa-plugins; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
dpkg-deb -I "$deb" postinst | grep -q "udevadm control --reload-rules" || fail "postinst does not reload udev rules"

# 5. The programs are stripped; their symbols are in uvra-dbgsym, by build ID.
dbgsym="$(ls "$work"/pkg/uvra-dbgsym_*.ddeb)"
dbg_listing="$(dpkg-deb -c "$dbgsym")"
for program in uvra uvra-demo uvra-cli; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/bin/$program" > "$work/$program"
  id="$(readelf --notes "$work/$program" | sed -n 's/.*Build ID: \([0-9a-f]*\)/\1/p')"
  [ -n "$id" ] || fail "$program has no build ID"
  grep -qF "./usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$dbg_listing" \
    || fail "uvra-dbgsym lacks the symbols of $program (build ID $id)"
  sections="$(readelf --sections "$work/$program")"
  grep -qE '\.(symtab|debug_info) ' <<<"$sections" && fail "$program is not stripped"
done
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "uvra (= $version)" ] || fail "uvra-dbgsym does not depend on uvra $version"

# 6. As a distribution's archive checks it.
"$source/packaging/lint_package.sh" "$source" "$deb" "$dbgsym"
echo "package and install tree are complete"
