#!/usr/bin/env python3
"""effect_blocks_applied_sites.py ROOT: every act of deskora/ that applies every slot's block
to the plug-ins goes through PageFx_ChangePage (deskora/model/effect_blocks.h), which stores
what the plug-ins play first: a turn of a knob lives in the plug-in alone until a store, and a
page-free slot's block is the show's, so an apply with no store before it loses the turn.

A site is any call that hands PageFx_Apply to a loop over the slots. The door's own body is the
only one allowed. Exits 1, naming each site that bypasses it.
"""
import os
import re
import sys

SITE = re.compile(r"PageFx_ForNamedSlots\s*\(\s*PageFx_Apply\s*\)")
DOOR = "deskora/model/effect_blocks.cpp"


def main(root):
    faults = []
    doors = 0
    for folder, _, files in os.walk(os.path.join(root, "deskora")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    code = line.split("//", 1)[0]
                    if not SITE.search(code):
                        continue
                    if rel == DOOR:
                        doors += 1
                    else:
                        faults.append(f"{rel}:{number}: every slot's block applied without storing the plug-ins "
                                      "first: go through PageFx_ChangePage")
    if doors != 1:
        faults.append(f"{DOOR}: PageFx_ChangePage's apply not found (found {doors})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
