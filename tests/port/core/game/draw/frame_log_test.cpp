// One game frame's drawing as GX calls: the 3-D pass's ordering table with prims
// and a command, then the HUD pass with a text line and a fade, batched and
// anchored with widescreen correction on.
#include <gtest/gtest.h>

#include "port/core/src/game/flow/game_core.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

class FrameLogTest : public DrawTest {};

// The draws of a log and the state each was drawn with, one line per draw:
// its material colour, its texture map loads and its primitive.
Lines draws(const SblGxLog& log) {
    Lines out;
    std::string colour = "-", texture = "";
    for (const std::string& line : log.lines()) {
        if (line.rfind("GXSetChanMatColor", 0) == 0) colour = line.substr(line.find("  ") + 2);
        if (line.rfind("GXLoadTexObj", 0) == 0) texture = " tex";
        if (line.rfind("GXBegin", 0) == 0) {
            out.push_back(colour + texture + " " + line.substr(8));
            texture.clear();
        }
        if (line.rfind("GXCopyTex", 0) == 0) out.push_back("copy");
    }
    return out;
}

TEST_F(FrameLogTest, AFrameDrawsTheTableThenTheBatchedHudThenTheFade) {
    static TestTexture page(240, 240, 1);
    draw_set_asset_source([](int32_t kind, int32_t, int32_t) -> const GfxTexture* {
        return kind == 8 ? &page.texture : nullptr;
    });
    ASSERT_EQ(gxstate_copy_target_create_main(4), 1);
    ASSERT_EQ(gxstate_copy_targets_create(), 1);
    display_apply_widescreen(0, 1, 1, 1280, 720);
    display_set_hud_scene(3);
    text_init();
    const uint8_t blue[4] = {0, 0, 0x80, 0x80};
    ASSERT_EQ(fade_start(0, 1, 1, 45, 90, blue), 1);

    SblGxLog log;
    // 3-D pass: two rects and a queued EFB copy between them.
    gxstate_begin_pass(0);
    prim_layer_reset(layer_.arena());
    display_hud_pass(1);
    const GfxRect back = rect(rgba(0x10, 0, 0, 0x80), -320, -240, 320, 240);
    const GfxRect front = rect(rgba(0x20, 0, 0, 0x80), -100, -100, 100, 100);
    prim_add(&front, prim_get_main_table(), 10);
    gxstate_queue_efb_copy(1, prim_get_main_table(), 20);
    prim_add(&back, prim_get_main_table(), 30);
    prim_draw_main_table(1);
    display_hud_pass(0);
    // HUD pass: a panel at the left with two glyphs, then the fade over the screen.
    gxstate_begin_pass(0);
    display_hud_pass(3);
    ASSERT_TRUE(hud_analysis_active());
    draw_solid_rect(16, 300, 200, 100, nullptr);
    const uint16_t codes[2] = {33, 34};
    const uint8_t white[4] = {0x80, 0x80, 0x80, 0x80};
    text_draw_color(white, 2, codes, 24, 310);
    const size_t drawn_before_flush = log.starting_with("GXBegin").size();
    fade_draw();
    prim_draw_main_table(0);
    display_hud_pass(0);

    EXPECT_EQ(drawn_before_flush, 2u);  // the HUD prims waited for the flush
    EXPECT_EQ(draws(log), (Lines{"10 00 00 80 type 128 fmt 0 n 4", "copy", "20 00 00 80 type 128 fmt 0 n 4",
                                 "40 20 20 80 type 128 fmt 0 n 4", "80 80 80 80 tex type 128 fmt 0 n 4",
                                 "80 80 80 80 tex type 128 fmt 0 n 4", "00 00 80 40 type 128 fmt 0 n 4"}));
    HudStats stats;
    display_get_hud_stats(&stats);
    EXPECT_EQ(stats.groups, 1u);
    EXPECT_EQ(game_fade_layer(0).position, 46);
}

}  // namespace
