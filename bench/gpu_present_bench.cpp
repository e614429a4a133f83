// Frames presented per second on lavapipe for a clear-and-present loop in an SDL3
// window under a private Xvfb: the floor under every later renderer benchmark. The
// baseline in the same run clears an offscreen texture of the same size and waits for
// it, so "present / offscreen" is the cost of getting frames to the window.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_gpu.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/surface_choice.h"
#include "platform/gpu/webgpu.h"
#include "tests/support/xvfb.h"

namespace {

// Both benchmarks run the same one-pass clear, Gpu::clear, on different targets. The offscreen one
// waits for the GPU in each iteration. The windowed one takes a texture from the surface, clears
// it and presents it, and waits once after its loop. Once SDL is up, the windowed one gathers
// failures in one string, so that success and failure share a single teardown path.
constexpr uint32_t kPresentWidth = 640, kPresentHeight = 480;
constexpr int kWarmUpFrames = 8;

// The benchmark's device with a clear of a view to a shade; one per benchmark run.
struct Gpu : bench::BenchGpu {
    void clear(WGPUTextureView view, double shade) {
        WGPURenderPassColorAttachment attachment{};
        attachment.view = view;
        // A 2D view has no depth slices, and the zero from the initialiser would name slice 0,
        // which WebGPU rejects for such a view.
        attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
        attachment.loadOp = WGPULoadOp_Clear;
        attachment.storeOp = WGPUStoreOp_Store;
        // Red and blue move in opposite directions as shade goes from 0 towards 1: a shade of 0.25
        // gives red 0.25 and blue 0.75.
        attachment.clearValue = WGPUColor{shade, 0.25, 1.0 - shade, 1.0};
        WGPURenderPassDescriptor pass_descriptor{};
        pass_descriptor.colorAttachmentCount = 1;
        pass_descriptor.colorAttachments = &attachment;
        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(device, nullptr);
        WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &pass_descriptor);
        // The load operation does the clearing, so the pass ends without a single draw.
        wgpuRenderPassEncoderEnd(pass);
        wgpuRenderPassEncoderRelease(pass);
        submit(encoder);
    }
};

void BM_ClearOffscreenAndWait(benchmark::State& state) {
    Gpu gpu;
    if (!gpu.device) return state.SkipWithError(gpu.error.c_str());
    WGPUTextureDescriptor descriptor{};
    descriptor.usage = WGPUTextureUsage_RenderAttachment;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {kPresentWidth, kPresentHeight, 1};
    descriptor.format = WGPUTextureFormat_BGRA8Unorm;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    WGPUTexture texture = wgpuDeviceCreateTexture(gpu.device, &descriptor);
    WGPUTextureView view = wgpuTextureCreateView(texture, nullptr);
    int64_t frames = 0;
    for (auto _ : state) {
        // The shade runs from 0 to 59/60 and starts again at frame 60, so it stays below 1.
        gpu.clear(view, (frames++ % 60) / 60.0);
        // Without this wait the loop would time only the recording and queueing of the clear. A
        // failure leaves by break, so the view and texture below are still released.
        if (!gpu.wait()) {
            state.SkipWithError(gpu.error.c_str());
            break;
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    wgpuTextureViewRelease(view);
    wgpuTextureRelease(texture);
}
// Real time matters because the thread is mostly blocked on the GPU, and the per-second counter
// divides by the measured time. CPU time would make the rate look far too high.
BENCHMARK(BM_ClearOffscreenAndWait)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ClearAndPresentUnderXvfb(benchmark::State& state) {
    // Declared first, so the X server is destroyed last, after SDL has closed its window and
    // connection.
    test_support::Xvfb xvfb(kPresentWidth, kPresentHeight);
    if (!xvfb.running()) return state.SkipWithError(xvfb.error().c_str());
    // SDL picks its video driver in SDL_Init, so the hint must come before it. The surface below
    // is built from Xlib handles, which only the x11 driver provides.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
    if (!SDL_Init(SDL_INIT_VIDEO)) return state.SkipWithError(SDL_GetError());
    SDL_Window* window = SDL_CreateWindow("Talvor present benchmark", kPresentWidth, kPresentHeight, 0);
    // Held by pointer so that the device can be destroyed by hand before the window, whatever the
    // order of declaration.
    std::unique_ptr<Gpu> gpu = std::make_unique<Gpu>();
    WGPUSurface surface = nullptr;
    std::string error;
    if (!window) {
        error = SDL_GetError();
    } else if (!gpu->device) {
        error = gpu->error;
    } else {
        SDL_PropertiesID properties = SDL_GetWindowProperties(window);
        surface = platform::gpu::create_xlib_surface(
            gpu->instance, SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr),
            static_cast<uint64_t>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0)),
            "Surface");
        if (!surface) error = "The window's surface could not be created.";
    }
    if (surface) {
        WGPUSurfaceCapabilities capabilities{};
        wgpuSurfaceGetCapabilities(surface, gpu->adapter, &capabilities);
        WGPUSurfaceConfiguration configuration{};
        configuration.device = gpu->device;
        configuration.format = platform::gpu::choose_surface_format(capabilities.formats, capabilities.formatCount);
        configuration.usage = WGPUTextureUsage_RenderAttachment;
        configuration.width = kPresentWidth;
        configuration.height = kPresentHeight;
        configuration.alphaMode = WGPUCompositeAlphaMode_Auto;
        // A window's default: vsync off, so Mailbox where the surface offers it.
        configuration.presentMode = platform::gpu::choose_present_mode(
            capabilities.presentModes, capabilities.presentModeCount, false, WGPUBackendType_Vulkan);
        // The format and present mode lists belong to this structure, so it is freed only after
        // both choices have read them.
        wgpuSurfaceCapabilitiesFreeMembers(capabilities);
        wgpuSurfaceConfigure(surface, &configuration);

        // Draws and presents one frame. On failure it sets the outer error and returns false,
        // which ends both the warm-up and the measured loop. A suboptimal texture is still usable
        // and counts as success.
        auto present = [&](double shade) {
            WGPUSurfaceTexture current{};
            wgpuSurfaceGetCurrentTexture(surface, &current);
            if (current.status != WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal &&
                current.status != WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal) {
                if (current.texture) wgpuTextureRelease(current.texture);
                error = "The surface gave no texture to draw into.";
                return false;
            }
            WGPUTextureView view = wgpuTextureCreateView(current.texture, nullptr);
            gpu->clear(view, shade);
            // The clear is submitted before the present, and our references to the view and
            // texture are dropped only after it.
            wgpuSurfacePresent(surface);
            wgpuTextureViewRelease(view);
            wgpuTextureRelease(current.texture);
            return true;
        };
        // The surface's first textures are made and cleared before the measured frames.
        for (int i = 0; i < kWarmUpFrames && error.empty(); ++i) present(0.0);
        // Counting starts after the warm-up, so those eight frames are not in the rate.
        int64_t frames = 0;
        for (auto _ : state) {
            if (!error.empty() || !present((frames++ % 60) / 60.0)) break;
        }
        // The timer has stopped with the loop, so this wait is not measured. It lets queued frames
        // finish before the surface is unconfigured.
        if (error.empty() && !gpu->wait()) error = gpu->error;
        state.counters["frames_per_second"] =
            benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
        wgpuSurfaceUnconfigure(surface);
        wgpuSurfaceRelease(surface);
    }
    // Teardown runs from user to owner: the surface is already gone, then the device, the window
    // and SDL itself.
    gpu.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    // The string holds its own copy of the message, so it can still be reported after the device
    // and SDL are gone.
    if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_ClearAndPresentUnderXvfb)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
