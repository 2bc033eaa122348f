#!/usr/bin/env bash
# soak.sh BUILD SECONDS [SEED] [ROUND_SECONDS]: long runs of the console against the rehearsal, in
# a window on a virtual display, for SECONDS, in rounds of ROUND_SECONDS (by default one round of
# SECONDS). A round is one run of deskora: a scripted tour that opens every screen, window, menu
# item, popup, text entry and the effect bay, then random but valid input weighted toward them
# (menus, popups, typed entries, clicks, drags, keys with Alt+U and Alt+Q among them, the
# surface's faders and keys, MIDI time code and program changes), with the surface, the MIDI
# device, the board, an input board or a core away and back, until the round's time is up; then
# a quit by a way chosen at random (a quit signal, two together, Alt+Q with each answer, the
# display's loss), which must end with 0. Each round prints what it reached. Stops at the first
# failure of a round (a sanitizer report, a crash, an exit code other than 0, a pass that did
# not come within the runner's wait) or a resident size above SOAK_RSS_MB (default 1500),
# printing the seed and the last 50 actions. The same seed plays the same input again.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
seed=${3:-$(date +%s)}
round_seconds=${4:-$seconds}
source=$(cd "$(dirname "$0")/../.." && pwd)
limit_mb=${SOAK_RSS_MB:-1500}
# A sanitizer build reports what it finds; the leaks of the display's own libraries are not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source/scripts/lsan.supp}
work="$build/scenarios/soak"
# The runner empties its work folder at each start: the rounds' scripts and logs live beside it.
rounds="$build/scenarios/soak-rounds"
mkdir -p "$rounds"
echo "soak: seed $seed, $seconds s in rounds of $round_seconds s"
end=$((SECONDS + seconds))
round=0
while ((SECONDS < end)); do
  round=$((round + 1))
  scn="$rounds/round.scn"
  reached="$rounds/reached"
  : >"$reached"
  # The time left, less the quit's own, is the round's play.
  left=$((end - SECONDS))
  play=$((left < round_seconds ? left : round_seconds))
  python3 - "$seed" "$round" "$play" "$reached" "$source/tests/scenarios/operator_session.inc" >"$scn" <<'PY'
import random, sys
seed, round_no, play, reached, session = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
rnd = random.Random(seed * 100003 + round_no)
out = []
def say(*lines): out.extend(lines)
def note(what): say(f"run echo '{what}' >> '{reached}'")

# The menus by their Alt keys, with how many items each has; UTIL's last, Quit, is the quit's own.
menus = {"F": ("FILE", 9), "P": ("PAGE", 7), "G": ("GRID", 9), "B": ("BANK", 5), "U": ("UTIL", 13)}
# A file dialog runs no passes: after the tour's session the waits are a sync or real time.
def menu_item(letter, k):
    # The k-th item chosen by keys; whatever it opened (a box, a popup, an entry, a dialog) is left.
    say(f"key Alt+{letter}", "key" + " Down" * (k + 1) + " Return", "key Escape Escape")

def page_modified():
    f = rnd.randrange(24)
    say(f"sim surface touch {f} on", f"sim surface fader {f} {rnd.randrange(256)}", f"sim surface touch {f} off", "sync")

print("use xvfb")
# Everything up to the quit plays only while the round's time lasts.
print(f"until {play * 1000}")
# The tour: an operator's session (screens, popups, the effect bay, a saved show and bay, lock and
# unlock, the setup screen), then every item of every menu, the menus in a random order.
for line in open(session):
    line = line.strip()
    if line and not line.startswith("#"): say(line)
note("tour session")
say("key Escape Escape")
for letter in rnd.sample(list(menus), len(menus)):
    name, count = menus[letter]
    for k in range(count): menu_item(letter, k)
    note(f"tour menu {name}")

# Then random input, weighted toward menus, popups and typed entries.
keys = ["Escape", "Return", "Tab", "Up", "Down", "Left", "Right", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
        "Alt+M", "Alt+F", "Alt+E", "Alt+S", "Alt+U", "Alt+C", "Alt+W", "Alt+N", "Alt+L", "Page_Up", "Page_Down",
        "space", "BackSpace", "Ctrl+C", "Ctrl+V"]
taken = set()  # what the random part may have left away when its time ran out
for _ in range(play * 6):
    r = rnd.random()
    x, y = rnd.randrange(800), rnd.randrange(600)
    if r < 0.20:
        letter = rnd.choice(list(menus)); menu_item(letter, rnd.randrange(menus[letter][1])); note("menu item")
    elif r < 0.27:
        # A typed entry: PAGE Insert Next as, a name, then Escape or (now and then) Return.
        say("key F2", "type " + "".join(rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") for _ in range(rnd.randint(1, 8))),
            "key " + ("Return" if rnd.random() < 0.2 else "Escape")); note("text entry")
    elif r < 0.31:
        # A strip's popup (right click on the strips), left by Escape or a click.
        say(f"rclick {rnd.randrange(40, 760)} {rnd.randrange(60, 560)}",
            "key Escape" if rnd.random() < 0.7 else f"click {x} {y}"); note("popup")
    elif r < 0.33:
        # The quit asked and not confirmed.
        say("key Alt+Q", "key Escape"); note("Alt+Q refused")
    elif r < 0.48: say(f"click {x} {y}"); note("click")
    elif r < 0.50: say(f"dclick {x} {y}"); note("click")
    elif r < 0.55:
        # Not from the main window's top-left strip, which drags the whole window off the
        # rehearsal's screen: the quit's answers below are clicked where the box stands then.
        if x < 300 and y < 20: y = rnd.randrange(20, 600)
        say(f"drag {x} {y} {rnd.randrange(800)} {rnd.randrange(600)}"); note("drag")
    elif r < 0.62: say(f"key {rnd.choice(keys)}"); note("key")
    elif r < 0.64: say("type " + "".join(rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") for _ in range(rnd.randint(1, 8)))); note("typing")
    elif r < 0.67: say(f"wheel {x} {y} {rnd.choice([-3, -1, 1, 3])}"); note("wheel")
    elif r < 0.77: page_modified(); note("surface fader")
    elif r < 0.80: say(f"sim surface faderkey {rnd.randrange(24)}"); note("surface key")
    elif r < 0.82:
        k = rnd.randrange(64); say(f"sim surface key {k} down", f"sim surface key {k} up"); note("surface key")
    elif r < 0.85:
        m = rnd.random()
        if m < 0.4: say(f"sim midi mtc {rnd.choice(['run', 'jump'])} {rnd.randrange(24):02d}.{rnd.randrange(60):02d}.{rnd.randrange(60):02d}.{rnd.randrange(25):02d}")
        elif m < 0.6: say("sim midi mtc stop")
        else: say(f"sim midi pc {rnd.randint(1, 16)} {rnd.randrange(128)}")
        note("midi")
    elif r < 0.89:
        # A device away for a while, then back: the surface or the MIDI device unplugged, the
        # board, one of its input boards or an EtherSound core.
        what = rnd.randrange(5)
        if what == 0: a, b, kind = "peer surface away", "peer surface back", "surface"
        elif what == 1: a, b, kind = "peer midi away", "peer midi back", "midi"
        elif what == 2: a, b, kind = "sim board present no", "sim board present yes", "board"
        elif what == 3:
            slot = rnd.randrange(3); a, b, kind = f"sim board board 0.{slot} empty", f"sim board board 0.{slot} PW8D", "input board"
        else:
            core = rnd.randint(1, 4); a, b, kind = f"sim board es_device core{core} absent", f"sim board es_device core{core} present", "core"
        say(a, f"wait {rnd.randint(200, 3000)}", b, "sync"); note(f"away and back: {kind}")
        taken.add(b)
    else: say(f"wait {rnd.randint(50, 1000)}", "sync")
print("\n".join(out))
print("end")

# The quit, by a way chosen at random, from the mix screen with a page modified: whatever the
# time left open or away is closed or back first.
print("\n".join(sorted(taken)))
print("key Escape Escape Escape")
out = []
page_modified()
print("\n".join(out))
answers = {"Cancel": 252, "Yes": 327, "Yes all": 401, "No": 474, "No all": 548}
way = rnd.choice(["signal TERM", "signal INT", "signal HUP", "signal TERM HUP", "display gone", "Alt+Q Cancel"] +
                 [f"Alt+Q Ok {a}" for a in answers])
print(f"run echo 'quit: {way}' >> '{reached}'")
# The screen the quit starts from, for a look when it does not end.
print("shot before-quit")
if way.startswith("signal") or way == "display gone": print(way)
else:
    print("key Alt+Q")
    if way == "Alt+Q Cancel": print("key Escape\nsignal TERM")
    else:
        print("key Return")
        # The page question's buttons; after Cancel the console goes on, after Yes or No another
        # page may be asked about: a signal ends those.
        answer = way[len("Alt+Q Ok "):]
        print(f"click {answers[answer]} 333")
        if answer in ("Cancel", "Yes", "No"): print("signal TERM")
# The wait also covers the leak check a sanitizer build runs at its end, which after a long round
# on a loaded machine takes many seconds more; a quit that does not end still fails the round.
print("expect exit 0 within 30000")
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
  started=$SECONDS
  "$build/tests/scenarios/scenario_runner" --build "$build" --source "$source" --display xvfb --work "$work" "$scn" \
    >"$rounds/round.log" 2>&1
  rc=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  # What the round reached: the tour's parts, the random actions by kind, the quit.
  summary=$(grep -v '^tour\|^quit' "$reached" | sort | uniq -c | sort -rn | awk '{n=$1; $1=""; printf "%s%s %d", sep, substr($0, 2), n; sep=", "}')
  echo "soak: round $round, $((SECONDS - started)) s: tour $(grep -c '^tour' "$reached") of 6 parts" \
    "($(grep '^tour' "$reached" | sed 's/^tour //' | paste -sd, -)); random: ${summary:-none}; $(grep '^quit' "$reached" || echo 'no quit')"
  # Random input can choose Quit and answer it: a round that ended so, cleanly, is no finding.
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
    head -n "$at" "$scn" | grep -vE '^(use|run) ' | tail -n 50
    exit 1
  fi
done
echo "soak: $round rounds without a finding (seed $seed)"
