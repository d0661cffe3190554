# shellcheck shell=bash disable=SC2154  # cache comes from scripts/windows
# Wine for running the Windows programs and tests. Sourced by scripts/windows.
#
# Expects: cache (the cache folder). Wine keeps its own prefix there, so that
# the user's ~/.wine is left alone.

export WINEPREFIX="$cache/wine"
export WINEDEBUG=-all
# No prompts to install Wine's .NET and browser engines: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Debian installs the 64-bit loader and server outside the PATH.
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# Creates the prefix once, then keeps one server running for the whole run:
# each program then starts in a fraction of a second instead of about four.
# The server's and its services' output goes nowhere, or whoever reads it
# (ctest) waits on it.
start_wine() {
  if [ ! -f "$WINEPREFIX/.uvra-ready" ]; then
    echo "Creating the Wine prefix $WINEPREFIX" >&2
    "$wine64" wineboot -i >/dev/null 2>&1
    "$wineserver" -w
    touch "$WINEPREFIX/.uvra-ready"
  fi
  # Fails when a server for this prefix already runs, which serves as well.
  "$wineserver" -p >/dev/null 2>&1 </dev/null || true
  # The first program starts Wine's own services, which stay with the server
  # and keep the output they were given: let them have none, or ctest, which
  # waits until its test's output closes, waits for ever.
  "$wine64" cmd.exe /c exit >/dev/null 2>&1 </dev/null
  trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
}
