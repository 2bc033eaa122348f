#!/usr/bin/env bash
# Runs each benchmark script of bench/ once at its smallest size against the built tree BUILD
# (build/ by default), so that none breaks unseen. No figure is judged: a script fails only
# when it cannot measure at all. Everything happens in a private folder under BUILD: a clone of
# scripts/ and bench/ (with the differential check's masks) whose dependency and build steps
# do nothing (the build is done), a rehearsal run tree for each script laid out there, the temporary files there too. Nothing is
# rebuilt, and the shared rehearsal (BUILD/rehearsal) is neither laid out nor touched. The
# scripts run one after the other: those with a window each start a virtual display, and two
# starting at once may take the same one.
#   bash bench/scripts_once.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=$(realpath "${1:-build}")
for f in dist/DESKORA/deskora sim/rehearsal_show sim/simctl; do
  [ -x "$build/$f" ] || { echo "no $build/$f: build first" >&2; exit 1; }
done

# The smallest run of each script; a script missing here fails the run, so that a new one is
# given its size.
declare -A sizes=(
  [idle_cpu.sh]="$build 1 both"
  [recall_motors.sh]="2"
  [rehearsal_idle.sh]="1 1 2 both"
  [startup_cpu.sh]="8 0.2"
)
# Not benchmarks: the rehearsal's start and stop that the others source, and this script.
helpers=" rehearsal_run.sh scripts_once.sh "

work=$build/bench-scripts
rm -rf "$work"
mkdir -p "$work"
chmod 700 "$work"
clone=$work/clone
mkdir -p "$clone" "$work/tmp"
cp -R "$source/scripts" "$clone/scripts"
mkdir "$clone/bench"
cp "$source"/bench/*.sh "$source"/bench/*.py "$clone/bench/"
# The start-up figure masks what the differential check masks.
mkdir -p "$clone/tests/scenarios"
cp "$source"/tests/scenarios/differential_compare.py "$clone/tests/scenarios/"
for step in deps.sh build.sh; do printf '#!/usr/bin/env bash\n' >"$clone/scripts/$step"; done
ln -s "$build" "$clone/build"

# Window runs go to a virtual display of their own, never to the developer's.
unset DISPLAY WAYLAND_DISPLAY
export TMPDIR=$work/tmp
export BENCH_GOALS=off

failed=()
for path in "$source"/bench/*.sh; do
  name=${path##*/}
  [[ $helpers == *" $name "* ]] && continue
  if [ -z "${sizes[$name]+set}" ]; then
    echo "no smallest size for bench/$name in bench/scripts_once.sh" >&2
    failed+=("$name")
    continue
  fi
  read -r -a args <<<"${sizes[$name]}"
  echo "== bench/$name ${args[*]}"
  start=$SECONDS
  if REHEARSAL_ROOT=$work/rehearsal-${name%.sh} bash "$clone/bench/$name" "${args[@]}" </dev/null; then
    echo "== bench/$name: ran in $((SECONDS - start)) s"
  else
    echo "== bench/$name: FAILED after $((SECONDS - start)) s" >&2
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "benchmark scripts that failed: ${failed[*]} (their folder: $work)" >&2; exit 1; }
rm -rf "$work"
