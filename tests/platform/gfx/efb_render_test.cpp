// EFB copies, offscreen passes, depth peeks and the blob cache through the
// whole path on lavapipe under a private Xvfb: GX calls, the FIFO, the
// recorder, the render worker and Dawn; the screen and the copy textures are
// read back and checked texel by texel.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/start/platform.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/render_targets.h"
#include "platform/gfx/passes.h"
#include "platform/gfx/recorder.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/renderer.h"
#include "platform/texture/texture_ref.h"
#include "platform/gx/command_stream.h"
#include "platform/gfx/efb_copies.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"
#include "platform/texture/depth_peek.h"
#include "tests/support/gx_screen.h"
#include "tests/support/platform_gx_scene.h"

namespace {

using test_support::Rgb;
using test_support::Screen;
using test_support::kColor0A0, test_support::kNull;
using test_support::kSrcReg, test_support::kSrcVtx;
using test_support::kPosXyz, test_support::kClrRgba, test_support::kRgba8, test_support::kTexSt;
using test_support::kTevZero, test_support::kTevRasColor, test_support::kTevTexColor, test_support::kTevTexAlpha,
    test_support::kTevAlphaZero;
using test_support::kIdentity, test_support::kPostIdentity;
using test_support::quad;

// Goes to GXSetTevOrder as the channel of a stage that reads no rasterised colour, as in
// textured_quad.
constexpr uint32_t kColorNull = 0xFF;
constexpr uint32_t kTevRasAlpha = 5;
constexpr uint32_t kTgMtx2x4 = 1, kTgTex0 = 4;
// The texture and copy format. kRgba8 from the test support is another thing: the component type
// of a vertex colour.
constexpr uint32_t kRgba8Format = 6;

// No memory is allocated at these addresses. They work as names: copy_to hands one to GXCopyTex,
// and a texture object or copy_at_address with the same number finds that copy again.
constexpr uint64_t kSceneCopy = 0x80100000;
constexpr uint64_t kOffscreenCopy = 0x80200000;

// Puts the GX state back to one vertex-coloured TEV stage in 640 x 480 pixel coordinates. Scenes
// call it at their start and again after a copy or an offscreen section, since textured_quad and
// the section change the state it sets. It also resets the clear values, so a scene that wants
// other ones must set them after this call.
void setup_2d_depth() {
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 projection;
    // With top 0 and bottom 480, y grows downwards as on the screen. Near 0 and far 1 make z from
    // 0 to -1 visible, which is why the quads sit at -0.25 or -0.5.
    Mtx44Ortho(projection, 0, 480, 0, 640, 0, 1);
    GXSetProjection(projection, 1);
    Mtx identity;
    MtxSetIdentity(identity);
    GXLoadPosMtxImm(identity, 0);
    GXSetCurrentMtx(0);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, kNull, kNull, kColor0A0);
    // With the first three inputs zero, the stage's result is the fourth input alone, so the
    // vertex colour passes through unchanged. The alpha line does the same.
    GXSetTevColorIn(0, kTevZero, kTevZero, kTevZero, kTevRasColor);
    GXSetTevAlphaIn(0, kTevAlphaZero, kTevAlphaZero, kTevAlphaZero, kTevRasAlpha);
    GXSetTevColorOp(0, 0, 0, 0, 1, 0);
    GXSetTevAlphaOp(0, 0, 0, 0, 1, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(kColor0A0, 0, kSrcReg, kSrcVtx, 0, 0, 2);
    // Compare function 7 lets every fragment pass, and the last 1 turns depth writes on: a later
    // quad covers an earlier one whatever its z, and leaves its own Z for the depth tests to read.
    GXSetZMode(1, 7, 1);
    // Mode 0 is no blending. The source replaces what is there, so a quad of alpha 128 leaves
    // exactly its own colour and alpha in the EFB, which the conversion tests count on.
    GXSetBlendMode(0, 1, 0, 3);
    GXSetAlphaCompare(7, 0, 0, 7, 0);
    GXSetFog(0, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
    GXSetCullMode(0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, kPosXyz, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, kClrRgba, kRgba8, 0);
    GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
}

// Texture map 0 straight to the output; `flip` mirrors the texture left to right.
void textured_quad(float x0, float y0, float x1, float y1, uint64_t address, uint16_t w, uint16_t h, bool flip) {
    // Sets only what differs from setup_2d_depth and relies on its projection, viewport and depth
    // state, so that call must come first. The vertex layout and TEV inputs set here stay until
    // the next setup_2d_depth.
    GXTexObj object{};
    GXSetupTexObj(&object, reinterpret_cast<void*>(address), w, h, kRgba8Format, 0, 0, 0);
    GXLoadTexObj(&object, 0);
    GXSetNumTexGens(1);
    // The identity matrices leave the coordinates as written below, so 0 to 1 spans the whole
    // texture.
    GXSetTexCoordGen2(0, kTgMtx2x4, kTgTex0, kIdentity, 0, kPostIdentity);
    GXSetNumChans(0);
    GXSetTevOrder(0, 0, 0, kColorNull);
    GXSetTevColorIn(0, kTevZero, kTevZero, kTevZero, kTevTexColor);
    GXSetTevAlphaIn(0, kTevAlphaZero, kTevAlphaZero, kTevAlphaZero, kTevTexAlpha);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, kPosXyz, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_TEX0, kTexSt, GX_F32, 0);
    GXBegin(GX_QUADS, 0, 4);
    // The corners run top left, top right, bottom right, bottom left, and the texture coordinates
    // follow the same order.
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        GXWriteVtx3F32(xs[i], ys[i], -0.5f);
        // With flip, the corner at x0 gets s = 1 instead of 0, so the texture's right edge lands
        // on the quad's left edge.
        GXWriteVtxTexCoord2F32(flip ? 1 - us[i] : us[i], vs[i]);
    }
    GXEnd();
}

// Source and destination have the same size, so nothing is scaled; a scaling copy has to make the
// three calls itself. With clear set, the EFB takes the values of the last GXSetEfbClearValues
// once the copy is made.
void copy_to(uint64_t address, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint32_t format, bool clear) {
    GXSetTexCopySrc(x, y, w, h);
    GXSetTexCopyDst(w, h, format, 0);
    GXCopyTex(reinterpret_cast<void*>(address), clear);
}

// Reads a texture of 4-byte texels back from the GPU, row by row.
std::vector<uint8_t> read_texels(WGPUTexture texture, uint32_t width, uint32_t height) {
    WGPUDevice device = platform::gpu::device_handle();
    // WebGPU wants the rows of a texture-to-buffer copy at a multiple of 256 bytes. A width of 8
    // gives 32 bytes, rounded up to 256; a width of 640 gives 2560, which is one already.
    const uint32_t pitch = (width * 4 + 255) / 256 * 256;
    WGPUBufferDescriptor bd{};
    bd.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    bd.size = uint64_t{pitch} * height;
    WGPUBuffer buffer = wgpuDeviceCreateBuffer(device, &bd);
    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(device, nullptr);
    WGPUTexelCopyTextureInfo source{};
    source.texture = texture;
    source.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo destination{};
    destination.buffer = buffer;
    destination.layout.bytesPerRow = pitch;
    destination.layout.rowsPerImage = height;
    const WGPUExtent3D extent{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder, &source, &destination, &extent);
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
    bool done = false;
    WGPUBufferMapCallbackInfo info{};
    // In this mode the callback runs from within wgpuInstanceProcessEvents, so done turns true
    // only if the loop below keeps calling it.
    info.mode = WGPUCallbackMode_AllowProcessEvents;
    info.callback = [](WGPUMapAsyncStatus, WGPUStringView, void* flag, void*) { *static_cast<bool*>(flag) = true; };
    info.userdata1 = &done;
    {
        // The lock covers the submit and the map request and ends with this block. It must not be
        // held on into the loop, which takes it anew for each round and sleeps without it, leaving
        // the queue free for others meanwhile.
        const platform::gpu::QueueLock queue;
        queue.submit(commands);
        wgpuBufferMapAsync(buffer, WGPUMapMode_Read, 0, bd.size, info);
    }
    // Gives up after 2000 rounds of at least 1 ms, so a map that never completes costs a few
    // seconds rather than hanging the test.
    for (int i = 0; i < 2000 && !done; ++i) {
        {
            const platform::gpu::QueueLock queue;
            wgpuInstanceProcessEvents(platform::gpu::instance_handle());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Starts as zeros, and stays so if the map timed out or gave no range: the caller gets a
    // vector of the full size either way.
    std::vector<uint8_t> texels(size_t{width} * height * 4);
    if (done) {
        const uint8_t* mapped = static_cast<const uint8_t*>(wgpuBufferGetConstMappedRange(buffer, 0, bd.size));
        // Drops the padding of each row. For a width of 8, 32 bytes are taken from every 256, so a
        // caller finds texel (x, y) at (y * width + x) * 4.
        for (uint32_t y = 0; mapped != nullptr && y < height; ++y)
            std::memcpy(texels.data() + size_t{y} * width * 4, mapped + size_t{y} * pitch, size_t{width} * 4);
        const platform::gpu::QueueLock queue;
        wgpuBufferUnmap(buffer);
    }
    wgpuCommandBufferRelease(commands);
    wgpuCommandEncoderRelease(encoder);
    wgpuBufferRelease(buffer);
    return texels;
}

class EfbRenderTest : public test_support::GxScreenTest {
protected:
    EfbRenderTest() : GxScreenTest({.app_name = "efb render test", .log_level = kPlatformLogDebug}) {}
    // Frames of the scene until every pipeline it needs is compiled and drawn.
    void settle(const std::function<void()>& scene) {
        // Breaks at the fourth frame at the earliest, even if the counters read zero before. With
        // the frame after the loop, a scene is run between 5 and 61 times, so it must be
        // repeatable. Running out of rounds is no failure here; the caller's own checks decide.
        for (int i = 0; i < 60; ++i) {
            frame(scene);
            if (platform::gfx::pending_pipeline_count() == 0 && platform::gfx::frame_stats().skipped_draws == 0 && i > 2)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // One more frame with the pipelines ready, so what a test reads afterwards, copies and
        // snapshots included, comes from a fully drawn scene.
        frame(scene);
    }
};

TEST_F(EfbRenderTest, ACopyOfTheDrawnSceneTexturesTheNextDraw) {
    // The texture object points at the copy's address: the texture cache finds the copy there.
    start();
    const auto scene = [] {
        setup_2d_depth();
        // Red on the left and green on the right, so that the mirrored copy can be told from the
        // scene itself: after the flip, x = 100 is green and x = 540 is red.
        quad(0, 0, 320, 480, -0.5f, GXColor{255, 0, 0, 255});
        quad(320, 0, 640, 480, -0.5f, GXColor{0, 255, 0, 255});
        copy_to(kSceneCopy, 0, 0, 640, 480, kRgba8Format, true);
        // The copy cleared the EFB; the mirrored copy fills it again.
        setup_2d_depth();
        textured_quad(0, 0, 640, 480, kSceneCopy, 640, 480, true);
    };
    // Loose bounds that only recognise the mirrored picture; the near checks below judge the
    // colours.
    const auto mirrored = [](const Screen& s) { return s.at(100, 240).g > 200 && s.at(540, 240).r > 200; };
    const Screen s = show(scene, mirrored);
    EXPECT_TRUE(test_support::near(s.at(100, 240), Rgb{0, 255, 0}));
    EXPECT_TRUE(test_support::near(s.at(540, 240), Rgb{255, 0, 0}));
    EXPECT_EQ(platform::gx::copy_target_count(), 1u) << "one texture for the same address, size and format";
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// A configure forced at the same sizes (vsync, a re-made surface) keeps the
// copies of earlier frames; a new render size forgets those made at the old one.
TEST_F(EfbRenderTest, OnlyANewRenderSizeForgetsTheCopies) {
    start();
    // A single frame without settle is enough, as the checks are about whether the copy exists and
    // not about its texels.
    frame([] {
        setup_2d_depth();
        quad(0, 0, 640, 480, -0.5f, GXColor{255, 0, 0, 255});
        copy_to(kSceneCopy, 0, 0, 640, 480, kRgba8Format, true);
    });
    ASSERT_EQ(platform::gx::copy_target_count(), 1u);
    ASSERT_NE(platform::gx::copy_at_address(kSceneCopy).texture, nullptr);
    const WGPUExtent3D render = platform::gpu::frame_buffer_texture().size;
    const WGPUSurfaceConfiguration& surface = platform::gpu::graphics_config().surface;
    const WGPUExtent3D render_size = render;
    // The sizes are taken into locals before the first resize, so both calls pass the same surface
    // size whatever the configuration holds by then.
    const uint32_t surface_width = surface.width, surface_height = surface.height;
    // Forced, with both sizes unchanged: the copy must live through this one.
    platform::gpu::resize_surface(render_size.width, render_size.height, surface_width, surface_height, true);
    EXPECT_EQ(platform::gx::copy_target_count(), 1u);
    EXPECT_NE(platform::gx::copy_at_address(kSceneCopy).texture, nullptr);
    // Only the render size changes, to half, and the call is not forced, so the loss of the copies
    // can be put down to the render size.
    platform::gpu::resize_surface(render_size.width / 2, render_size.height / 2, surface_width, surface_height, false);
    EXPECT_EQ(platform::gx::copy_target_count(), 0u);
    EXPECT_EQ(platform::gx::copy_at_address(kSceneCopy).texture, nullptr);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(EfbRenderTest, AnOffscreenPassIsCompositedIntoTheEfb) {
    start();
    const auto scene = [] {
        setup_2d_depth();
        quad(0, 0, 640, 480, -0.5f, GXColor{0, 0, 255, 255});
        GXBeginOffscreenPass(128, 128);
        // The game's coordinates now span the 128 x 128 target.
        setup_2d_depth();
        // setup_2d_depth has just set all three to 640 x 480, so they must be narrowed after it.
        // Otherwise the quad's 64 x 128 units would cover only a small part of the target.
        GXSetViewport(0, 0, 128, 128, 0, 1);
        GXSetScissor(0, 0, 128, 128);
        Mtx44 projection;
        Mtx44Ortho(projection, 0, 128, 0, 128, 0, 1);
        GXSetProjection(projection, 1);
        quad(0, 0, 64, 128, -0.5f, GXColor{255, 255, 0, 255});
        // The copy has to be taken before the section ends, while the 128 x 128 target is still
        // the one being drawn to.
        copy_to(kOffscreenCopy, 0, 0, 128, 128, kRgba8Format, false);
        GXEndOffscreenPass();
        // Brings the viewport, scissor and projection back to 640 x 480; the section's small ones
        // would misplace the composite.
        setup_2d_depth();
        textured_quad(200, 200, 328, 328, kOffscreenCopy, 128, 128, false);
    };
    // The composite is drawn one texel to a pixel from (200, 200), so pixel (230, 260) shows texel
    // (30, 60), inside the yellow quad that ends at x = 64. Pixel (300, 260) shows texel (100,
    // 60), where nothing was drawn.
    const auto composited = [](const Screen& s) { return s.at(230, 260).r > 200 && s.at(230, 260).g > 200; };
    const Screen s = show(scene, composited);
    EXPECT_TRUE(test_support::near(s.at(230, 260), Rgb{255, 255, 0}));
    EXPECT_TRUE(test_support::near(s.at(300, 260), Rgb{0, 0, 0})) << "the offscreen target's clear";
    EXPECT_TRUE(test_support::near(s.at(100, 100), Rgb{0, 0, 255})) << "the EFB outside the composite";
    EXPECT_TRUE(test_support::near(s.at(400, 400), Rgb{0, 0, 255})) << "drawing after the section lands in the EFB";
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(EfbRenderTest, ADepthPeekReadsTheZOfTheLastPassBack) {
    start();
    if (!platform::gpu::features().core_features_and_limits) GTEST_SKIP() << "the device has no depth peek";
    const auto scene = [] {
        setup_2d_depth();
        GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        quad(0, 0, 320, 480, -0.25f, GXColor{255, 255, 255, 255});
        // The request goes into the command stream behind the quad, so it stands after the quad in
        // the order of the frame.
        platform::gx::write_extension(platform::gx::GX_PLATFORM_REQUEST_DEPTH_COPY);
        platform::gx::fifo::publish();
    };
    settle(scene);
    uint32_t z_quad = 0, z_clear = 0;
    bool found = false;
    // A peek's values come back some time after the frame that asked for it, so the scene is drawn
    // again until both reads succeed. x = 100 lies in the quad, which ends at 320; x = 500 lies in
    // the cleared part.
    for (int i = 0; i < 100 && !found; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        frame(scene);
        found = platform::gfx::depth_peek_read(100, 240, &z_quad) && platform::gfx::depth_peek_read(500, 240, &z_clear);
        if (found && z_quad == 0xFFFFFF) found = false;  // a peek taken before the quad was drawn
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(z_clear, 0xFFFFFFu) << "the cleared depth is the farthest GX Z";
    // z = -0.25 in an orthographic range of 0 to 1 is a quarter of the way: GX Z 0.25 of full scale.
    EXPECT_NEAR(static_cast<double>(z_quad), 0.25 * 16777215.0, 16.0);
    uint32_t z;
    // The valid columns are 0 to 639, so 640 is the first one outside.
    EXPECT_FALSE(platform::gfx::depth_peek_read(640, 0, &z)) << "outside the VI size";
}

// The copy formats read back texel by texel. The EFB holds (200, 100, 50, 128)
// and a Z set by a clearing copy; expected values follow the formats' definitions.
TEST_F(EfbRenderTest, CopyConversionsProduceTheFormatsTexels) {
    start();
    const double r = 200 / 255.0, g = 100 / 255.0, b = 50 / 255.0, a = 128 / 255.0;
    // Luma with an offset of 16, on a scale of 0 to 1. For (200, 100, 50) that is 51.4 + 50.4 +
    // 4.9 + 16 = 122.7 of 255, about 0.481.
    const double i = 0.257 * r + 0.504 * g + 0.098 * b + 16.0 / 255.0;
    // Reduction to four bits and back. r = 0.784 gives floor(12.55) = 12 and 12 / 15 = 0.8, so
    // byte 200 becomes 204. A full 1.0 gives 16 / 15, which the minimum brings back to 1.
    const auto q = [](double v) { return std::min(1.0, std::floor(v * 16.0) / 15.0); };
    struct Case {
        uint32_t format;
        uint32_t pixel_format;
        double rgba[4];
    };
    // The four values are what the stored RGBA texel must hold: a format with one component
    // repeats it in all four channels, and one without alpha reads as opaque.
    const Case cases[] = {
        {0, 1, {q(i), q(i), q(i), q(i)}},      // I4
        {1, 1, {i, i, i, i}},                  // I8
        {2, 1, {q(i), q(i), q(i), q(a)}},      // IA4
        {3, 1, {i, i, i, a}},                  // IA8
        {3, 0, {i, i, i, 1}},                  // IA8 of a format without alpha
        {4, 1, {r, g, b, 1}},                  // RGB565
        {32, 1, {q(r), q(r), q(r), q(r)}},     // R4
        {34, 1, {q(r), q(r), q(r), q(a)}},     // RA4
        {35, 1, {r, r, r, a}},                 // RA8
        {39, 1, {a, a, a, a}},                 // A8
        {40, 1, {r, r, r, r}},                 // R8
        {41, 1, {g, g, g, g}},                 // G8
        {42, 1, {b, b, b, b}},                 // B8
        {43, 1, {r, r, r, g}},                 // RG8
        {44, 1, {g, g, g, b}},                 // GB8
    };
    constexpr uint32_t kDepthZ = 0x123456;
    const auto scene = [&] {
        setup_2d_depth();
        // Must follow setup_2d_depth, which sets the clear Z to 0xFFFFFF.
        GXSetEfbClearValues(GXColor{0, 0, 0, 255}, kDepthZ);
        // The colour quads neither test nor write depth, so the Z that the last two copies read
        // comes from the clearing copy.
        GXSetZMode(0, 7, 0);
        // Each case draws the quad again under its own pixel format and copies to an address of
        // its own, 0x1000 apart, so all the results are still there to be read after the frame.
        for (size_t k = 0; k < std::size(cases); ++k) {
            GXSetPixelFmt(cases[k].pixel_format, 0);
            quad(0, 0, 640, 480, -0.5f, GXColor{200, 100, 50, 128});
            copy_to(0x81000000 + k * 0x1000, 8, 8, 8, 8, cases[k].format, false);
        }
        // A clearing copy sets the EFB's depth to kDepthZ for the Z copies after it.
        GXSetPixelFmt(1, 0);
        copy_to(0x82000000, 0, 0, 640, 480, kRgba8Format, true);
        copy_to(0x82001000, 0, 0, 8, 8, 17, false);  // Z8
        copy_to(0x82002000, 0, 0, 8, 8, 19, false);  // Z16
    };
    settle(scene);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(fmt::format("format {} pixel format {}", cases[k].format, cases[k].pixel_format));
        const platform::gx::CopyTexture copy = platform::gx::copy_at_address(0x81000000 + k * 0x1000);
        ASSERT_NE(copy.texture, nullptr);
        // Fixes the byte order too: the channels below are compared in the order red, green, blue,
        // alpha with no swap.
        ASSERT_EQ(copy.texture->format, WGPUTextureFormat_RGBA8Unorm);
        const std::vector<uint8_t> texels = read_texels(copy.texture->texture, 8, 8);
        // Texel 9 of an 8-wide copy is the second one of the second row. One step of tolerance
        // allows for rounding on the GPU.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(texels[4 * 9 + c], std::lround(std::min(1.0, cases[k].rgba[c]) * 255), 1) << "channel " << c;
    }
    // The Z copies are checked only where the device has the core features; elsewhere the test
    // ends with the colour formats.
    if (!platform::gpu::features().core_features_and_limits) return;
    const std::vector<uint8_t> z8 = read_texels(platform::gx::copy_at_address(0x82001000).texture->texture, 8, 8);
    const std::vector<uint8_t> z16 = read_texels(platform::gx::copy_at_address(0x82002000).texture->texture, 8, 8);
    // Of the Z 0x123456, the Z8 copy keeps the top byte, 0x12. The Z16 copy holds that byte in its
    // colour channels and the next one, 0x34, in alpha.
    EXPECT_EQ(z8[0], 0x12);
    EXPECT_EQ(z8[3], 0x12);
    EXPECT_EQ(z16[0], 0x12);
    EXPECT_EQ(z16[2], 0x12);
    EXPECT_NEAR(z16[3], 0x34, 1);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// A conversion's target is not cleared before its triangle is drawn: a copy into
// the target of an earlier one must still leave none of the earlier texels.
TEST_F(EfbRenderTest, AConversionRewritesEveryTexelOfAReusedTarget) {
    start();
    constexpr uint64_t kAddress = 0x84000000;
    constexpr uint32_t kI8 = 1, kSide = 32;
    // The same luma as above, in byte units. The two colours give 122.7 and 143.5, about 20 apart,
    // so a texel left from the first copy stands out against the tolerance of 1.
    const auto intensity = [](const GXColor& c) {
        return std::lround((0.257 * c.r + 0.504 * c.g + 0.098 * c.b) + 16.0);
    };
    // Holding the first texture keeps it alive, so an equal pointer in the second round means the
    // very same target and not a new one that happens to sit at a freed address.
    std::shared_ptr<platform::gfx::TextureRef> first;
    for (const GXColor colour : {GXColor{200, 100, 50, 255}, GXColor{20, 200, 220, 255}}) {
        SCOPED_TRACE(fmt::format("colour {} {} {}", colour.r, colour.g, colour.b));
        settle([&] {
            setup_2d_depth();
            GXSetPixelFmt(1, 0);
            quad(0, 0, 640, 480, -0.5f, colour);
            copy_to(kAddress, 0, 0, kSide, kSide, kI8, false);
        });
        const platform::gx::CopyTexture copy = platform::gx::copy_at_address(kAddress);
        ASSERT_NE(copy.texture, nullptr);
        if (first == nullptr) first = copy.texture;
        ASSERT_EQ(copy.texture, first) << "the second copy did not reuse the first one's target";
        const std::vector<uint8_t> texels = read_texels(copy.texture->texture, kSide, kSide);
        size_t wrong = 0;
        // Looks at the first byte of each texel only, as I8 repeats the intensity in all channels.
        for (size_t t = 0; t < texels.size(); t += 4) wrong += std::abs(texels[t] - intensity(colour)) > 1 ? 1 : 0;
        EXPECT_EQ(wrong, 0u) << "of " << kSide * kSide << " texels";
    }
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(EfbRenderTest, CopiesWithoutAConversionAreDirectOrBlitted) {
    start();
    const auto scene = [] {
        setup_2d_depth();
        GXSetPixelFmt(1, 0);
        // Four different values, so that a swapped channel or a lost alpha shows in the bytes read
        // back.
        quad(0, 0, 640, 480, -0.5f, GXColor{10, 20, 30, 40});
        copy_to(0x83000000, 0, 0, 16, 16, kRgba8Format, false);  // same size and format: a texture copy
        GXSetPixelFmt(0, 0);
        copy_to(0x83001000, 0, 0, 16, 16, kRgba8Format, false);  // no alpha: a blit forcing it opaque
        // Written out because copy_to cannot scale: 32 x 32 pixels go into 16 x 16 texels. The
        // pixel format is still the one without alpha, hence the expected alpha of 255 for this
        // copy as well.
        GXSetTexCopySrc(0, 0, 32, 32);
        GXSetTexCopyDst(16, 16, kRgba8Format, 0);
        GXCopyTex(reinterpret_cast<void*>(0x83002000), 0);  // a smaller target: a linear blit
    };
    settle(scene);
    for (const auto& [address, alpha] : {std::pair{0x83000000u, 40}, {0x83001000u, 255}, {0x83002000u, 255}}) {
        SCOPED_TRACE(address);
        const platform::gx::CopyTexture copy = platform::gx::copy_at_address(address);
        ASSERT_NE(copy.texture, nullptr);
        EXPECT_EQ(copy.texture->gx_format, kRgba8Format);
        const std::vector<uint8_t> t = read_texels(copy.texture->texture, 16, 16);
        // A copy without a conversion may come in BGRA order; red and blue then change places,
        // while green and alpha stay at bytes 1 and 3.
        const bool bgra = copy.texture->format == WGPUTextureFormat_BGRA8Unorm;
        EXPECT_NEAR(t[bgra ? 2 : 0], 10, 1);
        EXPECT_NEAR(t[1], 20, 1);
        EXPECT_NEAR(t[bgra ? 0 : 2], 30, 1);
        EXPECT_NEAR(t[3], alpha, 1);
    }
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(EfbRenderTest, ADepthPeekRequestWaitsForItsIntervalAndIsUsedUpOnce) {
    start();
    if (!platform::gpu::features().core_features_and_limits) GTEST_SKIP() << "the device has no depth peek";
    // Static, so that the hooks' lambdas can read them without captures. The clock stands still
    // unless the test moves it, which makes the interval exact however long the frames really
    // take.
    static std::atomic<uint64_t> now{1'000'000'000};
    static std::atomic<uint32_t> vi_width{640};
    platform::gfx::DepthPeekHooks& hooks = platform::gfx::depth_peek_hooks();
    const platform::gfx::DepthPeekHooks saved = hooks;
    hooks.now_ns = [] { return now.load(); };
    hooks.vi_render_size = [](uint32_t* w, uint32_t* h) {
        *w = vi_width.load();
        *h = 480;
    };
    const auto request = [] {
        setup_2d_depth();
        quad(0, 0, 100, 100, -0.5f, GXColor{255, 255, 255, 255});
        platform::gx::write_extension(platform::gx::GX_PLATFORM_REQUEST_DEPTH_COPY);
        platform::gx::fifo::publish();
    };
    const auto plain = [] {
        setup_2d_depth();
        quad(0, 0, 100, 100, -0.5f, GXColor{255, 255, 255, 255});
    };
    frame(request);
    EXPECT_FALSE(platform::gfx::depth_peek_pending()) << "the first request is taken at once";
    // 10 ms after the first peek, which is less than the interval, so this request has to wait.
    now += 10'000'000;
    frame(request);
    EXPECT_TRUE(platform::gfx::depth_peek_pending()) << "too soon after the last peek";
    frame(plain);
    EXPECT_TRUE(platform::gfx::depth_peek_pending()) << "frame ends before the interval leave it alone";
    // The clock is now the whole interval plus 10 ms past the first peek. The plain frame asks for
    // nothing, so what it takes is the request still waiting.
    now += platform::gfx::kDepthPeekIntervalNs;
    frame(plain);
    EXPECT_FALSE(platform::gfx::depth_peek_pending()) << "the first frame end after it takes it";
    vi_width = 0;
    // Moves past the interval again, so that the zero width is the only thing that can stop this
    // request from being a normal peek.
    now += platform::gfx::kDepthPeekIntervalNs;
    frame(request);
    EXPECT_FALSE(platform::gfx::depth_peek_pending()) << "a zero-size VI mode uses the request up";
    // The hooks are reached by reference and outlast the test; left in place, the halted clock and
    // the zero width would stay in force for later users.
    hooks = saved;
}

// A peek reads one sample per pixel and writes its parameters straight to the
// queue: a multisampled depth target, or an encode off the render worker, ends
// the process.
TEST_F(EfbRenderTest, ADepthPeekOfAMultisampledTargetOrOffTheWorkerEndsTheProcess) {
    start();
    if (!platform::gpu::features().core_features_and_limits) GTEST_SKIP() << "the device has no depth peek";
    // The first start was only for the feature check. The fast style forks this process as it is,
    // and a fork carries over only the calling thread, so the SDK is stopped here and started
    // again inside the child.
    shutdown();
    GTEST_FLAG_SET(death_test_style, "fast");
    config_.logCallback = nullptr;  // the fatal line goes to the standard error stream
    // Four samples end the process at the first check. One sample gets past it and ends at the
    // second, since the encode is called from the test's own thread.
    const struct {
        uint32_t samples;
        const char* message;
    } cases[] = {
        {4, "\\[fatal\\] \\[platform::gfx::depth_peek\\] Depth Peek from multisampled EFB targets is not supported"},
        {1, "\\[fatal\\] \\[platform::gfx::depth_peek\\] Depth peek queue write must run on the render worker"},
    };
    static const uint32_t kEfbSize[3] = {640, 480, 1};
    for (const auto& c : cases) {
        // In the child the clock is set to its largest value, so the interval cannot hold the
        // request back before the encode reaches the check under test.
        EXPECT_DEATH(
            {
                start();
                platform::gfx::depth_peek_hooks().now_ns = [] { return ~uint64_t{0}; };
                platform::gfx::depth_peek_request();
                WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(platform::gpu::device_handle(), nullptr);
                platform::gfx::depth_peek_encode(encoder, platform::gpu::depth_texture().view, kEfbSize, c.samples);
            },
            c.message);
    }
}

// The uploads of a frame share 24 MiB of staging memory; one that does not fit
// there gets a buffer of its own, and the next small one still shares.
TEST_F(EfbRenderTest, AnUploadPastTheSharedRoomGetsABufferOfItsOwn) {
    start();
    WGPUTextureDescriptor td{};
    td.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_CopySrc | WGPUTextureUsage_TextureBinding;
    td.dimension = WGPUTextureDimension_2D;
    // 8192 x 3073 is 25,174,016 bytes, one row more than the 25,165,824 of 24 MiB, so it cannot
    // fit even if nothing else was uploaded in the frame.
    td.size = {2048, 3073, 1};  // 8,192-byte rows: just past 24 MiB
    td.format = WGPUTextureFormat_RGBA8Unorm;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    WGPUTexture texture = wgpuDeviceCreateTexture(platform::gpu::device_handle(), &td);
    ASSERT_NE(texture, nullptr);
    WGPUTexelCopyTextureInfo destination{};
    destination.texture = texture;
    destination.aspect = WGPUTextureAspect_All;
    std::vector<uint8_t> big(size_t{8192} * 3073);
    // Each row starts 3 higher than the one before, so a row written to the wrong place differs
    // from what is expected there unless it is off by a multiple of 256 rows.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i / 8192 * 3 + i % 8192);
    const std::vector<uint8_t> small(300 * 4, 0xA5);
    struct Seen {
        uint32_t offset;
        bool own_buffer;
    } seen[3] = {};
    uint64_t shared_before = 0;
    frame([&] {
        platform::gfx::detail::FramePacket* packet = platform::gfx::current_packet();
        ASSERT_NE(packet, nullptr);
        // The frame may have put uploads into the shared buffer already, so the offsets are
        // checked relative to this length.
        shared_before = packet->upload_buffer.length;
        platform::gfx::push_texture_upload(small.data(), 300, 4, destination, WGPUExtent3D{75, 4, 1});
        platform::gfx::push_texture_upload(big.data(), 8192, 3073, destination, WGPUExtent3D{2048, 3073, 1});
        platform::gfx::push_texture_upload(small.data(), 300, 4, destination, WGPUExtent3D{75, 4, 1});
        // Looks at the last three entries, the ones pushed just above, and notes them down while
        // the packet is still the one being recorded.
        for (size_t i = 0; i < 3; ++i) {
            const platform::gfx::TextureUpload& u = packet->texture_uploads[packet->texture_uploads.size() - 3 + i];
            seen[i] = {u.offset, u.buffer != nullptr};
        }
    });
    EXPECT_FALSE(seen[0].own_buffer);
    EXPECT_EQ(seen[0].offset, shared_before);
    EXPECT_TRUE(seen[1].own_buffer);
    EXPECT_EQ(seen[1].offset, 0u);
    EXPECT_FALSE(seen[2].own_buffer);
    // The small upload takes 4 rows of 512 bytes, its 300 bytes a row rounded up, so the next
    // shared one starts 2048 bytes further on. The big one in between must not have moved that
    // position.
    EXPECT_EQ(seen[2].offset, shared_before + 512 * 4) << "rows are kept at a 512-byte pitch";
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    // Every row reached the texture where it belongs, the small rows drawn last over the top left.
    std::vector<uint8_t> expected = big;
    // The first small upload is covered by the big one, and the last one covers the first 75
    // texels, 300 bytes, of four rows again.
    for (size_t row = 0; row < 4; ++row) std::memset(expected.data() + row * 8192, 0xA5, 300);
    EXPECT_TRUE(read_texels(texture, 2048, 3073) == expected);
    wgpuTextureRelease(texture);
}

TEST_F(EfbRenderTest, ResolvingAPassSnapshotsItsColourAndDepth) {
    start();
    if (!platform::gpu::features().core_features_and_limits) GTEST_SKIP() << "the device has no depth snapshots";
    // Filled anew by each run of the scene, so after settle it describes the last frame.
    platform::gfx::PassSnapshot snapshot;
    bool resolved = false;
    const auto scene = [&] {
        setup_2d_depth();
        GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        quad(0, 0, 320, 480, -0.25f, GXColor{0, 255, 0, 255});
        // Taken between the two quads: the pass goes on afterwards, and the second quad must show
        // in neither texture.
        resolved = platform::gfx::resolve_pass(platform::gfx::ResolveOptions{true, true, false}, snapshot);
        quad(320, 0, 640, 480, -0.5f, GXColor{255, 0, 0, 255});  // after the snapshot: not in it
    };
    settle(scene);
    ASSERT_TRUE(resolved);
    ASSERT_NE(snapshot.color_texture, nullptr);
    ASSERT_NE(snapshot.depth_texture, nullptr);
    EXPECT_EQ(snapshot.width, 640u);
    const std::vector<uint8_t> color = read_texels(snapshot.color_texture, 640, 480);
    const bool bgra = snapshot.color_format == WGPUTextureFormat_BGRA8Unorm;
    // Pixel (100, 240) of a 640-wide picture. Green is byte 1 in both RGBA and BGRA order, so only
    // the red check below has to ask for the format.
    EXPECT_EQ(color[(240 * 640 + 100) * 4 + 1], 255);
    EXPECT_EQ(color[(240 * 640 + 500) * 4 + (bgra ? 2 : 0)], 0) << "the quad drawn after the snapshot";
    const std::vector<uint8_t> depth = read_texels(snapshot.depth_texture, 640, 480);
    float quad_depth, clear_depth;
    // read_texels copies bytes without looking at the format, so the four bytes of a depth texel
    // are put back together as a float here.
    std::memcpy(&quad_depth, depth.data() + (240 * 640 + 100) * 4, 4);
    std::memcpy(&clear_depth, depth.data() + (240 * 640 + 500) * 4, 4);
    // The depth runs the other way round from GX: the quad at a quarter of the range gives 1 -
    // 0.25 = 0.75, and the farthest Z gives 0. Had the second quad been included, pixel 500 would
    // read 0.5.
    EXPECT_NEAR(quad_depth, 0.75f, 1e-4) << "WebGPU depth, texel for pixel";
    EXPECT_FLOAT_EQ(clear_depth, 0.0f) << "the cleared GX Z 0xFFFFFF";
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

struct TaskLog {
    std::mutex mutex;
    std::vector<std::string> events;
};
// Global because the registered callbacks capture nothing. The order of its events is what the
// test checks.
TaskLog g_tasks;
void log_task(const char* what, const void* payload, uint32_t size) {
    std::lock_guard<std::mutex> lock(g_tasks.mutex);
    // Writes the name, the size and the first byte, such as "task 2 9" for the payload {9, 9}. An
    // empty payload is not read and logs 0.
    g_tasks.events.push_back(fmt::format("{} {} {}", what, size, size ? static_cast<const uint8_t*>(payload)[0] : 0));
}

TEST_F(EfbRenderTest, CustomDrawsAndEncoderTasksRunWhereTheyWereRecorded) {
    start();
    const uint64_t draw = platform::gfx::register_draw_type(
        {"test draw",
         [](const platform::gfx::EncoderTaskContext&, const platform::gfx::RenderTargetLayout& layout,
            WGPURenderPassEncoder, const void* payload, uint32_t size, void*) {
             // The width of the first colour target tells whether the draw ran in the 640-wide EFB
             // pass or in some other one.
             log_task(layout.colors[0].width == 640 ? "draw in the EFB" : "draw elsewhere", payload, size);
         },
         nullptr});
    const uint64_t task = platform::gfx::register_encoder_task_type(
        {"test task",
         [](const platform::gfx::EncoderTaskContext&, WGPUCommandEncoder, const void* payload, uint32_t size, void*) {
             log_task("task", payload, size);
         },
         nullptr,
         [](WGPUDevice, const platform::gpu::QueueLock&, const void* payload, uint32_t size, void*) { log_task("after", payload, size); }});
    g_tasks.events.clear();
    // Different sizes and first bytes, so each event in the log can be traced to the push that
    // made it.
    const uint8_t one[1] = {7}, two[2] = {9, 9};
    frame([&] {
        setup_2d_depth();
        quad(0, 0, 10, 10, -0.5f, GXColor{255, 255, 255, 255});
        EXPECT_TRUE(platform::gfx::push_custom_draw(draw, one, 1));
        EXPECT_TRUE(platform::gfx::push_encoder_task(task, one, 1));
        EXPECT_TRUE(platform::gfx::push_encoder_task(task, two, 2));
    });
    // The draw comes first, then the tasks in the order they were pushed. Both after callbacks
    // follow the last task instead of each following its own, and keep the same order.
    const std::vector<std::string> expected = {"draw in the EFB 1 7", "task 1 7", "task 2 9", "after 1 7", "after 2 9"};
    EXPECT_EQ(g_tasks.events, expected);
    platform::gfx::unregister_draw_type(draw);
    platform::gfx::unregister_encoder_task_type(task);
}

// Returns the first column of the first row, or -1 if the statement cannot be prepared or gives no
// row. A table that does not exist is thus told apart from a count of 0.
int64_t query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const int64_t value = st != nullptr && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    // Must come before the close, as SQLite refuses to close a connection with an open statement.
    // Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

TEST_F(EfbRenderTest, TheBlobCacheServesTheSecondStartAndPrunesWhatItDidNotUse) {
    const auto scene = [] {
        setup_2d_depth();
        quad(100, 100, 300, 300, -0.5f, GXColor{255, 0, 0, 255});
        quad(300, 100, 500, 300, -0.5f, GXColor{0, 0, 255, 128});
    };
    const std::string db = dir_.file("dawn_cache.db");
    start();
    settle(scene);
    // The database is opened from the test only between a shutdown and the next start, so the SDK
    // is not using it at the same time.
    shutdown();
    const int64_t stored = query(db, "SELECT COUNT(*) FROM cache");
    ASSERT_GT(stored, 0) << "the first start stored Dawn's blobs";
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM cache WHERE length(key) != 16"), 0);
    // A row no run will ask for.
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    sqlite3_exec(handle, "INSERT INTO cache VALUES (X'00112233445566778899AABBCCDDEEFF', X'01', 1, 0)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(handle);

    // Drops the first run's lines, so a "Pruned" line found below can only come from the second
    // run.
    log_lines_.clear();
    start();
    settle(scene);
    shutdown();
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM cache WHERE key = X'00112233445566778899AABBCCDDEEFF'"), 0);
    bool pruned = false;
    for (const test_support::LogLine& line : log_lines_)
        pruned |= line.module == "platform::gpu::cache" && line.message.rfind("Pruned ", 0) == 0;
    EXPECT_TRUE(pruned);
    // What the first start stored was loaded by the second, so the prune kept it.
    EXPECT_GE(query(db, "SELECT COUNT(*) FROM cache"), stored);
    // Only errors from the cache module count here, unlike in the other tests, where any error
    // fails.
    for (const std::string& line : errors_) EXPECT_EQ(line.find("platform::gpu::cache"), std::string::npos) << line;
}

// A run that loads no pipeline rows compiles only what it draws: the blobs of other
// scenes stay in the cache for the runs that draw them.
TEST_F(EfbRenderTest, AnEmptyPipelineCacheLeavesTheBlobCacheUnpruned) {
    const auto scene = [] {
        setup_2d_depth();
        quad(100, 100, 300, 300, -0.5f, GXColor{0, 255, 0, 255});
    };
    start();
    settle(scene);
    shutdown();
    const std::string blobs = dir_.file("dawn_cache.db");
    sqlite3* handle = nullptr;
    sqlite3_open(blobs.c_str(), &handle);
    // A row that this scene does not use, just as in the test above. There it must go; here it
    // must stay.
    sqlite3_exec(handle, "INSERT INTO cache VALUES (X'FFEEDDCCBBAA99887766554433221100', X'01', 1, 0)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(handle);
    // Empties the table of pipelines but keeps the blobs, so the second start has no pipeline rows
    // to load.
    sqlite3_open(dir_.file("pipeline_cache.db").c_str(), &handle);
    sqlite3_exec(handle, "DELETE FROM pipeline_cache", nullptr, nullptr, nullptr);
    sqlite3_close(handle);

    log_lines_.clear();
    start();
    settle(scene);
    shutdown();
    // Counts the one inserted row by its key, so blobs added or kept by the second run do not
    // affect the result.
    EXPECT_EQ(query(blobs, "SELECT COUNT(*) FROM cache WHERE key = X'FFEEDDCCBBAA99887766554433221100'"), 1);
    for (const test_support::LogLine& line : log_lines_)
        EXPECT_NE(line.message.rfind("Pruned ", 0), 0u) << line.message;
}

}  // namespace
