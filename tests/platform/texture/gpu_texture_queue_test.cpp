// A texture made outside a frame writes through the device's queue on the
// caller's thread, while the render worker may be using the queue for its own
// work: the start's buffer and texture clears, the render targets' first clear
// after a resize, the menu's font and texture uploads. The queue hook slows the
// worker each time it holds the queue, so that a caller who does not wait for
// it lands inside that window; the hook counts such overlaps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/gpu/gpu_device.h"
#include "platform/gpu/render_worker.h"
#include "platform/imgui/imgui_glue.h"
#include "platform/imgui/imgui_wgpu.h"
#include "platform/texture/gpu_texture.h"
#include "tests/support/gx_screen.h"

namespace {

namespace gfx = platform::gfx;
namespace gpu = platform::gpu;

constexpr auto kWorkerHold = std::chrono::milliseconds(60);

// What the queue hook saw of the render worker and the other threads.
struct QueueWatch {
    std::atomic<bool> slow_worker{false};
    std::atomic<bool> worker_inside{false};
    std::atomic<int> worker_holds{0};  // finished slowed holds
    std::atomic<int> overlaps{0};      // other threads that took the queue while the worker held it
};
QueueWatch g_watch;

void on_queue_taken() {
    if (gfx::render_worker::is_worker_thread()) {
        if (!g_watch.slow_worker) return;
        g_watch.worker_inside = true;
        std::this_thread::sleep_for(kWorkerHold);
        g_watch.worker_inside = false;
        ++g_watch.worker_holds;
        return;
    }
    if (g_watch.worker_inside) ++g_watch.overlaps;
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
        GxScreenTest::TearDown();
        gpu::queue_hooks().taken = nullptr;
        g_watch.worker_inside = false;
        g_watch.worker_holds = 0;
        g_watch.overlaps = 0;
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
    const int holds_at_return = g_watch.worker_holds;
    ASSERT_TRUE(make_texture());
    gfx::render_worker::drain();
    EXPECT_GT(holds_at_return, 0) << "no start-up queue work of the worker had ended when the start returned";
    EXPECT_EQ(g_watch.worker_holds.load(), holds_at_return) << "the start returned before the worker's queue work ended";
    EXPECT_EQ(g_watch.overlaps.load(), 0);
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
        g_watch.worker_holds = 0;
        g_watch.overlaps = 0;
        g_watch.slow_worker = true;
        c.queue_it();
        // The texture comes while the worker holds the queue for that work.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!g_watch.worker_inside && g_watch.worker_holds == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(make_texture());
        gfx::render_worker::drain();
        g_watch.slow_worker = false;
        EXPECT_GT(g_watch.worker_holds.load(), 0) << "the worker's work never took the queue";
        EXPECT_EQ(g_watch.overlaps.load(), 0) << "the texture was written while the worker held the queue";
    }
}

}  // namespace
