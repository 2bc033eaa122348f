#!/usr/bin/env python3
"""old_effect_files.py SHOW_FOLDER: makes every effect file of the show folder (its page .FX
files and its .CFX) as a console wrote it before blocks were marked: the first 8 bytes of each
1,021-byte block zero, the file's sum made right again. The layout is the one
deskora/model/effect_file.h describes."""
import pathlib
import struct
import sys

BLOCK = 1021
MARK = 8


def main():
    folder = pathlib.Path(sys.argv[1])
    done = 0
    for path in sorted(folder.iterdir()):
        if path.suffix.upper() not in (".FX", ".CFX"):
            continue
        data = bytearray(path.read_bytes())
        blocks, rest = divmod(len(data) - 4, BLOCK)
        if rest != 0:
            sys.exit("not an effect file: " + str(path))
        for n in range(blocks):
            data[n * BLOCK:n * BLOCK + MARK] = bytes(MARK)
        held = blocks * BLOCK
        data[held:] = struct.pack("<I", sum(data[:held]) & 0xFFFFFFFF)
        path.write_bytes(bytes(data))
        done += 1
    if done == 0:
        sys.exit("no effect file in " + str(folder))
    print(done, "effect files unmarked")


if __name__ == "__main__":
    main()
