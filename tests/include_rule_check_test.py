#!/usr/bin/env python3
"""The include-rule check finds each kind of breach in a small made-up tree, and passes a
clean one (a new folder with its own ct_subsystem() line included)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_rule_check  # noqa: E402

CLEAN = {
    "Classes/CMakeLists.txt": "foreach(sub text level items characters)\n  add_subdirectory(${sub})\nendforeach()\n",
    "Classes/text/CMakeLists.txt": "ct_subsystem(text)\n",
    "Classes/level/CMakeLists.txt": "# the maps\nct_subsystem(level DEPS text)\n",
    "Classes/items/CMakeLists.txt": "ct_subsystem(items DEPS level)\n",
    "Classes/characters/CMakeLists.txt": "ct_subsystem(characters\n  DEPS items level)\n",
    "Classes/text/Text.h": '#pragma once\n#include <string>\n#include "engine/core/Log.h"\n',
    "Classes/level/Map.h": '#include "Classes/text/Text.h"\n// #include "Classes/items/Item.h" in a comment\n',
    "Classes/items/Item.h": '#include "Classes/level/Map.h"\n#include "Classes/items/Other.h"\n',
    "Classes/characters/Cat.cpp": '#include "Classes/items/Item.h"\n#include <vector>\n',
    "engine/core/Log.h": '#include <SDL.h>\n#include "engine/core/Other.h"\n',
}


def run(extra):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**CLEAN, **extra}.items():
            if text is None:
                continue
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return include_rule_check.check(root)


class IncludeRuleCheck(unittest.TestCase):
    def test_clean_tree_holds(self):
        self.assertEqual(run({}), [])

    def test_each_breach_is_named(self):
        cases = [
            ("items include characters",
             {"Classes/items/Touch.h": '#include "Classes/characters/Cat.h"\n'},
             "Classes/items/Touch.h:1: Classes/items includes Classes/characters/Cat.h, but 'characters' is not in its DEPS"),
            ("SDL in the game",
             {"Classes/level/Draw.cpp": "\n#include <SDL2/SDL.h>\n"},
             "Classes/level/Draw.cpp:2: includes SDL2/SDL.h; only engine/ may include SDL"),
            ("a relative include",
             {"Classes/level/Map.cpp": '#include "Map.h"\n'},
             'Classes/level/Map.cpp:1: "Map.h" is not spelled from the repository root'),
            ("the engine includes the game",
             {"engine/core/Bad.cpp": '#include "Classes/level/Map.h"\n'},
             "engine/core/Bad.cpp:1: the engine includes the game (Classes/level/Map.h)"),
            ("an unknown dependency",
             {"Classes/items/CMakeLists.txt": "ct_subsystem(items DEPS level sound)\n"},
             "Classes/items/CMakeLists.txt: DEPS names 'sound', which is no subsystem"),
            ("a dependency listed later",
             {"Classes/level/CMakeLists.txt": "ct_subsystem(level DEPS text items)\n"},
             "Classes/level/CMakeLists.txt: DEPS names 'items', which comes after 'level'"),
            ("a cycle",
             {"Classes/level/CMakeLists.txt": "ct_subsystem(level DEPS text items)\n"},
             "Classes: the DEPS form a cycle: items -> level -> items"),
            ("a folder missing from the list",
             {"Classes/hud/CMakeLists.txt": "ct_subsystem(hud DEPS level)\n"},
             "Classes/CMakeLists.txt: 'hud' is missing from the list of folders"),
            ("sources without a subsystem",
             {"Classes/stray/Thing.cpp": "int x;\n"},
             "Classes/stray/: has sources but no CMakeLists.txt with ct_subsystem()"),
        ]
        for name, extra, expected in cases:
            with self.subTest(name):
                problems = run(extra)
                self.assertTrue(any(p.startswith(expected) for p in problems), problems)

    def test_new_folder_with_its_line_is_welcome(self):
        problems = run({
            "Classes/CMakeLists.txt": "foreach(sub text level items characters hud)\nendforeach()\n",
            "Classes/hud/CMakeLists.txt": "ct_subsystem(hud DEPS level text)\n",
            "Classes/hud/Gui.cpp": '#include "Classes/level/Map.h"\n#include "Classes/hud/Gui.h"\n',
        })
        self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()
