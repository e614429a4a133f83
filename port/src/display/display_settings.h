#pragma once
// The graphics, display and window settings' registration, and the --settings-script
// list of timed settings changes. Main thread only.
#include <cstddef>

void display_register_settings();

// "FRAME:key=value,..." of registered settings and values they read; 0 on success,
// -1 with one sentence in error.
int settings_script_parse(const char* text, char* error, size_t error_size);
// Applies every item due at game frame n, as the program's own change (as if made in
// the menu): it is saved with the settings file like one.
void settings_script_frame(int n);
