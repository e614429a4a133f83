#!/usr/bin/env bash
# Builds the disc-image fuzz target with clang and runs it for a bounded time
# from seeds made by our writer. Usage: run_disc_image_fuzz.sh <build folder> <seconds>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1
seconds=${2:-60}
clangxx=$(command -v clang++-14 || command -v clang++ || true)
clangc=$(command -v clang-14 || command -v clang || true)
if [ -z "$clangxx" ]; then
    echo "clang++ is missing: run tools/setup.sh (packages clang and libclang-rt-14-dev)" >&2
    exit 1
fi
[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_C_COMPILER="$clangc" >/dev/null
cmake --build "$build" -j 2
rm -rf "$build/corpus" && mkdir -p "$build/corpus"
"$build/make_disc_seeds" "$build/corpus"
# One worker: CI machines may have only two cores. Inputs up to 192 KiB cover
# the seeds (the CISO seed is the largest); -rss_limit_mb catches allocations of
# claimed sizes.
"$build/disc_image_fuzz" "$build/corpus" -max_total_time="$seconds" -max_len=196608 -rss_limit_mb=1024 \
    -timeout=20 -print_final_stats=1 -artifact_prefix="$build/"
