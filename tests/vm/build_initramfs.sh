#!/usr/bin/env bash
# Builds the test guest's initramfs: static busybox, the kernel modules in
# their load order, the guest programs and the shared libraries they need, and
# guest_init.sh as /init.
#
# Usage: build_initramfs.sh <kernel dir from fetch_kernel.sh> <output .cpio.gz> <program>...
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
kernel="$1"
output="$2"
shift 2

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
# The unprivileged run in the guest must be able to reach the programs.
chmod 755 "$root"
mkdir -p "$root/bin" "$root/modules" "$root/uvra" "$root/dev" "$root/proc" "$root/sys"

busybox=/bin/busybox
if ldd "$busybox" >/dev/null 2>&1; then
  echo "$busybox is not static: install busybox-static" >&2
  exit 1
fi
cp "$busybox" "$root/bin/busybox"
install -m 755 "$here/guest_init.sh" "$root/init"
cp "$kernel"/modules/*.ko "$kernel/modules/order" "$root/modules/"

# Copies a library (or the loader) to the same path inside the guest.
copy_library() {
  mkdir -p "$root$(dirname "$1")"
  cp -L "$1" "$root$1"
}

for program in "$@"; do
  install -m 755 "$program" "$root/uvra/$(basename "$program")"
  libraries="$(ldd "$program")"
  if grep -q 'not found' <<<"$libraries"; then
    echo "$program: missing shared libraries:" >&2
    grep 'not found' <<<"$libraries" >&2
    exit 1
  fi
  # "name => /path (address)" for libraries, "/path (address)" for the loader.
  while read -r path; do
    [ -e "$root$path" ] || copy_library "$path"
  done < <(sed -n -e 's/^.*=> \(\/[^ ]*\) (0x.*$/\1/p' -e 's/^[[:space:]]*\(\/[^ ]*\) (0x.*$/\1/p' <<<"$libraries")
done

mkdir -p "$(dirname "$output")"
(cd "$root" && find . -print0 | cpio --null --create --format=newc --owner=0:0 --quiet) | gzip -1 >"$output"
