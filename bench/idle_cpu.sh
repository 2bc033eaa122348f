#!/usr/bin/env bash
# The idle console's share of a core: runs deskora from the build's run tree, headless and in
# a window (on a virtual display when there is none), leaves it idle, and prints the CPU
# seconds it used per wall-clock second. Goal: under 0.05.
#   bash bench/idle_cpu.sh [BUILD] [SECONDS] [headless|window|both]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-20}
modes=${3:-both}
[ "$modes" = both ] && modes="headless window"
dist=$build/dist
[ -x "$dist/DESKORA/deskora" ] || { echo "no $dist/DESKORA/deskora: build first" >&2; exit 1; }

# A run tree of its own: the program keeps its data beside itself.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/DESKORA" "$tree/settings"
cp "$dist/DESKORA/deskora" "$tree/DESKORA/"
for d in lib kavi fonts plugs EFFECTS desk; do [ -e "$dist/$d" ] && ln -s "$dist/$d" "$tree/$d"; done

ticks=$(getconf CLK_TCK)
# CPU seconds (user + system) of a process so far.
cpu_of() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }

measure() {  # measure MODE: runs one deskora and prints its figure
  local mode=$1
  (
    cd "$tree/DESKORA"
    export XDG_CONFIG_HOME=$tree/settings
    if [ "$mode" = headless ]; then
      exec env -u DISPLAY -u WAYLAND_DISPLAY DESKORA_PRESENTER=headless ./deskora
    else
      exec env DESKORA_PRESENTER=sdl ./deskora
    fi
  ) >"$tree/$mode.log" 2>&1 &
  local pid=$!
  # Past the start-up: its work is not idle time.
  sleep 5
  kill -0 "$pid" 2>/dev/null || { echo "$mode: deskora ended early:" >&2; cat "$tree/$mode.log" >&2; return 1; }
  local c0 t0 c1 t1
  c0=$(cpu_of "$pid"); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_of "$pid"); t1=$(date +%s.%N)
  kill -TERM "$pid"
  wait "$pid" || echo "$mode: deskora ended with $?" >&2
  awk -v m="$mode" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%-8s idle: %.4f CPU seconds per second (%.2f s of CPU in %.1f s)\n", m, (c1 - c0) / (t1 - t0), c1 - c0, t1 - t0 }'
}

for mode in $modes; do
  if [ "$mode" = window ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "window: no display and no xvfb-run" >&2; continue; }
    xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" "$build" "$seconds" window
    continue
  fi
  measure "$mode"
done
