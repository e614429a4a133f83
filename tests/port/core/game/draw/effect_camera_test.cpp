/*
 * Exercises the effect camera's slots through selection, picture shape and view positions. Each
 * test starts from reset memory and freshly initialised slots, so none begins with a slot
 * selected. Slots 0 and 1 exist, while -1 stands for the selected one, so calls on -1 give null or
 * 0 until a select succeeds.
 */
#include <gtest/gtest.h>

#include "port/core/src/game/draw/effect_camera.h"
#include "tests/support/sbl_heap.h"

namespace {

class EffectCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        effect_camera_init();
    }
    // A successful select also makes the slot's camera the current one, so it is ended here before
    // the next test.
    void TearDown() override { SBL_CObjEndCurrent(); }
};

TEST_F(EffectCameraTest, TheEffectCameraIsTheSelectedSlotAndNoneBeforeASelection) {
    EXPECT_EQ(effect_camera_get(-1), nullptr);
    EXPECT_EQ(effect_camera_slot_desc(-1), nullptr);
    ASSERT_NE(effect_camera_get(0), nullptr);
    ASSERT_NE(effect_camera_get(1), nullptr);
    // The first numbers past either end: -2 must be refused and not taken for the selected slot as
    // -1 is.
    for (int32_t slot : {2, -2}) {
        EXPECT_EQ(effect_camera_select(slot), 0);
        EXPECT_EQ(effect_camera_get(slot), nullptr);
    }
    EXPECT_EQ(effect_camera_select(1), 1);
    EXPECT_EQ(effect_camera_get(-1), effect_camera_get(1));
    EXPECT_EQ(SBL_CObjGetCurrent(), effect_camera_get(1));
    EXPECT_EQ(effect_camera_select(0), 1);
    EXPECT_EQ(effect_camera_get(-1), effect_camera_get(0));
    EXPECT_EQ(effect_camera_slot_desc(-1), effect_camera_slot_desc(0));
}

TEST_F(EffectCameraTest, BothSlotsGiveAFourToThreePictureWithA633PixelFocalLength) {
    struct Case {
        int32_t slot;
        float aspect, focal;
    };
    // Slot 5 cannot be selected, yet its aspect and focal length must still come back as usable
    // numbers.
    for (const Case& c : {Case{0, 4.0f / 3, 633.0f}, Case{1, 4.0f / 3, 633.0f}, Case{5, 4.0f / 3, 633.0f}}) {
        EXPECT_NEAR(effect_camera_aspect(c.slot), c.aspect, 1e-4f) << c.slot;
        EXPECT_NEAR(effect_camera_focal(c.slot), c.focal, 0.01f) << c.slot;
    }
}

TEST_F(EffectCameraTest, PositionsMoveAndFallBackToTheSlotsDefaults) {
    const Vec eye = {10, 20, 30}, interest = {1, 2, 3};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    Vec got{};
    ASSERT_EQ(effect_camera_get_eye(0, &got), 1);
    EXPECT_EQ(got.x, 10);
    EXPECT_EQ(got.z, 30);
    const Vec offset = {0, 0, -50};
    ASSERT_EQ(effect_camera_set_eye_offset(0, &offset), 1);  // eye = interest - offset
    effect_camera_get_eye(0, &got);
    EXPECT_EQ(got.x, 1);
    EXPECT_EQ(got.z, 53);
    // Works from the eye just moved to z 53: 53 + (-50) = 3, the interest's old z.
    ASSERT_EQ(effect_camera_set_interest_offset(0, &offset), 1);  // interest = eye + offset
    effect_camera_get_interest(0, &got);
    EXPECT_EQ(got.z, 3);

    ASSERT_EQ(effect_camera_set_view(0, nullptr, nullptr), 1);
    Vec direction{};
    EXPECT_FLOAT_EQ(effect_camera_get_eye_vector(0, &direction), 150.0f);  // (150, 15, 0) looking at (0, 15, 0)
    EXPECT_FLOAT_EQ(direction.x, -1.0f);
    EXPECT_EQ(effect_camera_get_eye(0, nullptr), 0);
    EXPECT_EQ(effect_camera_set_eye(-1, nullptr), 0) << "no slot selected: no effect camera";
}

}  // namespace
