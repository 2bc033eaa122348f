#!/usr/bin/env bash
# Builds the run tree (the programs, libraries, plug-ins and art, not the tests) and runs
# deskora from it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build --target dist
cd build/dist/DESKORA
exec ./deskora "$@"
