// The effect runner's part of a battle frame: four busy slots ticked once, each
// restarted when its module finishes, with the module mains they call against
// the benchmarks' stand-in host (the runner's test module for rows whose own
// code is not built). Reported as
// "of_60hz_frame": the time of one frame's ticks over a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_frame.h"
#include "bench/effect_bench_host.h"
#include "port/core/src/game/effect/effect_modules.h"

namespace {

constexpr int32_t kRunnerModules[kEffectSlots] = {3, 47, 120, 182};

void BM_EffectRunnerFourSlots(benchmark::State& state) {
    effect_module_init();
    effect_bench_host_install();
    for (int32_t n : kRunnerModules) effect_module_load(kEffectKindBasic, n, 2, 0);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        effect_bench_fresh_frame();
        for (int32_t n : kRunnerModules)
            if (effect_module_status(kEffectKindBasic, n) == 0) effect_module_start(kEffectKindBasic, n, 0, 0x100, 1);
        effect_module_tick(kEffectAny, kEffectAny);
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    state.counters["of_60hz_frame"] = seconds / kFrameSeconds60Hz;
    effect_module_unload(kEffectAny, kEffectAny);
}

}  // namespace

BENCHMARK(BM_EffectRunnerFourSlots)->Unit(benchmark::kNanosecond);
