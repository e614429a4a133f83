// The 2-D kit: window frames, icons, the small font, cursor boxes and palettes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "port/core/src/game/draw/draw2d.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

SystemTextures* g_system = nullptr;

class Draw2dTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        system_ = std::make_unique<SystemTextures>();
        g_system = system_.get();
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            if (kind != 0 || index < 0 || index >= 12) return nullptr;
            if (sub == 1) return index == 4 ? &g_system->cursor->texture : nullptr;
            return (sub == 0 && g_system->textures[index]) ? &g_system->textures[index]->texture : nullptr;
        });
        cursor_box_clear_all();
    }
    void TearDown() override {
        hud_batch_flush();
        display_state().defer = -1;
        display_state().pass = 0;
        DrawTest::TearDown();
    }
    // Batches what follows so that the prims' boxes can be read back.
    static void batch() {
        display_state().pass = 3;
        display_state().defer = 1;
    }
    std::unique_ptr<SystemTextures> system_;
};

TEST_F(Draw2dTest, WindowFramesSkipEmptyParts) {
    struct Case {
        int32_t style;
        float width, height;
        size_t parts;
    } cases[] = {{0, 100, 60, 9}, {0, 40, 60, 6}, {0, 100, 0, 6}, {0, 40, 0, 4}, {1, 24, 24, 9}, {3, 100, 60, 0}};
    for (const Case& c : cases) {
        SblGxLog log;
        window_draw(c.style, 10, 10, c.width, c.height, 0x80);
        EXPECT_EQ(log.starting_with("GXBegin").size(), c.parts) << c.style << " " << c.width << "x" << c.height;
    }
}

TEST_F(Draw2dTest, IconsUseTheirOwnSizeAndTurnAboutTheirCentre) {
    batch();
    icon_draw(10, 100, 100, -1, -1, 0x80);
    const HudItem* item = hud_batch_last_item();
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->x1 - item->x0, 44);
    EXPECT_FLOAT_EQ(item->y1 - item->y0, 20);
    EXPECT_FLOAT_EQ((item->x0 + item->x1) / 2, 100 - 320);
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 0x80};
    icon_draw_rotated(10, 0, grey, 100, 100, -1, -1, 3.14159265f / 2);
    item = hud_batch_last_item();
    EXPECT_NEAR(item->x1 - item->x0, 20, 1e-3);
    EXPECT_NEAR(item->y1 - item->y0, 44, 1e-3);
    const HudItem* before = hud_batch_last_item();
    icon_draw(77, 100, 100, -1, -1, 0x80);
    EXPECT_EQ(hud_batch_last_item(), before);  // icons past the sheet draw nothing
}

TEST_F(Draw2dTest, TheSmallFontConvertsDigitsSignsAndLetters) {
    struct Case {
        int32_t style;
        const char* text;
        std::vector<uint8_t> codes;
    } cases[] = {
        {0, "-12", {209, 211, 212}},
        {0x8000, "-12", {209, 221, 222}},
        {0, "Ab ?!./", {180, 181, 179, 207, 208, 206, 171}},
        {0, "\x82\x60\x82\x4F#", {180, 210}},  // full-width A and 0; '#' has no glyph
    };
    for (const Case& c : cases) {
        uint8_t codes[16];
        const int32_t n = font_small_encode(c.style, 16, codes, "%s", c.text);
        EXPECT_EQ(std::vector<uint8_t>(codes, codes + n), c.codes) << c.text;
    }
    const uint8_t codes[3] = {1, 2, 3};
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 0x80};
    EXPECT_EQ(font_small_draw_codes(1, 0, grey, 3, codes, 0, 0, -1, -1, 0), 0);
    batch();
    EXPECT_EQ(font_small_draw_codes(0, 0, grey, 3, codes, 10, 20, 16, -1, 2), 1);
    const HudItem* first = hud_batch_last_item();  // drawn last to first
    EXPECT_FLOAT_EQ(first->x0, 10 - 320);
    EXPECT_FLOAT_EQ(first->x1 - first->x0, 16);
}

TEST_F(Draw2dTest, ACursorBoxSlidesInFiveStepsAndLeavesFadingTrails) {
    ASSERT_EQ(cursor_box_move(1, 0, 0, 10, 10, 100, 0, 10, 10, 0xFF0000FFu), 1);
    EXPECT_TRUE(cursor_box_is_moving(1));
    EXPECT_FALSE(cursor_box_is_moving(2));
    std::vector<int> xs;
    for (int call = 0; call < 5; ++call) {
        EXPECT_TRUE(cursor_box_draw(1));
        // The newest trail holds the rectangle just drawn.
        int newest = -1;
        for (int i = 0; i < kCursorBoxes; ++i) {
            const CursorBox& b = cursor_box_slots()[i];
            if (b.steps == 5 && std::memcmp(b.start, b.target, sizeof b.start) == 0) newest = b.start[0];
        }
        xs.push_back(newest);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 20, 40, 60, 80}));
    int trails = 0;
    for (int i = 0; i < kCursorBoxes; ++i) trails += cursor_box_slots()[i].steps != 0;
    EXPECT_EQ(trails, 5);
    EXPECT_FALSE(cursor_box_is_moving(-1));
    for (int i = 0; i < 5; ++i) cursor_box_draw(-1);
    EXPECT_FALSE(cursor_box_draw(-1));

    for (int i = 0; i < kCursorBoxes; ++i) ASSERT_EQ(cursor_box_move(2, 0, 0, 1, 1, 5, 5, 1, 1, 0xFFu), 1);
    SblGxLog log;
    EXPECT_EQ(cursor_box_move(2, 0, 0, 1, 1, 5, 5, 1, 1, 0xFFu), 0);
    EXPECT_TRUE(log.starting_with("GXBegin").empty());
    EXPECT_EQ(cursor_box_move(2, 3, 3, 8, 8, 3, 3, 8, 8, 0xFFu), 1);  // at rest: drawn at once
    EXPECT_EQ(log.starting_with("GXBegin").size(), 4u);
}

TEST_F(Draw2dTest, WindowPalettesTakeTheirDefaultsForNegativeValues) {
    ASSERT_EQ(window_set_palette(0, -1, -1, -1, -1), 1);
    uint16_t e3 = 1, e012[3] = {};
    EXPECT_EQ(window_get_palette(0, &e3, e012), 2);
    EXPECT_EQ(e012[0], 0x386C);
    EXPECT_EQ(e012[1], 0xDAFA);
    EXPECT_EQ(e012[2], 0xFFFF);
    EXPECT_EQ(e3, 0);
    EXPECT_EQ(system_->palette[0], 0x38);  // stored big-endian
    ASSERT_EQ(window_set_palette(0, 0x1234, 1, 2, 3), 1);
    window_get_palette(0, &e3, e012);
    EXPECT_EQ(e3, 0x1234);
    EXPECT_EQ(window_get_palette(1, &e3, e012), -1);  // no palette
    EXPECT_EQ(window_get_palette(5, &e3, e012), -1);
}

TEST_F(Draw2dTest, MenuListRowsDrawABarAnIconAndTheirText) {
    MenuList list{};
    const uint16_t glyphs[3] = {40, 41, 42};
    EXPECT_EQ(menu_list_set_text(&list, 0, 2 | (3u << 8), glyphs, 5, 1, 0x80), 32);
    EXPECT_EQ(menu_list_set_text(&list, 0, 9, "x", 0, 0, 0x80), 9);
    EXPECT_EQ(list.items[0][2].source, 0x4003);
    EXPECT_EQ(list.items[0][2].flags, 0x80 | 0x40 | 5);
    // Both columns show the same row: drawn once (a bar of six parts and an icon;
    // the glyphs need the font, which this test has not loaded).
    SblGxLog log;
    menu_list_draw(&list, 100, 100, 0, 0);
    EXPECT_EQ(log.starting_with("GXBegin").size(), 7u);
    log.clear();
    menu_list_set_text(&list, 1, 2, "AB", 6, 0, 0x80);
    menu_list_draw(&list, 100, 100, 0, 1);
    EXPECT_EQ(log.starting_with("GXBegin").size(), 14u);
    menu_list_hide_all(&list);
    log.clear();
    menu_list_draw(&list, 100, 100, 0, 1);
    EXPECT_TRUE(log.starting_with("GXBegin").empty());
}

// Each shown row is a click target for the mouse: its bar's corner, width, icon
// button, highlight and opacity, once per column that is drawn.
struct RegisteredRow {
    int32_t column, row, x, y, width, button, solid, opacity;
};
std::vector<RegisteredRow> g_rows;

TEST_F(Draw2dTest, MenuListRowsRegisterForTheMouse) {
    test_support::FakePortServices port;
    port.services.mouse_hit_add_row = [](int32_t, int32_t column, int32_t row, int32_t x, int32_t y, int32_t width,
                                         int32_t button, int32_t solid, int32_t opacity) {
        g_rows.push_back({column, row, x, y, width, button, solid, opacity});
    };
    g_rows.clear();
    MenuList list{};
    const uint16_t glyphs[3] = {40, 41, 42};
    menu_list_set_text(&list, 0, 2 | (3u << 8), glyphs, 5, 1, 0x60);
    menu_list_draw(&list, 100, 100, 0, 0);
    ASSERT_EQ(g_rows.size(), 1u) << "both columns the same: one row";
    const RegisteredRow& r = g_rows[0];
    EXPECT_EQ(r.row, 2);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 164);
    EXPECT_EQ(r.width, 3 * 12 + 56);
    EXPECT_EQ(r.button, 5);
    EXPECT_EQ(r.solid, 1);
    EXPECT_EQ(r.opacity, 0x60);
    g_rows.clear();
    menu_list_set_text(&list, 1, 2, "AB", 6, 0, 0x80);
    menu_list_draw(&list, 100, 100, 0, 1);
    ASSERT_EQ(g_rows.size(), 2u);
    EXPECT_EQ(g_rows[1].column, 1);
    EXPECT_EQ(g_rows[1].button, 6);
    EXPECT_EQ(g_rows[1].solid, 0);
}

}  // namespace

namespace {

TEST_F(Draw2dTest, TheLoadingMarkTurnsItsHandsAboutOnePivot) {
    batch();
    g_system->textures[11].reset();
    loading_mark_draw(0, 320, 240, 0x80);
    ASSERT_EQ(hud_batch_last_item(), nullptr);  // texture 11 missing: nothing drawn
    g_system->textures[11] = std::make_unique<TestTexture>(8, 8, 6);
    g_system->textures[10] = std::make_unique<TestTexture>(128, 108, 6);
    g_system->textures[4] = std::make_unique<TestTexture>(40, 8, 6);
    g_system->textures[3] = std::make_unique<TestTexture>(40, 8, 6);
    // A quarter of the fast hand's period turns it by a quarter: 40 x 8 becomes 8 x 40.
    loading_mark_draw(900, 320, 240, 0x80);
    const HudItem* fast = hud_batch_last_item();
    ASSERT_NE(fast, nullptr);
    EXPECT_NEAR(fast->x1 - fast->x0, 8, 1e-3);
    EXPECT_NEAR(fast->y1 - fast->y0, 40, 1e-3);
    // The pivot: 64 right of and 54 below the ring's top-left corner (256, 186).
    EXPECT_NEAR((fast->x0 + fast->x1) / 2, 256 + 64 - 320, 1e-3);
    EXPECT_NEAR((fast->y0 + fast->y1) / 2, 186 + 54 - 240, 1e-3);
}

// What the mark queues: the ring (texture 10) as one textured rect at its own size
// centred on the point, then the slow and the fast hand as turned quads.
TEST_F(Draw2dTest, TheLoadingMarkQueuesItsRingAsARectAndTwoHandsAsQuads) {
    g_system->textures[10] = std::make_unique<TestTexture>(128, 108, 6);
    g_system->textures[4] = std::make_unique<TestTexture>(40, 8, 6);
    g_system->textures[3] = std::make_unique<TestTexture>(24, 8, 6);
    PrimRecorder rec;
    loading_mark_draw(0, 300, 200, 0x60);
    const auto& prims = PrimRecorder::prims();
    ASSERT_EQ(prims.size(), 3u);
    const uint32_t tags[3] = {kRectTexTag, kQuadTexTag, kQuadTexTag};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(prims[i].tag & ~(kPrimBlend | 7u << 16), tags[i]) << i;
        EXPECT_EQ(prims[i].tag >> 16 & 7, 2u) << i;  // the 2-D screen matrix
        EXPECT_NE(prims[i].tag & kPrimBlend, 0u) << i;  // blend mode 0, alpha blending
        const uint8_t grey[4] = {0x80, 0x80, 0x80, 0x60};
        EXPECT_EQ(std::memcmp(prims[i].colour, grey, 4), 0) << i;
    }
    const GfxRectTex ring = prims[0].as<GfxRectTex>();
    EXPECT_FLOAT_EQ(ring.x0, 300 - 64 - 320);
    EXPECT_FLOAT_EQ(ring.y0, 200 - 54 - 240);
    EXPECT_FLOAT_EQ(ring.x1, 300 + 64 - 320);
    EXPECT_FLOAT_EQ(ring.y1, 200 + 54 - 240);
    EXPECT_FLOAT_EQ(ring.z0, kScreenPlaneDepth);
    EXPECT_FLOAT_EQ(ring.s0, 0);
    EXPECT_FLOAT_EQ(ring.t0, 0);
    EXPECT_FLOAT_EQ(ring.s1, 1);
    EXPECT_FLOAT_EQ(ring.t1, 1);
}

constexpr int kSmallFontTextureIndex = 6;  // the system texture of the small font

// Draws already sent read the palette when they run: the writers call the port's
// draw-done point before they change a word, never after.
TEST_F(Draw2dTest, PaletteWritersFinishTheDrawsBeforeTheyWrite) {
    static std::vector<std::vector<uint8_t>> seen;
    seen.clear();
    test_support::FakePortServices port;
    port.services.framegen_draw_done = [] { seen.push_back(g_system->palette); };
    system_->textures[kSmallFontTextureIndex]->texture.clut = &system_->clut;
    const std::vector<uint8_t> before = system_->palette;
    ASSERT_EQ(window_set_palette(0, 0x1234, 1, 2, 3), 1);
    const std::vector<uint8_t> after_window = system_->palette;
    ASSERT_EQ(font_small_set_palette(0, -1, -1, 0xF800), 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], before);
    EXPECT_EQ(seen[1], after_window);
    EXPECT_NE(system_->palette, after_window);
    EXPECT_EQ(window_set_palette(7, -1, -1, -1, -1), 0);
    EXPECT_EQ(seen.size(), 2u) << "a refused style changes nothing and waits for nothing";
}

}  // namespace
