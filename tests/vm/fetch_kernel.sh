#!/usr/bin/env bash
# Fetches Debian's current amd64 kernel package once and unpacks what the test
# guest needs: the kernel image and the HID modules with their dependencies,
# uncompressed for busybox's insmod, and the order to load them in.
#
# Usage: fetch_kernel.sh <cache dir>
# Leaves <cache dir>/kernel/{vmlinuz,modules/*.ko,modules/order}; a cache that
# is complete, with the same modules, is used as it is, without asking the
# package servers.
set -euo pipefail

cache="$1"
kernel="$cache/kernel"
# uhid for the virtual adapter; the dummy USB controller, the gadget framework
# and its HID function with the host's usbhid for the adapter on a USB bus.
wanted_modules=(hid hid_generic uhid usbhid dummy_hcd libcomposite usb_f_hid)

# The marker names the package and the modules; a cache made for fewer modules is made again.
[ -f "$kernel/complete" ] && [ "$(sed -n 2p "$kernel/complete")" = "${wanted_modules[*]}" ] && exit 0

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

refresh_package_lists() {
  echo "Refreshing the package lists"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# The versioned image package that linux-image-amd64 stands for right now.
image_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n 1
}

package="$(image_package)"
if [ -z "$package" ]; then
  refresh_package_lists
  package="$(image_package)"
fi
[ -n "$package" ] || { echo "cannot tell which kernel package linux-image-amd64 stands for" >&2; exit 1; }

downloads="$cache/downloads"
mkdir -p "$downloads"
deb="$(ls "$downloads"/"$package"_*_amd64.deb 2>/dev/null | head -n 1 || true)"
if [ -z "$deb" ]; then
  echo "Downloading $package"
  # A stale package list names a version the servers no longer have: refresh once and retry.
  (cd "$downloads" && apt-get download -q "$package") ||
    { refresh_package_lists && (cd "$downloads" && apt-get download -q "$package"); }
  deb="$(ls "$downloads"/"$package"_*_amd64.deb | head -n 1)"
fi

rm -rf "$kernel"
staging="$kernel/unpacked"
mkdir -p "$staging" "$kernel/modules"
listing="$(dpkg-deb -c "$deb" | awk '{print $NF}')"

extract() {
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$staging" "$@"
}

image="$(grep -E '^\./boot/vmlinuz-' <<<"$listing" | head -n 1)"
[ -n "$image" ] || { echo "no kernel image in $deb" >&2; exit 1; }
extract "$image"
mv "$staging/$image" "$kernel/vmlinuz"

# Module names use underscores where file names may use dashes.
module_file() {
  local name="$1" path base
  while read -r path; do
    base="$(basename "$path")"
    base="${base%%.ko*}"
    if [ "${base//-/_}" = "${name//-/_}" ]; then echo "$path"; return 0; fi
  done < <(grep -E '\.ko(\.xz|\.zst|\.gz)?$' <<<"$listing")
  return 1
}

unpack_module() {
  local name="$1" path file
  path="$(module_file "$name")" || { echo "module $name is not in $deb" >&2; exit 1; }
  [ -e "$staging/$path" ] || extract "$path"
  file="$staging/$path"
  case "$file" in
    *.ko) cp "$file" "$kernel/modules/$name.ko" ;;
    *.ko.xz) xz -dc "$file" >"$kernel/modules/$name.ko" ;;
    *.ko.zst) zstd -qdc "$file" >"$kernel/modules/$name.ko" ;;
    *.ko.gz) gzip -dc "$file" >"$kernel/modules/$name.ko" ;;
  esac
}

module_dependencies() {
  tr '\0' '\n' <"$kernel/modules/$1.ko" | sed -n 's/^depends=//p' | tr ',' ' '
}

# Every pass over the package reads all of it: the folders that hold the
# wanted modules and most of their dependencies come out in one.
extract --wildcards './lib/modules/*/kernel/drivers/hid/*' './lib/modules/*/kernel/drivers/usb/*' \
  './lib/modules/*/kernel/fs/configfs/*'

# Dependencies first, each module once.
declare -A placed=()
order=()
place() {
  local name="$1" dependency
  [ -n "${placed[$name]:-}" ] && return 0
  placed[$name]=1
  unpack_module "$name"
  for dependency in $(module_dependencies "$name"); do place "$dependency"; done
  order+=("$name")
}
for module in "${wanted_modules[@]}"; do place "$module"; done
printf '%s\n' "${order[@]}" >"$kernel/modules/order"

rm -rf "$staging"
printf '%s\n%s\n' "$package" "${wanted_modules[*]}" >"$kernel/complete"
