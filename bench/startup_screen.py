#!/usr/bin/env python3
"""Start-up of the windowed console: the CPU deskora used from exec to its first complete screen.

Run by bench/startup_cpu.sh on a virtual display. Polls the display every POLL seconds for SPAN
seconds while deskora (PID) starts, keeping per frame a hash of each 16 x 16 tile, deskora's CPU
seconds so far and the wall time since its exec. The complete screen is the last frame, less what
moves by itself: the mix screen's meters (their peak holds come and go long after the start) and
clocks, and any other tile that changes at the end; the figure is the first frame that matches it.

Usage: startup_screen.py PID SPAN POLL   (DISPLAY from the environment)
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "scenarios"))
from xshot import grab, open_display  # noqa: E402
from differential_compare import MASKED  # noqa: E402

TILE = 16


def tiles(x, d, w, h):
    """One hash per tile, row by row."""
    data, stride = grab(x, d, w, h)
    out = []
    for ty in range(0, h, TILE):
        rows = [data[y * stride:y * stride + w * 4] for y in range(ty, min(ty + TILE, h))]
        for tx in range(0, w * 4, TILE * 4):
            out.append(hash(b"".join(r[tx:tx + TILE * 4] for r in rows)))
    return out


def cpu_and_age(pid, ticks):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / ticks  # utime, stime
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    return cpu, uptime - int(fields[19]) / ticks  # since its exec


def window_of(pid):
    """Where deskora's main window (800 x 600) stands on the display: (left, top), or None."""
    found = subprocess.run(["xdotool", "search", "--pid", str(pid)], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True).stdout.split()
    for w in found:
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True).stdout
        g = dict(l.split("=", 1) for l in shell.split() if "=" in l)
        if g.get("WIDTH") == "800" and g.get("HEIGHT") == "600":
            return int(g["X"]), int(g["Y"])
    return None


def tiles_of_moving_fields(origin, w):
    """The tiles that the mix screen's meters and clocks touch, on a display W wide."""
    left, top = origin
    per_row = (w + TILE - 1) // TILE
    out = set()
    for _, x, y, mw, mh in MASKED:
        for ty in range((top + y) // TILE, (top + y + mh - 1) // TILE + 1):
            for tx in range((left + x) // TILE, (left + x + mw - 1) // TILE + 1):
                out.add(ty * per_row + tx)
    return out


def main():
    pid, span, poll = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
    ticks = os.sysconf("SC_CLK_TCK")
    x, d, w, h = open_display()
    frames = []  # (wall since exec, cpu, tiles)
    end = time.monotonic() + span
    while time.monotonic() < end:
        try:
            cpu, age = cpu_and_age(pid, ticks)
        except OSError:
            sys.exit("deskora ended")
        frames.append((age, cpu, tiles(x, d, w, h)))
        time.sleep(poll)
    last = frames[-1][2]
    origin = window_of(pid)
    if origin is None:
        sys.exit("no window of deskora 800 x 600 on the display")
    # Tiles that change in the last third of the span move by themselves as well: the span must
    # outlast the start-up by that much.
    moving = tiles_of_moving_fields(origin, w)
    moving |= {i for f in frames[-max(2, len(frames) // 3):-1] for i, v in enumerate(f[2]) if v != last[i]}
    still = [i for i in range(len(last)) if i not in moving]
    for age, cpu, t in frames:
        if all(t[i] == last[i] for i in still):
            print(f"first complete screen: {age:.2f} s after exec, {cpu:.2f} s of CPU "
                  f"({len(moving)} of {len(last)} tiles moving at the end, polled every {poll} s)")
            return
    print("no complete screen")


if __name__ == "__main__":
    main()
