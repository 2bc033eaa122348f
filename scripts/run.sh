#!/usr/bin/env bash
# Builds the console software and runs deskora from its run tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
cd build/dist/DESKORA
exec ./deskora "$@"
