#!/usr/bin/env bash
# The console on stage, idle: runs the rehearsal (deskora against the simulated console, its
# meters moving), headless and in a window (on a virtual display when there is none), gives
# no input but the monitoring's switches, and prints for each
#   - CPU seconds per wall-clock second over MEASURE seconds after the first WARMUP seconds,
#     in PFL (goals: under 0.03 headless, under 0.05 in a window); then, each after a few
#     seconds to settle, over MEASURE seconds in AFL by the surface's PFL/AFL key and over
#     MEASURE seconds in AFL by its monitor mode key (the PFL/AFL key back to PFL), where the
#     monitor rows are worked out each pass (goal: within 10 % of PFL's); the rehearsal is
#     laid out afresh for each, so that it starts as the show was made (PFL by the key, the
#     mode APL) whatever an earlier run left,
#   - the interface board's port operations per second over the same span, as the simulator
#     counts them (goal: under 60,000),
#   - resident memory at each of the MARKS (seconds from the start; the run lasts until the
#     last one), and the load average of the machine beside each figure.
#   bash bench/rehearsal_idle.sh [WARMUP] [MEASURE] [MARKS] [headless|window|both]
# Defaults: 60 60 60,600 both. A short look: bash bench/rehearsal_idle.sh 10 10 10,30 headless
# It uses build/ (built by scripts/rehearse.sh when stale) and build/rehearsal/ (REHEARSAL_ROOT:
# another root, for two runs at once), laid out afresh; REHEARSE: see bench/rehearsal_run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
warmup=${1:-60}
measure=${2:-60}
marks=${3:-60,600}
modes=${4:-both}
[ "$modes" = both ] && modes="headless window"
IFS=, read -r -a mark_list <<<"$marks"
root=${REHEARSAL_ROOT:-$PWD/build/rehearsal}
REHEARSE=${REHEARSE:-bash scripts/rehearse.sh --fresh}
. bench/rehearsal_run.sh

ticks=$(getconf CLK_TCK)
cpu_of() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
rss_of() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# Empty when the board does not answer (a simulator without the count).
ports() { { "$root/simctl" board ports 2>/dev/null || true; } | awk '/^port_operations/ { print $2 }'; }
now() { date +%s.%N; }
# The surface's keys (the default key layout): PFL/AFL, and the monitor mode (PFL, AFL, APL in
# turn; from AFL it asks first). A pass takes one key's event: taps a moment apart.
tap() { "$root/simctl" surface fkey-tap "$1" 50 >/dev/null; nap 0.5; }
pfl_afl_key=49
mode_key=48
# The readings in order, and the seconds each AFL one waits after its switch.
readings=(PFL "AFL button" "AFL mode")
settle=$((warmup < 5 ? warmup : 5))

run() {  # run MODE: one rehearsal, its figures
  local mode=$1 log
  log=$(mktemp)
  local presenter=(DESKORA_PRESENTER=sdl)
  [ "$mode" = headless ] && presenter=(-u DISPLAY -u WAYLAND_DISPLAY DESKORA_PRESENTER=headless)
  start_rehearsal "$log" "${presenter[@]}" || { rm -f "$log"; return 1; }
  # The clock starts when deskora does.
  local pid=$deskora start
  start=$(now)
  # An event that ends late (the simulator slow to answer) delays every later one as much, so
  # that no reading or settling is cut short.
  local late=0
  until_second() { nap "$(awk -v s="$start" -v t="$1" -v l="$late" -v n="$(now)" 'BEGIN { d = s + t + l - n; print (d > 0 ? d : 0) }')"; }

  local m r
  # Events in time order: each reading's switch, start and end, and the memory marks.
  local events
  events=$( { at=$warmup
              for r in "${!readings[@]}"; do
                if [ "$r" -gt 0 ]; then echo "$at switch $r"; at=$((at + settle)); fi
                echo "$at begin $r"; at=$((at + measure)); echo "$at end $r"
              done
              for m in "${mark_list[@]}"; do echo "$m rss"; done; } | sort -n -k1,1 -s)
  local c0 t0 p0 q0 c1 t1 p1 q1 l0 l1 at what reading rate pfl_rate=""
  while read -r at what reading; do
    until_second "$at"
    kill -0 "$pid" 2>/dev/null || { echo "$mode: deskora ended early:" >&2; cat "$log" >&2; break; }
    case $what in
      switch)
        # AFL by the PFL/AFL key; then that key back to PFL and the mode from APL to AFL.
        tap $pfl_afl_key
        if [ "$reading" = 2 ]; then tap $mode_key; tap $mode_key; fi
        ;;
      # The CPU and its clock are read together, the port count with a clock of its own: the
      # simulator may take a while to answer, most of all while the console starts.
      begin) c0=$(cpu_of "$pid"); t0=$(now); p0=$(ports); q0=$(now); l0=$(load) ;;
      end)
        c1=$(cpu_of "$pid"); t1=$(now); p1=$(ports); q1=$(now); l1=$(load)
        rate=$(awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.4f", (c1 - c0) / (t1 - t0) }')
        [ "$reading" = 0 ] && pfl_rate=$rate
        awk -v m="$mode" -v r="${readings[$reading]}" -v rate="$rate" -v pfl="$pfl_rate" -v c0="$c0" -v c1="$c1" \
            -v t0="$t0" -v t1="$t1" -v p0="${p0:-0}" -v p1="${p1:-0}" -v q0="$q0" -v q1="$q1" -v l0="$l0" -v l1="$l1" 'BEGIN {
          ops = p0 > 0 && p1 > 0 ? sprintf("%.0f", (p1 - p0) / (q1 - q0)) : "unknown"
          of_pfl = r != "PFL" && pfl > 0 ? sprintf(" (%+.0f %% of PFL)", 100 * (rate - pfl) / pfl) : ""
          printf "%-8s idle, %-10s: %.4f CPU seconds per second%s (%.2f s of CPU in %.1f s), %s port operations a second; load %s -> %s\n",
            m, r, rate, of_pfl, c1 - c0, t1 - t0, ops, l0, l1 }'
        ;;
      rss) printf '%-8s resident at %4d s: %6d kB; load %s\n' "$mode" "$at" "$(rss_of "$pid")" "$(load)" ;;
    esac
    late=$(awk -v s="$start" -v t="$at" -v l="$late" -v n="$(now)" 'BEGIN { d = n - s - t; print (d > l ? d : l) }')
  done <<<"$events"
  stop_rehearsal
  rm -f "$log"
}

for mode in $modes; do
  if [ "$mode" = window ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "window: no display and no xvfb-run" >&2; continue; }
    xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" "$warmup" "$measure" "$marks" window
    continue
  fi
  run "$mode"
done
