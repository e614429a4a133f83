// Recording a frame of 2,000 small GX draws (vertices, indices, a uniform
// block and the draw command each) into a frame packet, as a ratio
// ("vs_memcpy") to a memcpy of the same bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/gfx/recorder.h"

namespace {

using namespace platform::gfx;

constexpr int kDraws = 2000;
constexpr size_t kVertexBytes = 4 * 16;  // a quad: position and colour
constexpr size_t kIndexBytes = 6 * 2;
constexpr size_t kUniformBytes = 256;
// One draw is 64 + 12 + 256 = 332 bytes plus its Command, so a frame is 664,000 bytes plus 2,000
// commands. Alignment padding is not counted.
constexpr size_t kFrameBytes = kDraws * (kVertexBytes + kIndexBytes + kUniformBytes + sizeof(Command));

// Written by the memcpy benchmark and read by the recording one. Zero means that no memcpy time
// has been taken in this process.
double g_memcpy_seconds_per_frame = 0.0;

// Stands in for the enqueue hook and drops what it is given, so the time covers recording and not
// the carrying out of frame operations.
void no_op(detail::FramePacket&, const FrameOp&) {}
EfbTargets efb() {
    EfbTargets t;
    t.width = 640;
    t.height = 480;
    return t;
}

void BM_MemcpyOfAFramesBytes(benchmark::State& state) {
    std::vector<uint8_t> source(kFrameBytes, 1), destination(kFrameBytes);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
    // The library may call this function several times with growing iteration counts. Each call
    // overwrites the value, so the last one is kept.
    g_memcpy_seconds_per_frame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
}

void BM_RecordAFrameOf2000Draws(benchmark::State& state) {
    RecorderHooks& hooks = recorder_hooks();
    // `hooks` refers to the recorder's own hooks, so this has to be a copy for the old values to
    // survive the assignments below.
    const RecorderHooks saved = hooks;
    hooks = RecorderHooks{};
    hooks.efb_targets = efb;
    hooks.enqueue = no_op;
    // Declared before the packet that borrows it, so it is destroyed after the packet. A frame
    // pushes 128,000 vertex, 24,000 index and 512,000 uniform bytes before padding.
    std::vector<uint8_t> memory[4];
    const uint64_t sizes[4] = {8 * kMiB, 24 * kMiB, 2 * kMiB, 8 * kMiB};
    for (int k = 0; k < 4; ++k) memory[k].assign(sizes[k], 0);
    const uint8_t vertices[kVertexBytes] = {1};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    const uint8_t uniforms[kUniformBytes] = {2};
    detail::FramePacket packet;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        packet.reset();
        // The buffers are lent again on each pass, after the reset and before recording begins, so
        // no pass allocates their memory itself.
        for (int k = 0; k < 4; ++k) packet.buffers[k].borrow(memory[k].data(), sizes[k]);
        begin_recording_frame(packet, 0);
        for (int i = 0; i < kDraws; ++i) {
            platform::gx::DrawRecord draw;
            draw.vertices = push_verts(vertices, sizeof vertices, 4);
            draw.indices = push_indices(indices, sizeof indices, 4);
            draw.uniforms = push_uniform(uniforms, sizeof uniforms);
            draw.index_count = 6;
            push_gx_draw(draw);
        }
        finish();
        end_frame_recording();
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    // The recorder is shut down while the benchmark's hooks are still in place; the saved ones
    // return only afterwards.
    shutdown_recorder();
    hooks = saved;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
    // If a filter leaves out the memcpy benchmark, the counter is omitted instead of dividing by
    // zero.
    if (g_memcpy_seconds_per_frame > 0.0) state.counters["vs_memcpy"] = seconds / g_memcpy_seconds_per_frame;
}

}  // namespace

// Benchmarks run in order of registration by default, so this one comes first to have its time
// ready for the ratio.
BENCHMARK(BM_MemcpyOfAFramesBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordAFrameOf2000Draws)->Unit(benchmark::kMicrosecond);
