// GX calls for one typical draw (a matrix load, a vertex descriptor, three
// TEV stages and 300 vertices) against a memcpy of the same command bytes.
// The ratio of the two is what holds on any machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"

namespace {

namespace fifo = platform::gx::fifo;

constexpr int kVertices = 300;

// Encodes the draw and returns how many GX calls it made.
int encode_typical_draw(const Mtx model) {
    int calls = 0;
    GXLoadPosMtxImm(model, 0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, 1, 5, 0);
    GXSetVtxAttrFmt(0, GX_VA_TEX0, 1, GX_F32, 0);
    calls += 8;
    GXSetNumTevStages(3);
    ++calls;
    for (uint32_t stage = 0; stage < 3; ++stage) {
        GXSetTevOrder(stage, stage, stage, 4);
        GXSetTevColorIn(stage, 15, 8, 10, 15);
        GXSetTevAlphaIn(stage, 7, 4, 5, 7);
        GXSetTevColorOp(stage, 0, 0, 0, 1, 0);
        GXSetTevAlphaOp(stage, 0, 0, 0, 1, 0);
        calls += 5;
    }
    GXBegin(GX_TRIANGLES, 0, kVertices);
    ++calls;
    for (int v = 0; v < kVertices; ++v) {
        const float f = static_cast<float>(v);
        GXWriteVtx3F32(f, f + 1.0f, f + 2.0f);
        GXWriteVtxColor4U8(255, 128, 64, 255);
        GXWriteVtxTexCoord2F32(f * 0.5f, f * 0.25f);
        calls += 3;
    }
    GXEnd();
    return calls + 1;
}

struct GxSession {
    GxSession() {
        fifo::init();
        GXInitialize(nullptr, 0);
        GXFlushAndWait();
    }
    ~GxSession() { fifo::shutdown(); }
};

void BM_GXTypicalDraw(benchmark::State& state) {
    GxSession session;
    Mtx model;
    MtxTranslation(model, 1, 2, 3);
    int calls = 0;
    uint32_t bytes = 0;
    for (auto _ : state) {
        // Outside a frame nothing is published: the bytes stay in the buffer
        // and are dropped, so only the encoding is measured.
        calls = encode_typical_draw(model);
        bytes = platform_gx_fifo_pending_size();
        benchmark::DoNotOptimize(fifo::buffer_data());
        platform_gx_fifo_clear();
    }
    state.counters["gx_calls/s"] =
        benchmark::Counter(double(calls), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_GXTypicalDraw);

// The baseline: copying the bytes that one typical draw encodes to.
void BM_MemcpyOfTypicalDrawBytes(benchmark::State& state) {
    std::vector<uint8_t> command_bytes;
    {
        GxSession session;
        Mtx model;
        MtxTranslation(model, 1, 2, 3);
        encode_typical_draw(model);
        command_bytes.assign(fifo::buffer_data(), fifo::buffer_data() + fifo::pending_size());
        platform_gx_fifo_clear();
    }
    std::vector<uint8_t> target(command_bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), command_bytes.data(), command_bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(command_bytes.size()));
}
BENCHMARK(BM_MemcpyOfTypicalDrawBytes);

}  // namespace
