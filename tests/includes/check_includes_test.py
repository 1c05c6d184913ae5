#!/usr/bin/env python3
"""scripts/check-includes on a fixture tree of fake headers that breaks each rule once (fixture/src)."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
SCRIPT = HERE.parent.parent / "scripts" / "check-includes"
FIXTURE = HERE / "fixture" / "src"


def check(allow=None):
    args = [sys.executable, str(SCRIPT), "--src", str(FIXTURE)]
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as file:
        if allow is not None:
            file.write(allow)
            file.flush()
            args += ["--allow", file.name]
        run = subprocess.run(args, capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


class CheckIncludes(unittest.TestCase):
    def test_names_the_game_include_and_each_cycle_and_nothing_else(self):
        status, out = check()
        self.assertEqual(status, 1, out)
        self.assertIn('platform/sdk/ads/ad.h: the platform includes the game\'s "flow/screen.h"', out)
        self.assertIn("include cycle between engine, render:", out)
        self.assertIn('render -> engine: platform/render/mesh.h includes "platform/engine/world.h"', out)
        self.assertIn("include cycle between packages/vehicle, packages/wheel:", out)
        self.assertIn('platform/render/shader.h: "shader_parts.h" is not written from src/', out)
        # One-way edges (physics -> platform audio, sdk/ads -> engine, the game -> platform) are fine.
        self.assertNotIn("physics", out)
        self.assertNotIn("audio/clip.h", out)
        self.assertIn("4 rule(s) broken", out)

    def test_an_allowed_edge_opens_its_cycle_but_nothing_else(self):
        status, out = check("# being removed\nrender -> engine\npackages/wheel -> packages/vehicle  # too\n")
        self.assertEqual(status, 1, out)
        self.assertNotIn("cycle", out)
        self.assertIn("2 rule(s) broken", out)

    def test_an_allowed_edge_that_is_gone_must_come_off_the_list(self):
        status, out = check("render -> engine\npackages/wheel -> packages/vehicle\nengine -> physics\n")
        self.assertEqual(status, 1, out)
        self.assertIn(":3: 'engine -> physics' is no longer included: take it off the list", out)
        self.assertIn("3 rule(s) broken", out)

    def test_a_malformed_list_is_a_usage_error(self):
        status, out = check("render engine\n")
        self.assertEqual(status, 2, out)
        self.assertIn("expected 'from -> to'", out)


if __name__ == "__main__":
    unittest.main()
