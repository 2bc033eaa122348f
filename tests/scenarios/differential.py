#!/usr/bin/env python3
"""differential.py BUILD [--seed N] [--actions N] [--every K] [--seeds A-B]

Operator actions on the real console against the simulated one, checked against a new start:
at each comparison the board's rows and effect blocks, the surface's lamps, LEDs, fader
positions, motor targets and labels, and the mix screen's picture are kept, the show is saved,
the console quits and starts again on the same show, and what the new start sends and shows
must equal what was kept (counters, meters, clocks and blinking fields left out, and what
differs by design: the assign lamps while PASTE may be open, the board of an OFF LINE console,
whose dump is empty (its surface and screen are compared with the new start's put OFF LINE,
both on the page on air), the motor target of a fader the operator moved (the level its
position gives is compared), and solo in place, which a new start leaves off: while it is on,
the board is first checked against what the console sends when the board comes back (a resend
of everything), then it is switched off). The views a new start does not restore are set as it shows them
before each comparison: the dynamics panel's GATE and the effect bay's first tab of the
selected strip.

The play's show is the rehearsal's with MON1 made a stereo bus (LEFT and RIGHT deployment
faders, strips 23 and 24), unmuted on every page with talkback 1 routed into it, GTR and KEYS a
stereo input pair (link group 1, panned apart on PAGE2), MON2 named SIDE on PAGE1 alone (a
recall to or from PAGE1 changes its label), and the mid/side plug-in on the FX strip's first
insert. Each play starts with one round per monitoring mode (the AFL button with solo in place,
PFL, the AFL mode with only mixes cued, crossfade on), each a cue, a recall, a mute or a level
(the PFL round also an EQ put in and turned after its recall) before a comparison; then the
set pieces (set_pieces()) before one more; then come the seed's random actions, compared every
K and after the last. Among the actions are the surface's function keys (a screen or box one
opens is left by Escape right after, as the operator would), the pages' gestures (an insert
under a name the show holds, refused and asked again; PAGE Load; a recall under F2's question;
OVERRAM after an insert; BANK Save during a fade; BANK Load over a change), the monitor levels
and the effect window's presets. After each action what is compared is noted, and the play ends
with one line per kind of action: how often it was played and how often it changed what is
compared; a kind played three times or more that never changed anything fails the play (but
those of CENSUS_FREE), and a gesture that must change something (ON on a strip, a MONITORING
box set to a value it does not hold, judged in the popup) fails where it changed nothing. F2's
copy and BANK Load are compared with their source (copies()); F2's copy, OVERRAM, the play
list's PASTE CLIPBOARD and INSERT CLIPBOARD, EDIT's INSERT and INSERT AS and the channel paste
(with options ticked at random) with their source as the show's files held it, saved before
and after the act (copy_checked()); after a channel paste, FLAT, BANK Load and F2 the page's
parts the act does not name with the page before it; after a recall (the start's too) the page
recalled with its file, a relaxed mute or fader level with the page left (recall_checked()). A
difference fails with its seed and the steps to replay it; the same seed plays the same actions
again, none of them typed into the link's notice (below), and none before the console has taken
a fader move (it skips the fader frames that follow its motor targets). The scenario played stays in
BUILD/scenarios/ (differential-SEED.scn) for a replay by scenario_runner."""
import argparse
import os
import random
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from differential_compare import BLINK_BEAT_S, BLINK_READS, SHOTS, STRIPS_SHOWN, screen_differences, strip_x  # noqa: E402

# The beat of the pictures, that of the probe's reads.
BEAT_MS = round(BLINK_BEAT_S * 1000)

# The strips an operator plays on the mix screen (the monitor followers 80 and 81 take no click).
PLAYED = [s for s in STRIPS_SHOWN if s < 80]
GTR, KEYS, MON1, LEFT, RIGHT = 8, 9, 12, 23, 24
# The buses an input's assign lamp routes it to: MON1 to MON4, DRUM, BAND and MAIN.
ASSIGN_BUSES = list(range(12, 19))


def lamp(s, y):
    """A click on strip s's lamp at height y (ON 491, assign 510, cue 518) or its fader (560)."""
    return f"click {strip_x(s) + 3} {y}"


def cue(s):
    return lamp(s, 518)


def on(s):
    return lamp(s, 491)


def select(s):
    return lamp(s, 560)


# The MONITORING popup's check boxes on the screen, by row and column (UTIL, Monitoring).
BOXES = {
    "priority input": (262, 124), "priority output": (342, 124), "master if no cue": (422, 124),
    "mono": (262, 194), "headphone select": (262, 264), "headphone cue": (342, 264),
    "send input": (262, 334), "solo": (262, 404), "solo follow": (342, 404), "solo in place": (262, 474),
}
# UTIL, Monitoring: the MONITORING popup opens; its OK button.
OPEN_MONITORING = ["click 160 31", "passes 2", "key Down Down Down Return", "passes 3"]
MONITORING_OK = "click 472 534"
PFL_AFL = "click 660 92"
MODE = "click 660 130"
CROSSFADE = "click 530 31"
# GRID menu items by their place: Link Channel, Relax Channel, Pan Screen.
GRID = {"link": 4, "relax": 6, "pan": 7}


def open_grid(name):
    return ["key Alt+G", "passes 2", "key " + " ".join(["Down"] * GRID[name]) + " Return", "passes 5"]


# A cell of the link grid (origin 20 150, cells 8 x 5, strip columns from column 7) and of the
# relax grid (origin x0 = (800 - 7n) / 2, 200, cells 7 x 10): a left click moves the cursor
# there, a right click acts on it.
def link_cell(column, row):
    return 20 + 8 * column + 4, 150 + 5 * row + 2


def relax_cell(column, row):
    x0 = (800 - 7 * len(PLAYED)) // 2
    return x0 + 7 * column + 3, 200 + 10 * row + 5


def act_on_cell(x, y):
    return [f"click {x} {y}", "passes 2", f"rclick {x} {y}", "passes 3"]


def turn(x, y, steps):
    button = "rclick" if steps > 0 else "click"
    out = []
    for _ in range(abs(steps)):
        out += [f"{button} {x} {y}", "passes 2"]
    return out


# The console builder (UTIL, Personal Console Builder): its grid at 131 340, cells 8 x 8, one
# column per fader and one row per kind (5 aux/group LEFT, 7 RIGHT); its OK.
def builder_cell(fader, row):
    return 131 + 8 * fader + 4, 340 + 8 * row + 4


BUILDER_OK = "click 529 577"

# The show of the play, laid out as an operator would: LEFT and RIGHT deployment faders on
# strips 23 and 24, each giving MON1 a mix of its side (OK to "CREATE DEPLOYMENT FADER"), the
# builder left by OK (OK to the question), then GTR and KEYS in link group 1 (every parameter
# follows every group in the rehearsal's show).
SHOW_SETUP = (["key Alt+C", "passes 10"]
              + act_on_cell(*builder_cell(LEFT, 5)) + ["key Return", "passes 2"]
              + act_on_cell(*builder_cell(MON1, 5))
              + act_on_cell(*builder_cell(RIGHT, 7)) + ["key Return", "passes 2"]
              + act_on_cell(*builder_cell(MON1, 7))
              + [BUILDER_OK, "passes 3", "key Return", "passes 10"]
              + open_grid("link")
              + act_on_cell(*link_cell(7 + PLAYED.index(GTR), 0))
              + act_on_cell(*link_cell(7 + PLAYED.index(KEYS), 0))
              + ["key Escape", "passes 5"])
# Then MON1 unmuted on each page (PAGE Save each), and talkback 1 routed into it at a level
# (its routing static, as the show has it: it stays when the talkback key is let go). On PAGE1
# MON2 is named SIDE (F3, the name typed over the old one), so that a recall between PAGE1 and
# another page changes a label of the surface's upper half; MON1, then KEYS are selected again
# as they stood.
MON2 = 13
RENAME_MON2 = [select(MON2), "passes 3", "key F3", "passes 3", "type SIDE", "key Return", "passes 3",
               select(MON1), "passes 3", select(KEYS), "passes 3"]
for page in range(3):
    SHOW_SETUP += ([on(MON1), "passes 3"] + (RENAME_MON2 if page == 0 else [])
                   + ["key Alt+W", "passes 10", "key PageDown", "passes 5"])
SHOW_SETUP += ["key PageUp", "passes 5", "key PageUp", "passes 5"]


# The TALKBACK popup stands while a talkback key is held: each strip's destination button (in
# the popup's strip row), the level and dim knobs, the PRE FADER and PRE MUTE boxes.
def talkback_button(s):
    return 62 + 28 * PLAYED.index(s), 368


TALKBACK_KNOBS = {"level": (645, 277), "dim": (714, 277)}
TALKBACK_BOXES = {"PRE FADER": (71, 289), "PRE MUTE": (186, 289)}


def holding(key, steps):
    return [f"sim surface fkey {key} down", "passes 5"] + steps + [f"sim surface fkey {key} up", "passes 3"]


SHOW_SETUP += holding(20, ["click %d %d" % talkback_button(MON1), "passes 3"]
                      + turn(*TALKBACK_KNOBS["level"], 12))

# The link's notice ("KAVI STATUS", a box of a second) comes about 3 s after every start and
# after the board comes back: a key or a click meanwhile is the box's, and lost (a FILE Save
# lost so left the page's name red before the quit, and a lost action made a seed play
# otherwise from one run to the next). What follows a start or the board's return waits it out.
LINK_CHANGED = "run python3 \"%s/differential_compare.py\" . --link-changed" % HERE
LINK_SETTLED = "run python3 \"%s/differential_compare.py\" . --link-settled" % HERE


def compare_py(*args):
    return "run python3 \"%s/differential_compare.py\" \"$SCENARIO_TREE\" %s" % (HERE, " ".join(args))


# The effect bay of the FX strip (its Effect tab, left for the Channel tab, as a new start shows
# it), the first insert's plug-in chosen from the end of its list (Stereon, the mid/side
# plug-in, is the second from the end), its window (a double click on the mini view; A/B,
# Hold, the MS GAIN knob, the close box).
FX = 11


BAY_FIRST_TAB = "click 218 290"


def effect_bay(steps):
    return [select(FX), "passes 10", "click 218 160", "passes 10"] + steps + [BAY_FIRST_TAB, "passes 5"]


def place(from_end):
    return ["click 317 91", "passes 10", "key End"] + ["key Up"] * from_end + ["key Return", "passes 20"]


def effect_window(steps):
    return effect_bay(["dclick 360 120", "passes 20"] + steps + ["click 437 12", "passes 10"])


EFFECT_AB = "click 157 52"
EFFECT_HOLD = "click 370 52"


def effect_knob(rnd):
    key = rnd.choice(["Up", "Down"])
    n = rnd.choice([1, 2, 3])
    return f"MS GAIN {n} {key}", ["click 220 133", "passes 5"] + [f"key {key}"] * n + ["passes 10"]


SHOW_SETUP += effect_bay(place(1))


def effect(rnd, state):
    """(kind, what, steps): a gesture on the FX strip's effect."""
    r = rnd.random()
    if r < 0.15:
        return "effect preset", *preset(rnd, state)
    r = (r - 0.15) / 0.85
    if r < 0.2:
        n = rnd.choice([1, 1, 2, 3])
        return "effect plug-in", f"effect: the plug-in {n} from the end of the list placed", effect_bay(place(n))
    if r < 0.45:
        what, steps = effect_knob(rnd)
        return "effect knob", f"effect: {what}", effect_window(steps)
    if r < 0.65:
        return "effect A/B", "effect: A/B", effect_window([EFFECT_AB, "passes 10"])
    if r < 0.8:
        # Hold keeps the window shown (a new start shows it again): let go before the window closes.
        what, steps = effect_knob(rnd)
        return "effect Hold", f"effect: Hold, {what}, Hold again", effect_window(
            [EFFECT_HOLD, "passes 10"] + steps + [EFFECT_HOLD, "passes 10"])
    # The board away (NO SYSTEM), the effect edited meanwhile, the board back: the console
    # sends everything again. An OFF LINE console drives no board, and the simulated one,
    # served only while it is driven, then answers no `sim board` step: the edit alone.
    what, steps = effect_knob(rnd)
    if state["off line"]:
        return "effect knob", f"effect: {what}", effect_window(steps)
    return "effect edit with the board away", f"effect: {what} while the board is away", (
        ["sim board present no", "passes 10"] + effect_window(steps)
        + ["sim board present yes", LINK_CHANGED, "passes 10", LINK_SETTLED])


# The effect window's preset buttons: SAVE and LOAD, each a file dialog (a name typed, Return).
EFFECT_SAVE = "click 221 52"
EFFECT_LOAD = "click 288 52"


def preset(rnd, state):
    """(what, steps): in one visit of the window (the plug-in a recall puts on the insert has
    presets of its own), a knob, the settings saved as a preset, another knob, the preset
    loaded again."""
    before, first = effect_knob(rnd)
    after, second = effect_knob(rnd)
    name = f"P{state['presets'] + 1}"
    state["presets"] += 1
    return f"effect: {before}, saved as preset {name}, {after}, {name} loaded", effect_window(
        first + [EFFECT_SAVE, "wait 300", f"type {name}", "key Return", "passes 10"] + second
        + [EFFECT_LOAD, "wait 300", f"type {name}", "key Return", "passes 10"])


# The strips a talkback key can speak into: those of a mix (an input's button is inactive).
TALKBACK_DESTINATIONS = [MON1, MON2, 14, 15, 16, 17, 18, 19, 20, LEFT, RIGHT]
# The surface's talkback level encoder (while a talkback popup stands).
TALKBACK_ENCODER = 25


def talkback(rnd, n):
    """(what, steps): a talkback key held, one change in its popup, the key let go. What it
    changes ends with the key (the destinations of a routing not static, the talkback rows),
    so it is judged by what the console shows and sends while the key is held: a probe before
    the change (h N a) and one after it (h N b)."""
    key = rnd.choice([20, 20, 21, 22])
    what = rnd.choice(["destination", "destination", "level", "level by the encoder", "dim", "PRE FADER",
                       "PRE MUTE"])
    if what == "destination":
        s = rnd.choice(TALKBACK_DESTINATIONS)
        change = ["click %d %d" % talkback_button(s), "passes 3"]
        what = f"destination {s}"
    elif what == "level by the encoder":
        steps = rnd.choice([-4, -1, 1, 4])
        change = [f"sim surface enc {TALKBACK_ENCODER} {steps}", "passes 5"]
        what = f"level by {steps} on the surface's encoder"
    elif what in TALKBACK_KNOBS:
        steps = rnd.choice([-4, -1, 1, 4])
        change = turn(*TALKBACK_KNOBS[what], steps)
        what = f"{what} by {steps}"
    else:
        change = ["click %d %d" % TALKBACK_BOXES[what], "passes 3"]
    return f"{TALKBACK_KEYS[key]}: {what}", holding(key, [f"PROBE h{n}a"] + change + [f"PROBE h{n}b"])


# The monitor levels: the level box of the monitoring panel is that of the source shown
# (MONITOR 1, 2, 3 or HEADPHONE). A monitor circuit key selects its circuit, or HEADPHONE when
# it is the one selected: MONITOR 2's key, then MONITOR 1's, leave MONITOR 1 whatever stood;
# then MONITOR 1's again gives HEADPHONE, MONITOR 2's gives MONITOR 2.
MONITOR_KEYS = {"MONITOR 1": 54, "MONITOR 2": 52}
MONITOR_LEVEL_BOX = (672, 71)
# The surface's encoders of the monitoring panel: the level of the source shown, the PFL/AFL
# level and the mode's level (the boxes below it).
MONITOR_ENCODERS = {"monitor": 2, "PFL/AFL": 0, "mode": 1}
CUE_LEVEL_BOXES = {"PFL/AFL": (672, 110), "mode": (672, 149)}


def press(k):
    return [f"sim surface fkey {k} down", "passes 2", f"sim surface fkey {k} up", "passes 3"]


def monitor_level(rnd):
    """(what, steps): a monitor level turned, by the screen's box or the surface's encoder."""
    steps = rnd.choice([-5, -2, -1, 1, 2, 5])
    by_encoder = rnd.random() < 0.5
    which = rnd.choice(["MONITOR 1", "MONITOR 2", "HEADPHONE", "HEADPHONE", "PFL/AFL", "mode"])
    if which in CUE_LEVEL_BOXES:
        if by_encoder:
            return f"{which} level by {steps} on the surface's encoder", [
                f"sim surface enc {MONITOR_ENCODERS[which]} {steps}", "passes 5"]
        return f"{which} level by {steps} on the screen", turn(*CUE_LEVEL_BOXES[which], steps)
    chosen = press(MONITOR_KEYS["MONITOR 2"]) + press(MONITOR_KEYS["MONITOR 1"])
    if which != "MONITOR 1":
        chosen += press(MONITOR_KEYS["MONITOR 1" if which == "HEADPHONE" else "MONITOR 2"])
    if by_encoder:
        return f"{which} level by {steps} on the surface's encoder", chosen + [
            f"sim surface enc {MONITOR_ENCODERS['monitor']} {steps}", "passes 5"]
    return f"{which} level by {steps} on the screen", chosen + turn(*MONITOR_LEVEL_BOX, steps)

# One round per monitoring mode before the random actions: (what, steps), each ending in a
# comparison. The show starts with the PFL/AFL button on PFL and the mode on APL; the mode
# goes on from APL to PFL and from PFL to AFL without a question. The cue goes on first, then
# the recall and the mute (and a level), which a stale monitor row would miss. The first round
# then turns solo in place on and cues and mutes one more input (switching solo in place
# resends everything; its comparison checks the board against a resend of everything). The PFL
# round puts GTR's EQ in and turns a gain after its recall (processing changed alone), and ends
# with talkback 1 held, PRE FADER and PRE MUTE ticked (else it follows MON1's fader and mute,
# silent on PAGE1), its level turned: its row must follow while the key is held (letting it go
# silences the row, and a board coming back is not served while the popup stands). The AFL
# mode's round takes the inputs' cues off first: an input cued keeps every cued mix off the
# monitors. During a crossfade a click does nothing: there the mute comes before the recall,
# which fades PAGE3 in over 3 s.
MAIN = 18
# On an input's channel panel: the EQUALIZER header (a click puts the EQ in or out: while it is
# out, its gains are not sent) and the second band's gain knob.
EQ_IN = "click 500 130"
EQ_GAIN_2 = (468, 292)
SOLO_IN_PLACE_ON = OPEN_MONITORING + ["click %d %d" % BOXES["solo in place"], "passes 3", "key Return", "passes 2",
                                      MONITORING_OK, "passes 3"]


# After a fader move: until the console has taken the fader frames that show it (it skips the
# two after its motor targets).
FADERS_TAKEN = "run python3 \"%s/differential_compare.py\" \"$SCENARIO_TREE\" --faders-taken" % HERE


def against_a_resend(tag):
    """The board as it stands against what the console sends when the board comes back (a
    resend of everything): a change the console worked out but never sent shows here."""
    return [compare_py(tag, "--keep"), "sim board present no", "passes 10", "sim board present yes", LINK_CHANGED,
            compare_py(tag, "--resent"), LINK_SETTLED]


def fader_to(f, raw):
    return [f"sim surface touch {f} on", f"sim surface fader {f} {raw}", "passes 3", f"sim surface touch {f} off",
            FADERS_TAKEN, "passes 3"]


ROUNDS = [
    ("AFL button: KICK cued, PAGE2 recalled, KICK muted; solo in place on, SNARE cued and muted",
     [PFL_AFL, "passes 3", cue(0), "passes 3", "key PageDown", "passes 5", on(0), "passes 3"] + SOLO_IN_PLACE_ON
     + [cue(1), "passes 5", on(1), "passes 3"]),
    ("PFL: GTR cued, PAGE1 recalled, GTR (and KEYS, linked) muted, its EQ put in and its second band's gain two "
     "steps up, the PFL level two steps up; talkback 1 held, PRE FADER and PRE MUTE ticked, its level four steps "
     "down",
     [PFL_AFL, "passes 3", MODE, "passes 3", cue(GTR), "passes 3", "key PageUp", "passes 5", on(GTR), "passes 3",
      select(GTR), "passes 3", EQ_IN, "passes 3"] + turn(*EQ_GAIN_2, 2) + turn(672, 110, 2) + ["passes 3"]
     + holding(20, ["click %d %d" % TALKBACK_BOXES["PRE FADER"], "passes 3", "click %d %d" % TALKBACK_BOXES["PRE MUTE"],
                    "passes 3", "sim board dump", "keep talkback"] + turn(*TALKBACK_KNOBS["level"], -4)
               + ["sim board dump", 'await reply lines "row 104 " changed since talkback within 3000'])),
    ("AFL mode: SNARE's and GTR's cues off, MON1 selected, its LEFT side and MAIN cued, PAGE2 recalled, the "
     "LEFT side muted, MON1's fader moved, MAIN's fader moved",
     [MODE, "passes 3", cue(1), "passes 3", cue(GTR), "passes 3", select(MON1), "passes 3", cue(LEFT), "passes 3",
      cue(MAIN), "passes 3", "key PageDown", "passes 5", on(LEFT), "passes 3"] + fader_to(MON1, 150)
     # Moved untouched: touched, the fader took MAIN's cue off.
     + [f"sim surface fader {MAIN} 150", "passes 3", FADERS_TAKEN, "passes 3"]),
    ("crossfade on, AFL button and mode: BASS cued and muted, PAGE3 faded in",
     [CROSSFADE, "passes 3", PFL_AFL, "passes 3", cue(7), "passes 3", on(7), "passes 3", "key PageDown",
      "passes 5"]),
]

# Function keys of the surface (its layout 1, the system setup's default), pressed and let go
# as an operator does. Among the rest come the monitor keys, COPY, PASTE, the link and relax
# screens, PAGE Save and OFF LINE; not those that leave the mix screen for another (the Kavi
# and DIO screens, the patch screens held, automation, FILE Edit, PAGE Load and OVERRAM, which
# come with the pages' gestures).
FKEYS = {49: "PFL/AFL", 48: "monitor mode", 50: "COPY", 58: "PASTE", 53: "MONITORING", 56: "SOLO",
         59: "OFF LINE", 29: "relax screen", 25: "link screen", 61: "PAGE Save", 62: "ESC", 43: "ENTER",
         41: "PAGE Goto", 24: "pan screen"}
CIRCUIT_KEYS = {51: "monitor circuit 3", 52: "monitor circuit 2", 54: "monitor circuit 1"}
TALKBACK_KEYS = {20: "talkback 1", 21: "talkback 2", 22: "talkback 3"}  # they open a popup of their own
LEAVE_THE_SCREEN = {27, 28, 30, 32, 34, 36, 42, 46, 60}
OTHER_FKEYS = [k for k in range(64) if k not in set(FKEYS) | set(CIRCUIT_KEYS) | set(TALKBACK_KEYS) | LEAVE_THE_SCREEN]
OFF_LINE = 59
# The keys that change what is compared each time: the monitor buttons and OFF LINE. The others
# open a screen or a box the operator leaves at once, clear cues that may not be there (SOLO),
# save a page that may not be modified, or belong to a panel that may not be shown: they may
# change nothing by design, and stand outside the census's rule (census()).
FKEYS_THAT_CHANGE = {48, 49, 59}
# The keys that open a screen or a box over the mix screen, which then takes the next click:
# the pan, link and relax screens, PAGE Goto's box, the MONITORING and PASTE popups, the
# dynamics' FLAT box (14), the input test popup (16), the REQUEST popup (17), the delay's
# question (3) and the monitor mode's from AFL (48: "Switch APL mode and clear all cue", which
# else stood until a later Return answered it; seed 2222's next F2 cleared the cues so). The
# operator leaves each by Escape right after, as it opened it (COPY's and PAGE Save's boxes go
# by themselves).
OPEN_A_SCREEN = {3, 14, 16, 17, 24, 25, 29, 41, 48, 53, 58}


def fkey(k):
    steps = [f"sim surface fkey {k} down", "passes 2", f"sim surface fkey {k} up", "passes 3"]
    return steps + (["key Escape", "passes 3"] if k in OPEN_A_SCREEN else [])


# Knobs of the mix screen's channel panels: input gain, the dynamics panel's five, the EQ's
# twelve (four bands of Q, frequency and gain), the monitoring panel's level boxes. A knob
# turns by clicks on it: a left click one step down, a right click one step up.
KNOBS = ([("gain", 168, 229)] + [("dynamics", x, y) for x, y in ((265, 168), (331, 168), (265, 230), (331, 230),
                                                                 (331, 292))]
         + [("EQ", x, y) for x in (400, 468, 536, 604) for y in (168, 230, 292)]
         + [("monitor level", 672, y) for y in (71, 110, 149)])


# The insert popup's rows in the rehearsal's show (VOX and BASS use the first two inserts).
INSERT_ROWS = ["No Insert", "VOXCOMP", "BASSCOMP", "GTRVERB", "KEYSCHOR"]

# Pages: F2 inserts a copy of the current page after it under a name asked for, and recalls it;
# a name a page of the show holds is refused ("Page NAME already exists", its OK answered).
def new_page_name(state):
    name = f"NEW{len(state['pages']) - 2}"
    state["pages"].append(name)
    return name


def insert_page(name):
    return ["key F2", "passes 3", f"type {name}", "key Return", "passes 10"]


# UTIL, Overram: its pages list (rows of 15 from 87, a right click marks one), UNSELECT ALL,
# a strip's button, Fader Level among the preferences, OVERRAM (back to the mix screen).
OPEN_OVERRAM = ["click 158 31", "wait 300", "click 180 128", "passes 20"]


def overram_row(k):
    return f"rclick 600 {87 + 15 * k}"


def overram_strip(s, tag):
    """A click on strip s's button, which must light (a click beside it leaves OVERRAM nothing
    to write, which the pages' comparison cannot see where the marked page already holds the
    level): the screen spreads the strips below 80 alone, as the paste screen does, each button
    drawn 7 pixels wide from 1 pixel left of the strip, taking a click from the strip to 5 right."""
    x = strip_x(s, PLAYED)
    return [f"shot {tag}-strip", f"click {x + 3} 527", "passes 2",
            f"expect screen {x - 1} 519 7 16 changed since {tag}-strip"]


def page_copy(state, held=None):
    """(kind, what, steps): F2's copy of the page on air, recalled: compared with its source by
    what the console sends (copies()) and by its file (name and cues apart), the source's file
    left as it was. With `held`, first under a name the show holds (refused, its OK answered)."""
    name = new_page_name(state)
    refused = [] if held is None else insert_page(held) + ["key Return", "passes 5"]
    what = f"page inserted as {held} (refused), then as {name}" if held else f"page inserted as {name}"
    return "page insert", what, copy_checked(f"f{state['n']}", [f"PROBE s{state['n']}"] + refused + insert_page(name),
                                             [("--page-copy", "F2", "air", name), ("--untouched", "air")])


# BANK Load's popup: SELECT ALL (every section of the bank loaded) and OK.
BANK_SELECT_ALL = "click 505 351"
BANK_LOAD_OK = "click 481 484"


# The sections of an input's processing on its channel panel, each turned by steps: the dynamics
# panel's first knob in the gate's view (as a new start shows it, --views) and in the
# compressor's (the function key 11 switches the view), the low cut's frequency and the delay's
# first box (step boxes), the input gain, the EQ's Q or frequency (two rows of knobs) and gain.
def shown_gate():
    return compare_py("views", "--views")


def bank_section(name, steps):
    if name == "gate":
        return [shown_gate()] + turn(265, 168, steps)
    if name == "compressor":
        return [shown_gate()] + press(11) + turn(265, 168, steps) + press(11)
    at = {"low cut": (147, 152), "delay": (147, 77), "gain": (168, 229), "EQ Q": (400, 168),
          "EQ frequency": (536, 230), "EQ gain": (468, 292)}[name]
    return turn(*at, steps)


BANK_SECTIONS = ["gate", "compressor", "low cut", "delay", "gain", "EQ Q", "EQ frequency", "EQ gain"]


def bank_load(rnd, state, sections=None):
    """(kind, what, steps): an input's processing saved as a bank, a section turned (or each of
    `sections`), the bank loaded again with every section: the input is back as it was saved
    (copies()), and the page's other strips as they stood (the show's files)."""
    # Inputs out of the link group: a bank loads the input selected alone.
    channel = rnd.choice([0, 1, 7, 10])
    steps = rnd.choice([-3, -1, 2])
    sections = sections or [rnd.choice(BANK_SECTIONS)]
    turned = []
    for name in sections:
        turned += bank_section(name, steps)
    n = state["n"]
    return "BANK Load", f"BANK Save of strip {channel}, its {', '.join(sections)} by {steps}, BANK Load", (
        [select(channel), "passes 3", "key Alt+K", "key Down Return", "passes 5", "key Return", "passes 5",
         # A bank of the name stands: its overwrite is answered; else the Return does nothing.
         "key Return", "passes 5", "key Escape", "passes 3", f"PROBE s{n}"] + turned + [f"PROBE h{n}a"]
        + copy_checked(f"f{n}", ["key Alt+K", "key Down Down Return", "passes 10", BANK_SELECT_ALL, "passes 3",
                                 BANK_LOAD_OK, "passes 10"], [("--untouched", "air", channel)]))


# FLAT (the function key 14 on an input's panel): its GATE, COMPRESSOR and P EQU boxes ticked by
# the function keys 10, 13 and 15, then OK.
FLAT_KEYS = {"GATE": 10, "COMPRESSOR": 13, "P EQU": 15}


def flat(state, channel, boxes):
    """(kind, what, steps): the input's EQ gain turned, then FLAT of the boxes: the page's other
    strips stay as they stood (the show's files)."""
    act = press(14)
    for b in boxes:
        act += press(FLAT_KEYS[b])
    return "FLAT", f"strip {channel}'s EQ gain up 2, FLAT of {', '.join(boxes)}", (
        [select(channel), "passes 3"] + turn(468, 292, 2)
        + copy_checked(f"f{state['n']}", act + ["key Return", "passes 5"], [("--untouched", "air", channel)]))


def recall_checked(tag, steps, fade):
    """A recall's steps, the show saved before it and after its fade (with the crossfade on, the
    longest fade time of the show's pages waited out: a fade the board does not hear passes a
    hold-still unseen, and the show saved during it names the page left): the page now on air
    holds what it stored, but for each strip's relaxed items, which keep what the page left
    held."""
    return (FILE_SAVE + [data_py(tag, "--snapshot")] + steps + ([compare_py(tag, "--faded")] if fade else [])
            + [compare_py(tag, "--still")] + FILE_SAVE + [data_py(tag, "--recall")])


# ---- copies of pages and strips, compared with their source as the show's files hold them ----

def data_py(*args):
    """The check of differential_compare.py on the show's folder in the data folder."""
    return "run python3 \"%s/differential_compare.py\" \"$SCENARIO_DATA/REHEARSE\" %s" % (
        HERE, " ".join(f'"{a}"' for a in args))


# FILE Save from the mix screen: every page's file as the console holds it.
FILE_SAVE = ["key Alt+F", "key Down Return", "passes 10"]


def copy_checked(tag, act, checks, save_before=True):
    """The show saved and kept before the act (an act that reads its source from the disk
    needs no save), saved again after it, then each check run."""
    return ((FILE_SAVE if save_before else []) + [data_py(tag, "--snapshot")] + act + FILE_SAVE
            + [data_py(tag, *c) for c in checks])


# The play list (F4): a page's row k at 110 + 17 k; a right click there opens its menu, whose
# item i stands 17 (i + 1) below the row: GOTO 1, COPY 6, PASTE CLIPBOARD 7, INSERT CLIPBOARD 8.
PLAYLIST_GOTO, PLAYLIST_COPY, PLAYLIST_PASTE, PLAYLIST_INSERT = 1, 6, 7, 8


def playlist_menu(row, item):
    y = 110 + 17 * row
    return [f"rclick 300 {y}", "passes 5", f"click 340 {y + 17 * (item + 1) + 1}", "passes 5"]


def playlist_paste(on_air, source, target):
    """(what, steps, check) in the play list: a row recalled by GOTO, another's page copied and
    pasted on a third (not the page on air, which stays as recalled until it is recalled
    again): the third keeps its name, program and time code."""
    return (f"GOTO row {on_air}, COPY row {source}, PASTE CLIPBOARD on row {target}",
            playlist_menu(on_air, PLAYLIST_GOTO) + playlist_menu(source, PLAYLIST_COPY)
            + playlist_menu(target, PLAYLIST_PASTE),
            ("--page-copy", "play list PASTE CLIPBOARD", f"row:{source}", f"row:{target}"))


def playlist_insert(source, after, name):
    """(what, steps, check) in the play list: a row's page copied and inserted after another
    under a name asked for (the clipboard's is the source's, taken): no program, no time code."""
    return (f"COPY row {source}, INSERT CLIPBOARD after row {after} as {name}",
            playlist_menu(source, PLAYLIST_COPY) + playlist_menu(after, PLAYLIST_INSERT)
            + [f"type {name}", "key Return", "passes 10"],
            ("--page-copy", "play list INSERT CLIPBOARD", f"row:{source}", name))


def in_the_playlist(tag, kind, acts):
    """(kind, what, steps): the acts of one visit of the play list, each checked."""
    steps = ["key F4", "passes 20"]
    for _, s, _ in acts:
        steps += s
    return kind, "play list: " + "; ".join(a[0] for a in acts), copy_checked(
        tag, steps + ["key F4", "passes 10"], [a[2] for a in acts])


# EDIT (Alt+E): PAGES ON DISK (row k at 127 + 15 k, x 230), PAGES ON RAM (x 480), INSERT and
# INSERT AS; back to the mix screen by Escape. The disk's pages all stand in the show, so
# INSERT asks a name too.
EDIT_BUTTONS = {"EDIT INSERT": "click 370 209", "EDIT INSERT AS": "click 370 244"}


def edit_inserts(tag, inserts):
    """(kind, what, steps): in one visit of EDIT, each insert (its kind, the page's row in PAGES
    ON DISK, its name there or None, the row of PAGES ON RAM it follows, its name): a page read
    from its file, which is its source as it stands."""
    steps, checks, what = ["key Alt+E", "passes 20"], [], []
    for kind, disk, source, after, name in inserts:
        steps += [f"click 230 {127 + 15 * disk}", f"click 480 {127 + 15 * after}", EDIT_BUTTONS[kind], "passes 10",
                  f"type {name}", "key Return", "passes 10"]
        checks.append(("--page-copy", kind, source or f"disk:{disk}", name))
        what.append(f"{kind}: the page {disk} down PAGES ON DISK{' (' + source + ')' if source else ''} after row "
                    f"{after}, as {name}")
    return inserts[0][0], "; ".join(what), copy_checked(
        tag, steps + ["key Escape", "passes 5"], checks, save_before=False)


# The paste screen (Ctrl+C copies the selected strip, Ctrl+V opens the screen): a strip's mark,
# each option's box by its index in the options record, at its column (x 260 or 420) and row
# (y 105 + 28 k); UNSELECT ALL and PASTE. Played on inputs out of the link group, without the
# options that write the routing (Patch, Deployment, Routing, Pan, Send Level) or the insert
# (the show's two inserts are VOX's and BASS's own).
PASTE_BOXES = {0: (260, 2), 1: (260, 3), 2: (260, 4), 3: (260, 5), 7: (260, 6), 9: (260, 7), 10: (260, 8),
               11: (260, 9), 8: (420, 0), 6: (420, 2), 5: (420, 3), 12: (420, 4), 13: (420, 5)}
PASTE_UNSELECT_ALL = "click 470 411"
PASTE_OK = "click 547 572"
INPUTS_ALONE = [0, 1, 2, 3, 4, 5, 6, 7, 10]


def paste_mark(s):
    """The paste screen spreads the 25 strips of the play's show alone (not the monitor
    followers) as the mix screen spreads its strips."""
    return f"click {strip_x(s, PLAYED) + 3} 511"


def channel_paste(tag, source, target, ticked, change):
    """(kind, what, steps): the source's processing changed (so that it differs), the strip
    copied and pasted on another with the options ticked: the target takes what they copy and
    keeps the rest."""
    boxes = []
    for o in sorted(ticked):
        x, row = PASTE_BOXES[o]
        boxes += [f"click {x + 5} {105 + 28 * row + 6}", "passes 2"]
    what, steps = change
    return "channel paste", (f"channel paste: strip {source} ({what}) on strip {target}, options "
                             f"{', '.join(map(str, sorted(ticked)))}"), (
        [select(source), "passes 3"] + steps + copy_checked(
            tag, ["key Ctrl+C", "key Ctrl+V", "passes 5", paste_mark(target), "passes 2", PASTE_UNSELECT_ALL,
                  "passes 2"] + boxes + [PASTE_OK, "passes 10"],
            [("--channel-paste", source, target, ",".join(map(str, sorted(ticked)))), ("--untouched", "air", target)]))


def processing_change(rnd):
    """(what, steps): a knob of an input's panel (selected) turned: gain, dynamics or EQ."""
    name, x, y = rnd.choice(KNOBS[:-3])
    steps = rnd.choice([-3, -1, 2, 4])
    return f"its {name} knob at {x} {y} by {steps}", turn(x, y, steps)


def copy_gesture(rnd, state, kind):
    tag = f"f{state['n']}"
    if kind == "play list":
        if rnd.random() < 0.5:
            return in_the_playlist(tag, "play list PASTE CLIPBOARD", [playlist_paste(*rnd.sample(range(3), 3))])
        return in_the_playlist(tag, "play list INSERT CLIPBOARD",
                               [playlist_insert(rnd.randrange(3), rnd.randrange(3), new_page_name(state))])
    if kind == "EDIT":
        return edit_inserts(tag, [(rnd.choice(sorted(EDIT_BUTTONS)), rnd.randrange(3), None, rnd.randrange(3),
                                   new_page_name(state))])
    source, target = rnd.sample(INPUTS_ALONE, 2)
    ticked = set(rnd.sample(sorted(PASTE_BOXES), rnd.randint(1, 5)))
    return channel_paste(tag, source, target, ticked, processing_change(rnd))


def overram(state, row, s, name, level):
    """(kind, what, steps): OVERRAM of strip s's fader level onto the page of row `row`, a page
    inserted meanwhile: the page marked takes the level of the page on air, the others stay as
    they stood, the new page is a copy of the page on air (the show's files)."""
    return "OVERRAM after an insert", f"OVERRAM: row {row} marked, strip {s}'s fader level, {name} inserted", (
        copy_checked(f"f{state['n']}", OPEN_OVERRAM + ["click 605 428", overram_row(row)]
                     + overram_strip(s, f"f{state['n']}") + level + ["passes 5"] + insert_page(name)
                     + ["click 550 572", "passes 20"],
                     [("--overram", row, s), ("--page-copy", "F2", "air", name)]))


# The programs the show's pages answer (PAGE1 to PAGE3; a copy or an insert has none, and a
# paste keeps the row's own): one of them brings an OFF LINE console on line.
PAGE_PROGRAMS = {1, 2, 3}


def program_sent(state, p):
    """Program p sent: an OFF LINE console comes on line when a page answers it."""
    state["off line"] = state["off line"] and p not in PAGE_PROGRAMS


def page_gesture(rnd, state):
    """(kind, what, steps): a gesture on the show's pages."""
    r = rnd.random()
    if r < 0.25:
        return page_copy(state, rnd.choice(state["pages"]))
    if r < 0.37:
        down = rnd.randrange(3)
        return "PAGE Load", f"PAGE Load, the page {down} down the list", (
            ["key Alt+L", "passes 10"] + ["key Down"] * down + ["key Return", "passes 20", "key Escape"])
    if r < 0.45:
        return copy_gesture(rnd, state, "play list" if r < 0.41 else "EDIT")
    if r < 0.65:
        # The recall comes while F2's name box stands: the copy is still of the page F2 was
        # opened on (s N, taken before it), and the console goes on to the copy at the answer.
        # OFF LINE a page's program brings the console on line: the board, silent when s N would
        # be taken, plays the copy after it, so the act is compared at the next comparison alone.
        p = rnd.randrange(4)
        name = new_page_name(state)
        n = state['n']
        source = [] if state["off line"] else [f"PROBE s{n}"]
        program_sent(state, p)
        return "recall under a question", f"MIDI program {p} while F2 asks a name, then {name}", (
            source + ["key F2", "passes 3", f"sim midi pc 1 {p}", "passes 10", f"type {name}", "key Return",
                      "passes 10"])
    if r < 0.72:
        return bank_load(rnd, state)
    if r < 0.78:
        row = rnd.randrange(3)
        s = rnd.choice(PLAYED[:12])
        name = new_page_name(state)
        # The preferences stay as the last OVERRAM left them.
        level = [] if state["overram level"] else ["click 302 246"]
        state["overram level"] = True
        return overram(state, row, s, name, level)
    if r < 0.82:
        return copy_gesture(rnd, state, "channel")
    if r < 0.85:
        return flat(state, rnd.choice(INPUTS_ALONE), rnd.sample(sorted(FLAT_KEYS), rnd.randint(1, 3)))
    # BANK Save on the selected strip while a recall fades in (its name box answered).
    key = rnd.choice(["PageDown", "PageUp"])
    return "BANK Save during a fade", f"recall by {key}, BANK Save during its fade", (
        [f"key {key}", "wait 500", "key Alt+K", "key Down Return", "passes 5", "key Return", "passes 5",
         "key Escape"])


# UTIL > Lock, "Outputs locked", OK, the password twice; UTIL > Unlock, the password.
LOCK_OUTPUTS = ["click 158 31", "wait 300", "click 178 193", "passes 10", "click 276 267", "passes 5", "click 465 364",
                "passes 10", "type abc1", "key Return", "passes 10", "type abc1", "key Return", "passes 10"]
UNLOCK_OUTPUTS = ["click 158 31", "wait 300", "click 178 193", "passes 10", "type abc1", "key Return", "passes 10"]
# The show's MIDI mute entry 0 (sent and received, the show file's keys 70 and 71 at 24398):
# KICK and BASS (their cells of the entry at 32802).
MIDI_MUTE_STRIPS = [0, 7]
# Fader starts on (the show file's key 66 at 5277), KICK the only member of entry RE01 (its
# cell at 13678), whose closed message is "noteon 1 0 64"; PAGE2 holds KICK at -inf (its level
# at 71278 + 8), so that the fade into it closes the start once the mixed level comes down.
MIDI_MUTES = ('run python3 "%s/data/set_page_fields.py" "$SCENARIO_DATA/REHEARSE/REHEARSE.CFG" u8:24398=1 u8:24399=1 '
              % HERE + " ".join(f"u8:{32802 + s}=1" for s in MIDI_MUTE_STRIPS) + " u8:5277=1 u8:13678=1")
KICK_SILENT_ON_PAGE2 = ('run python3 "%s/data/set_page_fields.py" "$SCENARIO_DATA/REHEARSE/PAGE2.PGE" i16:71286=-960'
                        % HERE)
FADER_START_CLOSED = "noteon 1 0 64"
# The status bar's MTC field: NO MTC, MTC PLAY, MTC REC, back to NO MTC, a click each.
MTC_FIELD = "click 449 26"


def time_code_piece(tag):
    """(kind, what, steps): on PAGE1 (cue 01.00.00.00), MTC PLAY, the code run from 2 s before
    PAGE2's cue (01.00.30.00): the landing recalls nothing (PAGE1's is the cue before), the
    board holds PAGE1 until the code crosses PAGE2's cue, which recalls PAGE2 as its file holds
    it; PAGE1 taken back by hand while the code runs on crosses no cue and stays. The code
    stopped, NO MTC again, as the seed's actions expect."""
    return "time code over a cue", "time code run from 2 s before PAGE2's cue, then PAGE1 by hand", (
        [MTC_FIELD, "passes 3"] + FILE_SAVE
        + [data_py(tag, "--snapshot"), "sim board dump", f"keep {tag}", "sim midi mtc run 01.00.28.00", "passes 3",
           "sim board dump", f'expect reply lines "row " unchanged since {tag}',
           # A second on the clock (unscaled), the cue still ahead.
           "run sleep 1", "sim board dump",
           f'expect reply lines "row " unchanged since {tag}',
           f'await reply lines "row " changed since {tag} within 5000', compare_py(tag, "--faded"),
           compare_py(tag, "--still")] + FILE_SAVE + [data_py(tag, "--recall"), data_py(tag, "--on-air", "PAGE2")]
        + ["sim midi pc 1 1", "passes 5", compare_py(tag, "--still"), "passes 20", "sim board dump",
           f'expect reply lines "row " unchanged since {tag}', "sim midi mtc stop", "passes 3", MTC_FIELD, "passes 3",
           MTC_FIELD, "passes 3"])


def fader_start_piece(tag):
    """(kind, what, steps): from PAGE1 (KICK open) PAGE2 faded in (3 s, KICK at -inf there), a
    MIDI mute of KICK and BASS received during the fade: the start's closed message waits until
    the mixed level has come down (none at the fade's first passes, one by its end), the mute
    acts on the fade's target (no "all open" sent back at its end, PAGE2 holds both muted);
    then PAGE3 faded in again, as the rounds left it."""
    return "fader start through a fade", "PAGE2 faded in over KICK's fader start, its MIDI mute during the fade", (
        [data_py(tag, "--snapshot"), "sim midi dump", f"keep {tag}", "sim midi pc 1 2", "passes 3", "sim midi dump",
         f'expect reply lines "{FADER_START_CLOSED}" unchanged since {tag}', "sim midi cc 1 0 0", "passes 3",
         "sim midi dump", f'expect reply lines "{FADER_START_CLOSED}" unchanged since {tag}',
         f'await reply lines "{FADER_START_CLOSED}" changed since {tag} within 10000',
         compare_py(tag, "--still"), "passes 20", "sim midi dump", f'expect reply lines "cc 1 0 127" unchanged since {tag}']
        + FILE_SAVE + [data_py(tag, "--muted", "air", ",".join(map(str, MIDI_MUTE_STRIPS))),
                       data_py(tag, "--on-air", "PAGE2"), "sim midi pc 1 3", "passes 5", compare_py(tag, "--faded"),
                       compare_py(tag, "--still")])


def set_pieces(n, state):
    """(kind, what, steps) of each set piece, numbered from n + 1: PAGE1 recalled, a time-code
    run over PAGE2's cue (time_code_piece()), fader starts and a MIDI mute through a fade
    (fader_start_piece()), F2's copy, BANK Load (every
    section turned), the channel paste, FLAT, EDIT's INSERT and INSERT AS, the play list's PASTE
    CLIPBOARD and INSERT CLIPBOARD, a MIDI controller mute, the outputs lock with F2's copy and
    a recall under it, OVERRAM, the levels of HEADPHONE and MONITOR 2, by the surface's encoder
    and the screen's box, and talkback's level by its encoder, which a seed of a few actions
    may not play. The levels come last: a recall between them and the comparison would send
    the monitor pair again, and a level the console left unsent would pass unseen."""
    pieces = []

    def piece(make):
        state["n"] = n + len(pieces) + 1
        pieces.append(make())
        return state["n"]

    # PAGE1 recalled by its program (no fade into it), from PAGE3 where the rounds left it.
    piece(lambda: ("page recall", "MIDI program 1", recall_checked(f"r{state['n']}", ["sim midi pc 1 1", "passes 5"],
                                                                 True)))
    piece(lambda: time_code_piece(f"t{state['n']}"))
    piece(lambda: fader_start_piece(f"t{state['n']}"))
    piece(lambda: page_copy(state))
    piece(lambda: bank_load(random.Random(n), state, BANK_SECTIONS))
    # The copies, each compared with its source as the show's files held it (their names stay
    # out of state["pages"], which the seed's own inserts draw from). On NEW1, on air: KICK's
    # fader moved (HATS, beside SNARE, keeps its own) and its second EQ band turned, KICK pasted
    # on SNARE with its gain, gate, mute and fader level (the EQ not ticked); SNARE's EQ gain
    # turned and flattened. EDIT: PAGE1 (second down PAGES
    # ON DISK, after NEW1) inserted after NEW1, then PAGE3 (fifth, after EDITED) inserted as
    # another. The play list: PAGE1 recalled, PAGE3's page pasted on PAGE2's row (programs 3
    # and 2), PAGE1's inserted after PAGE3.
    piece(lambda: channel_paste(f"f{state['n']}", 0, 1, {1, 9, 12, 13},
                                ("its fader to 200, its EQ gain at 468 292 by 4",
                                 fader_to(0, 200) + [select(0), "passes 3"] + turn(468, 292, 4))))
    piece(lambda: flat(state, 1, ["GATE", "P EQU"]))
    piece(lambda: edit_inserts(f"f{state['n']}", [("EDIT INSERT", 1, "PAGE1", 3, "EDITED"),
                                                  ("EDIT INSERT AS", 4, "PAGE3", 3, "EDITAS")]))
    piece(lambda: in_the_playlist(f"f{state['n']}", "play list PASTE CLIPBOARD",
                                  [playlist_paste(0, 2, 1), playlist_insert(0, 2, "CLIPPED")]))
    # On PAGE1: the MIDI mute entry's controller mutes its strips on the page on air.
    piece(lambda: ("MIDI controller mute", "MIDI mute entry 0 (KICK, BASS) by its controller",
                   ["sim midi cc 1 0 0", "passes 10"] + FILE_SAVE
                   + [data_py(f"f{state['n']}", "--muted", "air", ",".join(map(str, MIDI_MUTE_STRIPS)))]))
    # The outputs locked: F2's copy takes the page's own outputs (by its file), a recall keeps
    # the strips as the page stored them; then unlocked, before the seed's actions.
    piece(lambda: ("outputs lock", "outputs locked", LOCK_OUTPUTS))
    piece(lambda: page_copy(state))
    piece(lambda: ("page recall", "recall by PageDown under the outputs lock",
                   recall_checked(f"r{state['n']}", ["key PageDown", "passes 5"], True) + UNLOCK_OUTPUTS))
    # OVERRAM of KICK's fader level onto the first row's page.
    level = [] if state["overram level"] else ["click 302 246"]
    state["overram level"] = True
    piece(lambda: overram(state, 0, 0, new_page_name(state), level))
    piece(lambda: ("monitor level", "HEADPHONE level by 5 on the surface's encoder",
                   press(MONITOR_KEYS["MONITOR 2"]) + press(MONITOR_KEYS["MONITOR 1"]) * 2
                   + [f"sim surface enc {MONITOR_ENCODERS['monitor']} 5", "passes 5"]))
    piece(lambda: ("monitor level", "MONITOR 2 level by -2 on the screen",
                   press(MONITOR_KEYS["MONITOR 1"]) + press(MONITOR_KEYS["MONITOR 2"])
                   + turn(*MONITOR_LEVEL_BOX, -2)))
    piece(lambda: ("talkback", "talkback 1: level by -4 on the surface's encoder",
                   holding(20, [f"PROBE h{state['n']}a", f"sim surface enc {TALKBACK_ENCODER} -4", "passes 5",
                                f"PROBE h{state['n']}b"])))
    return pieces


def time_code(rnd):
    return f"{rnd.randrange(2):02d}.{rnd.randrange(60):02d}.{rnd.randrange(60):02d}.{rnd.randrange(25):02d}"


def strip_of(rnd):
    # The stereo pairs come up as often as the rest together.
    return rnd.choice(PLAYED) if rnd.random() < 0.5 else rnd.choice([GTR, KEYS, LEFT, RIGHT])


# The MONITORING popup's boxes that set one value of a row (HEADPHONE's Select and Cue): a click
# on the one that holds changes nothing. The others toggle what they show at each click.
HEADPHONE_BOXES = {"headphone select": "select", "headphone cue": "cue"}


def monitoring_popup(rnd, state):
    """(kind, what, steps): one or two of the popup's boxes clicked, then OK. Each click is judged
    where it is played, in the popup (h N a before the clicks, h N b after them): a click that
    must change what the popup shows (a box toggled, a value set that the row does not hold)
    is kind "monitoring popup", checked to have changed it (must_change()); one that may change
    nothing (mono, refused in APL mode; solo in place answered by Escape; a row's two values
    clicked in turn; a value the row holds) is outside the census's rule."""
    names = rnd.sample(sorted(BOXES), rnd.randint(1, 2))
    n = state["n"]
    steps = list(OPEN_MONITORING) + [f"PROBE h{n}a"]
    if "mono" in names:
        # In APL mode mono is refused by a box: a Return answers it, or else takes the
        # popup's OK, and an Escape closes what is left (the popup, or nothing). No other box
        # follows it, or its click would land on the box.
        steps += [f"click {BOXES['mono'][0]} {BOXES['mono'][1]}", "passes 3", "key Return", "passes 3", "key Escape"]
        return "monitoring popup that may change nothing", "monitoring: mono", steps
    must = True
    if len({HEADPHONE_BOXES.get(b, b) for b in names} & {"select", "cue"}) == 2 or (
            {"priority input", "priority output"} <= set(names)):
        must = False
    for b in names:
        x, y = BOXES[b]
        steps += [f"click {x} {y}", "passes 3"]
        if b in HEADPHONE_BOXES:
            if state["headphone"] == HEADPHONE_BOXES[b]:
                must = False
            state["headphone"] = HEADPHONE_BOXES[b]
        # Solo in place asks when it goes on (and mono in APL mode, above): a key after any
        # other box would close the popup under the boxes still to click.
        if b == "solo in place" and not state["solo in place"]:
            answer = rnd.choice(["Return", "Return", "Escape"])
            steps += [f"key {answer}", "passes 2"]
            state["solo in place"] = answer == "Return"
            must = must and state["solo in place"]
        elif b == "solo in place":
            state["solo in place"] = False
    steps += [f"PROBE h{n}b", MONITORING_OK]
    if must:
        state["must change"].add(n)
        return "monitoring popup", "monitoring: " + ", ".join(names), steps
    return "monitoring popup that may change nothing", "monitoring: " + ", ".join(names), steps


def action(rnd, state):
    """One operator action: (its kind, in the operator's words; what it is; its steps)."""
    r = rnd.random()
    s = strip_of(rnd)
    if r < 0.1:
        return page_gesture(rnd, state)
    r = (r - 0.1) / 0.9
    if r < 0.10:
        return "cue lamp", f"cue lamp {s}", [cue(s)]
    if r < 0.16:
        # ON on a strip always turns its mute: checked where it is played (census()). A
        # deployment fader's acts on the side of the mix selected, which may be none (seed
        # 13701's ON of LEFT changed nothing twice).
        if s not in (LEFT, RIGHT):
            state["must change"].add(state["n"])
        return "ON lamp", f"ON lamp {s}", [on(s)]
    if r < 0.20:
        return "strip select", f"select strip {s}", [select(s)]
    if r < 0.22:
        # A strip's assign lamp toggles its crosspoint with the selected strip, which two inputs
        # do not have: it is aimed at an input with a bus selected, and judged from the selection.
        bus, into = rnd.choice(ASSIGN_BUSES), rnd.randrange(12)
        return "assign lamp", f"assign lamp {into} with strip {bus} selected", [
            select(bus), "passes 3", f"PROBE h{state['n']}a", lamp(into, 510)]
    if r < 0.24:
        return "monitor button", "PFL/AFL", [PFL_AFL]
    if r < 0.27:
        answer = rnd.choice(["Return", "Escape"])
        # Only from AFL does the mode ask; on to APL with mono on, a second box says mono goes
        # off: an Escape closes it (or does nothing), so that no box stands under the next action.
        return "monitor button", f"monitor mode ({answer})", [MODE, "passes 3", f"key {answer}", "passes 3",
                                                              "key Escape"]
    if r < 0.29:
        return "monitor button", "monitor source", ["click 660 53"]
    if r < 0.35:
        return monitoring_popup(rnd, state)
    if r < 0.41:
        f = strip_of(rnd)
        raw = rnd.choice([0, 60, 128, 180, 204, 230, 255, rnd.randrange(256)])
        # A FILE Save before the console had taken the move left the page's name red.
        return "fader", f"fader {f} to {raw}", fader_to(f, raw)
    if r < 0.43:
        f = strip_of(rnd)
        return "fader touch", f"surface touch {f}", [f"sim surface touch {f} on", "passes 3",
                                                     f"sim surface touch {f} off"]
    if r < 0.46:
        f = strip_of(rnd)
        return "fader key", f"surface fader key {f}", [f"sim surface faderkey {f}"]
    if r < 0.53:
        k = rnd.choice(sorted(FKEYS)) if rnd.random() < 0.75 else rnd.choice(OTHER_FKEYS)
        if k == 58:
            state["paste"] = True
        steps = fkey(k)
        if k == 59:
            state["off line"] = not state["off line"]
        kind = "function key" if k in FKEYS_THAT_CHANGE else "function key that may change nothing"
        return kind, f"function key {k} ({FKEYS.get(k, 'other')})", steps
    if r < 0.55:
        # A monitor circuit key held while a cue lamp is clicked: the strip joins the circuit.
        k = rnd.choice(sorted(CIRCUIT_KEYS))
        return "monitor circuit key", f"{CIRCUIT_KEYS[k]} key held over the cue lamp of {s}", [
            f"sim surface fkey {k} down", "passes 3", cue(s), "passes 3", f"sim surface fkey {k} up", "passes 3"]
    if r < 0.59:
        return "talkback", *talkback(rnd, state["n"])
    if r < 0.63:
        key = rnd.choice(["PageDown", "PageUp"])
        return "page recall", f"recall by {key}", recall_checked(f"r{state['n']}", [f"key {key}", "passes 5"],
                                                                state["crossfade"])
    if r < 0.65:
        p = rnd.randrange(4)
        program_sent(state, p)
        return "MIDI program", f"MIDI program {p}", recall_checked(f"r{state['n']}", [f"sim midi pc 1 {p}", "passes 5"],
                                                                 state["crossfade"])
    if r < 0.68:
        m = rnd.random()
        if m < 0.5:
            tc = time_code(rnd)
            return "time code", f"time code running from {tc}", [f"sim midi mtc run {tc}", "passes 5"]
        if m < 0.75:
            tc = time_code(rnd)
            return "time code", f"time code jump to {tc}", [f"sim midi mtc jump {tc}", "passes 5"]
        return "time code", "time code stopped", ["sim midi mtc stop", "passes 3"]
    if r < 0.75:
        name, x, y = rnd.choice(KNOBS)
        steps = rnd.choice([-5, -2, -1, 1, 2, 5])
        # On an input's panel, selected first: a bus shows no gain, dynamics or EQ to turn.
        channel = s % 11
        return "knob", f"{name} knob of strip {channel} at {x} {y} by {steps}", (
            [select(channel), "passes 3"] + turn(x, y, steps))
    if r < 0.78:
        # The insert button of the channel panel: a click switches the insert of BASS or VOX,
        # the show's inputs with one (on others it does nothing); a right click opens the insert
        # popup on an input, where a row is chosen and taken by OK (a box that follows is left by
        # Escape).
        if rnd.random() < 0.6:
            channel = rnd.choice([7, 10])
            return "insert button", f"insert button of strip {channel}", (
                [select(channel), "passes 3", "click 147 173", "passes 3", "key Escape"])
        channel, row = s % 11, rnd.randrange(len(INSERT_ROWS))
        return "insert button", f"insert popup of strip {channel}: {INSERT_ROWS[row]}", (
            [select(channel), "passes 3", "rclick 147 173", "passes 5", f"click 240 {238 + 15 * row}", "passes 3",
             "click 486 423", "passes 5", "key Escape", "passes 2"])
    if r < 0.82:
        # The link grid: a strip into a group or out of it, or a parameter following a group.
        row = rnd.choice([0, 0, 1, rnd.randrange(77)])
        column = rnd.randrange(6) if rnd.random() < 0.2 else 7 + PLAYED.index(s)
        what = f"link grid: {'parameter ' + str(column) if column < 6 else 'strip ' + str(s)}, group {row + 1}"
        return "link grid", what, open_grid("link") + act_on_cell(*link_cell(column, row)) + [
            "key Return", "key Escape", "passes 3"]
    if r < 0.85:
        # The relax grid: an item of a strip's relax mask; leaving asks whether to keep it.
        item = rnd.choice([0, 11, 12, 13, 14, 15, rnd.randrange(2, 17)])
        answer = rnd.choice(["Return", "Escape"])
        return "relax grid", f"relax grid: strip {s}, item {item} ({answer})", (
            open_grid("relax") + act_on_cell(*relax_cell(PLAYED.index(s), item)) + ["key Escape", "passes 3",
                                                                                    f"key {answer}", "passes 5",
                                                                                    "key Escape"])
    if r < 0.87:
        # The pan screen (or its refusal): a click and a step by a right click, left by Escape.
        x, y = rnd.randrange(40, 760), rnd.randrange(60, 560)
        return "pan screen", f"pan screen: click and right click at {x} {y}", (
            open_grid("pan") + [f"click {x} {y}", "passes 3", f"rclick {x} {y}", "passes 3", "key Escape",
                                "passes 3", "key Escape", "passes 3"])
    if r < 0.91:
        return effect(rnd, state)
    if r < 0.93:
        # A pan, a level box or any other control of the strips stepped by clicks.
        x, y = rnd.randrange(620), rnd.randrange(60, 560)
        steps = rnd.choice([-3, -1, 1, 3])
        return "step at a point", f"{steps} steps at {x} {y}", turn(x, y, steps) + ["key Escape"]
    if r < 0.97:
        return "monitor level", *monitor_level(rnd)
    # A click anywhere on the strips or the monitoring panel: routing cells, pans, selects;
    # whatever it opened is left by Escape.
    x, y = rnd.randrange(700), rnd.randrange(60, 560)
    return "click at a point", f"click at {x} {y}", [f"click {x} {y}", "passes 3", "key Escape"]


def comparison(tag, state):
    """The steps of one comparison; state says whether solo in place is on."""
    steps = ["key Escape Escape"]
    if state["solo in place"]:
        # While solo in place is on, the board as it stands against what the console sends
        # when the board comes back (not OFF LINE: nothing reaches the board, see effect());
        # then solo in place goes off, as a new start leaves it.
        if not state["off line"]:
            steps += ["passes 10"] + against_a_resend(f"{tag}-solo")
        x, y = BOXES["solo in place"]
        steps += OPEN_MONITORING + [f"click {x} {y}", "passes 3", MONITORING_OK]
        state["solo in place"] = False
    # FILE Save (the picture once saved: a modified page's name is red); what the console sends
    # kept once it holds still (a crossfade runs on, a surface LED flash lasts 165 ms); the
    # picture once the saving's box (300 ms at least) and any flashed box (a second) are gone.
    # The views a new start does not restore are set as it shows them: the dynamics panel's
    # GATE (--views) and the effect bay's first tab (Channel or Output) of the selected strip
    # (the bay remembers a tab for each strip while it runs).
    steps += ["passes 10", compare_py(tag, "--off-line-again"), compare_py(tag, "--views"), BAY_FIRST_TAB,
              "passes 3", "key Alt+F", "key Down Return", "passes 5",
              compare_py(tag, "--keep"), "wait 200"]
    steps += shots(f"{tag}-live")
    # A quit, a new start on the same show.
    steps += ["signal TERM", "expect exit 0 within 20000", "restart", LINK_CHANGED]
    steps.append(compare_py(tag, "--no-assign" if state["paste"] else ""))
    state["paste"] = False
    steps += ["passes 5"] + shots(f"{tag}-new") + [compare_py(tag, "--screen"), LINK_SETTLED]
    return steps


def shots(name):
    """Six pictures of the screen begun 150 ms apart: a blinking lamp holds each state 220 to
    about 330 ms (its 300 ms counted in 55 ms ticks, then the next pass), so while a picture
    takes less than the beat no state passes between two pictures unseen, and the 750 ms hold
    a whole state and its neighbours. Set gaps after each picture would not do: quick pictures
    bunch within a quarter of the blink's period and can all catch one state."""
    return [f"shots {name} {SHOTS} {BEAT_MS}"]


def checked_recall(tag, steps):
    """A round's steps with its recall (a page key) checked (recall_checked())."""
    for k in range(len(steps) - 1):
        if steps[k] in ("key PageDown", "key PageUp") and steps[k + 1] == "passes 5":
            return steps[:k] + recall_checked(tag, steps[k:k + 2], CROSSFADE in steps) + steps[k + 2:]
    return steps


def make_scenario(seed, actions, every, rounds=True):
    rnd = random.Random(seed)
    lines = []  # (scenario line, what it belongs to: the action's number, 0, or minus the comparison's)
    plan = []  # (kind, what) of each action
    probes = []  # (name, the action's number or 0): what is compared, after each action and comparison
    inner = []  # the names of the probes inside actions
    state = {"paste": False, "solo in place": False, "off line": False, "pages": ["PAGE1", "PAGE2", "PAGE3"],
             "presets": 0,
             "overram level": False, "headphone": "cue", "must change": set(), "crossfade": False}

    def say(steps, n):
        for s in steps:
            if s.startswith("PROBE "):
                # A probe inside an action: the talkback key held (h), a copy's source (s), the
                # copy before its source is recalled again (c).
                name = s.split()[1]
                inner.append(name)
                lines.extend((t, n) for t in probe_steps(name))
            else:
                lines.append((s, n))

    def probe(name, n):
        probes.append((name, n))
        say(probe_steps(name), n)

    # A start recalls the page on air: it is checked as a recall from the show as stored.
    say([MIDI_MUTES, KICK_SILENT_ON_PAGE2, data_py("S0", "--snapshot"), "start", LINK_CHANGED, LINK_SETTLED] + FILE_SAVE
        + [data_py("S0", "--recall")] + SHOW_SETUP, 0)
    probe("b0", 0)
    compared = 0
    todo = [ROUNDS[i] for i in range(len(ROUNDS))] if rounds else []
    n = 0
    for what, steps in todo:
        n += 1
        steps = checked_recall(f"R{n}", steps)
        plan.append(("monitoring round", what))
        say(steps, n)
        if any(steps[i:i + len(SOLO_IN_PLACE_ON)] == SOLO_IN_PLACE_ON for i in range(len(steps))):
            state["solo in place"] = True
        probe(f"p{n}", n)
        compared += 1
        say(comparison(f"C{compared}", state), -compared)
        probe(f"b{compared}", -compared)
    if rounds:
        # The last round left the crossfade on.
        state["crossfade"] = True
        # The set pieces: what a seed of a few actions would not surely play, compared once.
        for kind, what, steps in set_pieces(n, state):
            n += 1
            plan.append((kind, what))
            say(steps, n)
            probe(f"p{n}", n)
        compared += 1
        say(comparison(f"C{compared}", state), -compared)
        probe(f"b{compared}", -compared)
    first = n
    for _ in range(actions):
        n += 1
        state["n"] = n
        kind, what, steps = action(rnd, state)
        plan.append((kind, what))
        say(steps, n)
        probe(f"p{n}", n)
        if (n - first) % every != 0 and n != first + actions:
            continue
        compared += 1
        say(comparison(f"C{compared}", state), -compared)
        probe(f"b{compared}", -compared)
    return lines, plan, probes, inner, compared, state["must change"]


# The pictures of each probe, as many as its reads (see differential_compare.probe).
PROBE_SHOTS = BLINK_READS


def probe_steps(name):
    return [compare_py(name, "--probe"), f"shots {name}- {PROBE_SHOTS} {BEAT_MS}"]


# Kinds outside the census's rule, as they may change nothing by design: a click or steps at a
# random point (it may land on nothing), the pan screen's random point (or its refusal: seed
# 5555 played three to no change), the function keys of FKEYS_THAT_CHANGE's comment, time
# code (it moves the running clock alone, left out of the pictures, unless it meets a page's
# cue: seed 8101 played it three times to no change) and a MIDI program (the page on air's, or
# one no page answers, recalls nothing); and the inserts of a page off air, whose page is
# compared with its source instead (copy_checked()).
CENSUS_FREE = {"click at a point", "step at a point", "pan screen", "function key that may change nothing",
               "monitoring popup that may change nothing",
               "time code", "MIDI program", "play list INSERT CLIPBOARD", "EDIT INSERT", "EDIT INSERT AS"}


def read_probe(work, name):
    """(its lines, its pictures) or None when the play did not reach it."""
    path = os.path.join(work, name)
    pictures = [f"{path}-{k}.png" for k in range(1, PROBE_SHOTS + 1)]
    if not os.path.exists(path + ".state") or not all(map(os.path.exists, pictures)):
        return None
    return open(path + ".state").read(), pictures


def census(work, plan, probes, must=frozenset()):
    """One line per kind of action: how often it was played and how often it changed what is
    compared (the board's rows, the surface, the mix screen) from the probe before it; a
    talkback key, whose change ends when it is let go, from the probe taken while it was held
    before the change (h N a) to the one after it (h N b); BANK Load, which gives back what
    stood before the act, from the probe before the load (h N a) to the one after the act. The
    kinds played three times or more that never changed anything come back too (but those of
    CENSUS_FREE)."""
    played, changed = {}, {}
    unchanged = []
    before = None
    for name, n in probes:
        now = read_probe(work, name)
        if now is None:
            break
        if n > 0 and before is not None:
            kind = plan[n - 1][0]
            a, b = before, now
            if os.path.exists(os.path.join(work, f"h{n}a.state")):
                a = read_probe(work, f"h{n}a")
                if os.path.exists(os.path.join(work, f"h{n}b.state")):
                    b = read_probe(work, f"h{n}b")
            if a is not None and b is not None:
                played[kind] = played.get(kind, 0) + 1
                if a[0] != b[0] or screen_differences(a[1], b[1]):
                    changed[kind] = changed.get(kind, 0) + 1
                elif n in must:
                    unchanged.append(f"action {n} ({plan[n - 1][1]}) changed nothing of what is compared, and "
                                     f"must have")
        before = now
    idle = []
    for kind in sorted(played, key=lambda k: (-played[k], k)):
        free = " (may change nothing)" if kind in CENSUS_FREE else ""
        print(f"differential: {kind}: {played[kind]} played, {changed.get(kind, 0)} changed what is compared{free}")
        if played[kind] >= 3 and not changed.get(kind) and kind not in CENSUS_FREE:
            idle.append(kind)
    return idle, unchanged


def copied(lines):
    """A probe's lines as a copy must give them back, by what each is of (its first two words:
    a row, a fader, a lamp row): the motor targets left out (a recall sends a fader the
    operator moved a target where it stands)."""
    out = {}
    for l in lines.splitlines():
        if l:
            l = re.sub(r" motor \d+", "", l)
            out.setdefault(" ".join(l.split()[:2]), set()).add(l)
    return out


# What an act leaves of its source, by kind: a test of what a line is of (copied()) that leaves
# it out of the comparison. F2's copy and BANK Load with every section leave nothing the
# console sends; a paste of some options would leave the others.
COPY_LEAVES = {}


def copies(work, plan, probes):
    """The copies that differ from their source: after the act (its probe p N) the console
    must send and show what it did with the source standing (its probe s N, taken inside the
    act, or after it where the act recalls the source again and the copy stands in c N): a copy
    recalled or a bank loaded over a change gives the source back whole. What
    blinks (the selected strip's fader) reads in both its states or in one: a blink read in
    part on one side is no difference."""
    failed = []
    for name, n in probes:
        if n <= 0 or not os.path.exists(os.path.join(work, f"s{n}.state")):
            continue
        # The copy as it stood after the act (c N) where the act recalls its source after it.
        copy_name = f"c{n}" if os.path.exists(os.path.join(work, f"c{n}.state")) else name
        source, copy = read_probe(work, f"s{n}"), read_probe(work, copy_name)
        if source is None or copy is None:
            continue
        a, b = copied(source[0]), copied(copy[0])
        leaves = COPY_LEAVES.get(plan[n - 1][0], lambda what: False)
        diff = []
        for what in sorted(w for w in set(a) | set(b) if not leaves(w)):
            was, now = a.get(what, set()), b.get(what, set())
            if was == now or (now and len(was) > 1 and now <= was) or (was and len(now) > 1 and was <= now):
                continue
            diff += [f"source: {l}" for l in sorted(was - now)] + [f"copy: {l}" for l in sorted(now - was)]
        if diff:
            failed.append(f"action {n} ({plan[n - 1][1]}): the copy differs from its source in {len(diff)} lines\n  "
                          + "\n  ".join(diff[:40]))
    return failed


def run_seed(args, seed):
    # A folder of its own for each seed: several runs may share the build.
    work = os.path.join(args.build, "scenarios", f"differential-{seed}")
    lines, plan, probes, inner, compared, must = make_scenario(seed, args.actions, args.every, not args.no_rounds)
    scn = os.path.join(args.build, "scenarios", f"differential-{seed}.scn")
    os.makedirs(os.path.dirname(scn), exist_ok=True)
    with open(scn, "w") as f:
        f.write(f"# differential check, seed {seed}, {args.actions} actions, compared every {args.every}\n")
        for text, _ in lines:
            f.write(text + "\n")
    # What an earlier run of the seed left would count in this one's census.
    if os.path.isdir(work):
        for name in os.listdir(work):
            if name.endswith((".state", ".png")):
                os.remove(os.path.join(work, name))
    runner = os.path.join(args.build, "tests", "scenarios", "scenario_runner")
    began = time.monotonic()
    p = subprocess.run([runner, "--build", args.build, "--source", args.source, "--work", work, scn],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    took = time.monotonic() - began
    idle, unchanged = census(work, plan, probes, must)
    differ = unchanged + copies(work, plan, probes)
    for d in differ:
        print(f"differential: FAILED, seed {seed}: {d}")
    if p.returncode == 0 and not idle and not differ:
        print(f"differential: seed {seed}: {len(plan)} actions, {compared} comparisons, no difference, "
              f"{took:.0f} s")
        return True
    if p.returncode == 0:
        if idle:
            print(f"differential: FAILED, seed {seed}: played three times or more, never changed what is "
                  f"compared: {', '.join(idle)}")
        print(f"replay: {runner} --build {args.build} --source {args.source} --work {work} {scn}")
        return False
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
    for k, (_, what) in enumerate(plan[:last], 1):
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
    ap.add_argument("--no-rounds", action="store_true", help="straight to the random actions")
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
