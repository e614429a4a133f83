#!/usr/bin/env bash
# Runs one fuzz target of the outside-input parsers for a bounded time from the
# seeds made by make_fuzz_seeds (built by build_fuzz.sh first).
# Usage: run_fuzz.sh <build folder> <target> <seconds> <max input bytes>
set -euo pipefail
build=$1
target=$2
seconds=${3:-60}
max_len=${4:-65536}
corpus="$build/corpora/$target"
seeds="$build/seeds/$target"
rm -rf "$corpus" && mkdir -p "$corpus"
[ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
# One worker: CI machines may have only two cores.
"$build/${target}_fuzz" "$corpus" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=1024 \
    -timeout=20 -print_final_stats=1 -artifact_prefix="$build/${target}-"
