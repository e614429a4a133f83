#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
failed=0
# A test that fails is run once more before it counts: a program test under Xvfb
# on a busy machine can miss a deadline.
ctest --test-dir build --output-on-failure -j "$(nproc)" -LE 'fuzz|tsan|asan' --repeat until-pass:2 || failed=1
# The fuzz runs and the sanitizer jobs build with clang or the sanitizers
# and keep every core busy, so they come last, when no program test is left to
# starve. What they find is a fault in the code, not bad luck: no second run.
ctest --test-dir build --output-on-failure -j "$(nproc)" -L 'fuzz|tsan|asan' || failed=1
exit "$failed"
