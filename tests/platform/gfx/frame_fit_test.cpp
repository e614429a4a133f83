// The frame-fit mode: a posted mode waits for the event poll, the last post wins,
// and the depth peek of a started SDK reads the renderer's mode.
#include <gtest/gtest.h>

#include "platform/gfx/frame_fit.h"
#include "platform/start/platform.h"
#include "platform/texture/depth_peek.h"
#include "tests/support/gx_screen.h"

namespace {

using namespace platform::gfx;

struct FrameFitRestore {
    ~FrameFitRestore() {
        request_frame_fit_mode(kFrameFitKeepAspect);
        apply_frame_fit_mode_request();
    }
};

TEST(FrameFit, APostedModeTakesEffectOnlyWhenApplied) {
    FrameFitRestore restore;
    apply_frame_fit_mode_request();
    EXPECT_EQ(frame_fit_mode(), kFrameFitKeepAspect);
    request_frame_fit_mode(kFrameFitStretch);
    request_frame_fit_mode(kFrameFitNone);  // replaces the first
    EXPECT_EQ(frame_fit_mode(), kFrameFitKeepAspect);
    apply_frame_fit_mode_request();
    EXPECT_EQ(frame_fit_mode(), kFrameFitNone);
    apply_frame_fit_mode_request();  // nothing posted: the mode stays
    EXPECT_EQ(frame_fit_mode(), kFrameFitNone);
}

class FrameFitScreen : public test_support::GxScreenTest {
protected:
    FrameFitScreen() : GxScreenTest({.app_name = "frame fit test"}) {}
};

// On a started SDK the depth peek maps the EFB by the renderer's mode, which the
// host sets and the next event poll applies.
TEST_F(FrameFitScreen, TheDepthPeekFollowsTheModeFromTheNextEventPoll) {
    FrameFitRestore restore;
    start();
    ASSERT_NE(depth_peek_hooks().frame_fit_mode, nullptr);
    platform_set_frame_fit_mode(kFrameFitStretch);
    EXPECT_EQ(depth_peek_hooks().frame_fit_mode(), kFrameFitKeepAspect);
    platform_poll_events();
    EXPECT_EQ(depth_peek_hooks().frame_fit_mode(), kFrameFitStretch);
    const DepthPeekParams p = depth_peek_params(1920, 960, 640, 480, depth_peek_hooks().frame_fit_mode());
    EXPECT_FLOAT_EQ(p.scale[0], 3.0f);
    EXPECT_FLOAT_EQ(p.scale[1], 2.0f);
}

}  // namespace
