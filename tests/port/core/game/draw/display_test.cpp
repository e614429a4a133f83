// Widescreen correction, viewport snapping, the corrected projection and scissor,
// and offscreen passes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gx/gx.h"
#include "platform/base/trace_channels.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/run_program.h"

namespace {

using DisplayTest = DrawTest;

// The share is 4:3 divided by the picture's own aspect: 1280x720 gives 1.3333 / 1.7778 = 0.75, and
// 1290x960 gives about 0.992. The correction needs both the wide setting and an aspect strictly
// above 4:3, so 1280x960 stays off. A width of 0 also leaves it off, with a share of 1.
TEST_F(DisplayTest, TheCorrectionTurnsOnAboveFourThirds) {
    struct Case {
        uint32_t width, height;
        int wide;
        int correction;
        float share;
    } cases[] = {
        {1280, 720, 1, 1, 0.75f}, {1280, 960, 1, 0, 1.0f}, {1290, 960, 1, 1, 960 * 1.3333334f / 1290},
        {1280, 720, 0, 0, 1.0f},  {0, 720, 1, 0, 1.0f},    {1920, 1080, 1, 1, 0.75f},
    };
    for (const Case& c : cases) {
        display_apply_widescreen(1, c.wide, 1, c.width, c.height);
        EXPECT_EQ(display_state().correction, c.correction) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(display_get_43_share(), c.share) << c.width << "x" << c.height;
    }
}

// A point 400 pixels right of centre lies off a 4:3 picture but inside a 16:9 one.
TEST_F(DisplayTest, TheLibrarysScreenTestsWidenWithTheCorrection) {
    gxstate_install_hooks();
    // At the screen plane's depth one unit is one pixel of the 640-wide picture, so x = 400 lies
    // past the 4:3 half width of 320. With the correction it becomes 400 x 0.75 = 300, which is
    // inside.
    const Vec centre = {400.0f, 0.0f, -kScreenPlaneDepth};
    struct Case {
        uint32_t width, height;
        bool on_screen;
        float wide_x;
    } cases[] = {{1280, 960, false, 400.0f}, {1280, 720, true, 300.0f}};
    for (const Case& c : cases) {
        display_apply_widescreen(1, 1, 1, c.width, c.height);
        // A radius of 0 reduces the sphere to its centre, so the result depends on the corrected x
        // alone.
        EXPECT_EQ(sphere_on_screen(&centre, 0.0f), c.on_screen) << c.width << "x" << c.height;
        Vec out;
        float depth;
        point_view_transform_wide(&centre, nullptr, &out, &depth);
        EXPECT_FLOAT_EQ(out.x, c.wide_x) << c.width << "x" << c.height;
    }
}

TEST_F(DisplayTest, SubViewportsSnapOutwardToWholePixels) {
    // The sizes mix whole scales such as 2560x1920 (4 x 4) with fractional ones such as 853x480,
    // where 853 / 640 = 1.3328 puts most edges between pixels.
    const uint32_t sizes[][2] = {{640, 480}, {1280, 720}, {1920, 1080}, {2560, 1920}, {853, 480},
                                 {1000, 562}, {1366, 768}, {1706, 960}, {3413, 1920}};
    const float asked[][4] = {{0, 0, 512, 512}, {13.3f, 7.1f, 200.5f, 101.7f}, {100, 50, 333.3f, 211}};
    for (const auto& size : sizes) {
        display_apply_widescreen(1, 1, 1, size[0], size[1]);
        const float sx = size[0] / 640.0f, sy = size[1] / 480.0f;
        for (const auto& v : asked) {
            // At 1280x720 the viewport 13.3 7.1 200.5 101.7 has its left edge at 26.6 pixels and
            // its right edge at 427.6. They must move out to 26 and 428, so GX gets x = 13 and a
            // width of 201 in the game's 640x480 units.
            display_set_viewport(v[0], v[1], v[2], v[3], 0, 1);
            float got[6];
            GXQueryViewport(got);
            const std::string what = std::to_string(size[0]) + "x" + std::to_string(size[1]);
            // GX holds the viewport as left, top, width and height in 640x480 units. Scaling the
            // edges back to pixels costs some float precision, hence the 0.01 tolerance below.
            const float x0 = got[0] * sx, y0 = got[1] * sy, x1 = (got[0] + got[2]) * sx, y1 = (got[1] + got[3]) * sy;
            // On whole pixels, never smaller, grown by less than a pixel on each side.
            for (float edge : {x0, y0, x1, y1}) EXPECT_NEAR(edge, std::round(edge), 0.01f) << what;
            EXPECT_LE(x0, v[0] * sx + 0.01f) << what;
            EXPECT_GT(x0, v[0] * sx - 1.0f) << what;
            EXPECT_GE(x1, (v[0] + v[2]) * sx - 0.01f) << what;
            EXPECT_LT(x1, (v[0] + v[2]) * sx + 1.0f) << what;
            EXPECT_LE(y0, v[1] * sy + 0.01f) << what;
            EXPECT_GE(y1, (v[1] + v[3]) * sy - 0.01f) << what;
        }
        // A viewport already on pixel borders at these sizes is unchanged.
        if (size[0] % 640 == 0 && size[1] % 480 == 0) {
            // Of the sizes above, 640x480 and 2560x1920 reach this point. Their edge at 512 lands
            // on pixel 512 or 2048, so the width must come back exactly equal.
            display_set_viewport(0, 0, 512, 512, 0, 1);
            float got[6];
            GXQueryViewport(got);
            EXPECT_EQ(got[2], 512.0f);
        }
    }
}

TEST_F(DisplayTest, FullScreenViewportsAndTheSnapSwitchLeaveViewportsAlone) {
    display_apply_widescreen(1, 1, 1, 853, 480);
    float got[6];
    // The left edge falls at 10 x 853 / 640 = 13.3 pixels, so a snap would change the width. The
    // exact 620.3 shows that this full-height viewport was passed over.
    display_set_viewport(10, 0, 620.3f, 480, 0, 1);
    GXQueryViewport(got);
    EXPECT_EQ(got[2], 620.3f);
    display_state().snap = 0;
    // These edges are fractional in pixels too (13.3 becomes 17.7), and the viewport is not full
    // screen, so the cleared switch is what keeps the values.
    display_set_viewport(13.3f, 7.1f, 200.5f, 101.7f, 0, 1);
    GXQueryViewport(got);
    EXPECT_EQ(got[0], 13.3f);
    EXPECT_EQ(got[2], 200.5f);
}

// The correction narrows x by 0.75, and the anchor picks the shift that puts the narrowed picture
// against one side. For the left anchor x = -320 gives -0.75 - 0.25 = -1, the left border; for the
// right one x = 320 gives 0.75 + 0.25 = 1. Stretch keeps the full scale and needs no shift.
TEST_F(DisplayTest, OrthographicHudProjectionsMoveToTheirAnchor) {
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_viewport(0, 0, 640, 480, 0, 1);
    Mtx44 ortho = {{1.0f / 320, 0, 0, 0}, {0, 1.0f / 240, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Case {
        int32_t anchor;
        float m00, m03;
    } cases[] = {{kAnchorLeft, 0.75f / 320, -0.25f},
                 {kAnchorRight, 0.75f / 320, 0.25f},
                 {kAnchorStretch, 1.0f / 320, 0},
                 {kAnchorCentre, 0.75f / 320, 0},
                 {kAnchorTrack, 0.75f / 320, 0}};
    for (const Case& c : cases) {
        display_set_anchor(c.anchor, c.anchor == 0);
        display_set_projection(ortho, 1);
        const GXStateBlock& s = platform::gx::state();
        // GX keeps six packed values: for an orthographic matrix slot 0 is m[0][0] and slot 1 is
        // m[0][3], the x shift.
        EXPECT_FLOAT_EQ(s.projection[0], c.m00) << display_anchor_name(c.anchor);
        EXPECT_FLOAT_EQ(s.projection[1], c.m03) << display_anchor_name(c.anchor);
    }
    // The game reads back its own projection, never the corrected one.
    float mine[7];
    // The seven floats are the projection type (1 for orthographic) followed by the six packed
    // values.
    display_get_projection(mine);
    EXPECT_EQ(mine[0], 1.0f);
    EXPECT_FLOAT_EQ(mine[1], 1.0f / 320);
}

TEST_F(DisplayTest, PerspectiveShowsMoreAtTheSidesUnlessStretched) {
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_viewport(0, 0, 640, 480, 0, 1);
    Mtx44 persp = {{2, 0, 0.5f, 0}, {0, 2, 0, 0}, {0, 0, -1, -2}, {0, 0, -1, 0}};
    display_set_anchor(kAnchorCentre, 1);
    display_set_projection(persp, 0);
    EXPECT_FLOAT_EQ(platform::gx::state().projection[0], 1.5f);
    // For a perspective matrix slot 1 is m[0][2], the off-centre term. It must shrink with the x
    // scale (0.5 x 0.75 = 0.375), or an off-centre view would shift sideways.
    EXPECT_FLOAT_EQ(platform::gx::state().projection[1], 0.375f);
    display_set_anchor(kAnchorStretch, 0);
    display_set_projection(persp, 0);
    EXPECT_FLOAT_EQ(platform::gx::state().projection[0], 2.0f);
    // Without the correction the projection goes out unchanged.
    display_apply_widescreen(2, 0, 1, 1280, 720);
    // Back to the centre anchor, so that the 2.0 below comes from the missing correction and not
    // from the stretch anchor.
    display_set_anchor(kAnchorCentre, 1);
    display_set_projection(persp, 0);
    EXPECT_FLOAT_EQ(platform::gx::state().projection[0], 2.0f);
}

TEST_F(DisplayTest, HudProjectionsAreRememberedOnce) {
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_viewport(0, 0, 640, 480, 0, 1);
    display_state().pass = 3;
    Mtx44 ortho = {{1.0f / 320, 0, 0, 0}, {0, 1.0f / 240, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    display_set_projection(ortho, 1);
    display_set_projection(ortho, 1);
    EXPECT_EQ(display_state().hud_projection_count, 1);
    // The lookup compares the six packed values as GX received them, not the matrix the game
    // passed in.
    const float sent[6] = {platform::gx::state().projection[0], platform::gx::state().projection[1],
                           platform::gx::state().projection[2], platform::gx::state().projection[3],
                           platform::gx::state().projection[4], platform::gx::state().projection[5]};
    EXPECT_TRUE(display_is_hud_projection(sent));
}

TEST_F(DisplayTest, AnOffscreenPassEndsTheOpenOneAndIsClosedAtTheFrameEnd) {
    // A pass with a zero side is refused and leaves nothing open.
    display_begin_offscreen(0, 100);
    EXPECT_FALSE(display_offscreen_open());
    display_begin_offscreen(256, 128);
    display_begin_offscreen(64, 64);
    EXPECT_TRUE(display_offscreen_open());
    EXPECT_EQ(display_state().offscreen_width, 64u);
    testing::internal::CaptureStdout();
    display_end_frame_check();
    // The second forgotten pass is closed like the first but adds no line to the output.
    display_begin_offscreen(32, 32);
    display_end_frame_check();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(display_offscreen_open());
    EXPECT_NE(out.find("[display] an offscreen pass (64x64) was still open at the end of frame"), std::string::npos);
    EXPECT_EQ(out.find("(32x32)"), std::string::npos);
}

TEST_F(DisplayTest, CentredOrthographicScissorsArePulledIntoTheFourThirdsArea) {
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_viewport(0, 0, 640, 480, 0, 1);
    Mtx44 ortho = {{1.0f / 320, 0, 0, 0}, {0, 1.0f / 240, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    display_set_anchor(kAnchorCentre, 1);
    // The projection goes first because the scissor's correction depends on the projection and
    // anchor in force.
    display_set_projection(ortho, 1);
    SblGxLog log;
    display_set_scissor(0, 0, 640, 480);
    // GX still gets the game's own rectangle; the correction shows only in the framebuffer
    // scissor, kept as left, top, width and height in pixels.
    EXPECT_EQ(log.starting_with("GXSetScissor"), (Lines{"GXSetScissor 0 0 640 480"}));
    // C = floor(0.25 x 1280 x 0.5 + 0.5) = 160 on each side.
    const uint32_t* fb = display_state().fb_scissor;
    EXPECT_EQ((Lines{std::to_string(fb[0]), std::to_string(fb[1]), std::to_string(fb[2]), std::to_string(fb[3])}),
              (Lines{"160", "0", "960", "720"}));
    // Changing the anchor alone recomputes the stored scissor, with no new scissor call. The
    // pointer looks into the live state, so it sees the full width again.
    display_set_anchor(kAnchorLeft, 0);
    EXPECT_EQ(fb[0], 0u);
    EXPECT_EQ(fb[2], 1280u);
    display_set_scissor(10, 20, 100, 50);
    // Without the pull the rectangle is only scaled, by 2 across and 1.5 down: 10 20 100 50
    // becomes 20 30 200 75.
    EXPECT_EQ(fb[0], 20u);
    EXPECT_EQ(fb[1], 30u);
    EXPECT_EQ(fb[2], 200u);
    EXPECT_EQ(fb[3], 75u);
}

}  // namespace

namespace {

TEST_F(DisplayTest, OnlyTheFirstEightDistinctSubViewportsAreReported) {
    // The fixture does not restore trace levels, so the test puts the old one back itself.
    const int before = trace_level(kTraceDisplay);
    trace_set_level(kTraceDisplay, 1);
    const std::string out = test_support::capture_stdout([] {
        display_set_viewport(0, 0, 640, 480, 0, 1);  // full: never reported
        // The ten viewports differ only in x, from 0 to 90. The first eight end at x = 70, so the
        // one at 80 is the first to go unreported.
        for (int i = 0; i < 10; ++i) display_set_viewport(static_cast<float>(10 * i), 20, 100, 50, 0, 1);
        display_set_viewport(0, 20, 100, 50, 0, 1);  // the first again
    });
    trace_set_level(kTraceDisplay, before);
    size_t lines = 0;
    for (size_t at = out.find("[display] sub-viewport "); at != std::string::npos;
         at = out.find("[display] sub-viewport ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 8u) << out;
    EXPECT_NE(out.find("[display] sub-viewport 0 20 100 50 (frame "), std::string::npos) << out;
    EXPECT_EQ(out.find("[display] sub-viewport 80 20"), std::string::npos) << out;
}

}  // namespace
