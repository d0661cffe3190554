#!/usr/bin/env bash
# Each window program started with no display prints one line naming itself
# and exits with status 1, with no core dump and nothing else on screen.
#   check_no_display.sh PROGRAM...
set -uo pipefail
failed=0
for program in "$@"; do
  name="$(basename "$program")"
  output="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1)"
  status=$?
  expected="$name needs a display: none found (DISPLAY or WAYLAND_DISPLAY)"
  if [ "$status" -ne 1 ] || [ "$output" != "$expected" ]; then
    echo "$name without a display: exit $status, said:"
    echo "$output"
    echo "expected exit 1 and: $expected"
    failed=1
  fi
done
exit "$failed"
