// What the game draws over a frozen scene: the frozen picture as captured, and
// the pause and disc-error screens with their shade, window and text, each
// leaving other palettes as it found them.
#include "port/core/src/game/flow/overlays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

// The disc-error texts take consecutive numbers from 46, so message m is text 46 + m, and message
// 6 is text 52.
constexpr int32_t kPauseMessage = 104;
constexpr int32_t kFirstErrorMessage = 46;
constexpr uint32_t kCaptureFormat = 6;

// The asset source lambdas capture nothing, so they reach the running test's textures through this
// pointer. SetUp points it at each new set, and it is valid only as long as that fixture's
// textures_.
SystemTextures* g_textures = nullptr;

// Gives each test twelve system textures, known texts and a recorder, so that a test calls one
// draw function and then reads prims_ in drawing order.
class OverlayTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textures_ = std::make_unique<SystemTextures>();
        g_textures = textures_.get();
        // Only kind 0, sub 0, indexes 0 to 11 resolve here. Font pages (kind 8) get nullptr, so a
        // test that counts glyphs has to install its own source.
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            if (kind != 0 || sub != 0 || index < 0 || index >= 12) return nullptr;
            return &g_textures->textures[index]->texture;
        });
        textbank_install();
        ASSERT_EQ(textbank_set_text(kPauseMessage, "Pause", nullptr, 0), 1);
        // Messages 1 and 5 get a text too, so when they draw nothing the message number is the
        // reason and not an absent text.
        for (int m = 0; m <= 6; ++m) ASSERT_EQ(textbank_set_text(kFirstErrorMessage + m, "Disc", nullptr, 0), 1);
        recorder_ = std::make_unique<PrimRecorder>();
    }
    void TearDown() override {
        recorder_.reset();
        textbank_install();
        DrawTest::TearDown();
    }
    using Prim = PrimRecorder::Prim;
    // The mask compares bit 30 and the low 16 bits of the tag and ignores the rest. Coordinates
    // have their origin at the screen's centre, so the 640 by 480 screen runs from -320 to 320 and
    // from -240 to 240.
    static void expect_full_screen_shade(const Prim& p) {
        EXPECT_EQ(p.tag & 0x4000FFFFu, 0x40007130u);
        EXPECT_EQ(std::vector<uint8_t>(p.colour, p.colour + 4), (std::vector<uint8_t>{0, 0, 0, 0x40}));
        EXPECT_EQ(p.x0, -320.0f);
        EXPECT_EQ(p.y0, -240.0f);
        EXPECT_EQ(p.x1, 320.0f);
        EXPECT_EQ(p.y1, 240.0f);
        EXPECT_EQ(p.z0, kScreenPlaneDepth);
    }
    std::unique_ptr<SystemTextures> textures_;
    std::unique_ptr<PrimRecorder> recorder_;
    // Bound when the fixture is constructed, before SetUp makes the recorder. It refers to the
    // recorder's own list, so clearing it drops what was recorded so far.
    std::vector<Prim>& prims_ = PrimRecorder::prims();
};

TEST_F(OverlayTest, TheFrozenPictureIsDrawnAsCaptured) {
    frozen_picture_draw();
    // This check needs a start without a copy target. The target is created only afterwards, so
    // the same call is seen both with and without one.
    EXPECT_TRUE(prims_.empty()) << "no capture target, no picture";
    ASSERT_TRUE(gxstate_copy_target_create_main(kCaptureFormat));
    frozen_picture_draw();
    ASSERT_EQ(prims_.size(), 1u);
    const Prim& p = prims_[0];
    EXPECT_EQ(p.tag & 0x4080FFFFu, 0x40807148u);
    // 0x80 is full strength in this colour scale, so the picture is neither dimmed nor tinted.
    EXPECT_EQ(std::vector<uint8_t>(p.colour, p.colour + 4), (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x80}));
    EXPECT_EQ(p.x0, -320.0f);
    EXPECT_EQ(p.y1, 240.0f);
    EXPECT_EQ(p.z0, kScreenPlaneDepth);
}

TEST_F(OverlayTest, ThePauseScreenShadesTheSceneAndShowsItsWindow) {
    ASSERT_EQ(window_set_palette(0, 0x1234, 1, 2, 3), 1);
    pause_message_draw();
    // The order is fixed: the shade first, then the window's parts. Whatever follows them is the
    // text, hence a lower bound and not an exact count.
    ASSERT_GE(prims_.size(), 1 + kWindowParts);
    expect_full_screen_shade(prims_[0]);
    // The window: 24 units a glyph plus 16, 32 high, centred across at y 224.
    float left = 640, right = 0, top = 480, bottom = 0;
    // The window is the bounding box of its parts. For the five letters of "Pause" it is 24 * 5 +
    // 16 = 136 wide, from -68 to 68 about the centre, and from -16 to 16 down.
    for (size_t i = 1; i <= kWindowParts; ++i) {
        left = std::min(left, prims_[i].x0), right = std::max(right, prims_[i].x1);
        top = std::min(top, prims_[i].y0), bottom = std::max(bottom, prims_[i].y1);
    }
    EXPECT_FLOAT_EQ(right - left, 24 * 5 + 16);
    EXPECT_FLOAT_EQ(left + 320, 320 - (24 * 5 + 16) / 2.0f);
    EXPECT_FLOAT_EQ(top + 240, 224);
    EXPECT_FLOAT_EQ(bottom - top, 32);
    // Starts at 0, so a palette that is not read back cannot pass for 0x1234.
    uint16_t e3 = 0, e012[3] = {};
    window_get_palette(0, &e3, e012);
    EXPECT_EQ(e3, 0x1234) << "another style's palette is left alone";
}

TEST_F(OverlayTest, DiscErrorsDrawTheirMessageInAWindowExceptBusyAndMessageFive) {
    struct Case {
        int32_t message;
        bool drawn;
    } cases[] = {{0, true}, {1, false}, {3, true}, {4, true}, {5, false}, {6, true}, {7, false}, {-1, false}};
    for (const Case& c : cases) {
        // Each case starts from an empty list, so index 0 is this case's own shade and an undrawn
        // message leaves nothing.
        prims_.clear();
        dvd_error_draw(c.message);
        if (!c.drawn) {
            EXPECT_TRUE(prims_.empty()) << c.message;
            continue;
        }
        ASSERT_GE(prims_.size(), 1 + kWindowParts) << c.message;
        expect_full_screen_shade(prims_[0]);
        float left = 640, right = 0;
        for (size_t i = 1; i <= kWindowParts; ++i)
            left = std::min(left, prims_[i].x0), right = std::max(right, prims_[i].x1);
        // Four letters at 12 each plus 16 make 64, from -32 to 32.
        EXPECT_FLOAT_EQ(right - left, 12 * 4 + 16) << c.message;  // half-width glyphs measure 12
        EXPECT_FLOAT_EQ((left + right) / 2, 0) << "centred";
    }
}

// The loading text or mark of a running change: nothing outside a change or without
// the loading-text flag; message 106 on the first change and 105 later, at (32, 424)
// with the loading alpha; with the window textures the mark instead, at the
// screen's centre moved by its motion, which bounces at 240 and 160.
TEST_F(OverlayTest, TheLoadingTextOrMarkShowsDuringAChange) {
    // The test overwrites the global game state and the mark's motion, so it copies both by value
    // here and puts them back at its end.
    const GameState kept_state = game_state();
    const LoadingMarkMotion kept_motion = loading_mark_motion();
    // Replaces the fixture's source because the glyphs are counted below: each font page now has a
    // texture.
    draw_set_asset_source([](int32_t kind, int32_t, int32_t index) -> const GfxTexture* {
        if (kind == 8) return &g_textures->textures[0]->texture;  // every font page
        if (kind != 0 || index < 0 || index >= 12) return nullptr;
        return &g_textures->textures[index]->texture;
    });
    // The two texts differ in length, so the primitive count alone tells which was drawn: 5 for
    // message 106, 3 for 105.
    ASSERT_EQ(textbank_set_text(106, "First", nullptr, 0), 1);
    ASSERT_EQ(textbank_set_text(105, "Lat", nullptr, 0), 1);
    GameState& game = game_state();
    game.loading_alpha = 0x40;
    struct Case {
        uint8_t phase, flags, flags2;
        size_t glyphs;
    } cases[] = {
        {0, kGameLoadingText, 0, 0},            // no change running
        {2, 0, 0, 0},                           // a change without the loading text
        {2, kGameLoadingText, 0, 5},            // the first change: 106
        {1, kGameLoadingText, kGameFirstChangeDone, 3},  // later changes: 105
    };
    for (const Case& c : cases) {
        prims_.clear();
        game.change_phase = c.phase;
        // Assigned whole, not or-ed in, so kGameWindowTexturesReady is clear and the text is drawn
        // rather than the mark.
        game.flags = c.flags;
        game.flags2 = c.flags2;
        fade_text_draw();
        ASSERT_EQ(prims_.size(), c.glyphs) << int(c.phase) << " " << int(c.flags) << " " << int(c.flags2);
        if (c.glyphs == 0) continue;
        EXPECT_FLOAT_EQ(prims_[0].x0, 32 - 320);
        EXPECT_FLOAT_EQ(prims_[0].y0, 424 - 240);
        EXPECT_EQ(std::vector<uint8_t>(prims_[0].colour, prims_[0].colour + 4),
                  (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x40}));
    }

    game.change_phase = 2;
    game.flags = kGameLoadingText | kGameWindowTexturesReady;
    // Each call draws the mark where it stands and then moves it. From 235 at speed 16, x would
    // reach 251, so it is held at 240 and the speed becomes -16; y would reach -166, so it is held
    // at -160 with speed 16.
    loading_mark_motion() = LoadingMarkMotion{235, -150, 16, -16};
    const struct {
        float centre_x, centre_y;
        LoadingMarkMotion after;
    } steps[] = {
        {235, -150, {240, -160, -16, 16}},  // past both edges: held there, both turned back
        {240, -160, {224, -144, -16, 16}},
    };
    // The motion is not set again between steps: the second starts where the first ended, and
    // shows that the turned speeds carry the mark back inside, to 224 and -144.
    for (const auto& step : steps) {
        prims_.clear();
        fade_text_draw();
        ASSERT_EQ(prims_.size(), 3u) << "the ring and two hands";
        EXPECT_FLOAT_EQ((prims_[0].x0 + prims_[0].x1) / 2, step.centre_x);
        EXPECT_FLOAT_EQ((prims_[0].y0 + prims_[0].y1) / 2, step.centre_y);
        // The mark takes the loading alpha as the text does.
        EXPECT_EQ(prims_[0].colour[3], 0x40);
        const LoadingMarkMotion& m = loading_mark_motion();
        EXPECT_EQ(m.x, step.after.x);
        EXPECT_EQ(m.y, step.after.y);
        EXPECT_EQ(m.vx, step.after.vx);
        EXPECT_EQ(m.vy, step.after.vy);
    }
    loading_mark_motion() = kept_motion;
    game = kept_state;
}

}  // namespace
