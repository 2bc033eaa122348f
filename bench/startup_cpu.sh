#!/usr/bin/env bash
# Start-up of the console on stage: runs the rehearsal in a window (on a virtual display when
# there is none), watches the display, and prints the wall time and the CPU seconds deskora
# used from its exec to its first complete screen (goal: under 1 s of CPU), with the load.
#   bash bench/startup_cpu.sh [SPAN] [POLL]
# SPAN (default 90) is how long the display is watched: the screen at its end is the complete
# one, less what moves by itself (the meters with their peak holds, the clocks). POLL (default
# 0.1) is the seconds between looks. REHEARSE: see bench/rehearsal_run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
span=${1:-90}
poll=${2:-0.1}
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run" >&2; exit 1; }
  exec xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" "$span" "$poll"
fi
log=$(mktemp)
. bench/rehearsal_run.sh
trap 'stop_rehearsal; rm -f "$log"' EXIT
start_rehearsal "$log" DESKORA_PRESENTER=sdl
pid=$deskora
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/startup_screen.py "$pid" "$span" "$poll"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
