#!/usr/bin/env python3
"""dio_unit_files.py FOLDER NAME CIN_SIZE LABEL TABLE_NAME GROUP [DAMAGED]: changes the DIO unit
files NAME.dpc and NAME.cin that deskora saved in FOLDER, so that a load of them shows: the
unit's first channel labelled LABEL (at most 4 characters; the .dpc's sum made right again),
the I/O table's first entry patched to channel 0 of channel group GROUP (the loading screen's
input device) and named TABLE_NAME (8 characters), and the .cin cut or padded with zeros to
CIN_SIZE bytes. With DAMAGED, a byte of DAMAGED.dpc (the unit's inputs, for one) is changed
and its sum left as it was."""
import os
import struct
import sys

PC_SHORT_NAME = 5
ENTRY_INDEX = 0
ENTRY_GROUP = 1
ENTRY_NAME = 2
NAME_CHARS = 8


def main():
    folder, name, size, label, table_name, group = sys.argv[1:7]
    size = int(size)
    dpc = os.path.join(folder, name + ".dpc")
    data = bytearray(open(dpc, "rb").read())
    payload = data[:-4]
    payload[PC_SHORT_NAME:PC_SHORT_NAME + 4] = label.encode().ljust(4, b"\0")[:4]
    open(dpc, "wb").write(payload + struct.pack("<I", sum(payload) & 0xFFFFFFFF))

    cin = os.path.join(folder, name + ".cin")
    table = bytearray(open(cin, "rb").read())
    table[ENTRY_INDEX] = 0
    table[ENTRY_GROUP] = int(group)
    table[ENTRY_NAME:ENTRY_NAME + NAME_CHARS] = table_name.encode().ljust(NAME_CHARS, b"\0")[:NAME_CHARS]
    table = table[:size].ljust(size, b"\0")
    open(cin, "wb").write(table)

    if len(sys.argv) > 7:
        damaged = os.path.join(folder, sys.argv[7] + ".dpc")
        data = bytearray(open(damaged, "rb").read())
        data[PC_SHORT_NAME] ^= 0x20
        open(damaged, "wb").write(data)


if __name__ == "__main__":
    main()
