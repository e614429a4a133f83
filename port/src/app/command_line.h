#pragma once
// The command line's pre-passes, the usage text and the helpers the option loop
// shares with the folder report. Main thread only.
#include <cstdint>

constexpr int kMaxShotFrames = 32;

// What the game run needs from the command line.
struct PortRunOptions {
    int32_t frame_limit;       // stop after this many game frames; 0 or less = no limit
    double seconds_limit;      // stop after this many seconds of the frame loop; 0 or less = no limit
    int32_t status_interval;   // a status line every this many game frames; 0 or less = never
    const char* shot_folder;   // folder of the --shot screenshots; none = no --shot screenshots
    int32_t shot_frames[kMaxShotFrames];
    int32_t shot_count;
    int32_t debug_clear;
    int32_t self_test;
    int32_t skip_prim_flush;
    int32_t skip_text;
    int32_t debug_prims;
    int32_t debug_models;
    const char* movie_file;
};

extern const char* const kPortVersionText;  // "v0.1.0"

// The --help text, without the final newline.
const char* port_usage_text();

// Nonzero when --help, -h, -?, /? or --version was found and answered.
int port_handle_help_version(int argc, char** argv);
// Nonzero when --print-paths is present; hands --data-dir and --cache-dir to the folders.
int port_wants_print_paths(int argc, char** argv);
// The last --settings <path> (every argument but the last is tested), or null.
const char* port_settings_prescan(int argc, char** argv);

void port_register_settings();
void port_add_shot_frames(PortRunOptions* options, const char* text);
// Sets a setting from text with the command-line source; on failure prints the error
// on standard error and answers 0.
int port_set_option(const char* key, const char* text);
int port_set_option_int(const char* key, int value);

// Makes sure the three standard streams exist and standard output is unbuffered.
void console_attach();
// Whether standard error was usable at start.
int console_stderr_usable();
