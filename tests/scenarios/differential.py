#!/usr/bin/env python3
"""differential.py BUILD [--seed N] [--actions N] [--every K] [--seeds A-B]

Random operator actions on the real console against the simulated one, checked against a
new start: after every few actions the board's rows and the surface's lamps are kept, the
show is saved, the console quits and starts again on the same show, and what the new start
sends must equal what was kept (counters and meters left out, and what differs by design:
the assign lamps while PASTE may be open, the board of an OFF LINE console, whose dump is
empty, and solo in place, which a new start leaves off: it is switched off before). A difference fails with its seed and the steps to replay it; the same seed plays
the same actions again. The scenario played stays in BUILD/scenarios/ (differential-SEED.scn) for a
replay by scenario_runner."""
import argparse
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Mix screen: strip i's ON lamp and cue lamp, 30 pixels apart from strip 0 at x 38.
STRIPS = 18


def strip_x(i):
    return 38 + 30 * i


# The MONITORING popup's check boxes on the screen, by row and column (UTIL, Monitoring).
BOXES = {
    "priority input": (262, 124), "priority output": (342, 124), "master if no cue": (422, 124),
    "mono": (262, 194), "headphone select": (262, 264), "headphone cue": (342, 264),
    "send input": (262, 334), "solo": (262, 404), "solo follow": (342, 404), "solo in place": (262, 474),
}
# UTIL, Monitoring: the MONITORING popup opens; its OK button.
OPEN_MONITORING = ["click 160 31", "passes 2", "key Down Down Down Return", "passes 3"]
MONITORING_OK = "click 472 534"

# Surface keys an operator plays among the rest: COPY, PASTE, PFL/AFL, mode, the MONITORING
# popup, solo, link and recall safe screens, page save. Not the monitor circuit keys (51, 52,
# 54): the circuit chosen is not saved, so a new start lights none by design.
SURFACE_KEYS = [49, 48, 50, 58, 53, 56, 59, 29, 25, 61, 62, 43, 41]
OTHER_KEYS = [k for k in range(64) if k not in (51, 52, 54)]


def time_code(rnd):
    return f"{rnd.randrange(2):02d}.{rnd.randrange(60):02d}.{rnd.randrange(60):02d}.{rnd.randrange(25):02d}"


def action(rnd, state):
    """One operator action: (what it is, its steps)."""
    r = rnd.random()
    i = rnd.randrange(STRIPS)
    if r < 0.13:
        return f"cue lamp {i}", [f"click {strip_x(i)} 518"]
    if r < 0.21:
        return f"ON lamp {i}", [f"click {strip_x(i)} 491"]
    if r < 0.27:
        return f"select strip {i}", [f"click {strip_x(i) + 3} 560"]
    if r < 0.29:
        return f"assign lamp {i}", [f"click {strip_x(i)} 510"]
    if r < 0.32:
        return "PFL/AFL", ["click 660 92"]
    if r < 0.35:
        answer = rnd.choice(["Return", "Escape"])
        # Only from AFL does the mode ask; on to APL with mono on, a second box says mono goes
        # off: an Escape closes it (or does nothing), so that no box stands under the next action.
        return f"monitor mode ({answer})", ["click 660 130", "passes 3", f"key {answer}", "passes 3", "key Escape"]
    if r < 0.38:
        return "monitor source", ["click 660 53"]
    if r < 0.47:
        names = rnd.sample(sorted(BOXES), rnd.randint(1, 2))
        steps = list(OPEN_MONITORING)
        if "mono" in names:
            # In APL mode mono is refused by a box whose OK stands where the popup's OK is: a
            # click there answers the box or closes the popup, and an Escape closes what is left.
            # No other box follows it, or its click would land on the box.
            steps += [f"click {BOXES['mono'][0]} {BOXES['mono'][1]}", "passes 3", MONITORING_OK, "passes 3",
                      "key Escape"]
            return "monitoring: mono", steps
        for n in names:
            x, y = BOXES[n]
            steps += [f"click {x} {y}", "passes 3"]
            # Solo in place asks when it goes on (and mono in APL mode, above): a key after any
            # other box would close the popup under the boxes still to click.
            if n == "solo in place" and not state["solo in place"]:
                answer = rnd.choice(["Return", "Return", "Escape"])
                steps += [f"key {answer}", "passes 2"]
                state["solo in place"] = answer == "Return"
            elif n == "solo in place":
                state["solo in place"] = False
        steps.append(MONITORING_OK)
        return "monitoring: " + ", ".join(names), steps
    if r < 0.55:
        f = rnd.randrange(24)
        raw = rnd.choice([0, 60, 128, 180, 204, 230, 255, rnd.randrange(256)])
        return f"fader {f} to {raw}", [f"sim surface touch {f} on", f"sim surface fader {f} {raw}", "passes 3",
                                      f"sim surface touch {f} off"]
    if r < 0.60:
        f = rnd.randrange(24)
        return f"surface touch {f}", [f"sim surface touch {f} on", "passes 3", f"sim surface touch {f} off"]
    if r < 0.66:
        f = rnd.randrange(24)
        return f"surface fader key {f}", [f"sim surface faderkey {f}"]
    if r < 0.72:
        k = rnd.choice(SURFACE_KEYS) if rnd.random() < 0.7 else rnd.choice(OTHER_KEYS)
        if k == 58:
            state["paste"] = True
        return f"surface key {k}", [f"sim surface key {k} down", f"sim surface key {k} up", "passes 3"]
    if r < 0.77:
        key = rnd.choice(["PageDown", "PageUp"])
        return f"recall by {key}", [f"key {key}", "passes 5"]
    if r < 0.80:
        p = rnd.randrange(4)
        return f"MIDI program {p}", [f"sim midi pc 1 {p}", "passes 5"]
    if r < 0.85:
        m = rnd.random()
        if m < 0.5:
            tc = time_code(rnd)
            return f"time code running from {tc}", [f"sim midi mtc run {tc}", "passes 5"]
        if m < 0.75:
            tc = time_code(rnd)
            return f"time code jump to {tc}", [f"sim midi mtc jump {tc}", "passes 5"]
        return "time code stopped", ["sim midi mtc stop", "passes 3"]
    if r < 0.90:
        # A pan, a level box or any other control of the strips by the wheel.
        x, y = rnd.randrange(620), rnd.randrange(60, 560)
        notches = rnd.choice([-3, -1, 1, 3])
        return f"wheel {notches} at {x} {y}", [f"wheel {x} {y} {notches}"]
    # A click anywhere on the strips or the monitoring panel: routing cells, pans, selects;
    # whatever it opened is left by Escape.
    x, y = rnd.randrange(700), rnd.randrange(60, 560)
    return f"click at {x} {y}", [f"click {x} {y}", "passes 3", "key Escape"]


def make_scenario(seed, actions, every, work):
    rnd = random.Random(seed)
    lines = []  # (scenario line, what it belongs to: the action's number or 0)
    plan = []  # what each action was
    state = {"paste": False, "solo in place": False}

    def say(text, n=0):
        lines.append((text, n))

    say("start")
    say("passes 20")
    compared = 0
    for n in range(1, actions + 1):
        what, steps = action(rnd, state)
        plan.append(what)
        for s in steps:
            say(s, n)
        if n % every != 0 and n != actions:
            continue
        compared += 1
        tag = f"C{compared}"
        # Whatever stands open is closed, then what the console sends is kept.
        say("key Escape Escape", n)
        if state["solo in place"]:
            # A new start leaves solo in place off (the mode is not saved): it goes off first.
            x, y = BOXES["solo in place"]
            for step in OPEN_MONITORING + [f"click {x} {y}", "passes 3", MONITORING_OK]:
                say(step, n)
            state["solo in place"] = False
        say("passes 10", n)
        # Kept once it holds still: a crossfade runs on, a surface LED flash lasts 165 ms.
        say(f'run python3 "{HERE}/differential_compare.py" "$SCENARIO_TREE" {tag} --keep', -compared)
        # FILE Save, a quit, a new start on the same show.
        say("key Alt+F", -compared)
        say("key Down Return", -compared)
        say("passes 5", -compared)
        say("signal TERM", -compared)
        say("expect exit 0 within 20000", -compared)
        say("restart", -compared)
        paste = "--no-assign" if state["paste"] else ""
        state["paste"] = False
        say(f'run python3 "{HERE}/differential_compare.py" "$SCENARIO_TREE" {tag} {paste}', -compared)
    return lines, plan, compared


def run_seed(args, seed):
    # A folder of its own for each seed: several runs may share the build.
    work = os.path.join(args.build, "scenarios", f"differential-{seed}")
    lines, plan, compared = make_scenario(seed, args.actions, args.every, work)
    scn = os.path.join(args.build, "scenarios", f"differential-{seed}.scn")
    os.makedirs(os.path.dirname(scn), exist_ok=True)
    with open(scn, "w") as f:
        f.write(f"# differential check, seed {seed}, {args.actions} actions, compared every {args.every}\n")
        for text, _ in lines:
            f.write(text + "\n")
    runner = os.path.join(args.build, "tests", "scenarios", "scenario_runner")
    p = subprocess.run([runner, "--build", args.build, "--source", args.source, "--work", work, scn],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode == 0:
        print(f"differential: seed {seed}: {args.actions} actions, {compared} comparisons, no difference")
        return True
    print(p.stdout[-4000:])
    at = re.search(r"differential-%d\.scn:(\d+):" % seed, p.stdout)
    failed_line = int(at.group(1)) - 1 if at else len(lines) + 1  # the file's first line is a comment
    step = lines[failed_line - 1][1] if 0 < failed_line <= len(lines) else 0
    if step < 0:
        last = max((n for _, n in lines[:failed_line] if n > 0), default=0)
        where = f"at comparison {-step}, after action {last}"
    else:
        last = step
        where = f"at action {step}"
    print(f"differential: FAILED {where}, seed {seed}")
    log = os.path.join(work, "run.log")
    if os.path.exists(log):
        print(open(log).read()[-3000:])
    print("the actions from the start:")
    for k, what in enumerate(plan[:last], 1):
        print(f"  {k}. {what}")
    print(f"replay: {runner} --build {args.build} --source {args.source} --work {work} {scn}")
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--seeds", default=None, help="A-B: each seed from A to B")
    ap.add_argument("--actions", type=int, default=60)
    ap.add_argument("--every", type=int, default=5)
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    args.source = os.path.abspath(args.source)
    if args.seeds:
        a, b = (int(v) for v in args.seeds.split("-"))
        seeds = range(a, b + 1)
    else:
        seeds = [args.seed if args.seed is not None else random.randrange(1 << 30)]
    ok = True
    for seed in seeds:
        ok = run_seed(args, seed) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
