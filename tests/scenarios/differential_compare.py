#!/usr/bin/env python3
"""differential_compare.py TREE TAG [--no-assign]: what the console just started sends (the
board's rows, the surface's lamps, asked of TREE's simctl) against what the run before the
quit had sent (TAG.board, TAG.surface in the current folder). The new start is asked again
until both agree or 10 s have passed; then the lines that differ are printed, and the exit
code is 1.

differential_compare.py TREE TAG --keep: keeps what the running console sends in TAG.board and
TAG.surface once it holds still: two dumps 300 ms apart agree (a crossfade running or a lamp
flashing is still on its way to what the show holds).

differential_compare.py TREE TAG --resent: the board against TAG.board once the console has
sent everything again (the board came back): its stream has grown and holds still.

differential_compare.py TREE TAG --screen: the mix screen's picture after the new start
(TAG-new.png) against the one before the quit (TAG-live.png), the regions of MASKED left
out; a difference names the strips or panels it lies in.

differential_compare.py TREE --faders-taken: returns once the console can have taken the surface's
fader positions: it skips the two fader frames that follow its motor targets, and a still
fader is sent only every 200 ms, so that a move made just after a target comes in up to
0.6 s later.

differential_compare.py TREE TAG --off-line-again: an OFF LINE console (its board dump is empty)
goes on line and OFF LINE again, which takes it back to the page on air, as a new start put OFF
LINE stands; the link's notice that follows is waited out.

differential_compare.py TREE TAG --views: the views that a new start does not restore (the
dynamics panel's GATE or COMPRESSOR) set as it shows them.

differential_compare.py TREE --link-changed: notes the time (a start, the board's return);
differential_compare.py TREE --link-settled: returns once the link's notice that follows it
has come and gone.
differential_compare.py DATA TAG --snapshot: keeps the show's files (DATA, its folder in the data
folder) as they stand in TAG.snap/, before an act that copies a page or a strip.

differential_compare.py DATA TAG --page-copy KIND SOURCE TARGET: the page file TARGET holds what
the act KIND should have stored of the page file SOURCE as TAG.snap/ kept it, field by field,
but for what the act leaves (PAGE_LEAVES); SOURCE and TARGET are names, rows of the play list
as it stood (row:N) or of EDIT's PAGES ON DISK (disk:N).

differential_compare.py DATA TAG --channel-paste FROM TO OPTIONS: the page on air holds strip
TO as the paste of strip FROM with the options OPTIONS (their indices, comma separated) should
have left it: what a ticked option copies as FROM stood, what the others copy as TO stood.

differential_compare.py DATA TAG --untouched PAGE [STRIPS]: the page PAGE (air: the one on air)
holds what TAG.snap/ kept of it, but in the input strips STRIPS (comma separated) an act named.

differential_compare.py DATA TAG --recall: the page on air holds what its file held in
TAG.snap/, but for each strip's relaxed mute and fader level, which the page left held.

differential_compare.py DATA TAG --overram ROW STRIP: OVERRAM of STRIP's fader level onto the
page of ROW wrote that level there and nothing else on any page TAG.snap/ kept.

differential_compare.py DATA TAG --muted PAGE STRIPS: the page holds each of STRIPS muted.

differential_compare.py DATA TAG --on-air NAME: the show as saved stands on the page NAME.

differential_compare.py TREE TAG --faded, --still: waits the longest fade time of the pages
TAG.snap/ kept; waits until the board and the surface hold still."""
import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import time

# Counters and meters: not the console's state.
BOARD_LEFT_OUT = ("stream_bytes", "register_writes", "protocol_errors", "error ", "meter ", "key79 ")


def silent(line):
    """A gain row or column of zeros: what the board holds for a mix the builder freed, and
    what a new start, which sends none for it, leaves there (the DSP starts silent)."""
    if not line.startswith(("row ", "column ")):
        return False
    return all(v == "0" for v in line.split(":", 1)[1].split())


def board_lines(text):
    return [l for l in text.splitlines() if l and not l.startswith(BOARD_LEFT_OUT) and not silent(l)]


def plug_in(line):
    """The slot, kind and instance an effect block belongs to, or None."""
    return tuple(line.split(":", 1)[0].split()[1:4]) if line.startswith("fxblock ") else None


def placed_only(kept, now):
    """The kept lines less the effect blocks of a plug-in that the new start sends none for: a
    plug-in taken out leaves its block on the board, and the board runs nothing of it."""
    sent = {plug_in(l) for l in now}
    return [l for l in kept if plug_in(l) is None or plug_in(l) in sent]


# LED 20 tells which block the dynamics panel shows, a choice of the screen that a new start
# does not keep (it shows the gate).
SURFACE_LEFT_OUT_LEDS = {"20"}


# A fader's line: where it stands, the motor's target, its label and colour, before the
# LEDs' write counters.
FADER_LINE = re.compile(r'^fader (\d+) raw (\d+) label (".*") colour (\d+) motor (\d+) ')


def moved_by_hand(text):
    """The faders that stand away from their motor's last target: the operator moved them, and
    the console sends no target to a fader that is where its level says (a new start does)."""
    return {m.group(1) for m in map(FADER_LINE.match, text.splitlines()) if m and m.group(2) != m.group(5)}


def surface_lines(text, assign, by_hand=frozenset()):
    keep = ("leds", "lit cue", "lit on") + (("lit assign",) if assign else ())
    lines = []
    for l in text.splitlines():
        fader = FADER_LINE.match(l)
        if fader:
            f, raw, label, colour, motor = fader.groups()
            if f in by_hand:
                # A level takes every second position of the fader (the play's faders keep the
                # default calibration, a position to each raw value): a new start's motor puts a
                # fader left between two on the lower one.
                lines.append(f"fader {f} level {int(raw) // 2} label {label} colour {colour}")
            else:
                lines.append(f"fader {f} raw {raw} motor {motor} label {label} colour {colour}")
            continue
        if not l.startswith(keep):
            continue
        if l.startswith("leds"):
            l = " ".join(w for w in l.split() if w not in SURFACE_LEFT_OUT_LEDS)
        lines.append(l)
    return lines


# The runner's scale of its waits (three on a sanitizer build, more on a loaded machine): the
# bounds below stretch with it, as the scenario's own waits do.
TIME_SCALE = max(1.0, float(os.environ.get("SCENARIO_TIME_SCALE") or 1))


def deadline(seconds):
    return time.monotonic() + seconds * TIME_SCALE


def ask(tree, device, command="dump"):
    # A device that does not answer within 10 s answers nothing (and differs from one that does).
    try:
        p = subprocess.run([f"{tree}/simctl", device, command], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           text=True, timeout=10 * TIME_SCALE)
    except subprocess.TimeoutExpired:
        return ""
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
    end = deadline(30)
    while time.monotonic() < end:
        time.sleep(0.3)
        now = both()
        if seen(now) == seen(last):
            break
        last = now
    else:
        # A console that never holds still has nothing to compare: that is a difference too.
        sys.exit(f"{tag}: the board and the surface did not hold still within {30 * TIME_SCALE:.0f} s")
    with open(f"{tag}.board", "w") as f:
        f.write(last[0])
    with open(f"{tag}.surface", "w") as f:
        f.write(last[1])


def probe(tree, name):
    """What is compared, once it holds still (5 s at most: a crossfade may run on), in
    NAME.state, for the census of what each action changed: every line seen in five reads
    begun 150 ms apart, so that a blinking LED or label reads as blinking, whichever its state
    (read once, a blink changed what was compared after actions that had done nothing). A board
    that answers nothing (that of an OFF LINE console, whose simctl waits 5 s for an answer) is
    not asked again: the reads keep their beat."""
    board = ask(tree, "board") != ""

    def seen():
        lines = board_lines(ask(tree, "board")) if board else []
        return lines + surface_lines(ask(tree, "surface"), True)

    last = seen()
    # A bound on the wait alone, unscaled: a blinking lamp never holds still.
    end = time.monotonic() + 5
    while time.monotonic() < end:
        time.sleep(0.2)
        now = seen()
        if now == last:
            break
        last = now
    lines = set(last)
    due = time.monotonic()
    for _ in range(BLINK_READS - 1):
        due += BLINK_BEAT_S * TIME_SCALE
        time.sleep(max(0.0, due - time.monotonic()))
        lines.update(seen())
    with open(f"{name}.state", "w") as f:
        f.write("\n".join(sorted(lines)) + "\n")


# A lamp blinks in states of 220 to about 330 ms: reads begun a beat apart, shorter than a
# state, over a span longer than a state and a beat, see both. A slow console (a sanitizer
# build under load) turns its blink at its passes, so its states are longer: the probe's beat
# stretches with the runner's scale (sanitizer seed 401 read a blink's two states on either
# side of an F2 copy, one each, and failed on it).
BLINK_BEAT_S = 0.15
BLINK_READS = 5


def stream_bytes(dump):
    for l in dump.splitlines():
        if l.startswith("stream_bytes "):
            return int(l.split()[1])
    return 0


def resent(tree, tag):
    kept = open(f"{tag}.board").read()
    kept_lines = board_lines(kept)
    # The resend has begun once the stream grew, and is done once it holds still.
    end = deadline(20)
    last = ask(tree, "board")
    while time.monotonic() < end:
        time.sleep(0.3)
        now = ask(tree, "board")
        if stream_bytes(now) > stream_bytes(kept) and stream_bytes(now) == stream_bytes(last):
            break
        last = now
    else:
        sys.exit(f"{tag}: the console sent nothing again within {20 * TIME_SCALE:.0f} s of the board's return")
    diff = differences(kept_lines, board_lines(now), "board")
    if diff:
        print(f"{tag}: {len(diff)} lines differ between the board as it stood and what the console sent again")
        print("\n".join(diff[:60]))
        sys.exit(1)


# ---- the mix screen's picture ----

# The mix screen's strips (those that exist in the play's show, in strip order) and where each
# stands: the layout spreads them evenly over the 800 pixels, strip k (from 1) at k x 798 /
# (count + 1) - 2, rounded.
STRIPS_SHOWN = list(range(25)) + [80, 81]
NAMES = {0: "KICK", 1: "SNARE", 2: "HATS", 3: "TOM1", 4: "TOM2", 5: "OHL", 6: "OHR", 7: "BASS", 8: "GTR",
         9: "KEYS", 10: "VOX", 11: "FX", 12: "MON1", 13: "MON2", 14: "MON3", 15: "MON4", 16: "DRUM", 17: "BAND",
         18: "MAIN", 19: "MTX1", 20: "MTX2", 21: "VCA1", 22: "VCA2", 23: "MON1 LEFT", 24: "MON1 RIGHT",
         80: "monitor LEFT", 81: "monitor RIGHT"}


def strip_x(s, shown=STRIPS_SHOWN):
    """Where a screen that spreads the strips `shown` evenly lays strip s: a click 3 pixels
    right of it is on the strip's lamps and buttons."""
    k = shown.index(s) + 1
    return int(k * 798 / (len(shown) + 1) - 2 + 0.5)


RUNNING_TIME_CODE = ("running time code", 425, 0, 110, 20)
# What moves on its own or is not the console's state: (name, x, y, width, height).
MASKED = [
    ("clock", 690, 0, 80, 20),
    RUNNING_TIME_CODE,
    # The crossfade's remaining time blinks while a fade runs and keeps the last state after.
    ("crossfade time", 535, 20, 66, 24),
    ("strip meters", 0, 410, 800, 77),
    ("channel meter", 30, 60, 40, 268),
    ("master meters", 712, 60, 88, 270),
]
# The link's notice ("KAVI STATUS", a second long, a few seconds after every start, when the
# link settles): left out where either picture shows it, by its frame's corners and its grey.
NOTICE = ("link notice", 196, 99, 410, 92)
# The next cue after where the time code stands: while the code runs it changes as cues pass
# (a picture taken a second later names another page, or none, as the first page's cue is not
# shown as next), and a new start, which has had no code, shows none. It is compared when both
# consoles show the same stopped code: then it is the pages' cues as stored.
NEXT_CUE = ("next cue of the running time code", 535, 0, 130, 20)
NOTICE_PIXELS = {(197, 100): b"\x40\x40\x40", (603, 188): b"\x40\x40\x40", (210, 120): b"\x61\x61\x61",
                 (590, 180): b"\x61\x61\x61"}
# Where a difference above the strips lies: (name, x, y, width, height), the first that holds it.
PANELS = [
    ("status bar", 0, 0, 800, 45),
    ("channel panels", 0, 45, 632, 285),
    ("monitoring panel", 632, 45, 80, 195),
    ("selected strip's panel", 632, 240, 80, 90),
    ("master meters", 712, 45, 88, 285),
]
STRIPS_TOP = 330


class _PngImage(ctypes.Structure):
    _fields_ = [("opaque", ctypes.c_void_p), ("version", ctypes.c_uint32), ("width", ctypes.c_uint32),
                ("height", ctypes.c_uint32), ("format", ctypes.c_uint32), ("flags", ctypes.c_uint32),
                ("colormap_entries", ctypes.c_uint32), ("warning_or_error", ctypes.c_uint32),
                ("message", ctypes.c_char * 64)]


def read_picture(path):
    """(width, height, RGB bytes) of a PNG file, read by libpng."""
    png = ctypes.CDLL(ctypes.util.find_library("png16") or "libpng16.so.16")
    image = _PngImage(version=1)
    if not png.png_image_begin_read_from_file(ctypes.byref(image), path.encode()):
        sys.exit(f"cannot read {path}: {image.message.decode()}")
    image.format = 2  # RGB
    pixels = ctypes.create_string_buffer(image.width * image.height * 3)
    if not png.png_image_finish_read(ctypes.byref(image), None, pixels, 0, None):
        sys.exit(f"cannot read {path}: {image.message.decode()}")
    return image.width, image.height, pixels.raw


def inside(x, y, region):
    _, rx, ry, w, h = region
    return rx <= x < rx + w and ry <= y < ry + h


def place_of(x, y):
    if y >= STRIPS_TOP:
        s = min(STRIPS_SHOWN, key=lambda s: abs(strip_x(s) + 3 - x))
        return f"strip {s} ({NAMES[s]})"
    return next((r[0] for r in PANELS if inside(x, y, r)), "screen")


def screen_differences(live, new):
    """{place: pixels} where the pictures before the quit (live) and after the new start (new)
    differ outside the masked regions: a pixel differs when the colours it takes in the live
    pictures are not those it takes in the new ones (a blinking lamp takes two)."""
    pictures = [read_picture(p) for p in live + new]
    w, h = pictures[0][:2]
    for p, (pw, ph, _) in zip(live + new, pictures):
        if (pw, ph) != (w, h):
            return {f"the screen's size ({w} x {h} in {live[0]}, {pw} x {ph} in {p})": w * h}
    a = [p[2] for p in pictures[:len(live)]]
    b = [p[2] for p in pictures[len(live):]]
    row = w * 3

    def shows_notice(p):
        return all(p[y * row + 3 * x:y * row + 3 * x + 3] == c for (x, y), c in NOTICE_PIXELS.items())

    def time_codes(pictures):
        _, x, y0, cw, ch = RUNNING_TIME_CODE
        return {b"".join(p[y * row + 3 * x:y * row + 3 * (x + cw)] for y in range(y0, y0 + ch)) for p in pictures}

    masked = MASKED + ([NOTICE] if any(shows_notice(p) for p in a + b) else [])
    if len(time_codes(a + b)) > 1:
        masked.append(NEXT_CUE)
    found = {}
    for y in range(h):
        rows = {p[y * row:(y + 1) * row] for p in a + b}
        if len(rows) == 1:
            continue
        # Pixel by pixel only where the row is not masked and the pictures differ: the meters
        # differ in every picture, and need no look a pixel at a time.
        for x0, x1 in open_spans(y, w, masked):
            span = slice(y * row + 3 * x0, y * row + 3 * x1)
            if len({p[span] for p in a + b}) == 1:
                continue
            for x in range(x0, x1):
                at = slice(y * row + 3 * x, y * row + 3 * x + 3)
                if {p[at] for p in a} != {p[at] for p in b}:
                    place = place_of(x, y)
                    found[place] = found.get(place, 0) + 1
    return found


def open_spans(y, w, masked):
    """The runs of x in row y that no masked region covers, as (first, past the last)."""
    covers = sorted((rx, rx + rw) for _, rx, ry, rw, rh in masked if ry <= y < ry + rh)
    spans, x = [], 0
    for a, b in covers:
        if a > x:
            spans.append((x, min(a, w)))
        x = max(x, b)
    if x < w:
        spans.append((x, w))
    return spans


# The pictures taken of each side, before the quit and after the new start.
SHOTS = 6


def compare_screens(tag):
    live = [f"{tag}-live{n}.png" for n in range(1, SHOTS + 1)]
    new = [f"{tag}-new{n}.png" for n in range(1, SHOTS + 1)]
    found = screen_differences(live, new)
    if found:
        print(f"{tag}: the mix screen differs after a new start, in: " +
              ", ".join(f"{p} ({n} pixels)" for p, n in sorted(found.items())))
        print(f"before the quit: {os.path.abspath(live[0])} (and 2 to {SHOTS})\n"
              f"after a new start: {os.path.abspath(new[0])} (and 2 to {SHOTS})")
        sys.exit(1)


# The console keeps the positions of the third fader frame after its last motor targets.
FRAMES_TAKEN = 3


def faders_taken(tree):
    end = deadline(10)
    while time.monotonic() < end:
        words = ask(tree, "surface", "frames").split()
        if "after-motors" in words and int(words[words.index("after-motors") + 1]) >= FRAMES_TAKEN:
            return
        time.sleep(0.05)
    sys.exit(f"the surface's motors were still sent targets {10 * TIME_SCALE:.0f} s on")


# The notice stands from about 3.0 to 4.1 s after a start in either build (the link's 3 s
# settling, then a box of a second).
LINK_NOTICE_OVER_S = 4.5


def link_changed():
    with open("link.changed", "w") as f:
        f.write(repr(time.time()))


def link_settled():
    left = float(open("link.changed").read()) + LINK_NOTICE_OVER_S - time.time()
    if left > 0:
        time.sleep(left)


OFF_LINE_KEY = 59


def board_is(tree, empty):
    """Waits until the board's dump is empty (OFF LINE) or not (on line): 10 s at most."""
    end = deadline(10)
    while time.monotonic() < end:
        if (not board_lines(ask(tree, "board"))) == empty:
            return
        time.sleep(0.1)
    sys.exit(f"the OFF LINE key was not taken within {10 * TIME_SCALE:.0f} s")


def press_off_line(tree):
    ask(tree, "surface", f"fkey {OFF_LINE_KEY} down")
    time.sleep(0.1)
    ask(tree, "surface", f"fkey {OFF_LINE_KEY} up")


def off_line_again(tree):
    if board_lines(ask(tree, "board")):
        return
    press_off_line(tree)
    board_is(tree, False)
    link_changed()
    press_off_line(tree)
    board_is(tree, True)
    link_settled()


# The dynamics panel's view (GATE or COMPRESSOR) is the screen's choice, which a new start does
# not keep (it shows GATE): LED 20 is lit while the gate is shown, and the function key 11
# switches the view, where the panel is shown (an input selected).
GATE_SHOWN_LED = "20"
DYNAMICS_VIEW_KEY = 11


def leds(tree):
    for l in ask(tree, "surface").splitlines():
        if l.startswith("leds"):
            return set(l.split()[1:])
    return set()


def views_as_a_new_start(tree):
    """The views a new start does not restore set as it shows them, before a comparison."""
    if GATE_SHOWN_LED in leds(tree):
        return
    ask(tree, "surface", f"fkey {DYNAMICS_VIEW_KEY} down")
    time.sleep(0.1)
    ask(tree, "surface", f"fkey {DYNAMICS_VIEW_KEY} up")
    end = deadline(2)
    while time.monotonic() < end and GATE_SHOWN_LED not in leds(tree):
        time.sleep(0.1)


# ---- what a copy of a page or a strip stores ----

# The page file: a header of 38 bytes (the name at 0, 9 bytes; the MIDI program's two bytes at
# 25 and 26; the time code at 32, 4 bytes; the modified marks at 36 and 37), the record, then
# a sum of 4 bytes that follows what is before it.
PAGE_SUM = 4
NAME = range(0, 9)
PROGRAM = (25, 26)
TIME_CODE = range(32, 36)
MODIFIED = (36, 37)
NO_PROGRAM = 255
NO_TIME_CODE = b"\x00\x00\x00\xff"
# The show file: the number of pages (u16 at 67), the row on air (u16 at 65) and the pages'
# names in their order (9 bytes each from 239321).
SHOW_PAGES, SHOW_ON_AIR, SHOW_NAMES = 67, 65, 239321


def show_file(folder):
    """The show's file: in the show's folder the one of its name, in a kept copy the one kept."""
    base = os.path.basename(os.path.normpath(folder)).upper() + ".CFG"
    files = sorted(f for f in os.listdir(folder) if f.upper().endswith(".CFG"))
    return os.path.join(folder, next((f for f in files if f.upper() == base), files[0] if files else base))


def page_rows(folder):
    cfg = open(show_file(folder), "rb").read()
    count = int.from_bytes(cfg[SHOW_PAGES:SHOW_PAGES + 2], "little")
    return [cfg[SHOW_NAMES + 9 * k:SHOW_NAMES + 9 * k + 9].split(b"\0")[0].decode() for k in range(count)]


def row_on_air(folder):
    cfg = open(show_file(folder), "rb").read()
    return int.from_bytes(cfg[SHOW_ON_AIR:SHOW_ON_AIR + 2], "little")


def disk_pages(folder):
    """The page files as EDIT's PAGES ON DISK lists them (with the old formats' V71 and 73n),
    by name in ascending byte order."""
    return sorted(f.rsplit(".", 1)[0] for f in os.listdir(folder) if f.upper().endswith((".PGE", ".V71", ".73N")))


def snapshot(data, tag):
    keep = f"{tag}.snap"
    shutil.rmtree(keep, ignore_errors=True)
    os.makedirs(keep)
    for f in os.listdir(data):
        if f.upper().endswith((".PGE", ".V71", ".73N")) or f.upper() == os.path.basename(os.path.normpath(data)).upper() + ".CFG":
            shutil.copy(os.path.join(data, f), keep)


def named(given, folder):
    """A page's name from TARGET or SOURCE as given (row:N, disk:N or a name), against the show as TAG.snap/ kept it."""
    kind, _, value = given.partition(":")
    if given == "air":
        return page_rows(folder)[row_on_air(folder)]
    if kind == "row":
        return page_rows(folder)[int(value)]
    if kind == "disk":
        return disk_pages(folder)[int(value)]
    return given


def page_file(folder, name):
    for f in os.listdir(folder):
        if f.upper() == name.upper() + ".PGE":
            return open(os.path.join(folder, f), "rb").read()
    return None


# What each act leaves of its source, and what it gives those fields instead: PASTE
# CLIPBOARD keeps the row's own name, program and time code; the inserts give the new page the
# name asked for, no program and no time code. Every act leaves the modified marks.
PAGE_LEAVES = {"play list PASTE CLIPBOARD": "row's own", "play list INSERT CLIPBOARD": "none", "F2": "none",
               "EDIT INSERT": "none", "EDIT INSERT AS": "none"}


def page_copy(data, tag, kind, source_spec, target_spec):
    kept = f"{tag}.snap"
    source_name, target_name = named(source_spec, kept), named(target_spec, kept)
    source, target = page_file(kept, source_name), page_file(data, target_name)
    what = f"{kind} of {source_name} as {target_name}"
    if source is None or target is None:
        sys.exit(f"{tag}: {what}: no page file of {source_name if source is None else target_name}")
    if len(source) != len(target):
        sys.exit(f"{tag}: {what}: {len(target)} bytes, its source {len(source)}")
    leaves = PAGE_LEAVES[kind]
    own = set(NAME) | set(PROGRAM) | set(TIME_CODE) | set(MODIFIED) | COPY_MARKS
    diff = []
    body = len(target) - PAGE_SUM
    at = 0
    while at < body:
        if at not in own and target[at] != source[at]:
            end = at
            while end < body and end not in own and target[end] != source[end]:
                end += 1
            diff.append(f"bytes {at} to {end - 1}: {target[at:end][:16].hex()}, its source's {source[at:end][:16].hex()}")
            at = end
        else:
            at += 1
    name = target[0:9].split(b"\0")[0].decode(errors="replace")
    if name.upper() != target_name.upper():
        diff.append(f"its name {name!r}, not {target_name!r}")
    if leaves == "row's own":
        before = page_file(kept, target_name)
        for field, span in (("program", PROGRAM), ("time code", TIME_CODE)):
            now, was = bytes(target[k] for k in span), bytes(before[k] for k in span)
            if now != was:
                diff.append(f"its {field} {now.hex()}, the row's own {was.hex()}")
    else:
        if any(target[k] != NO_PROGRAM for k in PROGRAM):
            diff.append(f"its program {bytes(target[k] for k in PROGRAM).hex()}, not none")
        if bytes(target[k] for k in TIME_CODE) != NO_TIME_CODE:
            diff.append(f"its time code {bytes(target[k] for k in TIME_CODE).hex()}, not none")
    if diff:
        print(f"{tag}: {what}: the page written differs from what the act should store, in")
        print("\n".join(diff[:40]))
        sys.exit(1)


# The record's parts an input strip's settings stand in (offsets in the page file): the strip,
# the bus it stands for (the strip's byte 6), the bus's processing object (the bus's byte 7)
# and the I/O channel patched to it (the object's first two bytes).
STRIPS, STRIP_SIZE = 71278, 27
BUSES, BUS_SIZE = 73546, 30
OBJECTS, OBJECT_SIZE = 67638, 35
IO_CHANNELS, IO_SIZE = 38, 26
BLOCK = 2  # the processing block in an object
BLOCK_FLAGS = BLOCK + 28  # bit 0 phase, 1 insert on, 2 test signal, 3 delay on, 4 low cut on

# The paste's options (their index in the options record, their caption on the panel) and the
# fields each writes: (part, offset in it, length, mask of the bits). The options that write
# the routing (Patch, Deployment, Routing, Pan, Send Level) are not played. The bus's level,
# mute and link are the strip's as the bus keeps them (written from the strip's by the paste):
# the strip's are compared.
PASTE_OPTIONS = {
    0: ("Phantom", [("io", 5, 1, 0x01)]),
    1: ("Gain", [("io", 4, 1, 0xFF)]),
    2: ("Label", [("strip", 2, 4, 0xFF), ("io", 0, 4, 0xFF), ("io", 10, 16, 0xFF)]),
    3: ("Delay", [("object", BLOCK_FLAGS, 1, 0x08), ("object", BLOCK + 29, 4, 0xFF)]),
    5: ("Link", [("strip", 7, 1, 0xFF), ("io", 6, 1, 0xFF)]),
    6: ("Oscillator", [("object", BLOCK_FLAGS, 1, 0x04)]),
    7: ("Phase", [("object", BLOCK_FLAGS, 1, 0x01)]),
    8: ("Low Cut", [("object", BLOCK_FLAGS, 1, 0x10), ("object", BLOCK + 2, 1, 0xFF)]),
    9: ("Gate", [("object", BLOCK + 3, 6, 0xFF)]),
    10: ("Compressor", [("object", BLOCK + 9, 6, 0xFF)]),
    11: ("Pequ", [("object", BLOCK + 15, 13, 0xFF)]),
    12: ("Mute", [("strip", 1, 1, 0x01)]),
    13: ("Fader Level", [("strip", 8, 2, 0xFF)]),
    17: ("Insert", [("object", BLOCK, 2, 0xFF), ("object", BLOCK_FLAGS, 1, 0x02)]),
}


def input_parts(page, strip):
    """{part: its offset} of an input strip of the page."""
    bus = page[STRIPS + STRIP_SIZE * strip + 6]
    obj = page[BUSES + BUS_SIZE * bus + 7]
    io = int.from_bytes(page[OBJECTS + OBJECT_SIZE * obj:OBJECTS + OBJECT_SIZE * obj + 2], "little")
    return {"strip": STRIPS + STRIP_SIZE * strip, "bus": BUSES + BUS_SIZE * bus,
            "object": OBJECTS + OBJECT_SIZE * obj, "io": IO_CHANNELS + IO_SIZE * io}


def channel_paste(data, tag, source_strip, target_strip, ticked):
    kept = f"{tag}.snap"
    name = page_rows(kept)[row_on_air(kept)]
    before, after = page_file(kept, name), page_file(data, name)
    source, was, now = input_parts(before, source_strip), input_parts(before, target_strip), input_parts(after, target_strip)
    if now != was:
        sys.exit(f"{tag}: strip {target_strip} of {name} stands for other parts after the paste: {now}, not {was}")
    diff = []
    for option, (caption, fields) in sorted(PASTE_OPTIONS.items()):
        for part, offset, length, mask in fields:
            for k in range(length):
                want = before[(source if option in ticked else was)[part] + offset + k] & mask
                got = after[now[part] + offset + k] & mask
                if got != want:
                    diff.append(f"{caption} ({'ticked' if option in ticked else 'not ticked'}): the {part}'s byte "
                                f"{offset + k} (mask {mask:#04x}) is {got}, not {want}")
    if diff:
        print(f"{tag}: strip {source_strip} pasted on strip {target_strip} of {name}, "
              f"{', '.join(PASTE_OPTIONS[o][0] for o in sorted(ticked)) or 'nothing'} ticked: the strip differs from "
              f"what the paste should store, in")
        print("\n".join(diff[:40]))
        sys.exit(1)


# ---- what a recall, an act on some strips and OVERRAM leave of the pages ----

# A copy of a bus's or a mix's level, mute or routing marks its target (the record's byte 9),
# whichever page it comes from: no setting of the page.
COPY_MARKS = {BUSES + BUS_SIZE * b + 9 for b in range(105)} | {76696 + 31 * m + 9 for m in range(50)}
# A page file's record: the header, then each part's records (offset, size, count), named
# for a difference's report. The modified marks and the sum are no part of what is compared.
PARTS = [("I/O channel", IO_CHANNELS, IO_SIZE, 400), ("processing channel", 10438, 143, 400),
         ("processing object", OBJECTS, OBJECT_SIZE, 104), ("strip", STRIPS, STRIP_SIZE, 84),
         ("bus", BUSES, BUS_SIZE, 105), ("mix", 76696, 31, 50)]
RECORD = 135839


def part_of(at):
    if at < IO_CHANNELS:
        return "the header"
    for name, base, size, count in PARTS:
        if base <= at < base + size * count:
            return f"{name} {(at - base) // size}"
    return "the routing and the rest"


def differing(before, after, left_out):
    """The parts (as part_of() names them) where the records differ, outside left_out (a set of
    byte offsets) and the copies' marks, with the first bytes of each."""
    out = {}
    for at in range(RECORD):
        if before[at] != after[at] and at not in left_out and at not in COPY_MARKS:
            out.setdefault(part_of(at), []).append(at)
    return [f"{where}: bytes {ats[0]} to {ats[-1]} ({len(ats)} differ), now {after[ats[0]]}, before {before[ats[0]]}"
            for where, ats in out.items()]


def input_bytes(page, strip):
    """The byte offsets of an input strip's parts: the strip, its bus, processing object and I/O
    channel."""
    parts = input_parts(page, strip)
    sizes = {"strip": STRIP_SIZE, "bus": BUS_SIZE, "object": OBJECT_SIZE, "io": IO_SIZE}
    return {at for part, base in parts.items() for at in range(base, base + sizes[part])}


LINK, NO_LINK = 7, 255  # a strip's link group, none
INPUTS = 12


def untouched(data, tag, given, acted_on):
    """The page GIVEN (a name, row:N or air: the page on air as TAG.snap/ kept it) holds what
    it held before the act but in the parts of the input strips named (comma separated) and
    its modified marks."""
    kept = f"{tag}.snap"
    name = named(given, kept)
    before, after = page_file(kept, name), page_file(data, name)
    if before is None or after is None:
        sys.exit(f"{tag}: no page file of {name}")
    left_out = set(MODIFIED)
    strips = [int(s) for s in acted_on.split(",") if s]
    # A strip in a link group takes its members along (a group before the act or after it).
    groups = {p[STRIPS + STRIP_SIZE * s + LINK] for s in strips for p in (before, after)} - {NO_LINK}
    strips += [t for t in range(INPUTS) if t not in strips and before[STRIPS + STRIP_SIZE * t + LINK] in groups]
    for s in strips:
        left_out |= input_bytes(before, s)
    diff = differing(before, after, left_out)
    if diff:
        print(f"{tag}: the act changed {name} outside {'strips ' + acted_on if strips else 'what it names'}, in")
        print("\n".join(diff[:40]))
        sys.exit(1)


# The show file's relax masks: a word for each strip from 961 (the state block's first bytes
# stand at the file's first); an item is relaxed where its bit is set. The items a strip's
# mute and fader level follow, and where they stand in the strip's record.
RELAX_STRIPS = 961
ITEM_BITS = (0x0040, 0x0000, 0x2000, 0x0080, 0x1000, 0x4000, 0x0800, 0x8000, 0x0200, 0x0400, 0x0100, 0x0008,
             0x0001, 0x0020, 0x0010, 0x0002, 0x0004)
RELAXED_FIELDS = [("mute", 11, 1, 1, 0x01), ("fader level", 12, 8, 2, 0xFF)]
# The strips of the play's show.
SHOW_STRIPS = 25


def recall(data, tag):
    """After a recall (the show saved before it, kept in TAG.snap/, and after it): the page now
    on air holds its stored strips, but for the relaxed items of each strip, which keep the
    value they had on the page left. A strip with no item relaxed is compared whole."""
    kept = f"{tag}.snap"
    left, now = page_rows(kept)[row_on_air(kept)], page_rows(data)[row_on_air(data)]
    # The page on air recalled again (a start, a program change of its own) or not at all (a
    # page key on the last page): its stored strips stand, a relaxed item as it stood.
    was_left, stored, recalled = page_file(kept, left), page_file(kept, now), page_file(data, now)
    cfg = open(show_file(data), "rb").read()
    diff = []
    for s in range(SHOW_STRIPS):
        word = int.from_bytes(cfg[RELAX_STRIPS + 2 * s:RELAX_STRIPS + 2 * s + 2], "little")
        base = STRIPS + STRIP_SIZE * s
        if word == 0:
            if recalled[base:base + STRIP_SIZE] != stored[base:base + STRIP_SIZE]:
                diff.append(f"strip {s} ({NAMES.get(s)}), nothing relaxed: {recalled[base:base + STRIP_SIZE].hex()}, "
                            f"{now}'s stored {stored[base:base + STRIP_SIZE].hex()}")
            continue
        for caption, item, offset, length, mask in RELAXED_FIELDS:
            relaxed = word & ITEM_BITS[item] != 0
            source = was_left if relaxed else stored
            got = [b & mask for b in recalled[base + offset:base + offset + length]]
            want = [b & mask for b in source[base + offset:base + offset + length]]
            if got != want:
                diff.append(f"strip {s} ({NAMES.get(s)}), {caption} {'relaxed' if relaxed else 'recalled'}: {got}, "
                            f"{'the value on ' + left if relaxed else now + chr(39) + 's stored'} {want}")
    if diff:
        print(f"{tag}: {left} to {now}: the page recalled differs from what the recall should give, in")
        print("\n".join(diff[:40]))
        sys.exit(1)


def overram(data, tag, row, strip):
    """OVERRAM of strip STRIP's fader level from the page on air onto the page of row ROW (as
    TAG.snap/ kept the play list): that page holds the level on air and, outside the strip's
    parts, what it held; every other page kept holds what it held."""
    kept = f"{tag}.snap"
    on_air, marked = page_rows(kept)[row_on_air(kept)], page_rows(kept)[int(row)]
    source = page_file(kept, on_air)
    diff = []
    for name in page_rows(kept):
        before, after = page_file(kept, name), page_file(data, name)
        if after is None:
            diff.append(f"{name}: no page file")
            continue
        left_out = set(MODIFIED) | (input_bytes(before, int(strip)) if name == marked else set())
        diff += [f"{name}: {d}" for d in differing(before, after, left_out)]
        if name == marked:
            at = STRIPS + STRIP_SIZE * int(strip) + 8
            if after[at:at + 2] != source[at:at + 2]:
                diff.append(f"{name}: strip {strip}'s fader level {after[at:at + 2].hex()}, {on_air}'s "
                            f"{source[at:at + 2].hex()}")
    if diff:
        print(f"{tag}: OVERRAM of strip {strip}'s fader level from {on_air} onto {marked}: the pages differ from "
              f"what it should leave, in")
        print("\n".join(diff[:40]))
        sys.exit(1)


def muted(data, tag, given, strips):
    """The page GIVEN holds each of STRIPS (comma separated) muted."""
    name = named(given, data)
    page = page_file(data, name)
    open_ = [s for s in map(int, strips.split(",")) if page[STRIPS + STRIP_SIZE * s + 1] & 0x01 == 0]
    if open_:
        sys.exit(f"{tag}: {name} holds strips {', '.join(f'{s} ({NAMES[s]})' for s in open_)} open, not muted")


def on_air(data, tag, name):
    """The show as saved stands on the page NAME."""
    now = page_rows(data)[row_on_air(data)]
    if now != name:
        sys.exit(f"{tag}: the page on air is {now}, not {name}")


FADE_TIME = range(28, 32)  # tenths of a second


def faded(tag):
    """Waits the longest fade time of the pages TAG.snap/ kept."""
    kept = f"{tag}.snap"
    longest = max(int.from_bytes(page_file(kept, name)[FADE_TIME.start:FADE_TIME.stop], "little")
                  for name in page_rows(kept))
    time.sleep(longest / 10 * TIME_SCALE)


def still(tree, tag):
    """Returns once the board and the surface hold still (a recall's fade has ended)."""
    last = ask(tree, "board"), ask(tree, "surface")
    end = deadline(30)
    while time.monotonic() < end:
        time.sleep(0.3)
        now = ask(tree, "board"), ask(tree, "surface")
        if board_lines(now[0]) == board_lines(last[0]) and surface_lines(now[1], True) == surface_lines(last[1], True):
            return
        last = now
    sys.exit(f"{tag}: the board and the surface did not hold still within {30 * TIME_SCALE:.0f} s")


def main():
    if sys.argv[2] == "--link-changed":
        link_changed()
        return
    if sys.argv[2] == "--link-settled":
        link_settled()
        return
    tree, tag = sys.argv[1], sys.argv[2]
    if "--snapshot" in sys.argv[3:]:
        snapshot(tree, tag)
        return
    if sys.argv[3:4] == ["--page-copy"]:
        page_copy(tree, tag, *sys.argv[4:7])
        return
    if sys.argv[3:4] == ["--untouched"]:
        untouched(tree, tag, sys.argv[4], sys.argv[5] if len(sys.argv) > 5 else "")
        return
    if sys.argv[3:4] == ["--recall"]:
        recall(tree, tag)
        return
    if sys.argv[3:4] == ["--overram"]:
        overram(tree, tag, sys.argv[4], sys.argv[5])
        return
    if sys.argv[3:4] == ["--muted"]:
        muted(tree, tag, sys.argv[4], sys.argv[5])
        return
    if sys.argv[3:4] == ["--on-air"]:
        on_air(tree, tag, sys.argv[4])
        return
    if sys.argv[3:4] == ["--faded"]:
        faded(tag)
        return
    if sys.argv[3:4] == ["--still"]:
        still(tree, tag)
        return
    if sys.argv[3:4] == ["--channel-paste"]:
        ticked = {int(o) for o in sys.argv[6].split(",") if o}
        channel_paste(tree, tag, int(sys.argv[4]), int(sys.argv[5]), ticked)
        return
    if tag == "--faders-taken":
        faders_taken(tree)
        return
    if "--probe" in sys.argv[3:]:
        probe(tree, tag)
        return
    if "--keep" in sys.argv[3:]:
        keep(tree, tag)
        return
    if "--resent" in sys.argv[3:]:
        resent(tree, tag)
        return
    if "--views" in sys.argv[3:]:
        views_as_a_new_start(tree)
        return
    if "--off-line-again" in sys.argv[3:]:
        off_line_again(tree)
        return
    if "--screen" in sys.argv[3:]:
        compare_screens(tag)
        return
    assign = "--no-assign" not in sys.argv[3:]
    kept_board = board_lines(open(f"{tag}.board").read())
    kept_text = open(f"{tag}.surface").read()
    by_hand = moved_by_hand(kept_text)
    kept_surface = surface_lines(kept_text, assign, by_hand)
    if not kept_board:
        # The console was OFF LINE (on the page on air): so is the new start, once the link's
        # notice, which would take the key, has gone.
        link_settled()
        press_off_line(tree)
        board_is(tree, True)
    end = deadline(10)
    while True:
        diff = []
        # An OFF LINE console's board dump is empty: nothing to compare there.
        if kept_board:
            now = board_lines(ask(tree, "board"))
            diff += differences(placed_only(kept_board, now), now, "board")
        diff += differences(kept_surface, surface_lines(ask(tree, "surface"), assign, by_hand), "surface")
        if not diff or time.monotonic() > end:
            break
        time.sleep(0.2)
    if diff:
        print(f"{tag}: {len(diff)} lines differ")
        print("\n".join(diff[:60]))
        sys.exit(1)


if __name__ == "__main__":
    main()
