#!/usr/bin/env bash
# The board firmware loader against a simulated rack, without deskora: lays out
# build/rehearsal/ as the console's rehearsal does (its show is left as it is), with io32 on
# its sim backend with the console file kavi/firmware.sim and sample firmware files in
# FIRMWARE/, then runs the loader there. Arguments go to the loader (the program it starts
# when it closes).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh
bash scripts/build.sh build --target rehearsal
tree=$PWD/build/rehearsal
bash scripts/lay_run_tree.sh build "$tree"
printf 'backend sim\nsim firmware.sim\n' > "$tree/kavi/io32.cfg"
cat > "$tree/kavi/firmware.sim" <<'SIM'
# The rack of the firmware rehearsal: a QB8 in slot C, an RK8 in slot D, slot E empty, a
# QB8ZR in slot F, the control board, and a DSP board whose flash is erased.
wt64 3 2 0x41
sample_count 95
sync_status 7 2
board 0.0 PW8D
board 0.1 GN8D
board 0.2 QB8 memory 9 version 3.4
effects 3 rk8 version 1.0.3
effects 5 qb8zr version 2.4.7
dsp id 22 version 4.2.25
SIM
# Our own sample files: QB8 3.5.1 (QB8 and QB8ZR boards), RK8 1.1.0, DSP 1.20.
build/tests/tools/firmware/firmware_samples "$tree/FIRMWARE"

cd "$tree/FIRMWARE"
./Firmware "$@" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT INT TERM
wait "$pid"
