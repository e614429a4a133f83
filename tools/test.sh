#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
# A test that fails is run once more before it counts: the program-level tests share
# the machine with minute-long fuzz runs, and a starved X server can miss a deadline.
ctest --test-dir build --output-on-failure -j "$(nproc)" --repeat until-pass:2
