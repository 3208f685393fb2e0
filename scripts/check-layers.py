#!/usr/bin/env python3
"""Checks the includes of src/ against the layers of docs/layers.md.

Each folder may include its own files and those of the folders below it in LAYERS, never one
above; and no file comes back to itself through its includes. Prints every include that breaks either
rule and exits 1 if there is one.
"""
import re
import sys
from pathlib import Path

# Lowest first: a folder may include the folders before it.
LAYERS = [
    "framework/core",
    "framework/media",
    "framework/fonts",
    "framework/gui",
    "pdf/foundation",
    "pdf/document",
    "pdf/fonts",
    "pictures",
    "help",
    "page",
    "editing",
    "app",
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    """The layer a path below src/ belongs to: the longest listed folder holding it."""
    best = None
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def main():
    src = Path(__file__).resolve().parent.parent / "src"
    files = {str(p.relative_to(src)): p for p in src.rglob("*") if p.suffix in (".h", ".cpp")}
    graph = {name: [] for name in files}
    faults = []
    for name, path in sorted(files.items()):
        own = folder_of(name)
        if own is None and name != "main.cpp":
            faults.append(f"{name}: lies in no layer of {Path(__file__).name}")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if included not in files:
                continue
            graph[name].append(included)
            other = folder_of(included)
            if own is not None and other is not None and LAYERS.index(other) > LAYERS.index(own):
                faults.append(f"{name}: includes {included}, a layer above ({other} over {own})")

    # Circles among files: a header that comes back to itself through its includes.
    units = {name: set(targets) for name, targets in graph.items()}
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for target in sorted(units.get(node, ())):
            if state.get(target) == 1:
                circle = stack[stack.index(target):] + [target]
                faults.append("circle: " + " -> ".join(circle))
            elif target not in state:
                visit(target)
        stack.pop()
        state[node] = 2

    sys.setrecursionlimit(10000)
    for node in sorted(units):
        if node not in state:
            visit(node)

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(files)} files: every include points down a layer or within one, and none closes a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
