#!/usr/bin/env bash
# lay_run_tree.sh BUILD ROOT [--fresh]: lays out a run tree of the simulated console in ROOT from
# the build folder BUILD: the run tree of BUILD/dist without deskora's own data, io32 on its
# sim backend with the console of rehearse/console.sim beside this script, the simulated surface's
# and MIDI device's programs and simctl, the settings root ROOT/config (COM1 and COM3 are the
# peers' pseudo-terminals under ROOT/sim) and, on the first lay-out (or with --fresh), a
# system configuration and the demonstration show written through deskora's own model.
# Used by the rehearsal and by the operator scenarios, each in a root of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
root=$2
fresh=${3:-}
mkdir -p "$root/sim"
root=$(cd "$root" && pwd)
# The run tree without deskora's own data: the README's run command keeps a show beside
# the program in build/dist, which must not take the place of this one's.
tar -C "$build/dist" --exclude=./DESKORA/FILES12J -cf - . | tar -C "$root" -xf -
cp "$build/sim/simctl" "$root/"
cp "$build/sim/sim_surface_peer" "$build/sim/sim_midi_peer" "$root/sim/"

printf 'backend sim\nsim console.sim\n' > "$root/kavi/io32.cfg"
rm -f "$root/sim/board.sock"
{ printf 'control_socket %s\n' "$root/sim/board.sock"; cat "$here/rehearse/console.sim"; } > "$root/kavi/console.sim"

# The settings root: COM1 is the surface's pseudo-terminal, COM3 the MIDI device's, through
# links that stay put.
source "$here/settings_store.sh"
write_setting_key platform "string COM1 = $root/sim/surface.tty" "string COM3 = $root/sim/midi.tty"
# The EtherSound write protection's codec: the rehearsal's own values (the simulated
# devices accept any code; the guards match es_guard in console.sim).
write_setting_key ethersound "dword Unlock word = 23117" "dword Open guard = 23063" "dword Close guard = 42472" \
  "binary Unlock order = 05 02 07 00 03 06 01 04"

if [ "$fresh" = "--fresh" ]; then rm -rf "$root/DESKORA/FILES12J"; fi
if [ ! -f "$root/DESKORA/FILES12J/SYSTEM.CFG" ]; then
  "$build/sim/rehearsal_show" "$root/DESKORA"
fi
