// The SDK started on lavapipe under a private Xvfb: the device's start lines, frames
// presented through the resample pass or copied at their own size and seen in screenshots,
// resizes, the menu drawn over the game picture with its capture flags, and the ends of a
// lost device, of an adapter request that finds nothing and of a run that leaves its
// device to the process's end or stops presenting before its window closes.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "imgui.h"
#include "platform/imgui/imgui_glue.h"
#include "platform/start/platform.h"
#include "platform/window/window.h"
#include "platform/gfx/frame_capture.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_targets.h"
#include "platform/gpu/render_worker.h"
#include "platform/gx/decoded_state.h"
#include "tests/support/gx_screen.h"

namespace {

using test_support::LogLine;
using test_support::Rgb;

// The known game picture: the frame buffer cleared to one colour.
constexpr double kGame[3] = {0.2, 0.6, 0.4};
constexpr Rgb kGameRgb{51, 153, 102};

bool game_colour(const Rgb& p) { return test_support::near(p, kGameRgb, 2); }

struct CountingScreen : test_support::Screen {
    size_t count(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool (*test)(const Rgb&)) const {
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

// The game picture: the EFB clear colour that the frame's first pass clears to.
void set_game_clear_colour() {
    float* clear = platform::gx::decoded_state().clear_color;
    for (int i = 0; i < 3; ++i) clear[i] = static_cast<float>(kGame[i]);
    clear[3] = 1.0f;
}

class PresentTest : public test_support::GxScreenTest {
protected:
    PresentTest() : GxScreenTest({.app_name = "present test", .screen_width = 1024, .screen_height = 768}) {}
    void TearDown() override {
        if (HasFailure())
            for (const LogLine& line : log_lines_) std::printf("[%s] %s\n", line.module.c_str(), line.message.c_str());
        GxScreenTest::TearDown();
    }

    void start() { info_ = GxScreenTest::start(); }

    // One shown frame: events, the game picture, the caller's menu, the present.
    template <typename Menu>
    bool frame(Menu&& menu) {
        platform_poll_events();
        set_game_clear_colour();
        if (!platform_begin_frame()) return false;
        menu();
        platform_end_frame();
        platform::gfx::render_worker::drain();
        return true;
    }
    bool frame() {
        return frame([] {});
    }

    // Screenshots until `ready` holds (the X server may show the last image a little
    // later). The frames drawn meanwhile draw `menu`, what the caller checks: a frame
    // without it would take it off the screen for good.
    template <typename Ready, typename Menu>
    CountingScreen screenshot_until(Ready&& ready, Menu&& menu) {
        CountingScreen screen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.show_seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            EXPECT_TRUE(xvfb_.read_screen(&screen)) << xvfb_.error();
            if (ready(screen)) break;
            frame(menu);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return screen;
    }
    template <typename Ready>
    CountingScreen screenshot_until(Ready&& ready) {
        return screenshot_until(ready, [] {});
    }

    size_t index_of(const std::string& prefix, size_t from = 0) const {
        for (size_t i = from; i < log_lines_.size(); ++i)
            if (log_lines_[i].message.rfind(prefix, 0) == 0) return i;
        return SIZE_MAX;
    }

    PlatformInfo info_{};
};

}  // namespace

TEST_F(PresentTest, StartLogsTheDeviceLinesInOrderAndPresentsTheFrame) {
    start();
    ASSERT_EQ(info_.backend, kPlatformBackendVulkan);
    const char* order[] = {"Creating WebGPU instance",
                           "Attempting to initialize Vulkan",
                           "Requesting adapter\n  Feature level: Compatibility\n  Power preference: HighPerformance\n"
                           "  Backend: Vulkan\n  Compatible surface: true",
                           "Graphics adapter information\n  API: Vulkan\n  Device: ",
                           "Using limits:\n  maxTextureDimension1D: ",
                           "Enabling features: ",
                           "Using surface format ",
                           "Using framebuffer size 640x480"};
    size_t at = 0;
    for (const char* text : order) {
        const size_t found = index_of(text, at);
        ASSERT_NE(found, SIZE_MAX) << "missing or out of order: " << text;
        if (std::string(text) != "Using framebuffer size 640x480") {
            EXPECT_EQ(log_lines_[found].module, "platform::gpu");
        }
        at = found + 1;
    }
    const std::string& adapter = log_lines_[index_of("Graphics adapter information")].message;
    EXPECT_NE(adapter.find("(CPU)"), std::string::npos) << adapter;
    const std::string& surface = log_lines_[index_of("Using surface format ")].message;
    EXPECT_TRUE(surface.rfind("Using surface format BGRA8Unorm, present mode ", 0) == 0 ||
                surface.rfind("Using surface format RGBA8Unorm, present mode ", 0) == 0)
        << surface;
    EXPECT_EQ(platform::gpu::frame_buffer_texture().size.width, 640u);
    EXPECT_EQ(platform::gpu::frame_buffer_texture().size.height, 480u);

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame());
    const CountingScreen screen = screenshot_until([](const CountingScreen& s) {
        return s.count(0, 0, 640, 480, game_colour) == 640u * 480u;
    });
    EXPECT_EQ(screen.count(0, 0, 640, 480, game_colour), 640u * 480u);
    EXPECT_EQ(screen.count(640, 0, 1024, 480, game_colour), 0u);
    for (const LogLine& line : log_lines_) EXPECT_LT(line.level, kPlatformLogError) << line.message;
}

TEST_F(PresentTest, ResizeReconfiguresTheSurfaceAndTargets) {
    start();
    ASSERT_TRUE(frame());
    SDL_Window* window = platform_get_window();
    ASSERT_TRUE(SDL_SetWindowSize(window, 800, 600));
    SDL_SyncWindow(window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.show_seconds);
    while (platform::gpu::graphics_config().surface.width != 800 && std::chrono::steady_clock::now() < deadline) {
        platform_poll_events();
        SDL_Delay(10);
    }
    EXPECT_EQ(platform::gpu::graphics_config().surface.width, 800u);
    EXPECT_EQ(platform::gpu::graphics_config().surface.height, 600u);
    EXPECT_EQ(platform::gpu::frame_buffer_texture().size.width, 800u);
    EXPECT_EQ(platform::gpu::frame_buffer_texture().size.height, 600u);
    EXPECT_EQ(platform::gpu::depth_texture().size.width, 800u);

    // An unchanged size without force keeps the targets; force re-creates them.
    const WGPUTexture before = platform::gpu::frame_buffer_texture().texture;
    platform::gpu::resize_surface(800, 600, 800, 600, false);
    EXPECT_EQ(platform::gpu::frame_buffer_texture().texture, before);
    platform::gpu::resize_surface(800, 600, 800, 600, true);
    EXPECT_NE(platform::gpu::frame_buffer_texture().texture, before);

    ASSERT_TRUE(frame());
    const CountingScreen screen = screenshot_until([](const CountingScreen& s) {
        return s.count(0, 0, 800, 600, game_colour) == 800u * 600u;
    });
    EXPECT_EQ(screen.count(0, 0, 800, 600, game_colour), 800u * 600u);
    for (const LogLine& line : log_lines_) EXPECT_LT(line.level, kPlatformLogError) << line.message;
}

// A frame at the window's own size is copied onto the surface; one rendered
// smaller is still drawn, scaled to fill the window.
TEST_F(PresentTest, AFrameIsCopiedAtTheWindowsSizeAndScaledWhenRenderedSmaller) {
    start();
    EXPECT_NE(platform::gpu::graphics_config().surface.usage & WGPUTextureUsage_CopyDst, 0u)
        << "lavapipe's surface takes copies and shows no alpha";
    auto filled = [](const CountingScreen& s) { return s.count(0, 0, 640, 480, game_colour) == 640u * 480u; };
    for (const float scale : {0.5f, 0.0f}) {
        platform_set_render_scale(scale);
        const uint32_t width = scale > 0.0f ? 320u : 640u;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.show_seconds);
        while (platform::gpu::frame_buffer_texture().size.width != width && std::chrono::steady_clock::now() < deadline)
            ASSERT_TRUE(frame());
        ASSERT_EQ(platform::gpu::frame_buffer_texture().size.width, width);
        EXPECT_TRUE(filled(screenshot_until(filled))) << "render scale " << scale;
    }
    for (const LogLine& line : log_lines_) EXPECT_LT(line.level, kPlatformLogError) << line.message;
}

TEST_F(PresentTest, MenuIsDrawnOverTheGamePictureAndCapturesTheMouse) {
    start();
    auto menu = [] {
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Menu");
        ImGui::Text("Hello from the menu");
        ImGui::End();
    };
    auto move_mouse = [](float x, float y) {
        SDL_Event event{};
        event.type = SDL_EVENT_MOUSE_MOTION;
        event.motion.windowID = SDL_GetWindowID(platform_get_window());
        event.motion.x = x;
        event.motion.y = y;
        ASSERT_TRUE(SDL_PushEvent(&event));
    };
    ASSERT_TRUE(frame(menu));
    move_mouse(150, 150);
    ASSERT_TRUE(frame(menu));
    EXPECT_TRUE(platform::imgui::layer_wants_capture(platform::imgui::kDeviceMouse));
    EXPECT_FALSE(platform::imgui::layer_wants_capture(2));
    move_mouse(600, 400);
    ASSERT_TRUE(frame(menu));
    EXPECT_FALSE(platform::imgui::layer_wants_capture(platform::imgui::kDeviceMouse));

    auto game = game_colour;
    auto bright = [](const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    CountingScreen screen = screenshot_until(
        [&](const CountingScreen& s) {
            return s.count(100, 100, 400, 300, game) == 0 && s.count(450, 0, 640, 480, game) == 190u * 480u;
        },
        menu);
    EXPECT_EQ(screen.count(100, 100, 400, 300, game), 0u);
    EXPECT_GT(screen.count(100, 100, 400, 300, bright), 50u);  // the text
    EXPECT_EQ(screen.count(450, 0, 640, 480, game), 190u * 480u);
    EXPECT_EQ(screen.count(0, 310, 640, 480, game), 640u * 170u);
    for (const LogLine& line : log_lines_) EXPECT_LT(line.level, kPlatformLogError) << line.message;
}

// A capture draws the presented frame and its menu again and reads them back from
// the GPU: it needs no help from the X server, so a window reaching past the
// screen's edge is captured whole.
TEST_F(PresentTest, ACaptureReadsThePresentedFrameWithItsMenuBackFromTheGpu) {
    info_ = GxScreenTest::start(1280, 960);  // the screen is 1024 x 768
    auto menu = [] {
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Menu");
        ImGui::Text("Hello from the menu");
        ImGui::End();
    };
    ASSERT_TRUE(frame(menu));
    ASSERT_TRUE(frame(menu));
    platform::gpu::CapturedFrame shot;
    char error[256] = {};
    ASSERT_TRUE(platform::gpu::capture_presented_frame(shot, error, sizeof error)) << error;
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.height, 960u);
    const auto at = [&shot](uint32_t x, uint32_t y) {
        const uint8_t* p = &shot.rgba[(size_t{y} * shot.width + x) * 4];
        EXPECT_EQ(p[3], 255);
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(game_colour(at(640, 480)));
    EXPECT_TRUE(game_colour(at(1250, 940))) << "beyond the screen's edge";
    EXPECT_FALSE(game_colour(at(250, 200))) << "the menu's window";
}

TEST_F(PresentTest, AnAdapterRequestThatFindsNothingMovesOnToTheNextBackend) {
    config_.backend = kPlatformBackendD3D12;
    start();
    EXPECT_EQ(info_.backend, kPlatformBackendVulkan);
    const size_t attempt = index_of("Attempting to initialize D3D12");
    ASSERT_NE(attempt, SIZE_MAX);
    // The request's own answer and the attempt's failure are warnings: the start goes on.
    const size_t answer = index_of("Adapter request failed: Unavailable: ", attempt);
    ASSERT_NE(answer, SIZE_MAX);
    EXPECT_EQ(log_lines_[answer].level, kPlatformLogWarning);
    EXPECT_EQ(log_lines_[answer].module, "platform::gpu");
    const size_t failure = index_of("Failed to create adapter: ", attempt);
    ASSERT_NE(failure, SIZE_MAX);
    EXPECT_LT(answer, failure);
    EXPECT_EQ(log_lines_[failure].level, kPlatformLogWarning);
    EXPECT_LT(failure, index_of("Attempting to initialize Vulkan"));
    EXPECT_EQ(index_of("Creating WebGPU instance", attempt), SIZE_MAX);  // one instance per process
}

TEST_F(PresentTest, ASoftwareAdapterIsRefusedUnlessAllowed) {
    ASSERT_TRUE(platform::window::initialize());
    ASSERT_TRUE(platform::window::create_window(kPlatformBackendVulkan));
    platform::mutable_config() = config_;
    platform::set_log_callback(capture);
    EXPECT_FALSE(platform::gpu::initialize(kPlatformBackendVulkan, false));
    const size_t refused = index_of("Ignoring CPU adapter: ");
    ASSERT_NE(refused, SIZE_MAX);
    // Not a warning: the SDK's start says once that it draws in software instead.
    EXPECT_EQ(log_lines_[refused].level, kPlatformLogInfo);
    EXPECT_TRUE(platform::gpu::initialize(kPlatformBackendVulkan, true));
    platform::gpu::shutdown();
    platform::window::shutdown();
}

namespace {

// The swapchain's presentation threads, by the names this driver gives them.
int swapchain_threads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (test_support::read_text_file(task.path().string() + "/comm").rfind("WSI swapchain", 0) == 0) ++count;
    return count;
}

}  // namespace

TEST_F(PresentTest, AShutdownBeforeTheProcessEndsLeavesTheDeviceButNotTheSwapchain) {
    // In a child, which the device it leaves outlives; it ends without the exit
    // handlers, which in a forked child would meet the driver threads of its parent.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            start();
            frame();
            ASSERT_GT(swapchain_threads(), 0) << "the driver no longer names them: this test needs another sign";
            platform::gpu::leave_device_to_process_end();
            shutdown();
            if (platform::gpu::device_handle() == nullptr) std::_Exit(1);
            if (platform::gpu::surface_handle() != nullptr) std::_Exit(2);
            std::_Exit(swapchain_threads() == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PresentTest, AFrameQueuedAfterPresentsStopIsDrawnButNotShown) {
    start();
    auto shows_game = [](const CountingScreen& s) { return s.count(0, 0, 640, 480, game_colour) == 640u * 480u; };
    ASSERT_TRUE(frame());
    ASSERT_TRUE(shows_game(screenshot_until(shows_game)));

    platform::gpu::stop_presenting();
    platform_poll_events();
    float* clear = platform::gx::decoded_state().clear_color;
    for (int i = 0; i < 3; ++i) clear[i] = 0.9f;
    ASSERT_TRUE(platform_begin_frame());
    platform_end_frame();
    platform::gfx::render_worker::drain();

    platform::gpu::CapturedFrame shot;
    char error[256] = {};
    ASSERT_TRUE(platform::gpu::capture_presented_frame(shot, error, sizeof error)) << error;
    ASSERT_EQ(shot.rgba.size(), size_t{640} * 480 * 4);
    EXPECT_FALSE(game_colour(Rgb{shot.rgba[0], shot.rgba[1], shot.rgba[2]})) << "the frame was not drawn";
    // A present would show within a few tenths of a second and stay; the screen keeps the
    // last one shown. It is looked at twenty times a second, not as often as it can be read.
    // The last look comes after the second is over, so a frame shown late in it is seen too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    CountingScreen screen;
    for (;;) {
        ASSERT_TRUE(xvfb_.read_screen(&screen)) << xvfb_.error();
        ASSERT_TRUE(shows_game(screen)) << "the frame was shown";
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A device lost while in use is no crash: presenting stops, frames go on without a
// present, the next event pump ends the run with an exit event, and the kind of loss
// decides what is said, once.
class LostDeviceTest : public PresentTest {
protected:
    void lose_device(const char* words) {
        start();
        ASSERT_TRUE(frame());
        {
            const platform::gpu::QueueLock queue;
            wgpuDeviceForceLoss(platform::gpu::device_handle(), WGPUDeviceLostReason_Unknown,
                                platform::gpu::string_view(words));
        }
        EXPECT_STREQ(platform::gpu::device_loss_words(), words);
        EXPECT_FALSE(platform::gpu::presenting());
        for (int pump = 0; pump < 2; ++pump) {
            bool exit = false;
            for (const PlatformEvent* e = platform_poll_events(); e->type != kPlatformEventEnd; ++e)
                exit = exit || e->type == kPlatformEventExit;
            EXPECT_TRUE(exit) << "pump " << pump;
            frame();
        }
    }
    size_t said(const std::string& text) const {
        size_t count = 0;
        for (const LogLine& line : log_lines_) count += line.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

// A driver reset, say: an error line with the library's words.
TEST_F(LostDeviceTest, ALossOfItsOwnIsSaidAsAnErrorWithTheLibrarysWords) {
    lose_device("the driver was reset");
    EXPECT_EQ(platform::gpu::device_loss(), PlatformDeviceLoss::of_its_own);
    EXPECT_EQ(said("The graphics device was lost while the game ran: the driver was reset"), 1u);
    EXPECT_TRUE(logged("The graphics device was lost while the game ran"));
    EXPECT_EQ(said("the run ends as if the window had been closed"), 0u);
}

// The window went away under a present: a close, said once by the pump.
TEST_F(LostDeviceTest, ALossWithTheSurfaceIsAClose) {
    lose_device("QueuePresent failed with VK_ERROR_SURFACE_LOST_KHR");
    EXPECT_EQ(platform::gpu::device_loss(), PlatformDeviceLoss::with_surface);
    EXPECT_EQ(said("the window's surface was lost (QueuePresent failed with VK_ERROR_SURFACE_LOST_KHR): the run "
                   "ends as if the window had been closed"),
              1u);
    EXPECT_FALSE(logged("The graphics device was lost"));
}

// An X server that ends takes the device and the window in either order: a loss first
// taken for one of its own is a close once the window is found gone.
TEST_F(LostDeviceTest, ALossOfItsOwnIsACloseOnceTheWindowIsFoundGone) {
    lose_device("QueuePresent failed with VK_ERROR_DEVICE_LOST");
    ASSERT_EQ(platform::gpu::device_loss(), PlatformDeviceLoss::of_its_own);
    platform::gpu::WindowHooks& hooks = platform::gpu::window_hooks();
    const auto destroyed = hooks.destroyed;
    hooks.destroyed = [] { return true; };
    const PlatformDeviceLoss found = platform::gpu::device_loss();
    hooks.destroyed = destroyed;
    EXPECT_EQ(found, PlatformDeviceLoss::with_surface);
    EXPECT_EQ(platform::gpu::device_loss(), PlatformDeviceLoss::with_surface) << "the close is kept";
}

TEST(LostSurfaceWords, TheBackendsWordsForALostSurfaceAreKnown) {
    const struct {
        const char* words;
        bool surface;
    } cases[] = {
        {"QueuePresent failed with VK_ERROR_SURFACE_LOST_KHR", true},
        {"eglSwapBuffers failed with EGL_BAD_SURFACE", true},
        {"eglCreateWindowSurface failed with EGL_BAD_NATIVE_WINDOW", true},
        {"QueueSubmit failed with VK_ERROR_DEVICE_LOST", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::gpu::names_lost_surface(c.words), c.surface) << c.words;
}

// The resample's uniform write goes straight to the queue, so it must stay in
// order with the frames the render worker submits.
TEST_F(PresentTest, AResampleOffTheRenderWorkerEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "fast");
    config_.logCallback = nullptr;  // the fatal line goes to the standard error stream
    EXPECT_DEATH(
        {
            start();
            WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(platform::gpu::device_handle(), nullptr);
            platform::gpu::present_resample(encoder, platform::gpu::Viewport{0, 0, 320, 240, 0, 1});
        },
        "\\[fatal\\] \\[platform::gpu\\] Present resample queue write must run on the render worker");
}

TEST_F(PresentTest, TheResampleTargetTakesTheViewportSizeRoundedAndAtLeastOnePixel) {
    start();
    const struct {
        float width, height;
        uint32_t target_width, target_height;
    } cases[] = {{0.4f, 10.0f, 1, 10}, {1.6f, 0.0f, 2, 1}, {320.0f, 240.4f, 320, 240}};
    for (const auto& c : cases) {
        WGPUExtent3D size{};
        platform::gfx::render_worker::submit([&] {
            WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(platform::gpu::device_handle(), nullptr);
            const platform::gpu::Viewport viewport{0, 0, c.width, c.height, 0, 1};
            size = platform::gpu::present_resample(encoder, viewport).size;
            wgpuCommandEncoderRelease(encoder);
        });
        platform::gfx::render_worker::drain();
        EXPECT_EQ(size.width, c.target_width) << c.width;
        EXPECT_EQ(size.height, c.target_height) << c.height;
    }
}

// A multisampled frame buffer is read through its resolve target, and the scene
// normals, a single-sample attachment beside it, are never made for it.
TEST_F(PresentTest, MultisamplingResolvesTheFrameAndHasNoSceneNormals) {
    const struct {
        uint32_t samples;
        bool resolved, normals;
    } cases[] = {{1, false, true}, {4, true, false}};
    for (const auto& c : cases) {
        config_.msaaSamples = c.samples;
        start();
        const platform::gpu::TextureWithSampler& frame = platform::gpu::frame_buffer_texture();
        const platform::gpu::TextureWithSampler& efb = platform::gpu::efb_color_texture();
        ASSERT_EQ(platform::gpu::sample_count(), c.samples);
        EXPECT_EQ(frame.texture != efb.texture, c.resolved) << c.samples;
        EXPECT_EQ(frame.size.width, 640u);
        EXPECT_EQ(platform::gpu::ensure_scene_normals(), c.normals) << c.samples;
        EXPECT_EQ(platform::gpu::scene_normals_texture().texture != nullptr, c.normals) << c.samples;
        shutdown();
    }
}
