#!/usr/bin/env bash
# The end-to-end test of the hidapi backend and the adapter link on a real
# kernel HID stack, first through uhid, then through a USB HID gadget on the
# dummy USB controller with udevd and the project's udev rule: builds plain
# (unsanitized) copies of the guest programs, fetches a Debian kernel once,
# builds the initramfs, boots it under qemu with TCG and passes only when the
# guest reports PASS for both runs in time.
#
# Usage: run_vm_test.sh --source <repo> --work <dir> [--generator <name>] [--compiler <c++>]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="" work="" generator="Ninja" compiler=""
while [ $# -gt 0 ]; do
  case "$1" in
    --source) source_dir="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --generator) generator="$2"; shift 2 ;;
    --compiler) compiler="$2"; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$source_dir" ] && [ -n "$work" ] || { echo "usage: $0 --source <repo> --work <dir>" >&2; exit 2; }

# The guest's two runs take about two minutes; the bound leaves room for a busy host.
guest_bound_seconds=240

mkdir -p "$work"
build="$work/guest-build"
compiler_option=()
[ -n "$compiler" ] && compiler_option=(-DCMAKE_CXX_COMPILER="$compiler")
# Flags from the environment might carry sanitizers into the guest programs.
env -u CXXFLAGS -u LDFLAGS cmake -S "$source_dir" -B "$build" -G "$generator" "${compiler_option[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DUVRA_SANITIZE=OFF -DUVRA_WERROR=OFF -DUVRA_BUILD_TESTS=ON -DUVRA_BUILD_BENCH=OFF \
  >"$work/guest-configure.log" || { cat "$work/guest-configure.log"; exit 1; }
cmake --build "$build" --target uvra-virtual-adapter uvra-vm-guest-test uvra-vm-gadget-test uvra-cli

"$here/fetch_kernel.sh" "$work"

initrd="$work/initrd.cpio.gz"
"$here/build_initramfs.sh" "$work/kernel" "$initrd" "$build/packaging/70-uvra-adapter.rules" \
  "$build/src/vadapter/uvra-virtual-adapter" "$build/tests/vm/uvra-vm-guest-test" \
  "$build/tests/vm/uvra-vm-gadget-test" "$build/src/app/uvra-cli"

console="$work/guest-console.log"
started=$(date +%s)
set +e
timeout --kill-after=10 "$guest_bound_seconds" qemu-system-x86_64 \
  -accel tcg -m 512 -smp 1 -nographic -no-reboot -nic none \
  -kernel "$work/kernel/vmlinuz" -initrd "$initrd" \
  -append "console=ttyS0 panic=-1 quiet" </dev/null >"$console" 2>&1
qemu_status=$?
set -e
elapsed=$(($(date +%s) - started))

tr -d '\r' <"$console"
echo "--- guest ran ${elapsed} s, qemu exit status ${qemu_status}"

if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
  echo "FAIL: the guest did not finish within ${guest_bound_seconds} s"
  exit 1
fi
# Every failed check again, at the end of the test's output.
failed="$(tr -d '\r' <"$console" | grep -E '^  FAIL  |UVRA-VM-(GADGET-)?RESULT: FAIL' || true)"
if [ -n "$failed" ]; then
  echo "FAIL: the guest reported failures:"
  echo "$failed"
  exit 1
fi
for result in 'UVRA-VM-RESULT: PASS' 'UVRA-VM-GADGET-RESULT: PASS'; do
  if ! grep -q "$result" "$console"; then
    echo "FAIL: the guest ended without \"$result\" (qemu exit status ${qemu_status})"
    exit 1
  fi
done
if [ "$qemu_status" -ne 0 ]; then
  echo "FAIL: qemu ended with status ${qemu_status}"
  exit 1
fi
echo "PASS"
