// GX calls drawn through the whole path on lavapipe under a private Xvfb: the
// FIFO, its decoder, the frame recorder, the render worker, generated shaders
// and the window's surface; the screen is read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/platform.h"
#include "platform/core/services.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/render_worker.h"
#include "platform/gfx/renderer.h"
#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/xvfb.h"

namespace {

using test_support::Rgb;
using test_support::Screen;

// GX enumeration values the scenes use.
constexpr uint32_t kColor0A0 = 4;
constexpr uint32_t kNull = 0xFF;
constexpr uint32_t kSrcReg = 0, kSrcVtx = 1;
constexpr uint32_t kDiffuseClamp = 2, kAttenNone = 2, kDiffuseNone = 0;
constexpr uint32_t kPosXyz = 1, kNrmXyz = 0, kClrRgba = 1, kRgba8 = 5;
constexpr uint32_t kOrthographic = 1;
constexpr uint32_t kTevZero = 15, kTevRasColor = 10, kTevRasAlphaIn = 5, kTevAlphaZero = 7;
constexpr uint32_t kBlendNone = 0, kBlendBlend = 1, kBlendLogic = 2, kBlendSubtract = 3;
constexpr uint32_t kFactorZero = 0, kFactorOne = 1, kFactorSrcAlpha = 4, kFactorInvSrcAlpha = 5;
constexpr uint32_t kLogicCopy = 3;
constexpr uint32_t kCompareGreater = 4, kCompareAlways = 7, kAlphaOpAnd = 0;
constexpr uint32_t kFogLinear = 2;

std::vector<std::string> g_errors;
void capture(PlatformLogLevel level, const char* module, const char* message, uint32_t) {
    if (level >= kPlatformLogWarning) g_errors.push_back(std::string(module) + ": " + message);
}

// An orthographic projection over the 640 x 480 framebuffer, z from 0 to -1 in view space.
void setup_2d() {
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 projection;
    Mtx44Ortho(projection, 0, 480, 0, 640, 0, 1);
    GXSetProjection(projection, kOrthographic);
    Mtx identity;
    MtxSetIdentity(identity);
    GXLoadPosMtxImm(identity, 0);
    GXLoadNrmMtxImm(identity, 0);
    GXSetCurrentMtx(0);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, kNull, kNull, kColor0A0);
    GXSetTevColorIn(0, kTevZero, kTevZero, kTevZero, kTevRasColor);
    GXSetTevAlphaIn(0, kTevAlphaZero, kTevAlphaZero, kTevAlphaZero, kTevRasAlphaIn);
    GXSetTevColorOp(0, 0, 0, 0, 1, 0);
    GXSetTevAlphaOp(0, 0, 0, 0, 1, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(kColor0A0, 0, kSrcReg, kSrcVtx, 0, kDiffuseNone, kAttenNone);
    GXSetZMode(0, 7, 0);
    GXSetBlendMode(kBlendNone, kFactorOne, kFactorZero, kLogicCopy);
    GXSetAlphaCompare(kCompareAlways, 0, kAlphaOpAnd, kCompareAlways, 0);
    GXSetFog(0, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
    GXSetCullMode(0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, kPosXyz, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, kClrRgba, kRgba8, 0);
    GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
}

void quad(float x0, float y0, float x1, float y1, float z, GXColor c) {
    GXBegin(GX_QUADS, 0, 4);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        GXWriteVtx3F32(xs[i], ys[i], z);
        GXWriteVtxColor4U8(c.r, c.g, c.b, c.a);
    }
    GXEnd();
}

class GxRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensure_private_runtime_dir();
        setenv("SDL_VIDEO_DRIVER", "x11", 1);
        ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
        g_errors.clear();
        platform::sdk_services() = platform::default_sdk_services();
        config_.appName = "gx render test";
        config_.userPath = dir_.path().c_str();
        config_.cachePath = dir_.path().c_str();
        config_.basePath = dir_.path().c_str();
        config_.logCallback = capture;
        config_.logLevel = kPlatformLogInfo;
        config_.backend = kPlatformBackendVulkan;
        config_.allowCpuAdapter = 1;
        config_.windowX = 0;
        config_.windowY = 0;
        config_.windowWidth = 640;
        config_.windowHeight = 480;
    }
    void TearDown() override {
        for (const std::string& line : g_errors) std::printf("%s\n", line.c_str());
        if (started_) platform_shutdown();
        platform::set_log_callback(nullptr);
    }

    void start() {
        platform_initialize(0, nullptr, &config_);
        platform::gfx::set_pipeline_wait_budget(2000);
        started_ = true;
    }

    // Frames of the scene until the screen shows what `ready` wants (the
    // pipelines compile on their own thread, and the X server shows the last
    // image a little later).
    Screen show(const std::function<void()>& scene, const std::function<bool(const Screen&)>& ready) {
        Screen screen;
        for (int attempt = 0; attempt < 30; ++attempt) {
            platform_poll_events();
            if (platform_begin_frame()) {
                scene();
                platform_end_frame();
                platform::gfx::render_worker::drain();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(xvfb_.screenshot(dir_.file("screen.png"))) << xvfb_.error();
            EXPECT_TRUE(test_support::read_png(dir_.file("screen.png"), &screen));
            if (screen.width >= 640 && screen.height >= 480 && ready(screen)) break;
        }
        return screen;
    }

    test_support::Xvfb xvfb_{800, 600};
    test_support::TempDir dir_;
    PlatformConfig config_{};
    bool started_ = false;
};

TEST_F(GxRenderTest, VertexColouredTriangle) {
    start();
    const auto scene = [] {
        setup_2d();
        GXBegin(GX_TRIANGLES, 0, 3);
        GXWriteVtx3F32(100, 100, -0.5f);
        GXWriteVtxColor4U8(255, 0, 0, 255);
        GXWriteVtx3F32(500, 100, -0.5f);
        GXWriteVtxColor4U8(0, 255, 0, 255);
        GXWriteVtx3F32(100, 400, -0.5f);
        GXWriteVtxColor4U8(0, 0, 255, 255);
        GXEnd();
    };
    const Screen s = show(scene, [](const Screen& s) { return s.at(110, 110).r > 200; });
    const Rgb red_corner = s.at(110, 110), green_corner = s.at(470, 110), blue_corner = s.at(110, 370);
    EXPECT_GT(red_corner.r, 200);
    EXPECT_LT(red_corner.g, 60);
    EXPECT_GT(green_corner.g, 180);
    EXPECT_LT(green_corner.r, 80);
    EXPECT_GT(blue_corner.b, 180);
    EXPECT_LT(blue_corner.r, 80);
    // Outside the triangle: the clear colour.
    EXPECT_TRUE(test_support::near(s.at(600, 450), Rgb{0, 0, 0}));
    EXPECT_TRUE(test_support::near(s.at(450, 350), Rgb{0, 0, 0}));
    // The middle is a mix of all three.
    const Rgb middle = s.at(230, 200);
    EXPECT_GT(middle.r, 40);
    EXPECT_GT(middle.g, 40);
    EXPECT_GT(middle.b, 40);
}

}  // namespace
