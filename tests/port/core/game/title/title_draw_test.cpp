// The title's drawing: menu texts squeezed to 180 units and shadowed, pictures
// placed by their own size or a source rectangle, and the HUD step's overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/title/title_draw.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/title/title_state.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/port/core/game/draw/drawn_items.h"

namespace {

using test_glyphs::kLetter;

// Fixture for the title's drawing tests. It adds the text bank and a small asset source to
// DrawTest. Each test sets title state or calls a drawing function while a PrimRecorder is alive,
// then checks the recorded prims by index, so the order of drawing is part of what is tested.
class TitleDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        // Kind 8 gives the page for any sub and index. Under kind 0, sub 5, only index 11 (64 x
        // 32) and index 16 (32 x 32) exist, and other requests get null, which is how the tests
        // ask for a missing picture. The textures are static because the caller keeps a pointer
        // after the lambda returns.
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            static TestTexture page(240, 240, 6), picture(64, 32, 6);
            if (kind == 8) return &page.texture;
            static TestTexture shine(32, 32, 6);
            if (kind == 0 && sub == 5 && index == 16) return &shine.texture;
            return kind == 0 && sub == 5 && index == 11 ? &picture.texture : nullptr;
        });
        // The title state is shared by the whole program, so it is cleared here to keep one test's
        // fades and choices out of the next.
        title_state() = TitleState{};
    }
    using Prim = PrimRecorder::Prim;
    // Refers to the recorder's shared list, not a copy. A new PrimRecorder starts it empty, which
    // the size checks inside loops depend on.
    std::vector<Prim>& prims_ = PrimRecorder::prims();
};

TEST_F(TitleDrawTest, AMenuTextWiderThan180IsSqueezedTo180AndShadowed) {
    const uint8_t colour[4] = {128, 96, 96, 100};
    // The measured width decides which expectation applies below, so the test makes no assumption
    // about how wide kLetter is.
    for (int count : {4, 20}) {
        const std::vector<uint16_t> glyphs(count, kLetter);
        PrimRecorder rec;
        float width = 0, height = 0;
        text_measure(count, glyphs.data(), &width, &height, 24, 24, 0);
        title_draw_text_shadowed(count, glyphs.data(), colour, 320, 200);
        // One prim per glyph, with the whole shadow queued before the text. For 4 glyphs, prims 0
        // to 3 are the shadow and 4 to 7 the text, so prims_[count] is the text's first glyph.
        ASSERT_EQ(prims_.size(), 2u * count);
        const Prim& shadow = prims_.front();
        const Prim& first = prims_[count];
        const Prim& last = prims_.back();
        const float drawn = last.x1 - first.x0;
        if (width > 180) EXPECT_NEAR(drawn, 180, 0.01) << count;
        else EXPECT_NEAR(drawn, width, 0.01) << count;
        // Recorded x counts from the middle of the 640-unit screen while the call takes it from
        // the left edge. A text squeezed to 180 and centred on 320 starts at 230, recorded as -90.
        EXPECT_NEAR(first.x0 + 320, 320 - drawn / 2, 0.01) << "centred on 320";
        EXPECT_FLOAT_EQ(shadow.x0, first.x0 + 2);
        EXPECT_FLOAT_EQ(shadow.y0, first.y0 + 2);
        // The shadow has its own dark blue but the text's alpha, here 100.
        EXPECT_EQ(std::vector<uint8_t>(shadow.colour, shadow.colour + 4), (std::vector<uint8_t>{0, 0, 64, 100}));
    }
}

TEST_F(TitleDrawTest, PicturesTakeTheirSizeOrTheSourceRectangleAndMissingOnesDrawNothing) {
    const uint8_t grey[4] = {128, 128, 128, 128};
    PrimRecorder rec;
    // A width or height of -1 asks for the picture's own size. Index 3 is not in the fixture's
    // source, so the call returns 0 and queues nothing.
    EXPECT_EQ(title_draw_picture(3, prim_blend_word(0), grey, {10, 20, -1, -1}), 0);
    EXPECT_TRUE(prims_.empty());
    EXPECT_EQ(title_draw_picture(11, prim_blend_word(0), grey, {10, 20, -1, -1}), 1);
    // The source -5, 8, 40, -1 becomes 0, 8, 40, 32: a negative start counts as 0 and a negative
    // end as the picture's edge. The width of -1 then takes the source's 40, while the given
    // height of 100 stands although the source is only 24 high.
    EXPECT_EQ(title_draw_picture(11, prim_blend_word(0), grey, {10, 20, -1, 100}, {-5, 8, 40, -1}), 1);
    ASSERT_EQ(prims_.size(), 2u);
    const auto whole = prims_[0].as<GfxRectTex>();
    EXPECT_FLOAT_EQ(whole.x0, 10 - 320.0f);
    EXPECT_FLOAT_EQ(whole.x1 - whole.x0, 64);
    EXPECT_FLOAT_EQ(whole.y1 - whole.y0, 32);
    EXPECT_FLOAT_EQ(whole.z0, 633.0f);
    const auto part = prims_[1].as<GfxRectTex>();
    EXPECT_FLOAT_EQ(part.s0, 0.0f);  // a negative sx0 counts as 0
    EXPECT_FLOAT_EQ(part.s1, 40.0f / 64);
    EXPECT_FLOAT_EQ(part.t0, 8.0f / 32);
    EXPECT_FLOAT_EQ(part.t1, 1.0f);
    EXPECT_FLOAT_EQ(part.x1 - part.x0, 40);  // sx1 - sx0 after the replacements
    EXPECT_FLOAT_EQ(part.y1 - part.y0, 100);
}

TEST_F(TitleDrawTest, TheShineIsASecondLayerPlacedByScreenPositionLessItsScroll) {
    const uint8_t grey[4] = {128, 128, 128, 128};
    PrimRecorder rec;
    // Picture 11 exists, yet without its shine it is not drawn either; the count of one prim after
    // the second call confirms that this one queued nothing.
    EXPECT_EQ(title_draw_picture_shine(11, 3, prim_blend_word(0), 0x1FF03FE0, grey, {64, 48, -1, -1}, 0.25f, 0), 0)
        << "a missing shine draws nothing";
    EXPECT_EQ(title_draw_picture_shine(11, 16, prim_blend_word(0), 0x1FF03FE0, grey, {64, 48, 320, -1}, 0.25f, 0.5f),
              1);
    ASSERT_EQ(prims_.size(), 1u);
    const std::vector<uint8_t>& b = prims_[0].bytes;
    // The last field read below starts at 0x58 and takes 4 bytes, so this size keeps every read
    // inside the vector.
    ASSERT_EQ(b.size(), 0x5Cu);
    // Copying the bytes out avoids reading the buffer through a pointer of another type or a wrong
    // alignment.
    const auto word = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    const auto real = [&](size_t at) {
        float v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    EXPECT_EQ((word(0) >> 10) & 3, 1u) << "one extra layer";
    EXPECT_NE(word(0x44), 0u) << "the shine's texture";
    EXPECT_EQ(word(0x48), 0x1FF03FE0u);
    // The shine's coordinates are the screen position over 640 x 480, less the scroll, whatever
    // the picture's own size. The left edge gives 0.1 - 0.25 = -0.15. The right edge is 64 + 320 =
    // 384, giving 0.35, and the bottom is 48 + the picture's 32 = 80.
    EXPECT_FLOAT_EQ(real(0x4C), 64.0f / 640 - 0.25f);
    EXPECT_FLOAT_EQ(real(0x50), 48.0f / 480 - 0.5f);
    EXPECT_FLOAT_EQ(real(0x54), 384.0f / 640 - 0.25f);
    EXPECT_FLOAT_EQ(real(0x58), 80.0f / 480 - 0.5f);
}

TEST_F(TitleDrawTest, TheCoverAndTheBlackQuadDrawFullScreenInTheirAlphas) {
    TitleState& t = title_state();
    // At 128 the cover has an alpha of 128 - 128 = 0 and queues no prim, so the black quad is the
    // only one expected.
    t.cover = 128;
    t.backdrop_fade = 128;
    t.black = 48;
    {
        PrimRecorder rec;
        title_draw_hud();
        ASSERT_EQ(prims_.size(), 1u);
        EXPECT_EQ(prims_[0].colour[3], 48);
        EXPECT_FLOAT_EQ(prims_[0].x0, -320);
        EXPECT_FLOAT_EQ(prims_[0].y1, 240);
    }
    t.cover = 28;
    t.black = 0;
    PrimRecorder rec;
    title_draw_hud();
    ASSERT_EQ(prims_.size(), 1u);
    EXPECT_EQ(prims_[0].colour[3], 100) << "the cover draws 128 - cover";
}

// What each menu and the intro queue: the title pictures by number and place,
// and the messages with their centres and colours (the chosen option, the
// others, the heading). Every picture exists here at 256 x 256.
TEST_F(TitleDrawTest, EachMenuDrawsItsPicturesAndMessages) {
    // Replaces the fixture's source for this test only; the next SetUp installs its own again.
    draw_set_asset_source(drawn::any_asset);
    drawn::mark_messages(21, 36);
    // Slide of a menu row at alpha 64, half of 128: 320 * (1 - 0.7071), about 93.7 units. At 128
    // the sine is 1 and the rows rest in place.
    const float half_turn_slide = 320.0f * (1.0f - std::sin(float(M_PI) / 4));  // s(64) of a quarter-sine
    // The picture's top left corner, whereas Msg holds a centre. Picture 11 lies behind every
    // message here, 100 left of its centre and 19.5 above.
    struct Pic {
        int32_t index;
        float x, y;
    };
    struct Msg {
        int32_t message;
        float cx, cy;
        uint8_t r, g, b;
    };
    // The values index the rows of tints, so both must keep the same order.
    enum Tint { kChosen, kOther, kHeading };
    const uint8_t tints[3][3] = {{128, 96, 96}, {64, 32, 32}, {96, 96, 32}};
    const auto msg = [&](int32_t id, float cx, float cy, Tint tint) {
        return Msg{id, cx, cy, tints[tint][0], tints[tint][1], tints[tint][2]};
    };
    // The pictures and messages are listed in drawing order and compared by position. cleared is a
    // set of bits, one per story: 3 means stories 0 and 1, which adds the third story.
    struct Case {
        const char* name;
        std::function<void(TitleState&)> set;
        int cleared;
        std::vector<Pic> pictures;
        std::vector<Msg> messages;
    };
    const float t = half_turn_slide;
    // In half-shown menus the rows slide in from alternate sides, the first from the right, while
    // the level menu's heading stays put. Level rows are centred at sevenths of the height: 480 *
    // 2 / 7 is about 137.1.
    const Case cases[] = {
        {"the intro, every layer shown", [](TitleState& s) { std::fill(std::begin(s.intro_alpha), std::end(s.intro_alpha), 128); },
         0,
         {{1, 94, 45}, {2, 45, 13}, {5, 204, 97}, {9, 381, 193}, {8, 86, 255}, {10, 0, 176}, {12, 136, 425},
          {17, 540, 285}, {11, 220, 360.5f}},
         {msg(21, 320, 380, kChosen)}},
        {"the main menu, continue chosen", [](TitleState& s) { s.main_alpha = 128, s.main_choice = 1; }, 0,
         {{11, 220, 140.5f}, {11, 220, 300.5f}},
         {msg(22, 320, 160, kOther), msg(23, 320, 320, kChosen)}},
        {"the mode menu half shown, story chosen", [](TitleState& s) { s.mode_alpha = 64, s.mode_choice = 0; }, 0,
         {{11, 320 + t - 100, 140.5f}, {11, 320 - t - 100, 300.5f}},
         {msg(25, 320 + t, 160, kChosen), msg(26, 320 - t, 320, kOther)}},
        {"the story menu of a new story, two stories",
         [](TitleState& s) { s.story_alpha = 128, s.story_choice = 1, s.mode_choice = 0; }, 0,
         {{14, 13, 83}, {13, 371, 82}, {11, 395, 381.5f}, {11, 45, 381.5f}, {11, 220, 28.5f}},
         {msg(34, 495, 401, kOther), msg(35, 145, 401, kChosen), msg(27, 320, 48, kHeading)}},
        {"the story menu of a challenge, three stories",
         [](TitleState& s) { s.story_alpha = 128, s.story_choice = 2, s.mode_choice = 1; }, 3,
         {{15, 170, 91}, {14, 13, 83}, {13, 371, 82}, {11, 395, 381.5f}, {11, 45, 381.5f}, {11, 220, 304.5f},
          {11, 220, 28.5f}},
         {msg(34, 495, 401, kOther), msg(35, 145, 401, kOther), msg(36, 320, 324, kChosen),
          msg(26, 320, 48, kHeading)}},
        {"the level menu half shown, level 2 chosen", [](TitleState& s) { s.level_alpha = 64, s.level_choice = 2; },
         0,
         {{11, 220 + t, 480.0f * 2 / 7 - 19.5f}, {11, 220 - t, 480.0f * 3 / 7 - 19.5f},
          {11, 220 + t, 480.0f * 4 / 7 - 19.5f}, {11, 220 - t, 480.0f * 5 / 7 - 19.5f},
          {11, 220 + t, 480.0f * 6 / 7 - 19.5f}, {11, 220, 28.5f}},
         {msg(29, 320 + t, 480.0f * 2 / 7, kOther), msg(30, 320 - t, 480.0f * 3 / 7, kOther),
          msg(31, 320 + t, 480.0f * 4 / 7, kChosen), msg(32, 320 - t, 480.0f * 5 / 7, kOther),
          msg(33, 320 + t, 480.0f * 6 / 7, kOther), msg(28, 320, 48, kHeading)}},
    };
    // Where a centred message's first glyph lands.
    const auto left_of = [](int32_t message, float cx) {
        uint16_t glyphs[128];
        const int32_t n = text_get_message(128, glyphs, message);
        float w = 0, h = 0;
        text_measure(n, glyphs, &w, &h, 24, 24, 0);
        // Uses the same limit of 180 as the drawing; without it the expected start of a squeezed
        // text would lie too far left.
        return cx - std::min(w, 180.0f) / 2;
    };
    save_new_game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save_set_cleared(c.cleared);
        TitleState& s = title_state();
        // The order matters: clear the last case's values, take away cover and backdrop, then let
        // the case set its own fields.
        s = TitleState{};
        s.cover = s.backdrop_fade = 128;
        c.set(s);
        drawn::Items items;
        {
            PrimRecorder rec;
            title_draw_hud();
            items = drawn::read(PrimRecorder::prims());
        }
        // Stops here on a wrong count, since the loop indexes both lists together.
        ASSERT_EQ(items.pictures.size(), c.pictures.size());
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const drawn::Picture& p = items.pictures[i];
            EXPECT_EQ(p.index, c.pictures[i].index) << i;
            EXPECT_TRUE(drawn::Items::near(p.x, c.pictures[i].x) && drawn::Items::near(p.y, c.pictures[i].y))
                << i << ": (" << p.x << ", " << p.y << ")";
            EXPECT_EQ(p.w, 256) << i;
        }
        // Each message twice: its shadow, then itself.
        ASSERT_EQ(items.texts.size(), 2 * c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            const Msg& m = c.messages[i];
            const drawn::Text& d = items.texts[2 * i + 1];
            EXPECT_EQ(d.message, m.message) << i;
            EXPECT_NEAR(d.x, left_of(m.message, m.cx), 0.5f) << m.message;
            // The text's top is half its 24-unit glyph size above the centre.
            EXPECT_NEAR(d.y, m.cy - 12, 0.5f) << m.message;
            EXPECT_EQ((std::vector<int>{d.colour[0], d.colour[1], d.colour[2]}), (std::vector<int>{m.r, m.g, m.b}))
                << m.message;
        }
    }
    // Progress and text bank outlive the test, so both are put back.
    save_set_cleared(0);
    textbank_install();  // the marked messages end with the test
    text_init();
}

}  // namespace
