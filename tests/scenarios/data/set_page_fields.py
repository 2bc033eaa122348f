#!/usr/bin/env python3
"""set_page_fields.py FILE TYPE:OFFSET=VALUE...: writes little-endian fields (TYPE u8, i16 or i32)
into the page file FILE, its sum made right again; for example i32:28=200 gives the page a
fade time of 20 s (header long 7, in tenths)."""
import struct
import sys

SUM = 4
FORMATS = {"u8": "<B", "i16": "<h", "i32": "<i"}


def main():
    path = sys.argv[1]
    data = bytearray(open(path, "rb").read())
    body = data[:-SUM]
    for field in sys.argv[2:]:
        kind, rest = field.split(":")
        offset, value = rest.split("=")
        struct.pack_into(FORMATS[kind], body, int(offset), int(value))
    open(path, "wb").write(body + struct.pack("<I", sum(body) & 0xFFFFFFFF))


if __name__ == "__main__":
    main()
