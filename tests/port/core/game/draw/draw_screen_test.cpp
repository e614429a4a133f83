// The drawing layer on the real graphics path (lavapipe under a private Xvfb): a
// 2-D rect, a line of glyphs and a fade halfway through, drawn through the prim
// layer, then read back from the screen and checked at chosen points.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/sbl/mtx.h"
#include "game/sbl/video.h"
#include "platform/base/align.h"
#include "platform/start/platform.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/draw/text_draw.h"
#include "tests/support/core_screen_pass.h"
#include "tests/support/gx_screen.h"

namespace {

using test_support::Rgb;
using test_support::Screen;

constexpr uint32_t kRgba8 = 6;

// A white font page: every glyph cell fully lit.
struct WhitePage {
    TplImage image{};
    std::vector<uint8_t> texels = std::vector<uint8_t>(240 * 240 * 4, 0xFF);
    GfxTexture texture{};
    WhitePage() {
        image.width = 240;
        image.height = 240;
        image.format = kRgba8;
        image.data = texels.data();
        texture.image = &image;
    }
};
WhitePage* g_page = nullptr;

class DrawScreenTest : public test_support::GxScreenTest {
protected:
    DrawScreenTest()
        : GxScreenTest({.app_name = "draw screen test",
                        .log_level = kPlatformLogWarning,
                        .screen_width = 1000,
                        .screen_height = 800,
                        .start_in_set_up = true}) {
        arena_.resize(kPrimArenaBytes + kMainTableBytes + 32);
    }
    void SetUp() override {
        GxScreenTest::SetUp();
        // The screen as the game starts: no HUD anchoring or display state of earlier tests.
        display_layer_reset();
        hud_anchor_reset();
    }
    void TearDown() override {
        test_support::core_end_screen_passes();
        GxScreenTest::TearDown();
    }

    // One frame: the 2-D screen matrices, a red panel, two glyphs and the fade.
    void scene() {
        test_support::core_begin_screen_pass(arena_);

        GfxRect panel{};
        panel.head.tag = kRectTag;
        panel.head.program = kRectProgram;
        const uint8_t red[4] = {0x80, 0, 0, 0x80};
        std::memcpy(&panel.colour, red, 4);
        panel.x0 = 100 - 320, panel.y0 = 100 - 240, panel.x1 = 300 - 320, panel.y1 = 200 - 240;
        panel.z0 = panel.z1 = kScreenPlaneDepth;
        prim_set_matrix(&panel, 2);
        prim_draw(&panel);

        const uint16_t codes[2] = {5, 6};
        const uint8_t white[4] = {0x80, 0x80, 0x80, 0x80};
        text_draw_color(white, 2, codes, 400, 300);

        fade_stop_all();
        const uint8_t blue[4] = {0, 0, 0x80, 0x80};
        fade_start(0, 1, 1, 45, 90, blue);
        fade_set_hold(0, 1);
        fade_draw();
        prim_draw_main_table(0);
    }

    Screen show(const std::function<bool(const Screen&)>& ready) {
        return GxScreenTest::show([this] { scene(); }, ready);
    }

    std::vector<uint8_t> arena_;
};

void use_white_font() {
    static WhitePage page;
    g_page = &page;
    draw_set_asset_source([](int32_t kind, int32_t, int32_t) -> const GfxTexture* {
        return kind == 8 ? &g_page->texture : nullptr;
    });
    text_init();
}

TEST_F(DrawScreenTest, PrimsUnderAHalfDoneFade) {
    use_white_font();
    const Screen s = show([](const Screen& s) { return s.at(200, 150).r > 90; });
    // Half of the blue fade over the black background and over the red panel.
    EXPECT_TRUE(test_support::near(s.at(50, 50), Rgb{0, 0, 128}, 12)) << s.at(50, 50).r << "," << s.at(50, 50).b;
    EXPECT_TRUE(test_support::near(s.at(200, 150), Rgb{128, 0, 128}, 12))
        << s.at(200, 150).r << "," << s.at(200, 150).g << "," << s.at(200, 150).b;
    EXPECT_TRUE(test_support::near(s.at(99, 150), Rgb{0, 0, 128}, 12));
    EXPECT_TRUE(test_support::near(s.at(299, 199), Rgb{128, 0, 128}, 12));
    EXPECT_TRUE(test_support::near(s.at(301, 150), Rgb{0, 0, 128}, 12));
}

TEST_F(DrawScreenTest, ATextLineUnderAHalfDoneFade) {
    use_white_font();
    const Screen s = show([](const Screen& s) { return s.at(410, 310).g > 60; });
    // The glyphs: 24 x 24 each from (400, 300), two side by side, white under half the fade.
    EXPECT_TRUE(test_support::near(s.at(410, 310), Rgb{128, 128, 255}, 12))
        << s.at(410, 310).r << "," << s.at(410, 310).g << "," << s.at(410, 310).b;
    EXPECT_TRUE(test_support::near(s.at(438, 320), Rgb{128, 128, 255}, 12));
    EXPECT_TRUE(test_support::near(s.at(460, 310), Rgb{0, 0, 128}, 12));
    EXPECT_TRUE(test_support::near(s.at(410, 340), Rgb{0, 0, 128}, 12));
}

}  // namespace
