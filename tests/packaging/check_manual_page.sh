#!/usr/bin/env bash
# The manual page of uvra-cli has a section for each subcommand, and each
# section lists that subcommand's own options.
set -euo pipefail
page="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$page" ] || fail "no manual page at $page"
text="$(gzip -dc "$page")"

# The roff text of one section, from its .SH line to the next.
section() {
  awk -v name="$1" '
    /^\.SH / { title = toupper($0); gsub(/"/, "", title); inside = (title == ".SH " toupper(name)) ; next }
    inside { print }' <<<"$text"
}

check() {  # subcommand option...
  local name="uvra-cli $1"
  shift
  local body
  body="$(section "$name")"
  [ -n "$body" ] || fail "no section \"$name\""
  for option in "$@"; do
    # roff writes each hyphen as \-.
    grep -qF -- "${option//-/\\-}" <<<"$body" || fail "section \"$name\" lacks $option"
  done
}

check list --help
check status --watch --interval --count "JSON Lines"
check "settings read" --output
check "settings write" FILE warning_cell_voltage
check "settings set" KEY=VALUE fudge_factor_1
check calibrate --measured --max-deviation --write
check "settings write" --from-log
check records --with-log
check "log show" --from --to --session
check "log prune" --keep-samples --keep-minutes
check "log backup" FILE
for name in "log sessions" "log events" "log settings" "log stats" "log check"; do check "$name"; done
for expected in UVRA_LOG 'log\-INSTANCE.sqlite3' demo.sqlite3; do
  grep -qF -- "$expected" <<<"$text" || fail "the manual page lacks $expected"
done
echo "every subcommand's options are in the manual page"
