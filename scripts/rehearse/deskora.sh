#!/usr/bin/env bash
# deskora against the simulated console, laid out in build/rehearsal/: io32 on its sim
# backend with a full local rack, the simulated control surface on a pseudo-terminal that
# COM1 names through the link sim/surface.tty, and the rehearsal's own settings root. The
# first run (or --fresh) writes a system configuration and a demonstration show through
# deskora's own model. Other arguments go to deskora. The surface is played with
#   build/rehearsal/simctl surface fader 3 200      (dump, run FILE, ...)
# the simulated MIDI device, on COM3 through sim/midi.tty, with
#   build/rehearsal/simctl midi mtc run 01.00.00.00 (pc, cc, dump, ...)
# and the interface board, whose DSP shows what reached it, with
#   build/rehearsal/simctl board dump               (or a configuration line: present no, ...)
# Everything started here is stopped, by process id, when deskora ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
fresh=0
args=()
for a in "$@"; do
  if [ "$a" = "--fresh" ]; then fresh=1; else args+=("$a"); fi
done
bash scripts/deps.sh
bash scripts/build.sh build --target rehearsal
root=$PWD/build/rehearsal
mkdir -p "$root/sim"
# The run tree without deskora's own data: the README's run command keeps a show beside
# the program in build/dist, which must not take the place of the rehearsal's.
tar -C build/dist --exclude=./DESKORA/FILES12J -cf - . | tar -C "$root" -xf -
cp build/sim/simctl "$root/"
cp build/sim/sim_surface_peer "$root/sim/"
cp build/sim/sim_midi_peer "$root/sim/"

printf 'backend sim\nsim console.sim\n' > "$root/kavi/io32.cfg"
rm -f "$root/sim/board.sock"
printf 'control_socket %s\n' "$root/sim/board.sock" > "$root/kavi/console.sim"
cat >> "$root/kavi/console.sim" <<'SIM'
# The rehearsal's console: a full local rack. Control board version 7, DSP board version 4,
# input boards in slots 0 to 2, an effects board offering the eleven plug-in kinds in slot 3
# (its channels D1 to D8 show the effect bay), output boards in slots 4 to 7, the last a QB8, whose
# outputs (Kavi columns 56 to 63) have the graphic equaliser.
wt64 7 2 0x41
sample_count 95
sync_status 7 2
board 0.0 PW8D
board 0.1 PW8D
board 0.2 PW8D
effects 3 rk8 version 1.2.3 free 19800 8140
effects_kind 3 1 Sibilon 0x01000006 4 A8D25B40430DE9E9056D808461CED18C
effects_kind 3 2 Clampor 0x01000005 4 9DF40ED2466F1CA55209E5B9442B56DD
effects_kind 3 3 Tetrion 0x01000001 4 E3B80D5E464D53940B2D60B4EE7D9A23
effects_kind 3 4 Spectrel 0x01000100 4 9DC61AA149A0FC83490F94ACF93F5011
effects_kind 3 5 Meridel 0x01000005 4 4DCA2A6D43E7D200254409AAFB192DFC
effects_kind 3 6 Latt-31 0x01000011 4 44DA19E14B4C404AE5F008980DFE8C37
effects_kind 3 7 Cathedra 0x01000204 4 D4975B344CD2A74AE93DB4A5D030368E
effects_kind 3 8 Chorus 0x01000007 4 3F1E1FD948E594580D8B299E55EEE42E
effects_kind 3 9 Rivulet 0x01000006 4 09742A834F8A3998281522AD07968C2C
effects_kind 3 10 Compressor 0x01000101 4 575AD2BC4A85B03B1717EA8D67540161
effects_kind 3 11 Stereon 0x01000000 4 FE7C5B4744A7A00064364081C0CAF653
board 0.4 GN8D
board 0.5 GN8D
board 0.6 GN8D
board 0.7 QB8 memory 9 version 3.5
dsp id 22 version 4.2.25
# The EtherSound network: the interface's own device and four cores, each with a remote
# board whose rack holds input modules (slots 0 and 1), an equalised and a crossover output
# (slots 2 and 3) and analogue outputs. A core is taken off the network and put back with
#   build/rehearsal/simctl board es_device core2 absent      (... present)
es_device local id 1 mac 0x0050.0xC21A.0x0100 version 4 firmware 0x4200
es_guard 0x5A17 0xA5E8
es_device core1 id 0x21 mac 0x0050.0xC21A.0x0101 version 4 firmware 0x4200 nex
es_device core2 id 0x22 mac 0x0050.0xC21A.0x0102 version 4 firmware 0x4200 nex
es_device core3 id 0x23 mac 0x0050.0xC21A.0x0103 version 2 firmware 0x0031 nex
es_device core4 id 0x24 mac 0x0050.0xC21A.0x0104 version 4 firmware 0x4100 nex
nex_module core1 0 0x81 0 0 0 0x8100 0 0 0
nex_module core1 1 1 0 0 0x0304 0x0100 0 0x0002 5
nex_module core2 0 0x81 0 0 0 0x8100 0 0 0
nex_module core2 1 1 0 0 0x0304 0x0100 0 0x0002 5
nex_module core3 0 0x81 0 0 0 0x8100 0 0 0
nex_module core3 1 1 0 0 0x0304 0x0100 0 0x0002 5
nex_module core4 0 0x81 0 0 0 0x8100 0 0 0
nex_module core4 1 1 0 0 0x0304 0x0100 0 0x0002 5
# Meters that move: the link meters and the DSP's meter tables swing slowly, each its own
# way, between the DSP's -46 dB and 0 dB.
meter_ramp 2 88 180
SIM

# The settings root: COM1 is the surface's pseudo-terminal, through a link that stays put.
write_setting_key() {  # KEY-FOLDER LINE...
  local dir=$root/config/deskora/$1
  shift
  mkdir -p "$dir"
  { echo "[deskora settings 1]"; printf '%s\n' "$@"; } > "$dir/.values.tmp"
  mv "$dir/.values.tmp" "$dir/.values"
}
write_setting_key platform "string COM1 = $root/sim/surface.tty" "string COM3 = $root/sim/midi.tty"
# The EtherSound write protection's codec: the rehearsal's own values (the simulated
# devices accept any code; the guards match es_guard above).
write_setting_key ethersound "dword Unlock word = 23117" "dword Open guard = 23063" "dword Close guard = 42472" \
  "binary Unlock order = 05 02 07 00 03 06 01 04"

if [ "$fresh" = 1 ]; then rm -rf "$root/DESKORA/FILES12J"; fi
if [ ! -f "$root/DESKORA/FILES12J/SYSTEM.CFG" ]; then
  build/sim/rehearsal_show "$root/DESKORA"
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
