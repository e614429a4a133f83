#!/usr/bin/env python3
"""Registers a GoogleTest program's tests with CTest.

Starting a test program costs more than most of its tests (the dynamic loader
maps and relocates WebGPU, the C++ library and their neighbours; GoogleTest
registers every test of the program): one process per test spent more time
starting than testing. So a program's library suites run together in one
process, as one CTest test named "PROGRAM (library, shuffled)" with the label
"library", in an order GoogleTest shuffles: a test that leans on what another
test left behind fails there, as it does for anyone who runs the program whole.
GoogleTest prints the seed it shuffled with; GTEST_RANDOM_SEED (tools/test.sh
sets one for the whole run, so that CTest's second try repeats the order) or
--gtest_random_seed gives the same order again. The suites whose tests start
the real program keep one process per test: each is long, and CTest's second
try should repeat only the test that missed a deadline. The program names them
itself (PROGRAM --list-program-suites prints the suites marked
TALVOR_PROGRAM_SUITE, tests/support/program_suites.h); a suite's name says
nothing here.

  test_groups.py PROGRAM WORKING_DIR OUTPUT [NAME=VALUE...]
      lists PROGRAM's tests and writes OUTPUT, a CTest file of add_test and
      set_tests_properties calls; each NAME=VALUE is a property of every test.
"""
import os
import subprocess
import sys

LIST_PROGRAM_SUITES = "--list-program-suites"  # the test program's option (tests/support/program_suites.h)
SKIPPED = r"\[  SKIPPED \]"  # GoogleTest's line for a test that skipped itself


def asked(program, working_dir, option):
    """What the program prints when run with the option alone."""
    run = subprocess.run([program, option], cwd=working_dir, capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise SystemExit(f"{program} {option} failed ({run.returncode}):\n{run.stderr}")
    return run.stdout


def listed_suites(program, working_dir):
    """[(suite, [test, ...])] in the program's order."""
    return parse_listing(asked(program, working_dir, "--gtest_list_tests"))


def program_suites(program, working_dir):
    """The names of the program's suites whose tests start the real program."""
    return {line.strip() for line in asked(program, working_dir, LIST_PROGRAM_SUITES).splitlines() if line.strip()}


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


def groups(program, suites, starting):
    """[(CTest name, GoogleTest arguments, tests it runs, whether one program test)] covering every listed test
    once; starting names the suites whose tests start the real program."""
    placed = []
    alone = [suite for suite, _ in suites if suite in starting]
    library = sum(len(tests) for suite, tests in suites if suite not in alone)
    if library:
        name = os.path.basename(program)
        skip = ("-" + ":".join(f"{suite}.*" for suite in alone)) if alone else "*"
        placed.append((f"{name} (library, shuffled)", [f"--gtest_filter={skip}", "--gtest_shuffle"], library, False))
    for suite, tests in suites:
        if suite in alone:
            placed += [(f"{suite}.{test}", [f"--gtest_filter={suite}.{test}"], 1, True) for test in tests]
    return placed


def main(program, working_dir, output, properties):
    lines = []
    starting = program_suites(program, working_dir)
    for name, arguments, count, alone in groups(program, listed_suites(program, working_dir), starting):
        lines.append(f"add_test({quoted(name)} {quoted(program)} {' '.join(quoted(a) for a in arguments)})")
        # A program test that skips itself is told as skipped; in the library run the others still count.
        # The library run's cost is its count of tests, so that CTest starts the large ones first.
        extra = f" SKIP_REGULAR_EXPRESSION {quoted(SKIPPED)}" if alone else f" LABELS library COST {count}"
        lines.append(f"set_tests_properties({quoted(name)} PROPERTIES WORKING_DIRECTORY {quoted(working_dir)}{extra} "
                     + " ".join(f"{quoted(key)} {quoted(value)}" for key, value in properties) + ")")
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], [pair.split("=", 1) for pair in sys.argv[4:]])
