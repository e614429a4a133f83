#!/usr/bin/env python3
"""Registers a GoogleTest program's tests with CTest, a suite to a process.

Starting a test program costs more than most of its tests (the dynamic loader
maps and relocates WebGPU, the C++ library and their neighbours; GoogleTest
registers every test of the program): one process per test spent more time
starting than testing. So the tests of a suite run in one process, as one CTest
test named "Suite.*"; a large suite runs in slices of at most SLICE tests. The
suites whose tests start the real program (their names say Program or
Selftest) keep one process per test: each is long, and CTest's second try
should repeat only the test that missed a deadline.

  test_groups.py PROGRAM WORKING_DIR OUTPUT [NAME=VALUE...]
      lists PROGRAM's tests and writes OUTPUT, a CTest file of add_test and
      set_tests_properties calls; each NAME=VALUE is a property of every test.
"""
import re
import subprocess
import sys

SLICE = 100
ALONE = re.compile(r"Program|Selftest")
SKIPPED = r"\[  SKIPPED \]"  # GoogleTest's line for a test that skipped itself


def listed_suites(program, working_dir):
    """[(suite, [test, ...])] in the program's order."""
    listing = subprocess.run([program, "--gtest_list_tests"], cwd=working_dir, capture_output=True,
                             text=True, timeout=60)
    if listing.returncode != 0:
        raise SystemExit(f"{program} --gtest_list_tests failed ({listing.returncode}):\n{listing.stderr}")
    return parse_listing(listing.stdout)


def parse_listing(text):
    """[(suite, [test, ...])] of a --gtest_list_tests listing."""
    suites = []
    for line in text.splitlines():
        name = line.split("#")[0].strip()
        if not name:
            continue
        if not line.startswith(" "):
            if name.endswith("."):  # not the banner that gtest_main prints first
                suites.append((name[:-1], []))
        elif suites:
            suites[-1][1].append(name)
    return suites


def quoted(text):
    """A CMake bracket argument that holds text as it is."""
    fence = "="
    while f"]{fence}]" in text:
        fence += "="
    return f"[{fence}[{text}]{fence}]"


def groups(suites):
    """[(CTest name, GoogleTest filter, whether one test)] covering every listed test once."""
    placed = []
    for suite, tests in suites:
        if ALONE.search(suite):
            placed += [(f"{suite}.{test}", f"{suite}.{test}", True) for test in tests]
        elif len(tests) <= SLICE:
            placed.append((f"{suite}.*", f"{suite}.*", False))
        else:
            for first in range(0, len(tests), SLICE):
                part = tests[first:first + SLICE]
                name = f"{suite}.* ({first // SLICE + 1} of {(len(tests) + SLICE - 1) // SLICE})"
                placed.append((name, ":".join(f"{suite}.{test}" for test in part), False))
    return placed


def main(program, working_dir, output, properties):
    lines = []
    for name, pattern, alone in groups(listed_suites(program, working_dir)):
        lines.append(f"add_test({quoted(name)} {quoted(program)} {quoted('--gtest_filter=' + pattern)})")
        # A test that skips itself is told as skipped; in a suite's process the others still count.
        skip = f" SKIP_REGULAR_EXPRESSION {quoted(SKIPPED)}" if alone else ""
        lines.append(f"set_tests_properties({quoted(name)} PROPERTIES WORKING_DIRECTORY {quoted(working_dir)}{skip} "
                     + " ".join(f"{quoted(key)} {quoted(value)}" for key, value in properties) + ")")
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], [pair.split("=", 1) for pair in sys.argv[4:]])
