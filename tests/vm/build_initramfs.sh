#!/usr/bin/env bash
# Builds the test guest's initramfs: static busybox, the kernel modules in
# their load order, the guest programs and the shared libraries they need,
# udevd with the project's udev rule as the only rule, the guest's users, and
# guest_init.sh as /init.
#
# Usage: build_initramfs.sh <kernel dir from fetch_kernel.sh> <output .cpio.gz> <udev rule> <program>...
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
kernel="$1"
output="$2"
rule="$3"
shift 3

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

copy_libraries_of() {
  local program="$1" libraries path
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
}

for program in "$@"; do
  install -m 755 "$program" "$root/uvra/$(basename "$program")"
  copy_libraries_of "$program"
done

# The real udev daemon from Debian's udev package: udevadm is the daemon too
# when called as systemd-udevd. Its only rule is the project's.
udevadm="$(PATH="$PATH:/usr/sbin:/sbin" command -v udevadm || true)"
[ -n "$udevadm" ] || { echo "no udevadm: install udev" >&2; exit 1; }
mkdir -p "$root/usr/bin" "$root/lib/systemd" "$root/etc/udev/rules.d" "$root/run"
install -m 755 "$udevadm" "$root/usr/bin/udevadm"
ln -s /usr/bin/udevadm "$root/lib/systemd/systemd-udevd"
copy_libraries_of "$udevadm"
install -m 644 "$rule" "$root/etc/udev/rules.d/$(basename "$rule")"

# root; tech, who is in plugdev; visitor, who is not.
cat >"$root/etc/passwd" <<'USERS'
root:x:0:0:root:/:/bin/sh
tech:x:1000:1000:technician:/tmp:/bin/sh
visitor:x:1001:1001:visitor:/tmp:/bin/sh
nobody:x:65534:65534:nobody:/nonexistent:/bin/false
USERS
cat >"$root/etc/group" <<'GROUPS'
root:x:0:
plugdev:x:46:tech
tech:x:1000:
visitor:x:1001:
nogroup:x:65534:
GROUPS

mkdir -p "$(dirname "$output")"
(cd "$root" && find . -print0 | cpio --null --create --format=newc --owner=0:0 --quiet) | gzip -1 >"$output"
