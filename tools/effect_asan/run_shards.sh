#!/usr/bin/env bash
# Runs a test program as SHARDS gtest shards at once, each into a log of its own,
# prints every log and fails when any shard failed.
# Usage: run_shards.sh SHARDS LOG_DIR PROGRAM
set -uo pipefail
shards=$1 log_dir=$2 program=$3
pids=()
for ((i = 0; i < shards; ++i)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$program" >"$log_dir/shard_$i.log" 2>&1 &
    pids+=($!)
done
failed=0
for ((i = 0; i < shards; ++i)); do
    wait "${pids[$i]}" || failed=1
    echo "---- shard $((i + 1)) of $shards"
    cat "$log_dir/shard_$i.log"
done
exit "$failed"
