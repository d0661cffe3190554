#!/bin/busybox sh
# PID 1 of the test's virtual machine: brings up the device nodes and the HID
# stack with uhid, runs the guest test, and powers off. The host reads the
# result line from the serial console.

/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /dev /proc /sys
mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
mount -t proc proc /proc
mount -t sysfs sysfs /sys

# Should both fail, PID 1 ends: the kernel panics and, with panic=-1 and
# qemu's -no-reboot, the machine stops all the same.
power_off() {
  poweroff -f
  echo o >/proc/sysrq-trigger
  exit 1
}

fail() {
  echo "UVRA-VM-RESULT: FAIL ($1)"
  power_off
}

for module in $(cat /modules/order); do
  insmod "/modules/$module.ko" || fail "cannot load $module"
done
[ -c /dev/uhid ] || fail "no /dev/uhid after loading the modules"

# Programs claim the adapter through lock files, and the test writes a settings file.
mkdir -p /run/lock /tmp
chmod 1777 /run/lock /tmp

/uvra/uvra-vm-guest-test /uvra/uvra-virtual-adapter /uvra/uvra-cli
status=$?
[ "$status" -eq 0 ] || echo "UVRA-VM-RESULT: FAIL (guest test exited with $status)"
power_off
