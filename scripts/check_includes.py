#!/usr/bin/env python3
"""Fails when a source file includes a project header from a folder that its
folder's readme.md does not allow.

Each source folder's readme.md has one line
    May include: core/link, core/shell
naming the project folders (a folder allows everything below it) whose headers
its files may include; a folder may always include its own files and those of
the folders below it that have no readme of their own. Library headers
(<...>, or quoted ones that are not the project's) are not checked.
"""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SOURCE_DIRS = ["core", "sim", "app", "ui", "tests", "bench", "tools"]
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
    for folder, (has, _) in sorted(readmes.items()):
        if not has:
            problems.append(f"{folder}/readme.md: no 'May include:' line")
    for top in SOURCE_DIRS:
        for dirpath, _, filenames in os.walk(os.path.join(ROOT, top)):
            for name in filenames:
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                path = os.path.join(dirpath, name)
                own = owner(rel(dirpath), readmes)
                if own not in readmes:
                    continue
                allowed = readmes[own][1]
                text = open(path, encoding="utf-8", errors="replace").read()
                for inc in INCLUDE.findall(text):
                    target = None
                    for base in [dirpath] + [os.path.join(ROOT, r) for r in INCLUDE_ROOTS]:
                        candidate = os.path.normpath(os.path.join(base, inc))
                        if os.path.isfile(candidate):
                            target = rel(candidate)
                            break
                    if target is None:
                        continue  # a library's header
                    tfolder = os.path.dirname(target)
                    if owner(tfolder, readmes) == own:
                        continue
                    if any(under(tfolder, a) for a in allowed):
                        continue
                    problems.append(f"{rel(path)}: includes {target}, which {own}/readme.md does not allow")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) cross a line their folder's readme does not allow")
        return 1
    print("includes: every folder keeps to its readme")
    return 0


if __name__ == "__main__":
    sys.exit(main())
