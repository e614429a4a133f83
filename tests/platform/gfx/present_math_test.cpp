// The presentation's pure rules: where the frame lands on the surface, the
// scissor that covers it, and what an undrawn frame's surface status leads to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gpu/gpu_device.h"
#include "platform/gpu/render_targets.h"
#include "platform/gfx/present.h"

namespace {

TEST(PresentViewport, LargestCentredRectangleOfTheRenderAspect) {
    struct Case {
        uint32_t sw, sh, rw, rh;
        float x, y, w, h;
    };
    // The tighter side sets the size and the rest is split into margins. For 640x480 on 1920x1080
    // the height limits: 1080 * 4 / 3 = 1440 wide, leaving (1920 - 1440) / 2 = 240 on the left. On
    // 1280x1024 the width limits: 1280 * 3 / 4 = 960 high, leaving 32 above. A 3 pixel high
    // surface gives a 3x3 square at (1000 - 3) / 2 = 498.5, rounded down to 498.
    const Case cases[] = {
        {1920, 1080, 640, 480, 240, 0, 1440, 1080},    // pillar boxes
        {1280, 1024, 640, 480, 0, 32, 1280, 960},      // letter boxes
        {1920, 1080, 1280, 960, 240, 0, 1440, 1080},   // scale 2 of 640 x 480 at the fixed 4:3 aspect
        {1920, 1080, 1920, 1080, 0, 0, 1920, 1080},    // same size
        {1920, 1080, 3840, 2160, 0, 0, 1920, 1080},    // render larger than the surface, same aspect
        {1001, 1000, 1000, 1000, 0, 0, 1000, 1000},    // odd margin rounds down on the left
        {1000, 3, 1000, 1000, 498, 0, 3, 3},
        {3, 1000, 1000, 1, 0, 499, 3, 1},              // height never drops below 1
        {0, 1080, 640, 480, 0, 0, 0, 0},
        {1920, 1080, 640, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const platform::gpu::Viewport v = platform::gpu::present_viewport(c.sw, c.sh, c.rw, c.rh);
        EXPECT_EQ(v.x, c.x) << c.sw << "x" << c.sh << " <- " << c.rw << "x" << c.rh;
        EXPECT_EQ(v.y, c.y) << c.sw << "x" << c.sh << " <- " << c.rw << "x" << c.rh;
        EXPECT_EQ(v.width, c.w) << c.sw << "x" << c.sh << " <- " << c.rw << "x" << c.rh;
        EXPECT_EQ(v.height, c.h) << c.sw << "x" << c.sh << " <- " << c.rw << "x" << c.rh;
        EXPECT_EQ(v.min_depth, 0.0f);
        // A zero side of the surface or of the render size gives an all-zero viewport, in which
        // even the far depth is 0.
        EXPECT_EQ(v.max_depth, c.sw && c.sh && c.rw && c.rh ? 1.0f : 0.0f);
    }
}

// A render target with no pixels is a caller's fault that nothing could draw into.
TEST(RenderTexture, AZeroSideEndsTheProcessNamingTheSize) {
    // The death check runs the call in a child process, so the test itself goes on afterwards. The
    // pattern stops after "format ", which leaves the printed format open.
    EXPECT_DEATH(platform::gpu::create_render_texture(0, 480, true),
                 "Invalid render texture size! 0x480, multisampled true, format ");
    EXPECT_DEATH(platform::gpu::create_render_texture(640, 0, false),
                 "Invalid render texture size! 640x0, multisampled false, format ");
}

TEST(PresentViewport, ScissorRoundsOutwardsAndClampsToTheSurface) {
    struct Case {
        float x, y, w, h;
        uint32_t sx, sy, sw, sh;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Left and top round down, right and bottom round up, and the size is their difference. In the
    // second case x runs from 10.5 to 110.75, so from 10 to 111, which is 101 wide; y runs from
    // 20.25 to 70.75, so from 20 to 71, which is 51 high. With x not a number, both the left and
    // right edges count as 0, so the width is 0 while the height stays 100.
    const Case cases[] = {
        {240, 0, 1440, 1080, 240, 0, 1440, 1080},
        {10.5f, 20.25f, 100.25f, 50.5f, 10, 20, 101, 51},
        {-5, -5, 3000, 3000, 0, 0, 1920, 1080},
        {nan, 0, 100, 100, 0, 0, 0, 100},  // a non-finite edge counts as 0
    };
    for (const Case& c : cases) {
        const platform::gpu::ScissorRect r = platform::gpu::scissor_for_viewport(c.x, c.y, c.w, c.h, 1920, 1080);
        EXPECT_EQ(r.x, c.sx);
        EXPECT_EQ(r.y, c.sy);
        EXPECT_EQ(r.width, c.sw) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.sh) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(BackendType, PlatformBackendsMapToWebGpuBackendTypes) {
    // Numbers beyond 7, here 8 and 99, fall back to the Null backend just as 0 does.
    const std::pair<uint32_t, WGPUBackendType> cases[] = {
        {0, WGPUBackendType_Null},     {1, WGPUBackendType_D3D11},  {2, WGPUBackendType_D3D12},
        {3, WGPUBackendType_Metal},    {4, WGPUBackendType_Vulkan}, {5, WGPUBackendType_OpenGL},
        {6, WGPUBackendType_OpenGLES}, {7, WGPUBackendType_WebGPU}, {8, WGPUBackendType_Null},
        {99, WGPUBackendType_Null},
    };
    for (const auto& [backend, type] : cases) EXPECT_EQ(platform::gpu::to_backend_type(backend), type) << backend;
}

TEST(PresentStatus, ActionsForUndrawnFrames) {
    using platform::SurfaceAction;
    struct Case {
        // A plain number rather than the enum, so that the table can also hold 99, a status
        // without a name.
        uint32_t status;
        bool presentable;
        bool log;
        PlatformLogLevel level;
        const char* message;
        // The last two rows differ only in the presentable flag: an unknown status is logged as an
        // error while presentable, but otherwise releases the surface without a line. Error keeps
        // its own message and Drop even when not presentable. SuccessOptimal has no special rule
        // for an undrawn frame and gets the general failure text with its name; for 99 the name is
        // empty.
        SurfaceAction action;
    } cases[] = {
        {WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal, true, true, kPlatformLogInfo,
         "Surface texture is SuccessSuboptimal, reconfiguring swapchain", SurfaceAction::Reconfigure},
        {WGPUSurfaceGetCurrentTextureStatus_Timeout, true, true, kPlatformLogWarning,
         "Surface texture acquisition timed out", SurfaceAction::None},
        {WGPUSurfaceGetCurrentTextureStatus_Lost, true, true, kPlatformLogWarning,
         "Surface texture is Lost, releasing surface", SurfaceAction::Release},
        {WGPUSurfaceGetCurrentTextureStatus_Error, false, true, kPlatformLogWarning,
         "Surface texture is Error, dropping surface", SurfaceAction::Drop},
        {WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal, true, true, kPlatformLogError,
         "Failed to get surface texture: SuccessOptimal", SurfaceAction::None},
        {99, true, true, kPlatformLogError, "Failed to get surface texture: ", SurfaceAction::None},
        {99, false, false, kPlatformLogError, "", SurfaceAction::Release},
    };
    for (const Case& c : cases) {
        const platform::PresentStatusAction act = platform::present_status_action(c.status, c.presentable);
        EXPECT_EQ(act.log, c.log) << c.status;
        // Without a line the level has no meaning, so the value in such a row is only a filler.
        // The message is still compared below and has to be empty then.
        if (c.log) {
            EXPECT_EQ(act.level, c.level) << c.status;
        }
        EXPECT_EQ(act.message, c.message);
        EXPECT_EQ(act.action, c.action) << c.status;
    }
}

}  // namespace
