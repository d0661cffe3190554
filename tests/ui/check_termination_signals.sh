#!/usr/bin/env bash
# The window program closes its window and exits with status 0 on SIGTERM and
# on SIGHUP, as when its close button is clicked, instead of being ended by
# the signal. The signal is sent once the program polls (its bench log exists
# under a state folder of the check's own).
#   check_termination_signals.sh PROGRAM
set -uo pipefail
program="$1"
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
failed=0
for signal in TERM HUP; do
  rm -rf "${state:?}"/*
  XDG_STATE_HOME="$state" QT_QPA_PLATFORM=offscreen "$program" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    [ -n "$(find "$state" -type f 2>/dev/null)" ] && break
    sleep 0.05
  done
  kill "-$signal" "$pid"
  wait "$pid"
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$program") on SIG$signal: exit $status, expected 0 (the window closed)"
    failed=1
  fi
done
exit "$failed"
