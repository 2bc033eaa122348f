#!/usr/bin/env bash
# Runs a program of the console against the simulated console in build/rehearsal/:
#   bash scripts/rehearse.sh [MODE] [arguments]
# Each mode is a script of its own in scripts/rehearse/ (MODE.sh); without one, deskora.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-deskora}
case "$mode" in -*) mode=deskora; set -- deskora "$@" ;; esac
[ $# -eq 0 ] && set -- deskora
if [[ ! "$mode" =~ ^[a-z0-9_-]+$ ]] || [ ! -f "scripts/rehearse/$mode.sh" ]; then
  modes=$(cd scripts/rehearse && ls -- *.sh | sed 's/\.sh$//' | tr '\n' ' ')
  echo "usage: bash scripts/rehearse.sh [MODE] [arguments]   (modes: $modes; deskora by default, whose --fresh deletes every show of the rehearsal and writes the demonstration show again)" >&2
  exit 2
fi
shift
exec bash "scripts/rehearse/$mode.sh" "$@"
