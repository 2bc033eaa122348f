#!/usr/bin/env bash
# soak.sh BUILD SECONDS [SEED]: random but valid operator input against the rehearsal, in a
# window on a virtual display, in rounds of a few hundred steps that each end with a quit
# signal. Stops at the first failure of a round (a sanitizer report, a crash, an exit code
# other than 0, a pass that did not come within the runner's wait) or a resident size above
# SOAK_RSS_MB (default 1500), printing the seed and the last 50 actions. The same seed plays
# the same input again.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
seed=${3:-$(date +%s)}
source=$(cd "$(dirname "$0")/../.." && pwd)
limit_mb=${SOAK_RSS_MB:-1500}
work="$build/scenarios/soak"
mkdir -p "$work"
echo "soak: seed $seed, $seconds s"
end=$((SECONDS + seconds))
round=0
while ((SECONDS < end)); do
  round=$((round + 1))
  scn="$work/round.scn"
  python3 - "$seed" "$round" >"$scn" <<'PY'
import random, sys
rnd = random.Random(int(sys.argv[1]) * 100003 + int(sys.argv[2]))
print("use xvfb")
print("start")
print("passes 20")
keys = ["Escape", "Return", "Tab", "Up", "Down", "Left", "Right", "F1", "F2", "F3", "F4", "F5", "F6",
        "F7", "F8", "Alt+M", "Alt+F", "Alt+E", "Alt+S", "Page_Up", "Page_Down", "space", "BackSpace"]
for _ in range(rnd.randint(150, 300)):
    r = rnd.random()
    x, y = rnd.randrange(800), rnd.randrange(600)
    if r < 0.30: print(f"click {x} {y}")
    elif r < 0.35: print(f"rclick {x} {y}")
    elif r < 0.40: print(f"dclick {x} {y}")
    elif r < 0.50: print(f"drag {x} {y} {rnd.randrange(800)} {rnd.randrange(600)}")
    elif r < 0.58: print(f"key {rnd.choice(keys)}")
    elif r < 0.62: print("type " + "".join(rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") for _ in range(rnd.randint(1, 8))))
    elif r < 0.68: print(f"wheel {x} {y} {rnd.choice([-3, -1, 1, 3])}")
    elif r < 0.78:
        f = rnd.randrange(24)
        print(f"sim surface touch {f} on"); print(f"sim surface fader {f} {rnd.randrange(256)}"); print(f"sim surface touch {f} off")
    elif r < 0.84: print(f"sim surface faderkey {rnd.randrange(24)}")
    elif r < 0.88:
        k = rnd.randrange(64); print(f"sim surface key {k} down"); print(f"sim surface key {k} up")
    elif r < 0.92: print("key Escape")
    else: print(f"passes {rnd.randint(1, 10)}")
print("signal TERM")
print("expect exit 0 within 3000")
PY
  # The program's resident size, watched while the round runs.
  (
    while sleep 2; do
      for pid in $(pgrep -f "^$work/tree/DESKORA/deskora"); do
        kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
        if [[ -n "$kb" && $((kb / 1024)) -gt $limit_mb ]]; then
          echo "soak: resident size $((kb / 1024)) MB above $limit_mb MB" >"$work/rss"
          kill -KILL "$pid"
        fi
      done
    done
  ) &
  watcher=$!
  rm -f "$work/rss"
  "$build/tests/scenarios/scenario_runner" --build "$build" --source "$source" --display xvfb --work "$work" "$scn" \
    >"$work/round.log" 2>&1
  rc=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  if ((rc != 0)) || [[ -f "$work/rss" ]]; then
    cat "$work/rss" 2>/dev/null
    tail -n 30 "$work/round.log"
    echo "soak: FAILED in round $round, seed $seed; the last 50 actions:"
    grep -v '^use ' "$scn" | tail -n 50
    exit 1
  fi
done
echo "soak: $round rounds without a finding (seed $seed)"
