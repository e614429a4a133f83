// A breadcrumb is taken on every SDK log line from any thread, so it must cost
// about as much as copying the line: compared with a plain 192-byte copy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "port/src/crash/crash_handler.h"

namespace {

const char kLine[] = "[INFO: platform::gfx::pipeline_cache;Loaded 1843 pipelines from the cache in 12 ms]";

void BM_CrashBreadcrumb(benchmark::State& state) {
    for (auto _ : state) crash_breadcrumb(kLine);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CrashBreadcrumb)->ThreadRange(1, 4);

// Baseline: copying a line into a 192-byte slot.
void BM_CopyLine192(benchmark::State& state) {
    char slot[192];
    for (auto _ : state) {
        std::memcpy(slot, kLine, sizeof kLine);
        benchmark::DoNotOptimize(slot);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyLine192);

}  // namespace
