#!/bin/busybox sh
# PID 1 of the test's virtual machine: brings up the device nodes and the HID
# stack with uhid, runs the guest test; then starts udevd and runs the gadget
# test on the dummy USB controller; and powers off. The host reads the result
# lines from the serial console.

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

# The adapter on a USB bus: gadgets are made in configfs, and udevd applies
# the project's rule to the hidraw node that usbhid makes for it.
gadget_fail() {
  echo "UVRA-VM-GADGET-RESULT: FAIL ($1)"
  power_off
}
mkdir -p /sys/kernel/config /run
mount -t configfs configfs /sys/kernel/config || gadget_fail "cannot mount configfs"
/lib/systemd/systemd-udevd --daemon || gadget_fail "udevd did not start"
/usr/bin/udevadm settle --timeout=20
/uvra/uvra-vm-gadget-test /uvra/uvra-virtual-adapter /uvra/uvra-cli /usr/bin/udevadm \
  /etc/udev/rules.d/70-uvra-adapter.rules
status=$?
[ "$status" -eq 0 ] || echo "UVRA-VM-GADGET-RESULT: FAIL (gadget test exited with $status)"
power_off
