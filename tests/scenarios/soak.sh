#!/usr/bin/env bash
# soak.sh BUILD SECONDS [SEED]: random but valid operator input against the rehearsal, in a
# window on a virtual display (clicks, drags, keys, typed text, the surface's faders and keys,
# MIDI time code and program changes, the board, an input board or a core away and back), in
# rounds of some 40 to 80 steps that each end with a quit signal; a round the random input
# itself quits (Quit chosen and answered) ends there. Stops at the first failure of a round (a sanitizer report, a crash, an exit code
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
# The runner empties its work folder at each start: the rounds' scripts and logs live beside it.
rounds="$build/scenarios/soak-rounds"
mkdir -p "$rounds"
echo "soak: seed $seed, $seconds s"
end=$((SECONDS + seconds))
round=0
while ((SECONDS < end)); do
  round=$((round + 1))
  scn="$rounds/round.scn"
  python3 - "$seed" "$round" >"$scn" <<'PY'
import random, sys
rnd = random.Random(int(sys.argv[1]) * 100003 + int(sys.argv[2]))
print("use xvfb")
print("start")
print("passes 20")
keys = ["Escape", "Return", "Tab", "Up", "Down", "Left", "Right", "F1", "F2", "F3", "F4", "F5", "F6",
        "F7", "F8", "Alt+M", "Alt+F", "Alt+E", "Alt+S", "Page_Up", "Page_Down", "space", "BackSpace"]
for _ in range(rnd.randint(40, 80)):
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
    elif r < 0.90: print("key Escape")
    elif r < 0.92:
        m = rnd.random()
        if m < 0.4: print(f"sim midi mtc {rnd.choice(['run', 'jump'])} {rnd.randrange(24):02d}.{rnd.randrange(60):02d}.{rnd.randrange(60):02d}.{rnd.randrange(25):02d}")
        elif m < 0.6: print("sim midi mtc stop")
        else: print(f"sim midi pc {rnd.randint(1, 16)} {rnd.randrange(128)}")
    elif r < 0.93:
        # The board, one of its input boards or an EtherSound core away for a while, then back.
        what = rnd.randrange(3)
        if what == 0: away, back = "present no", "present yes"
        elif what == 1:
            slot = rnd.randrange(3); away, back = f"board 0.{slot} empty", f"board 0.{slot} PW8D"
        else:
            core = rnd.randint(1, 4); away, back = f"es_device core{core} absent", f"es_device core{core} present"
        print(f"sim board {away}"); print(f"passes {rnd.randint(5, 40)}"); print(f"sim board {back}")
    else: print(f"passes {rnd.randint(1, 10)}")
print("signal TERM")
# The quit's own 3 s are the quit scenarios' to check: here the wait also covers the leak
# check a sanitizer build runs at its end, which on a loaded machine takes seconds more; a
# quit that does not end still fails the round.
print("expect exit 0 within 10000")
PY
  # The program's resident size, watched while the round runs.
  (
    while sleep 2; do
      for pid in $(pgrep -f "^$work/tree/DESKORA/deskora"); do
        kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
        if [[ -n "$kb" && $((kb / 1024)) -gt $limit_mb ]]; then
          echo "soak: resident size $((kb / 1024)) MB above $limit_mb MB" >"$rounds/rss"
          kill -KILL "$pid"
        fi
      done
    done
  ) &
  watcher=$!
  rm -f "$rounds/rss"
  "$build/tests/scenarios/scenario_runner" --build "$build" --source "$source" --display xvfb --work "$work" "$scn" \
    >"$rounds/round.log" 2>&1
  rc=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  # Random clicks can choose Quit and answer it: a round that ended so, cleanly, is no finding.
  if ((rc != 0)) && [[ ! -f "$rounds/rss" ]] && grep -qE '^deskora (is not running|ended) \(exit code 0\)|: deskora (is not running|ended) \(exit code 0\)' "$rounds/round.log" &&
    ! grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|unhandled exception' "$work/deskora.log" 2>/dev/null; then
    echo "soak: round $round ended by the operator's quit"
    continue
  fi
  if ((rc != 0)) || [[ -f "$rounds/rss" ]]; then
    cat "$rounds/rss" 2>/dev/null
    tail -n 30 "$rounds/round.log"
    # The runner names the line it stopped at; without one, the round's end.
    at=$(grep -oE '^[^ ]*round\.scn:[0-9]+:' "$rounds/round.log" | head -n 1 | grep -oE '[0-9]+:$' | tr -d :)
    at=${at:-$(wc -l <"$scn")}
    echo "soak: FAILED in round $round, seed $seed; the last 50 actions:"
    head -n "$at" "$scn" | grep -v '^use ' | tail -n 50
    exit 1
  fi
done
echo "soak: $round rounds without a finding (seed $seed)"
