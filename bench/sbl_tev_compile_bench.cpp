// Compiling a material's TEV expression of 16 records into stages (simplify,
// schedule, place constants, emit) against building and freeing the same
// records without compiling them. The frame-budget counter reports the share of
// a 16.67 ms frame one compile takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/bench_frame.h"
#include "game/sbl/texp.h"
#include "game/sbl/video.h"
#include "platform/base/align.h"
#include "platform/os/os_memory.h"

namespace {

constexpr int kRecords = 16;

struct Memory {
    std::vector<uint8_t> region = std::vector<uint8_t>(8u << 20);
    Memory() {
        auto* base = platform::align_up(region.data(), 32);
        void* start = OSHeapInit(base, region.data() + region.size(), 2);
        SBL_ResetMemory(start, region.data() + region.size());
    }
};

// A chain of 16 stages, each mixing the one before with the texture by the
// rasterised colour, the first over a constant colour.
SBL_TExp* build(SBL_TExp** list) {
    static const uint8_t base_colour[3] = {200, 100, 50};
    SBL_TExp* prev = SBL_TExpNewTev(list);
    SBL_TExp* c = SBL_TExpNewConst(base_colour, SBL_TE_RGB, 0, list);
    SBL_TExpSetColorOp(prev, 0, 0, 0, true);
    SBL_TExpSetAlphaOp(prev, 0, 0, 0, true);
    SBL_TExpSetColorIn(prev, SBL_TE_RGB, c, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(prev, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    for (int i = 1; i < kRecords; ++i) {
        SBL_TExp* t = SBL_TExpNewTev(list);
        SBL_TExpSetColorOp(t, 0, 0, 0, true);
        SBL_TExpSetAlphaOp(t, 0, 0, 0, true);
        SBL_TExpSetColorIn(t, SBL_TE_RGB, prev, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        SBL_TExpSetAlphaIn(t, SBL_TE_A, prev, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        prev = t;
    }
    return prev;
}

void BM_SblTevCompile16(benchmark::State& state) {
    Memory memory;
    double seconds = 0;
    int stages = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SBL_TExp* list = nullptr;
        SBL_TevDesc* descs = nullptr;
        SBL_TExp* root = build(&list);
        stages = SBL_TExpCompile(root, &descs, &list);
        SBL_TExpFreeTevDescs(descs);
        SBL_TExpFreeList(list, SBL_TE_ALL, true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["stages"] = stages;
    state.counters["frame_budget_fraction"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds60Hz;
}
BENCHMARK(BM_SblTevCompile16);

// Baseline: building and freeing the same records without compiling them.
void BM_SblTevBuild16Baseline(benchmark::State& state) {
    Memory memory;
    for (auto _ : state) {
        SBL_TExp* list = nullptr;
        benchmark::DoNotOptimize(build(&list));
        SBL_TExpFreeList(list, SBL_TE_ALL, true);
    }
}
BENCHMARK(BM_SblTevBuild16Baseline);

}  // namespace
