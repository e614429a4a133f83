// The bind group cache's sweep on a started SDK: a group that no frame asks
// for again goes at the first sweep (one frame in 16) that finds it unused
// for 33 frames or more.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gfx/renderer.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "tests/support/gx_screen.h"

namespace bind_group_sweep_render_test {

using namespace platform::gfx;

class BindGroupSweepRenderTest : public test_support::GxScreenTest {
protected:
    BindGroupSweepRenderTest() : GxScreenTest({.app_name = "bind group sweep test"}) {}
    void TearDown() override {
        if (layout_ != nullptr) wgpuBindGroupLayoutRelease(layout_);
        GxScreenTest::TearDown();
    }

    // A group of its own (an empty layout of the test's), cached now.
    uint64_t cache_empty_group() {
        WGPUBindGroupLayoutDescriptor l{};
        l.label = platform::gpu::string_view("Sweep test layout");
        layout_ = wgpuDeviceCreateBindGroupLayout(platform::gpu::device_handle(), &l);
        WGPUBindGroupDescriptor d{};
        d.label = platform::gpu::string_view("Sweep test group");
        d.layout = layout_;
        return cache_bind_group(d);
    }
    static bool cached(uint64_t id) {
        WGPUBindGroup group = find_bind_group(id);
        if (group != nullptr) wgpuBindGroupRelease(group);
        return group != nullptr;
    }

    WGPUBindGroupLayout layout_ = nullptr;
};

TEST_F(BindGroupSweepRenderTest, AGroupUsedInFrame96SurvivesTheSweepOf128AndGoesAt144) {
    start();
    // Used in a frame whose number is a multiple of 16, as 96 is.
    do {
        frame([] {});
    } while (current_frame_index() % 16 != 0);
    const uint32_t last_use = current_frame_index();
    const uint64_t id = cache_empty_group();
    ASSERT_TRUE(cached(id));
    uint32_t gone_at = 0;
    for (int n = 0; n < 80 && gone_at == 0; ++n) {
        frame([] {});
        if (!cached(id)) gone_at = current_frame_index();
    }
    EXPECT_EQ(gone_at, last_use + 48) << "used in frame " << last_use;
}

}  // namespace bind_group_sweep_render_test
