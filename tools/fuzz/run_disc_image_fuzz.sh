#!/usr/bin/env bash
# Runs the disc-image fuzz target for a bounded time from seeds made by our
# writer, building the targets first when they are not built yet.
# Usage: run_disc_image_fuzz.sh <build folder> <seconds>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1
seconds=${2:-60}
[ -x "$build/disc_image_fuzz" ] || bash "$here/build_fuzz.sh" "$build"
rm -rf "$build/corpus" && mkdir -p "$build/corpus"
"$build/make_disc_seeds" "$build/corpus"
# One worker: CI machines may have only two cores. Inputs up to 192 KiB cover
# the seeds (the CISO seed is the largest); -rss_limit_mb catches allocations of
# claimed sizes.
"$build/disc_image_fuzz" "$build/corpus" -max_total_time="$seconds" -max_len=196608 -rss_limit_mb=1024 \
    -timeout=20 -print_final_stats=1 -artifact_prefix="$build/"
