#pragma once
// Installing a mod set: its whole files become overlay files of the disc layer,
// its record overrides are copied into every read of the archives they change,
// and archive lengths grow to their last appended record. Installing none puts
// the game back on the disc's own files.
//
// Threads: mods_install and the summary on the main thread; the overlay
// callbacks and the read hooks on the disc worker as well. The installed set is
// published with an atomic store and never freed, so a reader that still holds
// an earlier set reads valid records.
#include <cstddef>
#include <cstdint>

struct ModCatalog;
struct ModSet;

constexpr int32_t kModsEarlierSetsMax = 64;
constexpr int32_t kModsReadFailuresReported = 8;

void mods_install(ModSet* set);
void mods_overlay_callbacks_install();
const ModSet* mods_installed_set();
// A set installed before (the one in force included) that loads the same mods in the same
// order from the same scan, or null: installing it again keeps no second copy.
ModSet* mods_held_set_like(const ModSet* set);

// Hooks of the game's DVD layer.
int mods_have_file_overrides();
int64_t mods_file_length(const char* path, int64_t length);
int32_t mods_patch_read(const char* path, int64_t offset, void* buffer, int64_t length);

// Lookups for the asset loader and tests.
int64_t mods_file_override_size(const char* path);
int64_t mods_read_file_override(const char* path, void* buffer, uint64_t capacity);
const char* mods_record_override_owner(const char* path, uint32_t record);

// Overlay files opened, record patches applied, bytes patched, archive lengths grown.
void mods_get_stats(uint32_t out[4]);

void mods_install_summary(const ModSet* set, const ModCatalog* catalog);
