#!/usr/bin/env python3
"""show_replace_sites.py ROOT: every routine of deskora/ that replaces the open show goes
through its one door (deskora/model/show_replace.h).

A routine replaces the open show when it calls one of the REPLACING routines below (they make
a new show in memory, read a show state over the open one, or rename it). Each caller must
take a ShowReplacement::Go, which only the door's Replace() gives after its last question,
or be listed in KNOWN with the reason it is no replacement. Exits 1, naming each routine that
breaks the rule, each listed site that is gone, and each replacing routine no longer found.
"""
import os
import re
import sys

# The routines that replace the open show's pages or name; each other routine calling them
# holds a Go. Their own definitions are the door's inside.
REPLACING = [
    "Show_NewDefaults",
    "NewShowInMemory",
    "NewShow",
    "Show_New",
    "Show_LoadState",
    "DeskFile_ApplyPageBlock",
    r"State_SetName\s*\(\s*StateKey::ShowName",
]
# (file, routine): why it replaces nothing an operator made.
KNOWN = {
    ("deskora/model/last_cfg.cpp", "Files_ReadLastShow"): "the start names the show it loads next",
    ("deskora/model/show_build.cpp", "Show_SaveWholeAs"): "the same pages under a new name",
}
NAMES = [r.split("\\")[0] if "\\" in r else r for r in REPLACING]
# A routine's name is called; a longer pattern names its own call.
PATTERNS = {r: r"\b" + r + (r"\s*\(" if "\\" not in r else "") for r in REPLACING}


def strip(text):
    """The code without comments, strings and character literals (lines kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    # Preprocessor lines hold no code of a routine.
    return re.sub(r"(?m)^[ \t]*#.*$", "", "".join(out))


def routines(code):
    """(header, body) of each top-level definition; namespaces are looked through."""
    depth, start, header = 0, 0, ""
    for i, c in enumerate(code):
        if c == "{":
            if depth == 0:
                header = code[start:i]
                if re.match(r"\s*(namespace|extern\s+\"\")", header.split(";")[-1].split("}")[-1]):
                    start = i + 1
                    continue
                body_start = i
            depth += 1
        elif c == "}":
            if depth == 0:
                start = i + 1
                continue
            depth -= 1
            if depth == 0:
                yield header.split(";")[-1].split("}")[-1].strip(), code[body_start:i + 1]
                start = i + 1
        elif c == ";" and depth == 0:
            start = i + 1


def name_of(header):
    m = re.search(r"([A-Za-z_][\w:]*)\s*\(", header)
    return m.group(1).split("::")[-1] if m else header


def main(root):
    faults, found, known_seen = [], set(), set()
    for top, dirs, files in os.walk(os.path.join(root, "deskora")):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(".cpp"):
                continue
            rel = os.path.relpath(os.path.join(top, file), root).replace(os.sep, "/")
            with open(os.path.join(top, file), encoding="latin-1") as f:
                code = strip(f.read())
            for header, body in routines(code):
                name = name_of(header)
                calls = [n for n, r in zip(NAMES, REPLACING) if re.search(PATTERNS[r], body)]
                found.update(calls)
                if not calls or name in NAMES or "ShowReplacement::Go" in header:
                    continue
                if (rel, name) in KNOWN:
                    known_seen.add((rel, name))
                    continue
                faults.append(f"{rel}: {name} calls {', '.join(calls)} without a ShowReplacement::Go")
    faults += [f"{n} is no longer called: update the list" for n in NAMES if n not in found]
    faults += [f"{f}: {n} is listed but replaces nothing" for f, n in KNOWN if (f, n) not in known_seen]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
