#pragma once
// The graphics, display and window settings' registration, and the --settings-script
// list of timed settings changes. Main thread only.
#include <cstddef>

void display_register_settings();

// "FRAME:key=value,..."; 0 on success, -1 with one sentence in error.
int settings_script_parse(const char* text, char* error, size_t error_size);
// Applies every item due at game frame n. Script values hold for the run only, like
// the command line's: a test script never rewrites the player's settings file.
void settings_script_frame(int n);
