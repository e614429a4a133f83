// The recorder and the render worker overlap without locks: many frames of
// random sizes are recorded on one thread while the worker reads every sealed
// pass, texture copy and upload its ops name. The reader checks each draw's
// bytes against what was recorded, so a moved element or a pass read before
// it was sealed shows as a wrong sum here, and as a race under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "platform/gfx/recorder.h"
#include "platform/gpu/render_worker.h"

namespace {

using namespace platform::gfx;

std::atomic<uint64_t> g_read_sum{0};
std::atomic<uint64_t> g_ops_read{0};
std::atomic<uint64_t> g_bad_ops{0};

platform::gx::DrawRecord draw_with(uint64_t value) {
    platform::gx::DrawRecord draw;
    draw.pipeline_id = value;
    draw.vertex_count = static_cast<uint32_t>(value * 3 + 1);
    return draw;
}

// What the executor does with an op, minus the GPU: walk everything it names.
void read_op(detail::FramePacket* packet, FrameOp op) {
    uint64_t sum = 0;
    if (op.pass != nullptr) {
        if (!op.pass->sealed) g_bad_ops.fetch_add(1);
        for (const Command& command : op.pass->commands) {
            if (command.type != CommandType::Draw) continue;
            const DrawCommand* draw = reinterpret_cast<const DrawCommand*>(command.payload);
            platform::gx::DrawRecord record;
            std::memcpy(&record, draw->data, sizeof record);
            if (record.vertex_count != record.pipeline_id * 3 + 1) g_bad_ops.fetch_add(1);
            sum += record.pipeline_id;
        }
    }
    if (op.copy != nullptr) sum += op.copy->extent.width;
    uint64_t rows = 0;
    for (const TextureUpload* upload : op.uploads) rows += upload->rows;
    if (rows < op.upload_count) g_bad_ops.fetch_add(1);
    // The progress members are the worker's own.
    packet->uploads_done = op.uploads.size();
    g_read_sum.fetch_add(sum);
    g_ops_read.fetch_add(1);
}

void enqueue(detail::FramePacket& packet, const FrameOp& op) {
    detail::FramePacket* p = &packet;
    platform::gfx::render_worker::submit([p, op] { read_op(p, op); });
}

EfbTargets efb() {
    EfbTargets t;
    t.width = 640;
    t.height = 480;
    return t;
}

TEST(RecorderStress, FramesOfRandomSizesRecordWhileTheWorkerReadsThem) {
    // The worker's counts of this run only.
    g_read_sum = 0;
    g_ops_read = 0;
    g_bad_ops = 0;
    RecorderHooks& hooks = recorder_hooks();
    const RecorderHooks saved = hooks;
    hooks = RecorderHooks{};
    hooks.efb_targets = efb;
    hooks.enqueue = enqueue;
    platform::gfx::render_worker::start();

    detail::FramePacket packets[2];
    std::atomic<bool> free_slot[2] = {true, true};
    std::mt19937 random(12345);
    uint64_t expected = 0;
    uint64_t uploads_expected = 0;
    constexpr int kFrames = 300;
    for (int frame = 0; frame < kFrames; ++frame) {
        const int slot = frame & 1;
        while (!free_slot[slot].load()) std::this_thread::yield();
        free_slot[slot].store(false);
        detail::FramePacket& packet = packets[slot];
        packet.reset();

        // The recording thread of this frame, as the FIFO processor records.
        std::thread recorder([&] {
            begin_recording_frame(packet, static_cast<uint32_t>(slot));
            const int draws = static_cast<int>(random() % 400);
            for (int i = 0; i < draws; ++i) {
                const uint64_t value = random() % 1000 + 1;
                push_gx_draw(draw_with(value));
                expected += value;
                switch (random() % 40) {
                case 0: {
                    const uint8_t row[64] = {};
                    push_texture_upload(row, 64, 1, WGPUTexelCopyTextureInfo{}, WGPUExtent3D{16, 1, 1});
                    ++uploads_expected;
                    break;
                }
                case 1: {
                    const uint32_t width = static_cast<uint32_t>(random() % 50 + 1);
                    push_texture_copy(WGPUTexelCopyTextureInfo{}, WGPUTexelCopyTextureInfo{},
                                      WGPUExtent3D{width, 1, 1});
                    expected += width;
                    i = draws;  // a copy leaves no pass current: the frame ends here
                    break;
                }
                default: break;
                }
            }
            finish();
            end_frame_recording();
        });
        recorder.join();
        // The end of the frame frees its slot on the worker, as the renderer's end-of-frame job does.
        platform::gfx::render_worker::submit([&free_slot, slot] { free_slot[slot].store(true); });
    }
    platform::gfx::render_worker::drain();
    platform::gfx::render_worker::stop();
    shutdown_recorder();
    hooks = saved;

    EXPECT_EQ(g_bad_ops.load(), 0u);
    EXPECT_GT(g_ops_read.load(), static_cast<uint64_t>(kFrames));
    EXPECT_EQ(g_read_sum.load(), expected);
    EXPECT_GT(uploads_expected, 0u);
}

}  // namespace
