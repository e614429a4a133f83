// The SDK layer's host interface: start, shutdown, the per-pass event poll and
// the frame entry points, in the order the SDK's services come up and go down.
//
// Threads: every entry point runs on the main thread; the present job runs on
// the render worker after all earlier jobs of its frame.
#include "platform/start/platform.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_stdinc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/frame_fit.h"
#include "platform/gfx/present.h"
#include "platform/window/services.h"
#include "platform/window/window.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/render_worker.h"
#include "platform/gpu/webgpu_names.h"
#include "platform/input/gamepad.h"
#include "platform/os/os_time.h"
#include "platform/os/system_info.h"
#include "platform/os/thread_config.h"
#include "platform/start/services.h"
#include "platform/vi/vi.h"

namespace {

const platform::LogModule kLog{"platform"};

constexpr uint32_t kDefaultMsaaSamples = 1;
constexpr uint16_t kDefaultMaxAnisotropy = 16;
constexpr const char* kDefaultAppName = "Platform";

// The Windows order (D3D12, Vulkan, D3D11, null) has no Direct3D here: Vulkan,
// then OpenGL ES, then the null backend.
constexpr PlatformBackend kDefaultBackends[] = {kPlatformBackendVulkan, kPlatformBackendOpenGLES,
                                                kPlatformBackendNull};

// The SDK's own copies of the host's texts.
std::string g_app_name, g_user_path, g_cache_path, g_base_path;
bool g_first_poll = false;
// The start found no adapter that draws and took the Null device.
bool g_fell_back_to_null = false;

std::string pref_path(const std::string& app_name) {
    char* path = SDL_GetPrefPath(nullptr, app_name.c_str());
    std::string text = path != nullptr ? path : "";
    SDL_free(path);
    return text;
}

void fill_defaults(PlatformConfig& cfg) {
    g_app_name = cfg.appName != nullptr ? cfg.appName : kDefaultAppName;
    g_user_path = cfg.userPath != nullptr ? cfg.userPath : pref_path(g_app_name);
    platform::gamepad::set_user_folder(g_user_path);
    g_cache_path = cfg.cachePath != nullptr ? cfg.cachePath : pref_path(g_app_name);
    if (cfg.basePath != nullptr) {
        g_base_path = cfg.basePath;
    } else {
        const char* base = SDL_GetBasePath();
        g_base_path = base != nullptr ? base : "";
    }
    cfg.appName = g_app_name.c_str();
    cfg.userPath = g_user_path.c_str();
    cfg.cachePath = g_cache_path.c_str();
    cfg.basePath = g_base_path.c_str();
    if (cfg.msaaSamples == 0) cfg.msaaSamples = kDefaultMsaaSamples;
    if (cfg.maxAnisotropy == 0) cfg.maxAnisotropy = kDefaultMaxAnisotropy;
}

// The window and the graphics device come up together for one backend; a
// device that fails takes its window down again.
bool bring_up(PlatformBackend backend, bool allow_cpu_adapter) {
    if (!platform::window::create_window(backend)) return false;
    if (platform::sdk_services().gpu_initialize(backend, allow_cpu_adapter)) return true;
    platform::window::destroy_window();
    return false;
}

std::string backend_name(PlatformBackend backend) {
    return platform::gpu::backend_type_name(platform::gpu::to_backend_type(backend));
}

// The configured backend, then the defaults, on a hardware adapter; the configured
// one is asked again at its own place among the defaults. A machine without a
// hardware adapter draws in software on a CPU adapter rather than on the Null
// device, which draws nothing; the Null device is the last resort.
PlatformBackend choose_backend(PlatformBackend configured) {
    std::vector<PlatformBackend> order;
    if (configured != kPlatformBackendAuto) order.push_back(configured);
    for (PlatformBackend backend : kDefaultBackends)
        if (backend != kPlatformBackendNull) order.push_back(backend);
    const bool allow_cpu = platform::config().allowCpuAdapter != 0;
    // A device lost at its start is the driver's fault, not the machine's: one line
    // names it and the backend tried next.
    const auto attempt = [&](size_t i, bool cpu, bool last_pass) {
        if (bring_up(order[i], cpu)) return true;
        if (const char* why = platform::gpu::lost_at_start()) {
            const std::string next = i + 1 < order.size() ? backend_name(order[i + 1])
                                     : last_pass          ? std::string("the Null device, which draws nothing")
                                                          : backend_name(order[0]) + " on the CPU adapter";
            kLog.warn("{} lost its graphics device at the start ({}): trying {}", backend_name(order[i]), why, next);
        }
        return false;
    };
    // Once a backend offered only the software rasteriser on a machine without a
    // GPU device node, the next backends would offer the same one: asking them for
    // a hardware adapter only costs their drivers' start.
    for (size_t i = 0; i < order.size(); ++i) {
        if (attempt(i, allow_cpu, allow_cpu)) return order[i];
        if (!allow_cpu && platform::sdk_services().gpu_software_only()) break;
    }
    if (!allow_cpu) {
        // The software pass asks each backend once: its CPU adapter is the same one.
        for (size_t i = 0; i < order.size(); ++i) {
            const bool asked_before = std::find(order.begin(), order.begin() + i, order[i]) != order.begin() + i;
            if (order[i] == kPlatformBackendNull || asked_before || !attempt(i, true, true)) continue;
            kLog.warn("No GPU adapter was found: drawing in software on the CPU adapter, which is slow");
            return order[i];
        }
    }
    if (configured != kPlatformBackendNull && bring_up(kPlatformBackendNull, allow_cpu)) return kPlatformBackendNull;
    // The device's failures leave SDL's error empty: the lines above say why.
    const char* why = SDL_GetError();
    kLog.fatal("Error creating window: {}", *why != '\0' ? why : "no backend could draw in it (see the lines above)");
}

}  // namespace

bool platform_fell_back_to_null_device() { return g_fell_back_to_null; }

PlatformDisplay platform_probe_display() { return platform::window::probe_display(); }

PlatformDisplay platform_display_state() { return platform::window::display_state(); }

PlatformInfo platform_initialize(int, char**, const PlatformConfig* config) {
    platform::fill_sdk_services();
    PlatformConfig& cfg = platform::mutable_config();
    cfg = config != nullptr ? *config : PlatformConfig{};
    platform::set_log_callback(cfg.logCallback);
    platform_set_log_level(cfg.logLevel);
    kLog.info("Platform initializing");
    platform::log_system_info();
    fill_defaults(cfg);

    VISetRenderSizeCallback(platform::window::request_resize);
    if (!platform::window::initialize()) {
        // Nothing has started yet: the host tells the user and ends as it sees fit.
        if (platform::window::display_state() != PlatformDisplay::found) return PlatformInfo{};
        kLog.fatal("Error initializing window");
    }
    const uint32_t user_base = SDL_RegisterEvents(2);
    if (user_base == 0) kLog.fatal("Failed to allocate user events: {}", SDL_GetError());
    platform::window::set_user_event_base(user_base);
    if (!platform::window::add_event_watch()) kLog.fatal("Error initializing SDL event watch");

    platform::SdkServices& services = platform::sdk_services();
    const PlatformBackend backend = choose_backend(cfg.backend);
    // The backend asked for did not start: say which one draws instead.
    if (cfg.backend != kPlatformBackendAuto && backend != cfg.backend)
        kLog.warn("{} was asked for but did not start: drawing with {}", backend_name(cfg.backend),
                  backend_name(backend));
    if (services.gpu_is_null_adapter() && !platform::window::create_sdl_renderer())
        kLog.fatal("Failed to initialize SDL renderer: {}", SDL_GetError());
    platform::window::show_window();
    // Asked for, the Null device is a choice; reached by the walk, it is news.
    g_fell_back_to_null = services.gpu_is_null_adapter() && cfg.backend != kPlatformBackendNull;
    if (g_fell_back_to_null)
        kLog.warn("No adapter that draws was found: the window stays black (WebGPU's Null device)");

    platform::apply_thread_config({"Main thread", platform::kThreadPriorityNormal, 1});
    services.gfx_initialize();
    services.fifo_init();
    services.imgui_create_context();

    const PlatformWindowSize size = platform::window::get_window_size();
    kLog.info("Using framebuffer size {}x{} scale {}", size.renderWidth, size.renderHeight, size.scale);
    if (cfg.imguiInitCallback != nullptr) cfg.imguiInitCallback(&size);
    services.imgui_start_backends();
    // The render worker still clears the new buffers and textures and uploads the
    // menu's font: the host starts on a device that has done its start-up work.
    platform::gfx::render_worker::drain();

    g_first_poll = true;
    cfg.backend = backend;
    return PlatformInfo{backend, cfg.userPath, cfg.cachePath, platform::window::get_window(), size};
}

void platform_shutdown() {
    platform::SdkServices& services = platform::sdk_services();
    services.fifo_shutdown();
    platform::gfx::render_worker::drain();
    // A display whose connection is gone takes no more calls: the window, the swapchain
    // and SDL's video are left to the process's end.
    // Its teardown would meet the server's end on each of SDL's connections, one of
    // which falls to Xlib's exit.
    if (platform::window::display_gone_now()) return;
    services.imgui_shutdown();
    services.gfx_shutdown();
    services.gpu_shutdown();
    services.input_shutdown_controllers();
    platform::window::shutdown();
    g_first_poll = false;
}

PlatformDeviceLoss platform_device_loss() { return platform::gpu::device_loss(); }
const char* platform_device_loss_words() { return platform::gpu::device_loss_words(); }

const PlatformEvent* platform_poll_events() {
    platform::SdkServices& services = platform::sdk_services();
    platform::gfx::apply_frame_fit_mode_request();
    if (g_first_poll) {
        g_first_poll = false;
        services.input_initialize_sdl();
    }
    uint32_t widescreen = 0;
    if (services.take_widescreen_request(&widescreen)) {
        services.gfx_set_widescreen(widescreen);
        platform::window::set_fixed_aspect(widescreen == 0);
    }
    return platform::window::pump_events();
}

bool platform_begin_frame() {
    platform::SdkServices& services = platform::sdk_services();
    // A lost device draws no more: the next event pump ends the run.
    if (platform::gpu::device_loss() != PlatformDeviceLoss::none) return false;
    if (!platform::window::is_presentable()) {
        services.gpu_release_surface();
        return false;
    }
    if (platform::window::should_pause()) return false;
    if (!services.gpu_has_surface()) {
        services.gpu_refresh_surface(true);
        if (!services.gpu_has_surface()) return false;
    }
    services.imgui_new_frame(platform::window::get_window_size());
    if (!services.gfx_begin_frame()) return false;
    services.fifo_begin_frame();
    return true;
}

void platform_end_frame() {
    platform::SdkServices& services = platform::sdk_services();
    services.fifo_publish_and_wait();
    services.fifo_end_frame();
    services.texture_end_frame();
    services.gfx_finish();
    services.imgui_snapshot();
    platform::gpu::count_frame_for_forced_loss();
    services.gfx_end_frame(platform::present_job);
}

SDL_Window* platform_get_window() { return platform::window::get_window(); }

PlatformWindowSize platform_get_window_size() { return platform::window::get_window_size(); }

PlatformBackend platform_get_backend() { return platform::config().backend; }

const PlatformBackend* platform_get_default_backends(size_t* count) {
    if (count != nullptr) *count = sizeof(kDefaultBackends) / sizeof(kDefaultBackends[0]);
    return kDefaultBackends;
}

void platform_set_pause_on_focus_lost(bool on) { platform::mutable_config().pauseOnFocusLoss = on ? 1 : 0; }

void platform_set_pause_keeps_running(bool on) { platform::window::set_pause_keeps_running(on); }

void platform_set_background_input(bool on) {
    platform::mutable_config().backgroundInput = on ? 1 : 0;
    platform::window::set_background_input_hint(on);
}

void platform_set_frame_fit_mode(uint32_t mode) { platform::gfx::request_frame_fit_mode(mode); }

void platform_set_present_filter(uint32_t filter) { platform::set_present_filter(filter == 1 ? 1 : 0); }

void platform_set_clock_rate(float rate) { platform::clock_set_rate(rate); }
float platform_get_clock_rate() { return platform::clock_get_rate(); }

void platform_set_window_title(const char* title) { platform::window::set_title(title); }
void platform_set_fullscreen(bool on) { platform::window::set_fullscreen(on); }
bool platform_is_fullscreen() { return platform::window::is_fullscreen(); }
void platform_set_window_size(uint32_t width, uint32_t height) { platform::window::set_window_size(width, height); }
void platform_set_window_position(int32_t x, int32_t y) { platform::window::set_window_position(x, y); }
void platform_center_window() { platform::window::center_window(); }
void platform_set_render_scale(float scale) { platform::window::set_render_scale(scale); }
PlatformWindowSize platform_window_size_at_render_scale(float scale) {
    return platform::window::get_window_size_at_render_scale(scale);
}
uint32_t platform_max_texture_size() { return platform::gpu::max_texture_dimension_2d(); }
