// The map's set-up from the script header: bases from the header and the stage
// table, units from the save and their placements; and the update's own steps.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/trace_channels.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/run_program.h"

namespace {

// Fixture for set-up tests on stage 4. The stage rows, the monster definitions and the monster
// flags are global tables, so whatever a test writes there outlives it unless TearDown puts it
// back. Another table row changed in a new test needs the same care.
class MapSetup : public MapField {
public:
    // The dawn and dusk test also calls this by hand for each case. A test that has changed
    // monster 60 must not do so, since the second call would keep the changed row as the one to
    // restore.
    void SetUp() override {
        MapField::SetUp();
        // With each row at kStageBaseNone, a test has just the bases it writes itself, and the row
        // after its last one ends the list.
        for (StageBaseDef& b : stage_base_rows[4]) b.kind = kStageBaseNone;
        state().stage = 4;
        kept_def_ = game_monster_defs[60];
        kept_flags_ = monster_flags[60];
    }
    void TearDown() override {
        for (StageBaseDef& b : stage_base_rows[4]) b.kind = kStageBaseNone;
        // Monster 60 is a real monster of the table to every other test.
        game_monster_defs[60] = kept_def_;
        monster_flags[60] = kept_flags_;
    }
    // A usable unit of the save: team = slot, a marshal, one monster of id 60.
    void save_unit(int32_t side, int32_t slot) {
        BattleUnit& u = *unit_get(side, slot);
        u.side_team = uint8_t(side << 4 | slot);
        formation_get(side, slot)->marshal = 3;
        u.monster[0].id = 60;
        // 0xFFFF marks an empty monster entry, so the unit has exactly one monster.
        u.monster[1].id = u.monster[2].id = 0xFFFF;
        // The high nibble is the speed class and the low one the move class: 0x21 gives 2 and 1.
        // The placement test sets the record to 0x30, so reading the wrong source would give 3 and
        // 0.
        u.monster[0].stats.move_speed = 0x21;  // air, class 2: not the record's ground class 3
    }

private:
    MonsterDef kept_def_{};
    uint8_t kept_flags_ = 0;
};

TEST_F(MapSetup, BasesComeFromTheHeaderAndTheStageTable) {
    // The row's x and z are doubled on the map while y is taken as it is: 10, 3, -20 becomes 20,
    // 3, -40. The last value is the angle in degrees.
    stage_base_rows[4][0] = StageBaseDef{10, 3, -20, 4, 2, 90};
    stage_base_rows[4][1] = StageBaseDef{-50, 0, 60, 5, 0, 0};
    stage_base_rows[4][2] = StageBaseDef{0, 0, 0, 3, 1, 0};
    MissionScript& s = *map_get_script();
    // Bases that the test does not fill in belong to nobody, so they cannot add bits to the owner
    // mask checked below.
    for (MissionBase& b : s.bases) b.owner = kBaseOwnerNobody;
    s.bases[0] = MissionBase{0, 0, 2, 0x31, {255, 6}, 12, 7, 0, {255, 255, 255}, {}};
    s.bases[1] = MissionBase{0, 1, 0, 0x01, {1, 0}, 0, 255, 100, {255, 255, 255}, {}};
    s.bases[2] = MissionBase{0, 0, 0, 0x01, {0, 0}, 0, 255, 0, {255, 255, 255}, {}};
    map_bases_init();
    const MapBase& b0 = *map_base_get(0);
    EXPECT_FLOAT_EQ(b0.pos.x, 20.0f);
    EXPECT_FLOAT_EQ(b0.pos.y, 3.0f);
    EXPECT_FLOAT_EQ(b0.pos.z, -40.0f);
    EXPECT_EQ(b0.angle, 90);
    EXPECT_EQ(b0.facility[0], 0) << "255 reads as none";
    EXPECT_EQ(b0.facility[1], kFacilityShop);
    EXPECT_EQ(b0.shop_flags, 0x01 | kShopOpen) << "a shop always opens; the role keeps its low nibble";
    // The header counts the capture gold in tens: 12 becomes 120.
    EXPECT_EQ(b0.capture_gold, 120);
    EXPECT_EQ(b0.garrison[7], kMapNone);
    EXPECT_EQ(map_base_get(1)->shop_flags & kShopOpen, kShopOpen) << "a chance of 100 always opens";
    // One bit for each base the player owns: bases 0 and 2 set bits 0 and 2, and base 1 belongs to
    // the enemy.
    EXPECT_EQ(state().bases_player, 0b101u);
    EXPECT_EQ(state().hq_player, 2) << "the last headquarters wins";
    EXPECT_EQ(state().hq_enemy, 1);
    map_units_init();
    // Index 2 counts the bases, after the two sides. Rows 0 to 2 have a kind and row 3 is still
    // kStageBaseNone from SetUp, hence 3.
    EXPECT_EQ(state().unit_count[2], 3) << "the first base of kind 255 ends the list";
    // Bases share the unit array, from kMapFirstBaseRecord on, so base 2 is the last record in use
    // and the one after it must stay off the map.
    EXPECT_NE(map_units()[kMapFirstBaseRecord + 2].flags & kUnitOnMap, 0u);
    EXPECT_EQ(map_units()[kMapFirstBaseRecord + 3].flags & kUnitOnMap, 0u);
    EXPECT_FLOAT_EQ(map_units()[kMapFirstBaseRecord].radius, 40.0f);
}

TEST_F(MapSetup, UnitsArePlacedOnTheMapInABaseOrNotAtAll) {
    stage_base_rows[4][0] = StageBaseDef{100, 0, 100, 4, 2, 0};
    // Base 0 goes to the player, so that the player's slot 1 can be placed in it.
    map_get_script()->bases[0].owner = 0;
    MonsterDef& def = game_monster_defs[60];
    def.size_class = 0x20;
    def.move_speed = 0x30;
    monster_flags[60] |= kMonsterHasDef | kMonsterHasRoster;
    // Team 10 puts a slot out of use. This has to run before save_unit, which writes a real team
    // back into the four slots under test.
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < kMapSlots; ++slot) unit_get(side, slot)->side_team = uint8_t(side << 4 | 10);
    for (int32_t slot = 0; slot < 3; ++slot) save_unit(0, slot);
    save_unit(1, 0);
    MissionScript& s = *map_get_script();
    s.placement[0] = MissionPlacement{{}, kPlacementOnMap, 0, 300, -400};
    s.placement[1] = MissionPlacement{{}, kPlacementInBase, 0, 0, 0};
    // 7 is neither of the two placement kinds used above, so the unit is left out although its
    // save entry is usable.
    s.placement[2] = MissionPlacement{{}, 7, 0, 0, 0};
    // The placements run through the player's slots first; entry 8 is the enemy's slot 0.
    s.placement[8] = MissionPlacement{{}, kPlacementOnMap, 0, 0, 500};
    // The bases come first: the unit set-up then enters slot 1 in the garrison of base 0.
    map_bases_init();
    map_units_init();
    // The unit inside the base counts as deployed even though it is not on the map.
    EXPECT_EQ(state().unit_count[0], 2) << "three usable, one not deployed";
    EXPECT_EQ(state().unit_count[1], 1);
    const MapUnit& a = *map_unit(0, 0);
    EXPECT_NE(a.flags & kUnitOnMap, 0u);
    EXPECT_EQ(a.flags & kUnitMoving, 0u) << "a player unit stands";
    EXPECT_FLOAT_EQ(a.pos.x, 300.0f);
    EXPECT_FLOAT_EQ(a.radius, 20.0f);
    EXPECT_EQ(a.speed_class, 2) << "the classes come from the stats, which abilities change";
    EXPECT_EQ(a.move_class, 1);
    // The unit stands at (300, -400), 500 from the centre. The direction inward has x = -300 / 500
    // = -0.6, and a speed of 0.5 makes that -0.3. A standing unit already has this velocity; only
    // kUnitMoving is missing.
    EXPECT_FLOAT_EQ(a.vel.x, -0.5f * 300 / 500) << "toward the map centre at its speed";
    const MapUnit& b = *map_unit(0, 1);
    EXPECT_EQ(b.flags & kUnitOnMap, 0u);
    EXPECT_EQ(b.base, 0);
    // The garrison entry holds the unit's slot number, here 1, and not a count; an empty entry is
    // kMapNone.
    EXPECT_EQ(map_base_get(0)->garrison[0], 1);
    EXPECT_NE(map_unit(1, 0)->flags & kUnitMoving, 0u) << "an enemy unit starts walking";
    EXPECT_EQ(state().unit_count[1], 1);
}

TEST_F(MapSetup, DawnAndDuskCuesPlayOnce) {
    struct Case {
        const char* name;
        uint8_t hour, minute;
        bool night_before, night_after;
    };
    // The change belongs to the exact minute: at 06:16 a night that is still set stays set. At
    // 18:45 with night already on, the flag must simply survive.
    const Case cases[] = {
        {"dawn at 06:15", 6, 15, true, false},
        {"dusk at 18:45", 18, 45, false, true},
        {"at 18:45 with night already set", 18, 45, true, true},
        {"06:16 changes nothing", 6, 16, true, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh fixture, because map_update changes the state that the
        // case before it used.
        SetUp();
        map_get_script()->day_night = 1;
        map_get_script_ctx()->pc = 0;
        state().mode = kMapModeDebug;
        state().clock[1] = c.hour;
        state().clock[2] = c.minute;
        // A plain assignment, so no other map flag is left to steer the update.
        state().flags = c.night_before ? kMapNight : 0;
        map_update();
        EXPECT_EQ((state().flags & kMapNight) != 0, c.night_after) << c.name;
    }
}

// These are globals because the lambda put into the service slot captures nothing and so cannot
// reach the test's locals.
uint32_t g_routes_saw_mode = 0;
int32_t g_routes_calls = 0;

TEST_F(MapSetup, TheRoutesSeeAnEngagementTheScriptStartsInTheSameFrameAndNothingWhilePaused) {
    test_support::FakePortServices port;
    port.services.routes_battle_started = [] {
        ++g_routes_calls;
        // Reads the mode at the moment of the call, which shows that the script had already
        // switched to the engagement when the routes were told.
        g_routes_saw_mode = map_get_state().mode;
    };
    g_routes_calls = 0;
    unit(0, 0, Vec{0, 0, 0}, 10);
    unit(1, 0, Vec{300, 0, 0}, 10);
    HubCmd& engage = *map_script_cmd(0);  // an engagement within 50 of (0, 0)
    engage = HubCmd{};
    engage.kind = kCmdCommand;
    engage.op = 33;
    engage.arg.w[2] = 50;
    engage.arg.b[9] = 4;
    map_get_script_ctx()->pc = 0;
    map_update();
    ASSERT_EQ(state().mode, kMapModeEngage);
    EXPECT_EQ(g_routes_calls, 1);
    EXPECT_EQ(g_routes_saw_mode, kMapModeEngage);
    state().flags |= kMapPaused;
    map_update();
    EXPECT_EQ(g_routes_calls, 1);
}

TEST_F(MapSetup, AMissionOverWritesTheGoldBackAndMovesTheStoryOn) {
    // The count is well above mission 4, so the step to 5 stays inside it.
    game_mission_counts[0] = 22;
    save_set_mission(4);
    save_set_flags(kSaveStoryMission | kSaveScriptStarted);
    state().map_kind = 1;
    state().gold = 777;
    state().flags = kMapMissionOver | kMapMissionWon;
    // Any value but 0 will do; it shows that the end of the mission clears the script's variables.
    map_get_script_ctx()->vars[2] = 5;
    map_update();
    EXPECT_EQ(save_get_gold(), 777u);
    EXPECT_EQ(save_get_mission(), 5);
    EXPECT_EQ(save_get_flags(), 0u);
    EXPECT_EQ(map_get_script_ctx()->vars[2], 0);
    EXPECT_EQ(state().flags & (kMapMissionOver | kMapMissionWon), 0u);
}

}  // namespace

namespace {

TEST_F(MapSetup, TheCameraFollowsTheFocusAndTheDragWithinTheMap) {
    state().camera_distance = 500.0f;
    state().camera_pitch = 0.0f;
    state().camera_yaw = 0.0f;
    state().camera_focus = Vec{1400.0f, 0.0f, 0.0f};
    // The drag is 500 long and is cut to 25, a factor of 0.05, so it moves the focus by 15 in x
    // and 20 in z: 1400 becomes 1415.
    state().ptr_drag = Vec{300.0f, 0.0f, 400.0f};
    state().pointer_flags = 1u << 20;
    map_camera_apply();
    EXPECT_FLOAT_EQ(state().camera_focus.x, 1415.0f) << "a drag is at most 25 long";
    EXPECT_FLOAT_EQ(state().camera_focus.z, 20.0f);
    // The update uses up the pointer flags, so one drag is not applied again on the next frame.
    EXPECT_EQ(state().pointer_flags, 0u);
    EXPECT_FLOAT_EQ(state().camera_interest.x, 1415.0f);
    EXPECT_LE(state().camera_eye.x, 1440.0f);
    EXPECT_GE(state().camera_eye.y, 1.0f) << "the eye stays above the ground";
}

// A fresh entry limits the models' shadows to those near the eye; the entry
// after a battle keeps what the scene change set.
TEST_F(MapSetup, AFreshEntryLimitsTheShadowsToTheNearModels) {
    save_set_flags(kSaveStoryMission);
    for (int32_t after_battle : {0, 1}) {
        SCOPED_TRACE(after_battle);
        // The reset leaves the limit at 0. It runs before each pass, so the 0 expected after a
        // battle cannot be the 100 of the fresh entry.
        shadow_params_reset();
        state().mode = after_battle ? kMapModeEngage : kMapModeIdle;
        map_enter(after_battle);
        EXPECT_FLOAT_EQ(shadow_distance_limit(), after_battle ? 0.0f : 100.0f);
    }
    // The shadow settings and the running event are global, so both are cleared for the next test.
    shadow_params_reset();
    evt_stop();
}

// The return from a battle shows every base on the map again, whatever the last
// view test left hidden; a base past the end of the list keeps its row as it was.
TEST_F(MapSetup, TheReturnFromABattleShowsTheBasesOnTheMap) {
    stage_base_rows[4][0] = StageBaseDef{100, 0, 100, 4, 2, 45};
    stage_base_rows[4][1] = StageBaseDef{-300, 0, 200, 4, 2, 0};
    map_bases_init();
    map_units_init();
    ASSERT_EQ(state().unit_count[2], 2);
    // Three model rows for two bases: the third shows that the entry stops at the end of the base
    // list.
    for (int32_t b = 0; b < 3; ++b) {
        ASSERT_EQ(model_slot_create(kMapBaseRowFirst + b), 1);
        model_set_visible(kMapBaseRowFirst + b, 0);  // out of the last view
    }
    save_set_flags(kSaveStoryMission);
    state().mode = kMapModeEngage;
    state().engage_unit = state().engage_target = kMapNone;
    map_enter(1);
    EXPECT_EQ(model_is_visible(kMapBaseRowFirst + 0), 1);
    EXPECT_EQ(model_is_visible(kMapBaseRowFirst + 1), 1);
    EXPECT_EQ(model_is_visible(kMapBaseRowFirst + 2), 0) << "not a base of this map";
    Vec rot{};
    ASSERT_EQ(model_get_rot(kMapBaseRowFirst + 0, &rot), 1);
    // The stage row's 45 degrees reach the model as radians, about 0.785.
    EXPECT_FLOAT_EQ(rot.y, 45.0f * 3.14159265f / 180.0f);
    shadow_params_reset();
    evt_stop();
}

uint32_t g_routes_seed = 0;

// A fresh entry lets the routes pick from the random state it finds, before the
// bases' shops draw from it.
TEST_F(MapSetup, TheRoutesPickBeforeTheShopsDraw) {
    test_support::FakePortServices port;
    port.services.routes_mission_start = [] { g_routes_seed = *SBL_RandStatePtr(); };
    save_set_flags(kSaveStoryMission);
    state().mode = kMapModeIdle;
    // The random state is shared by the whole program, so it is kept here and put back after the
    // checks.
    const uint32_t kept = *SBL_RandStatePtr();
    *SBL_RandStatePtr() = 12345;
    g_routes_seed = 0;
    map_enter(0);
    EXPECT_EQ(g_routes_seed, 12345u);
    EXPECT_NE(*SBL_RandStatePtr(), 12345u) << "the shops drew";
    *SBL_RandStatePtr() = kept;
    shadow_params_reset();
    evt_stop();
}

}  // namespace

// The entry's trace line names the mode the map starts in: a mission's map starts in
// the free cursor whatever mode the map before it ended in, a debug map in its script
// (or the debug mode), and a return from a battle in the engagement it left.
TEST_F(MapSetup, TheEntryTraceNamesTheModeTheMapStartsIn) {
    const int32_t traced = trace_level(kTraceMap);
    const uint32_t time = game_config_get(kConfigTime);
    // The entry line is only there to capture while the map's trace channel is on; the old level
    // and time of day are restored at the end.
    trace_set_level(kTraceMap, 1);
    const struct {
        const char* what;
        uint32_t save_flags, mode_before, time;
        int32_t after_battle;
        uint32_t mode;
    } cases[] = {
        {"a mission's map after a mission that ended", kSaveStoryMission, kMapModeEnding, 0, 0, kMapModeIdle},
        {"a debug map after a mission that ended", 0, kMapModeEnding, 0, 0, kMapModeScript},
        {"a debug map at the debug time of day", 0, kMapModeIdle, 3, 0, kMapModeDebug},
        {"a mission's map back from its battle", kSaveStoryMission, kMapModeEngage, 0, 1, kMapModeEngage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        save_set_flags(c.save_flags);
        game_config_set(kConfigTime, c.time);
        state().mode = c.mode_before;
        state().engage_unit = state().engage_target = kMapNone;
        const std::string err = test_support::capture_stderr([&] { map_enter(c.after_battle); });
        // The newline is part of the text searched for, so a mode that merely begins with the same
        // digits does not match.
        const std::string line = ", after a battle " + std::to_string(c.after_battle) + ", mode " +
                                 std::to_string(c.mode) + "\n";
        EXPECT_NE(err.find(line), std::string::npos) << err;
        // Compares the state as well, so that the trace line cannot name one mode while the map
        // runs in another.
        EXPECT_EQ(state().mode, c.mode);
    }
    trace_set_level(kTraceMap, traced);
    game_config_set(kConfigTime, time);
    shadow_params_reset();
    evt_stop();
}
