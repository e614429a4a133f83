/*
 * Drives the library's video and render-state calls directly, without a screen, and checks two
 * kinds of result: the status of each frame buffer slot, and the GX calls collected as text by a
 * log object. The buffer tests follow one path: a pass claims a free slot, the drawn frame is
 * queued, and a retrace puts it on display and frees the slot shown before. All of this lives in
 * one global video state, which the fixture saves and puts back around each test. Checks that need
 * a fresh process or end in a panic run in a child process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/sbl/tev.h"
#include "game/sbl/video.h"
#include "platform/gx/gx.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

using Lines = std::vector<std::string>;

class SblVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        SBL_Video& v = SBL_VideoState();
        saved_ = v;
        // Puts every slot in a known starting state: one with a buffer is free, one without takes
        // no part. The copy in saved_ is taken before this, so TearDown also undoes these changes.
        for (SBL_XfbSlot& slot : v.xfb) slot.status = slot.buffer != nullptr ? SBL_VI_XFB_FREE : SBL_VI_XFB_NONE;
    }
    void TearDown() override { SBL_VideoState() = saved_; }

    static void retrace() {
        SBL_VideoPreRetrace(0);
        SBL_VideoPostRetrace(0);
    }
    static std::vector<int> statuses() {
        std::vector<int> out;
        for (const SBL_XfbSlot& slot : SBL_VideoState().xfb) out.push_back(slot.status);
        return out;
    }
    SBL_Video saved_;
};

// In a process of its own: the notice is printed once a process, so an earlier
// run of this test in the same process would have taken it.
TEST_F(SblVideoTest, ParametersAreRefusedAfterStartOnce) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style starts the test program anew for the child instead of only forking, so
    // nothing an earlier test did is present there. The flag is process-wide, hence the restore
    // afterwards.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // gtest matches only the child's stderr, so stdout is redirected there, after a flush that
    // keeps earlier output out of the match. Two refused calls must yield a single notice, which
    // the anchored pattern enforces. _Exit flushes nothing, so the second fflush is what delivers
    // the text.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            const bool refused = !SBL_SetInitParameter(SBL_INIT_XFB_COUNT, 0) &&
                                 !SBL_SetInitParameter(SBL_INIT_FIFO_SIZE, 0x1000);
            std::fflush(stdout);
            std::_Exit(refused && SBL_VideoState().nb_xfb == 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^init parameter should be set before invoking SBL_Init\\(\\)\\.\n$");
    GTEST_FLAG_SET(death_test_style, style);
}

// Starts the library and ends the process: 0 when the default light was set and loaded
// into all eight lights, each load traced with the light's contents.
void start_and_check_the_default_light() {
    Lines lights;
    {
        SblGxLog log;
        // The log must already exist here, because the reset is what triggers the light calls to
        // be recorded.
        sbl_test_reset_memory();
        // The first space ends the call's name and the first double space starts its values, so
        // "GXInitLightPos <address>  1 0 0" becomes "GXInitLightPos  1 0 0".
        for (const std::string& line : log.lines()) {
            // The object's address differs between runs: keep the call and its values.
            if (line.rfind("GXInitLight", 0) == 0) lights.push_back(line.substr(0, line.find(' ')) +
                                                                   line.substr(line.find("  ")));
            else if (line.rfind("GXLoadLightObjImm", 0) == 0) lights.push_back(line);
        }
    }
    Lines expected = {"GXInitLightPos  1 0 0", "GXInitLightDir  1 0 0", "GXInitLightAttn  a 1 0 0  k 1 0 0",
                      "GXInitLightColor  00 00 00 00"};
    // Light ids are single-bit masks, 01 to 80 in hex, one for each of the eight lights.
    for (const char* id : {"01", "02", "04", "08", "10", "20", "40", "80"})
        expected.push_back(std::string("GXLoadLightObjImm id ") + id +
                           "  color 00 00 00 00  cos_att 1 0 0  dist_att 1 0 0  pos 1 0 0  dir -1 -0 -0");  // GX keeps -dir
    // The exit code says only pass or fail; gtest shows this stderr text when the check fails.
    for (const std::string& line : lights) std::fprintf(stderr, "%s\n", line.c_str());
    std::_Exit(lights == expected ? 0 : 1);
}

// In a process of its own, where the library has not started yet.
TEST(SblStart, TheDefaultLightIsSetAndLoadedIntoEveryLightWithItsContentsTraced) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This is a plain TEST because the fixture's SetUp would run in the child first and start the
    // library before the log exists.
    EXPECT_EXIT(start_and_check_the_default_light(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(SblVideoTest, TwoBuffersCycleThroughDrawingNextAndDisplay) {
    using S = std::vector<int>;
    SBL_VideoBeginPass(0);
    EXPECT_EQ(statuses(), (S{SBL_VI_XFB_DRAWING, SBL_VI_XFB_FREE, SBL_VI_XFB_NONE}));
    SBL_VideoFrameDrawn();
    EXPECT_EQ(statuses(), (S{SBL_VI_XFB_NEXT, SBL_VI_XFB_FREE, SBL_VI_XFB_NONE}));
    EXPECT_EQ(SBL_VideoLastDrawn(), 0);
    // Slot 0 is still waiting for its retrace, so the second pass has to take slot 1.
    SBL_VideoBeginPass(0);
    EXPECT_EQ(statuses()[1], SBL_VI_XFB_DRAWING);
    retrace();
    EXPECT_EQ(statuses(), (S{SBL_VI_XFB_DISPLAY, SBL_VI_XFB_DRAWING, SBL_VI_XFB_NONE}));
    SBL_VideoFrameDrawn();
    EXPECT_EQ(statuses(), (S{SBL_VI_XFB_DISPLAY, SBL_VI_XFB_NEXT, SBL_VI_XFB_NONE}));
    // Showing slot 1 is what releases slot 0; until then a displayed buffer can't be drawn into.
    retrace();
    EXPECT_EQ(statuses(), (S{SBL_VI_XFB_FREE, SBL_VI_XFB_DISPLAY, SBL_VI_XFB_NONE}));
    SBL_EXPECT_PANIC(SBL_VideoFrameDrawn(), "assertion \"idx != -1\" failed");  // nothing is being drawn
    EXPECT_DEATH(SBL_VideoBeginPass(3), "PANIC in \"port/core/src/sysbase/baselib/video.cpp\"");
}

TEST_F(SblVideoTest, ThreeBuffersQueueASecondDrawnFrame) {
    using S = std::vector<int>;
    static uint8_t third[16];
    SBL_Video& v = SBL_VideoState();
    v.xfb[2].buffer = third;
    v.xfb[2].status = SBL_VI_XFB_FREE;
    v.nb_xfb = 3;
    SBL_VideoBeginPass(0);
    SBL_VideoFrameDrawn();
    SBL_VideoBeginPass(0);
    SBL_VideoFrameDrawn();
    // Only one slot is NEXT at a time, so the second finished frame waits as DRAWDONE and moves up
    // when the retrace displays slot 0.
    EXPECT_EQ(statuses(), (S{SBL_VI_XFB_NEXT, SBL_VI_XFB_DRAWDONE, SBL_VI_XFB_FREE}));
    retrace();
    EXPECT_EQ(statuses(), (S{SBL_VI_XFB_DISPLAY, SBL_VI_XFB_NEXT, SBL_VI_XFB_FREE}));
}

TEST_F(SblVideoTest, DrawDoneAndRetraceCallbacks) {
    static int drawn_index, retraces;
    // Captureless lambdas can reach only statics, and those keep their values if the test is
    // repeated, so they are reset by assignment.
    drawn_index = -1;
    retraces = 0;
    SBL_VideoSetDrawDoneCallback([](int32_t index) { drawn_index = index; });
    EXPECT_EQ(SBL_VideoSetPreRetraceCallback([](uint32_t) { ++retraces; }), nullptr);
    SBL_VideoBeginPass(0);
    EXPECT_EQ(drawn_index, 0);
    EXPECT_FALSE(SBL_VideoState().draw_done_pending);
    retrace();
    EXPECT_EQ(retraces, 1);
}

TEST_F(SblVideoTest, FramesShownInTheLastSecond) {
    SBL_Video& v = SBL_VideoState();
    v.retrace_count = v.shown_count = 0;
    for (int i = 0; i < 60; ++i) {
        // A frame is finished before every second retrace, i = 0, 2, ... 58, which makes 30 new
        // frames in 60 retraces.
        if (i % 2 == 0) {
            SBL_VideoBeginPass(0);
            SBL_VideoFrameDrawn();
        }
        retrace();
    }
    EXPECT_EQ(v.frames_last_second, 30u);
}

TEST_F(SblVideoTest, CachedSettersCallGxOnlyOnChange) {
    SBL_StateInvalidate(0xFFFFFFFF);
    SblGxLog log;
    SBL_StateSetCullMode(2);
    SBL_StateSetCullMode(2);
    SBL_StateInvalidate(0x40);  // pixel-engine caches only: cull mode kept
    SBL_StateSetCullMode(2);
    // Bit 0 drops the cached cull mode, so the same value is sent again: four calls give two log
    // lines.
    SBL_StateInvalidate(1);
    SBL_StateSetCullMode(2);
    SBL_StateSetZMode(5, 3, 2);
    // Not logged: the 5 and 2 of the call before were reduced to 1 and 1, so this is the same
    // cached state.
    SBL_StateSetZMode(1, 3, 1);
    SBL_StateSetBlendMode(1, 4, 5, 15);
    SBL_StateSetAlphaCompare(4, 0, 0, 4, 0);
    EXPECT_EQ(log.lines(), (Lines{"GXSetCullMode 2", "GXSetCullMode 2", "GXSetZMode enable 1 func 3 update 1",
                                  "GXSetBlendMode type 1 src 4 dst 5 op 15", "GXSetAlphaCompare 4 0  op 0  4 0"}));
}

TEST_F(SblVideoTest, PixelStateFromRenderFlagsOrDescription) {
    struct Case {
        uint32_t flags;
        Lines expected;
    };
    const Case cases[] = {
        {0, {"GXSetBlendMode type 0 src 4 dst 5 op 15", "GXSetZMode enable 1 func 3 update 1",
             "GXSetAlphaCompare 7 0  op 0  7 0"}},
        {1u << 30, {"GXSetBlendMode type 1 src 4 dst 5 op 15", "GXSetZMode enable 1 func 3 update 1",
                    "GXSetAlphaCompare 4 0  op 0  4 0"}},
        {(1u << 30) | (1u << 29) | (1u << 27), {"GXSetBlendMode type 1 src 4 dst 5 op 15",
                                                "GXSetZMode enable 1 func 7 update 0",
                                                "GXSetAlphaCompare 7 0  op 0  7 0"}},
    };
    for (const Case& c : cases) {
        // Without this, a setting equal to the previous case's, such as the depth mode of the
        // second case, would be missing from the log.
        SBL_StateInvalidate(0x40);
        SblGxLog log;
        SBL_StateSetPEDesc(c.flags, nullptr);
        EXPECT_EQ(log.lines(), c.expected) << std::hex << c.flags;
    }
    // Distinct values expose swapped fields: 1, 2, 3, 4 return as the blend mode, 6 as the depth
    // function, and 5, 1, 3 with references 10 and 20 as the alpha compare. Flags of 0 alone would
    // give blend type 0, so the description wins.
    const SBL_PEDesc pe = {0x31, 10, 20, 0, 1, 2, 3, 4, 6, 5, 1, 3};
    SBL_StateInvalidate(0x40);
    SblGxLog log;
    SBL_StateSetPEDesc(0, &pe);
    EXPECT_EQ(log.lines(), (Lines{"GXSetBlendMode type 1 src 2 dst 3 op 4", "GXSetZMode enable 1 func 6 update 1",
                                  "GXSetAlphaCompare 5 10  op 1  3 20"}));
}

TEST_F(SblVideoTest, InvalidationHooksAndPerfCounters) {
    // Bit 3 alone resets the TEV stage counter (through the hook the TEV module installed).
    SBL_ResetTevStages();
    SBL_NextTevStage();
    SBL_StateInvalidate(0x37);
    EXPECT_EQ(SBL_TevStageCount(), 1u);
    SBL_StateInvalidate(0x08);
    EXPECT_EQ(SBL_TevStageCount(), 0u);

    // The counter may already have counted, so only the difference is checked; 31 is the highest
    // valid index.
    const uint32_t before = SBL_PerfCounter(31);
    SBL_PerfCount(31);
    EXPECT_EQ(SBL_PerfCounter(31), before + 1);
    SBL_EXPECT_PANIC(SBL_PerfCount(32), "assertion \"n < 32\" failed");
    SBL_EXPECT_PANIC(SBL_SetEfbFormat(2, 0), "assertion \"pix_fmt != GX_PF_RGB565_Z16\" failed");
}

// The port's draw-done point replaces the direct call: the handler becomes the GX
// draw-done callback, which the point runs (as frame generation does while it records).
int g_points = 0;
void draw_done_point() {
    ++g_points;
    // Swapping in null returns the current handler, and the second swap puts it back, so it stays
    // installed while it runs.
    platform::gx::fifo::DrawDoneCallback handler = GXSwapDrawDoneCallback(nullptr);
    GXSwapDrawDoneCallback(handler);
    if (handler != nullptr) handler();
}

TEST_F(SblVideoTest, APortDrawDonePointRunsTheHandlerAsTheGxCallback) {
    static int drawn_index = -1;
    SBL_VideoSetDrawDoneCallback([](int32_t index) { drawn_index = index; });
    g_points = 0;
    SBL_VideoSetDrawDonePoint(draw_done_point);
    SBL_VideoBeginPass(0);
    EXPECT_EQ(g_points, 1);
    EXPECT_EQ(drawn_index, 0);
    EXPECT_FALSE(SBL_VideoState().draw_done_pending);

    SBL_VideoSetDrawDonePoint(nullptr);
    EXPECT_EQ(GXSwapDrawDoneCallback(nullptr), nullptr) << "no point: the handler is not left with GX";
    // Finishing slot 0 leaves slot 1 as the free one, which is why the next pass reports index 1.
    SBL_VideoFrameDrawn();
    drawn_index = -1;
    SBL_VideoBeginPass(0);
    EXPECT_EQ(g_points, 1);
    EXPECT_EQ(drawn_index, 1) << "without a point the handler runs at once";
    SBL_VideoSetDrawDoneCallback(nullptr);
}

}  // namespace
