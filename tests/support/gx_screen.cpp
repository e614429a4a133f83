#include "tests/support/gx_screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/base/log.h"
#include "platform/start/services.h"
#include "platform/gfx/pipelines.h"
#include "platform/gpu/blob_cache.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/render_worker.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/fifo.h"

namespace test_support {

std::vector<std::string> GxScreenTest::errors_;
std::vector<LogLine> GxScreenTest::log_lines_;

namespace {
std::mutex g_log_mutex;
}  // namespace

void GxScreenTest::capture(PlatformLogLevel level, const char* module, const char* message, uint32_t) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    log_lines_.push_back({level, module, message});
    if (level < kPlatformLogWarning) return;
    errors_.push_back(std::string(module) + ": " + message);
    std::fprintf(stderr, "%s: %s\n", module, message);
}

GxScreenTest::GxScreenTest(const GxScreenOptions& options)
    : options_(options), xvfb_(shared_xvfb(options.screen_width, options.screen_height)) {}

void GxScreenTest::SetUp() {
    ensure_private_runtime_dir();
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
    old_display_ = display_variable();
    display_set_ = true;
    set_display_variable(xvfb_.display());
    errors_.clear();
    log_lines_.clear();
    platform::sdk_services() = platform::default_sdk_services();
    config_.appName = options_.app_name;
    config_.userPath = dir_.path().c_str();
    config_.cachePath = dir_.path().c_str();
    config_.basePath = dir_.path().c_str();
    config_.logCallback = capture;
    config_.logLevel = options_.log_level;
    config_.backend = kPlatformBackendVulkan;
    config_.allowCpuAdapter = 1;
    config_.windowX = 0;
    config_.windowY = 0;
    config_.windowWidth = 640;
    config_.windowHeight = 480;
    if (options_.start_in_set_up) start();
}

void GxScreenTest::TearDown() {
    if (started_) platform_shutdown();
    started_ = false;
    // Commands written after the last frame (a test that never draws one) stay in
    // the FIFO after the shutdown; a later test that runs without its processor
    // would wait on them. The decoded GX state (the EFB clear colour, say) outlives
    // a shutdown too: the next test's first frame would be cleared with this one's.
    platform::gx::fifo::clear_buffer();
    platform::gx::reset_decoded_state();
    // A test whose cache folder could not hold the database switched the blob cache
    // off for the rest of the process; the next test's starts use it again.
    platform::gpu::cache::reset_disabled();
    // A device lost in a test stays lost past its shutdown, where a run's end reads it;
    // a later test that runs frames without a start of its own would drop them all.
    platform::gpu::forget_device_loss();
    platform::set_log_callback(nullptr);
    // The X server stays for the next test of its size; the rest of the process gets its DISPLAY back.
    if (display_set_) set_display_variable(old_display_);
}

PlatformInfo GxScreenTest::start(uint32_t width, uint32_t height) {
    config_.windowWidth = width;
    config_.windowHeight = height;
    const PlatformInfo info = platform_initialize(0, nullptr, &config_);
    platform::gfx::set_pipeline_wait_budget(2000);
    started_ = true;
    return info;
}

void GxScreenTest::shutdown() {
    platform_shutdown();
    started_ = false;
}

void GxScreenTest::frame(const std::function<void()>& scene) {
    platform_poll_events();
    if (platform_begin_frame()) {
        scene();
        platform_end_frame();
        platform::gfx::render_worker::drain();
    }
}

Screen GxScreenTest::show(const std::function<void()>& scene, const std::function<bool(const Screen&)>& ready) {
    Screen screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.show_seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        frame(scene);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(xvfb_.read_screen(&screen)) << xvfb_.error();
        if (screen.width >= config_.windowWidth && screen.height >= config_.windowHeight && ready(screen)) break;
    }
    return screen;
}

bool GxScreenTest::logged(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    for (const std::string& line : errors_) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace test_support
