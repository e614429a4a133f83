#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Each step's
# wall-clock and processor seconds are printed at the end ("[test] timing: ...").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
timing=()
# A step's processor seconds: what the children this shell has waited for used
# (user and system), from `times`, which runs here, not in a pipe or a substitution,
# where it would count a subshell's children.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
cpu_mark=0
note_time() {  # name wall-start: notes a step's wall seconds and the processor seconds since the last note
    local cpu
    times >"$times_file"
    cpu=$(awk 'NR == 2 { n = split($0, f, /[ms ]+/); t = 0; for (i = 1; i + 1 <= n; i += 2) t += f[i] * 60 + f[i + 1]; printf "%d", t }' "$times_file")
    timing+=("$1 $((SECONDS - $2)) s ($((cpu - cpu_mark)) processor s)")
    cpu_mark=$cpu
}
step() {  # name command...: runs a step and notes its seconds; a failure ends the run
    local name=$1 start=$SECONDS
    shift
    "$@"
    note_time "$name" "$start"
}
step setup bash tools/setup.sh
step build bash tools/build.sh
failed=0
# The fuzz and sanitizer builds need nothing from the first pass: they start now
# in the idle scheduling class, so they take only the processor time that the
# program tests leave while they wait for their frames. Their own tests build
# whatever is left (and show any build error) in the second pass.
prebuild_sanitizers() {
    bash tools/fuzz/build_fuzz.sh "$root/build/fuzz"
    cmake -DSOURCE_DIR="$root/tools/effect_asan" -DBINARY_DIR="$root/build/effect_asan" \
        -DPROGRAM=effect_modules_asan -DBUILD_ONLY=1 -P tools/effect_asan/asan_run.cmake
    for job in fifo render props; do
        cmake -DSOURCE_DIR="$root/tools/${job}_tsan" -DBINARY_DIR="$root/build/${job}_tsan" \
            -DJOB="$job" -DPROGRAM=none -DBUILD_ONLY=1 -P tools/tsan_run.cmake
    done
}
(chrt --idle -p 0 "$BASHPID" && prebuild_sanitizers) >build/sanitizer_prebuild.log 2>&1 &
prebuild=$!
# A test that fails is run once more before it counts: a program test under Xvfb
# on a busy machine can miss a deadline. The library suites of each test program
# run whole in one shuffled order (CTest label "library"); one seed for the run
# makes the second try repeat that order, so a test that leans on another fails.
# The seed is fixed so that a run's verdict does not depend on luck; the order still
# changes whenever tests are added or renamed. Give GTEST_RANDOM_SEED to try another.
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-4711}
echo "[test] library tests shuffled with seed $GTEST_RANDOM_SEED (GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED repeats the order)"
start=$SECONDS
ctest --test-dir build --output-on-failure -j "$(nproc)" -LE 'fuzz|tsan|asan' --repeat until-pass:2 || failed=1
note_time tests "$start"
# The fuzz runs and the sanitizer jobs keep every core busy, so they come last,
# when no program test is left to starve. What they find is a fault in the code,
# not bad luck: no second run.
start=$SECONDS
wait "$prebuild" || echo "[test] the early fuzz and sanitizer builds stopped (build/sanitizer_prebuild.log); their tests build again"
# The early builds ran beside the tests; their processor time is counted once they are waited for.
note_time "early fuzz and sanitizer builds" "$start"
start=$SECONDS
ctest --test-dir build --output-on-failure -j "$(nproc)" -L 'fuzz|tsan|asan' || failed=1
note_time "fuzz and sanitizers" "$start"
printf '[test] timing: %s\n' "$(IFS=,; echo "${timing[*]}" | sed 's/,/, /g')"
exit "$failed"
