#pragma once
// The SDK layer's host interface: the start configuration, what the start
// returns, the per-pass event list, and the plain functions the host calls.
//
// Threads: every function here is called on the main thread.
#include <cstddef>
#include <cstdint>

#include "platform/base/log.h"

struct SDL_Window;

using PlatformBackend = uint32_t;
inline constexpr PlatformBackend kPlatformBackendAuto = 0;
inline constexpr PlatformBackend kPlatformBackendD3D11 = 1;
inline constexpr PlatformBackend kPlatformBackendD3D12 = 2;
inline constexpr PlatformBackend kPlatformBackendMetal = 3;
inline constexpr PlatformBackend kPlatformBackendVulkan = 4;
inline constexpr PlatformBackend kPlatformBackendOpenGL = 5;
inline constexpr PlatformBackend kPlatformBackendOpenGLES = 6;
inline constexpr PlatformBackend kPlatformBackendWebGPU = 7;
inline constexpr PlatformBackend kPlatformBackendNull = 8;

struct PlatformWindowSize {
    uint32_t width;         // points
    uint32_t height;
    uint32_t renderWidth;   // the size the picture is rendered and presented at
    uint32_t renderHeight;
    uint32_t pixelWidth;    // drawable pixels
    uint32_t pixelHeight;
    float scale;            // display scale
};
static_assert(sizeof(PlatformWindowSize) == 28);

using PlatformImguiInitCallback = void (*)(const PlatformWindowSize* size);

// Filled by the host, copied whole by platform_initialize; zero fields take defaults.
struct PlatformConfig {
    const char* appName;        // window title, screen-saver activity, per-user folder name; "Platform"
    const char* userPath;       // memory cards, controller mappings, menu settings
    const char* cachePath;      // pipeline and blob caches, texture dumps, menu log
    const char* basePath;       // the program's own read-only files
    PlatformBackend backend;    // tried first; after start the backend in use
    uint32_t msaaSamples;       // 1
    uint16_t maxAnisotropy;     // 16
    uint8_t vsync;
    uint8_t fullscreen;
    uint8_t backgroundInput;
    uint8_t pauseOnFocusLoss;
    uint8_t dumpTextures;
    uint8_t allowCpuAdapter;
    int32_t windowX;            // either negative: the system places the window
    int32_t windowY;
    uint32_t windowWidth;       // either zero: 1280 x 960, else at least 640 x 480
    uint32_t windowHeight;
    const uint8_t* iconPixels;  // RGBA8, rows of iconWidth * 4 bytes; null for none
    uint32_t iconWidth;
    uint32_t iconHeight;
    PlatformLogCallback logCallback;  // null: lines go to the standard error stream
    PlatformLogLevel logLevel;
    PlatformImguiInitCallback imguiInitCallback;
    uint32_t mem1Size;          // main-memory block; 0 allocates none
    uint32_t mem2Size;          // ARAM block; 0: no ARAM
};
static_assert(sizeof(PlatformConfig) == 112);
static_assert(offsetof(PlatformConfig, backend) == 32);
static_assert(offsetof(PlatformConfig, windowX) == 48);
static_assert(offsetof(PlatformConfig, logCallback) == 80);
static_assert(offsetof(PlatformConfig, mem1Size) == 104);

struct PlatformInfo {
    PlatformBackend backend;
    const char* userPath;
    const char* cachePath;
    SDL_Window* window;
    PlatformWindowSize windowSize;
};

using PlatformEventType = uint32_t;
inline constexpr PlatformEventType kPlatformEventEnd = 0;
inline constexpr PlatformEventType kPlatformEventExit = 1;
inline constexpr PlatformEventType kPlatformEventSDL = 2;
inline constexpr PlatformEventType kPlatformEventWindowMoved = 3;
inline constexpr PlatformEventType kPlatformEventWindowResized = 4;
inline constexpr PlatformEventType kPlatformEventControllerAdded = 5;
inline constexpr PlatformEventType kPlatformEventControllerRemoved = 6;
inline constexpr PlatformEventType kPlatformEventPaused = 7;
inline constexpr PlatformEventType kPlatformEventUnpaused = 8;
inline constexpr PlatformEventType kPlatformEventDisplayScaleChanged = 9;

struct PlatformEvent {
    PlatformEventType type;
    alignas(8) uint8_t payload[128];  // zero-filled except for the type's fields
};
static_assert(sizeof(PlatformEvent) == 136);
static_assert(offsetof(PlatformEvent, payload) == 8);

// With no display to open a window on it returns at once, with a null window and
// nothing started (no platform_shutdown); any other failure to start is fatal.
PlatformInfo platform_initialize(int argc, char** argv, const PlatformConfig* config);
void platform_shutdown();
const PlatformEvent* platform_poll_events();
bool platform_begin_frame();
void platform_end_frame();
SDL_Window* platform_get_window();
PlatformWindowSize platform_get_window_size();
PlatformBackend platform_get_backend();
const PlatformBackend* platform_get_default_backends(size_t* count);
void platform_set_pause_on_focus_lost(bool on);
void platform_set_background_input(bool on);
void platform_set_present_filter(uint32_t filter);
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

namespace platform {

// The SDK's copy of the start configuration; all zero before platform_initialize.
const PlatformConfig& config();
PlatformConfig& mutable_config();

// The present resample filter: 0 bilinear, 1 area.
uint32_t present_filter();

}  // namespace platform
