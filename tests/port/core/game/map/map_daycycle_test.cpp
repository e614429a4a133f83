// The day cycle's keys by the clock: a key holds until its end hour, the move
// toward the next key starts at minute 0 of the transition's first hour and
// ends exactly on the next key's values; the fog keeps its type.
#include <gtest/gtest.h>

#include <bit>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_daycycle.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/model/light_slots.h"
#include "tests/port/core/game/map/map_field_fixture.h"

namespace {

constexpr int32_t kStage = 3;

struct EnvSpec {
    uint8_t ambient;  // grey level of light 0
    float point0;     // the point light's first value
    uint8_t fog_type;
    uint8_t fog_grey;
    float fog_end;
};
// Keys 0, 1 and 2 are day, evening and night. Each value differs from key to key, so a wrong key
// shows up in whichever one a test reads.
constexpr EnvSpec kEnvs[3] = {{200, 1.0f, 2, 100, 1000.0f}, {110, 4.0f, 3, 40, 1900.0f}, {20, 10.0f, 4, 10, 400.0f}};

class MapDayCycle : public MapField {
public:
    void SetUp() override {
        MapField::SetUp();
        state().stage = kStage;
        StageDef& stage = game_stage_table.stage[kStage];
        for (int32_t k = 0; k < 3; ++k) {
            SceneEnv& env = stage.env[k];
            env = SceneEnv{};
            env.light[0].flags = 0x3;  // kind 4 + 8
            for (int32_t i = 0; i < 3; ++i) env.light[0].color[i] = kEnvs[k].ambient;
            env.light[1].pos[0] = float(k * 100);
            // The word holds the float's bit pattern; a plain conversion would store the integer 1
            // instead of the bits of 1.0f.
            env.light[2].desc[0] = std::bit_cast<uint32_t>(kEnvs[k].point0);
            env.fog_type = kEnvs[k].fog_type;
            for (int32_t i = 0; i < 3; ++i) env.fog_color[i] = kEnvs[k].fog_grey;
            // Not 0 on purpose of the check below: the channel's start of 0 cannot have come from
            // this table.
            env.fog_start = 50.0f;
            env.fog_end = kEnvs[k].fog_end;
        }
        // Comes last, once the stage number and its three environments are in place.
        map_daycycle_load();
    }
    void start_at(uint8_t hour, uint8_t minute) {
        state().clock[1] = hour;
        state().clock[2] = minute;
        state().clock[3] = 0;
        map_daycycle_init();
        // One step runs without moving the clock, so a start at the first minute of a transition
        // has already made one step of the move.
        map_daycycle_step();
        map_fog_init();
        map_fog_step();
    }
    // One game tick: two clock seconds, then the cycle's steps.
    void tick() {
        uint8_t* c = state().clock;
        // Two seconds a tick make 30 ticks a minute and 1800 an hour, the numbers the tests below
        // count in.
        c[3] = uint8_t(c[3] + 2);
        // Testing for exactly 60 is enough because start_at() sets the seconds to 0 and they grow
        // by 2.
        if (c[3] == 60) c[3] = 0, ++c[2];
        if (c[2] == 60) c[2] = 0, ++c[1];
        if (c[1] == 24) c[1] = 0, ++c[0];
        // Runs after the carries, so the tick that reaches a full hour already works with the new
        // hour.
        map_daycycle_step();
        map_fog_step();
    }
    void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) tick();
    }
    float ambient() { return map_daycycle_channel(0).color[0]; }
};

TEST_F(MapDayCycle, TheKeyComesFromTheHour) {
    // Day holds from 7 to 16, evening at 17 and 18, night from 19 through 6.
    const int32_t expected[24] = {2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2};
    for (int32_t h = 0; h < 24; ++h) EXPECT_EQ(map_daycycle_key_at(h), expected[h]) << "hour " << h;
}

TEST_F(MapDayCycle, TheLightLayerGetsTheKeysValues) {
    start_at(12, 0);
    EXPECT_EQ(map_daycycle_channel(0).kind, 12);
    EXPECT_EQ(map_daycycle_channel(0).color_bytes[0], 200);
    ASSERT_NE(light_slot_get(0), nullptr);
    ASSERT_NE(light_slot_get(2), nullptr);
    EXPECT_EQ(light_slot_get(0)->kind, kLightAmbient);
    EXPECT_EQ(light_slot_get(1)->kind, kLightInfinite);
    EXPECT_EQ(light_slot_get(2)->kind, kLightPoint);
    for (int32_t slot = 4; slot < kLightSlots; ++slot) EXPECT_EQ(light_slot_get(slot), nullptr) << "slot " << slot;
    EXPECT_FLOAT_EQ(map_fog_channel().start, 0.0f) << "the map's fog starts at the eye";
    EXPECT_FLOAT_EQ(map_fog_channel().end, 1000.0f);
}

TEST_F(MapDayCycle, AStartAt1630KeepsTheDayUntil17AndThenTakesTheEvening) {
    start_at(16, 30);
    const int32_t to_17 = 30 * 30;
    // Stops at 16:59:58, one tick before the hour turns. The start missed minute 0 of hour 16, so
    // no move is under way and the light is still the full 200.
    ticks(to_17 - 1);
    EXPECT_EQ(map_daycycle_channel(0).color_bytes[0], 200);
    EXPECT_EQ(map_daycycle_channel(0).key, 0);
    tick();
    EXPECT_EQ(state().clock[1], 17);
    EXPECT_EQ(map_daycycle_channel(0).key, 1);
    EXPECT_EQ(map_daycycle_channel(0).color_bytes[0], 110);
    EXPECT_FLOAT_EQ(map_fog_channel().end, 1900.0f);
}

TEST_F(MapDayCycle, FromFourPmTheDayMovesToTheEveningIn1800Ticks) {
    start_at(16, 0);
    // The step inside start_at() has moved the light by 90 / 1800 = 0.05, to 199.95.
    EXPECT_NEAR(ambient(), 200.0f - 90.0f / 1800.0f, 1e-3);
    // With that first step this makes 900 of 1800, half the way: 200 - 45 = 155, and likewise 2.5
    // between 1 and 4 and 1450 between 1000 and 1900.
    ticks(899);
    EXPECT_NEAR(ambient(), 155.0f, 0.05);
    EXPECT_NEAR(map_daycycle_channel(2).point[0], 2.5f, 0.01) << "the point light's values move too";
    EXPECT_NEAR(map_fog_channel().end, 1450.0f, 0.5);
    ticks(901);
    EXPECT_EQ(state().clock[1], 17);
    EXPECT_FLOAT_EQ(ambient(), 110.0f) << "ends exactly on the evening's values";
    EXPECT_FLOAT_EQ(map_daycycle_channel(1).pos[0], 100.0f);
    // Ends at 17:59:58, the last tick on which the evening stands still.
    ticks(30 * 60 - 1);
    EXPECT_FLOAT_EQ(ambient(), 110.0f) << "the evening holds from 17:00 to 18:00";
    tick();
    EXPECT_LT(ambient(), 110.0f) << "and moves toward the night from 18:00";
}

TEST_F(MapDayCycle, TheNightMovesToTheDayFromFiveOverTwoHours) {
    start_at(5, 0);
    EXPECT_EQ(map_daycycle_channel(0).key, 2);
    ticks(1800);
    EXPECT_EQ(state().clock[1], 6);
    // Half of the climb from 20 to 200. The step from start_at() puts it 0.05 ahead, within the
    // tolerance.
    EXPECT_NEAR(ambient(), 110.0f, 0.1);
    ticks(1800);
    EXPECT_EQ(state().clock[1], 7);
    EXPECT_EQ(map_daycycle_channel(0).key, 0);
    EXPECT_FLOAT_EQ(ambient(), 200.0f);
}

TEST_F(MapDayCycle, TheFogKeepsItsTypeForTheWholeMission) {
    start_at(16, 59);
    EXPECT_EQ(map_fog_channel().kind, 2);
    // Three hours lead to 19:59, past both changes of key. Colour and end are then the night's 10
    // and 400, but the kind stays the day's 2 and not the night's 4.
    ticks(30 * 60 * 3);
    EXPECT_EQ(map_fog_channel().key, 2);
    EXPECT_EQ(map_fog_channel().kind, 2);
    EXPECT_EQ(map_fog_channel().color_bytes[0], 10);
    EXPECT_FLOAT_EQ(map_fog_channel().end, 400.0f);
}

TEST_F(MapDayCycle, TheBattleIsLitByTheKeyOfTheFirstChannel) {
    // The move to the night begins at this hour, yet the key remains the evening's until 19:00.
    start_at(18, 0);
    EXPECT_EQ(map_time_key(), 1);
    start_at(23, 0);
    EXPECT_EQ(map_time_key(), 2);
}

}  // namespace
