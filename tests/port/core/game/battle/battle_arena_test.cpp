// The battle camera: the per-arena start values, the cursor walk over the arena's
// masks (bounded for masks that allow nothing), the swing's length and the zoom's
// limits.
#include <gtest/gtest.h>

#include <cmath>

#include "port/core/src/game/battle/battle_arena.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "tests/port/core/game/battle/battle_fixture.h"

namespace {

using battle_test::BattleFixture;

class BattleCamera : public BattleFixture {};

// The start distance runs from the camera point to the arena's centre: hypot(60, 300 + 60), about
// 365, for arena 14 and hypot(60, 300 - 60), about 247, for arena 17.
TEST_F(BattleCamera, ArenaLikeEighteenStartsFartherAndHigher) {
    struct Case {
        int32_t arena;
        float min_dist;
        Vec centre;
    } cases[] = {{18, 500, {0, 95, 0}}, {14, 220, {0, 60, -60}}, {17, 220, {0, 60, 60}}, {3, 140, {0, 15, 0}}};
    for (const Case& c : cases) {
        battle_state().arena = static_cast<uint8_t>(c.arena);
        battle_reset_view();
        const BattleState& b = battle_state();
        EXPECT_EQ(b.cam_min_dist, c.min_dist) << c.arena;
        EXPECT_EQ(b.cam_center.y, c.centre.y) << c.arena;
        EXPECT_EQ(b.cam_center.z, c.centre.z) << c.arena;
        // Every camera point lies at (0, 0, 300).
        EXPECT_FLOAT_EQ(b.cam_dist[0][0], std::hypot(c.centre.y, 300.0f - c.centre.z)) << c.arena;
    }
}

// Only bit 3 of mask 1 is open, so wherever the reset's random steps lead, the walk has to finish
// at position 3 of sub 1. Repeating it eight times without reseeding tries different draws.
TEST_F(BattleCamera, RandomStepsComeBackToTheOnlyAllowedPosition) {
    ArenaDef& def = game_arena_defs[5];
    def.cursor_mask[0] = 0;
    def.cursor_mask[1] = 1u << 3;
    def.cursor_mask[2] = 0;
    battle_state().arena = 5;
    for (int i = 0; i < 8; ++i) {
        battle_reset_view();
        EXPECT_EQ(battle_state().cam_pos, 3);
        EXPECT_EQ(battle_state().cam_sub, 1);
    }
    // With a single bit open, a step in either direction has to come round to that same bit.
    def.cursor_mask_b = 1u << 2;
    battle_camera_step(kViewOwnSide, 1, 0);
    EXPECT_EQ(battle_state().cam_b, 2);
    battle_camera_step(kViewOwnSide, -1, 0);
    EXPECT_EQ(battle_state().cam_b, 2);
    // Masks that allow nothing: the walk ends instead of hanging.
    def.cursor_mask[1] = 0;
    // Nothing is asserted after this call: returning from it at all is the check.
    battle_camera_step(kViewBattle, 1, 0);
}

// The expected lengths fit 20 frames plus 20 times the negative part of the dot product. The last
// direction has a dot product of -0.8 with the start, which gives 20 + 16 = 36.
TEST_F(BattleCamera, SwingLastsTwentyToFortyRetraces) {
    const Vec ahead{0, 0, 1};
    struct Case {
        Vec to;
        int32_t frames;
    } cases[] = {{{0, 0, 1}, 20}, {{1, 0, 0}, 20}, {{0, 0, -1}, 40}, {{0.6f, 0, -0.8f}, 36}};
    for (const Case& c : cases) EXPECT_EQ(battle_camera_swing_frames(&ahead, &c.to), c.frames);
}

TEST_F(BattleCamera, ZoomStaysWithinTheArenasLimits) {
    battle_state().arena = 2;
    battle_reset_view();
    effect_camera_select(0);
    BattleState& b = battle_state();
    // The distance carries over from one delta to the next, so each zoom starts from where the
    // last one was stopped. The fixture sets the upper limit to 2000.
    for (float delta : {-5000.0f, 20.0f, 9000.0f, -30.0f}) {
        battle_camera_zoom(4, 1, delta);
        EXPECT_GE(b.cam_dist[4][1], b.cam_min_dist) << delta;
        EXPECT_LE(b.cam_dist[4][1], game_arena_defs[2].cam_max) << delta;
    }
    b.cam_dist[4][1] = 500;
    battle_camera_zoom(4, 1, -1000);
    EXPECT_EQ(b.cam_dist[4][1], b.cam_min_dist);
}

}  // namespace
