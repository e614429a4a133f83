// The engagement of mode 9 and the separation of the two units after a battle.
#include <gtest/gtest.h>

#include <cmath>

#include "port/core/src/game/engage/versus_intro.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/state/battle_state.h"
#include "tests/port/core/game/map/map_field_fixture.h"

namespace {

TEST_F(MapField, TheEngagementStartsTheBattleAndEndsAt120) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    unit(1, 0, Vec{15, 0, 0}, 10);
    map_engage_begin(0, 0, kMapNone);
    int32_t battle_frame = -1, end_frame = -1;
    for (int32_t f = 0; f < 200 && end_frame < 0; ++f) {
        if (map_engagement_step()) end_frame = f;
        if ((state().flags & kMapBattleStart) && battle_frame < 0) battle_frame = f;
    }
    EXPECT_EQ(battle_frame, 90);
    EXPECT_EQ(end_frame, 119);
    EXPECT_EQ(state().mode, kMapModeIdle);
    EXPECT_EQ(state().engage_unit, kMapNone);
    EXPECT_EQ(battle_get_map_unit(1), 0);
}

TEST_F(MapField, TheVersusIntroRunsFromTheFifthFrame) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    unit(1, 0, Vec{15, 0, 0}, 10);
    map_engage_begin(0, 0, kMapNone);
    battle_state().intro = kIntroFrames;  // the finished intro of an earlier battle
    while (state().battle_timer < 5) map_engagement_step();
    EXPECT_EQ(battle_state().intro, kIntroFrames) << "nothing before the sides are set";
    map_engagement_step();
    EXPECT_EQ(battle_state().intro, 1) << "prepared and stepped at frame 5";
    while (state().battle_timer < 90) map_engagement_step();
    EXPECT_EQ(battle_state().intro, kIntroFrames) << "played out before the battle starts";
}

TEST_F(MapField, TheWonBranchHoldsTheEngagementClock) {
    map_engage_begin(0, 0, kMapNone);
    state().battle_timer = 100;
    state().flags |= kMapWonBranch;
    map_engagement_step();
    EXPECT_EQ(state().battle_timer, 100u);
}

TEST_F(MapField, ADefenderThatLosesAloneGivesUpItsBase) {
    base(3, Vec{0, 0, 0}, 4, 1);
    unit(1, 2, Vec{}, 10, 100, 0);
    garrison(3, 1, 2);
    unit(0, 0, Vec{45, 0, 0}, 10);
    map_engage_begin(0, 2, 3);
    state().battle_outcome = 0;
    state().battle_timer = 110;
    map_engagement_step();
    EXPECT_EQ(map_base_get(3)->owner, 0);
    EXPECT_EQ(map_base_get(3)->garrison[0], 0) << "the winner enters the base";
    EXPECT_NE(map_unit(1, 2)->flags & kUnitDefeated, 0u);
    EXPECT_EQ(map_unit(1, 2)->respawn, 9000);
    EXPECT_EQ(map_unit(1, 2)->base, kMapNone);
}

TEST_F(MapField, SeparationAfterABaseBattle) {
    base(0, Vec{0, 0, 0}, 4, 1);
    MapUnit& p = unit(0, 0, Vec{30, 0, 40}, 10);
    unit(1, 0, Vec{}, 10);
    state().engage_unit = 0;
    state().engage_target = 0;
    state().engage_base = 0;
    state().battle_outcome = 1;
    map_battle_separate();
    EXPECT_NEAR(std::hypot(p.push_to.x, p.push_to.z), 2 * 40 + 10, 1e-3) << "twice the base radius plus its own";
    EXPECT_GT(p.push_to.x, 0.0f);
    EXPECT_EQ(p.push_frames, 10);
    EXPECT_EQ(p.cooldown, 150) << "the attacker lost";
    EXPECT_EQ(p.flags & kUnitPushed, 0u);
}

// The lines printed by a base battle's separation: the owner, the base and the two
// radii (the base's first when the enemy attacked), then for every base that a
// separation point ends inside, the unit and the base and the correction so far,
// z first.
TEST_F(MapField, SeparationPrintsItsDiagnosticLines) {
    struct Case {
        const char* name;
        uint8_t owner;
        bool overlaps;
        const char* text;
    } cases[] = {
        {"the enemy attacked", 0, false, "type 0\nb 0\np 40.000000\ne 15.000000\n"},
        {"the player attacked", 1, true,
         "type 1\nb 0\np 10.000000\ne 40.000000\n"
         "[0][0]-1\n(8.000000,6.000000)\n\n"
         "[0][0]-2\n(8.000000,-4.000000)\n\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        base(0, Vec{0, 0, 0}, 4, c.owner);
        // The attacker lands at (0, 90): 2 x 40 + 10 from the base's centre.
        unit(0, 0, c.owner == 1 ? Vec{0, 0, 40} : Vec{300, 0, 0}, 10);
        unit(1, 0, c.owner == 0 ? Vec{0, 0, 40} : Vec{300, 0, 0}, 15);
        if (c.overlaps) {
            base(1, Vec{-12, 0, 74}, 2, 2);  // 20 from the point, 30 wanted: shift (6, 8)
            base(2, Vec{20, 0, 90}, 2, 2);   // 20 from the point, 30 wanted: shift (-10, 0)
        }
        state().engage_unit = 0;
        state().engage_target = 0;
        state().engage_base = 0;
        state().battle_outcome = 2;
        testing::internal::CaptureStdout();
        map_battle_separate();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.name;
    }
}

TEST_F(MapField, SeparationBetweenUnits) {
    struct Case {
        const char* name;
        int8_t outcome;
        uint8_t player_cooldown, enemy_cooldown;
    };
    for (const Case& c : {Case{"player won", 0, 0, 150}, Case{"enemy won", 1, 150, 0}, Case{"a draw", 2, 150, 150}}) {
        SetUp();
        MapUnit& p = unit(0, 0, Vec{0, 0, 0}, 10);
        MapUnit& e = unit(1, 0, Vec{15, 0, 0}, 10);
        state().engage_base = kMapNone;
        state().battle_outcome = c.outcome;
        map_battle_separate();
        EXPECT_FLOAT_EQ(p.push_to.x, 20.0f) << c.name << ": the units pass each other";
        EXPECT_FLOAT_EQ(e.push_to.x, -5.0f) << c.name;
        EXPECT_EQ(p.cooldown, c.player_cooldown) << c.name;
        EXPECT_EQ(e.cooldown, c.enemy_cooldown) << c.name;
    }
    // Units of equal radius push nobody: a unit at the enemy's landing point stays.
    SetUp();
    unit(0, 0, Vec{0, 0, 0}, 10);
    unit(1, 0, Vec{15, 0, 0}, 10);
    MapUnit& bystander = unit(0, 1, Vec{-10, 0, 0}, 5);
    state().engage_base = kMapNone;
    state().battle_outcome = 0;
    map_battle_separate();
    EXPECT_EQ(bystander.push_frames, 0);
    EXPECT_EQ(bystander.flags & kUnitPushed, 0u);
    // A larger unit pushes a unit standing at its landing point, which pushes the next.
    SetUp();
    unit(0, 0, Vec{0, 0, 0}, 20);
    unit(1, 0, Vec{25, 0, 0}, 10);
    MapUnit& second = unit(0, 1, Vec{22, 0, 0}, 5);
    MapUnit& third = unit(0, 2, Vec{48, 0, 0}, 5);
    state().engage_base = kMapNone;
    state().battle_outcome = 0;
    map_battle_separate();
    EXPECT_FLOAT_EQ(second.push_to.x, 20 + 20 + 5) << "out of contact with the player's landing point";
    EXPECT_FLOAT_EQ(third.push_to.x, 45 + 5 + 5) << "and the next in the chain";
    EXPECT_EQ(second.push_frames, 10);
    // The slide takes ten frames.
    for (int32_t f = 0; f < 10; ++f) map_units_push_step();
    EXPECT_FLOAT_EQ(second.pos.x, 45.0f);
    EXPECT_EQ(second.push_frames, 0);
}

// A slide stops where the unit stood when its next step lands on impassable ground.
TEST_F(MapField, ASlideStopsBeforeImpassableGround) {
    MapUnit& u = unit(0, 0, Vec{-20, 0, 0}, 10);
    u.push_to = Vec{300, 0, 0};
    u.push_frames = 10;
    terrain_cell(12, 0, kTerrainImpassable);  // the first step would reach x 12
    map_units_push_step();
    EXPECT_FLOAT_EQ(u.pos.x, -20.0f);
    EXPECT_EQ(u.push_frames, 0);
    EXPECT_EQ(u.flags & kUnitReaim, 0u);
    // On open ground the unit moves a tenth of the way and re-aims when it next walks.
    terrain_cell(12, 0, 0);
    u.push_frames = 10;
    map_units_push_step();
    EXPECT_FLOAT_EQ(u.pos.x, 12.0f);
    EXPECT_EQ(u.push_frames, 9);
    EXPECT_NE(u.flags & kUnitReaim, 0u);
}

}  // namespace
