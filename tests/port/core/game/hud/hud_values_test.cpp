// The HUD's value helpers: bits, sliding values, placement tests, projection,
// card icons and the button sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/hud/hud_values.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/sbl_heap.h"

namespace {

// Pins down the small calculations behind the HUD with exact inputs and results. Many of the
// helpers write through a pointer and report progress in their return value, so the tests check
// both, and often call again to see what happens after arrival. Most need no setup; the projection
// tests need a current camera, the card icons read the global skill table, and the button sequence
// reads pad frames that the test feeds in.
TEST(HudValues, BitsToggleAndClamp) {
    EXPECT_EQ(bit_get(0x80000000u, 31), 1);
    EXPECT_EQ(bit_get(1, 32), 1);  // the bit number is taken mod 32
    EXPECT_EQ(bit_get(2, 0), 0);
    EXPECT_EQ(hud_toggle01(0), 1);
    EXPECT_EQ(hud_toggle01(1), 0);
    // Only 0 and 1 are swapped; another value comes back unchanged.
    EXPECT_EQ(hud_toggle01(7), 7);
    // The input is limited to 426 through 466 before 442 is added: 0 becomes 868, 440 becomes 882
    // and 900 becomes 908.
    EXPECT_EQ(hud_clamp_offset(0), 426 + 442);
    EXPECT_EQ(hud_clamp_offset(440), 440 + 442);
    EXPECT_EQ(hud_clamp_offset(900), 466 + 442);
}

TEST(HudValues, StepsStopAtTheirLimitAndSayWhenTheyArrive) {
    // The moving result is 0 once a step is cut short at the limit, as in 5 - 8 or 120 + 12. A
    // downward step that lands exactly, 8 - 8, still returns 1; the 0 comes on the following call.
    struct Case {
        int32_t from, limit, step, to, moving;
        bool up;
    } cases[] = {
        {5, 0, 8, 0, 0, false}, {16, 0, 8, 8, 1, false}, {8, 0, 8, 0, 1, false}, {0, 0, 8, 0, 0, false},
        {120, 128, 12, 128, 0, true}, {100, 128, 12, 112, 1, true}, {128, 128, 12, 128, 0, true},
    };
    // The same row runs through the integer, byte and float versions, so they have to agree. For
    // the byte version 5 - 8 must stop at 0 and not wrap to 253.
    for (const Case& c : cases) {
        int32_t s = c.from;
        uint8_t u = static_cast<uint8_t>(c.from);
        float f = static_cast<float>(c.from);
        const auto u8 = [&](uint8_t v) { return static_cast<uint8_t>(v); };
        if (c.up) {
            EXPECT_EQ(hud_step_up_s32(&s, c.limit, c.step), c.moving) << c.from;
            EXPECT_EQ(hud_step_up_u8(&u, u8(c.limit), u8(c.step)), c.moving) << c.from;
            EXPECT_EQ(hud_step_up_f32(&f, float(c.limit), float(c.step)), c.moving) << c.from;
        } else {
            EXPECT_EQ(hud_step_down_s32(&s, c.limit, c.step), c.moving) << c.from;
            EXPECT_EQ(hud_step_down_u8(&u, u8(c.limit), u8(c.step)), c.moving) << c.from;
            EXPECT_EQ(hud_step_down_f32(&f, float(c.limit), float(c.step)), c.moving) << c.from;
        }
        EXPECT_EQ(s, c.to);
        EXPECT_EQ(u, c.to);
        EXPECT_EQ(f, float(c.to));
    }
    float f = 0.95f;
    EXPECT_EQ(hud_step_up_f32(&f, 1.0f, 0.1f), 0);
    EXPECT_EQ(f, 1.0f);
    // 250 + 12 is 262, which would be 6 if it were cut to a byte before the comparison.
    uint8_t u = 250;
    EXPECT_EQ(hud_step_up_u8(&u, 255, 12), 0);  // compared widened: no wrap past 255
    EXPECT_EQ(u, 255);
}

TEST(HudValues, AVectorReachesItsTargetOnTheLastFrame) {
    Vec v{0, 0, 0};
    const Vec target{3, -6, 9};
    int32_t frames = 3;
    // The call that lands on the target still returns 1; only the next one, with the frames used
    // up, returns 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hud_vec3_step(&v, &target, &frames), 1);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, -6);
    EXPECT_FLOAT_EQ(v.z, 9);
    EXPECT_EQ(hud_vec3_step(&v, &target, &frames), 0);
}

TEST(HudValues, GroundPlaneTests) {
    const Vec a{0, 50, 0}, b{30, 0, 40};
    EXPECT_FLOAT_EQ(hud_distance3(&a, &b), std::sqrt(30.f * 30 + 50 * 50 + 40 * 40));
    Vec mid;
    hud_midpoint(&a, &b, &mid);
    EXPECT_FLOAT_EQ(mid.x, 15);
    EXPECT_FLOAT_EQ(mid.y, 25);
    // The points are 50 apart on the ground but about 70.7 in space, so radii adding up to 50.5
    // overlap only because height is ignored. A sum of exactly 50 merely touches and does not
    // count.
    EXPECT_EQ(hud_circles_overlap(&a, &b, 20, 30.5f), 1);  // horizontal distance 50
    EXPECT_EQ(hud_circles_overlap(&a, &b, 20, 30), 0);
    Vec out{7, 7, 7};
    // The ground direction from b to a is (-0.6, -0.8), so ten units lead from (30, 40) to (24,
    // 32). Height is not written, so y keeps its 7.
    hud_point_toward(&a, &b, &out, 10);  // from b, 10 units toward a
    EXPECT_FLOAT_EQ(out.x, 24);
    EXPECT_FLOAT_EQ(out.z, 32);
    EXPECT_FLOAT_EQ(out.y, 7);
    const Vec above{30, 90, 40};
    out = Vec{7, 7, 7};
    hud_point_toward(&above, &b, &out, 10);  // same x and z: unchanged
    EXPECT_FLOAT_EQ(out.x, 7);
}

TEST(HudValues, CardIconsFollowTheSkillsCategory) {
    for (SkillDef& skill : game_skill_defs) skill = SkillDef{};
    const int32_t icons[11] = {54, 65, 65, 65, 66, 67, 67, 67, 67, 67, 65};
    for (int32_t category = 0; category <= 10; ++category) {
        // The high four bits are filled to show that only the low four select the icon.
        game_skill_defs[3].category_target = static_cast<uint8_t>(0x50 | category);
        EXPECT_EQ(hud_card_icon(3), icons[category]) << category;
    }
    // Card 61 gets 65, not the 54 that category 0 gives.
    EXPECT_EQ(hud_card_icon(61), 65);
}

TEST(HudValues, TheSequenceNeedsTenExactPressesInOrder) {
    test_support::GamePadFrames pads;
    const uint16_t up = 0x8, down = 0x4, left = 0x1, right = 0x2, a = 0x100, b = 0x200;
    const uint16_t presses[10] = {up, up, down, down, left, right, left, right, b, a};
    HudButtonSequence seq{0};
    for (int i = 0; i < 10; ++i) {
        pads.frame(presses[i]);
        EXPECT_EQ(hud_button_sequence(&seq), i == 9 ? 1 : 0) << i;
        // Releasing the buttons between steps lets the repeated up and down count as separate
        // presses.
        pads.frame(0);
        EXPECT_EQ(hud_button_sequence(&seq), i == 9 ? 1 : 0) << i;  // no press: the state holds
    }
    EXPECT_EQ(seq.state, kHudSequenceDone);
    // A press after completion clears the finished state, and this up is not taken as the first
    // step of a new round.
    pads.frame(up);
    EXPECT_EQ(hud_button_sequence(&seq), 0);
    EXPECT_EQ(seq.state, 0);
    pads.frame(0);
    pads.frame(up);
    hud_button_sequence(&seq);
    pads.frame(0);
    pads.frame(up | a);  // two buttons at once are no step of the sequence
    hud_button_sequence(&seq);
    EXPECT_EQ(seq.state, 0);
}

class HudProjection : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        effect_camera_init();
        const Vec eye{0, 0, 100}, interest{0, 0, 0};
        effect_camera_set_view(0, &eye, &interest);
        effect_camera_select(0);
    }
    // Ends the current camera that SetUp selected, so it does not stay current into the next test.
    void TearDown() override { SBL_CObjEndCurrent(); }
};

TEST_F(HudProjection, PointsInFrontScaleOntoTheScreenPlaneAndPointsBehindLeaveIt) {
    const Vec front{10, 20, 0};
    Vec out{};
    // The result is the depth in front of the eye. At depth 100 the coordinates scale by 633 /
    // 100, so 10 becomes 63.3 and 20 becomes 126.6.
    EXPECT_NEAR(hud_project_point(&front, &out), 100, 1e-3);
    EXPECT_NEAR(out.x, 63.3f, 1e-3);
    EXPECT_NEAR(out.y, 126.6f, 1e-3);
    const Vec behind{10, 20, 200};
    EXPECT_NEAR(hud_project_point(&behind, &out), -100, 1e-3);
    EXPECT_EQ(out.x, kHudBehindCamera);  // not mirrored onto the screen
    EXPECT_EQ(out.y, kHudBehindCamera);
}

// In the third case the near face point lies at x 50, which projects to about 316, just inside the
// half width of 320. Unlike the point projection, points behind the camera are not moved away
// here.
TEST_F(HudProjection, ACubeIsOnScreenByAnyFacePointProjectedAsItIs) {
    // The camera stands at z 100 looking down -z.
    struct Case {
        Vec centre;
        float r;
        int on;
    } cases[] = {
        {{0, 0, 0}, 10, 1},
        {{1000, 0, 0}, 10, 0},
        {{1000, 0, 0}, 950, 1},  // the x - r face point comes into view
        {{0, 0, 300}, 10, 1},    // behind the camera: its mirrored image lies on the screen
        {{1000, 0, 300}, 10, 0}, // behind and mirrored off the screen
        {{0, 900, -100}, 10, 0},  // in front, above the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(hud_cube_on_screen(&c.centre, c.r), c.on) << c.centre.x << " " << c.centre.z << " " << c.r;
}

TEST(HudValues, TheTransformStartsAtIdentityPlacement) {
    HudTransform t;
    // Values other than the defaults are stored first, to tell what the init writes from what it
    // leaves alone.
    t.matrix[0][0] = 5;
    t.scale = Vec{2, 2, 2};
    hud_transform_init(&t);
    EXPECT_EQ(t.scale.x, 1);
    EXPECT_EQ(t.rotation.y, 0);
    EXPECT_EQ(t.translation.z, 0);
    EXPECT_EQ(t.matrix[0][0], 5);  // the matrix is left as it was
    float uv[16][2];
    hud_uv_template(uv);
    EXPECT_FLOAT_EQ(uv[5][0], 0.7f);
    EXPECT_FLOAT_EQ(uv[9][1], 1.0f);
}

}  // namespace
