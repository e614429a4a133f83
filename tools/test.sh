#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Each step's
# wall-clock seconds are printed at the end ("[test] timing: ...").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
timing=()
step() {  # name command...: runs a step and notes its seconds; a failure ends the run
    local name=$1 start=$SECONDS
    shift
    "$@"
    timing+=("$name $((SECONDS - start)) s")
}
step setup bash tools/setup.sh
step build bash tools/build.sh
failed=0
# A test that fails is run once more before it counts: a program test under Xvfb
# on a busy machine can miss a deadline.
start=$SECONDS
ctest --test-dir build --output-on-failure -j "$(nproc)" -LE 'fuzz|tsan|asan' --repeat until-pass:2 || failed=1
timing+=("tests $((SECONDS - start)) s")
# The fuzz runs and the sanitizer jobs build with clang or the sanitizers
# and keep every core busy, so they come last, when no program test is left to
# starve. What they find is a fault in the code, not bad luck: no second run.
start=$SECONDS
ctest --test-dir build --output-on-failure -j "$(nproc)" -L 'fuzz|tsan|asan' || failed=1
timing+=("fuzz and sanitizers $((SECONDS - start)) s")
printf '[test] timing: %s\n' "$(IFS=,; echo "${timing[*]}" | sed 's/,/, /g')"
exit "$failed"
