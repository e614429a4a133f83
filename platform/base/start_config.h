#pragma once
// The host's start configuration as the SDK keeps it: the backends, the window's
// sizes, the configuration the host fills before the start, and the SDK's own copy
// of it, which every module reads.
//
// Threads: written on the main thread during start and by the host setters;
// other threads read fields.
#include <cstddef>
#include <cstdint>

#include "platform/base/log.h"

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

// Whether SDL's video offers a window this layer can draw in, and why not.
enum class PlatformDisplay : uint8_t {
    found,
    missing,             // the driver has no display to reach (no DISPLAY, or one that does not answer)
    driver_unknown,      // SDL_VIDEO_DRIVER names no driver of this SDL
    driver_screenless,   // SDL_VIDEO_DRIVER chooses one of SDL's drivers without a screen (offscreen, dummy, evdev)
    driver_not_started,  // SDL_VIDEO_DRIVER names only drivers without a screen, in a form SDL does not start them in
};

// Whether the graphics device was lost while the game ran, and how: with its window's
// surface (the window or its display went away, which ends the run as a close does),
// or for a reason of its own (a driver reset, a GPU that stopped), which is no fault of
// the program's either.
enum class PlatformDeviceLoss : uint8_t {
    none,
    with_surface,
    of_its_own,
};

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

namespace platform {

// The SDK's copy of the start configuration; all zero before platform_initialize.
const PlatformConfig& config();
PlatformConfig& mutable_config();

// The present resample filter: 0 bilinear, 1 area.
uint32_t present_filter();
void set_present_filter(uint32_t filter);

}  // namespace platform
