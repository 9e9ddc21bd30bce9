#!/usr/bin/env python3
"""Checks that the source folders include one another only downwards.

The installer is built in layers: sys/ at the bottom, then net/ and ui/, and
inside setup/ the package format, the engines, the window and the start-up
on top; sys/ itself is layered, from handles, locks and threads up to the
system's services. A header included from a higher layer is how a quiet install ends up
linking the window toolkit, or how two layers end up unable to change apart,
so each folder lists the folders it may include. Inside setup/ and sys/ the
modules (a header and its source, by name) must also not include one another
in a circle.

Usage: include_layers.py [source root]   (default: the folder above tools/)
Prints each offending include and exits with 1 when there is any.
"""

import os
import re
import sys

# Folder -> folders its files may include (its own always included; a
# folder stands for the folders below it).
ALLOWED = {
    "sys/base": [],
    "sys/text": ["sys/base"],
    "sys/json": ["sys/base", "sys/text"],
    "sys/security": ["sys/base", "sys/text"],
    "sys/files": ["sys/base", "sys/text", "sys/security"],
    "sys/system": ["sys/base", "sys/text", "sys/security", "sys/files"],
    "net": ["sys"],
    "ui": ["sys"],
    "setup/package": ["sys"],
    "setup/engine": ["sys", "net", "setup/package"],
    "setup/window": ["sys", "net", "ui", "setup/package", "setup/engine"],
    "setup/app": ["sys", "net", "ui", "setup/package", "setup/engine", "setup/window"],
}
# Folders whose modules must not include one another in a circle.
ACYCLIC = ["sys", "setup"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp", ".c")


def folder_of(path):
    """The most specific folder of ALLOWED that holds `path`, or None."""
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def project_files(root):
    for top in sorted({f.split("/")[0] for f in ALLOWED}):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def layer_faults(root, files):
    faults = []
    for path in files:
        own = folder_of(path)
        if own is None:
            continue
        allowed = [own] + ALLOWED[own]
        for included in includes_of(root, path):
            target = folder_of(included)
            # Includes of other trees (dependencies, tests, skin output) and of
            # files beside this one are not layers of this project.
            if "/" not in included or target is None:
                continue
            if not any(target == a or target.startswith(a + "/") for a in allowed):
                faults.append(f"{path}: includes {included} ({own} may not include {target})")
    return faults


def module_of(path):
    return os.path.splitext(path)[0]


def cycles(root, files):
    """Strongly connected groups of more than one module, with their arrows."""
    graph = {}
    for path in files:
        if not any(path.startswith(top + "/") for top in ACYCLIC):
            continue
        module = module_of(path)
        arrows = graph.setdefault(module, set())
        for included in includes_of(root, path):
            target = module_of(included)
            if target != module and any(included.startswith(top + "/") for top in ACYCLIC):
                arrows.add(target)
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(start):
        # Tarjan's algorithm without recursion.
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, arrows = work[-1]
            advanced = False
            for target in arrows:
                if target not in graph:
                    continue
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(graph[target]))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    for module in sorted(graph):
        if module not in index:
            visit(module)
    faults = []
    for group in groups:
        arrows = [f"{a} -> {b}" for a in group for b in sorted(graph[a]) if b in group]
        faults.append("modules include one another in a circle: " + "; ".join(arrows))
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = list(project_files(root))
    faults = layer_faults(root, files) + cycles(root, files)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"include layers: {len(files)} files, every include downwards, no circles")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
