// Adding 4,096 rects to the main ordering table of the prim layer, compared
// with a plain copy of the same records: the layer's cost over memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/host/os_layer.h"

namespace {

// Both benchmarks build identical records before timing starts and count the same bytes per pass,
// so their rates can be divided directly. The layer's run resets one shared arena, fetches the
// table and only then adds, on each pass.
constexpr int kPrims = 4096;

std::vector<GfxRect> make_rects() {
    std::vector<GfxRect> rects(kPrims);
    for (int i = 0; i < kPrims; ++i) {
        GfxRect& r = rects[i];
        r = GfxRect{};
        r.head.tag = kRectTag;
        r.head.program = kRectProgram;
        r.colour = 0x80808080u + static_cast<uint32_t>(i);
        // Positions fill a 64 by 64 grid one unit apart: i = 130 gives x0 = 2, y0 = 2.
        r.x0 = static_cast<float>(i % 64), r.y0 = static_cast<float>(i / 64);
        r.x1 = r.x0 + 8, r.y1 = r.y0 + 8;
    }
    return rects;
}

uint8_t* arena() {
    // Allocated on the first call and kept until exit, so repeated runs reuse one block.
    static uint8_t* block = new (std::align_val_t(32)) uint8_t[kPrimArenaBytes + kMainTableBytes];
    return block;
}

void BM_PrimAdd4096(benchmark::State& state) {
    const std::vector<GfxRect> rects = make_rects();
    for (auto _ : state) {
        prim_layer_reset(arena());
        GfxTable* table = prim_get_main_table();
        // The unsigned product wraps at 32 bits and the shift keeps its top 12, scattering the
        // adds over 0 to 4095: i = 1 gives 2531, i = 2 gives 966.
        for (int i = 0; i < kPrims; ++i) prim_add(&rects[i], table, (i * 2654435761u) >> 20);
        benchmark::DoNotOptimize(prim_arena_get_cursor());
    }
    state.SetBytesProcessed(state.iterations() * kPrims * static_cast<int64_t>(sizeof(GfxRect)));
    prim_arena_set(nullptr, nullptr);
}
BENCHMARK(BM_PrimAdd4096);

// The baseline: the same records copied back to back.
void BM_PrimRecordsMemcpy4096(benchmark::State& state) {
    const std::vector<GfxRect> rects = make_rects();
    std::vector<uint8_t> out(kPrims * sizeof(GfxRect));
    for (auto _ : state) {
        uint8_t* cursor = out.data();
        for (int i = 0; i < kPrims; ++i) {
            std::memcpy(cursor, &rects[i], sizeof(GfxRect));
            cursor += sizeof(GfxRect);
        }
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so the copies cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPrims * static_cast<int64_t>(sizeof(GfxRect)));
}
BENCHMARK(BM_PrimRecordsMemcpy4096);

}  // namespace
