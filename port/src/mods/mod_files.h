#pragma once
// A mod's files/ folder: it mirrors the disc. A file replaces the disc file of
// its path whole; a folder named like a disc archive holds record files named by
// their decimal record number. Every file is checked against what the game can
// load before it is listed. Main thread only (the scan).
#include <cstddef>
#include <cstdint>
#include <string>

struct AssetCatalogEntry;
struct ModRecord;

constexpr int32_t kModFilesMax = 20000;
constexpr int32_t kModFolderDepthMax = 12;
constexpr size_t kModDiscPathMax = 159;
constexpr uint64_t kModFileSizeLimit = 2147483648ull;   // 2 GiB: the game's reads take signed 32-bit lengths
constexpr uint64_t kModArchiveCheckLimit = 67108864ull;

struct ModFileEntry {
    std::string host_path;
    std::string relative_name;   // below files/, as found on disk
    std::string disc_path;       // normalised; the archive's path for a record
    uint64_t size = 0;
    const AssetCatalogEntry* archive = nullptr;   // a record's archive, null for a whole file
    uint32_t record = 0;
    uint32_t record_offset = 0;
    uint32_t record_room = 0;
    uint64_t arena_mask = 0;
    std::string root;            // final path of files/: the file must still lie inside it when opened
};

struct ModFilesWalk {
    ModRecord* mod = nullptr;
    std::string prefix;          // files/ with a "/" appended: cut off to give relative names
    std::string final_root;      // final path of files/
    int32_t seen = 0;
    bool limit_reported = false;
    int32_t depth = 0;
    bool entry_is_link = true;   // the kind of the entry being checked, as the listing gave it
};

void mod_files_walk(ModFilesWalk* walk, const char* folder);
void mod_file_check(ModFilesWalk* walk, const char* host_path, uint64_t size);
int mod_path_allowed(const char* relative);
// Checks every record of a whole replacement archive, given the file's bytes.
int mod_archive_check(const uint8_t* data, size_t size, const AssetCatalogEntry* archive, char* text,
                      size_t text_size);
int mod_file_content_check(const char* root, const char* disc_path, const char* host_path, uint64_t size,
                           char* text, size_t text_size);
// Reads a mod file whole, refusing it when the opened file lies outside root or its
// size is no longer `size`. False when it cannot be read as scanned.
bool mod_file_load(const char* root, const char* host_path, uint64_t size, std::string& bytes);
