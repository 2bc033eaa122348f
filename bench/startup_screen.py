#!/usr/bin/env python3
"""Start-up of the windowed console: the CPU deskora used from exec to its first complete screen.

Run by bench/startup_cpu.sh on a virtual display. Polls the display every POLL seconds for SPAN
seconds while deskora (PID) starts, keeping per frame a hash of each 16 x 16 tile, deskora's CPU
seconds so far and the wall time since its exec. The complete screen is the last frame, less the
tiles that move by themselves at the end (meters, the clock); the figure is the first frame that
matches it.

Usage: startup_screen.py PID SPAN POLL   (DISPLAY from the environment)
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from xshot import grab, open_display  # noqa: E402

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
    # Tiles that change in the last third of the span move by themselves (meters, the clock,
    # peak holds): the span must outlast the start-up by that much.
    moving = {i for f in frames[-max(2, len(frames) // 3):-1] for i, v in enumerate(f[2]) if v != last[i]}
    still = [i for i in range(len(last)) if i not in moving]
    for age, cpu, t in frames:
        if all(t[i] == last[i] for i in still):
            print(f"first complete screen: {age:.2f} s after exec, {cpu:.2f} s of CPU "
                  f"({len(moving)} of {len(last)} tiles moving at the end, polled every {poll} s)")
            return
    print("no complete screen")


if __name__ == "__main__":
    main()
