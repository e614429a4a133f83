// The arena's dressing for a time of day (lights, fog, scenery rows, shading, the
// acting marker), the dressing after a summoning, and the choice views' framing
// from the monsters' sizes about their models' centres.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/sbl/fog.h"
#include "port/core/src/game/battle/battle_arena.h"
#include "port/core/src/game/battle/battle_view.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"
#include "tests/support/model_fixture.h"

namespace battle_test {
namespace {

constexpr int32_t kDressArena = 5;
constexpr int32_t kDressRows = 40;
constexpr int32_t kFirstScenery = 20;

// A light record with the members a test names; the rest zero.
SceneLight light_record(uint8_t flags, std::array<uint8_t, 4> color = {}, std::array<float, 3> pos = {},
                        std::array<float, 3> interest = {}) {
    SceneLight light{};
    light.flags = flags;
    std::memcpy(light.color, color.data(), sizeof light.color);
    std::memcpy(light.pos, pos.data(), sizeof light.pos);
    std::memcpy(light.interest, interest.data(), sizeof light.interest);
    return light;
}

class ArenaDressing : public BattleRulesTest {
protected:
    void SetUp() override {
        BattleRulesTest::SetUp();
        model_test_memory();
        model_layer_forget();
        for (int32_t row = 0; row < kDressRows; ++row) ASSERT_EQ(model_slot_create(row), 1);
        lights_init();
        fog_clear();
        for (int32_t a : {kDressArena, 17, 18}) {
            std::memcpy(&saved_[a], &game_arena_defs[a], sizeof(ArenaDef));
            std::memset(&game_arena_defs[a], 0, sizeof(ArenaDef));
            // The rows already hold the placements' models: nothing is read from a disc.
            for (int32_t j = 0; j < 20; ++j) game_arena_defs[a].place[j].model_id = 0;
        }
    }
    void TearDown() override {
        for (int32_t a : {kDressArena, 17, 18}) std::memcpy(&game_arena_defs[a], &saved_[a], sizeof(ArenaDef));
        for (int32_t i = 0; i < kLightSlots; ++i) light_slot_clear(i);
        fog_set(0, &kNoFog, 0, 0);
        for (int32_t row = 0; row < kDressRows; ++row) model_slot_unload(row);
        model_layer_forget();  // the rows live in this test's memory
    }
    static uint8_t shade_mode(int32_t row) { return (model_slot(row)->flags >> kModelShadeShift) & 7; }
    static bool draw_flag(int32_t row, uint8_t flag) { return (model_slot(row)->draw_flags & flag) != 0; }

    // A monster's row as the choice views see it: its bounding sphere's centre and the
    // monster's size in tenths; a joint box and a scale that the box must not follow.
    static void place_monster(int32_t side, int32_t slot, const Vec& centre, uint16_t x, uint16_t y, uint16_t z) {
        MonsterDef& d = def(side, slot);
        d.size_x = x;
        d.size_y = y;
        d.size_z = z;
        ModelSlot* s = model_slot(battle_unit_model(side, slot));
        s->monster = static_cast<int16_t>(battle_side(side).mon[slot].unit_mon->id);
        s->state_flags |= kModelCentreValid;
        s->bound_centre = centre;
        s->flags |= kModelBoxBounds;
        s->box_min = {-300.0f, -300.0f, -300.0f};
        s->box_max = {300.0f, 300.0f, 300.0f};
        s->transform.scale = {2.0f, 2.0f, 2.0f};
    }

    static constexpr GXColor kNoFog{0, 0, 0, 0};
    ArenaDef saved_[kArenaCount];
};

// Placement 0 as the arena's table has it, and what its row gets for that time of day.
struct PlacementCase {
    int32_t tod;
    uint8_t flags_e;
    uint8_t flags_f;
    int32_t roll;  // the one-in-ten roll's value, -1 when it is not made
    bool visible;
    bool fog;
    bool receives;
};

TEST_F(ArenaDressing, PlacementFlagsByTimeOfDay) {
    const PlacementCase cases[] = {
        {0, 0x02, 0x00, -1, true, false, false},   // bit 1: seen by day
        {0, 0x00, 0x48, -1, false, true, true},    // fog bit 6, receiver bit 3
        {1, 0x08, 0x80, -1, true, true, false},    // bit 3: seen in the evening; fog bit 7
        {1, 0x02, 0x10, -1, false, false, true},   // the day's bit says nothing at evening; receiver bit 4
        {2, 0x21, 0x20, -1, true, true, true},     // bit 5 by night; fog is flags_e bit 0; receiver bit 5
        {2, 0x40, 0x00, 0, true, false, false},    // bit 6: one night in ten...
        {2, 0x40, 0x00, 1, false, false, false},   // ...and not the other nine
        {0, 0x04, 0x00, 0, true, false, false},    // bit 2 by day
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tod " << c.tod << " e " << int(c.flags_e) << " f " << int(c.flags_f));
        ScenePlacement& place = game_arena_defs[kDressArena].place[0];
        place.flags_e = c.flags_e;
        place.flags_f = c.flags_f;
        if (c.roll >= 0) set_rolls({roll(10, c.roll)});
        const uint32_t before = SBL_RandState;
        battle_set_env(kDressArena, c.tod);
        EXPECT_EQ(SBL_RandState != before, c.roll >= 0) << "only a placement with the rare bit rolls";
        EXPECT_EQ(model_is_visible(kFirstScenery) != 0, c.visible);
        EXPECT_EQ(draw_flag(kFirstScenery, kModelFog), c.fog);
        EXPECT_EQ(draw_flag(kFirstScenery, kModelReceives), c.receives);
        // The monsters' rows follow the scenery: fog when any piece has it, shadows cast when any receives.
        EXPECT_EQ(draw_flag(3, kModelFog), c.fog);
        EXPECT_EQ(model_is_caster(3) != 0, c.receives);
    }
}

TEST_F(ArenaDressing, LightsFogMasksAndPlacesOfOneTimeOfDay) {
    ArenaDef& def = game_arena_defs[kDressArena];
    SceneEnv& env = def.env[1];
    env.fog_type = 1;
    std::memcpy(env.fog_color, "\x10\x20\x30\x40", 4);
    env.fog_start = 100.0f;
    env.fog_end = 500.0f;
    // Slot 0 ambient; slot 1 cleared; slot 2 an infinite light with the shadow bit and
    // options 3; slot 3 a spot; slot 7 of kind 7 leaves its light where it was.
    env.light[0] = light_record(0x10, {1, 2, 3, 4});
    env.light[1] = light_record(0x00);
    env.light[2] = light_record(0x2B, {9, 9, 9, 255}, {0, 100, 0});
    env.light[3] = light_record(0x50, {5, 6, 7, 8}, {0, 100, 0}, {0, 0, 0});
    env.light[7] = light_record(0x70);
    const GXColor kept{77, 77, 77, 255};
    light_set_ambient(7, 4, &kept);
    def.place[2].joint_mask[1] = 0x04030201;
    def.place[2].joint_mask[0] = 0xFFFFFFFF;  // another time of day's mask
    def.place[2].pos[0] = 10;
    def.place[2].pos[1] = -20;
    def.place[2].pos[2] = 30;
    def.place[2].rot_deg[0] = 90;
    def.place[2].rot_deg[2] = -180;

    battle_set_env(kDressArena, 1);

    ASSERT_NE(light_slot_get(0), nullptr);
    EXPECT_EQ(light_slot_get(0)->kind, kLightAmbient);
    EXPECT_EQ(light_slot_get(0)->desc.color.r, 1);
    EXPECT_EQ(light_slot_get(1), nullptr) << "kind 0 clears the start's sun";
    ASSERT_NE(light_slot_get(2), nullptr);
    EXPECT_EQ(light_slot_get(2)->kind, kLightInfinite);
    EXPECT_EQ(light_slot_get(2)->desc.flags & 0x800C, 0x800C) << "options 3 times 4, and the shadow bit";
    EXPECT_NE(light_slot_get(2)->shadow, nullptr);
    ASSERT_NE(light_slot_get(3), nullptr);
    EXPECT_EQ(light_slot_get(3)->kind, kLightSpot);
    EXPECT_EQ(light_slot_get(3)->shadow, nullptr);
    ASSERT_NE(light_slot_get(7), nullptr);
    EXPECT_EQ(light_slot_get(7)->desc.color.r, 77);
    EXPECT_NE(fog_current(), nullptr);

    uint8_t mask[32];
    EXPECT_EQ(model_get_mask(kFirstScenery + 2, mask), 1);
    EXPECT_EQ(mask[0], 0x01);
    EXPECT_EQ(mask[3], 0x04);
    EXPECT_EQ(mask[4], 0x00);
    EXPECT_EQ(model_get_mask(kFirstScenery + 3, mask), 0) << "a zero word: no mask";
    Vec v;
    ASSERT_EQ(model_get_pos(kFirstScenery + 2, &v), 1);
    EXPECT_EQ(v.x, 10.0f);
    EXPECT_EQ(v.y, -20.0f);
    EXPECT_EQ(v.z, 30.0f);
    ASSERT_EQ(model_get_rot(kFirstScenery + 2, &v), 1);
    EXPECT_NEAR(v.x, kPi / 2, 1e-5);
    EXPECT_NEAR(v.z, -kPi, 1e-5);

    // The acting marker: shaded with the pulse, far above, hidden.
    battle_state().pulse = 96;
    battle_set_env(kDressArena, 0);
    EXPECT_EQ(fog_current(), nullptr) << "the day's fog type 0";
    EXPECT_EQ(shade_mode(39), 1);
    EXPECT_EQ(std::memcmp(model_slot(39)->shade_colour, "\x60\x60\x00\x80", 4), 0);
    EXPECT_EQ(model_is_visible(39), 0);
    ASSERT_EQ(model_get_pos(39, &v), 1);
    EXPECT_EQ(v.y, 100000.0f);
}

TEST_F(ArenaDressing, RowsTwentyAndTwentyOneAreShadedInArenasLikeFourteenSeventeenAndEighteen) {
    struct Case {
        int32_t arena;
        int32_t tod;
        uint8_t mode20;
        const char* colour20;
        uint8_t mode21;
        const char* colour21;
    } cases[] = {
        {17, 0, 4, "\0\0\0\0", 4, "\0\0\0\0"},
        {17, 1, 0, "\x1C\xFF\x2D\0", 0, "\0\x5F\xFF\0"},
        {17, 2, 2, "\xFF\0\0\0", 4, "\0\0\0\0"},
        {18, 1, 0, "\x1C\xFF\x2D\0", 4, "\0\0\0\0"},
        {18, 2, 2, "\xFF\0\0\0", 4, "\0\0\0\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arena " << c.arena << " tod " << c.tod);
        battle_set_env(c.arena, c.tod);
        EXPECT_EQ(shade_mode(20), c.mode20);
        EXPECT_EQ(std::memcmp(model_slot(20)->shade_colour, c.colour20, 4), 0);
        EXPECT_EQ(shade_mode(21), c.mode21);
        EXPECT_EQ(std::memcmp(model_slot(21)->shade_colour, c.colour21, 4), 0);
    }
    model_set_shade(20, 3, nullptr);
    battle_set_env(kDressArena, 1);
    EXPECT_EQ(shade_mode(20), 3) << "other arenas leave their rows' shading alone";
}

// A summoning moves the battle to its arena and lights it from the summon's own
// record, for side 1's summons (numbered 3..5) as for side 0's.
TEST_F(ArenaDressing, ASummoningOfEitherSideDressesItsNewArena) {
    for (const uint32_t mon : {1u, 4u}) {
        SCOPED_TRACE(mon);
        lights_init();
        ArenaDef& def = game_arena_defs[17];
        for (SceneEnv& env : def.env) env = {};
        def.env[1].light[0] = light_record(0x10, {42, 0, 0, 255});
        def.env[1].fog_type = 2;
        def.place[0].flags_e = 0x08;  // seen in environment record 1
        battle_state().arena = 17;
        battle_state().mon = mon;
        battle_set_summon_env();
        ASSERT_NE(light_slot_get(0), nullptr);
        EXPECT_EQ(light_slot_get(0)->desc.color.r, 42);
        EXPECT_NE(fog_current(), nullptr);
        EXPECT_EQ(model_is_visible(kFirstScenery), 1);
        EXPECT_EQ(shade_mode(21), 0) << "the arena's own shading for record 1";
    }
}

// The choice views frame a monster by the box of its size about its sphere's
// centre, seen here from 1,000 units down the z axis: the box widened by 5 in x and
// 8 in z, s = the larger of its width / 640 and height / 480, and the eye backs off
// to s * 633 plus the widened box's nearest z.
TEST_F(ArenaDressing, ChoiceViewFramesTheModelsBounds) {
    struct Case {
        int32_t id;
        Vec centre;
        uint16_t size[3];  // tenths
        Vec min, max;      // by hand: centre -/+ half the size
        float distance;    // by hand from those corners
    } cases[] = {
        // 210 wide by 50 high: the width rules; nearest z 10 + 8.
        {10, {0, 25, 0}, {2000, 500, 200}, {-100, 0, -10}, {100, 50, 10}, 210.0f / 640.0f * 633.0f + 18.0f},
        // 40 wide by 80 high: the height rules; nearest z 27 + 8.
        {10, {10, 40, -5}, {300, 800, 640}, {-5, 0, -37}, {25, 80, 27}, 80.0f / 480.0f * 633.0f + 35.0f},
        // A mod's new monster, past the disc's ids, is framed by its own size: 60 wide by
        // 120 high, the height rules; nearest z 15 + 8.
        {kMonsterDiscCount + 5, {0, 60, 0}, {600, 1200, 300}, {-30, 0, -15}, {30, 120, 15},
         120.0f / 480.0f * 633.0f + 23.0f},
    };
    game_arena_defs[kDressArena].cam_max = 5000.0f;
    battle_state().arena = kDressArena;
    const Vec target{0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "monster " << c.id << ", centre " << c.centre.x << " " << c.centre.y << " "
                                        << c.centre.z);
        put(0, 0, c.id);
        place_monster(0, 0, c.centre, c.size[0], c.size[1], c.size[2]);
        ModelBounds box;
        ASSERT_EQ(model_get_bounds(battle_unit_model(0, 0), &box), 1);
        EXPECT_FLOAT_EQ(box.min.x, c.min.x);
        EXPECT_FLOAT_EQ(box.min.y, c.min.y);
        EXPECT_FLOAT_EQ(box.min.z, c.min.z);
        EXPECT_FLOAT_EQ(box.max.x, c.max.x);
        EXPECT_FLOAT_EQ(box.max.y, c.max.y);
        EXPECT_FLOAT_EQ(box.max.z, c.max.z);
        Vec eye{0.0f, 0.0f, 1000.0f};
        battle_camera_fit(battle_mask_bit(0, 0), 0, &eye, &target, 0.0f);
        EXPECT_NEAR(eye.z, c.distance, 0.01f);
        EXPECT_NEAR(eye.x, 0.0f, 0.01f);
        EXPECT_NEAR(eye.y, 0.0f, 0.01f);
    }

    // A monster of the other group whose box (x -20..20, y 0..70, z 90..110) stands
    // across the line of sight lifts the eye 20 over its top.
    put(0, 0, 10);
    place_monster(0, 0, {0, 25, 0}, 2000, 500, 200);
    put(1, 0, 20);
    place_monster(1, 0, {0, 35, 100}, 400, 700, 200);
    Vec eye{50.0f, 0.0f, 1000.0f};  // off the z axis: the segment test divides by the line's x extent
    battle_camera_fit(battle_mask_bit(0, 0), battle_mask_bit(1, 0), &eye, &target, 0.0f);
    EXPECT_NEAR(eye.y, 90.0f, 0.01f);

    // Without a centre the row has no box.
    model_slot(battle_unit_model(0, 0))->state_flags &= ~kModelCentreValid;
    ModelBounds none;
    EXPECT_EQ(model_get_bounds(battle_unit_model(0, 0), &none), 0);
}


// Refitting the camera fits each camera point from its own view: the distances come
// out the same whatever the camera looked from before.
TEST_F(ArenaDressing, CameraResetFitsEachPointFromItsOwnView) {
    ArenaDef& d = game_arena_defs[kDressArena];
    d.cam_max = 1.0e6f;
    for (int32_t p = 0; p < kBattleCamPositions; ++p)
        for (int32_t k = 0; k < kBattleCamCursors; ++k) {
            d.cam_pos_a[p][k][0] = 30.0f * static_cast<float>(k);
            d.cam_pos_a[p][k][2] = 400.0f + 100.0f * static_cast<float>(p);
        }
    BattleState& b = battle_state();
    b.arena = kDressArena;
    b.cam_min_dist = 1.0f;
    b.cam_center = {0.0f, 0.0f, 0.0f};
    put(0, 0, 10);
    place_monster(0, 0, {0, 0, 0}, 100, 100, 100);  // a bounding sphere of radius 300 at the origin
    effect_camera_init();  // cameras in the memory the model layer has just been given
    ASSERT_EQ(effect_camera_select(0), 1);
    const Vec origin{0.0f, 0.0f, 0.0f};
    std::vector<float> first;
    for (const float from : {350.0f, 3000.0f}) {
        SCOPED_TRACE(from);
        const Vec eye{0.0f, 0.0f, from};
        effect_camera_set_view(0, &eye, &origin);
        Mtx view;
        ASSERT_EQ(effect_camera_slot_view_mtx(0, view), 1);  // the view as the last frame left it
        for (auto& position : b.cam_dist)
            for (float& dist : position) dist = 500.0f;
        battle_camera_reset();
        std::vector<float> dists;
        for (const auto& position : b.cam_dist) dists.insert(dists.end(), position, position + kBattleCamCursors);
        if (first.empty()) {
            first = dists;
            // The nearest point, 400 from the monster, is pushed back past its sphere.
            EXPECT_GT(dists[0], 1.0f + 20.0f);
        } else {
            for (size_t i = 0; i < dists.size(); ++i) EXPECT_NEAR(dists[i], first[i], 0.01f) << i;
        }
        Vec after;
        ASSERT_EQ(effect_camera_get_eye(0, &after), 1);
        EXPECT_FLOAT_EQ(after.z, from) << "the eye is put back";
    }
}

}  // namespace
}  // namespace battle_test
