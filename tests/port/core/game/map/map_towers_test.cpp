// Bases at work: garrison healing on the clock, respawn at home, tower shots.
#include <gtest/gtest.h>

#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/model_objects.h"
#include "tests/port/core/game/map/map_field_fixture.h"

namespace {

// Steps a shot to its end; the tower's event ends as soon as it starts (the
// scene machine steps events, not the map).
void run_shot() {
    // The cap of 200 frames keeps a shot that never reaches kTowerIdle from hanging the test: the
    // loop just ends and the caller's checks fail.
    for (int32_t f = 0; f < 200 && map_get_state().tower_step != kTowerIdle; ++f) {
        // Nothing steps events here, so the event is stopped by hand before the update, which then
        // finds it over and moves the shot on.
        if (map_get_state().tower_step == 1) evt_stop();
        map_towers_update();
    }
}

// Each row garrisons a unit with 50 of 100 hit points and runs one tick, so hp_after minus 50 is
// what that tick healed. Second 16 heals only the player under rule 0, but heals the enemy under
// rule 5 even in an odd minute. The hospital row gives 50 + 1 + 2 = 53.
TEST_F(MapField, GarrisonsHealOnTheirSchedule) {
    struct Case {
        const char* name;
        int32_t side;
        uint8_t rule;
        uint8_t minute, second;
        uint8_t facility0;
        int32_t hp_after;
    };
    const Case cases[] = {
        {"rule 0, second 0", 0, 0, 3, 0, 0, 51},
        {"rule 0, second 16, player", 0, 0, 3, 16, 0, 51},
        {"rule 0, second 16, enemy", 1, 0, 3, 16, 0, 50},
        {"rule 5, even minute, player", 0, 5, 4, 0, 0, 51},
        {"rule 5, odd minute, player", 0, 5, 5, 0, 0, 50},
        {"rule 5, second 16, enemy", 1, 5, 5, 16, 0, 51},
        {"rule 2, second 2", 0, 2, 4, 2, 0, 50},
        {"a hospital adds two", 0, 2, 4, 0, 4, 53},
    };
    for (const Case& c : cases) {
        // A new field for each row: without it the garrison and the healing of the row before
        // would still count.
        SetUp();
        base(0, Vec{}, 3, uint8_t(c.side)).heal_rule = c.rule;
        map_base_get(0)->facility[0] = c.facility0;
        unit(c.side, 0, Vec{}, 5, 100, 50);
        garrison(0, c.side, 0);
        state().clock[2] = c.minute;
        state().clock[3] = c.second;
        map_units_tick();
        EXPECT_EQ(unit_get(c.side, 0)->monster[0].stats.hp_now, c.hp_after) << c.name;
    }
    SetUp();
    base(0, Vec{}, 3, 0);
    unit(0, 0, Vec{}, 5, 100, 0);
    garrison(0, 0, 0);
    map_units_tick();
    EXPECT_EQ(unit_get(0, 0)->monster[0].stats.hp_now, 0) << "a fallen monster does not heal";
}

// The order of the three ticks matters. The first brings respawn from 1 to 0, the second finds the
// wait over but the home base in enemy hands, and the third, after the owner is changed, puts the
// unit in the garrison with half of its 100 hit points.
TEST_F(MapField, DefeatedUnitsReturnHomeWhenItIsStillTheirs) {
    base(1, Vec{200, 0, 0}, 3, 1);
    state().hq_player = 1;
    MapUnit& u = unit(0, 0, Vec{}, 5, 100, 0);
    u.flags = kUnitDefeated;
    u.respawn = 1;
    u.cooldown = 7;
    map_units_tick();
    EXPECT_EQ(u.respawn, 0);
    EXPECT_EQ(u.cooldown, 7) << "a defeated unit does not cool down";
    map_units_tick();
    EXPECT_NE(u.flags & kUnitDefeated, 0u) << "its home base belongs to the enemy";
    map_base_get(1)->owner = 0;
    map_units_tick();
    EXPECT_EQ(u.flags & kUnitDefeated, 0u);
    EXPECT_EQ(u.base, 1);
    EXPECT_EQ(map_base_get(1)->garrison[0], 0);
    EXPECT_EQ(unit_get(0, 0)->monster[0].stats.hp_now, 50);
}

// The tower stands at the origin and the unit has radius 10, so the range runs to the unit's edge:
// 250 + 10 = 260 still fires, 260.5 does not. Facility 5 in the other slot makes it 500 + 10.
TEST_F(MapField, TowersChooseTheirTargetsByClassAndRange) {
    struct Case {
        const char* name;
        uint8_t tower, other, move_class;
        float x;
        bool fires;
    };
    const Case cases[] = {
        {"anti-ground at a ground unit in range", kFacilityGroundTower, 0, 0, 250 + 10, true},
        {"just out of range", kFacilityGroundTower, 0, 0, 250 + 10.5f, false},
        {"anti-ground ignores air units", kFacilityGroundTower, 0, 1, 100, false},
        {"anti-air at an air unit", kFacilityAirTower, 0, 1, 100, true},
        {"a watchtower doubles the range", kFacilityGroundTower, 5, 0, 500 + 10, true},
    };
    for (const Case& c : cases) {
        SetUp();
        MapBase& b = base(0, Vec{}, 3, 1);
        b.facility[0] = c.tower;
        b.facility[1] = c.other;
        unit(0, 0, Vec{c.x, 0, 0}, 10).move_class = c.move_class;
        map_towers_update();
        EXPECT_EQ((state().flags & kMapPaused) != 0, c.fires) << c.name;
        if (!c.fires) continue;
        EXPECT_EQ(state().tower_step, 0u);
        EXPECT_EQ(state().tower_event, c.tower - 1);
        EXPECT_NE(state().events & kMapFacilityEvent, 0u) << "an enemy tower tells the script";
    }
}

TEST_F(MapField, ATowerShotRunsItsSequenceAndDamages) {
    MapBase& b = base(0, Vec{}, 3, 1);
    b.facility[1] = kFacilityGroundTower;
    b.tower_reload[1] = 1;
    MapUnit& u = unit(0, 0, Vec{100, 0, 0}, 10, 100, 71);
    // This update only takes the reload from 1 to 0; the shot is found by the next one.
    map_towers_update();
    EXPECT_EQ(state().flags & kMapPaused, 0u) << "a reloading tower counts down instead";
    EXPECT_EQ(b.tower_reload[1], 0);
    // Starting at z 200 tells the saved focus from the moving one. The swing takes 20 frames:
    // after the first, x has gone 100 / 20 = 5 and 19 are left.
    state().camera_focus = Vec{0, 0, 200};
    map_towers_update();
    ASSERT_NE(state().flags & kMapPaused, 0u);
    EXPECT_EQ(state().tower_slot, 1);
    EXPECT_EQ(state().camera_frames, 19) << "the camera's swing starts in the frame the shot is found";
    EXPECT_FLOAT_EQ(state().camera_focus.x, 100.0f / 20) << "a twentieth of the way to the target";
    EXPECT_FLOAT_EQ(state().tower_saved_focus.z, 200.0f) << "the focus before the shot";
    run_shot();
    EXPECT_EQ(state().tower_step, kTowerIdle);
    EXPECT_EQ(state().flags & (kMapPaused | kMapTowerShot), 0u);
    EXPECT_EQ(b.tower_reload[1], 3600);
    EXPECT_EQ(unit_get(0, 0)->monster[0].stats.hp_now, 1) << "70 % of 100 taken from 71";
    EXPECT_EQ(u.flags & kUnitDefeated, 0u);
    // A second shot finishes it.
    b.tower_reload[1] = 0;
    // With the reload of 3600 cleared by hand the tower fires at once, and 70 from the 1 hit point
    // left defeats the unit.
    map_towers_update();
    run_shot();
    EXPECT_NE(u.flags & kUnitDefeated, 0u);
    EXPECT_EQ(u.flags & kUnitOnMap, 0u);
    EXPECT_EQ(u.respawn, 9000);
}

// While the shot swings the camera the units stand still, but the bases still
// come into view and leave it: each base's model follows its sphere every frame.
TEST_F(MapField, BasesFollowTheViewWhileATowerShotSwingsTheCamera) {
    MapBase& b = base(0, Vec{}, 3, 1);
    b.facility[0] = kFacilityGroundTower;
    base(1, Vec{1400, 0, 1400}, 3, 2);
    unit(0, 0, Vec{100, 0, 0}, 10, 100, 100);
    state().camera_distance = 500.0f;
    state().camera_pitch = 0.8f;
    ASSERT_EQ(effect_camera_select(0), 1);
    for (int32_t b = 0; b < 2; ++b) ASSERT_EQ(model_slot_create(kMapBaseRowFirst + b), 1);
    // Both models start in the wrong state, the near one hidden and the far one shown, so the
    // checks pass only if the updates set each of them.
    model_set_visible(kMapBaseRowFirst + 0, 0);
    model_set_visible(kMapBaseRowFirst + 1, 1);
    map_towers_update();
    ASSERT_NE(state().flags & kMapPaused, 0u);
    map_towers_update();
    EXPECT_EQ(model_is_visible(kMapBaseRowFirst + 0), 1) << "the tower's base is in view";
    EXPECT_EQ(model_is_visible(kMapBaseRowFirst + 1), 0) << "a far corner is out of view";
    run_shot();
    effect_camera_end();
}

}  // namespace
