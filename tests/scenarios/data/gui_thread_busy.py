#!/usr/bin/env python3
"""gui_thread_busy.py NAME [SECONDS]: the share of SECONDS (2) in which the scenario's deskora
ran its GUI thread or had it waiting to run (a thread that spins wants all of it, however
loaded the machine; one that waits, little), and the process's CPU share; both kept in
NAME.busy in the work folder and printed.
gui_thread_busy.py compare IDLE BOX: fails when BOX's GUI thread share is more than 0.10
above IDLE's."""
import os
import sys
import time


def deskora_pid():
    control = ("DESKORA_CONTROL=" + os.path.join(os.environ["SCENARIO_WORK"], "control.sock")).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                if f.read().strip() != "deskora":
                    continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if control in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    sys.exit("no deskora of this scenario runs")


def sample(pid):
    # schedstat: ns on a CPU, ns waiting for one; stat: the process's user and system ticks.
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        ran, waited = (int(v) for v in f.read().split()[:2])
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return time.monotonic(), ran + waited, int(fields[11]) + int(fields[12])


def measure(name, seconds):
    pid = deskora_pid()
    t0, wanted0, ticks0 = sample(pid)
    time.sleep(seconds)
    t1, wanted1, ticks1 = sample(pid)
    wall = t1 - t0
    gui = (wanted1 - wanted0) / 1e9 / wall
    cpu = (ticks1 - ticks0) / os.sysconf("SC_CLK_TCK") / wall
    with open(os.path.join(os.environ["SCENARIO_WORK"], name + ".busy"), "w") as f:
        f.write(f"{gui:.3f} {cpu:.3f}\n")
    print(f"{name}: GUI thread {gui:.1%} of the time running or runnable, process CPU {cpu:.1%} of a core")


def compare(idle, box):
    def read(name):
        with open(os.path.join(os.environ["SCENARIO_WORK"], name + ".busy")) as f:
            return float(f.read().split()[0])
    if read(box) > read(idle) + 0.10:
        sys.exit(f"{box}'s GUI thread is busier ({read(box):.1%}) than the idle console's ({read(idle):.1%})")


if __name__ == "__main__":
    if sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3])
    else:
        measure(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 2.0)
