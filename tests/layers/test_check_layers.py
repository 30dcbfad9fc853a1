"""The layer check on small trees made for each case: it must pass a tree
that keeps its layers and name the file, the line and the include of every
one that does not."""

import tempfile
import unittest
from pathlib import Path

import check_layers

LAYOUT = "# x\n\n## Source layout\n\n{}\n\n## After\n\nsrc/nothing\n"


class Tree:
    def __init__(self, root):
        self.root = Path(root)

    def folder(self, name, depends, files=None):
        d = self.root / "src" / name
        d.mkdir(parents=True, exist_ok=True)
        if depends is not None:
            (d / "README.md").write_text(f"# {name}\n\nWhat it holds.\n\n{depends}\n")
        for file, text in (files or {}).items():
            (d / file).write_text(text)

    def layout(self, *folders):
        (self.root / "README.md").write_text(LAYOUT.format("\n".join(f"    src/{f}  x" for f in folders)))

    def faults(self):
        return check_layers.check(self.root)


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.tree = Tree(self.tmp.name)
        t = self.tree
        t.folder("state", "Depends on: nothing but the standard library.", {"Stack.h": "#pragma once\n"})
        t.folder("link", "Depends on: state.", {"Crc8.h": "#include <cstdint>\n", "Link.h": '#include "state/Stack.h"\n'})
        t.folder("link/ports", "Depends on: link (the interface).", {"Port.h": '#include "link/Link.h"\n'})
        t.folder("sim", "Depends only on the standard library and `link/Crc8.h`.",
                 {"Sim.cpp": '#include "sim/Sim.h"\n#include "link/Crc8.h"\n#include <vector>\n'
                             '#include "nlohmann/json.hpp"\n', "Sim.h": '#include "Local.h"\n'})
        t.folder("context", "Depends on: link,\nstate. Reaches measure through hooks.",
                 {"Monitor.h": '#include "link/Link.h"\n  #  include "state/Stack.h"\n'})
        t.folder("measure", "Depends on: context, link/ports (only\nthe port. Not here).",
                 {"Cycle.cpp": '#include "context/Monitor.h"\n#include "link/ports/Port.h"\n'})
        t.layout("state", "link", "link/ports", "sim", "context", "measure")

    def tearDown(self):
        self.tmp.cleanup()

    def test_a_tree_that_keeps_its_layers_passes(self):
        self.assertEqual(self.tree.faults(), [])

    def test_a_planted_include_is_named_by_file_line_and_include(self):
        self.tree.folder("context", None, {"Shutdown.cpp": '// one\n#include "context/Monitor.h"\n'
                                                           '#include "measure/Cycle.h"\n'})
        self.assertEqual(self.tree.faults(), [
            'src/context/Shutdown.cpp:3: #include "measure/Cycle.h": '
            "measure is not in src/context/README.md's \"Depends on:\""])

    def test_a_folder_below_another_is_a_folder_of_its_own(self):
        # "link" does not allow link/ports, and a named header allows only itself.
        self.tree.folder("context", None, {"Port.cpp": '#include "link/ports/Port.h"\n'})
        self.tree.folder("sim", None, {"Line.cpp": '#include "link/Link.h"\n'})
        faults = self.tree.faults()
        self.assertEqual(len(faults), 2, faults)
        self.assertIn('src/context/Port.cpp:1: #include "link/ports/Port.h": link/ports is not in', faults[0])
        self.assertIn('src/sim/Line.cpp:1: #include "link/Link.h": link is not in', faults[1])

    def test_only_the_first_sentence_names_what_a_folder_depends_on(self):
        # context's README mentions measure after the list: still not allowed.
        self.tree.folder("context", None, {"Hook.h": '#include "measure/Cycle.h"\n'})
        self.assertEqual(len(self.tree.faults()), 1)

    def test_folders_that_name_each_other_are_a_loop(self):
        self.tree.folder("state", "Depends on: link.")
        self.assertIn("src/ layers loop: link -> state -> link", self.tree.faults())

    def test_a_folder_without_its_readme_or_its_line_fails(self):
        self.tree.folder("telemetry", None, {"Pub.cpp": "\n"})
        self.tree.folder("history", "Holds what happened.", {"Log.cpp": "\n"})
        self.tree.layout("state", "link", "link/ports", "sim", "context", "measure", "telemetry", "history")
        self.assertEqual(self.tree.faults(), ["src/history/README.md: no \"Depends on:\" line",
                                              "src/telemetry: no README.md"])

    def test_the_source_layout_lists_every_folder(self):
        self.tree.layout("state", "link", "sim", "context", "measure")
        self.assertEqual(self.tree.faults(), ['README.md: "## Source layout" does not list src/link/ports'])


if __name__ == "__main__":
    unittest.main()
