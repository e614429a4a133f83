#!/usr/bin/env python3
"""The test programs' CTest registration: every listed test runs exactly once, a
suite to a process, the program-starting suites a test to a process."""
import os
import re
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import test_groups  # noqa: E402

LISTING = """Running main() from ./googletest/src/gtest_main.cc
MapScript.
  RunsOpcode41
  HoldsOnABadRecord
MenuProgram.
  OpensOnGraphics
  FitsItsWidth
Built/EffectModuleContract.
""" + "".join(f"  b{i:03d}/{i}  # GetParam() = b{i:03d}\n" for i in range(250)) + """Typed/0.  # TypeParam = int
  Adds
"""


class TestGroups(unittest.TestCase):
    def registered(self, listing):
        """[(name, filter, properties)] that the script writes for a program printing listing."""
        with tempfile.TemporaryDirectory() as folder:
            program = os.path.join(folder, "test_fake")
            with open(program, "w") as out:
                out.write("#!/bin/sh\ncat <<'EOF'\n" + listing + "EOF\n")
            os.chmod(program, os.stat(program).st_mode | stat.S_IEXEC)
            output = os.path.join(folder, "tests.cmake")
            test_groups.main(program, folder, output, [["TIMEOUT", "900"], ["ENVIRONMENT", "A=1"]])
            text = open(output).read()
        added = re.findall(r"add_test\(\[=*\[(.*?)\]=*\] \S+ \[=*\[--gtest_filter=(.*?)\]=*\]\)", text)
        properties = re.findall(r"set_tests_properties\(\[=*\[(.*?)\]=*\] PROPERTIES (.*)\)", text)
        self.assertEqual([name for name, _ in added], [name for name, _ in properties])
        return [(name, pattern, props) for (name, pattern), (_, props) in zip(added, properties)]

    def test_every_listed_test_runs_once(self):
        ran = []
        listed = test_groups.parse_listing(LISTING)
        for _, pattern, _ in self.registered(LISTING):
            for part in pattern.split(":"):
                suite, test = part.rsplit(".", 1)
                ran += [(suite, t) for s, tests in listed if s == suite for t in tests if test in ("*", t)]
        expected = [(suite, test) for suite, tests in listed for test in tests]
        self.assertEqual(sorted(ran), sorted(expected))
        self.assertEqual(len(expected), 2 + 2 + 250 + 1)

    def test_suites_share_a_process_and_program_suites_do_not(self):
        names = [name for name, _, _ in self.registered(LISTING)]
        self.assertIn("MapScript.*", names)
        self.assertIn("MenuProgram.OpensOnGraphics", names)
        self.assertIn("MenuProgram.FitsItsWidth", names)
        self.assertIn("Typed/0.*", names)
        self.assertFalse(any("Running main" in name for name in names))

    def test_a_large_suite_runs_in_slices(self):
        slices = [(name, pattern) for name, pattern, _ in self.registered(LISTING) if "EffectModuleContract" in name]
        self.assertEqual([name for name, _ in slices],
                         [f"Built/EffectModuleContract.* ({i} of 3)" for i in (1, 2, 3)])
        self.assertEqual([len(pattern.split(":")) for _, pattern in slices], [100, 100, 50])

    def test_properties_reach_every_test_and_skips_count_only_alone(self):
        for name, _, props in self.registered(LISTING):
            self.assertIn("[=[TIMEOUT]=] [=[900]=]", props)
            self.assertIn("[=[ENVIRONMENT]=] [=[A=1]=]", props)
            self.assertEqual("SKIP_REGULAR_EXPRESSION" in props, "Program" in name, name)


if __name__ == "__main__":
    unittest.main()
