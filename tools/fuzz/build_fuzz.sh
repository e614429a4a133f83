#!/usr/bin/env bash
# Builds every fuzz target with clang and the sanitizers in a build folder of
# its own, and writes the seed corpora. Usage: build_fuzz.sh <build folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1
clangxx=$(command -v clang++-14 || command -v clang++ || true)
clangc=$(command -v clang-14 || command -v clang || true)
if [ -z "$clangxx" ]; then
    echo "clang++ is missing: run tools/setup.sh (packages clang and libclang-rt-14-dev)" >&2
    exit 1
fi
[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_C_COMPILER="$clangc" >/dev/null
cmake --build "$build" -j 2
rm -rf "$build/seeds" && mkdir -p "$build/seeds"
"$build/make_fuzz_seeds" "$build/seeds"
"$build/make_gamedata_seeds" "$build/seeds"
"$build/make_movie_seeds" "$build/seeds"
