#pragma once
// The mod catalogue: one scan of the mods folder, one record per mod folder with
// what its mod.ini says, its requires list resolved against the other mods, its
// accepted replacement files and every message the scan produced for it. A scan
// only reads files: nothing in a mod is ever run. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_files.h"
#include "port/src/system/os_services.h"
#include "port/src/system/text_wrap.h"

constexpr int32_t kModsMax = 128;
constexpr size_t kModFolderNameMax = 95;
constexpr size_t kModNameMax = 95;
constexpr size_t kModAuthorMax = 63;
constexpr size_t kModVersionMax = 31;
constexpr size_t kModDescriptionMax = 255;
constexpr int32_t kModMessagesStored = 64;
constexpr size_t kModMessageMax = 479;
// A stored message whole: its words and the one path it may name, even one past what the system opens.
constexpr size_t kModMessageBytes = kModMessageMax + 2 * (kOsPathMax + 1);
constexpr int32_t kModRequiresMax = 16;
constexpr size_t kModIniBytes = 65536;

enum ModSeverity : int32_t { kModNote = 0, kModWarning = 1, kModRefused = 2 };

struct ModScanMessage {
    int32_t severity = kModNote;
    std::string text;
    std::vector<TextSpan> paths;  // where text names a file or folder (names may hold blanks)
};

struct ModRecord {
    std::string folder_name;
    std::string folder_path;
    std::string name;
    std::string author;
    std::string version;
    std::string description;
    std::vector<ModFileEntry> files;
    std::vector<ModScanMessage> messages;   // the first 64
    int32_t whole_files = 0;
    int32_t records = 0;
    int32_t refused = 0;
    int32_t warnings = 0;
    std::unique_ptr<ModDataFolder> data;    // its data folder read, or null
    int32_t table_edits = 0;
    int32_t text_edits = 0;
    std::vector<std::string> requires_list;
    std::vector<int32_t> requires_index;    // catalogue index, -1 when the entry cannot be used
    std::string requires_missing;           // "the mod requires "x", which is not installed", or empty
    std::vector<std::string> requires_unread;  // mods named by requires lines past mod.ini's limit
    int32_t requires_unread_line = 0;       // the first such line
    bool ini_cut = false;                   // mod.ini is past its limit: lines after it are not read
    uint8_t arena_provider[kArenaIdCount] = {};  // per arena: 0, or the requires entry (from 1) giving it
};

struct ModCatalog {
    std::string folder;
    std::vector<ModRecord> mods;            // sorted by folder name
    int32_t scan_number = 0;
};

struct ModInfo {
    char folder[96];
    char name[96];
    char author[64];
    char version[32];
    char description[256];
    char folder_path[kOsPathMax + 1];   // whole: a mods folder may lie deep
    int32_t enabled;
    int32_t whole_files;
    int32_t records;
    int32_t table_edits;    // of an enabled mod: those the set uses
    int32_t text_edits;
    int32_t unused_edits;   // of an enabled mod: its edits the set does not use (replaced, left out)
    int32_t refused;
    int32_t warnings;
    int32_t winning_changes;
    int32_t message_count;
    char requires_text[256];
};

ModCatalog* mods_scan(const char* folder);
void mods_catalog_free(ModCatalog* catalog);
int32_t mods_catalog_count(const ModCatalog* catalog);
int mods_catalog_get(const ModCatalog* catalog, int32_t n, ModInfo* out);
int mods_catalog_message(const ModCatalog* catalog, int32_t n, int32_t m, int32_t* severity, char* text,
                         size_t text_size);
// The paths of message m of mod n, as offsets into its text; null when there is no such message.
const std::vector<TextSpan>* mods_catalog_message_paths(const ModCatalog* catalog, int32_t n, int32_t m);
[[gnu::format(printf, 3, 4)]] void mod_scan_message(ModRecord* mod, int32_t severity, const char* format, ...);
// A message that names files or folders, its paths marked and kept whole (its words are cut to kModMessageMax).
void mod_scan_message_path(ModRecord* mod, int32_t severity, const PathText& text);
// A message about the mod's file files/<rel>: "files/<rel>: <format>", the path marked.
[[gnu::format(printf, 4, 5)]] void mod_file_message(ModRecord* mod, int32_t severity, const char* rel,
                                                    const char* format, ...);
// The refusal of a file of the mod at a path longer than the system opens, the path named whole.
void mod_path_too_long(ModRecord* mod, const std::string& path);
void mod_ini_read(ModRecord* mod, const char* path);
void mod_info_fill(const ModRecord& mod, ModInfo* out);

// ASCII case-insensitive order and equality of folder names.
int mods_name_compare(const std::string& a, const std::string& b);
bool mods_name_equal(const std::string& a, const std::string& b);
// The note of an entry of `mod` that uses what the mod `owner` adds (`what`: "arena 20") while
// the mod does not require it: the line to add, or where its unread requires line stands.
std::string mods_require_hint(const ModRecord& mod, const std::string& owner, const std::string& what);
// Cuts a text to at most `max` bytes, between two characters.
std::string mods_cut(std::string text, size_t max);
