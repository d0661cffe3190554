#!/usr/bin/env bash
# Checks the Debian package as a distribution's archive would: lintian
# (-EvIL +pedantic) fails it on any error or warning that
# packaging/lintian-overrides does not override, and every override there
# must have a comment above it that says why; appstreamcli validates its
# AppStream metainfo strictly and desktop-file-validate its menu entries.
# With --release it also fails on any hardening tag, which a Debug or
# sanitizer build has by design.
# Usage: lint_package.sh [--release] SOURCE-DIR PACKAGE.deb [PACKAGE-dbgsym.ddeb]
set -euo pipefail
release=0
if [ "${1:-}" = "--release" ]; then
  release=1
  shift
fi
source="$1"
shift
fail() { echo "FAIL: $*" >&2; exit 1; }

# An override without a comment right above it.
awk '/^#/ { reason = 1; next }
     /^[[:space:]]*$/ { reason = 0; next }
     !reason { print "FAIL: lintian override without a reason: " $0; bad = 1 }
     { reason = 0 }
     END { exit bad }' "$source/packaging/lintian-overrides" >&2 || exit 1

status=0
report="$(lintian -EvIL +pedantic --tag-display-limit 0 --fail-on error,warning "$@" 2>&1)" || status=$?
# lintian warns when run as root, as the tests and CI are: nothing to act on.
report="$(grep -vx 'running with root privileges is not recommended!' <<<"$report" || true)"
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$report" >&2
  fail "lintian finds errors or warnings in $* (exit status $status)"
fi
[ -z "$report" ] || printf '%s\n' "$report"
if [ "$release" = 1 ] && grep -E '^[EWIPX]: .*hardening-' <<<"$report"; then
  fail "a release package whose programs are not hardened"
fi

# The files a software centre and the menus read, as the package holds them.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$1" "$work"
shopt -s nullglob
metainfo=("$work"/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] || fail "expected one AppStream file in usr/share/metainfo, found ${#metainfo[@]}"
# The project has no public domain yet: its component ID lies under the
# reserved .invalid, whose top-level domain the validator does not know.
appstreamcli validate --no-net --pedantic --strict --override=cid-maybe-not-rdns=pedantic "${metainfo[0]}" \
  || fail "appstreamcli rejects $(basename "${metainfo[0]}")"
for entry in "$work"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") is not valid"
done
echo "lintian, appstreamcli and desktop-file-validate accept $(basename "$1")"
