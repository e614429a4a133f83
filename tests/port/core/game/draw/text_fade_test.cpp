// Text conversion, measurement and drawing; screen fades.
#include <gtest/gtest.h>

#include "port/core/src/game/flow/game_core.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

// Checks how text becomes glyph codes, how those codes are measured and drawn, and how two fade
// layers step and draw over the screen. The text tests turn strings into codes, then pass
// hand-made codes to measuring and drawing, and read results from the GX log or the last queued
// HUD item. The fade tests start a layer, draw it frame by frame and compare opacity and position.
// Display state, game state and the fade layers are shared, so tests that change pass and defer
// put them back at their end.
class TextTest : public DrawTest {
protected:
    // The base fixture is set up first, then text_init, so the glyph bases exist before a test
    // calls half.
    void SetUp() override {
        DrawTest::SetUp();
        text_init();
    }
    // The glyph code of ASCII c for the current bases.
    static uint16_t half(char c) {
        // Starts at 0, so a conversion that writes nothing yields 0 and not a stray value.
        uint16_t code = 0;
        text_printf(1, &code, 0, "%c", c);
        return code;
    }
};

TEST_F(TextTest, StringsBecomeHalfOrFullWidthGlyphs) {
    uint16_t half_codes[4], full_codes[4];
    ASSERT_EQ(text_printf(4, half_codes, 0, "AB"), 2);
    ASSERT_EQ(text_printf(4, full_codes, 1, "AB"), 2);
    EXPECT_NE(half_codes[0] & kGlyphHalfWidth, 0);
    EXPECT_EQ(half_codes[1], half_codes[0] + 1);
    EXPECT_EQ(full_codes[0] & kGlyphHalfWidth, 0);
    EXPECT_EQ(full_codes[1], full_codes[0] + 1);
    struct Case {
        const char* text;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"\x82\x60", {half('A')}},               // full-width A draws the glyph of A
        {"\x82\xA0Z", {half('Z')}},              // a kana pair is not in the table: two bytes, nothing
        {"\x82\x30", {half('0')}},               // no trail byte: the lead byte alone is skipped
        {"a\nb\x7F", {half('a'), half('b')}},    // controls give nothing
        {"%d%%", {half('%'), half('d'), half('%'), half('%')}},
    };
    for (const Case& c : cases) {
        uint16_t codes[16];
        const int32_t n = text_convert(c.text, 16, codes, 0);
        // Building the vector from n codes checks the count and the contents together.
        EXPECT_EQ(std::vector<uint16_t>(codes, codes + n), c.expected) << c.text;
    }
    // 300 characters exceed the converter's own limit of 255 codes even with room for 400; with
    // room for 10 the buffer size decides.
    const std::string long_text(300, 'x');
    uint16_t many[400];
    EXPECT_EQ(text_convert(long_text.c_str(), 400, many, 0), 255);
    EXPECT_EQ(text_convert(long_text.c_str(), 10, many, 0), 10);
}

TEST_F(TextTest, MeasuringCountsTheWidestLineAndTheLines) {
    const uint16_t nl = text_glyph_newline();
    const uint16_t a = 40, b = 41, c = 42;
    struct Case {
        std::vector<uint16_t> codes;
        // A glyph_width of -1 falls back to the line height of 24, halved for half-width glyphs.
        // Spacing is taken off between glyphs: two glyphs with spacing 2 measure 2 x 24 - 2 = 46.
        float glyph_width, spacing;
        int ok;
        float width, height;
    } cases[] = {
        {{a, b, nl, c}, -1, 0, 1, 48, 48},
        {{uint16_t(a | kGlyphHalfWidth), uint16_t(b | kGlyphHalfWidth), nl, uint16_t(c | kGlyphHalfWidth)}, -1, 0, 1, 24,
         48},
        {{a, b}, 12, 0, 1, 24, 24},
        {{a, b}, -1, 2, 1, 46, 24},
        {{nl, nl}, -1, 0, 0, 0, 0},
    };
    for (const Case& t : cases) {
        // Seeded with -1 so that an output left unwritten fails, also in the case that expects 0.
        float w = -1, h = -1;
        EXPECT_EQ(text_measure(static_cast<int32_t>(t.codes.size()), t.codes.data(), &w, &h, t.glyph_width, 24,
                               t.spacing),
                  t.ok);
        EXPECT_EQ(w, t.width);
        EXPECT_EQ(h, t.height);
    }
    float w = 5, h = 5;
    EXPECT_EQ(text_measure(0, &a, &w, &h, -1, 24, 0), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(text_measure(1, &a, nullptr, &h, -1, 24, 0), 0);
}

TEST_F(TextTest, GlyphsAreRectsOnTheirFontPageAtTheScreenPlane) {
    // Static because the lambda below captures nothing and can reach the page no other way.
    static TestTexture page(240, 240, 6);
    draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
        return (kind == 8 && sub == 0 && index == 1) ? &page.texture : nullptr;
    });
    prim_layer_reset(layer_.arena());
    gxstate_frame_reset(0);
    text_set_depth(0x80000000u);
    const uint16_t codes[2] = {123, uint16_t(124 | kGlyphHalfWidth)};
    const uint8_t colour[4] = {0x80, 0x40, 0x20, 0x80};
    SblGxLog log;
    EXPECT_EQ(text_draw_codes(0, colour, 2, codes, 100, 50, 12, -1, 1), 1);
    EXPECT_EQ(log.starting_with("GXBegin").size(), 2u);
    EXPECT_EQ(log.starting_with("GXSetZMode"), (Lines{"GXSetZMode enable 1 func 7 update 0"}));
    EXPECT_EQ(text_draw_codes(0, colour, 0, codes, 0, 0, -1, -1, 0), 0);
    EXPECT_EQ(text_draw_codes(0, nullptr, 2, codes, 0, 0, -1, -1, 0), 0);
    // A count of 0 returns 0, yet a negative count returns 1, so the result does not tell a caller
    // that the count was valid.
    EXPECT_EQ(text_draw_codes(0, colour, -3, codes, 0, 0, -1, -1, 0), 1);
    // Glyph 123 lies at column 3, row 2 of page 1: texels (72, 49) to (96, 72).
    display_state().pass = 3;
    // With pass 3 and defer 1 the glyphs are queued as HUD items, which is what lets their corners
    // be read back below.
    display_state().defer = 1;
    ASSERT_TRUE(hud_analysis_active());
    text_draw_codes(0, colour, 2, codes, 100, 50, 12, -1, 1);
    const HudItem* last = hud_batch_last_item();
    ASSERT_NE(last, nullptr);
    // The half-width glyph is 6 wide and starts 12 - 1 units after the first.
    EXPECT_FLOAT_EQ(last->x0, 100 - 320 + 11);
    EXPECT_FLOAT_EQ(last->x1, 100 - 320 + 17);
    EXPECT_FLOAT_EQ(last->y1 - last->y0, 24);
    hud_batch_flush();
    display_state().defer = -1;
    display_state().pass = 0;
}

TEST_F(TextTest, SolidRectsUseTheTextDepthAndGlyphsDoNot) {
    display_state().pass = 3;
    display_state().defer = 1;
    text_set_depth(0);
    draw_solid_rect(10, 20, 30, 40, nullptr);
    const HudItem* last = hud_batch_last_item();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x0, -310);
    // Coordinates are measured from the screen centre and the last two numbers are width and
    // height: 20 + 40 - 240 = -180. Taken as a bottom edge, 40 would give -200.
    EXPECT_EQ(last->y1, -180);
    EXPECT_FLOAT_EQ(text_depth(), 0.1f);
    hud_batch_flush();
    display_state().defer = -1;
    display_state().pass = 0;
}

class FadeTest : public DrawTest {
protected:
    // The opacity the layer draws this frame, then the frame's step.
    uint8_t draw(int32_t layer) {
        // Must be read before fade_draw_layer, which advances the position; read afterwards, it
        // would be the next frame's opacity.
        const uint8_t opacity = fade_opacity(game_fade_layer(layer));
        fade_draw_layer(layer);
        return opacity;
    }
};

TEST_F(FadeTest, AFadeInFromBlackEndsAtZero) {
    game_state().frames_elapsed = 1;
    ASSERT_EQ(fade_start(1, 0, 1, 0, 90, nullptr), 1);
    EXPECT_EQ(game_fade_layer(1).colour, 0xFF000000u);
    std::vector<uint8_t> drawn;
    // Position 0 is drawn first, so a length of 90 at step 1 needs 91 draws to show position 90.
    for (int f = 0; f < 91; ++f) drawn.push_back(draw(1));
    EXPECT_EQ(drawn.front(), 0xFF);
    EXPECT_EQ(drawn.back(), 0);
    EXPECT_EQ(fade_remaining(1), 0);
    EXPECT_FALSE(fade_busy(1));
    // This test never starts layer 0 and it still reads busy, so busy alone does not prove that a
    // fade is under way.
    EXPECT_TRUE(fade_busy(0));
}

TEST_F(FadeTest, AFadeOutWithStepTwoReachesFullOpacityOnItsSixteenthFrame) {
    const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(fade_start(0, 1, 2, 0, 30, white), 1);
    std::vector<uint8_t> drawn;
    for (int f = 0; f < 20; ++f) drawn.push_back(draw(0));
    EXPECT_EQ((std::vector<uint8_t>(drawn.begin(), drawn.begin() + 3)), (std::vector<uint8_t>{0, 17, 34}));
    // Opacity is position x 255 / length: the fifteenth draw is at position 28, and 28 x 255 / 30
    // = 238. The next reaches 30 and stays at 0xFF.
    EXPECT_EQ(drawn[14], 238);
    for (int f = 15; f < 20; ++f) EXPECT_EQ(drawn[f], 0xFF) << f;
    EXPECT_EQ(fade_start(0, 0, 1, 0, 10, nullptr), 0);  // running: refused, unchanged
    EXPECT_EQ(game_fade_layer(0).length, 30);
    fade_stop(0);
    // -1 marks a stopped layer, while a fade that has run to its end but is not stopped reports 0.
    EXPECT_EQ(fade_remaining(0), -1);
}

// What fade_draw queues: layer 0's quad, then layer 1's, each an untextured
// full-screen rect through slot 2 with its colour and opacity, blend mode 0, at
// the depth of value 0.
TEST_F(FadeTest, BothLayersDrawAFullScreenQuadLayerZeroFirst) {
    const uint8_t blue[4] = {0x10, 0x20, 0xC0, 0xFF};
    // The fourth argument is the starting position, so this layer begins halfway through its
    // length of 10.
    ASSERT_EQ(fade_start(0, 1, 1, 5, 10, blue), 1);
    ASSERT_EQ(fade_start(1, 0, 1, 0, 10, nullptr), 1);
    PrimRecorder recorder;
    fade_draw();
    const std::vector<PrimRecorder::Prim>& prims = PrimRecorder::prims();
    ASSERT_EQ(prims.size(), 2u);
    const uint8_t expected[2][4] = {{0x10, 0x20, 0xC0, 0x7F}, {0, 0, 0, 0xFF}};  // 5 x 255 / 10; 10 x 255 / 10
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PrimRecorder::Prim& p = prims[i];
        EXPECT_EQ(p.tag, kRectTag | (2u << 16) | (1u << 24));
        EXPECT_EQ(std::memcmp(p.colour, expected[i], 4), 0);
        EXPECT_EQ(p.as<GfxRect>().blend, prim_blend_word(0));
        EXPECT_EQ(p.x0, -320.0f);
        EXPECT_EQ(p.y0, -240.0f);
        EXPECT_EQ(p.x1, 320.0f);
        EXPECT_EQ(p.y1, 240.0f);
        EXPECT_EQ(p.z0, prim_depth_from_u32(0));
        EXPECT_EQ(p.z1, prim_depth_from_u32(0));
    }
    fade_stop_all();
}

TEST_F(FadeTest, HoldStepZeroAndStopAtTheEnd) {
    ASSERT_EQ(fade_start(0, 1, 0, 0, 10, nullptr), 1);
    ASSERT_EQ(fade_set_hold(0, 1), 1);
    EXPECT_EQ(draw(0), 0);
    EXPECT_EQ(draw(0), 0);
    EXPECT_EQ(game_fade_layer(0).position, 0);
    fade_set_hold(0, 0);
    // With step 0 the position advances by the frames elapsed, here from 0 to 2.
    game_state().frames_elapsed = 2;
    draw(0);
    EXPECT_EQ(game_fade_layer(0).position, 2);
    // 2 + 9 would be 11; the position is held at the length, 10.
    game_state().frames_elapsed = 9;
    draw(0);
    EXPECT_EQ(game_fade_layer(0).position, 10);
    ASSERT_EQ(fade_set_auto_stop(0), 1);
    EXPECT_EQ(draw(0), 0xFF);  // drawn once more at the end opacity
    EXPECT_EQ(fade_remaining(0), -1);
    // Hold is refused once the layer has stopped, though the same call succeeded while it ran.
    EXPECT_EQ(fade_set_hold(0, 1), 0);
    // Layers are 0 and 1; an index of 2 is refused with 0 here and by fade_start.
    EXPECT_EQ(fade_set_auto_stop(2), 0);
    EXPECT_EQ(fade_start(2, 0, 0, 0, 1, nullptr), 0);
}

}  // namespace
