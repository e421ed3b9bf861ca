#!/usr/bin/env python3
"""The layer check on its sample trees (fixtures/faulty, fixtures/clean): it names every crossing by file and line, and only those."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check_layers.py")


def run(root):
    out = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
    found = {}
    for line in out.stdout.splitlines():
        place, sep, message = line.partition(": ")
        if sep and place.count(":") == 1:
            found.setdefault(place, []).append(message)
    return out.returncode, found, out.stdout


class SampleTreeTest(unittest.TestCase):
    def test_every_crossing_is_named_by_file_and_line_and_nothing_else(self):
        code, found, text = run(os.path.join(HERE, "fixtures", "faulty"))
        self.assertEqual(code, 1, text)
        expected = {
            # The include order.
            "platform/core/World.h:4": ["core is the bottom"],            # core includes platform/ui
            "platform/ui/Text.h:3": ["includes the game folder shell/"],  # platform includes the game
            "util/Reports.h:3": ["which is above it",                     # util includes player/ ...
                                 "of pw_player, which pw_util does not link"],  # ... and does not link it
            "player/Driver.cpp:4": ["window and renderer",                # the drawing side of render
                                    "of pw_render, which pw_player does not link"],
            "player/Driver.cpp:5": ["<btBulletDynamicsCommon.h>"],        # Bullet in a game folder
            "player/Driver.cpp:6": ["internals of another folder"],       # platform/physics/detail
            "player/Driver.cpp:7": ["which is above it"],                 # player includes missions/
            "missions/Director.h:4": ["<sqlite3.h>"],                     # SQLite in a game folder
            "shell/Flow.h:2": ["app/ is the top"],                        # the game includes app/
            "tests/player/DriverTest.cpp:3": ["<GLES3/gl3.h>"],           # GL in a game folder's test
            # The libraries' links.
            "player/Driver.cpp:2": ["of pw_util, which pw_player does not link"],
            "player/Driver.h:2": ["of pw_util, which pw_player does not link"],
            "missions/Director.h:2": ["the header includes player/Driver.h of pw_player, which pw_missions links PRIVATE"],
            "missions/Director.h:3": ["the header includes util/Reports.h of pw_util, which pw_missions links PRIVATE"],
            "shell/Flow.h:1": ["of pw_missions, which pw_shell does not link"],
            "shell/CMakeLists.txt:1": ["pw_shell links pw_player PUBLIC but only its sources include it",
                                       "pw_shell links pw_util but includes nothing of it"],
        }
        self.assertEqual(sorted(found), sorted(expected), text)
        for place, words in expected.items():
            self.assertEqual(len(found[place]), len(words), place)
            for want, got in zip(words, found[place]):
                self.assertIn(want, got, place)

    def test_a_tree_without_crossings_passes(self):
        # The sample tree's allowed lines: render's visual side, lower folders, the platform's own
        # SDL, app/ including everything, a game test using the director above its folder, and
        # libraries that link what they include (PUBLIC what their headers include).
        code, found, text = run(os.path.join(HERE, "fixtures", "clean"))
        self.assertEqual(code, 0, text)
        self.assertEqual(found, {})


if __name__ == "__main__":
    unittest.main()
