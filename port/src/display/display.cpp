/*
 * Carries the display settings to the window and the graphics device, and the window's own changes
 * back to the settings. At start display_fill_platform_config describes the window to open, then
 * display_apply_at_start applies what needs the window and device to exist. After that
 * display_frame reads the settings again when their generation moves, and hands on the values in
 * g_in_force that differ from g_applied. Events fill g_remembered, which display_remember_window
 * writes to the settings.
 */
#include "port/src/display/display.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_video.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/src/display/window_start.h"
#include "platform/base/trace_channels.h"
#include "port/src/display/display_settings.h"
#include "port/src/settings/settings.h"

namespace {

// A window smaller than this on either side is not saved as the size for the next start.
constexpr uint32_t kMinRememberedWidth = 640;
constexpr uint32_t kMinRememberedHeight = 480;
constexpr float kSquareAspect = 1.3333334f;  // answered for a window without height

// The values read from the registry at the last settings change.
struct InForce {
    int aspect = kAspect4x3;
    int hud_anchor = 0;  // 0 edges, 1 center
    int fullscreen = 0;
    int vsync = 0;
    int resolution = 0;
    int filter = 0;
    int width = 0;
    int height = 0;
    // settings_generation() at the last read; display_frame reads again when the two differ.
    uint32_t generation = 0;
    // Cleared to force a read at the next frame even if the generation has not moved.
    bool read = false;
};

// The values last handed to the SDK layer; -1 = never.
struct Applied {
    int width = -1;
    int height = -1;
    int fullscreen = -1;
    int vsync = -1;
    int resolution = -1;
    int filter = -1;
    int widescreen = -1;
};

// The window's last size and place outside fullscreen. The seen flags tell a real value, such as a
// place of 0,0, from no event yet.
struct Remembered {
    bool size_seen = false;
    uint32_t width = 0, height = 0;
    bool position_seen = false;
    int32_t x = 0, y = 0;
};

InForce g_in_force;
Applied g_applied;
Remembered g_remembered;
// The sample count itself, not the exponent that graphics.msaa holds.
int g_msaa_samples = 1;
bool g_refresh_override_read = false;
double g_refresh_override = 0.0;
// The rate last traced; -1 matches no real rate, so the first one is printed.
double g_refresh_printed = -1.0;

// True when the value was given for this run by the environment or the command line;
// display_remember_window then leaves the saved one alone.
bool run_only(const char* key) {
    SettingSource source = settings_get_source(key);
    return source == SettingSource::Environment || source == SettingSource::CommandLine;
}

void read_settings() {
    g_in_force.aspect = settings_get_int("display.aspect");
    g_in_force.hud_anchor = settings_get_int("display.hud_anchor");
    g_in_force.fullscreen = settings_get_int("display.fullscreen");
    // Not the plain graphics.vsync value: fullscreen and the display frame rate also turn it on.
    g_in_force.vsync = display_vsync_on();
    g_in_force.resolution = settings_get_int("graphics.resolution");
    g_in_force.filter = settings_get_int("graphics.filter");
    g_in_force.width = settings_get_int("display.width");
    g_in_force.height = settings_get_int("display.height");
    g_in_force.generation = settings_generation();
    g_in_force.read = true;
}

// Either sign is enough. While the setting and the window disagree during a switch, a size or
// place reported may belong to the fullscreen window and must not be remembered.
bool window_fullscreen() {
    return platform_is_fullscreen() || settings_get_int("display.fullscreen") != 0;
}

// A multiple of the 640 x 480 picture that the device cannot hold stays unapplied:
// the picture keeps the scale it had.
void apply_resolution(int resolution) {
    char error[200];
    SettingValue value;
    value.i = resolution;
    if (!display_check_resolution(&value, error, sizeof error)) {
        std::printf("[display] %s\n", error);
        // Recorded although refused, so that the same message is not printed again at each later
        // settings change.
        g_applied.resolution = resolution;
        return;
    }
    platform_set_render_scale(static_cast<float>(resolution));
    g_applied.resolution = resolution;
}

// The changes that need neither the window's size nor its fullscreen state.
void apply_changes() {
    // Each value is compared with the one last handed over. At start vsync was already recorded by
    // display_fill_platform_config, while resolution and filter are still -1 and so are applied.
    if (g_in_force.vsync != g_applied.vsync) {
        platform::gpu::set_vsync(g_in_force.vsync != 0);
        g_applied.vsync = g_in_force.vsync;
    }
    if (g_in_force.resolution != g_applied.resolution) apply_resolution(g_in_force.resolution);
    if (g_in_force.filter != g_applied.filter) {
        platform_set_present_filter(g_in_force.filter == 1 ? 1u : 0u);
        g_applied.filter = g_in_force.filter;
    }
}

// Depends on the window's shape as well as the setting, so it runs each frame; the platform is
// told only when the answer changes.
void decide_widescreen() {
    PlatformWindowSize size = platform_get_window_size();
    int fills = display_fills_window(g_in_force.aspect, size.pixelWidth, size.pixelHeight) ? 1 : 0;
    if (fills == g_applied.widescreen) return;
    platform_set_widescreen(fills);
    g_applied.widescreen = fills;
}

void trace_resize(const PlatformWindowSize& size) {
    SDL_Window* window = platform_get_window();
    int x = 0, y = 0;
    bool fullscreen = false;
    SDL_DisplayID display = 0;
    // Stays all zero when there is no window or display, and is printed that way.
    SDL_Rect bounds{};
    if (window) {
        SDL_GetWindowPosition(window, &x, &y);
        fullscreen = platform_is_fullscreen();
        display = SDL_GetDisplayForWindow(window);
        if (display) SDL_GetDisplayBounds(display, &bounds);
    }
    std::printf("[display] window %dx%d (framebuffer %ux%u, native %ux%u) at %d,%d, fullscreen %d, display %u bounds "
                "%d,%d %dx%d\n",
                static_cast<int>(size.width), static_cast<int>(size.height), size.renderWidth, size.renderHeight,
                size.pixelWidth, size.pixelHeight, x, y, fullscreen ? 1 : 0, static_cast<unsigned>(display), bounds.x,
                bounds.y, bounds.w, bounds.h);
}

void on_raw_event(const SDL_Event& event) {
    // Key repeats are dropped, or holding the key down would switch fullscreen back and forth.
    if (event.type != SDL_EVENT_KEY_DOWN || event.key.repeat) return;
    bool alt_return = (event.key.key == SDLK_RETURN || event.key.key == SDLK_KP_ENTER) &&
                      (event.key.mod & SDL_KMOD_ALT) != 0;
    if (event.key.key == SDLK_F11 || alt_return) display_toggle_fullscreen();
}

}  // namespace

// Stretch fills any window and 4:3 never does. Wide fills when the window's ratio is strictly
// above the threshold: 1920 x 1080 is compared as about 1.778, and a window without height as
// 1.3333334.
bool display_fills_window(int aspect, uint32_t pixel_width, uint32_t pixel_height) {
    if (aspect == kAspectStretch) return true;
    if (aspect != kAspectWide) return false;
    float window_aspect =
        pixel_height == 0 ? kSquareAspect : static_cast<float>(pixel_width) / static_cast<float>(pixel_height);
    return window_aspect > kWideAspectThreshold;
}

// Returns 1 when the resolution can be used, leaving error untouched, or 0 with the reason in
// error.
int display_check_resolution(const SettingValue* value, char* error, size_t error_size) {
    int resolution = value->i;
    // Zero and below are no fixed multiple and pass without a size check.
    if (resolution <= 0) return 1;
    uint32_t limit = platform_max_texture_size();
    if (limit == 0) return 1;  // no device yet: the start applies it once there is one
    PlatformWindowSize size = platform_window_size_at_render_scale(static_cast<float>(resolution));
    // Each side is held to the limit on its own: with a limit of 8192, a picture 10240 wide is
    // refused even if its height fits.
    if (size.renderWidth <= limit && size.renderHeight <= limit) return 1;
    std::snprintf(error, error_size,
                  "graphics.resolution: %dx would draw a %ux%u picture, larger than this graphics device allows "
                  "(%u pixels a side); the resolution stays as it was",
                  resolution, size.renderWidth, size.renderHeight, limit);
    return 0;
}

// Any one of three turns vsync on: graphics.vsync, the frame rate choice "display", or the
// fullscreen setting. With graphics.vsync at 0, going fullscreen still gives 1.
int display_vsync_on() {
    const char* fps = settings_get_choice_name("graphics.fps");
    bool display_rate = fps && std::strcmp(fps, "display") == 0;
    return (settings_get_int("graphics.vsync") || display_rate || settings_get_int("display.fullscreen")) ? 1 : 0;
}

// The count chosen when the platform config was filled; a later change of graphics.msaa does not
// show here.
int display_msaa_samples() {
    return g_msaa_samples;
}

void display_fill_platform_config(PlatformConfig* config) {
    read_settings();
    config->windowWidth = static_cast<uint32_t>(g_in_force.width);
    config->windowHeight = static_cast<uint32_t>(g_in_force.height);
    config->fullscreen = static_cast<uint8_t>(g_in_force.fullscreen);
    int x = settings_get_int("window.x");
    int y = settings_get_int("window.y");
    // A remembered place on a display that is gone would open the window where
    // nobody sees it: the system places it instead. A place asked for on the
    // command line or in the environment is taken as given.
    bool remembered = !run_only("window.x") && !run_only("window.y");
    // Both coordinates are dropped together. A negative one skips the display check and is passed
    // on as it is.
    if (remembered && x >= 0 && y >= 0 && !window_position_on_a_display(x, y)) x = y = -1;
    config->windowX = window_start_x(x, y, g_in_force.fullscreen);
    config->windowY = y;
    config->vsync = static_cast<uint8_t>(g_in_force.vsync);
    // The setting is an exponent: 0 gives 1 sample, 2 gives 4.
    g_msaa_samples = 1 << settings_get_int("graphics.msaa");
    config->msaaSamples = static_cast<uint32_t>(g_msaa_samples);
    const char* backend = settings_get_choice_name("graphics.backend");
    if (std::strcmp(backend, "d3d12") == 0) config->backend = kPlatformBackendD3D12;
    else if (std::strcmp(backend, "vulkan") == 0) config->backend = kPlatformBackendVulkan;
    else if (std::strcmp(backend, "d3d11") == 0) config->backend = kPlatformBackendD3D11;
    else config->backend = kPlatformBackendAuto;
    uint64_t raw = 0;
    // The raw number wins over the named backend chosen above.
    if (platform::env_switch_whole(platform::EnvSwitch::GpuBackendRaw, raw))
        config->backend = static_cast<PlatformBackend>(raw);
    const char* cpu = platform::env_switch(platform::EnvSwitch::AllowCpuAdapter);
    if (cpu && cpu[0] == '1') config->allowCpuAdapter = 1;
    // The window opens with these values, so recording them as applied keeps the first frames from
    // setting them again. Resolution, filter and widescreen stay at -1 for display_apply_at_start.
    g_applied.width = g_in_force.width;
    g_applied.height = g_in_force.height;
    g_applied.fullscreen = g_in_force.fullscreen;
    g_applied.vsync = g_in_force.vsync;
}

// Call once the window and the device exist: without a device there is no texture limit to check
// the resolution against.
void display_apply_at_start() {
    read_settings();
    apply_changes();
    decide_widescreen();
    window_apply_start_mode(platform_get_window());
}

void display_frame(int n) {
    // Runs ahead of the generation check, so a setting changed here takes effect in this same
    // frame.
    settings_script_frame(n);
    if (!g_in_force.read || settings_generation() != g_in_force.generation) {
        read_settings();
        // Fullscreen goes before the size, so that a window leaving fullscreen gets its size in
        // the same pass.
        if (g_in_force.fullscreen != g_applied.fullscreen) {
            platform_set_fullscreen(g_in_force.fullscreen != 0);
            g_applied.fullscreen = g_in_force.fullscreen;
        }
        // In fullscreen a new size waits. If the width goes from 1280 to 1600 there, g_applied
        // keeps 1280, and the difference is found at the read that ends fullscreen.
        if (!g_in_force.fullscreen && (g_in_force.width != g_applied.width || g_in_force.height != g_applied.height)) {
            platform_set_window_size(static_cast<uint32_t>(g_in_force.width), static_cast<uint32_t>(g_in_force.height));
            g_applied.width = g_in_force.width;
            g_applied.height = g_in_force.height;
        }
        apply_changes();
    }
    // Outside the settings check, because resizing the window can change the answer with no
    // setting touched.
    decide_widescreen();
    display_set_widescreen(n, g_in_force.aspect == kAspectWide ? 1 : 0, g_in_force.hud_anchor == 0 ? 1 : 0);
}

void display_on_event(const PlatformEvent* event) {
    switch (event->type) {
    case kPlatformEventSDL: {
        SDL_Event raw;
        // The payload is raw bytes, so it is copied into a typed object instead of being read
        // through a cast pointer.
        std::memcpy(&raw, event->payload, sizeof raw);
        on_raw_event(raw);
        break;
    }
    case kPlatformEventWindowMoved:
        if (!window_fullscreen()) {
            // The payload holds x, then y straight after it, 32 bits each.
            std::memcpy(&g_remembered.x, event->payload, sizeof g_remembered.x);
            std::memcpy(&g_remembered.y, event->payload + sizeof g_remembered.x, sizeof g_remembered.y);
            g_remembered.position_seen = true;
        }
        break;
    case kPlatformEventWindowResized: {
        PlatformWindowSize size;
        std::memcpy(&size, event->payload, sizeof size);
        // Traced before the fullscreen test, so that fullscreen sizes are printed too.
        if (trace_level(kTraceDisplay)) trace_resize(size);
        if (!window_fullscreen()) {
            g_remembered.width = size.width;
            g_remembered.height = size.height;
            g_remembered.size_seen = true;
        }
        break;
    }
    default:
        break;
    }
}

// False, with both outputs untouched, until a resize outside fullscreen has been seen and whenever
// the window is fullscreen.
bool display_window_size(int32_t* width, int32_t* height) {
    if (!g_remembered.size_seen || window_fullscreen()) return false;
    *width = static_cast<int32_t>(g_remembered.width);
    *height = static_cast<int32_t>(g_remembered.height);
    return true;
}

void display_choose_window_size(int32_t width, int32_t height) {
    settings_set_int("display.width", width);
    settings_set_int("display.height", height);
    // The window may no longer have the size applied last: apply this one whatever it was.
    g_applied.width = -1;
    g_applied.height = -1;
    // Makes the next frame compare sizes even if the settings already held these numbers. In
    // fullscreen the -1 values remain, so the size is applied on leaving it.
    g_in_force.read = false;
}

// The key's change is kept at once, as the menu's pages keep theirs: a run that ends
// without its close (a crash, a lost display) keeps it all the same.
// It turns what the screen shows, which the setting may not say (the window manager
// took the window out of fullscreen by a key of its own): it is applied even when the
// setting had its new value already. A change not applied yet is what the screen is
// about to show.
void display_toggle_fullscreen() {
    const int setting = settings_get_int("display.fullscreen") != 0 ? 1 : 0;
    // The setting has changed but display_frame has not acted on it yet.
    const bool pending = setting != g_applied.fullscreen;
    const bool shown = pending || platform_get_window() == nullptr ? setting != 0 : platform_is_fullscreen();
    if (!pending) {
        // Records what the screen really shows, so that the next frame sees a difference. If
        // setting and g_applied are 1 but the window manager ended fullscreen, g_applied becomes
        // 0, the setting is set to 1 again, and the frame switches fullscreen back on.
        g_applied.fullscreen = shown ? 1 : 0;
        g_in_force.read = false;
    }
    if (settings_set_int("display.fullscreen", shown ? 0 : 1) && settings_file_kept() &&
        settings_has_unsaved_changes())
        settings_save();
}

void display_remember_window() {
    if (settings_get_int("display.remember_window") && !window_fullscreen()) {
        // Size and place are judged separately. Width and height are saved as a pair, so an
        // override of either for this run keeps both from being written.
        if (g_remembered.size_seen && g_remembered.width >= kMinRememberedWidth &&
            g_remembered.height >= kMinRememberedHeight && !run_only("display.width") &&
            !run_only("display.height")) {
            settings_set_int("display.width", static_cast<int32_t>(g_remembered.width));
            settings_set_int("display.height", static_cast<int32_t>(g_remembered.height));
        }
        if (g_remembered.position_seen && !run_only("window.x") && !run_only("window.y")) {
            settings_set_int("window.x", g_remembered.x);
            settings_set_int("window.y", g_remembered.y);
        }
    }
    // Outside the test above: other unsaved settings are written even when the window is not to be
    // remembered.
    if (settings_has_unsaved_changes()) settings_save();
}

// The display's refresh rate in Hz, or 0 when it cannot be told. An override above 0 is answered
// before any window is looked for.
double display_refresh_hz() {
    if (!g_refresh_override_read) {
        // Set before the lookup, so the environment is read once whether or not it holds a number.
        g_refresh_override_read = true;
        double hz = 0;
        if (platform::env_switch_number(platform::EnvSwitch::DisplayHz, hz)) g_refresh_override = hz;
    }
    if (g_refresh_override > 0) return g_refresh_override;
    SDL_Window* window = platform_get_window();
    if (!window) return 0;
    SDL_DisplayID display = SDL_GetDisplayForWindow(window);
    if (!display) return 0;
    const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(display);
    // The desktop mode stands in when the current mode is missing or gives no rate.
    if (!mode || mode->refresh_rate <= 0) mode = SDL_GetDesktopDisplayMode(display);
    if (!mode || mode->refresh_rate <= 0) return 0;
    double hz = mode->refresh_rate;
    // Printed when the rate differs from the last one printed, not at each call.
    if (trace_level(kTraceDisplay) && hz != g_refresh_printed) {
        std::printf("[display] refresh of display %u: %.3f Hz (%d/%d), mode %dx%d\n", static_cast<unsigned>(display),
                    hz, mode->refresh_rate_numerator, mode->refresh_rate_denominator, mode->w, mode->h);
        g_refresh_printed = hz;
    }
    return hz;
}

// Before the first read g_in_force holds only defaults, so the setting itself is asked.
int display_aspect_mode() {
    return g_in_force.read ? g_in_force.aspect : settings_get_int("display.aspect");
}

// Changes the copy in force and not the setting, so the next read of the settings replaces it. The
// mode in force before is returned, which lets a caller put it back.
int display_set_aspect_mode(int mode) {
    int previous = display_aspect_mode();
    g_in_force.aspect = mode;
    g_in_force.read = true;
    return previous;
}

// With read false and the applied values at -1, the next frame reads the settings and hands them
// all over again. The settings and the window itself are not touched here.
void display_reset() {
    g_in_force = {};
    g_applied = {};
    g_remembered = {};
    g_msaa_samples = 1;
    g_refresh_override_read = false;
    g_refresh_override = 0.0;
}
