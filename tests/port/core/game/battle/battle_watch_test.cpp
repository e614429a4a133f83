// The attack movement's places: the monsters' home positions and front points.
#include "port/core/src/game/battle/battle_watch.h"

#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/battle/battle_turns.h"

#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/fade_layers.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"
#include "tests/support/model_fixture.h"

namespace battle_test {
namespace {

// Checks where battle monsters stand, how they lunge, turn and fade, and how a hit moves their
// flinch animation. The base fixture resets model memory and creates rows 0 to 5, one for each
// slot, with row = side * 3 + slot. Tests give a row a monster definition, call the battle
// function, then read the result back from the model slot or the output vector. The two derived
// fixtures also load a scene archive into the rows they animate or move, so their setup must run
// after the base setup.
class WatchTest : public BattleRulesTest {
protected:
    void SetUp() override {
        BattleRulesTest::SetUp();
        model_test_memory();
        model_layer_forget();
        for (int32_t row = 0; row < 6; ++row) ASSERT_EQ(model_slot_create(row), 1);
    }
    // The row of the side's slot shows monster id, `size` in tenths of map units.
    static void show(int32_t side, int32_t slot, int32_t id, uint16_t width, uint16_t height, uint16_t depth) {
        MonsterDef& d = game_monster_defs[id];
        // Clearing the whole definition first keeps sizes left by an earlier test out of this one.
        d = {};
        d.size_x = width;
        d.size_y = height;
        d.size_z = depth;
        monster_flags[id] |= kMonsterHasDef;
        model_slot(side * 3 + slot)->monster = static_cast<int16_t>(id);
    }
};

TEST_F(WatchTest, HomePositionsStandBesideTheLead) {
    struct Case {
        int32_t side;
        int32_t slot;
        Vec home;
    };
    // Side 0: only slot 0 shows a monster, 60 wide and 100 deep; side 1: slots 0 and 2 (40 wide, 20 deep).
    show(0, 0, 1, 60, 0, 100);
    show(1, 0, 2, 60, 0, 100);
    show(1, 2, 3, 40, 0, 20);
    // Each front stands 40 from the middle, so z is 40 plus half the depth: 100 tenths give 40 + 5
    // = 45, and 20 tenths give 41. A neighbour's x is the two half widths added, 3 + 2 = 5 for
    // side 1's slot 2. A slot with no monster counts as 10 for both halves, hence 3 + 10 = 13 and
    // 40 + 10 = 50. Side 1 mirrors the signs of x and z.
    const Case cases[] = {
        {0, 0, {0.0f, 0.0f, 45.0f}},   {0, 1, {13.0f, 0.0f, 50.0f}},   {0, 2, {-13.0f, 0.0f, 50.0f}},
        {1, 0, {-0.0f, 0.0f, -45.0f}}, {1, 1, {-13.0f, 0.0f, -50.0f}}, {1, 2, {5.0f, 0.0f, -41.0f}},
    };
    for (const Case& c : cases) {
        Vec home;
        ASSERT_EQ(battle_home_position(c.side, c.slot, &home), 1);
        EXPECT_FLOAT_EQ(home.x, c.home.x) << c.side << "/" << c.slot;
        EXPECT_FLOAT_EQ(home.y, c.home.y);
        EXPECT_FLOAT_EQ(home.z, c.home.z) << c.side << "/" << c.slot;
    }
    Vec unused;
    // Sides run from 0 to 1 and slots from 0 to 2; the first value past either range is answered
    // with 0.
    EXPECT_EQ(battle_home_position(2, 0, &unused), 0);
    EXPECT_EQ(battle_home_position(0, 3, &unused), 0);
}

TEST_F(WatchTest, FrontPointLiesHalfTheMonsterAheadOfHome) {
    show(0, 0, 1, 60, 80, 100);
    const Vec none = {0.0f, 0.0f, 0.0f};
    Vec front;
    ASSERT_EQ(battle_front_point(0, 0, &none, &front), 1);
    EXPECT_FLOAT_EQ(front.x, 0.0f);
    // Half the height: 80 tenths are 8 units, so the point lies at 4.
    EXPECT_FLOAT_EQ(front.y, 4.0f);
    EXPECT_FLOAT_EQ(front.z, 45.0f + 5.0f);
    // With no rotation ahead means +z; a half turn points the same 5 units toward -z, giving 40.
    const Vec half_turn = {0.0f, kPi, 0.0f};
    ASSERT_EQ(battle_front_point(0, 0, &half_turn, &front), 1);
    EXPECT_NEAR(front.z, 45.0f - 5.0f, 1e-4f);
    EXPECT_EQ(battle_front_point(0, 1, &none, &front), 0);  // no monster shown there
}

class HitReactionTest : public WatchTest {
protected:
    static constexpr int32_t kRow = 3;  // side 1, slot 0
    void SetUp() override {
        WatchTest::SetUp();
        put(1, 0, 2);
        archive_ = model_scene_archive(10.0f, 3);
        ModelSlot* s = model_slot(kRow);
        s->model_id = 77;
        s->monster = 0;
        ASSERT_EQ(model_slot_setup(kRow, archive_.data(), static_cast<uint32_t>(archive_.size())), 1);
        // The ready field takes the row's own number, not a plain 1.
        s->ready = kRow;
    }
    // The flinch (animation 2) playing forward at frame f.
    static void flinching_at(float f) {
        ASSERT_EQ(model_anim_set(kRow, 2), 1);
        model_anim_set_dir(kRow, 1);
        model_anim_seek(kRow, f);
    }
    // A member, so the bytes outlive the setup call that is given their address.
    std::vector<uint8_t> archive_;
};

TEST_F(HitReactionTest, AHitStartsTheFlinch) {
    ASSERT_EQ(model_anim_set(kRow, 0), 1);
    battle_apply_effect_hit(1, 0, 1);
    EXPECT_EQ(model_anim_get(kRow, 0), 2);
}

TEST_F(HitReactionTest, AHeldHitSetsTheFlinchBack) {
    struct Case {
        float frame;
        std::initializer_list<Roll> rolls;  // the draw of a roll of 5, when one is made
        float after;
    };
    // Frame 15 depends on the draw: 0 sets the flinch back two frames, 1 to 4 leave it alone.
    // Frame 16 goes back two without drawing, and frame 10 stays put without drawing.
    const Case cases[] = {
        {15.0f, {roll(5, 0)}, 13.0f},
        {15.0f, {{5, 1, 4}}, 15.0f},
        {16.0f, {}, 14.0f},
        {10.0f, {}, 10.0f},
    };
    for (const Case& c : cases) {
        flinching_at(c.frame);
        // Seeded after the flinch is in place, so the hit makes the first draw from this state.
        if (c.rolls.size() != 0) SBL_RandState = state_for_rolls(c.rolls);
        const uint32_t before = SBL_RandState;
        battle_apply_effect_hit(1, 0, 3);
        EXPECT_FLOAT_EQ(model_anim_frame(kRow), c.after) << c.frame;
        if (c.rolls.size() == 0) {
            EXPECT_EQ(SBL_RandState, before) << "no roll at frame " << c.frame;
        }
    }
}

TEST_F(HitReactionTest, TheEndOfAHitOnlyActsOnAFlinch) {
    // Animation 1 is not the flinch, so the ending hit must leave it playing.
    ASSERT_EQ(model_anim_set(kRow, 1), 1);
    battle_apply_effect_hit(1, 0, 4);
    EXPECT_EQ(model_anim_get(kRow, 0), 1);
}

// Two loaded monsters face each other: side 0's at z = 45 facing -z, side 1's at z = -45.
class LungeTest : public WatchTest {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        for (const int32_t side : {0, 1}) {
            put(side, 0, side + 1);
            archive_[side] = model_scene_archive(10.0f, 2);
            const int32_t row = side * 3;
            ASSERT_EQ(model_slot_setup(row, archive_[side].data(), static_cast<uint32_t>(archive_[side].size())), 1);
            model_slot(row)->ready = static_cast<int16_t>(row);
            show(side, 0, side + 1, 60, 80, 100);
        }
        // Side 0 needs the half turn to face side 1, since an unrotated model looks along +z. Side
        // 1 already does.
        const Vec facing = {0.0f, kPi, 0.0f};
        model_set_rot(0, &facing);
        battle_state().attack_dir = {0.0f, 0.0f, -1.0f};
    }
    std::vector<uint8_t> archive_[2];
};

TEST_F(LungeTest, TheLungeStopsFortyShortOfTheTargetsFront) {
    // Fronts at z = 40 and z = -40: the attacker moves (80 - 40) x x toward the target.
    struct Case {
        float x;
        float z;
    };
    // At x = 0.5 the attacker has covered 20 of its 40 units, 45 - 20 = 25. At x = 1 it stands at
    // z = 5 with its front at 0, which is 40 from the target's front at -40.
    for (const Case& c : {Case{0.0f, 45.0f}, Case{0.5f, 25.0f}, Case{1.0f, 5.0f}}) {
        battle_lunge_move(0, 0, 1, 0, c.x);
        Vec pos;
        ASSERT_EQ(model_get_pos(0, &pos), 1);
        EXPECT_NEAR(pos.x, 0.0f, 1e-4f);
        EXPECT_NEAR(pos.z, c.z, 1e-3f) << c.x;
    }
}

TEST_F(LungeTest, TurningTowardTheTargetRunsFromTheRestFacing) {
    battle_state().attack_dir = {1.0f, 0.0f, 0.0f};
    Vec rest;
    // The rest facing of side 0 looks straight across at side 1, whatever attack_dir holds. Both
    // expected angles come from vec_to_euler, so the test does not depend on its angle convention.
    const Vec rest_dir = {0.0f, 0.0f, -1.0f};
    vec_to_euler(&rest_dir, &rest);
    Vec facing;
    const Vec dir = {1.0f, 0.0f, 0.0f};
    vec_to_euler(&dir, &facing);
    Vec rot;
    battle_turn_toward(0, 0, 0.0f);
    ASSERT_EQ(model_get_rot(0, &rot), 1);
    EXPECT_EQ(rot.y, rest.y);
    battle_turn_toward(0, 0, 1.0f);
    ASSERT_EQ(model_get_rot(0, &rot), 1);
    EXPECT_FLOAT_EQ(rot.y, facing.y);
}

TEST_F(LungeTest, OnlyOneMonsterFadesAFrame) {
    fade_init();  // a screen fade holds the monsters' fades
    for (const int32_t side : {0, 1}) {
        // Both monsters are out of hit points from the first frame, so the second one's wait comes
        // from the fade order alone.
        stats(side, 0).hp_now = 0;
        model_set_visible(side * 3, 1);
        model_set_alpha(side * 3, 128);
    }
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    // Two fades of 16 frames need 32 steps; alpha falls by 128 / 16 = 8 a step.
    for (int32_t f = 0; f < 34; ++f) {
        battle_monsters_fade_step();
        first.push_back(model_get_alpha(0));
        second.push_back(model_get_alpha(3));
    }
    // 16 frames from 128 each, one after the other.
    EXPECT_EQ(first[0], 120);
    EXPECT_EQ(first[15], 0);
    // The second monster is still untouched on the frame where the first reaches 0, and starts on
    // the next.
    EXPECT_EQ(second[15], 128);
    EXPECT_EQ(second[16], 120);
    EXPECT_EQ(second[31], 0);
}

}  // namespace
}  // namespace battle_test
