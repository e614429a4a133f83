#pragma once
// Installing a mod set: its whole files become overlay files of the disc layer,
// its record overrides are copied into every read of the archives they change,
// and archive lengths grow to their last appended record. Installing none puts
// the game back on the disc's own files.
//
// Threads: mods_install and the summary on the main thread; the overlay
// callbacks and the read hooks on the disc worker as well. A set is held by the
// install slot while installed, by each hook call while it runs and by each
// stream opened on one of its files; the last of them to let go frees it, so
// reinstalling in a long run keeps no old sets.
#include <cstddef>
#include <cstdint>

struct ModCatalog;
struct ModSet;

constexpr int32_t kModsReadFailuresReported = 8;

// Installs the set (none: the disc's own files and data) and holds it; the caller keeps
// its own hold.
void mods_install(ModSet* set);
void mods_overlay_callbacks_install();
// Main thread: the installed set, valid until the next install.
const ModSet* mods_installed_set();
// Counts the installs of the run: a cache of what the installed set gave compares this,
// as a freed set's address may come back for another.
uint32_t mods_install_generation();
// The installed set when it loads the same mods in the same order from the same scan as
// the given one, or null: installing it again keeps no second copy.
ModSet* mods_installed_set_like(const ModSet* set);

// Hooks of the game's DVD layer.
int mods_have_file_overrides();
int64_t mods_file_length(const char* path, int64_t length);
int32_t mods_patch_read(const char* path, int64_t offset, void* buffer, int64_t length);

// Lookups for the asset loader and tests.
int64_t mods_file_override_size(const char* path);
int64_t mods_read_file_override(const char* path, void* buffer, uint64_t capacity);
// Main thread: the folder name lives as long as the installed set.
const char* mods_record_override_owner(const char* path, uint32_t record);

// A disc path that an installed mod serves whole from a file of its own.
struct ModServedFile {
    const char* mod_name;  // as the Mods page names the mod
    const char* source;    // the file on the host
    int open_error;        // why its last open failed (an errno value); 0 when it opened, or before it was opened
    bool disc_has;         // the disc has a file of its own there, which turning the mod off serves
};
// Main thread: the mod whose file serves the disc path (any spelling); false when the disc serves
// it, or a mod's bytes held in memory do. The texts live as long as the installed set.
bool mods_served_file(const char* path, ModServedFile* out);
// Main thread: the mod (named as the Mods page names it) whose file served the disc path until
// a set without it was installed, while no installed mod serves it; null when none did.
const char* mods_file_given_by_mod_off(const char* path);
// The words for an open error of a mod's file.
const char* mods_open_error_text(int error);

// Overlay files opened, record patches applied, bytes patched, archive lengths grown.
void mods_get_stats(uint32_t out[4]);

void mods_install_summary(const ModSet* set, const ModCatalog* catalog);
