#!/usr/bin/env bash
# Start-up of the console on stage: runs the rehearsal in a window (on a virtual display when
# there is none), watches the display, and prints the wall time and the CPU seconds deskora
# used from its exec to its first complete screen (goal: under 1 s of CPU), with the load.
#   bash bench/startup_cpu.sh [SPAN] [POLL]
# SPAN (default 40) is how long the display is watched: the screen at its end is the complete
# one. POLL (default 0.1) is the seconds between looks. REHEARSE, when set, is the command
# that starts the rehearsal instead of scripts/rehearse.sh (one that starts deskora as its
# child).
set -euo pipefail
cd "$(dirname "$0")/.."
span=${1:-40}
poll=${2:-0.1}
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run" >&2; exit 1; }
  exec xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" "$span" "$poll"
fi
rehearse=${REHEARSE:-bash scripts/rehearse.sh}
log=$(mktemp)
rehearsal=""
pid=""
# deskora may ask to save a page as it quits: with nobody to answer, it is killed after a while.
stop() {
  if [ -n "$rehearsal" ]; then
    kill -TERM "$rehearsal" 2>/dev/null || true
    for _ in $(seq 100); do
      [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    wait "$rehearsal" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap stop EXIT
trap 'exit 130' INT TERM
DESKORA_PRESENTER=sdl $rehearse >"$log" 2>&1 &
rehearsal=$!
for _ in $(seq 60000); do
  pid=$(pgrep -P "$rehearsal" -x deskora || true)
  [ -n "$pid" ] && break
  kill -0 "$rehearsal" 2>/dev/null || break
  sleep 0.01
done
[ -n "$pid" ] || { echo "deskora did not start:" >&2; cat "$log" >&2; exit 1; }
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/startup_screen.py "$pid" "$span" "$poll"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
