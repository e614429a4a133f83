#pragma once
// The SDK layer's host interface: what the start returns and the plain functions
// the host calls.
//
// Threads: every function here is called on the main thread.
#include <cstddef>
#include <cstdint>

#include "platform/base/start_config.h"
#include "platform/window/events.h"

struct SDL_Window;

struct PlatformInfo {
    PlatformBackend backend;
    const char* userPath;
    const char* cachePath;
    SDL_Window* window;
    PlatformWindowSize windowSize;
};

// With no display to open a window on it returns at once, with a null window and
// nothing started (no platform_shutdown); platform_display_state says why. Any other
// failure to start is fatal.
PlatformInfo platform_initialize(int argc, char** argv, const PlatformConfig* config);
PlatformDisplay platform_display_state();
// Whether a window could be opened, asked before the host makes anything: SDL's
// video is started for the question and stopped again.
PlatformDisplay platform_probe_display();
void platform_shutdown();
// Whether the graphics device was lost while the game ran, and how; the event pump
// then ends the run with an exit event, as a close does.
PlatformDeviceLoss platform_device_loss();
// The graphics library's first line about that loss; empty while there is none.
const char* platform_device_loss_words();
const PlatformEvent* platform_poll_events();
bool platform_begin_frame();
void platform_end_frame();
SDL_Window* platform_get_window();
PlatformWindowSize platform_get_window_size();
PlatformBackend platform_get_backend();
// Whether the start fell back to WebGPU's Null device, which draws nothing, for want
// of an adapter that draws (not when the Null device was asked for).
bool platform_fell_back_to_null_device();
const PlatformBackend* platform_get_default_backends(size_t* count);
void platform_set_pause_on_focus_lost(bool on);
// While on, a paused window's event poll returns at once rather than sleep until an
// event: the host goes on answering its network session with its window away.
void platform_set_pause_keeps_running(bool on);
void platform_set_background_input(bool on);
void platform_set_present_filter(uint32_t filter);
// How the depth peek maps the EFB onto the VI size: 0 fit keeping the aspect, 1
// stretch, 2 none; from the next event poll on.
void platform_set_frame_fit_mode(uint32_t mode);
void platform_set_clock_rate(float rate);
float platform_get_clock_rate();

// Thin forwarders to the window module.
void platform_set_window_title(const char* title);
void platform_set_fullscreen(bool on);
bool platform_is_fullscreen();
void platform_set_window_size(uint32_t width, uint32_t height);
void platform_set_window_position(int32_t x, int32_t y);
void platform_center_window();
void platform_set_render_scale(float scale);
// The window's sizes as they would be with this render scale; all zero without a window.
PlatformWindowSize platform_window_size_at_render_scale(float scale);
// The graphics device's largest texture side in texels; 0 without a device.
uint32_t platform_max_texture_size();
