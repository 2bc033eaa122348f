#!/usr/bin/env python3
"""Groups the sources of the product's larger targets into unity units that change nothing.

    python3 scripts/unity_groups.py BUILD [TARGET...]

BUILD is a build folder configured with -DDK_UNITY=OFF and built (its compile_commands.json). Writes
cmake/unity_groups.cmake. Two sources share a unit only if
  - neither has a file-scope using-directive (it would reach the other's code and headers)
    nor a start-up hook (it would run in programs that did not take it from the archive);
  - neither mentions a name the other keeps to itself (a file-local function or variable,
    seen in its object at -O0, or a macro it defines): in one unit a call could pick the
    other's overload without a word;
  - the unit compiles: clashing file-local constants and types are errors.
A source added later is in no group and is compiled alone until this is run again.
"""

import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "cmake", "unity_groups.cmake")
BATCH = 8
# Not the plug-in framework or the plug-ins' common code: a module takes from their archives
# only the objects it calls, and a shared unit would bring in what it must not define.
DEFAULT_TARGETS = [
    "deskora_core", "platform", "artgen", "locator_core", "kavi_core", "sim_board", "firmware_core",
    # Test programs whose sources cannot share units of eight in their order.
    "engine_desk_tests", "platform_gfx_tests", "platform_ui_tests", "plugins_ctldemo_tests",
    "plugins_framework_tests",
]
IDENT = re.compile(r"\b[A-Za-z_]\w*\b")


def target_sources(commands, target):
    out = []
    for c in commands:
        args = shlex.split(c["command"])
        obj = args[args.index("-o") + 1]
        if f"/{target}.dir/" not in "/" + obj or not c["file"].startswith(ROOT + "/"):
            continue
        out.append((c["file"], c["directory"], args))
    return out


def strip_output(args):
    drop = {"-o", "-MF", "-MT"}
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in drop:
            skip = True
            continue
        if a in ("-c", "-MD"):
            continue
        kept.append(a)
    return kept[:-1]  # the source itself


def local_names(source, directory, args, tmp):
    obj = os.path.join(tmp, re.sub(r"\W", "_", source) + ".o")
    cmd = strip_output(args) + ["-O0", "-w", "-c", source, "-o", obj]
    subprocess.run(cmd, cwd=directory, check=True, capture_output=True)
    nm = subprocess.run(["nm", "-C", "--defined-only", obj], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in nm.splitlines():
        parts = line.split(" ", 2)
        if len(parts) < 3 or parts[1] not in "tbdr":
            continue
        sym = parts[2].replace("(anonymous namespace)::", "")
        head = sym.split("(")[0]
        head = re.sub(r"<.*>", "", head)
        name = head.split("::")[-1].strip()
        if re.fullmatch(r"[A-Za-z_]\w*", name) and not name.startswith("_GLOBAL"):
            names.add(name)
    return names


def read(source):
    with open(source, encoding="utf-8", errors="replace") as f:
        return f.read()


def keeps_its_own_object(text):
    # A using-directive would reach the next source's code and headers. A start-up hook (a
    # file-scope value set by a lambda that installs a port) must run only in the programs
    # that take its source's object from the archive, as before.
    return re.search(r"^using namespace |^(static )?(const )?(bool|int|auto) \w+ = \[\]", text, re.M) is not None


def macros(text):
    return set(re.findall(r"^\s*#\s*define\s+([A-Za-z_]\w*)", text, re.M))


def pack(files, conflicts, alone):
    groups = []
    for f in files:
        if f in alone:
            continue
        for g in groups:
            if len(g) < BATCH and all((f, o) not in conflicts for o in g):
                g.append(f)
                break
        else:
            groups.append([f])
    return [g for g in groups if len(g) > 1]


def compile_group(group, info, tmp):
    directory, args = info[group[0]]
    unit = os.path.join(tmp, "unit_" + str(abs(hash(tuple(group)))) + ".cxx")
    with open(unit, "w") as f:
        for s in group:
            f.write(f'#include "{s}"\n')
    cmd = strip_output(args) + ["-fsyntax-only", unit]
    r = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    return r.returncode == 0, r.stderr


def main():
    build = sys.argv[1]
    targets = sys.argv[2:] or DEFAULT_TARGETS
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    jobs = os.cpu_count() or 2
    lines = ["# Written by scripts/unity_groups.py: which sources share a unity unit. Run it again",
             "# after adding sources to these targets; a source in no group is compiled alone.", ""]
    with tempfile.TemporaryDirectory() as tmp, ThreadPoolExecutor(jobs) as pool:
        for target in targets:
            srcs = target_sources(commands, target)
            if len(srcs) < 2:
                continue
            files = [s for s, _, _ in srcs]
            info = {s: (d, a) for s, d, a in srcs}
            texts = {s: read(s) for s in files}
            tokens = {s: set(IDENT.findall(texts[s])) for s in files}
            alone = {s for s in files if keeps_its_own_object(texts[s])}
            own = dict(zip(files, pool.map(lambda s: local_names(s, *info[s], tmp) | macros(texts[s]), files)))
            conflicts = set()
            for a in files:
                for b in files:
                    if a != b and (own[a] & tokens[b] or own[b] & tokens[a]):
                        conflicts.add((a, b))
            while True:
                groups = pack(files, conflicts, alone)
                results = list(pool.map(lambda g: compile_group(g, info, tmp), groups))
                for g, (ok, err) in zip(groups, results):
                    if ok:
                        continue
                    named = [s for s in g if s in err]
                    if len(named) < 2:
                        named = g
                    for a in named:
                        for b in named:
                            if a != b:
                                conflicts.add((a, b))
                if all(ok for ok, _ in results):
                    break
            grouped = sum(len(g) for g in groups)
            print(f"{target}: {len(files)} sources, {grouped} in {len(groups)} units, "
                  f"{len(alone)} alone for a using-directive or a start-up hook", file=sys.stderr)
            for i, g in enumerate(groups):
                rel = " ".join(os.path.relpath(s, ROOT) for s in g)
                lines.append(f"dk_unity_group({target} {target}_{i} {rel})")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
