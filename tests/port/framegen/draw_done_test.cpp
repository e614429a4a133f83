// The draw-done point of a recorded tick: it closes an offscreen pass the game
// left open, collects the tick's bytes up to the token and runs the draw-done
// callback at once, since the token will not be executed now.
#include <gtest/gtest.h>

#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/src/app/command_line.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/framegen/framegen.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

int g_callbacks = 0;

TEST(FramegenDrawDone, ARecordedTickClosesALeftOpenPassAndRunsTheCallbackAtOnce) {
    settings_clear();
    port_register_settings();
    display_layer_reset();  // the left-open pass is reported once per display layer
    framegen_set_frame_kind(kFrameKindSilent);  // recorded at any frame rate
    ASSERT_NE(framegen_begin_tick(7, -1, 2), 0);
    g_callbacks = 0;
    const platform::gx::fifo::DrawDoneCallback kept = GXSwapDrawDoneCallback([] { ++g_callbacks; });
    display_begin_offscreen(64, 32);
    ASSERT_EQ(display_offscreen_open(), 1);
    const std::string out = test_support::capture_stdout([] { framegen_draw_done(); });
    EXPECT_EQ(display_offscreen_open(), 0);
    EXPECT_NE(out.find("[display] an offscreen pass (64x32) was still open at the end of frame "), std::string::npos)
        << out;
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(platform_gx_fifo_pending_size(), 0u) << "the bytes up to the token belong to the tick's stream";
    GXSwapDrawDoneCallback(kept);
    framegen_drop_tick();
    framegen_set_frame_kind(kFrameKindNormal);
    display_layer_reset();
    settings_clear();
}

}  // namespace
