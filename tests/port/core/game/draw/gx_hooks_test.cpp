// EFB copy, array and display-list hooks: dropped depth copies, off-screen
// passes for large copies, bounded array sizes and the display-list counters.
#include "port/core/src/game/draw/gx_hooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/os_memory.h"
#include "port/core/src/game/debug/gx3d_debug.h"
#include "tests/support/model_fixture.h"
#include "tests/support/sbl_gx_log.h"

namespace {

// Stands in for the display behind the hooks: it keeps whether an off-screen pass is open and the
// calls in the order they came.
struct DisplaySpy {
    bool open = false;
    std::vector<std::string> calls;
};
DisplaySpy g_spy;

// The lambdas capture nothing, so they can serve as plain function pointers; their state therefore
// lives in g_spy, which SetUp clears for each test.
const GxHookDisplay kSpy = {
    [] { return g_spy.open ? 1 : 0; },
    [](uint32_t w, uint32_t h) {
        g_spy.open = true;
        g_spy.calls.push_back("begin " + std::to_string(w) + "x" + std::to_string(h));
    },
    [] {
        // An end with no pass open leaves no entry, so the recorded list shows only ends that
        // closed something.
        if (g_spy.open) g_spy.calls.push_back("end");
        g_spy.open = false;
    },
    [] { g_spy.calls.push_back("hud flush"); },
    [](const char* what) { g_spy.calls.push_back(std::string("note ") + what); },
};

// One calling site for every copy it makes.
[[gnu::noinline]] void copy_depth(void* image) {
    gx_copy_dst_hook(4, 4, 22, 0);
    gx_copy_tex_hook(image, 0);
    // Keeps the copy call above from being the last thing in the function. As a tail call it would
    // return straight to the test body, at a different address for each call, and one calling site
    // could pass for two.
    asm volatile("");
}

class GxHookTest : public ::testing::Test {
protected:
    // The switches are unset before gx_hooks_reset because the reset is what makes the hooks read
    // the environment again; in the other order a value left by an earlier test would still apply.
    void SetUp() override {
        model_test_memory();
        unsetenv("PORT_SKIP_DEPTH_COPY");
        unsetenv("PORT_COPY_OFFSCREEN");
        gx_hooks_reset();
        gx3d_debug_reset();
        g_spy = DisplaySpy{};
        gx_hooks_set_display(&kSpy);
    }
    void TearDown() override {
        gx_hooks_set_display(nullptr);
        gx_msaa_override_set(0);
        gx_hooks_reset();
        unsetenv("PORT_SKIP_DEPTH_COPY");
    }
};

TEST_F(GxHookTest, DepthCopiesFromAMultisampledFrameAreDropped) {
    SblGxLog log;
    gx_msaa_override_set(4);
    testing::internal::CaptureStdout();
    uint8_t image[64];
    copy_depth(image);
    copy_depth(image);
    // Format 6 is not a depth format, so this copy must pass even at 4x. It accounts for the
    // single GXSetTexCopyDst and GXCopyTex expected below, and shows that a dropped copy forwards
    // neither its destination nor itself.
    gx_copy_dst_hook(4, 4, 6, 0);
    gx_copy_tex_hook(image, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(gx_copy_dropped_count(), 2u);
    EXPECT_NE(out.find("[gx] depth-format EFB copy #1 dropped at game frame"), std::string::npos);
    EXPECT_NE(out.find("[gx] depth-format EFB copy #2 dropped"), std::string::npos);
    // One calling site: reported once.
    size_t reports = 0;
    // The first search wants the full MSAA 4x wording, the later ones any skipped copy, so a
    // second report for another reason would be counted too. The numbered dropped lines are
    // separate: they come once per copy, not once per site.
    for (size_t at = out.find("copy skipped (MSAA 4x;"); at != std::string::npos; at = out.find("copy skipped", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 1u) << out;
    EXPECT_EQ(log.starting_with("GXSetTexCopyDst").size(), 1u);
    EXPECT_EQ(log.starting_with("GXCopyTex").size(), 1u);
}

TEST_F(GxHookTest, TheSkipSwitchDropsDepthCopiesWithoutMultisampling) {
    struct Case {
        const char* value;
        uint32_t dropped;
    };
    const Case cases[] = {{"1", 1}, {"0", 0}, {"", 0}};
    // One sample means multisampling gives no reason to drop, which leaves the environment switch
    // as the only cause.
    gx_msaa_override_set(1);
    for (const Case& c : cases) {
        setenv("PORT_SKIP_DEPTH_COPY", c.value, 1);
        // Needed in every round: it picks up the new value and returns the dropped count to zero.
        // Without it the round for 0 would still see the 1 counted before it.
        gx_hooks_reset();
        testing::internal::CaptureStdout();
        gx_copy_dst_hook(4, 4, 17, 0);
        gx_copy_tex_hook(nullptr, 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(gx_copy_dropped_count(), c.dropped) << c.value;
    }
}

TEST_F(GxHookTest, CopiesLargerThanTheFrameGoThroughAnOffscreenPass) {
    gx_copy_src_hook(0, 0, 640, 528);
    // The same source again must not begin a second pass inside the first, hence one begin in the
    // list.
    gx_copy_src_hook(0, 0, 640, 528);  // already open
    gx_copy_dst_hook(640, 528, 6, 0);
    gx_copy_tex_hook(nullptr, 0);
    gx_copy_tex_hook(nullptr, 1);
    // Two copies leave one end. As the spy ignores an end with nothing open, this does not tell
    // which of the two copies closed the pass.
    EXPECT_EQ(g_spy.calls, (std::vector<std::string>{"begin 640x528", "end"}));
    g_spy.calls.clear();
    // 480 lines fit the frame, so no pass is opened; the 528 lines above did not fit.
    gx_copy_src_hook(0, 0, 640, 480);
    setenv("PORT_COPY_OFFSCREEN", "0", 1);
    gx_hooks_reset();
    gx_copy_src_hook(0, 0, 700, 480);
    EXPECT_TRUE(g_spy.calls.empty());
    // TearDown unsets only the depth switch, so this one is removed here, before the hooks are
    // reset again.
    unsetenv("PORT_COPY_OFFSCREEN");
}

TEST_F(GxHookTest, ArraysWithoutAnExtentGetABoundedGuess) {
    auto* high = static_cast<uint8_t*>(OSGetArenaHigh());
    uint8_t* memory = platform::os::main_memory();
    ASSERT_NE(memory, nullptr);
    // 0x20000 bytes remain below the arena's high end, but the guess is capped at 0x10000, which
    // is 64 KiB.
    EXPECT_EQ(gx_array_guess_size(high - 0x20000), 0x10000u);
    // Nearer the high end the guess shrinks to what is left, here 0x100 bytes, so it does not run
    // past the arena.
    EXPECT_EQ(gx_array_guess_size(high - 0x100), 0x100u);
    const uint8_t* end = memory + OSGetMainMemorySize();
    // This address is 16 bytes from the end of main memory, so no more than those 16 may be
    // claimed.
    EXPECT_LE(gx_array_guess_size(end - 16), 16u);
    uint8_t outside[32] = {};
    EXPECT_EQ(gx_array_guess_size(outside), 0u);
    // The end address is already outside main memory, so it gets 0 just like the host's stack
    // array.
    EXPECT_EQ(gx_array_guess_size(end), 0u);

    testing::internal::CaptureStdout();
    gx_set_array_hook(9, high - 0x100, 12);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no extent recorded, passing a 64 KiB guess"), std::string::npos);
    uint32_t calls = 0, missing = 0;
    // Only arrays set through the hook are counted; the direct calls for a guess above leave the
    // count at 1.
    gx_array_stats(&calls, &missing);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(missing, 1u);

    // The host's own bytes have no known length: no guess is passed, and the line says so.
    testing::internal::CaptureStdout();
    gx_set_array_hook(9, outside, 12);
    const std::string host = testing::internal::GetCapturedStdout();
    EXPECT_NE(host.find("no extent recorded and outside main memory, passing no array"), std::string::npos) << host;
    EXPECT_EQ(host.find("64 KiB"), std::string::npos) << host;
}

// Every array without an extent is traced with extent 0 and the empty hash (the FNV
// offset basis) and counted; only the first eight are told of on the log.
TEST_F(GxHookTest, ArraysWithoutAnExtentAreTracedAndToldOfEightTimes) {
    auto* base = static_cast<uint8_t*>(OSGetArenaHigh()) - 0x20000;
    SblGxLog log;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 10; ++i) gx_set_array_hook(11, base, 4);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t told = 0;
    for (size_t at = out.find("no extent recorded"); at != std::string::npos; at = out.find("no extent recorded", at + 1))
        ++told;
    EXPECT_EQ(told, 8u) << out;
    char line[160];
    // The expected line is built at run time because the base address differs between runs. All
    // ten traces must equal it, so neither the count of calls nor the limit on log lines may alter
    // the trace.
    std::snprintf(line, sizeof line,
                  "GXSetArray attr 11 base %p stride 4 extent 0 hash 811c9dc5 first bytes 00000000 00000000 00000000 "
                  "00000000",
                  static_cast<void*>(base));
    const std::vector<std::string> traced = log.starting_with("GXSetArray");
    ASSERT_EQ(traced.size(), 10u);
    for (const std::string& t : traced) EXPECT_EQ(t, line);
    uint32_t calls = 0, missing = 0;
    gx_array_stats(&calls, &missing);
    EXPECT_EQ(calls, 10u);
    EXPECT_EQ(missing, 10u);
}

TEST_F(GxHookTest, DisplayListsOutsideAnArchiveAreCountedAndStillDrawn) {
    SblGxLog log;
    // A static array of the test program belongs to no loaded archive, which is what makes this
    // list count as outside.
    static const uint8_t list[32] = {0x61};
    testing::internal::CaptureStdout();
    gx_call_display_list_hook(list, sizeof(list));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not in the data of a loaded archive"), std::string::npos);
    uint32_t calls = 0, outside = 0;
    gx_display_list_stats(&calls, &outside);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(outside, 1u);
    // The flush has to come first: HUD prims wait in a batch, and without it they would be drawn
    // after a list that was called later than they were.
    EXPECT_EQ(g_spy.calls, (std::vector<std::string>{"hud flush", "note display list"}));
    const std::vector<std::string> traced = log.starting_with("GXCallDisplayList");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("32 bytes hash"), std::string::npos);
    // The reciprocal square root: 1 / sqrt(4) = 0.5. It does not depend on the display list drawn
    // above.
    EXPECT_DOUBLE_EQ(game_rsqrt(4.0), 0.5);
}

}  // namespace
