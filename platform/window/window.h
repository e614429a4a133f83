#pragma once
// The SDL window, SDL's video and event set-up, the optional SDL renderer that
// draws the menu when WebGPU has no real backend, and the per-pass event pump
// that turns SDL's events into the SDK's event list.
//
// Threads: main thread only. The SDL event watch may run on any thread that
// pushes events; it only lets them pass.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_video.h>

#include <cstdint>

#include "platform/base/start_config.h"
#include "platform/gpu/webgpu.h"
#include "platform/window/events.h"

namespace platform::window {

bool initialize();
// Why the last initialize failed for want of a display: found when it did not.
PlatformDisplay display_state();
// The same judgement as initialize's, with SDL's video started for the question and
// stopped again: the host asks before it makes any folder.
PlatformDisplay probe_display();
bool add_event_watch();
bool create_window(PlatformBackend backend);
void destroy_window();
bool create_sdl_renderer();
void show_window();
void shutdown();

// The two SDL user events registered at start: base + 0 is the deferred
// resize, base + 1 the surface re-configure.
void set_user_event_base(uint32_t base);
uint32_t user_event_base();

// One pass of the event pump; the list ends with a type 0 entry and stays
// valid until the next pump.
const PlatformEvent* pump_events();
void translate_event(SDL_Event& event);

PlatformWindowSize get_window_size();
// The window's sizes as they would be with another render scale (all zero without a window).
PlatformWindowSize get_window_size_at_render_scale(float scale);
SDL_Window* get_window();
SDL_Renderer* get_sdl_renderer();

bool is_presentable();
void set_presentable(bool presentable);
// Whether another program destroyed the window (XDestroyWindow), or the connection to
// its display was lost; any thread: the present job asks it before it presents to the
// window's surface.
bool destroyed_by_another_program();
// Whether the connection to the display (its X server) was lost.
bool display_connection_lost();
// The same, or the X server the window was made on no longer answers though no call
// has met its end yet (it opens a connection to ask: not for every frame). Main thread.
bool display_gone_now();
bool should_pause();
// While on, the event pump of a paused window returns at once instead of sleeping
// until an event comes: the host's loop runs on (without drawing) to keep its
// network session answered while the window is minimised or hidden.
void set_pause_keeps_running(bool on);

// The pause rule on window flags: hidden or not presentable pauses; before the
// window first had the input focus nothing else pauses; afterwards, with
// pause_on_focus_loss, a minimised or unfocused window pauses.
bool pause_rule(SDL_WindowFlags flags, bool presentable, bool pause_on_focus_loss, bool& had_focus);

// The render size for a pixel size, render scale, VI size and fixed-aspect flag.
void compute_render_size(uint32_t pixel_width, uint32_t pixel_height, float render_scale, uint32_t vi_width,
                         uint32_t vi_height, bool fixed_aspect, uint32_t& width, uint32_t& height);

// The window's own events, posted from any thread and handled by the event poll.
inline constexpr uint32_t kUserEventResize = 0;
inline constexpr uint32_t kUserEventReconfigure = 1;
bool push_user_event(uint32_t index);
void request_resize();
void set_render_scale(float scale);
void set_fixed_aspect(bool fixed);

void set_title(const char* title);
void set_fullscreen(bool fullscreen);
bool is_fullscreen();
void set_window_size(uint32_t width, uint32_t height);
void set_window_position(int32_t x, int32_t y);
void center_window();
void set_background_input_hint(bool on);

// A WebGPU surface on the window's X11 handles; null without a window or an
// instance, or when the window has no X11 handles.
WGPUSurface create_surface(WGPUInstance instance, SDL_Window* window, const char* label);

// The mouse-wheel record of this pass: reset at each pump, set by wheel events
// of the SDK's window; the input service reads it.
struct MouseWheel {
    float x = 0.0f;
    float y = 0.0f;
};
MouseWheel& mouse_wheel();

}  // namespace platform::window
