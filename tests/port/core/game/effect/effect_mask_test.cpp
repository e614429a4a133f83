// A monster mask turned into its first monster's model: place, rotation,
// attachment points and timed copies.
#include <gtest/gtest.h>

#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_mask.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"

namespace {

// Drives the battle_mask calls, which take a set of monsters as bits and act on the model of the
// first one. The fixture loads two model rows and enters them in the battle's side tables, so a
// mask bit leads through side and slot to a row; the tests then compare the mask call's effect
// with what the row itself reports. The aim point test needs no models: it puts a recording
// callback in place and checks what that was asked.
constexpr int32_t kFirstRow = 4;   // side 0 slot 1
constexpr int32_t kSecondRow = 5;  // side 1 slot 2
// Side 1 slot 2 and side 0 slot 1: the second comes first.
constexpr MonsterMask kTwoMonsterMask = battle_mask_bit(1, 2) | battle_mask_bit(0, 1);

class EffectMask : public testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        model_layer_forget();
        // One file for each row, as each row loads into its own buffer: a second
        // parse of the same bytes would close the first row's archive.
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t row = i == 0 ? kFirstRow : kSecondRow;
            archives_[i] = model_scene_archive();
            ASSERT_EQ(model_slot_create(row), 1);
            ASSERT_EQ(model_slot_setup(row, archives_[i].data(), static_cast<uint32_t>(archives_[i].size())), 1);
            model_slot(row)->ready = 2;
            model_set_visible(row, 1);
        }
        // The side tables are battle state that outlives the test, so the old rows are kept here
        // for TearDown to put back.
        saved_[0] = battle_side(0).model_row[1];
        saved_[1] = battle_side(1).model_row[2];
        battle_side(0).model_row[1] = kFirstRow;
        battle_side(1).model_row[2] = kSecondRow;
    }
    void TearDown() override {
        battle_side(0).model_row[1] = saved_[0];
        battle_side(1).model_row[2] = saved_[1];
        model_layer_forget();  // the archives go with this test
    }
    // Setup is given pointers into these bytes, so they must stay in place until TearDown has made
    // the model layer forget the rows.
    std::vector<uint8_t> archives_[2];
    uint8_t saved_[2] = {};
};

TEST_F(EffectMask, TheFirstMonsterOfTheMaskIsTheOneActedOn) {
    const Vec rotation{0.5f, 1.0f, 1.5f};
    ASSERT_EQ(battle_mask_set_rot(kTwoMonsterMask, &rotation), 1);
    Vec got{};
    ASSERT_EQ(model_get_rot(kFirstRow, &got), 1);
    EXPECT_EQ(got.y, 1.0f);
    // The second row still reads 0, so the call turned one model and not each monster in the mask.
    ASSERT_EQ(model_get_rot(kSecondRow, &got), 1);
    EXPECT_EQ(got.y, 0.0f);
    ASSERT_EQ(battle_mask_get_rot(kTwoMonsterMask, &got), 1);
    EXPECT_EQ(got.z, 1.5f);
    ASSERT_EQ(battle_mask_set_rot(kTwoMonsterMask, nullptr), 1);
    battle_mask_get_rot(kTwoMonsterMask, &got);
    EXPECT_EQ(got.x, 0.0f) << "none sets no rotation";

    ASSERT_EQ(battle_mask_bind_point(kTwoMonsterMask, 3, 2), 1);
    EXPECT_EQ(battle_mask_point_position(kTwoMonsterMask, 3, &got), 0) << "not resolved before the model is posed";
    // Posing is what gives the bound joint a position: the same query answers 0 before this call
    // and 1 after it.
    model_animate(kFirstRow);
    ASSERT_EQ(battle_mask_point_position(kTwoMonsterMask, 3, &got), 1);
    EXPECT_EQ(got.y, 2.0f) << "joint 2 stands at y = 2";
    ASSERT_EQ(battle_mask_position(kTwoMonsterMask, &got), 1);
    EXPECT_EQ(got.x, 1.0f) << "the bounding sphere's centre is joint 1, at x = 1";
    EXPECT_EQ(battle_mask_model_copy_add(kTwoMonsterMask, 0, -1, nullptr, nullptr, nullptr, 0), 1);
}

TEST_F(EffectMask, EmptyMasksAndBadPointsAreRefused) {
    // The sevens are a marker: the three getters share this vector, so a write to x by one of them
    // would show in the check after them.
    Vec out{7, 7, 7};
    EXPECT_EQ(battle_mask_position(0, &out), 0);
    EXPECT_EQ(battle_mask_get_rot(0, &out), 0);
    EXPECT_EQ(battle_mask_point_position(0, 0, &out), 0);
    EXPECT_EQ(out.x, 7.0f) << "nothing written";
    EXPECT_EQ(battle_mask_set_rot(0, &out), 0);
    EXPECT_EQ(battle_mask_bind_point(0, 0, 1), 0);
    EXPECT_EQ(battle_mask_model_copy_add(0, 10, -1, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(battle_mask_bind_point(kTwoMonsterMask, 16, 3), 0);
    EXPECT_EQ(battle_mask_bind_point(kTwoMonsterMask, 0, 32767), 0);
    // The joint limit is inclusive: kEffectJointMax itself still binds, while 32767 above is
    // refused.
    EXPECT_EQ(battle_mask_bind_point(kTwoMonsterMask, 0, kEffectJointMax), 1);
    EXPECT_EQ(battle_mask_bind_point(battle_mask_bit(0, 0), 0, 1), 0) << "a monster without a model row";
}

}  // namespace

namespace {

// The aim point asks the battle's front point of the mask's first monster, facing
// back along the attack.
struct FrontCall {
    // Sides and slots count from 0, so -1 can only mean that the callback was not called.
    int32_t side = -1, slot = -1;
    Vec rotation{};
};
FrontCall g_front_call;

int recording_front_point(int32_t side, int32_t slot, const Vec* rotation, Vec* out) {
    // The rotation is copied by value, so the test can read it after the call has returned.
    g_front_call = FrontCall{side, slot, *rotation};
    *out = Vec{1.0f, 2.0f, 3.0f};
    return 1;
}

TEST(EffectMaskCenter, FacesBackAlongTheAttackFromTheFirstMonster) {
    effect_set_front_point_source(recording_front_point);
    battle_state().attack_dir = Vec{0.0f, 0.0f, 1.0f};
    Vec forward_angles;
    vec_to_euler(&battle_state().attack_dir, &forward_angles);

    Vec out{};
    EXPECT_EQ(battle_mask_center(kTwoMonsterMask, &out), 1);
    EXPECT_EQ(g_front_call.side, 0);
    EXPECT_EQ(g_front_call.slot, 1);
    // Half a turn is added to the yaw that vec_to_euler gives for the attack direction, so the
    // check holds whatever axis that function counts from.
    EXPECT_NEAR(g_front_call.rotation.y, forward_angles.y + 3.14159265f, 1e-5f);
    EXPECT_EQ(out.z, 3.0f);

    // Clears the first call's record, which would otherwise pass for a call made by the empty
    // mask.
    g_front_call = FrontCall{};
    Vec untouched{9.0f, 9.0f, 9.0f};
    battle_mask_center(0, &untouched);
    EXPECT_EQ(g_front_call.side, -1) << "an empty mask asks nothing";
    EXPECT_EQ(untouched.x, 9.0f) << "and writes nothing";
    effect_set_front_point_source(nullptr);
}

}  // namespace
