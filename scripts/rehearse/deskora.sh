#!/usr/bin/env bash
# deskora against the simulated console, laid out in build/rehearsal/: io32 on its sim
# backend with a full local rack, the simulated control surface on a pseudo-terminal that
# COM1 names through the link sim/surface.tty, and the rehearsal's own settings root. The
# first run writes a system configuration and a demonstration show through deskora's own
# model; --fresh first deletes the rehearsal's whole data folder (every show saved there,
# every kept copy, SYSTEM.CFG, LAST.CFG) and writes them again. Other arguments go to deskora. The surface is played with
#   build/rehearsal/simctl surface fader 3 200      (dump, run FILE, ...)
# the simulated MIDI device, on COM3 through sim/midi.tty, with
#   build/rehearsal/simctl midi mtc run 01.00.00.00 (pc, cc, dump, ...)
# and the interface board, whose DSP shows what reached it, with
#   build/rehearsal/simctl board dump               (or a configuration line: present no, ...)
# Everything started here is stopped, by process id, when deskora ends. REHEARSAL_ROOT, when
# set, is a root other than build/rehearsal/ (two rehearsals side by side).
set -euo pipefail
cd "$(dirname "$0")/../.."
fresh=0
args=()
for a in "$@"; do
  if [ "$a" = "--fresh" ]; then fresh=1; else args+=("$a"); fi
done
bash scripts/deps.sh
bash scripts/build.sh build --target rehearsal
root=${REHEARSAL_ROOT:-$PWD/build/rehearsal}
if [ "$fresh" = 1 ]; then
  echo "rehearse: --fresh deletes $root/DESKORA/FILES12J (every show of the rehearsal, every kept copy, SYSTEM.CFG, LAST.CFG) and writes the demonstration show again" >&2
  bash scripts/lay_run_tree.sh build "$root" --fresh
else
  bash scripts/lay_run_tree.sh build "$root"
fi

pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap stop_all EXIT
trap 'exit 130' INT TERM
rm -f "$root/sim/surface.tty" "$root/sim/surface.sock"
"$root/sim/sim_surface_peer" "$root/sim/surface.tty" "$root/sim/surface.sock" &
pids+=($!)
for _ in $(seq 50); do
  [ -S "$root/sim/surface.sock" ] && break
  sleep 0.1
done
if [ ! -S "$root/sim/surface.sock" ]; then
  echo "rehearse: the simulated surface did not start" >&2
  exit 1
fi
rm -f "$root/sim/midi.tty" "$root/sim/midi.sock"
"$root/sim/sim_midi_peer" "$root/sim/midi.tty" "$root/sim/midi.sock" &
pids+=($!)
for _ in $(seq 50); do
  [ -S "$root/sim/midi.sock" ] && break
  sleep 0.1
done
cd "$root/DESKORA"
XDG_CONFIG_HOME="$root/config" ./deskora "${args[@]}" &
deskora_pid=$!
pids+=("$deskora_pid")
status=0
wait "$deskora_pid" || status=$?
exit "$status"
