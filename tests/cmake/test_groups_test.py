#!/usr/bin/env python3
"""The test programs' CTest registration: every listed test runs exactly once, the
library suites together in one shuffled process, the suites that the program names
as starting the real program a test to a process."""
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
    def registered(self, listing, starting=("MenuProgram",)):
        """[(name, [arguments], properties)] that the script writes for a program printing listing, whose
        suites named in starting start the real program."""
        with tempfile.TemporaryDirectory() as folder:
            program = os.path.join(folder, "test_fake")
            with open(program, "w") as out:
                out.write(f"#!/bin/sh\nif [ \"$1\" = {test_groups.LIST_PROGRAM_SUITES} ]; then\n"
                          + "".join(f"echo {suite}\n" for suite in starting)
                          + "exit 0\nfi\ncat <<'EOF'\n" + listing + "EOF\n")
            os.chmod(program, os.stat(program).st_mode | stat.S_IEXEC)
            output = os.path.join(folder, "tests.cmake")
            test_groups.main(program, folder, output, [["TIMEOUT", "900"], ["ENVIRONMENT", "A=1"]])
            text = open(output).read()
        added = re.findall(r"add_test\(\[=*\[(.*?)\]=*\] \S+((?: \[=*\[.*?\]=*\])+)\)", text)
        properties = re.findall(r"set_tests_properties\(\[=*\[(.*?)\]=*\] PROPERTIES (.*)\)", text)
        self.assertEqual([name for name, _ in added], [name for name, _ in properties])
        return [(name, re.findall(r"\[=*\[(.*?)\]=*\]", arguments), props)
                for (name, arguments), (_, props) in zip(added, properties)]

    @staticmethod
    def selected(pattern, suite, test):
        """Whether a --gtest_filter pattern (positive or, after "-", negative; * as GoogleTest has it) takes the test."""
        def matches(patterns):
            return any(re.fullmatch(re.escape(p).replace(r"\*", ".*"), f"{suite}.{test}") for p in patterns.split(":"))
        return not matches(pattern[1:]) if pattern.startswith("-") else matches(pattern)

    def test_every_listed_test_runs_once(self):
        listed = test_groups.parse_listing(LISTING)
        expected = [(suite, test) for suite, tests in listed for test in tests]
        ran = []
        for _, arguments, _ in self.registered(LISTING):
            pattern = next(a for a in arguments if a.startswith("--gtest_filter="))[len("--gtest_filter="):]
            ran += [(suite, test) for suite, test in expected if self.selected(pattern, suite, test)]
        self.assertEqual(sorted(ran), sorted(expected))
        self.assertEqual(len(expected), 2 + 2 + 250 + 1)

    def test_library_suites_share_one_shuffled_process_and_program_suites_do_not(self):
        registered = self.registered(LISTING)
        names = [name for name, _, _ in registered]
        self.assertEqual(names, ["test_fake (library, shuffled)", "MenuProgram.OpensOnGraphics",
                                 "MenuProgram.FitsItsWidth"])
        _, arguments, props = registered[0]
        self.assertEqual(arguments, ["--gtest_filter=-MenuProgram.*", "--gtest_shuffle"])
        self.assertIn("LABELS library COST 253", props)
        for _, arguments, props in registered[1:]:
            self.assertNotIn("--gtest_shuffle", arguments)
            self.assertNotIn("library", props)

    def test_a_suite_runs_alone_when_the_program_names_it_whatever_its_name_says(self):
        listing = "ReplaySelftest.\n  Reads\nUpnpSelftest.\n  Maps\nMenuProgram.\n  Opens\nWalkthrough.\n  Plays\n"
        registered = self.registered(listing, starting=("Walkthrough",))
        self.assertEqual([(name, arguments) for name, arguments, _ in registered],
                         [("test_fake (library, shuffled)", ["--gtest_filter=-Walkthrough.*", "--gtest_shuffle"]),
                          ("Walkthrough.Plays", ["--gtest_filter=Walkthrough.Plays"])])
        self.assertIn("LABELS library COST 3", registered[0][2])

    def test_a_program_without_program_suites_runs_all_its_tests_shuffled(self):
        registered = self.registered("MapScript.\n  RunsOpcode41\n", starting=())
        self.assertEqual(registered[0][:2], ("test_fake (library, shuffled)", ["--gtest_filter=*", "--gtest_shuffle"]))
        self.assertEqual(len(registered), 1)

    def test_properties_reach_every_test_and_skips_count_only_alone(self):
        for name, _, props in self.registered(LISTING):
            self.assertIn("[=[TIMEOUT]=] [=[900]=]", props)
            self.assertIn("[=[ENVIRONMENT]=] [=[A=1]=]", props)
            self.assertEqual("SKIP_REGULAR_EXPRESSION" in props, name.startswith("MenuProgram."), name)


if __name__ == "__main__":
    unittest.main()
