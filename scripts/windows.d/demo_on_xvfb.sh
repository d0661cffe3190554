#!/usr/bin/env bash
# Starts the installed uvra-demo.exe under Wine on a virtual X display with
# the native Windows platform plugin, checks that its window appears with the
# program's title, maximizes it, presses "Read Settings", "Cal Calc" and
# "Write Settings", checks that it is still running, and saves a screenshot
# (the calibrated readings of 13.20 V and 3.30 V a cell show what happened).
#
#   demo_on_xvfb.sh <build dir> <screenshot.png>
# Expects WINEPREFIX (scripts/windows test); restarts the prefix's wineserver.
set -euo pipefail
build="$1"
screenshot="$2"
work="$(mktemp -d)"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/demo.log" ] && tail -n 20 "$work/demo.log" >&2; exit 1; }
title="UVRA - Utulity "

# The program as installed, with its own DLLs and plugins only.
cmake --install "$build" --prefix "$work/uvra" >/dev/null

exec 3>"$work/display"
# 1024x768: the screen size that Wine assumes when Xvfb tells it none, so
# that the maximized window fills the screenshot.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# A window manager, so that the window can be maximized as on a desktop.
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done

# Wine's desktop process takes the display of the program that starts it and
# lingers a few seconds after the last one ends: one left by a program run
# without a display (a test) would take the demo's window, which then never
# shows. A fresh server starts the desktop on this display.
wineserver=/usr/lib/wine/wineserver
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w
"$wineserver" -p >/dev/null 2>&1 </dev/null || true

/usr/lib/wine/wine64 "$work/uvra/uvra-demo.exe" >"$work/demo.log" 2>&1 &
demo=$!
pids+=("$demo")

window=""
for _ in $(seq 120); do
  window="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  kill -0 "$demo" 2>/dev/null || fail "uvra-demo.exe ended before its window showed"
  sleep 0.5
done
[ -n "$window" ] || fail "no window titled \"$title\" within 60 s"
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "the window is titled \"$(xdotool getwindowname "$window")\""
echo "the window \"$title\" shows"

# Let a few polls fill the status table, then show the settings group.
sleep 4
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
sleep 2
click() {  # x, y in the window's client area
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
click 648 324   # "Read Settings": about 5 s of commands and waits
sleep 8
click 784 324   # "Cal Calc": factors from the measured voltages of 3.3 V a cell
sleep 1
click 920 324   # "Write Settings": a byte per command, then a read, then polls again
sleep 22
kill -0 "$demo" 2>/dev/null || fail "uvra-demo.exe ended while reading and writing settings"
import -window root "$screenshot"
echo "uvra-demo.exe polled, read and wrote settings under Wine; screenshot in $screenshot"
