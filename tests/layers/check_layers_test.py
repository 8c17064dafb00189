#!/usr/bin/env python3
"""Runs scripts/check_layers.py on small trees and checks what it reports.

Usage: check_layers_test.py PATH/TO/check_layers.py
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECKER = None

README = textwrap.dedent("""\
    # project

    ## Layout

    | # | folder | holds | may include |
    |---|---|---|---|
    | 1 | `src/a` | bottom | nothing |
    | 2 | `src/b` | middle | below |
    | 3 | `src/c` | top | below |
    | 4 | `src/d` | side | `a` |

    ## Next section

    | 1 | `src/zz` | not a layer: outside Layout | below |
    """)


class Tree:
    """A repository with README.md, src/ and scripts/ in a temporary folder."""

    def __init__(self, files, readme=README):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name
        self.write("README.md", readme)
        os.makedirs(os.path.join(self.root, "scripts"))
        for path, text in files.items():
            self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def read(self, path):
        with open(os.path.join(self.root, path), encoding="utf-8") as f:
            return f.read()

    def check(self, *args):
        r = subprocess.run([sys.executable, CHECKER, "--root", self.root, *args],
                           capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout.splitlines()

    def close(self):
        self._dir.cleanup()


# A tree that keeps every rule: b and c look down, a subfolder counts as its
# parent, an include beside the file stays in the folder, system headers and
# files directly in src/ are not checked.
CLEAN = {
    "src/core_anchor.cpp": '#include "c/top.h"\n',
    "src/a/base.h": "#pragma once\n#include <vector>\n",
    "src/a/base.cpp": '#include "base.h"\n#include "a/base.h"\n',
    "src/b/mid.h": '#pragma once\n#include "a/base.h"\n',
    "src/b/deep/more.cpp": '#include "b/mid.h"\n#include "../mid.h"\n#include "generated/ui.h"\n',
    "src/c/top.h": '#pragma once\n#include "b/mid.h"\n#include "a/base.h"\n',
    "src/d/side.cpp": '#include "a/base.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def tree(self, extra=None, readme=README, drop=()):
        files = {k: v for k, v in CLEAN.items() if k not in drop}
        files.update(extra or {})
        t = Tree(files, readme)
        self.addCleanup(t.close)
        return t

    def test_clean_tree_passes(self):
        rc, out = self.tree().check()
        self.assertEqual((rc, out), (0, []))

    def test_upward_include_fails_naming_file_and_line(self):
        t = self.tree({"src/b/up.cpp": '// comment\n#include "a/base.h"\n#include "c/top.h"\n'})
        rc, out = t.check()
        self.assertEqual(rc, 1)
        self.assertIn("src/b/up.cpp:3: b includes c/top.h, but c lies above b", out)
        self.assertEqual(len([l for l in out if l.startswith("src/")]), 1, out)

    def test_include_of_the_same_row_from_a_subfolder_is_not_upward(self):
        t = self.tree({"src/c/sub/x.cpp": '#include "c/top.h"\n#include "../top.h"\n'})
        self.assertEqual(t.check(), (0, []))

    def test_folder_without_row_fails(self):
        t = self.tree({"src/e/new.cpp": '#include "a/base.h"\n', "src/zz/x.h": "\n"})
        rc, out = t.check()
        self.assertEqual(rc, 1)
        self.assertIn("src/e/new.cpp: its folder is not in the layer table of README.md", out)
        # A row outside the Layout section is no row.
        self.assertIn("src/zz/x.h: its folder is not in the layer table of README.md", out)

    def test_include_outside_a_restricted_row_fails(self):
        t = self.tree({"src/d/bad.cpp": '#include "a/base.h"\n#include "b/mid.h"\n',
                       "src/a/bad.cpp": '#include "b/mid.h"\n'})
        rc, out = t.check()
        self.assertEqual(rc, 1)
        self.assertIn("src/d/bad.cpp:2: d may include only a, not b", out)
        self.assertIn("src/a/bad.cpp:1: a may include no other folder, not b", out)

    def test_loop_between_folders_is_reported(self):
        # c -> b goes down; the upward b -> c closes the loop b -> c -> b.
        t = self.tree({"src/b/new.cpp": '#include "a/base.h"\n#include "c/top.h"\n'})
        rc, out = t.check()
        self.assertEqual(rc, 1)
        self.assertIn("src/b/new.cpp:2: b includes c/top.h, but c lies above b", out)
        loops = [l for l in out if l.startswith("loop")]
        self.assertEqual(len(loops), 1, out)
        self.assertIn("loop between 2 folders (b, c)", loops[0])
        self.assertIn("b -> c at src/b/new.cpp:2", loops[0])
        self.assertIn("c -> b at src/c/top.h:2", loops[0])
        self.assertEqual(out[-1], "2 layer errors; the order is the ## Layout table of README.md")

    def test_table_that_cannot_be_read(self):
        bad = README.replace("| bottom | nothing |", "| bottom | `b` |")   # a row above
        rc, out = self.tree(readme=bad).check()
        self.assertEqual(rc, 2)
        bad = README.replace("| top | below |", "| top | everything |")
        rc, out = self.tree(readme=bad).check()
        self.assertEqual(rc, 2)
        none = README.replace("## Layout", "## Elsewhere")
        rc, out = self.tree(readme=none).check()
        self.assertEqual(rc, 2)


if __name__ == "__main__":
    CHECKER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
