#!/usr/bin/env bash
# A page recall as the stage makes it, through the running main loop: runs the rehearsal
# (headless), recalls PAGE2 and PAGE1 in turn by each of
#   - a MIDI program change (simctl midi pc 1 2 / pc 1 1),
#   - a time-code cue (the time code run from just before VERSE's and INTRO's cue, MTC PLAY on),
#   - the surface's page keys (down and up),
# and measures from the command (for the time code: the moment the first quarter-frame cycle
# past the cue has been sent whole) to the last motor frame of the recall read by the
# simulated surface, both on the machine's steady clock. Prints the median and the worst of
# each kind (goals: median under 20 ms, worst under 50 ms) with the machine's load.
#   bash bench/recall_motors.sh [TRIALS]      (24 by default; RECALL_SAMPLES=1 lists every figure)
# TRIALS alternate between PAGE2 and PAGE1: 2 is the smallest run. With BENCH_GOALS=off the
# goals are not judged: it fails only when a kind of recall gave no figure at all.
# It uses build/ (built by scripts/rehearse.sh when stale) and a rehearsal laid out afresh in
# build/rehearsal-recall/ (REHEARSAL_ROOT: another root), so that the demonstration show starts
# with MTC PLAY off whatever an earlier run left; REHEARSE: see bench/rehearsal_run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-24}
export REHEARSAL_ROOT=${REHEARSAL_ROOT:-$PWD/build/rehearsal-recall}
root=$REHEARSAL_ROOT
REHEARSE=${REHEARSE:-bash scripts/rehearse.sh --fresh}
. bench/rehearsal_run.sh

# deskora listens on its control socket only in a folder that no other user may enter.
control_dir=$(mktemp -d "${TMPDIR:-/tmp}/recall_motors.XXXXXX")
control=$control_dir/control.sock
log=$(mktemp)
trap 'stop_rehearsal; rm -f "$log"; rm -rf "$control_dir"' EXIT
start_rehearsal "$log" -u DISPLAY -u WAYLAND_DISPLAY DESKORA_PRESENTER=headless DESKORA_CONTROL="$control" || exit 1
python3 - "$root/sim" "$control" "$trials" "${BENCH_GOALS:-on}" <<'EOF'
import os, socket, statistics, sys, time

sim, control_path, trials, goals = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] != "off"

def ask(device, line):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(os.path.join(sim, device + ".sock"))
    s.sendall((line + "\n").encode())
    reply = b""
    while True:
        chunk = s.recv(4096)
        if not chunk:
            break
        reply += chunk
    s.close()
    text = reply.decode()
    if text.startswith("error"):
        sys.exit(f"{device} {line}: {text}")
    return text

def field(text, name):
    words = text.split()
    value = words[words.index(name) + 1]
    return None if value == "none" else int(value)

# deskora's control socket (the scenarios' way in): keys as the display types them.
for _ in range(600):
    if os.path.exists(control_path):
        break
    time.sleep(0.05)
control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
control.connect(control_path)
buffered = b""
def tell(line):
    global buffered
    control.sendall((line + "\n").encode())
    while b"\n" not in buffered:
        buffered += control.recv(4096)
    answer, buffered = buffered.split(b"\n", 1)
    if not answer.startswith(b"ok"):
        sys.exit(f"deskora {line}: {answer.decode()}")

tell("sync")
# The surface connected and the link's status box, a few seconds after the start, gone.
tell("passes 20")
time.sleep(6)
tell("passes 20")
# The status bar's NO MTC: MTC PLAY.
tell("move 449 26")
tell("down 449 26 left")
tell("up 449 26 left")
tell("sync")
if os.environ.get("RECALL_SHOT"):
    tell("shot " + os.environ["RECALL_SHOT"])

def settle():
    time.sleep(0.4)

def last_motor():
    return field(ask("surface", "times"), "last-motor")

def by_command(device, line):
    ask("surface", "times clear")
    start = time.monotonic_ns()
    ask(device, line)
    settle()
    end = last_motor()
    return None if end is None else (end - start) / 1e6

def by_time_code(run_from, cue):
    ask("surface", "times clear")
    ask("midi", "mtc watch " + cue)
    ask("midi", "mtc run " + run_from)
    time.sleep(0.6)
    passed = field(ask("midi", "mtc watched"), "cue-passed")
    settle()
    ask("midi", "mtc stop")
    end = last_motor()
    # Time code stopped for over a second: the next run is a new one for the follow.
    time.sleep(1.1)
    return None if end is None or passed is None else (end - passed) / 1e6

kinds = {
    "midi program change": [lambda: by_command("midi", "pc 1 2"), lambda: by_command("midi", "pc 1 1")],
    "time-code cue": [lambda: by_time_code("01.00.29.20", "01.00.30.00"),
                      lambda: by_time_code("00.59.59.20", "01.00.00.00")],
    "surface page key": [lambda: by_command("surface", "fkey-tap 40 30"),
                         lambda: by_command("surface", "fkey-tap 44 30")],
}
load_before = open("/proc/loadavg").read().split()[:3]
failed = False
for name, recalls in kinds.items():
    times, missing = [], 0
    for n in range(trials):
        t = recalls[n % 2]()
        if t is None:
            missing += 1
        else:
            times.append(t)
    if not times:
        print(f"{name}: no motor frame read after any recall")
        failed = True
        continue
    median, worst = statistics.median(times), max(times)
    verdict = "ok" if median < 20 and worst < 50 and missing == 0 else "OVER"
    failed |= goals and verdict != "ok"
    print(f"{name}: median {median:.1f} ms, worst {worst:.1f} ms, {len(times)} recalls"
          + (f", {missing} without motor frames" if missing else "") + (f" [{verdict}]" if goals else ""))
    if os.environ.get("RECALL_SAMPLES"):
        print("  " + " ".join(f"{t:.1f}" for t in sorted(times)))
load_after = open("/proc/loadavg").read().split()[:3]
print(f"load average: {' '.join(load_before)} before, {' '.join(load_after)} after, {os.cpu_count()} cores")
sys.exit(1 if failed else 0)
EOF
