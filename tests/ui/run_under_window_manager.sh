#!/usr/bin/env bash
# Runs window tests on a virtual X screen with the openbox window manager:
# there the window gets a real frame, and maximizing and restoring go through
# a window manager, as on a desktop.
#   run_under_window_manager.sh TEST_BINARY GTEST_FILTER
set -euo pipefail
binary="$1"
filter="$2"
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
  status=0
  QT_QPA_PLATFORM=xcb "$1" --gtest_filter="$2" || status=$?
  kill "$wm"
  exit "$status"' _ "$binary" "$filter"
