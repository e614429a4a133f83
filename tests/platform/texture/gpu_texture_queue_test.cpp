// A texture made outside a frame writes through the device's queue on the
// caller's thread, while the render worker may be using the queue for its own
// work: the start's buffer and texture clears, the render targets' first clear
// after a resize, the menu's font and texture uploads. The queue hook can slow the
// worker each time it holds the queue, and can keep it there until the test's
// thread has begun its write, so that a write which does not wait for the queue
// returns while the worker still holds it.
//
// Textures, buffers and bind groups are also made and released on several threads
// while the worker submits; the library's device lock keeps those apart.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/base/env_switches.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/render_worker.h"
#include "platform/imgui/imgui_glue.h"
#include "platform/imgui/imgui_wgpu.h"
#include "platform/texture/gpu_texture.h"
#include "platform/texture/texture_convert.h"
#include "platform/texture/texture_ref.h"
#include "tests/support/gx_screen.h"

namespace {

namespace gfx = platform::gfx;
namespace gpu = platform::gpu;

constexpr auto kWorkerHold = std::chrono::milliseconds(60);
constexpr auto kWriterWait = std::chrono::seconds(10);

// What the queue hook does to the render worker and saw of it.
struct QueueWatch {
    std::atomic<bool> slow_worker{false};
    std::atomic<bool> hold_for_writer{false};  // a slowed hold first waits for writer_started
    std::atomic<bool> writer_started{false};
    std::atomic<bool> worker_inside{false};
    std::atomic<int> spans_begun{0};  // the worker's slowed holds, numbered from 1
    std::atomic<int> spans_ended{0};  // the number of the last slowed hold that ended
};
QueueWatch g_watch;

void on_queue_taken() {
    if (!gfx::render_worker::is_worker_thread() || !g_watch.slow_worker) return;
    const int span = ++g_watch.spans_begun;
    g_watch.worker_inside = true;
    const auto deadline = std::chrono::steady_clock::now() + kWriterWait;
    while (g_watch.hold_for_writer && !g_watch.writer_started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    std::this_thread::sleep_for(kWorkerHold);
    g_watch.spans_ended = span;
    g_watch.worker_inside = false;
}

class GpuTextureQueueTest : public test_support::GxScreenTest {
protected:
    GpuTextureQueueTest() : GxScreenTest({.app_name = "gpu texture queue test"}) {}

    void SetUp() override {
        GxScreenTest::SetUp();
        gpu::queue_hooks().taken = on_queue_taken;
    }

    void TearDown() override {
        g_watch.slow_worker = false;
        g_watch.hold_for_writer = false;
        GxScreenTest::TearDown();
        gpu::queue_hooks().taken = nullptr;
        platform::env_switch_set(platform::EnvSwitch::GpuDirtyMemory, "0");
        g_watch.writer_started = false;
        g_watch.worker_inside = false;
        g_watch.spans_begun = 0;
        g_watch.spans_ended = 0;
    }

    static gfx::TextureHandle make_texture() {
        const std::vector<uint8_t> texels(4 * 4 * 4, 0x5A);
        return gfx::new_static_texture_2d(4, 4, 1, 70, gfx::ByteSpan{texels.data(), texels.size()}, false,
                                          "Outside a frame");
    }
};

TEST_F(GpuTextureQueueTest, StartFinishesTheWorkersQueueWorkBeforeATextureIsMade) {
    g_watch.slow_worker = true;
    start();
    const int ended_at_return = g_watch.spans_ended;
    ASSERT_TRUE(make_texture());
    gfx::render_worker::drain();
    EXPECT_GT(ended_at_return, 0) << "no start-up queue work of the worker had ended when the start returned";
    EXPECT_EQ(g_watch.spans_begun.load(), ended_at_return) << "the start returned before the worker's queue work ended";
}

TEST_F(GpuTextureQueueTest, TextureWriteWaitsWhileTheWorkerHoldsTheQueue) {
    struct Case {
        const char* worker_work;
        std::function<void()> queue_it;
    };
    const std::vector<uint8_t> menu_texels(8 * 8 * 4, 0xC3);
    const Case cases[] = {
        {"render targets' first clear", [] { gpu::resize_surface(640, 480, 640, 480, true); }},
        {"menu font upload", [] { ASSERT_TRUE(platform::imgui::wgpu::create_device_objects()); }},
        {"menu texture upload", [&] { ASSERT_NE(platform_imgui_add_texture(8, 8, menu_texels.data()), nullptr); }},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worker_work);
        g_watch.writer_started = false;
        g_watch.hold_for_writer = true;
        g_watch.slow_worker = true;
        c.queue_it();
        // The worker now holds the queue for that work, and keeps it until the
        // write below has begun, and a while after.
        const auto deadline = std::chrono::steady_clock::now() + kWriterWait;
        while (!g_watch.worker_inside && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_TRUE(g_watch.worker_inside) << "the worker's work never took the queue";
        const int held = g_watch.spans_begun;
        g_watch.writer_started = true;
        ASSERT_TRUE(make_texture());
        EXPECT_GE(g_watch.spans_ended.load(), held) << "the texture was written while the worker held the queue";
        g_watch.slow_worker = false;
        g_watch.hold_for_writer = false;
        gfx::render_worker::drain();
    }
}

// With new resources filled at creation (GPU work that the library queues at
// once), textures made on this thread while another submits: the library's device
// lock must keep the creation's work out of a submit in progress.
TEST_F(GpuTextureQueueTest, TexturesMadeWithDirtyMemoryWhileAnotherThreadSubmits) {
    platform::env_switch_set(platform::EnvSwitch::GpuDirtyMemory, "1");
    start();
    std::atomic<bool> stop{false};
    std::atomic<int> submits{0};
    std::thread submitter([&] {
        while (!stop) {
            WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(gpu::device_handle(), nullptr);
            WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
            {
                const gpu::QueueLock queue;
                queue.submit(commands);
            }
            wgpuCommandBufferRelease(commands);
            wgpuCommandEncoderRelease(encoder);
            ++submits;
        }
    });
    constexpr int kTextures = 2000;
    int made = 0;
    for (int i = 0; i < kTextures; ++i)
        if (gfx::new_render_texture(64, 64, platform::texture::kTfRGBA8, "Made beside a submit")) ++made;
    stop = true;
    submitter.join();
    gfx::render_worker::drain();
    EXPECT_EQ(made, kTextures);
    EXPECT_GT(submits.load(), 0);
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

}  // namespace
