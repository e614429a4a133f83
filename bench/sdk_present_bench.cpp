// Frames the SDK presents per second on lavapipe under a private Xvfb: an empty
// frame (the frame buffer through the resample pass and the copy onto the surface)
// and a frame with a menu window, each as a ratio ("vs_bare") to a bare Dawn
// clear-and-present loop on the same surface, measured first in the same run. The
// SDK's frames wait for the render worker at each frame's end.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "imgui.h"
#include "platform/start/platform.h"
#include "platform/window/services.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"
#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

// More than the five staging buffers and the surface's textures, so all were used.
constexpr int kWarmUpFrames = 8;

void quiet(PlatformLogLevel, const char*, const char*, uint32_t) {}

// One SDK start for the whole run, stopped at exit before its X server.
struct Session {
    std::unique_ptr<test_support::Xvfb> xvfb;
    test_support::TempDir dir;
    std::string error;
    bool started = false;
    double bare_fps = 0.0;

    Session() {
        test_support::ensure_private_runtime_dir();
        setenv("SDL_VIDEO_DRIVER", "x11", 1);
        xvfb = std::make_unique<test_support::Xvfb>(800, 600);
        if (!xvfb->running()) {
            error = xvfb->error();
            return;
        }
        PlatformConfig config{};
        config.appName = "present benchmark";
        config.userPath = dir.path().c_str();
        config.cachePath = dir.path().c_str();
        config.logCallback = quiet;
        config.backend = kPlatformBackendVulkan;
        config.allowCpuAdapter = 1;
        config.windowX = 0;
        config.windowY = 0;
        config.windowWidth = 640;
        config.windowHeight = 480;
        const PlatformInfo info = platform_initialize(0, nullptr, &config);
        started = true;
        if (info.backend != kPlatformBackendVulkan) {
            error = "The SDK did not start on Vulkan.";
            return;
        }
        // Every staging buffer and target is used once before any benchmark measures.
        for (int i = 0; i < kWarmUpFrames; ++i) {
            platform_poll_events();
            if (!platform_begin_frame()) {
                error = "The SDK refused to begin a frame.";
                return;
            }
            platform_end_frame();
            platform::gfx::render_worker::drain();
        }
    }
    ~Session() {
        if (started) platform_shutdown();
    }
};

double seconds_since(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

Session& session() {
    static Session s;
    return s;
}

// One clear of the surface's next texture, presented; false when the surface gave none.
bool bare_clear_and_present(double shade) {
    WGPUSurface surface = platform::gpu::surface_handle();
    WGPUSurfaceTexture current{};
    wgpuSurfaceGetCurrentTexture(surface, &current);
    if (current.status != WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal) {
        if (current.texture) wgpuTextureRelease(current.texture);
        return false;
    }
    WGPUTextureView view = wgpuTextureCreateView(current.texture, nullptr);
    WGPURenderPassColorAttachment color{};
    color.view = view;
    color.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    color.loadOp = WGPULoadOp_Clear;
    color.storeOp = WGPUStoreOp_Store;
    color.clearValue = {shade, 0.25, 0.5, 1.0};
    WGPURenderPassDescriptor pass{};
    pass.colorAttachmentCount = 1;
    pass.colorAttachments = &color;
    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(platform::gpu::device_handle(), nullptr);
    WGPURenderPassEncoder p = wgpuCommandEncoderBeginRenderPass(encoder, &pass);
    wgpuRenderPassEncoderEnd(p);
    wgpuRenderPassEncoderRelease(p);
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
    {
        const platform::gpu::QueueLock queue;
        queue.submit(commands);
        wgpuSurfacePresent(surface);
    }
    wgpuCommandBufferRelease(commands);
    wgpuCommandEncoderRelease(encoder);
    wgpuTextureViewRelease(view);
    wgpuTextureRelease(current.texture);
    return true;
}

void BM_SdkBareClearAndPresent(benchmark::State& state) {
    Session& s = session();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    platform_poll_events();
    // The surface's first textures are made and cleared before the measured frames.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        if (!bare_clear_and_present(0.0)) return state.SkipWithError("The surface gave no texture to draw into.");
    }
    int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!bare_clear_and_present((frames++ % 60) / 60.0))
            return state.SkipWithError("The surface gave no texture to draw into.");
    }
    char text[256] = {};
    {
        const platform::gpu::QueueLock queue;
        queue.wait_for_submitted_work(platform::gpu::kRequestTimeoutNs, text, sizeof text);
    }
    s.bare_fps = frames / std::max(1e-9, seconds_since(begin));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

template <typename Menu>
void run_sdk_frames(benchmark::State& state, Menu&& menu) {
    Session& s = session();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        platform_poll_events();
        if (!platform_begin_frame()) return state.SkipWithError("The SDK refused to begin a frame.");
        menu();
        platform_end_frame();
        platform::gfx::render_worker::drain();
        ++frames;
    }
    const double fps = frames / std::max(1e-9, seconds_since(begin));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    if (s.bare_fps > 0.0) state.counters["vs_bare"] = fps / s.bare_fps;
}

void BM_SdkEmptyFrame(benchmark::State& state) {
    run_sdk_frames(state, [] {});
}

void BM_SdkMenuFrame(benchmark::State& state) {
    run_sdk_frames(state, [] {
        ImGui::SetNextWindowPos(ImVec2(40, 40));
        ImGui::SetNextWindowSize(ImVec2(320, 240));
        ImGui::Begin("Settings");
        for (int i = 0; i < 12; ++i) ImGui::Text("Option %d: on", i);
        ImGui::End();
    });
}

// 2,000 small quads, each with its own material colour so that none merges
// into the one before it.
void gx_scene() {
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 projection;
    Mtx44Ortho(projection, 0, 480, 0, 640, 0, 1);
    GXSetProjection(projection, 1);
    Mtx identity;
    MtxSetIdentity(identity);
    GXLoadPosMtxImm(identity, 0);
    GXSetCurrentMtx(0);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, 0xFF, 0xFF, 4);
    GXSetTevColorIn(0, 15, 15, 15, 10);
    GXSetTevAlphaIn(0, 7, 7, 7, 5);
    GXSetTevColorOp(0, 0, 0, 0, 1, 0);
    GXSetTevAlphaOp(0, 0, 0, 0, 1, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(4, 0, 0, 0, 0, 0, 2);
    GXSetZMode(0, 7, 0);
    GXSetBlendMode(0, 1, 0, 3);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);
    for (int i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i % 50) * 12.0f, y = static_cast<float>(i / 50) * 12.0f;
        GXSetChanMatColor(4, GXColor{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 3), 128, 255});
        GXBegin(GX_QUADS, 0, 4);
        GXWriteVtx3F32(x, y, -0.5f);
        GXWriteVtx3F32(x + 10, y, -0.5f);
        GXWriteVtx3F32(x + 10, y + 10, -0.5f);
        GXWriteVtx3F32(x, y + 10, -0.5f);
        GXEnd();
    }
}

void BM_SdkGxSceneOf2000Draws(benchmark::State& state) {
    // The scene's pipeline is compiled before the measured frames.
    for (int i = 0; i < 5 && session().error.empty(); ++i) {
        platform_poll_events();
        if (!platform_begin_frame()) break;
        gx_scene();
        platform_end_frame();
        platform::gfx::render_worker::drain();
    }
    run_sdk_frames(state, gx_scene);
}

}  // namespace

BENCHMARK(BM_SdkBareClearAndPresent)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdkEmptyFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdkMenuFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdkGxSceneOf2000Draws)->UseRealTime()->Unit(benchmark::kMillisecond);
