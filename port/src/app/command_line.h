#pragma once
// The command line's pre-passes, the usage text and the helpers the option loop
// shares with the folder report. Main thread only.

struct PortRunOptions;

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
// Adds the comma-separated frame numbers of --shot, up to the first place without a
// number or 32 frames in all; false for a number that does not fit a frame.
bool port_add_shot_frames(PortRunOptions* options, const char* text);
// Sets a setting from text with the command-line source; on failure prints the error
// on standard error and answers 0.
int port_set_option(const char* key, const char* text);
int port_set_option_int(const char* key, int value);
