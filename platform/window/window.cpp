#include "platform/window/window.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_timer.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/log.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/os/os_time.h"
#include "platform/vi/vi.h"
#include "platform/window/services.h"
#include "platform/window/x11_errors.h"
#include "platform/window/x11_window_manager.h"

static_assert(sizeof(SDL_Event) == 128, "the raw event entry carries the whole SDL event");

namespace platform::window {

namespace {

const LogModule kLog{"platform::window"};

constexpr uint32_t kDefaultWidth = 1280;
constexpr uint32_t kDefaultHeight = 960;
constexpr uint32_t kMinimumWidth = 640;
constexpr uint32_t kMinimumHeight = 480;

SDL_Window* g_window = nullptr;
constexpr int32_t kPausedWindowCheckMs = 1000;
constexpr int32_t kPausedPollMs = 20;
SDL_Renderer* g_renderer = nullptr;
std::vector<PlatformEvent> g_events;
std::deque<std::string> g_drop_texts;  // a deque keeps earlier texts in place
uint32_t g_user_base = 0;
PlatformWindowSize g_last_applied{};
float g_render_scale = 0.0f;
bool g_fixed_aspect = false;
std::atomic<bool> g_presentable{true};  // read by the present job on the render worker
bool g_had_focus = false;
bool g_last_paused = false;
bool g_pause_keeps_running = false;
bool g_told_destroyed = false;
bool g_told_device_lost = false;
bool g_window_on_x11 = false;  // the window was made on an X server
bool g_watch_installed = false;
PlatformDisplay g_display_state = PlatformDisplay::found;
MouseWheel g_mouse_wheel;

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

// Fullscreen where no window manager makes it: the window covers its display itself,
// and goes back to the place and size it had.
struct Covering {
    bool on = false;
    Place back;
};
Covering g_covering;
// Where the window goes back to from a manager's fullscreen, should the manager end
// meanwhile; and whether a manager ran at the last look, which is every half second.
Place g_managed_back;
bool g_manager_runs = true;
uint64_t g_manager_looked_ms = 0;
int g_manager_waited = 0;  // looks that found a manager which had not framed the window yet
constexpr uint64_t kManagerLookMs = 500;

bool event_watch(void*, SDL_Event*) { return true; }

bool set_hint(const char* name, const char* value) {
    if (SDL_SetHint(name, value)) return true;
    kLog.error("Error setting {}: {}", name, SDL_GetError());
    return false;
}

void append(PlatformEventType type, const void* payload = nullptr, size_t size = 0) {
    PlatformEvent& entry = g_events.emplace_back();
    std::memset(&entry, 0, sizeof(entry));
    entry.type = type;
    if (payload != nullptr) std::memcpy(entry.payload, payload, size);
}

bool is_input_event(uint32_t type) {
    switch (type) {
    case SDL_EVENT_KEY_DOWN: case SDL_EVENT_KEY_UP: case SDL_EVENT_TEXT_EDITING: case SDL_EVENT_TEXT_INPUT:
    case SDL_EVENT_MOUSE_MOTION: case SDL_EVENT_MOUSE_BUTTON_DOWN: case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL: case SDL_EVENT_GAMEPAD_AXIS_MOTION: case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP: case SDL_EVENT_FINGER_DOWN: case SDL_EVENT_FINGER_UP:
    case SDL_EVENT_FINGER_MOTION: case SDL_EVENT_FINGER_CANCELED:
        return true;
    default:
        return false;
    }
}

bool same_size(const PlatformWindowSize& a, const PlatformWindowSize& b) {
    return a.width == b.width && a.height == b.height && a.renderWidth == b.renderWidth &&
           a.renderHeight == b.renderHeight && a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight &&
           a.scale == b.scale;
}

void apply_size_change() {
    const PlatformWindowSize size = get_window_size();
    if (same_size(size, g_last_applied)) return;
    if (size.scale != g_last_applied.scale && g_last_applied.scale > 0.0f)
        kLog.info("Display scale changed to {}", size.scale);
    g_last_applied = size;
    if (g_renderer != nullptr) {
        SDL_SetRenderLogicalPresentation(g_renderer, static_cast<int>(size.pixelWidth),
                                         static_cast<int>(size.pixelHeight), SDL_LOGICAL_PRESENTATION_DISABLED);
        SDL_SetRenderScale(g_renderer, size.scale, size.scale);
    }
    sdk_services().gpu_resize_surface(size, false);
}

void pause_events() {
    const bool paused = should_pause();
    if (paused == g_last_paused) return;
    g_last_paused = paused;
    clock_set_paused(kClockPauseWindow, paused);
    append(paused ? kPlatformEventPaused : kPlatformEventUnpaused);
}

uint32_t round_half_away(double value) {
    const double r = std::round(value);
    return r <= 0.0 ? 0u : static_cast<uint32_t>(r);
}

// SDL's own drivers that open no window on a screen: a surface needs an X11 window.
// SDL starts one of them only when SDL_VIDEO_DRIVER is exactly its name, alone and in
// lower case; every other driver it matches by name without case, in a list.
constexpr std::string_view kScreenlessDrivers[] = {"offscreen", "dummy", "evdev"};

bool is_screenless(std::string_view driver) {
    for (const std::string_view name : kScreenlessDrivers)
        if (driver == name) return true;
    return false;
}

bool driver_without_screen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && is_screenless(driver);
}

// What a failed start of SDL's video means, from what SDL_VIDEO_DRIVER (a comma-separated
// list) asks for, matched as SDL matches it: a driver that needs a display was among
// those tried, so there is no display to reach; only drivers without a screen were
// named, in a form SDL does not start; or no driver of this SDL was named.
PlatformDisplay video_start_failure() {
    const char* choice = SDL_GetHint(SDL_HINT_VIDEO_DRIVER);
    if (choice == nullptr || *choice == '\0') return PlatformDisplay::missing;
    bool screenless_named = false;
    std::string_view rest(choice);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string name(rest.substr(0, comma));
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const char* driver = SDL_GetVideoDriver(i);
            if (SDL_strcasecmp(name.c_str(), driver) != 0) continue;
            if (!is_screenless(driver)) return PlatformDisplay::missing;
            screenless_named = true;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return screenless_named ? PlatformDisplay::driver_not_started : PlatformDisplay::driver_unknown;
}

}  // namespace

MouseWheel& mouse_wheel() { return g_mouse_wheel; }

// Silent: the host has not handed its log over yet, and its sentence says it all.
PlatformDisplay probe_display() {
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) return video_start_failure();
    const PlatformDisplay state = driver_without_screen() ? PlatformDisplay::driver_screenless : PlatformDisplay::found;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return state;
}

bool initialize() {
    g_display_state = PlatformDisplay::found;
    gpu::window_hooks() = {get_window, get_window_size, is_presentable, create_surface,
                           [] { push_user_event(kUserEventReconfigure); },
                           destroyed_by_another_program};
    if (!set_hint("SDL_ORIENTATIONS", "LandscapeLeft LandscapeRight")) return false;
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
        // The host explains this to the user; the log line keeps SDL's own words.
        g_display_state = video_start_failure();
        kLog.info("SDL's video did not start: {}", SDL_GetError());
        return false;
    }
    if (driver_without_screen()) {
        kLog.info("SDL's video driver {} has no screen", SDL_GetCurrentVideoDriver());
        g_display_state = PlatformDisplay::driver_screenless;
        SDL_Quit();
        return false;
    }
    tolerate_vanished_x11_windows();
    clock_set_paused(kClockPausePresentation, !g_presentable);
    const char* app_name = config().appName != nullptr ? config().appName : "Platform";
    if (!set_hint("SDL_SCREENSAVER_INHIBIT_ACTIVITY_NAME", app_name)) return false;
    if (!set_hint("SDL_JOYSTICK_HIDAPI_GAMECUBE_RUMBLE_BRAKE", "1")) return false;
    if (!set_hint("SDL_TOUCH_MOUSE_EVENTS", "0")) return false;
    if (!set_hint("SDL_MOUSE_TOUCH_EVENTS", "0")) return false;
    if (!SDL_DisableScreenSaver()) {
        kLog.error("Error disabling screensaver: {}", SDL_GetError());
        return false;
    }
    if (config().backgroundInput && !set_hint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1")) return false;
    return true;
}

PlatformDisplay display_state() { return g_display_state; }

bool add_event_watch() {
    if (!SDL_AddEventWatch(event_watch, nullptr)) {
        kLog.error("Error adding SDL event watch: {}", SDL_GetError());
        return false;
    }
    g_watch_installed = true;
    return true;
}

uint64_t x11_window_of(SDL_Window* window) {
    return window == nullptr ? 0
                             : static_cast<uint64_t>(SDL_GetNumberProperty(SDL_GetWindowProperties(window),
                                                                           SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
}

namespace {

void* x11_display_of(SDL_Window* window) {
    return window == nullptr
               ? nullptr
               : SDL_GetPointerProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
}

bool display_bounds(SDL_Rect& bounds) {
    if (SDL_GetDisplayBounds(SDL_GetDisplayForWindow(g_window), &bounds)) return true;
    kLog.warn("Failed to set window fullscreen: {}", SDL_GetError());
    return false;
}

void move_to(int x, int y) {
    if (void* display = x11_display_of(g_window); display != nullptr)
        return x11_move_window(display, x11_window_of(g_window), x, y);
    if (!SDL_SetWindowPosition(g_window, x, y)) kLog.warn("Failed to set window position: {}", SDL_GetError());
}

void place_over(const SDL_Rect& bounds) {
    // Grown first and moved after, the window keeps a resting pointer inside it all the
    // way: the pointer neither leaves nor comes in, and the menu's keys keep their cursor.
    if (!SDL_SetWindowSize(g_window, bounds.w, bounds.h)) kLog.warn("Failed to set window size: {}", SDL_GetError());
    move_to(bounds.x, bounds.y);
    SDL_RaiseWindow(g_window);
}

Place place_now() {
    Place p;
    SDL_GetWindowPosition(g_window, &p.x, &p.y);
    SDL_GetWindowSize(g_window, &p.width, &p.height);
    return p;
}

void cover_display(const Place& back) {
    SDL_Rect bounds{};
    if (!display_bounds(bounds)) return;
    g_covering = {true, back};
    kLog.info("no window manager runs to make the window fullscreen: it covers its display itself ({}x{} at {},{})",
              bounds.w, bounds.h, bounds.x, bounds.y);
    place_over(bounds);
}

void uncover_display() {
    g_covering.on = false;
    // Moved back first and shrunk after, for the same reason.
    move_to(g_covering.back.x, g_covering.back.y);
    if (!SDL_SetWindowSize(g_window, g_covering.back.width, g_covering.back.height))
        kLog.warn("Failed to set window size: {}", SDL_GetError());
}

void ask_manager_for_fullscreen(const Place& back) {
    g_managed_back = back;
    if (!SDL_SetWindowFullscreen(g_window, true)) kLog.warn("Failed to set window fullscreen: {}", SDL_GetError());
}

// A window manager that ends or starts while the window is fullscreen leaves it as
// neither way expects (the manager that ended puts the window back and SDL waits on
// for its answers; one that starts frames the covering window as any other): the
// window stays fullscreen, made so in the way there is now. `now` looks at once.
void follow_window_manager(bool now) {
    const uint64_t ms = SDL_GetTicks();
    if (g_window == nullptr || (!now && ms - g_manager_looked_ms < kManagerLookMs)) return;
    // Looked for only where fullscreen depends on it, or the state is to change.
    if (!now && !g_covering.on && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) == 0) return;
    g_manager_looked_ms = ms;
    void* display = x11_display_of(g_window);
    if (!x11_connection_holds(display)) return;
    const bool runs = !x11_without_window_manager(display);
    if (runs == g_manager_runs) {
        g_manager_waited = 0;
        return;
    }
    // A manager that frames its windows is waited for until it has framed this one, and
    // SDL has read the frame's extents: a place asked for before would be taken as the
    // frame's. One that frames nothing is given a second.
    if (runs && g_covering.on && !x11_framed(display, x11_window_of(g_window)) && ++g_manager_waited < 3) return;
    if (runs) SDL_PumpEvents();
    g_manager_waited = 0;
    g_manager_runs = runs;
    if (!runs && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0) {
        x11_forget_window_manager(display, x11_window_of(g_window));
        SDL_PumpEvents();  // SDL reads the window's state anew: fullscreen no longer
        kLog.info("the window manager ended while the window was fullscreen through it");
        cover_display(g_managed_back);
    } else if (runs && g_covering.on) {
        kLog.info("a window manager started while the window covered its display: the manager makes it fullscreen now");
        const Place back = g_covering.back;
        // Put back first, so that the manager's own way out of fullscreen leads there.
        uncover_display();
        ask_manager_for_fullscreen(back);
    }
}

}  // namespace

bool create_window(PlatformBackend backend) {
    const PlatformConfig& cfg = config();
    SDL_PropertiesID props = SDL_CreateProperties();
    const bool system_places = cfg.windowX < 0 || cfg.windowY < 0;
    const bool default_size = cfg.windowWidth == 0 || cfg.windowHeight == 0;
    const int64_t width = default_size ? kDefaultWidth : std::max(cfg.windowWidth, kMinimumWidth);
    const int64_t height = default_size ? kDefaultHeight : std::max(cfg.windowHeight, kMinimumHeight);
    SDL_WindowFlags flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;

    struct NumberProperty {
        const char* name;
        int64_t value;
    } numbers[] = {
        {SDL_PROP_WINDOW_CREATE_X_NUMBER, system_places ? SDL_WINDOWPOS_UNDEFINED : cfg.windowX},
        {SDL_PROP_WINDOW_CREATE_Y_NUMBER, system_places ? SDL_WINDOWPOS_UNDEFINED : cfg.windowY},
        {SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, width},
        {SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, height},
        {SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER, static_cast<int64_t>(flags)},
    };
    bool ok = SDL_SetStringProperty(props, SDL_PROP_WINDOW_CREATE_TITLE_STRING,
                                    cfg.appName != nullptr ? cfg.appName : "Platform");
    if (!ok) kLog.error("Failed to set {}: {}", SDL_PROP_WINDOW_CREATE_TITLE_STRING, SDL_GetError());
    for (const NumberProperty& p : numbers) {
        if (!ok) break;
        ok = SDL_SetNumberProperty(props, p.name, p.value);
        if (!ok) kLog.error("Failed to set {}: {}", p.name, SDL_GetError());
    }
    if (ok) {
        ok = SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN,
                                    backend != kPlatformBackendNull);
        if (!ok)
            kLog.error("Failed to set {}: {}", SDL_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN,
                       SDL_GetError());
    }
    if (ok) {
        g_window = SDL_CreateWindowWithProperties(props);
        if (g_window == nullptr) kLog.error("Failed to create window: {}", SDL_GetError());
    }
    SDL_DestroyProperties(props);
    if (g_window == nullptr) return false;
    watch_x11_window(x11_window_of(g_window));
    survive_x11_connection_loss(x11_display_of(g_window));
    g_window_on_x11 = x11_display_of(g_window) != nullptr;
    g_told_destroyed = false;
    g_told_device_lost = false;

    SDL_SetWindowMinimumSize(g_window, kMinimumWidth, kMinimumHeight);
    g_covering = {};
    g_manager_runs = !x11_without_window_manager(x11_display_of(g_window));
    g_manager_looked_ms = SDL_GetTicks();
    g_manager_waited = 0;
    // Made fullscreen, the window reports its display's place, not the one it was made at.
    SDL_Rect bounds{};
    Place made{static_cast<int>(cfg.windowX), static_cast<int>(cfg.windowY), static_cast<int>(width),
               static_cast<int>(height)};
    if (system_places && SDL_GetDisplayBounds(SDL_GetDisplayForWindow(g_window), &bounds)) {
        made.x = bounds.x + (bounds.w - made.width) / 2;
        made.y = bounds.y + (bounds.h - made.height) / 2;
    }
    g_managed_back = made;
    if (cfg.fullscreen && !g_manager_runs) {
        // SDL would ask a manager that is not there, and keep the window as it was made.
        if (!SDL_SetWindowFullscreen(g_window, false))
            kLog.warn("Failed to set window fullscreen: {}", SDL_GetError());
        cover_display(place_now());
    }
    if (cfg.iconPixels != nullptr) {
        SDL_Surface* icon = SDL_CreateSurfaceFrom(static_cast<int>(cfg.iconWidth), static_cast<int>(cfg.iconHeight),
                                                  SDL_PIXELFORMAT_RGBA32, const_cast<uint8_t*>(cfg.iconPixels),
                                                  static_cast<int>(cfg.iconWidth * 4));
        if (icon == nullptr) kLog.fatal("Failed to create icon surface: {}", SDL_GetError());
        if (!SDL_SetWindowIcon(g_window, icon)) kLog.warn("Failed to set window icon: {}", SDL_GetError());
        SDL_DestroySurface(icon);
    }
    return true;
}

void destroy_window() {
    if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
    g_renderer = nullptr;
    watch_x11_window(0);  // its own end is no news
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

bool create_sdl_renderer() {
    SDL_PropertiesID props = SDL_CreateProperties();
    bool ok = SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, g_window);
    if (!ok) kLog.error("Failed to set {}: {}", SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, SDL_GetError());
    if (ok) {
        ok = SDL_SetNumberProperty(props, SDL_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER, -1);
        if (!ok) kLog.error("Failed to set {}: {}", SDL_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER, SDL_GetError());
    }
    if (ok) {
        g_renderer = SDL_CreateRendererWithProperties(props);
        if (g_renderer == nullptr) kLog.error("Failed to create renderer: {}", SDL_GetError());
    }
    SDL_DestroyProperties(props);
    // The window SDL made anew for its renderer has the size of the covering one but
    // not its place.
    SDL_Rect bounds{};
    if (g_renderer != nullptr && g_covering.on && display_bounds(bounds)) place_over(bounds);
    return g_renderer != nullptr;
}

void show_window() {
    if (g_window != nullptr && !SDL_ShowWindow(g_window)) kLog.warn("Failed to show window: {}", SDL_GetError());
}

void shutdown() {
    if (g_watch_installed) SDL_RemoveEventWatch(event_watch, nullptr);
    g_watch_installed = false;
    destroy_window();
    if (!SDL_EnableScreenSaver()) kLog.warn("Error enabling screensaver: {}", SDL_GetError());
    SDL_Quit();
    g_events.clear();
    g_drop_texts.clear();
    g_last_applied = {};
    g_had_focus = false;
    g_last_paused = false;
}

void set_user_event_base(uint32_t base) { g_user_base = base; }
uint32_t user_event_base() { return g_user_base; }

void compute_render_size(uint32_t pixel_width, uint32_t pixel_height, float render_scale, uint32_t vi_width,
                         uint32_t vi_height, bool fixed_aspect, uint32_t& width, uint32_t& height) {
    width = pixel_width;
    height = pixel_height;
    if (render_scale > 0.0f) {
        const double vw = vi_width, vh = vi_height;
        const double aspect = pixel_height > 0 ? static_cast<double>(pixel_width) / pixel_height : 0.0;
        if (vw <= 0 || vh <= 0 || aspect <= 0) {
            width = std::max(vi_width, 1u);
            height = std::max(vi_height, 1u);
        } else {
            const uint32_t w0 = round_half_away(render_scale * vw);
            const uint32_t h0 = round_half_away(render_scale * vh);
            if (aspect >= vw / vh) {
                height = std::max(h0, 1u);
                width = std::max(round_half_away(aspect * height), 1u);
            } else {
                width = std::max(w0, 1u);
                height = std::max(round_half_away(width / aspect), 1u);
            }
        }
    }
    if (fixed_aspect && vi_width > 0 && vi_height > 0) {
        if (width == 0 || height == 0) {
            width = std::max(width, 1u);
            height = std::max(height, 1u);
        }
        const double target = static_cast<double>(vi_width) / vi_height;
        if (static_cast<double>(width) / height > target) width = std::max(round_half_away(target * height), 1u);
        else height = std::max(round_half_away(width / target), 1u);
    }
}

PlatformWindowSize get_window_size() { return get_window_size_at_render_scale(g_render_scale); }

PlatformWindowSize get_window_size_at_render_scale(float render_scale) {
    PlatformWindowSize size{};
    if (g_window == nullptr) return size;
    int w = 0, h = 0, pw = 0, ph = 0;
    if (!SDL_GetWindowSize(g_window, &w, &h)) kLog.fatal("Failed to get window size: {}", SDL_GetError());
    if (!SDL_GetWindowSizeInPixels(g_window, &pw, &ph))
        kLog.fatal("Failed to get window size in pixels: {}", SDL_GetError());
    size.width = static_cast<uint32_t>(w);
    size.height = static_cast<uint32_t>(h);
    size.pixelWidth = static_cast<uint32_t>(pw);
    size.pixelHeight = static_cast<uint32_t>(ph);
    uint32_t vi_width = 0, vi_height = 0;
    VIRenderSize(&vi_width, &vi_height);
    compute_render_size(size.pixelWidth, size.pixelHeight, render_scale, vi_width, vi_height, g_fixed_aspect,
                        size.renderWidth, size.renderHeight);
    size.scale = SDL_GetWindowDisplayScale(g_window);
    return size;
}

SDL_Window* get_window() { return g_window; }
SDL_Renderer* get_sdl_renderer() { return g_renderer; }

bool is_presentable() { return g_window != nullptr && g_presentable; }

bool display_connection_lost() { return x11_connection_lost(); }

// A server that ended while nothing drew or pumped (a run's end waiting on a check)
// has met no call yet: it is asked.
bool display_gone_now() { return x11_connection_lost() || (g_window_on_x11 && x11_server_gone()); }

bool destroyed_by_another_program() {
    if (x11_connection_lost()) return true;  // with its display
    const uint64_t gone = x11_destroyed_window();
    return gone != 0 && gone == x11_window_of(g_window);
}

void set_presentable(bool presentable) {
    g_presentable = presentable;
    clock_set_paused(kClockPausePresentation, !presentable);
}

bool pause_rule(SDL_WindowFlags flags, bool presentable, bool pause_on_focus_loss, bool& had_focus) {
    if (!presentable || (flags & SDL_WINDOW_HIDDEN) != 0) return true;
    if (!had_focus) {
        if ((flags & SDL_WINDOW_INPUT_FOCUS) != 0) had_focus = true;
        return false;
    }
    return pause_on_focus_loss &&
           ((flags & SDL_WINDOW_MINIMIZED) != 0 || (flags & SDL_WINDOW_INPUT_FOCUS) == 0);
}

void set_pause_keeps_running(bool on) { g_pause_keeps_running = on; }

bool should_pause() {
    const SDL_WindowFlags flags = g_window != nullptr ? SDL_GetWindowFlags(g_window) : 0;
    return pause_rule(flags, is_presentable(), config().pauseOnFocusLoss != 0, g_had_focus);
}

bool push_user_event(uint32_t index) {
    SDL_Event event{};
    event.type = g_user_base + index;
    event.user.windowID = g_window != nullptr ? SDL_GetWindowID(g_window) : 0;
    return SDL_PushEvent(&event);
}

void request_resize() {
    if (g_window == nullptr) return;
    if (!push_user_event(kUserEventResize))
        kLog.warn("Failed to push SDL event for future resize: {}", SDL_GetError());
}

void set_render_scale(float scale) {
    if (scale < 0.0f) scale = 0.0f;
    if (scale == g_render_scale) return;
    g_render_scale = scale;
    request_resize();
}

void set_fixed_aspect(bool fixed) {
    if (fixed == g_fixed_aspect) return;
    g_fixed_aspect = fixed;
    request_resize();
}

void set_title(const char* title) {
    if (g_window != nullptr && !SDL_SetWindowTitle(g_window, title != nullptr ? title : ""))
        kLog.warn("Failed to set window title: {}", SDL_GetError());
}

void set_fullscreen(bool fullscreen) {
    if (g_window == nullptr) return;
    follow_window_manager(true);
    if (!fullscreen && g_covering.on) return uncover_display();
    if (fullscreen && is_fullscreen()) return;
    if (fullscreen && !g_manager_runs) return cover_display(place_now());
    if (fullscreen) return ask_manager_for_fullscreen(place_now());
    if (!SDL_SetWindowFullscreen(g_window, false)) kLog.warn("Failed to set window fullscreen: {}", SDL_GetError());
}

// SDL's flag alone would say fullscreen also after the manager that made it so ended.
bool is_fullscreen() {
    return g_window != nullptr &&
           (g_covering.on || (g_manager_runs && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0));
}

void set_window_size(uint32_t width, uint32_t height) {
    if (g_window == nullptr) return;
    if ((SDL_GetWindowFlags(g_window) & SDL_WINDOW_MAXIMIZED) != 0 && !SDL_RestoreWindow(g_window))
        kLog.warn("Failed to un-maximize window: {}", SDL_GetError());
    if (!SDL_SetWindowSize(g_window, static_cast<int>(width), static_cast<int>(height)))
        kLog.warn("Failed to set window size: {}", SDL_GetError());
}

void set_window_position(int32_t x, int32_t y) {
    if (g_window != nullptr && !SDL_SetWindowPosition(g_window, x, y))
        kLog.warn("Failed to set window position: {}", SDL_GetError());
}

void center_window() {
    if (g_window != nullptr && !SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED))
        kLog.warn("Failed to center window: {}", SDL_GetError());
}

void set_background_input_hint(bool on) { set_hint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", on ? "1" : "0"); }

WGPUSurface create_surface(WGPUInstance instance, SDL_Window* window, const char* label) {
    if (instance == nullptr || window == nullptr) return nullptr;
    const SDL_PropertiesID props = SDL_GetWindowProperties(window);
    void* display = SDL_GetPointerProperty(props, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
    const Sint64 x11_window = SDL_GetNumberProperty(props, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    if (display == nullptr || x11_window == 0) return nullptr;
    return gpu::create_xlib_surface(instance, display, static_cast<uint64_t>(x11_window), label);
}

void translate_event(SDL_Event& event) {
    SdkServices& services = sdk_services();
    SDL_Window* owner = SDL_GetWindowFromEvent(&event);
    const bool belongs = owner == nullptr || owner == g_window;
    const bool for_router = belongs && is_input_event(event.type);
    if (belongs && !for_router) services.imgui_process_event(event);

    switch (event.type) {
    case SDL_EVENT_QUIT:
        append(kPlatformEventExit);
        break;
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        if (belongs) append(kPlatformEventExit);
        break;
    case SDL_EVENT_WINDOW_MOVED:
        if (belongs) {
            const int32_t position[2] = {event.window.data1, event.window.data2};
            append(kPlatformEventWindowMoved, position, sizeof(position));
        }
        break;
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
    case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
        if (belongs) {
            apply_size_change();
            const PlatformWindowSize size = get_window_size();
            append(event.type == SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED ? kPlatformEventWindowResized
                                                                      : kPlatformEventDisplayScaleChanged,
                   &size, sizeof(size));
        }
        break;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        if (belongs) services.input_focus_lost();
        break;
    case SDL_EVENT_MOUSE_WHEEL:
        if (belongs) g_mouse_wheel = {event.wheel.x, event.wheel.y};
        break;
    case SDL_EVENT_GAMEPAD_ADDED: {
        const uint32_t id = services.input_open_controller(event.gdevice.which);
        if (id != 0 && id != 0xFFFFFFFF) services.input_add_controller_device(id);
        append(kPlatformEventControllerAdded, &id, sizeof(id));
        break;
    }
    case SDL_EVENT_GAMEPAD_REMOVED: {
        const uint32_t id = event.gdevice.which;
        services.input_remove_controller_device(id);
        services.input_close_controller(id);
        append(kPlatformEventControllerRemoved, &id, sizeof(id));
        break;
    }
    case SDL_EVENT_GAMEPAD_REMAPPED:
        services.input_remap_controller_device(event.gdevice.which);
        break;
    default:
        if (g_user_base != 0 && event.type == g_user_base + kUserEventResize) {
            apply_size_change();
            const PlatformWindowSize size = get_window_size();
            append(kPlatformEventWindowResized, &size, sizeof(size));
        } else if (g_user_base != 0 && event.type == g_user_base + kUserEventReconfigure) {
            services.gpu_refresh_surface(false);
        }
        break;
    }

    if (for_router) services.input_dispatch_sdl_event(event);
    if (belongs) pause_events();
    if (event.type >= SDL_EVENT_DROP_FILE && event.type <= SDL_EVENT_DROP_POSITION) {
        // The raw copy must stay readable until the next pump, after SDL frees its texts.
        if (event.drop.source != nullptr) event.drop.source = g_drop_texts.emplace_back(event.drop.source).c_str();
        if (event.drop.data != nullptr) event.drop.data = g_drop_texts.emplace_back(event.drop.data).c_str();
    }
    append(kPlatformEventSDL, &event, sizeof(event));
}

// A window that another program destroyed (XDestroyWindow) ends the run as a close
// would: SDL itself sees only a hidden window and would wait on without one.
bool destroyed_from_outside() {
    if (x11_connection_lost()) {
        if (!g_told_destroyed && x11_server_still_answers())
            kLog.info("the connection to the display was lost (the X server runs on and closed it, as a tool such "
                      "as xkill asks it to): the run ends as if the window had been closed");
        else if (!g_told_destroyed)
            kLog.info("the connection to the display was lost (its X server ended): the run ends as if the window "
                      "had been closed");
        g_told_destroyed = true;
        return true;
    }
    const uint64_t gone = x11_destroyed_window();
    if (gone == 0) return false;
    const uint64_t now = x11_window_of(g_window);
    if (now != gone) {  // SDL made the window anew (another renderer's flags)
        watch_x11_window(now);
        return false;
    }
    if (!g_told_destroyed)
        kLog.info("the window was destroyed by another program: the run ends as if it had been closed");
    g_told_destroyed = true;
    return true;
}

// A device lost with the window's surface (the window or its display went away) ends
// the run as a close would; one lost for a reason of its own ends it too, said by the
// device already.
bool device_gone() {
    const PlatformDeviceLoss loss = gpu::device_loss();
    if (loss == PlatformDeviceLoss::none) return false;
    if (loss == PlatformDeviceLoss::with_surface && !g_told_destroyed && !g_told_device_lost)
        kLog.info("the window's surface was lost ({}): the run ends as if the window had been closed",
                  gpu::device_loss_words());
    g_told_device_lost = true;
    return true;
}

bool run_ends() {
    const bool destroyed = destroyed_from_outside();
    return device_gone() || destroyed;
}

const PlatformEvent* pump_events() {
    g_events.clear();
    g_drop_texts.clear();
    g_mouse_wheel = {};
    SDL_Event event;
    // Paused, the run sleeps until an event, looking once a second whether its window is still there;
    // unless the host must go on answering a connection while its window is away. It looks for
    // events rather than waits for one: another thread's event would wake a wait through SDL's
    // second connection to the X server, whose loss Xlib answers by ending the process.
    for (bool waiting = should_pause() && !g_pause_keeps_running; waiting && !run_ends();) {
        for (int32_t slept = 0; waiting && slept < kPausedWindowCheckMs; slept += kPausedPollMs) {
            if (SDL_PollEvent(&event)) {
                translate_event(event);
                waiting = false;
            } else {
                SDL_Delay(kPausedPollMs);
            }
        }
    }
    follow_window_manager(false);
    while (SDL_PollEvent(&event)) translate_event(event);
    if (run_ends()) append(kPlatformEventExit);
    sdk_services().input_flush_deferred();
    sdk_services().input_router_update();
    append(kPlatformEventEnd);
    return g_events.data();
}

}  // namespace platform::window
