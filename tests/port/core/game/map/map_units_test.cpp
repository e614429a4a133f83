// Units on the map: walking with blocks and side-steps, impassable ground,
// sorties, the enemy's orders, arrival at bases, captures and meetings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/model/model_objects.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/run_program.h"

namespace {

// Places a few units and bases on an empty field, runs one map function at a time and checks what
// it leaves behind. map_enemy_orders sets the targets of enemy units, map_units_move steps both
// sides, and an arrival or a meeting writes the engagement into the shared state(), where its mode
// stops further steps. Because that state is shared, most tables call SetUp again for each row.
// Positions are chosen so that the expected numbers follow from radii, speeds and distances.
constexpr uint8_t kFast = 8;  // 5 map units a frame

TEST_F(MapField, ABlockedUnitSideStepsByItsSidesRule) {
    struct Case {
        int32_t side;
        float z_after;
    };
    for (const Case& c : {Case{0, 5.0f}, Case{1, -5.0f}}) {
        SetUp();
        unit(c.side, 0, Vec{0, 0, 0}, 10);
        // The walker heads for -x, straight at the standing unit of its own side. A step of 5
        // would cut the distance from 28 to 23, which already counts as blocked although the radii
        // add up to only 20. The step goes sideways instead with its full length, to +z for the
        // player and -z for the enemy.
        MapUnit& walker = unit(c.side, 1, Vec{28, 0, 0}, 10);
        // No velocity is set here: the length of the step comes from the speed class and its
        // direction from the target. The flag must still be set afterwards, so that the unit aims
        // at its target again after the side-step.
        walker.flags |= kUnitMoving | kUnitReaim;
        walker.speed_class = kFast;
        walker.target = Vec{-100, 0, 0};
        walker.target_kind = kMapNone;
        walker.reach = 1.0f;
        map_units_move();
        EXPECT_FLOAT_EQ(walker.pos.x, 28.0f) << c.side;
        EXPECT_FLOAT_EQ(walker.pos.z, c.z_after) << c.side;
        EXPECT_NE(walker.flags & kUnitReaim, 0u) << c.side;
    }
}

// The step goes from (28, 28) to (36, 36), which is a wall in each row. Taking z back gives (36,
// 28); if that is a wall too, z is kept and x is taken back, giving (28, 36). With all of them
// walls the unit returns to (28, 28) and loses its moving bit. The pairs in walls are x, then z.
TEST_F(MapField, ImpassableGroundIsBackedOffAlongZThenX) {
    struct Case {
        const char* name;
        Vec vel;
        std::vector<std::pair<float, float>> walls;  // cells of type 99
        float x, z;
        bool moving;
    };
    // The unit starts on impassable ground (so it is blocked before and steps regardless).
    const Case cases[] = {
        {"z back first", Vec{8, 0, 8}, {{28, 28}, {36, 36}}, 36, 28, true},
        {"then x back", Vec{8, 0, 8}, {{28, 28}, {36, 36}, {36, 28}}, 28, 36, true},
        {"both fail: undone and stopped", Vec{8, 0, 8}, {{28, 28}, {36, 36}, {36, 28}, {28, 36}}, 28, 28, false},
    };
    for (const Case& c : cases) {
        SetUp();
        for (auto [x, z] : c.walls) terrain_cell(x, z, kTerrainImpassable);
        MapUnit& u = unit(0, 0, Vec{28, 0, 28}, 1);
        u.flags |= kUnitMoving;
        u.vel = c.vel;
        u.target = Vec{500, 0, 500};
        u.target_kind = kMapNone;
        map_units_move();
        EXPECT_FLOAT_EQ(u.pos.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(u.pos.z, c.z) << c.name;
        EXPECT_EQ((u.flags & kUnitMoving) != 0, c.moving) << c.name;
    }
}

// Each of the last three rows changes one thing from the free row, so each condition is shown to
// hold the unit by itself. The free unit moves by its velocity, from x 0 to 2.
TEST_F(MapField, UnitsHoldWhileTheScriptRunsOrCoolsDown) {
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t pc;
        uint8_t cooldown;
        bool steps;
    };
    for (const Case& c : {Case{"free", 0, 0, 0, true}, Case{"script mode", kMapModeScript, 0, 0, false},
                          Case{"script busy", 0, 5, 0, false}, Case{"cooling down", 0, 0, 3, false}}) {
        SetUp();
        state().mode = c.mode;
        map_get_script_ctx()->pc = c.pc;
        MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 5);
        u.flags |= kUnitMoving;
        u.vel = Vec{2, 0, 0};
        u.target = Vec{100, 0, 0};
        u.cooldown = c.cooldown;
        map_units_move();
        EXPECT_EQ(u.pos.x, c.steps ? 2.0f : 0.0f) << c.name;
    }
}

// A meeting ends the player's side of the frame: the player units after the one
// that met are neither moved nor tested, and the enemy no longer steps (mode 9).
TEST_F(MapField, AMeetingStopsTheRestOfTheFramesSteps) {
    // The radii add up to 20 and the foe is 15 away, so the first unit still touches it after its
    // own step of 2 along z (about 15.1). The second pair is only 10 apart: if the loop went on,
    // unit 1 would meet its enemy and engage_unit would no longer be 0.
    MapUnit& mine = unit(0, 0, Vec{0, 0, 0}, 10);
    MapUnit& next = unit(0, 1, Vec{300, 0, 0}, 10);
    unit(1, 1, Vec{310, 0, 0}, 10);  // touches the second player unit as well
    MapUnit& foe = unit(1, 0, Vec{15, 0, 0}, 10);
    // All three get the same velocity, so a z of 0 afterwards means that the step was skipped and
    // not that the unit had nowhere to go.
    for (MapUnit* u : {&mine, &next, &foe}) {
        u->flags |= kUnitMoving;
        u->target = Vec{u->pos.x, 0, 500};
        u->target_kind = kMapNone;
        u->vel = Vec{0, 0, 2};
    }
    map_units_move();
    EXPECT_EQ(state().mode, kMapModeEngage);
    EXPECT_EQ(state().engage_unit, 0);
    EXPECT_EQ(state().engage_target, 0) << "the first meeting stands";
    EXPECT_FLOAT_EQ(next.pos.z, 0.0f) << "the next player unit is not moved";
    EXPECT_FLOAT_EQ(foe.pos.z, 0.0f) << "the enemy does not step once the mode is 9";
    EXPECT_FLOAT_EQ(mine.pos.z, 2.0f) << "the unit that met had stepped first";
}

TEST_F(MapField, ThePortsTeamSpeedScalesThePlayersStepsOnly) {
    test_support::FakePortServices port;
    // Both sides start with the same velocity of (2, 1). The factor 4 takes the player's unit to
    // (8, 4), while the enemy's factor of 1 leaves its step at (2, 1).
    port.services.map_team_speed = [](int32_t side) { return side == 0 ? 4.0f : 1.0f; };
    for (int32_t side : {0, 1}) {
        SetUp();
        MapUnit& u = unit(side, 0, Vec{0, 0, 0}, 5);
        u.flags |= kUnitMoving;
        u.vel = Vec{2, 0, 1};
        u.target = Vec{100, 0, 50};
        u.target_kind = kMapNone;
        map_units_move();
        EXPECT_FLOAT_EQ(u.pos.x, side == 0 ? 8.0f : 2.0f) << side;
        EXPECT_FLOAT_EQ(u.pos.z, side == 0 ? 4.0f : 1.0f) << side;
        // The factor goes into the step and is not written back. If it were stored in vel, it
        // would be applied again each frame and the unit would speed up without end.
        EXPECT_FLOAT_EQ(u.vel.x, 2.0f) << "the unit's own speed is kept";
    }
}

TEST_F(MapField, AHeldClockTickMovesNeitherTheClockNorTheLimit) {
    test_support::FakePortServices port;
    // Static, because a lambda that captures nothing can read a static but not a plain local. The
    // value outlives the test, so it is set before each tick.
    static int32_t held;
    port.services.map_clock_held = [] { return held; };
    state().clock[3] = 10;
    state().time_limit = 50;
    held = 1;
    map_clock_tick();
    EXPECT_EQ(state().clock[3], 10);
    EXPECT_EQ(state().time_limit, 50u);
    held = 0;
    // A free tick adds 2 to clock[3] and takes 1 from the time limit, so a held tick that let
    // either through would show.
    map_clock_tick();
    EXPECT_EQ(state().clock[3], 12);
    EXPECT_EQ(state().time_limit, 49u);
}

TEST_F(MapField, SortiesLeaveThroughTheBaseEdgeUnlessCrowded) {
    base(0, Vec{0, 0, 0}, 5, 0);
    MapUnit& u = unit(0, 0, Vec{}, 10);
    garrison(0, 0, 0);
    u.target = Vec{300, 0, 0};
    u.flags |= kUnitSortie;
    u.sortie_kind = u.sortie_index = kMapNone;
    // The exit is at x 61, and this unit stands 30 from it. The room needed is 2 * 10 + 10 + 20 =
    // 50, so the sortie is refused. At x 200 the distance is 139 and the way is free.
    MapUnit& other = unit(0, 1, Vec{61 + 30, 0, 0}, 10);
    map_sorties_update();
    EXPECT_NE(u.flags & kUnitSortie, 0u) << "a unit within 2r + r + 20 of the exit refuses the sortie";
    EXPECT_EQ(map_base_get(0)->garrison_count, 1);
    other.pos.x = 200;
    // Nothing but the other unit's place has changed: a refused sortie keeps its flag and its
    // garrison slot, so the next update tries again by itself.
    map_sorties_update();
    EXPECT_EQ(u.flags & kUnitSortie, 0u);
    EXPECT_FLOAT_EQ(u.pos.x, 61.0f) << "base radius 50 + unit radius 10 + 1";
    EXPECT_NE(u.flags & kUnitOnMap, 0u);
    EXPECT_EQ(map_base_get(0)->garrison_count, 0);
    EXPECT_EQ(map_base_get(0)->garrison[0], kMapNone);
    EXPECT_EQ(u.base, kMapNone);
}

// Only unit 0 gets orders; garrisoned is the head count of its base. Kind 1 stays when its leaving
// would empty the base and goes when a second unit remains. The one call must both decide and put
// the unit on the map, as no sortie update follows.
TEST_F(MapField, EnemyOrdersInABase) {
    struct Case {
        const char* name;
        uint8_t ai_kind, ai_state, ai_target;
        uint8_t target_owner;
        int32_t garrisoned;
        bool leaves;
    };
    const Case cases[] = {
        {"kind 0 goes to its target base", 0, 0, 1, 0, 1, true},
        {"kind 0 with a state stays", 0, 1, 1, 0, 1, false},
        {"kind 1 alone in its base stays", 1, 0, 1, 0, 1, false},
        {"kind 1 with company leaves", 1, 0, 1, 0, 2, true},
        {"kind 2 toward a base of nobody stays", 2, 0, 1, kBaseOwnerNobody, 1, false},
        {"kind 2 toward a player base leaves", 2, 0, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        SetUp();
        base(0, Vec{0, 0, 0}, 3, 1);
        base(1, Vec{600, 0, 0}, 3, c.target_owner);
        for (int32_t s = 0; s < c.garrisoned; ++s) {
            unit(1, s, Vec{}, 5);
            garrison(0, 1, s);
        }
        MapUnit& u = *map_unit(1, 0);
        u.ai_kind = c.ai_kind;
        u.ai_state = c.ai_state;
        u.ai_target = c.ai_target;
        map_enemy_orders();
        EXPECT_EQ((u.flags & kUnitOnMap) != 0, c.leaves) << c.name;
    }
}

// A moving enemy on the map is re-aimed every frame by its AI kind and state; a
// standing one keeps its target.
TEST_F(MapField, EnemyOrdersOnTheMap) {
    struct Case {
        const char* name;
        uint8_t ai_kind, ai_state, ai_target;
        bool moving, target_defeated;
        bool still_moving;
        float to_x, to_z;
        // to_kind is 2 for a base, 0 for a player unit and 255 (kMapNone) where no new target was
        // given. ai_target_after differs from ai_target only when kind 2 gives up its base: the
        // order itself is then rewritten to base 0, whereas kind 1 heads elsewhere and keeps its
        // order.
        uint8_t to_kind, ai_target_after;
    };
    const Case cases[] = {
        {"kind 0 heads for its base", 0, 0, 2, true, false, true, 0, 600, 2, 2},
        {"kind 0 with a state stops", 0, 1, 2, true, false, false, 7, 7, 255, 2},
        {"kind 1 heads for the nearest player base", 1, 0, 2, true, false, true, 300, 0, 2, 2},
        {"kind 1 with a state chases the nearest player unit", 1, 1, 2, true, false, true, 0, -200, 0, 2},
        {"kind 2 gives up a base of nobody for the nearest player base", 2, 0, 2, true, false, true, 300, 0, 2, 0},
        {"kind 2 with a state chases its player unit", 2, 1, 1, true, false, true, 0, -400, 0, 1},
        {"kind 2 does not chase a defeated unit", 2, 1, 1, true, true, true, 7, 7, 255, 1},
        {"another kind does nothing", 3, 0, 2, true, false, true, 7, 7, 255, 2},
        {"a standing unit keeps its target", 0, 0, 2, false, false, false, 7, 7, 255, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        // The distances from the enemy at the origin decide the rows: player base 0 at 300 is
        // nearer than base 1 at 600, and player unit 0 at 200 is nearer than unit 1 at 400. Kind 2
        // with a state goes for unit 1 all the same, since there ai_target is the number of a unit
        // and not of a base.
        base(0, Vec{300, 0, 0}, 3, 0);
        base(1, Vec{-600, 0, 0}, 3, 0);
        base(2, Vec{0, 0, 600}, 3, kBaseOwnerNobody);
        unit(0, 0, Vec{0, 0, -200}, 5);
        MapUnit& chased = unit(0, 1, Vec{0, 0, -400}, 5);
        if (c.target_defeated) chased.flags |= kUnitDefeated;
        MapUnit& u = unit(1, 0, Vec{0, 0, 0}, 5);
        // (7, 7) is no place of a base or a unit, so finding it afterwards means that the target
        // was not touched.
        u.target = Vec{7, 0, 7};
        u.target_kind = kMapNone;
        if (c.moving) u.flags |= kUnitMoving;
        u.ai_kind = c.ai_kind;
        u.ai_state = c.ai_state;
        u.ai_target = c.ai_target;
        map_enemy_orders();
        EXPECT_EQ((u.flags & kUnitMoving) != 0, c.still_moving) << c.name;
        EXPECT_FLOAT_EQ(u.target.x, c.to_x) << c.name;
        EXPECT_FLOAT_EQ(u.target.z, c.to_z) << c.name;
        EXPECT_EQ(u.target_kind, c.to_kind) << c.name;
        EXPECT_EQ(u.ai_target, c.ai_target_after) << c.name;
    }
}

// An enemy of AI kind 0 told to hold (a state other than 0) only loses its moving
// bit and keeps walking in place; a unit stopped at the map's edge stands.
TEST_F(MapField, AHoldingEnemyKeepsItsAnimationWhereAnEdgeStopStandsIt) {
    std::vector<uint8_t> archive = model_scene_archive(10.0f, 5);
    const int32_t row = map_unit_index(1, 0);
    ASSERT_EQ(model_slot_create(row), 1);
    ASSERT_EQ(model_slot_setup(row, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    ModelSlot* s = model_slot(row);
    s->ready = static_cast<int16_t>(row);
    s->monster = -1;  // no record: animation 4 stays 4
    struct Case {
        const char* name;
        float x;
        uint8_t ai_state;
        int32_t anim;
    } cases[] = {{"holding", 0, 1, 4}, {"at the edge", 1500, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapUnit& u = unit(1, 0, Vec{c.x, 0, 0}, 5);
        u.flags |= kUnitMoving;
        u.ai_kind = 0;
        u.ai_state = c.ai_state;
        u.ai_target = kMapNone;
        // Animation 4 is both playing and queued before the unit stops. Holding must leave both
        // alone, while the edge stop must replace both with 0: if the queued 4 were left, the unit
        // would take up that animation again while standing.
        ASSERT_EQ(model_anim_play(row, 4), 1);
        ASSERT_EQ(model_anim_queue(row, 4), 1);
        // The row's state picks the way of stopping: the enemy's orders for the holding unit, the
        // edge clamp for the one at x 1500. Both clear the moving bit, so only the animations tell
        // them apart.
        if (c.ai_state != 0) map_enemy_orders();
        else EXPECT_EQ(map_unit_clamp_edge(1, 0), 1);
        EXPECT_EQ(u.flags & kUnitMoving, 0u);
        EXPECT_EQ(model_anim_current(row), c.anim);
        EXPECT_EQ(model_anim_get(row, 2), c.anim) << "queued";
    }
}

TEST_F(MapField, ArrivalsEnterCaptureOrStartABaseBattle) {
    base(2, Vec{100, 0, 0}, 3, 1);
    map_base_get(2)->capture_gold = 300;
    map_base_get(2)->capture_card = 200;  // past the card ids: not given
    MapUnit& u = unit(0, 0, Vec{70, 0, 0}, 5);
    // The arrival takes only a side and a unit number; which base is reached comes from this
    // field.
    u.base = 2;
    state().gold = 50;
    EXPECT_EQ(map_unit_arrive_base(0, 0), 1);
    EXPECT_EQ(map_base_get(2)->owner, 0);
    EXPECT_EQ(state().gold, 350) << "a first capture pays";
    EXPECT_EQ(state().notice_kind, kNoticeBaseCaptured);
    EXPECT_EQ(map_base_get(2)->garrison[0], 0);
    EXPECT_EQ(u.flags & kUnitOnMap, 0u);
    // Taken back by the enemy and retaken: no second reward.
    map_base_get(2)->owner = 1;
    map_base_get(2)->garrison_count = 0;
    u.flags = kUnitOnMap;
    EXPECT_EQ(map_unit_arrive_base(0, 0), 1);
    EXPECT_EQ(state().gold, 350);
    EXPECT_EQ(state().notice_kind, kNoticeBaseTaken);
    // An enemy base with defenders starts a base battle against the last one in.
    SetUp();
    base(4, Vec{0, 0, 0}, 3, 1);
    map_base_get(4)->kind = 3;
    map_base_get(4)->facility[1] = kFacilityFortress;
    unit(1, 2, Vec{}, 5);
    unit(1, 5, Vec{}, 5);
    // The order of these two calls decides the defender: unit 5 comes in last, so it is the
    // engage_target, not unit 2.
    garrison(4, 1, 2);
    garrison(4, 1, 5);
    MapUnit& attacker = unit(0, 1, Vec{40, 0, 0}, 5);
    attacker.base = 4;
    EXPECT_EQ(map_unit_arrive_base(0, 1), 1);
    EXPECT_EQ(state().mode, kMapModeEngage);
    EXPECT_EQ(state().engage_unit, 1);
    EXPECT_EQ(state().engage_target, 5);
    EXPECT_EQ(state().engage_base, 4);
    EXPECT_EQ(state().engage_terrain, 11);
    EXPECT_EQ(battle_get_terrain_owner(), 3 | 32 | 16);
    // A unit still cooling down waits.
    attacker.cooldown = 1;
    EXPECT_EQ(map_unit_arrive_base(0, 1), 0);
}

TEST_F(MapField, MeetingsStartAnEngagementAtTheRightPoint) {
    struct Case {
        const char* name;
        bool mine_moving, foe_moving;
        float x;
    };
    // The circles touch because 18 is less than 10 + 10. The point then depends on who moves: (0 +
    // 18) / 2 = 9 for both, otherwise the place of the one that stands.
    for (const Case& c : {Case{"both moving: the midpoint", true, true, 9},
                          Case{"only mine moving: the enemy's point", true, false, 18},
                          Case{"mine standing: my point", false, true, 0}}) {
        SetUp();
        MapUnit& mine = unit(0, 0, Vec{0, 0, 0}, 10);
        MapUnit& foe = unit(1, 0, Vec{18, 0, 0}, 10);
        if (c.mine_moving) mine.flags |= kUnitMoving;
        if (c.foe_moving) foe.flags |= kUnitMoving;
        EXPECT_EQ(map_unit_meet_enemy(0), 1) << c.name;
        EXPECT_FLOAT_EQ(state().engage_point.x, c.x) << c.name;
        EXPECT_EQ(state().engage_base, kMapNone);
    }
    SetUp();
    unit(0, 0, Vec{0, 0, 0}, 10);
    // At exactly 20 the distance equals the sum of the radii, which is not yet a meeting. At 5 the
    // circles overlap well, so only the defeated flag can be what prevents it.
    MapUnit& far = unit(1, 0, Vec{20, 0, 0}, 10);
    EXPECT_EQ(map_unit_meet_enemy(0), 0) << "circles that only meet do not touch";
    far.pos.x = 5;
    far.flags |= kUnitDefeated;
    EXPECT_EQ(map_unit_meet_enemy(0), 0) << "a defeated enemy is not met";
}

TEST_F(MapField, AMonsterPastTheSpeedTableIsRefusedWhereItIsLoaded) {
    MonsterDef& def = game_monster_defs[40];
    // The monster tables are global, so both entries are copied here and written back at the end.
    // The checks between are EXPECTs, which go on after a failure, so the restore is still
    // reached.
    const MonsterDef def_before = def;
    const auto flags_before = monster_flags[40];
    def.move_speed = 0x30;
    def.size_class = 0x30;
    monster_flags[40] |= kMonsterHasDef;
    BattleUnitMonster mon{};
    mon.id = 40;
    // The high four bits are the speed class and the low four the move class: 0xC1 is 12 and 1,
    // 0x51 is 5 and 1. A refusal must leave the unit's old class 2 in place. The record's 0x30
    // would give class 3, so the 5 below can only come from the stats.
    mon.stats.move_speed = 0xC1;  // class 12
    MapUnit u{};
    u.speed_class = 2;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map_unit_refresh_class(u, mon));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[map] monster 40: a speed class past the speed table"),
              std::string::npos);
    EXPECT_EQ(u.speed_class, 2);
    mon.stats.move_speed = 0x51;
    EXPECT_TRUE(map_unit_refresh_class(u, mon));
    EXPECT_EQ(u.speed_class, 5) << "the stats' classes, not the record's";
    EXPECT_EQ(u.move_class, 1);
    EXPECT_FLOAT_EQ(u.radius, 30.0f) << "the radius is the record's";
    def = def_before;
    monster_flags[40] = flags_before;
}

}  // namespace

namespace {

TEST_F(MapField, EnemyOrdersPastTheRecordsAreNotFollowed) {
    base(0, Vec{100, 0, 0}, 3, 0);
    MapUnit& u = unit(1, 0, Vec{500, 0, 0}, 5);
    u.flags |= kUnitMoving;
    u.target = Vec{7, 0, 7};
    u.ai_kind = 0;
    // Used as an index, 255 would reach past the base records, so the old target at x 7 must stay.
    // The order for base 0 then shows that the same unit does follow a valid one.
    u.ai_target = 255;  // a script's order naming no base
    map_enemy_orders();
    EXPECT_FLOAT_EQ(u.target.x, 7.0f);
    u.ai_target = 0;
    map_enemy_orders();
    EXPECT_FLOAT_EQ(u.target.x, 100.0f);
    EXPECT_FLOAT_EQ(u.reach, 30.0f);
}

}  // namespace

namespace {

// Two units that meet on the move over a wall or ground without an arena fight in
// the nearest usable cell on the line between them; a standing unit's ground is kept.
TEST_F(MapField, AMeetingOverAWallFightsInTheNearestArenaBetweenTheUnits) {
    struct Case {
        const char* name;
        uint8_t midpoint_cell;
        uint8_t mine_cell;
        bool foe_moving;
        uint8_t terrain;
        const char* log;
    };
    // Mine at x -40 (cell 43), the enemy at -22, the midpoint at -31 (both cell 44).
    const Case cases[] = {
        {"over the wall", 99, 7, true, 7, "(the wall); the battle takes arena 7 from the nearest cell"},
        {"over ground without an arena", 40, 7, true, 7, "(no arena); the battle takes arena 7"},
        {"no arena on the whole line", 99, 99, true, 99, "no cell on the line between the units holds an arena"},
        {"only mine moving: the enemy's ground as it is", 99, 7, false, 99, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        test_support::make_arenas_usable();
        // The whole row is filled with the midpoint's cell first, then mine's cell and those to
        // its left get mine_cell. The foe and the midpoint share a cell, so the nearest usable
        // ground on the line is the cell under my unit.
        for (float x = -120; x <= 80; x += kMapCellUnits) terrain_cell(x, 0, c.midpoint_cell);
        terrain_cell(-40, 0, c.mine_cell);
        for (float x = -120; x < -40; x += kMapCellUnits) terrain_cell(x, 0, c.mine_cell);
        MapUnit& mine = unit(0, 0, Vec{-40, 0, 0}, 10);
        MapUnit& foe = unit(1, 0, Vec{-22, 0, 0}, 10);
        mine.flags |= kUnitMoving;
        if (c.foe_moving) foe.flags |= kUnitMoving;
        int32_t met = 0;
        const std::string log = test_support::capture_stdout([&] { met = map_unit_meet_enemy(0); });
        test_support::clear_arenas();
        EXPECT_EQ(met, 1) << c.name;
        EXPECT_EQ(state().engage_terrain, c.terrain) << c.name;
        EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
        // Searching for an empty string succeeds in any text, so the check above proves nothing
        // for this row; the log has to be compared as a whole.
        if (c.log[0] == '\0') {
            EXPECT_EQ(log, "") << c.name;
        }
    }
}

}  // namespace
