#pragma once
// The command line's pre-passes, the usage text and the helpers the option loop
// shares with the folder report. Main thread only.
#include <cstddef>

struct PortRunOptions;

extern const char* const kPortVersionText;  // "v0.1.0"
constexpr size_t kOptionErrorBytes = 200;  // a refused option's sentence

// The --help text, without the final newline.
const char* port_usage_text();

// Nonzero when --help, -h, -?, /? or --version was found and answered.
int port_handle_help_version(int argc, char** argv);
// Nonzero when --print-paths is present; hands --data-dir and --cache-dir to the folders.
int port_wants_print_paths(int argc, char** argv);
// The last --settings <path> (every argument but the last is tested), or null.
const char* port_settings_prescan(int argc, char** argv);

void port_register_settings();
// Adds the comma-separated frame numbers of --shot, 32 frames in all at most. False,
// with one sentence in error and nothing added, for any other text, a number that
// does not fit a frame or a list that would grow past 32.
bool port_add_shot_frames(PortRunOptions* options, const char* text, char* error, size_t error_size);
// Sets a setting from text with the command-line source; on failure prints the error
// on standard error and answers 0.
int port_set_option(const char* key, const char* text);
int port_set_option_int(const char* key, int value);
// As port_set_option for an option that stands for a setting (--aspect for
// display.aspect): the refusal names the option, not the key.
int port_set_option_as(const char* option, const char* key, const char* text);
