#!/usr/bin/env python3
"""Every whole write into a page of the show is known: a read or a paste that fills a page
anew goes through PageBuf_Refilled (within a few lines after it), which forgets what the
outputs lock set aside for the page and sets aside what it brought; every other whole write
is listed below with why it is no refill. A new site fails here until it is one or the other.

PageFile_Load is a read behind the door already; writes into the special buffers (the lock
copy, the crossfade source, the live page, the clipboards and work buffers) fill no page of
the show; page_buffers.cpp holds the door and the row moves.

    page_refills_test.py --source SOURCE
"""
import argparse
import os
import re
import sys

WRITE = re.compile(r"PageBuf_Copy\(|PageBuf_Import\(|->bytes = ")
DOOR = "PageBuf_Refilled("
DOOR_REACH = 3
SPECIAL = ("PageBuf_LockCopy()", "PageBuf_XfadeSource()", "PageBuf_Live()", "PageBuf_PageClipboard()",
           "held", "work", "g.clip.work", "c.clipboard")
SKIPPED = {"deskora/model/page_buffers.cpp"}

# Filled anew: the door must follow.
REFILLS = {
    ("deskora/model/page_files.cpp", "PageBuf_Get(page)->bytes = staged->bytes;"),
    ("deskora/windows/playlist_edit.cpp", "PageBuf_Copy(PageBuf_PageClipboard(), page);"),
}
# No refill, and why.
OTHERS = {
    ("deskora/model/show_build.cpp", "if (i + 1 < PageBuf_UserPageCount()) PageBuf_Copy(i, i + 1);"):
        "a show made anew: its pages have new identities",
    ("deskora/model/crossfade.cpp", "if (a != nullptr && b != nullptr && a != b) b->bytes = a->bytes;"):
        "the fade's own record copies: the page as recalled",
    ("deskora/model/unit_defaults.cpp", "PageBuf_Import(current->bytes.data(), page);"):
        "a load undone: the page on stage back as it stood",
    ("deskora/windows/playlist_edit.cpp", "PageBuf_Copy(held, target);"):
        "a page moved: the same page, its identity put back on it",
    ("deskora/windows/playlist_edit.cpp", "PageBuf_Copy(clip, n);"):
        "a page made from the clipboard: a new identity, off stage",
    ("deskora/screens/file_screens.cpp", "PageBuf_Copy(PageBuf_StoredBuffer(row), row + 1);"):
        "a page made next to the current one: a new identity, off stage",
    ("deskora/screens/copy_paste.cpp", "PageBuf_Copy(g.clip.work, page);"):
        "a channel paste under PageBuf_AsRecalled, the lock's fields kept",
    ("deskora/screens/copy_paste.cpp", "PageBuf_Copy(work, p);"):
        "an overram under PageBuf_AsRecalled",
    ("deskora/screens/export_file.cpp",
     "void DeskFile_ApplyPageBlock(ImportBuffer& buffer, int n) { PageBuf_Import(buffer.page(), n); }"):
        "an import: a show read anew, its pages have new identities",
}


def destination(line, start):
    """The last argument of the call that opens at start (its '(')."""
    depth, args, arg = 0, [], ""
    for ch in line[start:]:
        if ch == "(":
            depth += 1
            if depth == 1:
                continue
        elif ch == ")":
            depth -= 1
            if depth == 0:
                args.append(arg.strip())
                return args[-1]
        elif ch == "," and depth == 1:
            args.append(arg.strip())
            arg = ""
            continue
        arg += ch
    return ""


def sites(source):
    for folder, _, files in os.walk(os.path.join(source, "deskora")):
        for name in sorted(files):
            if not name.endswith(".cpp"):
                continue
            path = os.path.relpath(os.path.join(folder, name), source).replace(os.sep, "/")
            if path in SKIPPED:
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
            for i, line in enumerate(lines):
                m = WRITE.search(line)
                if not m:
                    continue
                if m.group(0) != "->bytes = " and destination(line, m.end() - 1) in SPECIAL:
                    continue
                yield path, i, line.strip(), lines


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    source = parser.parse_args(argv).source
    faults = []
    seen = set()
    for path, i, text, lines in sites(source):
        key = (path, text)
        seen.add(key)
        if key in REFILLS:
            if not any(DOOR in l for l in lines[i + 1:i + 1 + DOOR_REACH]):
                faults.append(f"{path}:{i + 1}: a page filled anew without {DOOR}...) after it")
        elif key not in OTHERS:
            faults.append(f"{path}:{i + 1}: a whole write into a page nobody has judged: {text}\n"
                          f"  a read or a paste goes through {DOOR}...); anything else is listed with why")
    # A site gone is no danger: said, not failed.
    for key in sorted((set(REFILLS) | set(OTHERS)) - seen):
        print(f"{key[0]}: listed but gone: {key[1]}")
    for f in faults:
        print(f)
    print(f"{len(seen)} whole writes into pages, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
