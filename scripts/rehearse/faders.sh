#!/usr/bin/env bash
# faders against the simulated control surface, in place of deskora (both would open the
# surface's port), in build/rehearsal/ laid out as the console's rehearsal is (its show is
# left as it is): COM1 names the surface's pseudo-terminal through the link
# build/rehearsal/sim/surface.tty, with the rehearsal's own settings root. The surface's
# motors start as scripts/rehearse/faders.setup sets them (fader 5 stuck, 9 off by 3,
# 12 slow); change them while it runs with
#   build/rehearsal/simctl surface motor 5 follow      (stuck RAW, off K, delay MS, dump)
# The surface is stopped, by process id, when faders ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh
bash scripts/build.sh build --target rehearsal
root=$PWD/build/rehearsal
bash scripts/lay_run_tree.sh build "$root"

surface_pid=
stop_surface() {
  if [ -n "$surface_pid" ]; then
    kill "$surface_pid" 2>/dev/null || true
    wait "$surface_pid" 2>/dev/null || true
  fi
}
trap stop_surface EXIT
trap 'exit 130' INT TERM
rm -f "$root/sim/surface.tty" "$root/sim/surface.sock"
"$root/sim/sim_surface_peer" "$root/sim/surface.tty" "$root/sim/surface.sock" scripts/rehearse/faders.setup &
surface_pid=$!
for _ in $(seq 50); do
  [ -S "$root/sim/surface.sock" ] && break
  sleep 0.1
done
if [ ! -S "$root/sim/surface.sock" ]; then
  echo "rehearse: the simulated surface did not start" >&2
  exit 1
fi
(cd "$root/FADERS" && XDG_CONFIG_HOME="$root/config" ./faders "$@")
