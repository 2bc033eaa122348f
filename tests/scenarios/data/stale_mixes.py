#!/usr/bin/env python3
"""stale_mixes.py SHOW_FILE OWNER: gives every free mix of the show file's live page to strip
OWNER (its own mix, sub-index 255), the file's sum made right again: a show saved with mixes
held by a strip that is no longer a bus. The layout is the one deskora/model/show_file.h and
deskora/model/page_record.h describe."""
import struct
import sys

LIVE_PAGE = 103482
MIXES = 76696
MIX_SIZE = 31
MIX_COUNT = 48  # the two past them are the monitoring's
SUB_INDEX = 4
OWNER = 5
FREE = 255


def main():
    path, owner = sys.argv[1], int(sys.argv[2])
    data = bytearray(open(path, "rb").read())
    payload = data[:-4]
    given = 0
    for n in range(MIX_COUNT):
        at = LIVE_PAGE + MIXES + n * MIX_SIZE
        if payload[at + OWNER] == FREE:
            payload[at + OWNER] = owner
            payload[at + SUB_INDEX] = FREE
            given += 1
    if given == 0:
        sys.exit("no free mix in " + path)
    open(path, "wb").write(payload + struct.pack("<I", sum(payload) & 0xFFFFFFFF))
    print("%d mixes given to strip %d" % (given, owner))


if __name__ == "__main__":
    main()
