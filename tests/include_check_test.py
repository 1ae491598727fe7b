#!/usr/bin/env python3
"""scripts/check_includes.py on small source trees: folders that include each
other in a cycle fail with one include line per step; a folder above the
including one allows its own files, not its other subfolders."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "check_includes.py")


def tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def readme(allowed):
    return f"# folder\n\nMay include: {allowed}.\n"


def check(files):
    with tempfile.TemporaryDirectory() as root:
        tree(root, files)
        run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)
        return run.returncode, run.stdout


CORE = {
    "core/readme.md": readme("core"),
    "core/low/readme.md": readme("(no other project folder)"),
    "core/low/base.h": "#pragma once\n",
}


class FolderCycles(unittest.TestCase):
    def test_two_folders_that_include_each_other_fail_naming_both_lines(self):
        code, out = check(CORE | {
            "core/a/readme.md": readme("core/b, core/low"),
            "core/a/a.h": '#pragma once\n#include "low/base.h"\n#include "b/b.h"\n',
            "core/b/readme.md": readme("core/a"),
            "core/b/b.h": "#pragma once\n",
            "core/b/b.cpp": '#include "b/b.h"\n\n#include "a/a.h"\n',
        })
        self.assertEqual(code, 1, out)
        self.assertIn("folder cycle: core/a -> core/b -> core/a\n"
                      "  core/a -> core/b: core/a/a.h:3\n"
                      "  core/b -> core/a: core/b/b.cpp:3\n", out)
        self.assertIn("1 folder cycle(s)", out)

    def test_a_cycle_round_three_folders_is_one_cycle(self):
        code, out = check(CORE | {
            "core/a/readme.md": readme("core/b"),
            "core/a/a.h": '#include "b/b.h"\n',
            "core/b/readme.md": readme("core/c"),
            "core/b/b.h": '#include "c/c.h"\n',
            "core/c/readme.md": readme("core/a"),
            "core/c/c.h": '\n#include "a/a.h"\n',
        })
        self.assertEqual(code, 1, out)
        self.assertIn("folder cycle: core/a -> core/b -> core/c -> core/a\n"
                      "  core/a -> core/b: core/a/a.h:1\n"
                      "  core/b -> core/c: core/b/b.h:1\n"
                      "  core/c -> core/a: core/c/c.h:2\n", out)
        self.assertIn("1 folder cycle(s)", out)

    def test_a_folder_and_its_subfolder_that_include_each_other_fail(self):
        code, out = check(CORE | {
            "ui/readme.md": readme("core, ui/screen"),
            "ui/main.cpp": '#include "ui/screen/screen.h"\n',
            "ui/widget.h": "#pragma once\n",
            "ui/screen/readme.md": readme("core, ui"),
            "ui/screen/screen.h": '#include "ui/widget.h"\n',
        })
        self.assertEqual(code, 1, out)
        self.assertIn("folder cycle: ui -> ui/screen -> ui\n", out)

    def test_layers_pass_and_tests_include_anything(self):
        code, out = check(CORE | {
            "core/a/readme.md": readme("core/low"),
            "core/a/a.h": '#include "low/base.h"\n',
            "ui/readme.md": readme("core"),
            "ui/widget.h": '#include "a/a.h"\n',
            "ui/screen/readme.md": readme("core, ui"),
            "ui/screen/screen.h": '#include "ui/widget.h"\n',
            "tests/readme.md": readme("core, ui"),
            "tests/a_test.cpp": '#include "a/a.h"\n#include "ui/screen/screen.h"\n',
        })
        self.assertEqual(code, 0, out)
        self.assertNotIn("cycle:", out)


class Allowances(unittest.TestCase):
    def test_the_folder_above_allows_its_own_files_not_a_sibling_with_a_readme(self):
        files = CORE | {
            "ui/readme.md": readme("core"),
            "ui/widget.h": "#pragma once\n",
            "ui/chart/readme.md": readme("ui"),
            "ui/chart/chart.h": '#include "ui/widget.h"\n',
            "ui/screen/readme.md": readme("core, ui"),
            "ui/screen/screen.h": '#include "ui/widget.h"\n#include "ui/chart/chart.h"\n',
        }
        code, out = check(files)
        self.assertEqual(code, 1, out)
        self.assertEqual(out.splitlines()[0],
                         "ui/screen/screen.h: includes ui/chart/chart.h, which ui/screen/readme.md does not allow")
        files["ui/screen/readme.md"] = readme("core, ui, ui/chart")
        code, out = check(files)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
