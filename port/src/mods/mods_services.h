#pragma once
// The mods at start-up and shutdown, and the services of the menu's Mods page:
// the mods in the order the settings would load them, turning one on or off,
// moving it, the pending conflicts, whether the settings differ from what is
// installed, applying them now and rescanning the folder. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_set.h"

constexpr size_t kModsApplyTextBytes = 300;
// "file:///" and every byte of a path the system opens as %XX: a cut URL would open another folder.
constexpr size_t kModsUrlMax = 8 + 3 * kOsPathMax;

// Start-up: the game data tables read and installed once, the overlay callbacks
// given, then (unless self_test) the mods folder scanned and the set installed.
void mods_init(bool self_test);
void mods_shutdown();

// 1 when a set was installed; 0 when the change was refused (the reason in text).
int mods_load(char* text, size_t text_size);
int mods_apply(char* text, size_t text_size);

int32_t mods_count();
int mods_get_info(int32_t n, ModInfo* out);
// Message m of mod n; paths (when given) gets where its text names files or folders.
int mods_get_message(int32_t n, int32_t m, int32_t* severity, char* text, size_t text_size,
                     std::vector<TextSpan>* paths = nullptr);
void mods_set_enabled(int32_t n, bool on);
void mods_move(int32_t n, int32_t offset);
void mods_reset_order();
int mods_pending_conflict(int32_t n, char* text, size_t text_size);
int mods_changed();
int mods_installed_counts(ModCounts* out);
void mods_rescan();
int mods_off_for_run();
// Whether mods are switched on (mods.enabled, --no-mods, PORT_MODS=0).
bool mods_on();
int mods_open_folder();

// The file:// address of a folder as the file manager is asked to open it.
void mods_folder_url(const char* final_path, char* out, size_t size);
// The value written into mods.order or mods.disabled: names joined by '|', cut
// at a whole name to 1,023 characters (false when names were left out).
bool mods_join_names(const char* const* names, int32_t count, char* out, size_t size);
