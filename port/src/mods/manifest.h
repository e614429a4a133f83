#pragma once
// The game manifest: which game is running (the program, the disc, the 17
// main.dol tables, the loaded mods with their files, the settings that change
// how the game behaves), built on a thread of its own, written as text with a
// closing SHA-256 and parsed back from peers and replays.
//
// Threads: the build writes only the build state's manifest, on "manifest"; the
// main thread reads it once a poll says done. Text and parse calls: any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/mods/hash_cache.h"
#include "port/src/mods/mod_set.h"

constexpr int32_t kManifestFormat = 1;
constexpr int32_t kManifestTablesMax = 24;
constexpr int32_t kManifestModsMax = 128;
constexpr int32_t kManifestSettingsMax = 32;
constexpr int32_t kManifestFilesMax = 100000;
constexpr size_t kManifestTextMax = 4194304;
constexpr size_t kManifestFirstCapacity = 4096;
constexpr int32_t kManifestDolTables = 17;

struct ManifestFile {
    std::string path;   // whole, as the folder walk found it: a report names the file that differs
    uint64_t size;
    char sha256[65];
};

struct ManifestTable {
    char name[24];
    char sha256[65];
    DolTableOrigin origin;
};

struct ManifestMod {
    char folder[96];
    char name[96];
    char version[32];
    char digest[65];
    int32_t file_count;
    uint64_t total_size;
    std::vector<ManifestFile>* files;   // owned; null when the file list is not known
};

struct ManifestSetting {
    char key[40];
    char label[64];
    char value[96];
};

struct GameManifest {
    int32_t format;
    char version[64];
    char program_sha256[65];
    char platform[16];
    char disc_sha256[65];
    uint64_t disc_size;
    int32_t disc_retail;
    int32_t table_count;
    ManifestTable tables[kManifestTablesMax];
    int32_t mods_enabled;
    int32_t mod_count;
    ManifestMod mods[kManifestModsMax];
    int32_t setting_count;
    ManifestSetting settings[kManifestSettingsMax];
};

struct ManifestInputs {
    const char* version;        // none: "v0.1.0"
    const char* program_path;   // none: the running program's own file
    const char* disc_path;      // none: no disc
    const uint8_t* dol;
    size_t dol_size;
    const ModInfoRow* mods;
    int32_t mod_count;
    int32_t mods_enabled;
    const char* cache_path;     // none: no cache
};

enum ManifestState : int32_t { kManifestIdle = 0, kManifestRunning = 1, kManifestDone = 2, kManifestFailed = 3 };

void manifest_build_start();
int manifest_build_poll(const GameManifest** manifest, float* progress, char* text, size_t text_size);
void manifest_build_wait();
// The progress (0, 0.9 once the disc is hashed, 1) is stored as the build goes, for a poll on
// another thread.
int manifest_build(const ManifestInputs& inputs, GameManifest* manifest, HashStats* stats,
                   std::atomic<float>* progress);
// Copies a text into a field: bytes of 32 and below and 127 become spaces, cut to the field.
void manifest_put_text(char* out, size_t size, const char* text);
// The same for a text of any length.
std::string manifest_clean_text(const std::string& text);
void manifest_add_setting(GameManifest* manifest, const char* key, const char* label, const char* value);
void manifest_behaviour_settings(GameManifest* manifest);
void manifest_copy(GameManifest* destination, const GameManifest& source);
void manifest_free_files(GameManifest* manifest);
// The text (the caller frees it with free), or null when memory ran out.
char* manifest_to_text(const GameManifest& manifest, bool with_files, size_t* length);
int manifest_parse(const char* text, size_t length, GameManifest* manifest, char* error, size_t error_size);

// A manifest on the heap that owns its mods' file lists.
struct ManifestDelete {
    void operator()(GameManifest* manifest) const;
};
using ManifestPtr = std::unique_ptr<GameManifest, ManifestDelete>;
// An empty manifest, or null when memory ran out.
ManifestPtr manifest_new();
