#pragma once
// The folders the program writes under: portable (the executable's folder), a data
// folder (--data-dir, PORT_DATA_DIR) or the per-user folder. Main thread only.
// Every folder text ends in a separator, except an empty text and the crash folder.
// Texts are kept whole, at any length.
#include <cstddef>

#include "port/src/system/text_wrap.h"

enum PathsMode : int { kPathsPortable = 0, kPathsDataDir = 1, kPathsPerUser = 2 };

void paths_set_data_dir(const char* text);
void paths_set_cache_dir(const char* text);
// Decides the mode and the root; null arguments take the executable's folder and
// paths_data_dir_setting.
void paths_decide(const char* program_folder, const char* data_folder);
// The folder rule: portable when the executable's folder can be written or already
// holds the settings file, else the per-user folder.
bool paths_choose_portable(bool writable, bool holds_settings);
const char* paths_data_dir_setting();
// Prepares the folders; 0 when the data folder cannot be made or written, error then
// saying so with the folder marked.
int paths_init(PathText* error);
// Whether every folder given or decided fits the longest path the system opens (they
// are kept whole, never cut); false with one sentence naming the folder and its length.
// Makes nothing, so the folder report and the tool modes ask it too.
bool paths_folders_fit(PathText* error);

int paths_mode();
const char* paths_mode_name();
bool paths_is_portable();
const char* paths_program_folder();
const char* paths_root();
const char* paths_writable_root();
const char* paths_per_user_folder();
const char* paths_user_folder();
bool paths_per_user_default();
bool paths_cache_dir_given();
const char* paths_cache_folder();
const char* paths_default_cache_folder();
const char* paths_crash_folder();
bool path_has_trailing_separator(const char* text);
bool paths_write_test(const char* folder);

// Forgets every decision and override, for tests that decide several times.
void paths_reset();
