// The effect camera's stack with the light slots, the model camera's absence,
// the battle's timed camera moves, the camera's facing rotation and the
// projection the fog reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/cobj.h"
#include "game/sbl/fog.h"
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_camera_moves.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_state.h"
#include "tests/support/model_camera_row.h"
#include "tests/support/model_fixture.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

constexpr GXColor kAmbient{0x40, 0x48, 0x50, 0xFF};
constexpr GXColor kPointColour{0xFF, 0xF0, 0xE0, 0xFF};
constexpr SblVec kPointPosition{672, 272, -934};
constexpr SBL_LightPointDesc kPointDesc{0.01f, 0.01f, 2};

void expect_vec(const Vec& got, const Vec& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

class EffectCameraStack : public testing::Test {
protected:
    void SetUp() override {
        model_test_memory_anew();
        effect_camera_init();
        effect_runtime_init();
        game_set_frames_elapsed(2);
    }
    void TearDown() override {
        for (int32_t depth = effect_camera_stack_depth(); depth > 0; --depth) effect_camera_pop();
        for (int32_t i = 0; i < kLightSlots; ++i) light_slot_clear(i);
        SBL_CObjEndCurrent();
    }
};

TEST_F(EffectCameraStack, PushThenPopRestoresTheViewAndEveryLightSlot) {
    ASSERT_EQ(effect_camera_select(0), 1);
    for (int32_t i = 0; i < kLightSlots; ++i) light_slot_clear(i);
    light_set_ambient(0, 4, &kAmbient);
    light_set_point(2, 12, &kPointColour, &kPointPosition, &kPointDesc);
    Vec eye0, interest0;
    effect_camera_get_eye(0, &eye0);
    effect_camera_get_interest(0, &interest0);
    EXPECT_EQ(effect_camera_get(-1), effect_camera_get(0));

    const Vec eye{10, 20, 30}, interest{1, 2, 3};
    const uint16_t scissor[4] = {10, 300, 20, 200};
    const int16_t viewport[4] = {5, 305, 15, 215};
    ASSERT_EQ(effect_camera_push(&eye, &interest, scissor, viewport), 1);
    EXPECT_EQ(effect_camera_stack_depth(), 1);
    EXPECT_EQ(effect_camera_get(-1), SBL_CObjGetCurrent());
    Vec got;
    effect_camera_get_eye(0, &got);
    expect_vec(got, eye, "pushed eye");
    float port[4];
    SBL_CObjGetViewport(effect_camera_get(0), port);
    EXPECT_EQ(port[1], 305.0f);

    // The effect changes the lights: one gone, one added in a slot that was empty.
    light_slot_clear(0);
    light_set_ambient(5, 4, &kAmbient);
    ASSERT_EQ(effect_camera_pop(), 1);
    effect_camera_get_eye(0, &got);
    expect_vec(got, eye0, "eye");
    effect_camera_get_interest(0, &got);
    expect_vec(got, interest0, "interest");
    uint16_t sc[4];
    SBL_CObjGetScissor(effect_camera_get(0), sc);
    EXPECT_EQ(sc[1], 640);
    EXPECT_EQ(sc[3], 480);
    SBL_CObjGetViewport(effect_camera_get(0), port);
    EXPECT_EQ(port[1], 640.0f);
    ASSERT_NE(light_slot_get(0), nullptr);
    EXPECT_EQ(light_slot_get(0)->kind, kLightAmbient);
    ASSERT_NE(light_slot_get(2), nullptr);
    EXPECT_EQ(light_slot_get(2)->kind, kLightPoint);
    EXPECT_EQ(light_slot_get(2)->position_desc.pos.x, kPointPosition.x);
    EXPECT_EQ(light_slot_get(5), nullptr) << "a slot empty at the push is empty again";
}

// The view moves and comes back whatever the lights; each answer says whether
// any light is in the set.
TEST_F(EffectCameraStack, APopWithNoLightAnswersZeroYetBothMoveTheView) {
    ASSERT_EQ(effect_camera_select(0), 1);
    for (int32_t i = 0; i < kLightSlots; ++i) light_slot_clear(i);
    Vec eye0;
    effect_camera_get_eye(0, &eye0);
    const Vec eye{10, 20, 30};
    EXPECT_EQ(effect_camera_push(&eye, nullptr, nullptr, nullptr), 1) << "the caller pops only on 1";
    EXPECT_EQ(effect_camera_stack_depth(), 1);
    Vec got;
    effect_camera_get_eye(0, &got);
    expect_vec(got, eye, "pushed eye");
    EXPECT_EQ(effect_camera_pop(), 0);
    EXPECT_EQ(effect_camera_stack_depth(), 0);
    effect_camera_get_eye(0, &got);
    expect_vec(got, eye0, "eye");

    light_set_ambient(3, 4, &kAmbient);
    ASSERT_EQ(effect_camera_push(&eye, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(effect_camera_pop(), 1);
}

TEST_F(EffectCameraStack, TheStackHoldsFourAndRefusesTheRest) {
    EXPECT_EQ(effect_camera_pop(), 0) << "no current camera";
    ASSERT_EQ(effect_camera_select(0), 1);
    EXPECT_EQ(effect_camera_pop(), 0) << "empty stack";
    const Vec eyes[5] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(effect_camera_push(&eyes[i], nullptr, nullptr, nullptr), 1) << i;
    EXPECT_EQ(effect_camera_push(&eyes[4], nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(effect_camera_stack_depth(), 4);
    Vec got;
    effect_camera_get_eye(0, &got);
    expect_vec(got, eyes[3], "a refused push changes nothing");
    for (int32_t i = 3; i >= 1; --i) {
        ASSERT_EQ(effect_camera_pop(), 1);
        effect_camera_get_eye(0, &got);
        expect_vec(got, eyes[i - 1], "popped");
    }
}

TEST_F(EffectCameraStack, WithoutAModelCameraSlotMinusOneIsTheSelectedSlot) {
    EXPECT_EQ(effect_camera_get(-1), nullptr) << "no slot selected yet";
    EXPECT_EQ(effect_model_camera_start(3, 0, 0.0f, 1.0f), 0) << "an empty row has no camera";
    EXPECT_EQ(effect_model_camera_active(), 0);
    EXPECT_EQ(effect_model_camera_release(), 0);
    EXPECT_EQ(effect_model_camera_update(), 0);
    ASSERT_EQ(effect_camera_select(1), 1);
    EXPECT_EQ(effect_camera_get(-1), effect_camera_get(1));
}

TEST_F(EffectCameraStack, AModelCameraIsTheEffectCameraUntilItsAnimationEnds) {
    constexpr int32_t kRow = 6;
    test_support::ModelCameraRow model;
    ASSERT_TRUE(model.load(kRow));
    ASSERT_EQ(effect_camera_select(0), 1);
    ASSERT_EQ(effect_model_camera_start(kRow, 9, 0.0f, 1.0f), 1);
    EXPECT_EQ(effect_model_camera_row(), kRow);
    SBL_CObj* camera = model_camera_get(kRow);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(effect_camera_get(-1), camera);

    // Each frame the camera follows its model and becomes current.
    const Vec position{100, 0, 0};
    model_set_pos(kRow, &position);
    ASSERT_EQ(effect_model_camera_update(), 1);
    EXPECT_EQ(SBL_CObjGetCurrent(), camera);
    Vec seen;
    const Vec model_origin{100, 0, 0};
    mtx_mult_vec(camera->view_mtx, &model_origin, &seen);
    expect_vec(seen, {0, 0, -10}, "the model's origin, ten units in front of the camera");

    // A push moves the current camera, the model's, and slot -1 is that camera.
    const Vec eye{5, 5, 5};
    ASSERT_EQ(effect_camera_push(&eye, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(effect_camera_get(-1), camera);
    Vec got;
    SBL_CObjGetEyePosition(camera, &got);
    expect_vec(got, eye, "pushed onto the model camera");
    ASSERT_EQ(effect_camera_pop(), 1);

    // An animation at its end frame releases the camera on the next update.
    SBL_AObj* anim = SBL_AObjAlloc();
    ASSERT_NE(anim, nullptr);
    anim->frame = 20.0f;
    anim->end_frame = 20.0f;
    camera->aobj = anim;
    EXPECT_EQ(effect_model_camera_update(), 1);
    EXPECT_EQ(effect_model_camera_active(), 0);
    EXPECT_EQ(effect_camera_get(-1), effect_camera_get(0));
    EXPECT_EQ(effect_model_camera_release(), 0);
    // Released in the middle of a pass, the camera is still the current one: its
    // object must outlive the release, only its animation is gone.
    EXPECT_EQ(SBL_CObjGetCurrent(), camera);
    EXPECT_EQ(model_camera_get(kRow), camera);
    EXPECT_EQ(camera->aobj, nullptr);
}

// The camera's animation carries a path for its eye or its interest: starting
// the model camera starts that path too, and each update moves the point along
// it at the rate of the last frame's retraces, one path frame per two: at four
// retraces, two frames an update, twice the rate the start gave it. The rate
// goes to every animation of the camera, not only to the camera's own.
TEST_F(EffectCameraStack, AModelCamerasEyeAndInterestFollowTheirPaths) {
    struct Case {
        const char* what;
        bool on_eye;
    };
    for (const Case& c : {Case{"eye", true}, Case{"interest", false}}) {
        SCOPED_TRACE(c.what);
        // Each case on a fresh heap, rows and cameras.
        SBL_CObjEndCurrent();
        SetUp();
        game_set_frames_elapsed(4);
        constexpr int32_t kRow = 8;
        // x from 0 to 10 over ten frames, low byte first.
        uint8_t keys[] = {0x12, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10};
        const float from = 0.0f, to = 10.0f;
        std::memcpy(keys + 1, &from, 4);
        std::memcpy(keys + 6, &to, 4);
        constexpr uint8_t kPositionX = 5;
        SBL_FObjDesc curve{nullptr, sizeof(keys), 0.0f, kPositionX, 0, 0, 0, keys};
        SBL_AObjDesc path{0, 20.0f, &curve, nullptr};
        SBL_WObjAnim point_anim{&path, nullptr};
        SBL_CameraAnim anim{nullptr, c.on_eye ? &point_anim : nullptr, c.on_eye ? nullptr : &point_anim};
        test_support::ModelCameraRow model;
        model.anims[0] = &anim;
        ASSERT_TRUE(model.load(kRow));
        ASSERT_EQ(effect_camera_select(0), 1);
        ASSERT_EQ(effect_model_camera_start(kRow, 0, 0.0f, 1.0f), 1);
        SBL_CObj* camera = model_camera_get(kRow);
        ASSERT_NE(camera, nullptr);
        SBL_WObj* point = c.on_eye ? camera->eyepos : camera->interest;
        ASSERT_NE(point->aobj, nullptr);
        EXPECT_FALSE(point->aobj->flags & AOBJ_STOPPED);

        std::vector<float> xs;
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(effect_model_camera_update(), 1);
            Vec at;
            if (c.on_eye)
                SBL_CObjGetEyePosition(camera, &at);
            else
                SBL_CObjGetInterest(camera, &at);
            xs.push_back(at.x);
        }
        EXPECT_EQ(xs, (std::vector<float>{0, 2, 4, 6}));
        if (c.on_eye) {
            // The view is built from the moved eye: that point is the view's origin.
            Vec seen;
            const Vec moved_eye{6, 0, 10};
            mtx_mult_vec(camera->view_mtx, &moved_eye, &seen);
            expect_vec(seen, {0, 0, 0}, "the eye after three updates");
        }
        effect_model_camera_release();
    }
}

// A model's own camera is a perspective one: its aspect is the stored one and
// its focal length 240 / tan(fov / 2), which the modules size their sprites by.
TEST_F(EffectCameraStack, APerspectiveModelCameraGivesItsAspectAndFocalLength) {
    constexpr int32_t kRow = 7;
    test_support::ModelCameraRow model;
    ASSERT_TRUE(model.load(kRow));
    model.desc.frustum = {60.0f, 1.5f, 0, 0};  // field of view in degrees, aspect
    ASSERT_EQ(effect_camera_select(0), 1);
    ASSERT_EQ(effect_model_camera_start(kRow, 9, 0.0f, 1.0f), 1);
    EXPECT_FLOAT_EQ(effect_camera_aspect(-1), 1.5f);
    EXPECT_NEAR(effect_camera_focal(-1), 415.692f, 0.01f);
    EXPECT_NEAR(effect_camera_focal(0), 633.0f, 0.01f) << "slot 0 stays the frustum camera";
    effect_model_camera_release();
}

TEST_F(EffectCameraStack, TimedMovesEaseSlotZerosInterestAndEyeOffset) {
    const Vec eye{150, 15, 0}, interest{0, 15, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    const int32_t step = static_cast<int32_t>(game_frames_elapsed());
    const Vec target{0, 15, 100};
    ASSERT_EQ(effect_camera_move_start(0, 0, kCameraMoveInterest, 4 * step, &target), 1);
    const Vec offset{-300, 0, 0};  // eye = interest - offset
    ASSERT_EQ(effect_camera_move_start(0, 1, kCameraMoveEyeOffset, 4 * step, &offset), 1);
    ASSERT_EQ(effect_camera_move_step(0, 0), 1);
    Vec got;
    effect_camera_get_interest(0, &got);
    const float g = sin16(0x1000);  // a quarter of the way: the quarter sine's fast start
    expect_vec(got, {0, 15, 100 * g}, "interest after one step");
    EXPECT_EQ(effect_camera_move(1)->elapsed, 0) << "moves of another id wait";
    for (int32_t i = 0; i < 3; ++i) effect_camera_move_step(kCameraMoveAny, kCameraMoveAny);
    effect_camera_get_interest(0, &got);
    expect_vec(got, target, "interest at the end");
    Vec eye_now;
    effect_camera_get_eye(0, &eye_now);
    EXPECT_GT(eye_now.x, 150.0f) << "the eye offset is under way";
    EXPECT_EQ(effect_camera_move_step(0, 0), 0) << "the finished move is removed, not applied";
    EXPECT_EQ(effect_camera_move(0)->flags & kCameraMoveActive, 0);
    EXPECT_EQ(effect_camera_move_stop(kCameraMoveAny, kCameraMoveAny), 1);
    EXPECT_EQ(effect_camera_move_stop(kCameraMoveAny, kCameraMoveAny), 0);
}

TEST_F(EffectCameraStack, MovesRefuseBadArgumentsAndAFullTable) {
    const Vec target{1, 2, 3};
    EXPECT_EQ(effect_camera_move_start(0, 0, 4, 10, &target), 0);
    EXPECT_EQ(effect_camera_move_start(2, 0, kCameraMoveEye, 10, &target), 0);
    for (int32_t i = 0; i < kCameraMoves; ++i) EXPECT_EQ(effect_camera_move_start(1, i, kCameraMoveEye, 0, &target), 1);
    EXPECT_EQ(effect_camera_move_start(0, 9, kCameraMoveEye, 10, &target), 0);
    // A duration of 0 counts as 1: one step completes the move and the next removes it.
    EXPECT_EQ(effect_camera_move(0)->duration, 1);
    EXPECT_EQ(effect_camera_move_step(1, 3), 1);
    Vec got;
    effect_camera_get_eye(0, &got);
    expect_vec(got, target, "the value always goes to slot 0");
    EXPECT_EQ(effect_camera_move_step(1, 3), 0);
    EXPECT_EQ(effect_camera_move(3)->flags & kCameraMoveActive, 0);
    effect_camera_moves_stop();
    for (int32_t i = 0; i < kCameraMoves; ++i) EXPECT_EQ(effect_camera_move(i)->flags, 0);
}

TEST_F(EffectCameraStack, TheFacingRotationTurnsTheForwardAxisOntoTheView) {
    Mtx m;
    EXPECT_EQ(effect_camera_rotation_mtx(m), 0) << "no current camera";
    ASSERT_EQ(effect_camera_select(0), 1);  // looks from (150, 15, 0) at (0, 15, 0): along -x
    EXPECT_EQ(effect_camera_rotation_mtx(nullptr), 0);
    ASSERT_EQ(effect_camera_rotation_mtx(m), 1);
    const Vec forward{0, 0, 1};
    Vec turned;
    mtx_mult_vec(m, &forward, &turned);
    expect_vec(turned, {-1, 0, 0}, "forward");
}

// Fills the stack below the caller's frame, where the next call's locals go.
__attribute__((noinline)) void scribble_stack() {
    volatile float junk[1024];
    for (volatile float& f : junk) f = 0.5f;
}

// An eye on its interest has no viewing direction: the angles are those of the
// zero vector, (-pi/2, 0, 0), whatever the stack held before the call.
TEST_F(EffectCameraStack, AnEyeOnItsInterestGivesTheAnglesOfNoDirection) {
    ASSERT_EQ(effect_camera_select(0), 1);
    const Vec point{0, 15, 0};
    ASSERT_EQ(effect_camera_set_view(0, &point, &point), 1);
    const Vec no_direction{-1.5707964f, 0, 0};
    Vec angles;
    scribble_stack();
    ASSERT_EQ(effect_camera_angles(&angles), 1);
    expect_vec(angles, no_direction, "angles");
    Mtx m;
    scribble_stack();
    ASSERT_EQ(effect_camera_rotation_mtx(m), 1);
    Mtx want;
    mtx_euler_rotation(want, &no_direction);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m[r][c], want[r][c], 1e-6f) << r << " " << c;
}

// The fog's range adjustment takes the projection the game set, not the one
// the window's widescreen correction sends to GX.
TEST_F(EffectCameraStack, TheFogReadsTheProjectionTheGameSet) {
    DrawLayer layer;
    layer.begin();
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_viewport(0, 0, 640, 480, 0, 1);
    display_set_anchor(kAnchorCentre, 1);
    Mtx44 persp = {{2, 0, 0.5f, 0}, {0, 2, 0, 0}, {0, 0, -1, -2}, {0, 0, -1, 0}};
    display_set_projection(persp, 0);
    ASSERT_FLOAT_EQ(platform::gx::state().projection[0], 1.5f) << "GX holds the widened projection";
    const GXColor grey{128, 128, 128, 255};
    ASSERT_TRUE(fog_setup(1, &grey, 0, 640, 100, 500));
    const SBL_Fog* fog = fog_current();
    ASSERT_NE(fog, nullptr);
    ASSERT_NE(fog->fogadj, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(fog->fogadj->mtx[r][c], persp[r][c]) << r << " " << c;
    fog_set(0, &grey, 0, 0);
    fog_clear();
    layer.end();
}

}  // namespace
