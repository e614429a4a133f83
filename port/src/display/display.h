#pragma once
// The display settings in force: they go into the SDK layer's start configuration,
// are applied once the SDK runs and are followed between frames whenever the
// settings change (menu, settings script, F11 and Alt+Enter). The module also makes
// the widescreen decision, remembers the window's size and position at exit and
// answers the display's refresh rate.
//
// Threads: main thread only. Event hooks only record what they saw; every change
// reaches the window and the device in display_frame, between two frames.
#include <cstddef>
#include <cstdint>

struct PlatformConfig;
struct PlatformEvent;
struct SettingValue;

inline constexpr float kWideAspectThreshold = 1.3433334f;  // a little above 4:3

enum DisplayAspect : int { kAspect4x3 = 0, kAspectWide = 1, kAspectStretch = 2 };

// Before the SDK layer starts: window size and place, fullscreen, vsync, MSAA and
// the backend. What goes in counts as applied.
void display_fill_platform_config(PlatformConfig* config);
// After the SDK layer started: the remaining settings, the widescreen decision and
// the test-run window placement.
void display_apply_at_start();
// Once per pass of the frame loop: the settings script, then any settings change.
void display_frame(int n);
void display_on_event(const PlatformEvent* event);
// At exit: stores the window's last size and position and writes the settings file
// when anything to save changed.
void display_remember_window();
void display_toggle_fullscreen();
// The window's size in points as it was last resized (by hand, too) while not
// fullscreen; false before any resize or while fullscreen. The settings get it only
// at exit, so a page that shows the size asks here.
bool display_window_size(int32_t* width, int32_t* height);
// A window size chosen in the menu: stored in the settings and applied at the next
// frame, even when the settings held it already and the window was resized since.
void display_choose_window_size(int32_t width, int32_t height);

int display_vsync_on();
int display_msaa_samples();
// The refresh rate of the window's display in Hz (PORT_DISPLAY_HZ when positive);
// 0 without a window or a known rate.
double display_refresh_hz();
int display_aspect_mode();
int display_set_aspect_mode(int mode);

// Whether the picture fills a window of this pixel size with this aspect setting.
bool display_fills_window(int aspect, uint32_t pixel_width, uint32_t pixel_height);
// The check of graphics.resolution: a multiple whose picture would exceed the
// device's largest texture is refused.
int display_check_resolution(const SettingValue* value, char* error, size_t error_size);

// Forgets the applied values, the remembered window and the refresh read from
// PORT_DISPLAY_HZ, for tests.
void display_reset();
