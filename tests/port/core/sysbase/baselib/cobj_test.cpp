/*
 * Tests the library camera by swapping its GX calls for recorders and by reading back its matrices
 * and parameters. Each SBL_CObjSetCurrent appends the viewport, scissor and projection it would
 * set for the current render pass, and the tests compare those records across passes and render
 * modes. Other tests cover the stale flags that decide when the view matrix and its inverse are
 * calculated again, the erase quad as logged by SblGxLog, and the getters for each projection
 * type. Pass, render mode and recorders are global, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/pobj.h"
#include "game/sbl/video.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

// Each list grows by one entry per call, so index n is the n-th call since SetUp and back() is the
// latest.
struct Calls {
    std::vector<std::vector<float>> viewports;
    std::vector<std::vector<uint32_t>> scissors;
    std::vector<uint32_t> projection_types;
    std::vector<std::vector<float>> projections;
};
Calls g_calls;
// Plain function pointers cannot carry state, so the lambdas write to the global g_calls. The two
// depth values of the viewport are not kept.
const SBL_CObjGxCalls kRecording = {
    [](float x, float y, float w, float h, float, float) { g_calls.viewports.push_back({x, y, w, h}); },
    [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) { g_calls.scissors.push_back({x, y, w, h}); },
    [](const Mtx44 m, uint32_t type) {
        g_calls.projection_types.push_back(type);
        // Flattens the 4x4 matrix row by row: entry 5 is m[1][1], the vertical scale.
        g_calls.projections.push_back(std::vector<float>(&m[0][0], &m[0][0] + 16));
    },
};

class SblCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        // Taken before a test changes the render mode; TearDown writes it back.
        saved_mode_ = SBL_VideoState().current.render_mode;
        SBL_CObjSetGxCalls(&kRecording);
        g_calls = {};
    }
    void TearDown() override {
        SBL_CObjSetGxCalls(nullptr);
        SBL_VideoState().current.render_mode = saved_mode_;
        SBL_SetupPass(0);
    }
    // A camera 640 wide, spanning top to bottom, that looks from (0, 0, 10) at the origin with a
    // near plane of 1. The expected values below are worked out from these numbers. The scissor
    // takes whole numbers, so fractions of top and bottom are cut off there.
    SBL_CObj* camera(float top, float bottom) {
        SBL_CObj* c = SBL_CObjAlloc();
        SBL_CObjSetViewportfx4(c, 0, 640, top, bottom);
        SBL_CObjSetScissorx4(c, 0, 640, static_cast<uint16_t>(top), static_cast<uint16_t>(bottom));
        SBL_CObjSetNear(c, 1);
        SBL_CObjSetFar(c, 1000);
        SBL_CObjSetProjectionPerspective(c, 60, 4.0f / 3);
        const Vec eye = {0, 0, 10}, origin = {0, 0, 0};
        SBL_CObjSetEyePosition(c, &eye);
        SBL_CObjSetInterest(c, &origin);
        return c;
    }
    GXRenderModeObj saved_mode_;
};

TEST_F(SblCameraTest, FullFrameScalesWithTheRenderModeAndPlainDoesNot) {
    SBL_CObj* c = camera(40, 440);
    // Pass 3 is the plain one and pass 0 the full frame that follows the render mode. Before the
    // mode is changed both must set the same values.
    SBL_SetupPass(3);
    ASSERT_TRUE(SBL_CObjSetCurrent(c));
    SBL_SetupPass(0);
    ASSERT_TRUE(SBL_CObjSetCurrent(c));
    EXPECT_EQ(g_calls.viewports[0], g_calls.viewports[1]);
    EXPECT_EQ(g_calls.scissors[0], g_calls.scissors[1]);
    EXPECT_EQ(g_calls.viewports[0], (std::vector<float>{0, 40, 640, 400}));
    EXPECT_EQ(g_calls.projections[0], g_calls.projections[1]);
    EXPECT_EQ(g_calls.projection_types[0], 0u);

    // Doubling both sizes doubles the rectangle: top 40 becomes 80, width 640 becomes 1280 and
    // height 400 becomes 800.
    SBL_VideoState().current.render_mode.fb_width = 1280;
    SBL_VideoState().current.render_mode.efb_height = 960;
    ASSERT_TRUE(SBL_CObjSetCurrent(c));
    EXPECT_EQ(g_calls.viewports[2], (std::vector<float>{0, 80, 1280, 800}));
    EXPECT_EQ(g_calls.scissors[2], (std::vector<uint32_t>{0, 80, 1280, 800}));
}

TEST_F(SblCameraTest, BandsSplitTheViewAtTheEfbHeight) {
    // 264 of 480 lines is the 0.55 used below. The lower band is 224 lines high, so the two add up
    // to 488, eight more than the camera spans.
    SBL_VideoState().current.render_mode.efb_height = 264;
    SBL_CObj* c = camera(0, 480);
    SBL_SetupPass(1);
    ASSERT_TRUE(SBL_CObjSetCurrent(c));
    EXPECT_EQ(g_calls.viewports.back(), (std::vector<float>{0, 0, 640, 264}));
    EXPECT_EQ(g_calls.scissors.back(), (std::vector<uint32_t>{0, 0, 640, 264}));
    // The upper 0.55 of a perspective view: a frustum from u down to (1 - 2k) u.
    const float u = std::tan(30.0f * 3.14159265f / 180);
    const std::vector<float>& upper = g_calls.projections.back();
    const float k = 0.55f;
    // With the near plane at 1 the vertical scale is 2 / (top - bottom). Here u is tan 30 = 0.577
    // and the bottom edge is -0.1 u, so the expected scale is 2 / (1.1 * 0.577), about 3.15.
    EXPECT_NEAR(upper[5], 2 / (u - (1 - 2 * k) * u), 1e-4f);
    SBL_SetupPass(2);
    ASSERT_TRUE(SBL_CObjSetCurrent(c));
    EXPECT_EQ(g_calls.viewports.back(), (std::vector<float>{0, 0, 640, 224}));
    EXPECT_EQ(g_calls.scissors.back(), (std::vector<uint32_t>{0, 0, 640, 224}));
    // A camera entirely above the cut is declined by the lower band.
    SBL_CObj* high = camera(0, 200);
    // False tells the caller that there is nothing to draw in this band; it is not an error.
    EXPECT_FALSE(SBL_CObjSetCurrent(high));
    SBL_SetupPass(7);
    SBL_EXPECT_PANIC(SBL_CObjSetCurrent(c), "unkown type of render pass");
}

// A scissor whose right or bottom lies before its left or top (and the lower
// band's scissor that ends above the cut) sets an empty scissor, not a size
// wrapped round to four thousand million.
TEST_F(SblCameraTest, AScissorThatEndsBeforeItStartsIsEmptyInEveryPass) {
    SBL_VideoState().current.render_mode.efb_height = 264;
    SBL_CObj* c = camera(0, 480);
    // Left 320 and right 100, top 240 and bottom 120: both differences are negative and would wrap
    // in an unsigned size.
    SBL_CObjSetScissorx4(c, 320, 100, 240, 120);
    for (int32_t pass : {0, 2, 3}) {
        SCOPED_TRACE(pass);
        SBL_SetupPass(pass);
        ASSERT_TRUE(SBL_CObjSetCurrent(c));
        EXPECT_EQ(g_calls.scissors.back()[2], 0u);
        EXPECT_EQ(g_calls.scissors.back()[3], 0u);
    }
    // The upper band cuts by the viewport: one that ends left of its start is empty too.
    SBL_CObjSetViewportfx4(c, 320, 100, 0, 480);
    SBL_SetupPass(1);
    ASSERT_TRUE(SBL_CObjSetCurrent(c));
    // Just the width collapses to 0. The height is still that of the band, 264.
    EXPECT_EQ(g_calls.scissors.back(), (std::vector<uint32_t>{320, 0, 0, 264}));
}

TEST_F(SblCameraTest, ViewMatrixAndItsInverse) {
    SBL_CObj* c = camera(0, 480);
    Mtx view;
    SBL_CObjGetViewingMtx(c, view);
    EXPECT_NEAR(view[2][3], -10.0f, 1e-6f);  // the origin lies 10 in front
    float (*inv)[4] = SBL_CObjGetInvViewingMtxPtr(c);
    EXPECT_NEAR(inv[2][3], 10.0f, 1e-6f);
    // Reading the inverse through this getter calculates it when it is stale and clears the flag.
    EXPECT_FALSE(c->flags & COBJ_INV_STALE);
    // Not stale: the stored inverse is answered as it is.
    inv[0][3] = 42;
    // The planted 42 would be overwritten by a new calculation, so it shows whether one took
    // place.
    EXPECT_EQ(SBL_CObjGetInvViewingMtxPtrDirect(c)[0][3], 42);
    // Moving the interest makes the next read calculate both again.
    const Vec target = {0, 5, 0};
    SBL_CObjSetInterest(c, &target);
    EXPECT_NE(SBL_CObjGetInvViewingMtxPtr(c)[0][3], 42);
    // The current camera is what the library's view-space math reads.
    SBL_SetupPass(3);
    SBL_CObjSetCurrent(c);
    // Compares addresses, not contents: the library reads the camera's own matrix and not a copy.
    EXPECT_EQ(sbl_current_view(), SBL_CObjGetViewingMtxPtr(c));
}

TEST_F(SblCameraTest, RollsUpVectorsAndTracks) {
    SBL_CObj* c = camera(0, 480);
    // Clears the stale flag first, so the check after SBL_CObjSetRoll sees what that call did and
    // not what was left from the setup.
    SBL_CObjMakeViewMtx(c);
    EXPECT_FALSE(c->flags & COBJ_VIEW_STALE);
    SBL_CObjSetRoll(c, 0.5f);
    EXPECT_TRUE(c->flags & COBJ_VIEW_STALE);
    SBL_CObjMakeViewMtx(c);
    SBL_CObjSetRoll(c, 0.5f);  // unchanged: not stale again
    EXPECT_FALSE(c->flags & COBJ_VIEW_STALE);
    Vec up;
    ASSERT_TRUE(SBL_CObjGetUpVector(c, &up));
    EXPECT_NEAR(up.x, -std::sin(0.5f), 1e-5f);  // rolled about the view axis (0, 0, -1)
    EXPECT_NEAR(up.y, std::cos(0.5f), 1e-5f);

    // Interest tracks 5, 6 and 7 move it along x, y and z.
    const float values[3] = {1, 2, 3};
    // Calls the class slot directly, without an animation, and gives each track one component of
    // the interest.
    for (uint32_t k = 5; k <= 7; ++k) sblCObj.apply_track(c, k, &values[k - 5]);
    Vec interest;
    SBL_CObjGetInterest(c, &interest);
    EXPECT_EQ(interest.x, 1);
    EXPECT_EQ(interest.y, 2);
    EXPECT_EQ(interest.z, 3);

    // Eye and interest at one point: no left vector.
    const Vec same = {1, 2, 3};
    // The tracks have just moved the interest to (1, 2, 3), so this leaves a view direction of
    // length zero.
    SBL_CObjSetEyePosition(c, &same);
    Vec left;
    // The call reports failure with -1 but still fills in a vector, so a caller that ignores the
    // result reads (1, ...) and not stale memory.
    EXPECT_EQ(SBL_CObjGetLeftVector(c, &left), -1);
    EXPECT_EQ(left.x, 1.0f);
    SBL_CObjUnref(c);
}

TEST_F(SblCameraTest, EraseWritesOnlyWhatIsAsked) {
    SBL_CObj* c = camera(0, 480);
    SblGxLog log;
    SBL_CObjEraseScreen(c, false, false, false);
    EXPECT_TRUE(log.lines().empty());
    // The state cache would leave out writes that match earlier ones, so it is emptied to get each
    // setting into the log.
    SBL_StateInvalidate(0xFFFFFFFF);
    SBL_CObjEraseScreen(c, false, false, true);
    const auto z = log.starting_with("GXSetZMode");
    ASSERT_EQ(z.size(), 1u);
    // The comparison always passes and the write is on, so the quad replaces the depth whatever
    // was there before.
    EXPECT_EQ(z[0], "GXSetZMode enable 1 func 7 update 1");
    EXPECT_EQ(log.starting_with("GXSetBlendMode"), (std::vector<std::string>{"GXSetBlendMode type 2 src 1 dst 0 op 3"}));
    // The quad lies halfway between the near and far planes: (1 + 1000) / 2 = 500.5, negative
    // because the camera looks down its -z axis.
    EXPECT_EQ(log.starting_with("GXBegin"), (std::vector<std::string>{"GXBegin quads fmt 0 count 4  z -500.5"}));
    // The depth texture is the 4x4 texture of 0xFF bytes.
    EXPECT_EQ(log.starting_with("GXLoadTexObj").size(), 1u);
    EXPECT_NE(log.starting_with("GXLoadTexObj")[0].find("4x4 fmt 17 wrap 1/1"), std::string::npos);
    SBL_CObjUnref(c);
}

TEST_F(SblCameraTest, EraseQuadTakesTheTurnedViewsMatrix) {
    SBL_CObj* c = camera(0, 480);
    // A versus view shown turned mirrors every position matrix the library loads.
    SBL_PObjSetViewHooks(
        [](const Mtx m, Mtx out, uint32_t) {
            MtxCopy34(m, out);
            // Negating one element is enough to mirror x here, because the quad is loaded with an
            // identity matrix and the rest of that row is 0.
            out[0][0] = -m[0][0];
            return 1;
        },
        nullptr);
    SblGxLog log;
    SBL_CObjEraseScreen(c, true, false, false);
    // The hooks are global to the library, so they are removed as soon as the erase has been
    // logged.
    SBL_PObjSetViewHooks(nullptr, nullptr);
    EXPECT_EQ(log.starting_with("GXLoadPosMtxImm"),
              (std::vector<std::string>{"GXLoadPosMtxImm id 0  [-1 0 0 0 | 0 1 0 0 | 0 0 1 0]"}));
    EXPECT_EQ(log.starting_with("GXSetCurrentMtx"), (std::vector<std::string>{"GXSetCurrentMtx 0"}));
    SBL_CObjUnref(c);
}

}  // namespace

namespace {

TEST_F(SblCameraTest, ProjectionParametersByProjectionType) {
    SBL_CObj* c = SBL_CObjAlloc();
    SBL_CObjSetNear(c, 10.0f);
    // At 90 degrees the half height equals the near distance, 10 * tan 45 = 10, and the aspect of
    // 2 makes the half width 20. These are the edges in the perspective column.
    SBL_CObjSetProjectionPerspective(c, 90.0f, 2.0f);
    SBL_CObjSetTop(c, 99.0f);  // not a frustum or orthographic camera: unchanged
    struct Case {
        float (*get)(const SBL_CObj*);
        float perspective;
        float ortho;
    };
    const Case cases[] = {{SBL_CObjGetTop, 10.0f, 1.0f},  {SBL_CObjGetBottom, -10.0f, 2.0f},
                          {SBL_CObjGetLeft, -20.0f, 3.0f}, {SBL_CObjGetRight, 20.0f, 4.0f},
                          {SBL_CObjGetFov, 90.0f, 0.0f},   {SBL_CObjGetAspect, 2.0f, 0.0f}};
    for (const Case& k : cases) EXPECT_NEAR(k.get(c), k.perspective, 1e-5f);
    // The arguments are top, bottom, left and right, in the order of the first four getters. Field
    // of view and aspect have no meaning here and read as 0.
    SBL_CObjSetProjectionOrtho(c, 1.0f, 2.0f, 3.0f, 4.0f);
    for (const Case& k : cases) EXPECT_EQ(k.get(c), k.ortho);
    SBL_CObjSetRight(c, 8.0f);
    float top = 0, right = 0, fov = -1;
    // Null outputs are skipped, so a caller can ask for just the edges it needs.
    SBL_CObjGetOrthographic(c, &top, nullptr, nullptr, &right);
    SBL_CObjGetPerspective(c, &fov, nullptr);
    EXPECT_EQ(top, 1.0f);
    EXPECT_EQ(right, 8.0f);
    // The camera is orthographic now, so SBL_CObjGetPerspective leaves its output alone and the -1
    // put there beforehand survives.
    EXPECT_EQ(fov, -1.0f);
    // A null camera gets defaults: near 0 and a perspective projection.
    EXPECT_EQ(SBL_CObjGetNear(nullptr), 0.0f);
    EXPECT_EQ(SBL_CObjGetProjectionType(nullptr), SBL_PROJ_PERSPECTIVE);
    // The order is left, right, top, bottom, not a width and height, and a negative left edge must
    // come back unchanged.
    SBL_CObjSetViewport(c, -10, 630, 20, 460);
    float viewport[4];
    SBL_CObjGetViewport(c, viewport);
    EXPECT_EQ(std::vector<float>(viewport, viewport + 4), (std::vector<float>{-10, 630, 20, 460}));
    SBL_CObjUnref(c);
}

}  // namespace
