#!/usr/bin/env python3
"""set_show_page_name.py FILE ROW NAME: gives row ROW (from 0) of the show file FILE the page
name NAME (at most 8 bytes), its sum made right again: a show as an older console could leave
it, one name on two rows."""
import struct
import sys

PAGE_NAMES = 239321
NAME_SIZE = 9
SUM = 4


def main():
    path, row, name = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
    data = bytearray(open(path, "rb").read())
    body = data[:-SUM]
    at = PAGE_NAMES + row * NAME_SIZE
    body[at:at + NAME_SIZE] = name.ljust(NAME_SIZE, b"\0")[:NAME_SIZE]
    open(path, "wb").write(body + struct.pack("<I", sum(body) & 0xFFFFFFFF))


if __name__ == "__main__":
    main()
