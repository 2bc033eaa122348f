#!/usr/bin/env python3
"""file_readers_test.py --source ROOT: every reader of a file is listed with what it does
with a file it finds damaged.

A file of deskora that calls a primitive that reads a file (below) must be listed in READERS
with how a damaged file is kept or told, and no save then writes over it unseen. The readers
of a show's page and effect files must hand a damaged one to DamagedFile_Found, which keeps
it aside before any save of the show can write over it. A new reader fails here until it is
listed, which is the moment to give it one of these ways.
"""
import argparse
import os
import re
import sys

PRIMITIVES = re.compile(
    r"\b(SumFile_Read|SumStream_OpenRead|fileio::ReadUpTo|fileio::ReadInto|TextFile_Read|File_ReadRaw)\s*\("
    r"|std::ifstream|\bfopen\s*\(|::read\s*\(")

# The primitives themselves.
PRIMITIVE_FILES = {
    "deskora/model/file_io.cpp",
    "deskora/model/sum_file.cpp",
    "deskora/model/text_file.cpp",
    "deskora/model/files.cpp",
}

# Reader -> what becomes of a file it finds damaged.
READERS = {
    "deskora/model/page_files.cpp": "PAGE.PGE: DamagedFile_Found (kept aside, or noted while locked and kept at unlock)",
    "deskora/model/effect_file.cpp": "PAGE.FX, SHOW.CFX: DamagedFile_Found; the marking pass leaves a damaged file as it is",
    "deskora/model/damaged_files.cpp": "compares a noted file before it goes aside",
    "deskora/model/show_file.cpp": "SHOW.CFG: the start's stand-in notice, the show's folder kept by the show builds",
    "deskora/model/system_config_file.cpp": "SYSTEM.CFG: kept as SYSTEM.BAD, told",
    "deskora/model/lock.cpp": "LOCK.CFG: kept as LOCK.BAD, told",
    "deskora/model/last_cfg.cpp": "LAST.CFG: kept as LAST.BAD, told",
    "deskora/model/pan_law.cpp": "PANORAMA.CFG: Files_SetAsideUnreadable",
    "deskora/model/midi_mutes.cpp": "START.CFG: Files_SetAsideUnreadable",
    "deskora/model/proclib.cpp": "libraries: refused with the reason, nothing written",
    "deskora/model/unit_defaults.cpp": "unit defaults: read error told, written only by the operator's save",
    "deskora/model/reset_log.cpp": "the reset log: its whole lines kept, appended to",
    "deskora/engine/fader_cal.cpp": "OFFSET.CFG: read error told, written only by a calibration",
    "deskora/engine/midi.cpp": "the sysex file: a missing or unreadable one is written from the template",
    "deskora/screens/effect_bay_panel.cpp": "bay files: read error told, nothing changed",
    "deskora/windows/effect_window.cpp": "presets: read error told, nothing changed",
    "deskora/app/startup.cpp": "not a data-folder file: the system's embedded marker",
}

# Readers of a show's page and effect files: each hands a damaged one to the door.
DOOR = "DamagedFile_Found("
SHOW_FILE_READERS = ["deskora/model/page_files.cpp", "deskora/model/effect_file.cpp"]


def sources(root):
    for top, dirs, files in os.walk(os.path.join(root, "deskora")):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                full = os.path.join(top, name)
                yield os.path.relpath(full, root).replace(os.sep, "/"), full


def code_of(text):
    """The text without its comments and string literals."""
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    root = parser.parse_args().source
    failures = []
    found = set()
    for path, full in sources(root):
        if path.endswith(".h") or path in PRIMITIVE_FILES:
            continue
        with open(full, encoding="utf-8", errors="replace") as f:
            code = code_of(f.read())
        if not PRIMITIVES.search(code):
            continue
        found.add(path)
        if path not in READERS:
            failures.append(f"{path} reads a file and is not listed: say what it does with a damaged one")
        if path in SHOW_FILE_READERS and DOOR not in code:
            failures.append(f"{path} reads a show's page or effect files without {DOOR[:-1]}")
    for path in sorted(set(READERS) - found):
        failures.append(f"{path} is listed but reads no file: take it out of the list")
    for line in failures:
        print(line)
    if not failures:
        print(f"{len(found)} readers, each listed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
