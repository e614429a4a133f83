// The game state's configuration values, frame bookkeeping and the debug menu's value editing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sbl/mtx.h"
#include "game/sbl/video.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/flow/debug_menu.h"
#include "port/core/src/game/flow/scene.h"

namespace {

// Exercises the global game state: configuration values, frame and flag bookkeeping, the retrace
// callback, the clear colour and the debug menu's formatting and digit stepping. The state is
// shared by the tests, so the fixture runs the configuration init before each one, and the
// expected numbers build on the values it sets. What that init does not cover, such as the random
// generators and the video settings, a test seeds or restores itself.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override { game_config_init(); }
};

TEST_F(GameStateTest, ConfigInitSetsTheStartValues) {
    const GameState& game = game_state();
    EXPECT_EQ(game.scene_cur, kSceneStartNone);
    EXPECT_EQ(game.scene_stack[0], kSceneStartNone);
    EXPECT_EQ(game.frame_interval, 2);
    EXPECT_EQ(game.frames_elapsed, 2);
    EXPECT_EQ(game.flags, 5);
    EXPECT_EQ(game_config_get(kConfigTitle), 1u);
    EXPECT_EQ(game_config_get(kConfigSound), 0x9000u);
    EXPECT_EQ(game.config_radix[kConfigSound], 16);
    EXPECT_EQ(game.config_digits[kConfigSound], 4);
    // The maximum is exclusive: 65536 is 0x10000, one past the largest value that four hex digits
    // can show.
    EXPECT_EQ(game.config_max[kConfigSound], 65536u);
    EXPECT_EQ(game.config_max[kConfigOverlay], 7u);
}

TEST_F(GameStateTest, ConfigAccessRefusesIndexesAbove15) {
    EXPECT_EQ(game_config_get(16), 0xFFFFFFFFu);
    // As an unsigned index -1 becomes 0xFFFFFFFF, so it falls under the same refusal as 16.
    EXPECT_EQ(game_config_get(static_cast<uint32_t>(-1)), 0xFFFFFFFFu);
    EXPECT_EQ(game_config_set(16, 7), 0);
    EXPECT_EQ(game_config_set(15, 123456), 1);  // no bound is applied
    EXPECT_EQ(game_config_get(15), 123456u);

    game_set_overlay_level(6);
    EXPECT_EQ(game_get_overlay_level(), 6);
    // Out of range levels are ignored, not clamped: after 7 and -1 the level is still 6, the
    // highest below the maximum of 7.
    game_set_overlay_level(7);
    game_set_overlay_level(-1);
    EXPECT_EQ(game_get_overlay_level(), 6);
}

// The interval is 2 after init, so the stored count is the larger of n and 2. The -5 case needs a
// signed comparison: taken as unsigned it would be a huge count and would be kept.
TEST_F(GameStateTest, FramesElapsedIsAtLeastTheInterval) {
    struct Case {
        int32_t n;
        uint32_t stored;
    } cases[] = {{0, 2}, {1, 2}, {-5, 2}, {2, 2}, {5, 5}};
    for (const Case& c : cases) {
        game_set_frames_elapsed(c.n);
        EXPECT_EQ(game_frames_elapsed(), c.stored) << c.n;
    }
}

TEST_F(GameStateTest, FlagAccessorsTouchOnlyTheirBit) {
    game_set_paused(1);
    game_request_screen_capture(1);
    game_set_frame_lock(1);
    // Init leaves 5, and the three calls add one bit each, giving 0x1F.
    EXPECT_EQ(game_state().flags, 5 | 0x10 | 0x08 | 0x02);
    // This clears bit 0x04, which init had set, and not the bit of the capture request: the
    // request still reads 1 below. With the pause bit 0x10 gone too, 0x1F becomes 0x0B.
    game_set_screen_capture(0);
    game_set_paused(0);
    EXPECT_EQ(game_state().flags, 1 | 0x08 | 0x02);
    EXPECT_EQ(game_lock_requested(), 1);
    EXPECT_EQ(game_screen_capture_requested(), 1);
}

TEST_F(GameStateTest, EachRetraceAdvancesBothGenerators) {
    vs_random_set(1, 1);
    game_retrace_callback(77);
    game_retrace_callback(78);
    // The count is the callback's argument, not a tally of calls: two calls leave 78.
    EXPECT_EQ(game_state().retrace_count, 78u);
    // Two draws of each generator are gone: the third draw of rand from seed 1 comes next.
    EXPECT_EQ(game_rand(), 10113);
    vs_random_set(1, 1);
    SBL_Rand();
    SBL_Rand();
    // The third draw after seeding is the reference; the generators are then seeded again so that
    // two retraces can stand in for the first two draws.
    const uint32_t expected = SBL_Rand();
    vs_random_set(1, 1);
    game_retrace_callback(1);
    game_retrace_callback(2);
    EXPECT_EQ(SBL_Rand(), expected);
}

// The clear colour is the EFB's alone: setting it leaves the video settings
// unchanged for the VI, so no frame reconfigures the display for it.
TEST_F(GameStateTest, TheClearColourIsStoredWithoutMarkingTheVideoSettingsChanged) {
    SBL_Video& video = SBL_VideoState();
    // The video state outlives the test, so a whole copy is put back at the end.
    const SBL_Video saved = video;
    video.changed = false;
    game_set_clear_color(0x002870FFu);
    EXPECT_FALSE(video.changed);
    const GXColor c = video.current.clear_color;
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{0x00, 0x28, 0x70, 0xFF}));
    video = saved;
}

TEST_F(GameStateTest, DebugMenuFormatsValuesInTheirRadix) {
    char text[32];
    EXPECT_EQ(debug_menu_format_value(kConfigSound, sizeof text, text), 4);
    EXPECT_STREQ(text, "9000");
    game_config_set(kConfigBattle, 7);
    debug_menu_format_value(kConfigBattle, sizeof text, text);
    EXPECT_STREQ(text, "07");
    game_state().config_radix[kConfigBattle] = 8;
    game_config_set(kConfigBattle, 9);
    debug_menu_format_value(kConfigBattle, sizeof text, text);
    EXPECT_STREQ(text, "11");
    game_state().config_radix[kConfigBattle] = 7;
    // Radix 7 has no format of its own: the value 9 appears in decimal between question marks, and
    // the returned length 4 counts them.
    EXPECT_EQ(debug_menu_format_value(kConfigBattle, sizeof text, text), 4);
    EXPECT_STREQ(text, "?09?");
}

// Digit 0 is the leftmost. A step changes that digit alone, with no carry, and the result must
// stay below max: 19 with its tens raised would be 29, not below 20, so the tens wrap to 0 and
// leave 9. Stepping down from 0 takes the largest digit that fits: with max 30, 5 becomes 25,
// since 35 is too large.
TEST_F(GameStateTest, DebugMenuDigitStepping) {
    struct Case {
        const char* what;
        uint32_t value, max, radix, digits, digit;
        int32_t direction;
        uint32_t result;
    } cases[] = {
        {"19 of 20, tens up wraps the digit to 0", 19, 20, 10, 2, 0, 1, 9},
        {"20 of 23, units down from 0 gives the largest allowed", 20, 23, 10, 2, 1, -1, 22},
        {"5 of 20, tens up", 5, 20, 10, 2, 0, 1, 15},
        {"15 of 20, tens up past max keeps the rest", 15, 20, 10, 2, 0, 1, 5},
        {"units up wraps within the digit", 9, 100, 10, 2, 1, 1, 0},
        {"a digit worth max or more does nothing", 1, 10, 10, 2, 0, 1, 1},
        {"hex thousands down from 9000", 0x9000, 65536, 16, 4, 0, -1, 0x8000},
        {"tens down from 0 of max 30 takes digit 2", 5, 30, 10, 2, 0, -1, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(debug_menu_step_digit(c.value, c.max, c.radix, c.digits, c.digit, c.direction), c.result) << c.what;
}

}  // namespace
