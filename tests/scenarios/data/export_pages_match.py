#!/usr/bin/env python3
"""export_pages_match.py EXPORT FOLDER NAME...: the pages of the export file EXPORT, in order,
equal the page files FOLDER/NAME.PGE but for the two modified marks (header bytes 36 and 37);
exits 1 naming the first page that differs. The layout is the one
deskora/screens/export_file.h describes."""
import struct
import sys

from rename_export_page import PAGE, STATE, SUM, PAGE_COUNT_AT, decode

MARKS = (36, 37)


def pages(path):
    data = open(path, "rb").read()
    b = struct.unpack_from("<I", data, 0)[0]
    count = struct.unpack_from("<H", data, b + PAGE_COUNT_AT)[0]
    first = b + STATE + SUM + PAGE + SUM
    out = [bytearray(data[first:first + PAGE])]
    at = first + PAGE + SUM
    for _ in range(1, count):
        page = bytearray(out[-1])
        at = decode(data, at, page) + SUM
        out.append(page)
    return out


def unmarked(page):
    page = bytearray(page)
    for m in MARKS:
        page[m] = 0
    return page


def main():
    exported = pages(sys.argv[1])
    names = sys.argv[3:]
    if len(exported) != len(names):
        sys.exit("%d pages exported, %d named" % (len(exported), len(names)))
    for page, name in zip(exported, names):
        stored = open("%s/%s.PGE" % (sys.argv[2], name), "rb").read()[:PAGE]
        if unmarked(page) != unmarked(stored):
            diff = [i for i in range(PAGE) if unmarked(page)[i] != unmarked(stored)[i]]
            sys.exit("%s differs from its file at %d bytes, the first at %d" % (name, len(diff), diff[0]))


if __name__ == "__main__":
    main()
