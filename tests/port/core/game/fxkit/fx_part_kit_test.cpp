// The part-drawing kit: when the shock ring shows and where its points start,
// the gathering streaks' trail points, and how long told-to-finish streaks
// take to end.
#include <gtest/gtest.h>

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_gather_streaks.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_shock_ring.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace fx_part_kit_test {
namespace {

// Counts calls to the add hook. SetUp zeroes it, and a test that draws several times must zero it
// before each draw.
int g_prims = 0;

// A world with one camera and one texture that counts the prims queued.
MonsterMask no_mask() { return 0; }
int no_bind(MonsterMask, int32_t, int32_t) { return 0; }
int no_point(MonsterMask, int32_t, Vec*) { return 0; }
void no_trace(int32_t, int32_t, int) {}
void no_miss(int32_t, int) {}
// Moves the world 200 units along -Z without turning it, so the world origin lies 200 in front of
// the camera; this matches the (0, 0, 200) that eye() reports.
void view(Mtx out) {
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -200}};
    MtxCopy34(m, out);
}
int facing(Mtx out) {
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    MtxCopy34(m, out);
    return 1;
}
int eye(Vec* out) {
    *out = {0, 0, 200};
    return 1;
}
GfxTexture g_texture{};
// The handle only has to be non-zero: texture() answers null for 0 and g_texture for anything
// else.
uint32_t take(int32_t) { return 0x100000; }
const void* texture(uint32_t handle) { return handle != 0 ? &g_texture : nullptr; }
void add(const void*, int32_t) { ++g_prims; }
void copy(int32_t, int32_t) {}
int light_point(int32_t, uint16_t, const GXColor*, const SblVec*, const SBL_LightPointDesc*) { return 1; }
int light_slot(int32_t) { return 1; }
void overlay(int32_t) {}

// Designated initialisers must follow the order in which FxHost declares its members, so a new
// hook has to go in at its declared place.
const FxHost kCountingHost = {
    .owner_mask = no_mask,
    .target_mask = no_mask,
    .bind_point = no_bind,
    .point_position = no_point,
    .trace_point_bind = no_trace,
    .trace_point_miss = no_miss,
    .camera_view_mtx = view,
    .camera_rotation_mtx = facing,
    .camera_eye = eye,
    .texture_take = take,
    .texture_from_handle = texture,
    .prim_add = add,
    .efb_copy = copy,
    .light_set_point = light_point,
    .light_use = light_slot,
    .light_unuse = light_slot,
    .light_slot_clear = light_slot,
    .set_overlay_level = overlay,
};

class FxPartKit : public testing::Test {
protected:
    void SetUp() override {
        // The host installed before is kept so that TearDown can put it back; otherwise later
        // tests would run on this one.
        before_ = fx_host_installed();
        fx_host_install(&kCountingHost);
        g_prims = 0;
    }
    void TearDown() override { fx_host_install(before_); }

private:
    const FxHost* before_ = nullptr;
};

TEST_F(FxPartKit, ShockRingShowsOnlyWhileItsProgressRuns) {
    const Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -200}};
    // The ring shows strictly between 0 and 0x4000: both ends queue nothing, while 1 and 0x3FFF,
    // the values just inside, queue all 32 quads.
    for (const auto& [progress, quads] : {std::pair{0, 0}, {1, 32}, {0x3FFF, 32}, {0x4000, 0}}) {
        RingParams params{};
        params.radius = 50.0f;
        params.width = 8.0f;
        params.full_alpha = 0x80;
        params.spin = 1024;
        params.progress = progress;
        RingShape shape;
        fx_ring_points(params, 0, {0, 0, 0}, &shape);
        g_prims = 0;
        fx_ring_draw(identity, params, shape);
        EXPECT_EQ(g_prims, quads) << progress;
    }
}

TEST_F(FxPartKit, ShockRingTurnsByItsSpinOnOddCounts) {
    RingParams params{};
    params.radius = 50.0f;
    params.width = 8.0f;
    params.full_alpha = 0x80;
    params.spin = 1024;
    params.progress = 0x3000;
    RingShape even, odd;
    fx_ring_points(params, 4, {0, 0, 0}, &even);
    fx_ring_points(params, 5, {0, 0, 0}, &odd);
    // Progress 0x3000 of 0x4000 is three quarters, so r is 37.5; the width of 8 scales alike,
    // which gives the 6 added for the outer edge.
    const float r = 50.0f * 0x3000 / 16384.0f;
    EXPECT_FLOAT_EQ(even.inner_x[0], 0.0f);
    EXPECT_FLOAT_EQ(odd.inner_x[0], sin16(1024) * r);
    // Adding 0x4000, a quarter turn, makes the sine a cosine.
    EXPECT_FLOAT_EQ(odd.outer_y[0], sin16(1024 + 0x4000) * (r + 6.0f));
    // Past half its run it fades: (0x80 x 0x1000) >> 13.
    EXPECT_EQ(odd.alpha, 0x40);
}

constexpr GatherValues kSetC = {
    .stagger = 160, .base_speed = 768, .acceleration = 50, .radius = 24.0f, .half_width = 0.4f,
    .spare_size = 0.1f, .trail_step = 1024, .head_colour = {0x80, 0x40, 0x40, 0xFF},
    .tail_colour = {0x80, 0x40, 0x40, 0xFF},
};

TEST_F(FxPartKit, StreaksWaitOnTheirSphereAndHideOnceArrived) {
    GatherPart part;
    fx_gather_init(&part, kSetC);
    part.centre = {1, 2, 3};
    part.progress[5] = -1;
    // Streak 5 is one unit short of starting, so its whole trail sits on the sphere of radius 24,
    // shown but with alpha 0. Streak 6 is four trail steps past 0x4000, far enough for its whole
    // trail to be hidden.
    part.progress[6] = 0x4000 + 4 * 1024;
    GatherShape shape;
    fx_gather_points(&part, &shape);
    for (int j = 0; j < kGatherTrail; ++j) {
        EXPECT_EQ(shape.shown[5][j], 1);
        EXPECT_EQ(shape.alpha[5][j], 0);
        Vec d;
        vec_sub(&shape.points[5][j], &part.centre, &d);
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 24.0f, 1e-3f);
        EXPECT_EQ(shape.shown[6][j], 0);
    }
}

TEST_F(FxPartKit, StreaksToldToFinishAtFrame35EndAtFrame43) {
    GatherPart part;
    fx_gather_init(&part, kSetC);
    EffectWorkHeader h{};
    view(h.view);
    int32_t frame = 0;
    for (; frame <= 35; ++frame) fx_gather_update(&h, &part);
    // Set after the update of frame 35, so frame 36 is the first to see it.
    part.phase = kEffectPhaseFadeLast;
    // The limit of 100 ends the loop if the streaks never finish. The counter steps once more
    // after the last update, hence the frame - 1 below: frames 36 to 43 are eight updates.
    for (; part.phase != kEffectPhaseEnded && frame < 100; ++frame) fx_gather_update(&h, &part);
    EXPECT_EQ(frame - 1, 43);
}

}  // namespace
}  // namespace fx_part_kit_test
