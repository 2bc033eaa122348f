#!/usr/bin/env bash
# locator against simulated networked boards (three on 127.0.0.2-4, one unreachable),
# looking for them on 127.0.0.1 with the rehearsal's own settings root; nothing leaves
# loopback. Arguments go to locator ("-d": the log window). The boards are stopped, by
# process id, when locator ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh
bash scripts/build.sh build --target rehearsal
root=$PWD/build/rehearsal

# The settings root of the rehearsal: $XDG_CONFIG_HOME/deskora, in the store's own format.
source scripts/settings_store.sh

config=sim/rehearsal_boards.cfg
port=$(awk '$1 == "port" { print $2 }' "$config")
write_setting_key qlp "string Discovery addresses = 127.0.0.1" "dword Port = $port"
build/sim/sim_netboards "$config" &
boards_pid=$!
trap 'kill "$boards_pid" 2>/dev/null || true; wait "$boards_pid" 2>/dev/null || true' EXIT
sleep 0.5
if ! kill -0 "$boards_pid" 2>/dev/null; then
  echo "rehearse: the simulated boards did not start (port $port in use?)" >&2
  exit 1
fi
(cd build/dist/LOCATOR && XDG_CONFIG_HOME="$root/config" ./locator "$@")
