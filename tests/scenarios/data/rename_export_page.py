#!/usr/bin/env python3
"""rename_export_page.py FILE PAGE NAME: gives page PAGE of the export file FILE the name NAME
(at most 8 bytes), every sum of the file made right again: a file only its page names can
refuse. The layout is the one deskora/screens/export_file.h describes."""
import struct
import sys

STATE = 103482
PAGE = 135839
SUM = 4
PAGE_COUNT_AT = 67
NAME_CHARS = 8
END_SKIP = 255
MAX_SKIP = 254


def byte_sum(data):
    return sum(data) & 0xFFFFFFFF


def decode(data, at, page):
    p = 0
    while True:
        skip, value = data[at], data[at + 1]
        at += 2
        if skip == END_SKIP:
            return at
        p += skip
        page[p] = value
        p += 1


def encode(before, page):
    out = bytearray()
    last = -1  # the position of the last pair
    for p in [i for i in range(PAGE) if before[i] != page[i]] + [None]:
        # A pair at least every 255th position, up to the next difference (or the end).
        limit = PAGE if p is None else p
        while limit - last - 1 > MAX_SKIP:
            last += MAX_SKIP + 1
            out += bytes((MAX_SKIP, page[last]))
        if p is None:
            break
        out += bytes((p - last - 1, page[p]))
        last = p
    out += bytes((END_SKIP, 0))
    return out


def main():
    path, index, name = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
    data = bytearray(open(path, "rb").read())
    b = struct.unpack_from("<I", data, 0)[0]
    count = struct.unpack_from("<H", data, b + PAGE_COUNT_AT)[0]
    if not 0 <= index < count or len(name) > NAME_CHARS:
        sys.exit("no page %d among %d, or a name longer than %d" % (index, count, NAME_CHARS))
    first = b + STATE + SUM + PAGE + SUM
    pages = [bytearray(data[first:first + PAGE])]
    at = first + PAGE + SUM
    for _ in range(1, count):
        page = bytearray(pages[-1])
        at = decode(data, at, page) + SUM
        pages.append(page)
    pages[index][0:NAME_CHARS] = name.ljust(NAME_CHARS, b"\0")

    out = bytearray(data[:first])
    out += pages[0] + struct.pack("<I", byte_sum(pages[0]))
    for before, page in zip(pages, pages[1:]):
        out += encode(before, page) + struct.pack("<I", byte_sum(page))
    open(path, "wb").write(out)


if __name__ == "__main__":
    main()
