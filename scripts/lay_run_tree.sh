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

# The programs, libraries and fonts are only read: hard links to the build's (copies where the
# root lies on another file system). Every other file is copied, so that nothing the run
# writes reaches the build. The run tree leaves out deskora's own data: the README's run
# command keeps a show beside the program in build/dist, which must not take the place of
# this one's.
place() {  # FROM-FOLDER TO-FOLDER PATH...: each PATH below FROM-FOLDER, linked where it may be
  local from=$1 to=$2
  shift 2
  [ $# -gt 0 ] || return 0
  (cd "$from" && { cp -l --remove-destination --parents "$@" "$to" 2>/dev/null ||
    cp --remove-destination --parents "$@" "$to"; })
}
mapfile -d '' -t read_only < <(cd "$build/dist" && find . -path ./DESKORA/FILES12J -prune -o -type f \
  \( -perm -u+x -o -name '*.so' -o -name '*.ttf' -o -name '*.otf' \) -print0)
mapfile -d '' -t written < <(cd "$build/dist" && find . -path ./DESKORA/FILES12J -prune -o -type f \
  ! \( -perm -u+x -o -name '*.so' -o -name '*.ttf' -o -name '*.otf' \) -print0)
place "$build/dist" "$root" "${read_only[@]}"
(cd "$build/dist" && [ ${#written[@]} -eq 0 ] || cp -f --remove-destination --parents "${written[@]}" "$root")
place "$build/sim" "$root" simctl
place "$build/sim" "$root/sim" sim_surface_peer sim_midi_peer

rm -f "$root/kavi/io32.cfg" "$root/kavi/console.sim" "$root/sim/board.sock"
printf 'backend sim\nsim console.sim\n' > "$root/kavi/io32.cfg"
{ printf 'control_socket %s\n' "$root/sim/board.sock"; cat "$here/rehearse/console.sim"; } > "$root/kavi/console.sim"

# The settings root: COM1 is the surface's pseudo-terminal, COM3 the MIDI device's, through
# links that stay put.
source "$here/settings_store.sh"
write_setting_key platform "string COM1 = $root/sim/surface.tty" "string COM3 = $root/sim/midi.tty"
# The locator looks for its boards on loopback only (the rehearsal's simulated boards, when
# they run): nothing leaves the machine.
write_setting_key qlp "string Discovery addresses = 127.0.0.1" "dword Port = $(awk '$1 == "port" { print $2 }' "$here/../sim/rehearsal_boards.cfg")"
# The EtherSound write protection's codec: the rehearsal's own values (the simulated
# devices accept any code; the guards match es_guard in console.sim).
write_setting_key ethersound "dword Unlock word = 23117" "dword Open guard = 23063" "dword Close guard = 42472" \
  "binary Unlock order = 05 02 07 00 03 06 01 04"

if [ "$fresh" = "--fresh" ]; then rm -rf "$root/DESKORA/FILES12J"; fi
if [ ! -f "$root/DESKORA/FILES12J/SYSTEM.CFG" ]; then
  # Written once for each build of its writer, beside it, and copied from there: the run
  # trees of one build start from the same show, and a scenario does not pay for writing it.
  writer="$build/sim/rehearsal_show"
  show="$writer.data/$(stat -c %Y.%s.%i "$writer")"
  if [ ! -f "$show/FILES12J/SYSTEM.CFG" ]; then
    mkdir -p "$writer.data"
    made=$(mktemp -d "$writer.data/new.XXXXXX")
    "$writer" "$made"
    # Another run tree laid out meanwhile may have put its own there first: either will do.
    mv -T "$made" "$show" 2>/dev/null || rm -rf "$made"
    # The shows of earlier builds of the writer.
    find "$writer.data" -mindepth 1 -maxdepth 1 ! -name "${show##*/}" ! -name 'new.*' -exec rm -rf {} +
  fi
  mkdir -p "$root/DESKORA"
  cp -R "$show/." "$root/DESKORA/"
fi
