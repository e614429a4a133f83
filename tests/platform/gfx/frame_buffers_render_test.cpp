// The per-frame buffers on a started SDK: their sizes at start, and a growth
// asked for between frames, applied by the next frame's begin, counted in the
// statistics and taken up by each staging buffer when a frame takes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/gfx/renderer.h"
#include "tests/support/gx_screen.h"

namespace frame_buffers_render_test {

using namespace platform::gfx;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kStagingAtStart = 66'060'288;  // 5 + 24 + 2 + 8 MiB and 24 MiB of uploads
constexpr uint64_t kStagingGrown = kStagingAtStart + 5 * kMiB;

class FrameBuffersRenderTest : public test_support::GxScreenTest {
protected:
    FrameBuffersRenderTest() : GxScreenTest({.app_name = "frame buffers test"}) {}

    static size_t lines_with(const std::string& text) {
        size_t n = 0;
        for (const test_support::LogLine& line : log_lines_) n += line.message == text;
        return n;
    }
};

TEST_F(FrameBuffersRenderTest, ARequestedVertexRoomGrowsTheBuffersForTheNextFrames) {
    start();
    const FrameStats at_start = frame_stats();
    const uint32_t start_capacity[4] = {5 * kMiB, 24 * kMiB, 2 * kMiB, 8 * kMiB};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(at_start.capacity[k], start_capacity[k]) << "kind " << k;
    for (uint64_t i = 0; i < 5; ++i) EXPECT_EQ(wgpuBufferGetSize(staging_buffer(i)), kStagingAtStart) << "staging " << i;

    gfx_reserve_shared_buffers(9 * kMiB + 1, 0);
    for (int n = 0; n < 3; ++n) frame([] {});
    const FrameStats grown = frame_stats();
    const uint32_t grown_capacity[4] = {10 * kMiB, 24 * kMiB, 2 * kMiB, 8 * kMiB};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(grown.capacity[k], grown_capacity[k]) << "kind " << k;
    EXPECT_EQ(grown.buffer_growths, at_start.buffer_growths + 1);
    EXPECT_EQ(lines_with("Per-frame buffers grown to vertex 10240 KiB, uniform 24576 KiB, index 2048 KiB, storage "
                         "8192 KiB"),
              1u);
    // A staging buffer is made again for the new sizes only when a frame takes it.
    size_t remade = 0;
    for (uint64_t i = 0; i < 5; ++i) {
        const uint64_t size = wgpuBufferGetSize(staging_buffer(i));
        EXPECT_TRUE(size == kStagingAtStart || size == kStagingGrown) << "staging " << i << ": " << size;
        remade += size == kStagingGrown;
    }
    EXPECT_GE(remade, 1u);

    gfx_reserve_shared_buffers(kMiB, 0);  // no more than there is: nothing grows
    frame([] {});
    EXPECT_EQ(frame_stats().buffer_growths, grown.buffer_growths);
    EXPECT_EQ(frame_stats().capacity[0], 10 * kMiB);
}

}  // namespace frame_buffers_render_test
