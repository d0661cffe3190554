#!/usr/bin/env bash
# The window on a real X server, as on a desktop: a virtual screen (Xvfb) with
# the openbox window manager. Measured side by side with a bare Qt window
# that shows nothing (bench/bare_window.cpp), and for the idle cost also with
# that window showing one label that changes every 800 ms, from outside by
# bench/window_probe.cpp:
#   - start-up: from starting the program until its window is mapped, wall
#     time and the program's CPU time until then (median of RUNS starts);
#     and until the window first shows its complete picture, wall and CPU
#     time (median of another RUNS starts);
#   - idle cost: the CPU time that the running window uses per 10 s, at the
#     design size and maximized (median of RUNS spans of SECONDS);
#   - the window poll benchmark on the xcb platform.
#   window_costs.sh BUILD_DIR [RUNS] [SECONDS]
# BUILD_DIR is a build with UVRA_BUILD_BENCH=ON (scripts/bench runs this).
set -euo pipefail
build="$(cd "$1" && pwd)"
runs="${2:-9}"
seconds="${3:-10}"

if [ "${UVRA_INSIDE_XVFB:-}" != 1 ]; then
  for tool in xvfb-run openbox; do
    command -v "$tool" >/dev/null || { echo "window_costs.sh: $tool is missing (scripts/deps installs it)" >&2; exit 1; }
  done
  [ -x "$build/bench/window_probe" ] || { echo "window_costs.sh: no window_probe in $build (xcb headers missing?)" >&2; exit 1; }
  UVRA_INSIDE_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
sleep 1

probe="$build/bench/window_probe"
bare="$build/bench/bare_window"
demo="$build/src/app/uvra-demo"
uvra="$build/src/app/uvra"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results="$(mktemp -d)"
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$results"' EXIT

echo "start-up: $runs starts of each until mapped and $runs until painted, interleaved" >&2
for _ in $(seq "$runs"); do
  for name in bare uvra-demo uvra; do
    case "$name" in bare) program="$bare" ;; uvra-demo) program="$demo" ;; uvra) program="$uvra" ;; esac
    "$probe" map-time -- "$program" >>"$results/map-$name" 2>/dev/null || true
    "$probe" paint-time -- "$program" >>"$results/paint-$name" 2>/dev/null || true
  done
done
{
  printf 'Start-up\tmapped: wall ms\tCPU ms\tcomplete paint: wall ms\tCPU ms\n'
  for name in bare uvra-demo uvra; do
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$(cut -d' ' -f1 "$results/map-$name" | median)" \
      "$(cut -d' ' -f2 "$results/map-$name" | median)" "$(cut -d' ' -f2 "$results/paint-$name" | median)" \
      "$(cut -d' ' -f3 "$results/paint-$name" | median)"
  done
} | column -t -s $'\t'
echo

echo "idle cost: $runs spans of $seconds s each, interleaved" >&2
per10() { awk -v s="$seconds" '{ printf "%.1f %.2f\n", $1 * 10 / s, $3 * 10 / s }'; }
for _ in $(seq "$runs"); do
  "$probe" idle-cpu "$seconds" -- "$bare" | per10 >>"$results/idle-bare"
  "$probe" idle-cpu "$seconds" -- "$bare" --one-label | per10 >>"$results/idle-label"
  "$probe" idle-cpu "$seconds" -- "$demo" | per10 >>"$results/idle-demo"
  "$probe" idle-cpu "$seconds" -- "$bare" --maximized | per10 >>"$results/idle-bare-max"
  "$probe" idle-cpu "$seconds" -- "$bare" --maximized --one-label | per10 >>"$results/idle-label-max"
  "$probe" idle-cpu "$seconds" --maximize -- "$demo" | per10 >>"$results/idle-demo-max"
done
{
printf 'Idle, per 10 s\tCPU ms\tticks\n'
for name in bare label demo bare-max label-max demo-max; do
  case "$name" in
    bare) label="bare window, design size" ;; demo) label="uvra-demo, design size" ;;
    label) label="bare window, one label per poll, design size" ;;
    bare-max) label="bare window, maximized" ;; demo-max) label="uvra-demo, maximized" ;;
    label-max) label="bare window, one label per poll, maximized" ;;
  esac
  printf '%s\t%s\t%s\n' "$label" "$(cut -d' ' -f1 "$results/idle-$name" | median)" \
    "$(cut -d' ' -f2 "$results/idle-$name" | median)"
done
} | column -t -s $'\t'
echo

if [ -x "$build/bench/bench_window_poll" ]; then
  echo "window poll on xcb" >&2
  "$build/bench/bench_window_poll" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_filter='median|WindowPoll' 2>/dev/null | grep -E 'Benchmark|median' || true
fi
