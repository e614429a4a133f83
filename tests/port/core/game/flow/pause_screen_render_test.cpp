// The pause screen on the real graphics path (lavapipe under a private Xvfb): the
// frozen picture is the captured frame at its own brightness, and the shade over it
// darkens every channel by half (alpha 0x40 in the game's half scale).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/sbl/mtx.h"
#include "platform/base/align.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/flow/overlays.h"
#include "tests/support/core_screen_pass.h"
#include "tests/support/gx_screen.h"
#include "tests/support/sbl_heap.h"

namespace {

using test_support::Rgb;
using test_support::Screen;

constexpr uint32_t kMainCopyFormat = 4;  // the game's copy target 0

class PauseScreenRender : public test_support::GxScreenTest {
protected:
    PauseScreenRender()
        : GxScreenTest({.app_name = "pause screen test",
                        .log_level = kPlatformLogWarning,
                        .screen_width = 1000,
                        .screen_height = 800,
                        .start_in_set_up = true}) {
        arena_.resize(kPrimArenaBytes + kMainTableBytes + 32);
    }
    void SetUp() override {
        GxScreenTest::SetUp();
        display_layer_reset();  // no HUD anchoring or display state of earlier tests
        hud_anchor_reset();
        sbl_test_reset_memory();
        gxstate_copy_targets_free();
        ASSERT_TRUE(gxstate_copy_target_create_main(kMainCopyFormat));
    }
    void TearDown() override {
        gxstate_copy_targets_free();
        test_support::core_end_screen_passes();
        GxScreenTest::TearDown();
    }

    static void panel(const uint8_t colour[4], float x0, float x1) {
        GfxRect r{};
        r.head.tag = kRectTag;
        r.head.program = kRectProgram;
        std::memcpy(&r.colour, colour, 4);
        r.x0 = x0 - 320, r.y0 = 100 - 240, r.x1 = x1 - 320, r.y1 = 300 - 240;
        r.z0 = r.z1 = kScreenPlaneDepth;
        prim_set_matrix(&r, 2);
        prim_draw(&r);
    }

    // One paused frame: the scene is drawn and captured (the copy clears the
    // frame), then the frozen picture and the shade as the pause pass draws them.
    void scene() {
        test_support::core_begin_screen_pass(arena_);
        fade_stop_all();
        const uint8_t bright[4] = {0x70, 0x60, 0x7C, 0x80};  // 224, 192, 248 on screen
        const uint8_t dim[4] = {0x30, 0x20, 0x3C, 0x80};     // 96, 64, 120
        panel(bright, 100, 300);
        panel(dim, 340, 540);
        gxstate_copy_efb_main(1, 1);
        display_hud_pass(3);
        frozen_picture_draw();
        screen_shade_draw();
        prim_draw_main_table(0);
        display_hud_pass(0);
    }

    std::vector<uint8_t> arena_;
};

TEST_F(PauseScreenRender, TheFrozenPictureKeepsItsBrightnessUnderAHalfShade) {
    const Screen s = show([this] { scene(); }, [](const Screen& s) { return s.at(200, 200).r > 60 && s.at(440, 200).b > 30; });
    const struct {
        int x, y;
        Rgb expected;
    } points[] = {
        // Halved, not clipped at 127: a copy or a picture at half intensity gives 127 or 63.
        {200, 200, Rgb{112, 96, 124}},
        {440, 200, Rgb{48, 32, 60}},  // the dim panel halved too: the shade is there
        {50, 50, Rgb{0, 0, 0}},
    };
    for (const auto& p : points) {
        const Rgb got = s.at(p.x, p.y);
        EXPECT_TRUE(test_support::near(got, p.expected, 6))
            << p.x << "," << p.y << ": " << got.r << "," << got.g << "," << got.b;
    }
}

}  // namespace
