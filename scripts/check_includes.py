#!/usr/bin/env python3
"""Fails when a source file includes a project header from a folder that its
folder's readme.md does not allow, or when the product's folders include
each other in a cycle.

Each source folder's readme.md has one line
    May include: core/link, core/catalog
naming the project folders (a folder allows everything below it) whose headers
its files may include; a folder may always include its own files and those of
the folders below it that have no readme of their own. A folder named there
that lies above the including one stands for its own files only: a sibling
with a readme of its own is named by itself (ui/buffering names ui and
ui/chart). Library headers (<...>, or quoted ones that are not the
project's) are not checked.

The folders with a readme are the nodes of a graph, with an edge A -> B when
a file of A includes a header of B. A cycle in it (A includes B, B includes
A, directly or through other folders) fails too: each is printed with one
include line (file:line) per edge. Test, benchmark and tool folders include
whatever they exercise and nothing includes them, so the graph holds the
product's folders only (PRODUCT_DIRS).
"""
import os
import re
import sys

# The source tree checked: the project's, or the folder given as the argument.
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SOURCE_DIRS = ["core", "sim", "app", "ui", "tests", "bench", "tools"]
# The folders whose include graph must have no cycle.
PRODUCT_DIRS = ["core", "sim", "app", "ui"]
# More cycles than this are counted, not printed one by one.
MAX_CYCLES_SHOWN = 200
# Where a quoted include is looked for, after the including file's own folder.
INCLUDE_ROOTS = ["core", ".", "app", "app/gui", "tests/ui", "tests/e2e", "tests/sim", "bench"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
MAY = re.compile(r"^May include:\s*(.*)$", re.M)


def rel(path):
    return os.path.relpath(path, ROOT).replace(os.sep, "/")


def owner(folder, readmes):
    """The nearest folder at or above `folder` that has a readme."""
    while folder and folder not in readmes:
        folder = os.path.dirname(folder)
    return folder


def under(path, folder):
    return folder == "." or path == folder or path.startswith(folder + "/")


def allows(allowed, own, target_folder, target_owner):
    """Whether the allowance `allowed` of folder `own` covers a header in
    `target_folder`, whose nearest folder with a readme is `target_owner`."""
    if not under(target_folder, allowed):
        return False
    if allowed != own and under(own, allowed):
        return target_owner == allowed  # the folder above: its own files only
    return True


def cycles(edges):
    """Every elementary cycle of the graph {node: set(successors)}, each once,
    starting at its smallest node; at most MAX_CYCLES_SHOWN + 1 of them."""
    found = []
    for start in sorted(edges):
        # Paths from `start` through larger nodes only, so that each cycle is
        # found from its smallest node alone, and through nodes that lead
        # back to `start` only, so that no path is followed in vain.
        back = {start}
        todo = [start]
        while todo:
            node = todo.pop()
            for prev in edges:
                if prev > start and prev not in back and node in edges[prev]:
                    back.add(prev)
                    todo.append(prev)
        stack = [(start, iter(sorted(edges[start])))]
        path = [start]
        on_path = {start}
        while stack:
            node, succ = stack[-1]
            nxt = next(succ, None)
            if nxt is None:
                stack.pop()
                on_path.discard(path.pop())
                continue
            if nxt == start:
                found.append(list(path))
                if len(found) > MAX_CYCLES_SHOWN:
                    return found
            elif nxt in back and nxt != start and nxt not in on_path:
                stack.append((nxt, iter(sorted(edges[nxt]))))
                path.append(nxt)
                on_path.add(nxt)
    return found


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def main():
    readmes = {}
    for top in SOURCE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
            dirnames[:] = [d for d in dirnames if d not in ("seeds",)]
            if "readme.md" in filenames:
                text = open(os.path.join(dirpath, "readme.md"), encoding="utf-8").read()
                m = MAY.search(text)
                allowed = [] if not m else [p.split("(")[0].strip().rstrip(".") for p in m.group(1).split(",")]
                allowed = [a for a in allowed if a]
                readmes[rel(dirpath)] = (m is not None, allowed)
    problems = []
    # (including folder, included folder) -> the first include making it.
    edge_lines = {}
    for folder, (has, _) in sorted(readmes.items()):
        if not has:
            problems.append(f"{folder}/readme.md: no 'May include:' line")
    for top in SOURCE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                path = os.path.join(dirpath, name)
                own = owner(rel(dirpath), readmes)
                if own not in readmes:
                    continue
                allowed = readmes[own][1]
                text = open(path, encoding="utf-8", errors="replace").read()
                for match in INCLUDE.finditer(text):
                    inc = match.group(1)
                    target = None
                    for base in [dirpath] + [os.path.join(ROOT, r) for r in INCLUDE_ROOTS]:
                        candidate = os.path.normpath(os.path.join(base, inc))
                        if os.path.isfile(candidate):
                            target = rel(candidate)
                            break
                    if target is None:
                        continue  # a library's header
                    tfolder = os.path.dirname(target)
                    towner = owner(tfolder, readmes)
                    if towner == own:
                        continue
                    if any(under(own, d) for d in PRODUCT_DIRS) and any(under(towner, d) for d in PRODUCT_DIRS):
                        edge_lines.setdefault((own, towner), f"{rel(path)}:{line_of(text, match.start(1))}")
                    if any(allows(a, own, tfolder, towner) for a in allowed):
                        continue
                    problems.append(f"{rel(path)}: includes {target}, which {own}/readme.md does not allow")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) cross a line their folder's readme does not allow")
    graph = {}
    for a, b in edge_lines:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    loops = cycles(graph)
    for loop in loops[:MAX_CYCLES_SHOWN]:
        print("folder cycle: " + " -> ".join(loop + [loop[0]]))
        for a, b in zip(loop, loop[1:] + loop[:1]):
            print(f"  {a} -> {b}: {edge_lines[(a, b)]}")
    if loops:
        more = "more than " if len(loops) > MAX_CYCLES_SHOWN else ""
        print(f"{more}{min(len(loops), MAX_CYCLES_SHOWN)} folder cycle(s): folders include each other")
    if problems or loops:
        return 1
    print("includes: every folder keeps to its readme, and no folders include each other in a cycle")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 2:
        sys.exit(f"usage: {sys.argv[0]} [SOURCE_TREE]")
    if len(sys.argv) == 2:
        ROOT = os.path.abspath(sys.argv[1])
    sys.exit(main())
