#!/usr/bin/env python3
"""check_layers.py [--report] [ROOT]: the includes of deskora/ must point down the layers.

Layers, from the bottom:
  model                deskora/model
  engine               deskora/engine
  toolkit              deskora/toolkit
  screens and windows  deskora/screens, deskora/windows
  application          deskora/main.cpp, deskora/app
A file may include headers of its own layer and of layers below, never above.

Prints every upward include (file, header, layers), the count by layer, and the number of
files in the largest include circle (a .h and its .cpp counted as one unit). Exits 1 when
there is an upward include; with --report it only prints and exits 0.
"""
import os
import re
import sys
from collections import defaultdict

LAYERS = ["model", "engine", "toolkit", "screens and windows", "application"]
FOLDERS = {
    "deskora/model": 0,
    "deskora/engine": 1,
    "deskora/toolkit": 2,
    "deskora/screens": 3,
    "deskora/windows": 3,
    "deskora/app": 4,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(deskora/[^"]+)"', re.M)


def layer_of(path):
    if path == "deskora/main.cpp":
        return 4
    for folder, layer in FOLDERS.items():
        if path.startswith(folder + "/"):
            return layer
    return None  # outside the layers (the test scaffolding at deskora/ itself)


def unit_of(path):
    return os.path.splitext(path)[0]


def sources(root):
    for top, dirs, files in os.walk(os.path.join(root, "deskora")):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                full = os.path.join(top, name)
                yield os.path.relpath(full, root).replace(os.sep, "/"), full


def largest_circle(edges):
    """Size of the largest strongly connected component (iterative Tarjan)."""
    index, low, on_stack, stack = {}, {}, set(), []
    best, counter = 0, 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                size = 0
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    size += 1
                    if member == node:
                        break
                best = max(best, size)
    return best


def main(argv):
    report_only = "--report" in argv
    rest = [a for a in argv if a != "--report"]
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

    upward = []
    edges = defaultdict(set)
    for path, full in sources(root):
        with open(full, encoding="utf-8", errors="replace") as f:
            text = f.read()
        own = layer_of(path)
        edges[unit_of(path)]
        for header in INCLUDE.findall(text):
            if unit_of(header) != unit_of(path):
                edges[unit_of(path)].add(unit_of(header))
            target = layer_of(header)
            if own is not None and target is not None and target > own:
                upward.append((path, header, own, target))

    by_file = defaultdict(list)
    for path, header, own, target in upward:
        by_file[path].append((header, own, target))
    counts = defaultdict(lambda: [0, set()])
    for path in sorted(by_file):
        for header, own, target in by_file[path]:
            print(f"{path}: {header} ({LAYERS[own]} -> {LAYERS[target]})")
            counts[own][0] += 1
            counts[own][1].add(path)

    print("upward includes by layer:")
    for layer, name in enumerate(LAYERS):
        n, files = counts[layer] if layer in counts else (0, set())
        print(f"  {name}: {n} includes in {len(files)} files")
    print(f"upward includes: {len(upward)}")
    circle = largest_circle({u: {v for v in vs if v in edges} for u, vs in edges.items()})
    print(f"largest include circle: {circle} files (a .h and its .cpp as one)")
    return 0 if report_only or not upward else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
