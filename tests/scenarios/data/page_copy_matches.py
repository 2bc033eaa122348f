#!/usr/bin/env python3
"""page_copy_matches.py COPY ORIGINAL [cue]: the page file COPY holds the page of ORIGINAL byte
for byte but for what a copy of a page makes its own: its name (header bytes 0 to 8), its MIDI
bank and program (25, 26) and the two modified marks (36, 37); with "cue" its time code too
(32 to 35), which a paste leaves to the row pasted on; exits 1 naming the first byte that
differs."""
import sys

OWN = set(range(0, 9)) | {25, 26, 36, 37}
if sys.argv[3:] == ["cue"]:
    OWN |= set(range(32, 36))


def main():
    copy = open(sys.argv[1], "rb").read()
    original = open(sys.argv[2], "rb").read()
    if len(copy) != len(original):
        sys.exit("%s: %d bytes, %s: %d" % (sys.argv[1], len(copy), sys.argv[2], len(original)))
    # The sum at the end follows the bytes before it.
    for at in range(len(copy) - 4):
        if at not in OWN and copy[at] != original[at]:
            sys.exit("%s differs from %s at byte %d (%d, not %d)" % (sys.argv[1], sys.argv[2], at, copy[at], original[at]))


if __name__ == "__main__":
    main()
