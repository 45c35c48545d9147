#!/usr/bin/env python3
"""Checks that the source folders import each other in one direction only.

The core links no widget library, so no core file may include a window's,
the GUI program's or the command-line program's header; the windows never
include the programs' composition. Within each library, the subsystem folders
must not include each other in a loop.
"""
import re
import sys
from pathlib import Path

root = Path(sys.argv[1])
layers = {"core": 0, "gui": 1, "app": 2, "cli": 2}
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def area(path):
    parts = Path(path).parts
    if parts[0] in ("core", "gui") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


edges = {}
faults = []
for top in layers:
    for source in sorted((root / top).rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        name = source.relative_to(root).as_posix()
        for target in include.findall(source.read_text(encoding="utf-8")):
            other = target.split("/")[0]
            if other not in layers:
                continue
            if layers[other] > layers[top] or (other != top and layers[other] == layers[top]):
                faults.append(f"{name} includes {target}")
            a, b = area(name), area(target)
            if a != b:
                edges.setdefault(a, set()).add(b)

# A loop between areas: depth-first search for a back edge.
state = {}


def visit(node, trail):
    state[node] = "open"
    for nxt in sorted(edges.get(node, ())):
        if state.get(nxt) == "open":
            faults.append("loop: " + " -> ".join(trail + [node, nxt]))
        elif nxt not in state:
            visit(nxt, trail + [node])
    state[node] = "done"


for node in sorted(edges):
    if node not in state:
        visit(node, [])

for fault in faults:
    print(fault)
print(f"{len(edges)} areas checked, {len(faults)} faults")
sys.exit(1 if faults else 0)
