// An SDL3 window on the x11 driver of a private Xvfb, a WebGPU surface on its X11
// handles, a few frames presented through it, and a screenshot of the screen that
// must show them; plus the surface choices made from a surface's offer.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/gpu_request.h"
#include "platform/gpu/surface_choice.h"
#include "platform/gpu/webgpu_names.h"
#include "tests/support/gpu_test_device.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

using platform::gpu::choose_present_mode;
using platform::gpu::choose_surface_format;

// The table shows three rules: the sRGB suffix is dropped, the surface's own order decides, and a
// lone other format is taken as it is. In the third case RGBA16Float is passed over,
// RGBA8UnormSrgb comes before BGRA8Unorm, and the result is RGBA8Unorm, which the surface never
// listed itself. An empty offer gives Undefined.
TEST(SurfaceChoice, FormatIsTheFirstEightBitRgbaOrBgraWithoutSrgb) {
    struct Case {
        std::vector<WGPUTextureFormat> offered;
        WGPUTextureFormat chosen;
    };
    const Case cases[] = {
        {{WGPUTextureFormat_BGRA8UnormSrgb}, WGPUTextureFormat_BGRA8Unorm},
        {{WGPUTextureFormat_RGBA16Float}, WGPUTextureFormat_RGBA16Float},
        {{WGPUTextureFormat_RGBA16Float, WGPUTextureFormat_RGBA8UnormSrgb, WGPUTextureFormat_BGRA8Unorm},
         WGPUTextureFormat_RGBA8Unorm},
        {{WGPUTextureFormat_RGB10A2Unorm, WGPUTextureFormat_BGRA8Unorm}, WGPUTextureFormat_BGRA8Unorm},
        {{}, WGPUTextureFormat_Undefined},
    };
    // For the empty offer data() may be null while the size is 0, so the chooser must not read the
    // array before it has checked the size.
    for (const Case& c : cases)
        EXPECT_EQ(choose_surface_format(c.offered.data(), c.offered.size()), c.chosen)
            << platform::gpu::texture_format_name(c.chosen);
}

// With vsync the choice is FifoRelaxed when offered, otherwise Fifo; Mailbox is not taken even
// when it is there. Without vsync Vulkan and D3D12 take Mailbox, while Metal takes Immediate and
// falls back to Fifo rather than use Mailbox. Fifo is also the answer to an empty offer.
TEST(SurfaceChoice, PresentModeFollowsVsyncAndTheBackend) {
    struct Case {
        std::vector<WGPUPresentMode> offered;
        bool vsync;
        WGPUBackendType backend;
        WGPUPresentMode chosen;
    };
    const std::vector<WGPUPresentMode> all = {WGPUPresentMode_Fifo, WGPUPresentMode_FifoRelaxed,
                                              WGPUPresentMode_Immediate, WGPUPresentMode_Mailbox};
    const Case cases[] = {
        {all, true, WGPUBackendType_Vulkan, WGPUPresentMode_FifoRelaxed},
        {{WGPUPresentMode_Fifo, WGPUPresentMode_Mailbox}, true, WGPUBackendType_Vulkan, WGPUPresentMode_Fifo},
        {all, false, WGPUBackendType_Vulkan, WGPUPresentMode_Mailbox},
        {all, false, WGPUBackendType_D3D12, WGPUPresentMode_Mailbox},
        {all, false, WGPUBackendType_Metal, WGPUPresentMode_Immediate},
        {{WGPUPresentMode_Fifo, WGPUPresentMode_Mailbox}, false, WGPUBackendType_Metal, WGPUPresentMode_Fifo},
        {{WGPUPresentMode_Fifo}, false, WGPUBackendType_Vulkan, WGPUPresentMode_Fifo},
        {{}, false, WGPUBackendType_Vulkan, WGPUPresentMode_Fifo},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_present_mode(c.offered.data(), c.offered.size(), c.vsync, c.backend), c.chosen)
            << "vsync " << c.vsync << " on " << platform::gpu::backend_type_name(c.backend);
}

// Three bytes without padding, the layout of one PNG_FORMAT_RGB pixel, so libpng can write
// straight into a vector of these. Another member would shift every pixel after the first.
struct Rgb8 {
    uint8_t r, g, b;
};

// Returns false when the file can't be opened or decoded. The begin call reads only the header,
// which supplies the size for the buffer; the output format has to be set between the begin and
// finish calls. If the finish call fails, the outputs have already been changed.
bool read_png_rgb(const std::string& path, std::vector<Rgb8>* pixels, uint32_t* width, uint32_t* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // The braces widen the width first, so the product is computed in size_t and not in 32 bits.
    pixels->resize(size_t{image.width} * image.height);
    *width = image.width;
    *height = image.height;
    // A row stride of 0 means tightly packed rows, which is what the index arithmetic in
    // find_color() expects.
    bool ok = png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Where a colour lies on the screen: its pixel count and bounding box.
struct Region {
    size_t count = 0;
    // The minima start at the largest value and the maxima at 0, so the first matching pixel sets
    // all four edges.
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;  // right and bottom exclusive
    // An empty region still has left at UINT32_MAX and right at 0, so the subtraction would wrap
    // to 1; the count guards against that.
    uint32_t width() const { return count ? right - left : 0; }
    uint32_t height() const { return count ? bottom - top : 0; }
};

// Pixels are row by row, so with a width of 320 index 645 is x 5, y 2. The box alone doesn't prove
// a solid area, as two far corners would give the same box; callers compare the count as well.
Region find_color(const std::vector<Rgb8>& pixels, uint32_t width, Rgb8 want) {
    Region region;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgb8& p = pixels[i];
        // The bytes are promoted to int, so the differences can be negative without wrapping. The
        // tolerance of 2 absorbs rounding: a clear value of 0.5 is 127.5 in eight bits and may be
        // stored as 127 or 128.
        if (std::abs(p.r - want.r) > 2 || std::abs(p.g - want.g) > 2 || std::abs(p.b - want.b) > 2) continue;
        uint32_t x = static_cast<uint32_t>(i % width), y = static_cast<uint32_t>(i / width);
        ++region.count;
        region.left = std::min(region.left, x);
        region.top = std::min(region.top, y);
        region.right = std::max(region.right, x + 1);
        region.bottom = std::max(region.bottom, y + 1);
    }
    return region;
}

// The X server and the GPU device are members, so both exist before SetUp() runs and are destroyed
// after TearDown(), the device first. The surface and the window are raw handles which TearDown()
// must release while the server still runs.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
        // SDL picks its video driver inside SDL_Init(), so the hint has to be set before it.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        window_ = SDL_CreateWindow("Talvor window test", kWidth, kHeight, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // Window requests are asynchronous on X11; this waits for the pending ones before the test
        // takes the window's handle and size.
        SDL_SyncWindow(window_);
        ASSERT_TRUE(gpu_.ok()) << gpu_.error();
    }
    // GoogleTest also calls this after a fatal failure in SetUp(), when either handle may still be
    // null. The surface goes first because it refers to the X11 window.
    void TearDown() override {
        if (surface_) wgpuSurfaceRelease(surface_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Both are even, so half of each is a whole number and the quad covers exactly 80x60 pixels.
    static constexpr int kWidth = 160, kHeight = 120;
    // The screen is larger than the window in both directions, so the whole window can be visible
    // in the screenshot.
    test_support::Xvfb xvfb_{320, 240};
    gfx_test::TestDevice gpu_{WGPUBackendType_Vulkan};
    SDL_Window* window_ = nullptr;
    WGPUSurface surface_ = nullptr;
};

// Goes through the whole chain in order: native handles, surface, capabilities, refused
// configurations, the real configuration, three frames, then the pixels on the screen. The last
// step is the only one that proves the frames arrived, since the calls before it can succeed with
// nothing shown.
TEST_F(WindowTest, FramesPresentedOnTheWindowsSurfaceReachTheScreen) {
    SDL_PropertiesID properties = SDL_GetWindowProperties(window_);
    void* display = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
    // Both lookups fall back to null or 0 when SDL runs on another driver, and 0 is not a valid
    // X11 window, so the checks below catch that.
    auto x11_window = static_cast<uint64_t>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
    ASSERT_NE(display, nullptr);
    ASSERT_NE(x11_window, 0u);
    // Kept in the fixture and not in a local, so that TearDown() releases it even when a later
    // ASSERT leaves the test early.
    surface_ = platform::gpu::create_xlib_surface(gpu_.instance(), display, x11_window, "Surface");
    ASSERT_NE(surface_, nullptr);

    WGPUSurfaceCapabilities capabilities{};
    ASSERT_EQ(wgpuSurfaceGetCapabilities(surface_, gpu_.adapter(), &capabilities), WGPUStatus_Success);
    ASSERT_GT(capabilities.formatCount, 0u);
    ASSERT_GT(capabilities.presentModeCount, 0u);
    EXPECT_TRUE(capabilities.usages & WGPUTextureUsage_RenderAttachment);
    // The modes are copied because the arrays in capabilities are freed below, while the refusal
    // loops still need them.
    std::vector<WGPUPresentMode> modes(capabilities.presentModes,
                                       capabilities.presentModes + capabilities.presentModeCount);
    std::vector<WGPUCompositeAlphaMode> alpha_modes(capabilities.alphaModes,
                                                    capabilities.alphaModes + capabilities.alphaModeCount);
    EXPECT_NE(std::find(modes.begin(), modes.end(), WGPUPresentMode_Fifo), modes.end());
    WGPUTextureFormat format = choose_surface_format(capabilities.formats, capabilities.formatCount);
    // The format has to be chosen before this call, which frees the array it is chosen from.
    wgpuSurfaceCapabilitiesFreeMembers(capabilities);
    // The expected screen bytes hold only for a plain eight-bit format; an sRGB one would store
    // the clear value 0.5 as about 188 instead of 128.
    ASSERT_TRUE(format == WGPUTextureFormat_BGRA8Unorm || format == WGPUTextureFormat_RGBA8Unorm)
        << platform::gpu::texture_format_name(format);

    // A present or alpha mode that the surface does not offer is refused by name, which
    // checks our values for the modes this surface lacks.
    auto refusal_of = [&](WGPUPresentMode present_mode, WGPUCompositeAlphaMode alpha_mode) {
        // Only the two modes differ between calls, so an error text can be put down to the mode
        // under test.
        return gpu_.validation_error_of([&] {
            WGPUSurfaceConfiguration refused{};
            refused.device = gpu_.device();
            refused.format = format;
            refused.usage = WGPUTextureUsage_RenderAttachment;
            refused.width = kWidth;
            refused.height = kHeight;
            refused.alphaMode = alpha_mode;
            refused.presentMode = present_mode;
            wgpuSurfaceConfigure(surface_, &refused);
        });
    };
    // Fifo is left out because it was expected among the offered modes above. A mode that is
    // offered is skipped, as configuring with it would give no refusal to read.
    for (WGPUPresentMode mode : {WGPUPresentMode_FifoRelaxed, WGPUPresentMode_Immediate, WGPUPresentMode_Mailbox}) {
        if (std::find(modes.begin(), modes.end(), mode) != modes.end()) continue;
        // Auto leaves the alpha mode to the implementation, so the present mode is the only one
        // that can be refused here; the loop below uses Fifo in the same way.
        std::string message = refusal_of(mode, WGPUCompositeAlphaMode_Auto);
        EXPECT_NE(message.find(std::string("PresentMode::") + platform::gpu::present_mode_name(mode)),
                  std::string::npos)
            << message;
    }
    const std::pair<WGPUCompositeAlphaMode, const char*> alpha_names[] = {
        {WGPUCompositeAlphaMode_Opaque, "Opaque"},
        {WGPUCompositeAlphaMode_Premultiplied, "Premultiplied"},
        {WGPUCompositeAlphaMode_Unpremultiplied, "Unpremultiplied"},
        {WGPUCompositeAlphaMode_Inherit, "Inherit"}};
    for (const auto& [mode, name] : alpha_names) {
        if (std::find(alpha_modes.begin(), alpha_modes.end(), mode) != alpha_modes.end()) continue;
        std::string message = refusal_of(WGPUPresentMode_Fifo, mode);
        EXPECT_NE(message.find(std::string("CompositeAlphaMode::") + name), std::string::npos) << message;
    }

    int pixel_width = 0, pixel_height = 0;
    // Surfaces are sized in pixels, not in window units. The pixel counts at the end use kWidth
    // and kHeight, so they hold when one unit is one pixel.
    ASSERT_TRUE(SDL_GetWindowSizeInPixels(window_, &pixel_width, &pixel_height));
    WGPUSurfaceConfiguration configuration{};
    configuration.device = gpu_.device();
    configuration.format = format;
    configuration.usage = WGPUTextureUsage_RenderAttachment;
    configuration.width = static_cast<uint32_t>(pixel_width);
    configuration.height = static_cast<uint32_t>(pixel_height);
    configuration.alphaMode = WGPUCompositeAlphaMode_Auto;
    configuration.presentMode = WGPUPresentMode_Fifo;
    wgpuSurfaceConfigure(surface_, &configuration);
    // The pipeline must be made for the surface's format, because a render pass accepts only
    // pipelines whose colour target matches its attachment.
    ASSERT_TRUE(gpu_.create_quad_pipeline(format));

    const double clear[4] = {0.0, 0.5, 1.0, 1.0};
    const float color[4] = {1.0f, 0.25f, 0.0f, 1.0f};
    // Each frame draws the same picture, so the screenshot can match whichever of the three images
    // is on the screen.
    for (int frame = 0; frame < 3; ++frame) {
        WGPUSurfaceTexture current{};
        wgpuSurfaceGetCurrentTexture(surface_, &current);
        // A suboptimal texture can still be drawn to and presented, so it counts as success; the
        // other states give nothing to render into.
        ASSERT_TRUE(current.status == WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal ||
                    current.status == WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal)
            << platform::gpu::surface_texture_status_name(current.status);
        EXPECT_EQ(wgpuTextureGetFormat(current.texture), format);
        EXPECT_EQ(wgpuTextureGetWidth(current.texture), configuration.width);
        WGPUTextureView view = wgpuTextureCreateView(current.texture, nullptr);
        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(gpu_.device(), nullptr);
        gpu_.encode_quad_pass(encoder, view, clear, color);
        WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
        wgpuQueueSubmit(gpu_.queue(), 1, &commands);
        // Presenting comes after the submit, so the image shown includes this frame's pass. The
        // texture may not be drawn to afterwards, and the releases below only drop the references
        // held here.
        wgpuSurfacePresent(surface_);
        wgpuCommandBufferRelease(commands);
        wgpuCommandEncoderRelease(encoder);
        wgpuTextureViewRelease(view);
        wgpuTextureRelease(current.texture);
    }
    char error[256] = {};
    // Waits until the GPU has finished the submitted frames, so that the error check and the
    // screenshots below don't run ahead of them.
    ASSERT_TRUE(platform::gpu::wait_for_queue(gpu_.instance(), gpu_.queue(), platform::gpu::kRequestTimeoutNs, error,
                                              sizeof error))
        << error;
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(gpu_.uncaptured_errors().empty()) << gpu_.uncaptured_errors().front();

    // The window shows the clear colour with the quad in its top-left quarter. The X
    // server may take a moment to show the last image, so look again for a minute.
    test_support::TempDir dir;
    // The clear and quad colours in bytes: 0.5 * 255 = 127.5 becomes 128 and 0.25 * 255 = 63.75
    // becomes 64.
    const Rgb8 background{0, 128, 255}, quad{255, 64, 0};
    Region shown, drawn;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Only the quad's pixel count ends the loop early. When time runs out, the last regions found
    // go to the checks below, which then report what was on the screen.
    while (std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(xvfb_.screenshot(dir.file("screen.png"))) << xvfb_.error();
        std::vector<Rgb8> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(read_png_rgb(dir.file("screen.png"), &pixels, &width, &height));
        ASSERT_EQ(width, 320u);
        shown = find_color(pixels, width, background);
        drawn = find_color(pixels, width, quad);
        if (drawn.count == size_t(kWidth / 2) * (kHeight / 2)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(drawn.count, size_t(kWidth / 2) * (kHeight / 2));
    EXPECT_EQ(drawn.width(), uint32_t(kWidth / 2));
    EXPECT_EQ(drawn.height(), uint32_t(kHeight / 2));
    // 160 * 120 * 3 / 4 = 14400 pixels, the window less the 4800 of the quad. The remaining L
    // shape still touches all four edges, so its box is the full window, and its left and top must
    // equal the quad's.
    EXPECT_EQ(shown.count, size_t(kWidth) * kHeight * 3 / 4);
    EXPECT_EQ(shown.width(), uint32_t(kWidth));
    EXPECT_EQ(shown.height(), uint32_t(kHeight));
    EXPECT_EQ(drawn.left, shown.left);
    EXPECT_EQ(drawn.top, shown.top);
}

}  // namespace
