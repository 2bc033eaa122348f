#!/usr/bin/env bash
# build.sh FOLDER [cmake options...]: configures and builds the whole tree in FOLDER.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
launcher=()
# Clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# The test programs' precompiled header is cached as well.
export CCACHE_SLOPPINESS=pch_defines,time_macros
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir"
