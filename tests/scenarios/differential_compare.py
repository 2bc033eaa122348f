#!/usr/bin/env python3
"""differential_compare.py TREE TAG [--no-assign]: what the console just started sends (the
board's rows, the surface's lamps, asked of TREE's simctl) against what the run before the
quit had sent (TAG.board, TAG.surface in the current folder). The new start is asked again
until both agree or 10 s have passed; then the lines that differ are printed, and the exit
code is 1.

differential_compare.py TREE TAG --keep: keeps what the running console sends in TAG.board and
TAG.surface once it holds still: two dumps 300 ms apart agree (a crossfade running or a lamp
flashing is still on its way to what the show holds)."""
import subprocess
import sys
import time

# Counters and meters: not the console's state.
BOARD_LEFT_OUT = ("stream_bytes", "register_writes", "protocol_errors", "error ", "meter ", "key79 ")


def board_lines(text):
    return [l for l in text.splitlines() if l and not l.startswith(BOARD_LEFT_OUT)]


# LED 20 tells which block the dynamics panel shows, a choice of the screen that a new start
# does not keep (it shows the gate).
SURFACE_LEFT_OUT_LEDS = {"20"}


def surface_lines(text, assign):
    keep = ("leds", "lit cue", "lit on") + (("lit assign",) if assign else ())
    lines = []
    for l in text.splitlines():
        if not l.startswith(keep):
            continue
        if l.startswith("leds"):
            l = " ".join(w for w in l.split() if w not in SURFACE_LEFT_OUT_LEDS)
        lines.append(l)
    return lines


def ask(tree, device):
    p = subprocess.run([f"{tree}/simctl", device, "dump"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       text=True)
    return p.stdout if p.returncode == 0 else ""


def differences(kept, now, what):
    out = []
    a, b = set(kept), set(now)
    for l in kept:
        if l not in b:
            out.append(f"{what} before the quit: {l}")
    for l in now:
        if l not in a:
            out.append(f"{what} after a new start: {l}")
    return out


def keep(tree, tag):
    def both():
        return ask(tree, "board"), ask(tree, "surface")

    def seen(dumps):
        return board_lines(dumps[0]), surface_lines(dumps[1], True)

    last = both()
    end = time.monotonic() + 30
    while time.monotonic() < end:
        time.sleep(0.3)
        now = both()
        if seen(now) == seen(last):
            break
        last = now
    with open(f"{tag}.board", "w") as f:
        f.write(last[0])
    with open(f"{tag}.surface", "w") as f:
        f.write(last[1])


def main():
    tree, tag = sys.argv[1], sys.argv[2]
    if "--keep" in sys.argv[3:]:
        keep(tree, tag)
        return
    assign = "--no-assign" not in sys.argv[3:]
    kept_board = board_lines(open(f"{tag}.board").read())
    kept_surface = surface_lines(open(f"{tag}.surface").read(), assign)
    end = time.monotonic() + 10
    while True:
        diff = []
        # An OFF LINE console's board dump is empty: nothing to compare.
        if kept_board:
            diff += differences(kept_board, board_lines(ask(tree, "board")), "board")
        diff += differences(kept_surface, surface_lines(ask(tree, "surface"), assign), "surface")
        if not diff or time.monotonic() > end:
            break
        time.sleep(0.2)
    if diff:
        print(f"{tag}: {len(diff)} lines differ")
        print("\n".join(diff[:60]))
        sys.exit(1)


if __name__ == "__main__":
    main()
