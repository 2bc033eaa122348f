#!/usr/bin/env bash
# Builds and runs every test, then again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Each build runs every test once: the optimised build each test in its own process, the
# sanitizer build each test program whole, which also catches state one test leaves to the next.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# No file of deskora includes a header of a layer above its own.
python3 scripts/check_layers.py
jobs=$(nproc)
bash scripts/build.sh build
# The sanitizer build compiles from here on, at idle priority, beside this build's tests: it
# takes only what they leave (the scenarios wait on the console's passes and leave a core
# idle about half the time). Its output is shown when it fails.
asan_log=$PWD/build/sanitizer-build.log
# It runs this build's picture generator: the pictures are the same. Clang compiles it: with
# the sanitizers it takes about a third less time than GCC, and the sources meet a second compiler.
setsid chrt --idle 0 bash scripts/build.sh build-asan -DDK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDK_BENCHMARKS=OFF -DDK_ARTGEN="$PWD/build/art/artgen" >"$asan_log" 2>&1 &
asan_build=$!
# What runs in the background ends with the command, whichever way it ends.
background=($asan_build)
trap 'for group in "${background[@]}"; do kill -- -"$group" 2>/dev/null || true; done' EXIT
# Each test in its own process, two to a core: a test's start and its file syncs leave a core
# idle about half the time.
(cd build && ctest --output-on-failure -j $((jobs * 2)) -LE "whole|scenario")
# A scenario mostly waits on the console's passes, so three share a core; those in a
# window come after the rest, each on a display of its own.
(cd build && ctest --output-on-failure -j $((jobs * 3)) -L scenario -LE x11)
(cd build && ctest --output-on-failure -j $((jobs * 3)) -L x11)
# Each benchmark script once, at its smallest size, against this build: that it still runs.
bash bench/scripts_once.sh build
if ! wait $asan_build; then
  cat "$asan_log"
  exit 1
fi
tail -n 1 "$asan_log"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
# Each test program whole, two to a core: their forks, file syncs and waits leave a core
# idle about half the time.
(cd build-asan && ctest --output-on-failure -j $((jobs * 2)) -LE "each|scenario")
# Every scenario again, headless, and the window runs of those that ask for both builds (the
# display's loss, input at the start), with the soak beside them: it mostly waits on its
# console, and run alone it left both cores idle. The sanitizer build's programs are at -O1: a
# console's passes leave most of its core's time to waiting (at -O0 they kept it busy, and at
# three to a core a slow pass outlasted a gesture's wait), so three share a core, as in the
# optimised build.
setsid bash tests/scenarios/soak.sh build-asan 120 >build-asan/soak.log 2>&1 &
soak=$!
background+=($soak)
(cd build-asan && ctest --output-on-failure -j $((jobs * 3)) -L sanitizer)
soak_rc=0
wait $soak || soak_rc=$?
cat build-asan/soak.log
exit $soak_rc
