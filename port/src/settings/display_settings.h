#pragma once
// The graphics, display and window settings, the test-run window start modes and
// the --settings-script list of timed settings changes. Main thread only.
#include <cstddef>

struct PlatformConfig;

void display_register_settings();
// Puts the window size, fullscreen, vsync, MSAA and backend into the SDK layer's
// start configuration.
void display_fill_platform_config(PlatformConfig* config);
int display_vsync_on();
int display_msaa_samples();

// Test-run window placement: 1 minimized (--minimized), 2 beyond the desktop (--offscreen).
void window_start_mode_set(int mode);
int window_start_mode();
// The window's X for a test-run start mode: beyond the desktop's right edge, the
// requested position remembered for later.
int window_start_x(int x, int y, int fullscreen);

// "FRAME:key=value,..."; 0 on success, -1 with one sentence in error.
int settings_script_parse(const char* text, char* error, size_t error_size);
// Applies every item due at game frame n. Script values hold for the run only, like
// the command line's: a test script never rewrites the player's settings file.
void settings_script_frame(int n);

struct PlatformEvent;
// Once per pass of the frame loop: plays the settings script for game frame n.
void display_frame(int n);
// The event hook of the display settings.
void display_on_event(const PlatformEvent* event);
