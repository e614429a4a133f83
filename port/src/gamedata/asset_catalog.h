#pragma once
// The catalogue of the disc's record archives (MRG files: plain concatenations
// of records) and of the kinds of loose files the game reads, for the mod
// manager and the self-tests: where each record starts, how much room it has,
// what the game does with a file, and whether a replacement model archive or
// TPL would be accepted. Built once on first use; main thread only.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kAssetCatalogBuilt = 120;
constexpr uint32_t kAssetCatalogAdded = 8;
constexpr uint32_t kAssetCatalogMax = 128;
constexpr size_t kAssetPathChars = 64;
constexpr size_t kAssetVerdictChars = 320;

enum AssetCatalogKind : uint32_t {
    kAssetSound = 0,
    kAssetModelArchive = 1,
    kAssetTexture = 2,
};

struct AssetCatalogEntry {
    const char* path;
    uint32_t stride;           // every record has this size; 0: the offset table is used
    const uint32_t* offsets;   // count + 1 entries, record i = [t[i], t[i + 1])
    uint32_t count;            // records on the disc
    uint32_t room;             // records the game can address
    uint32_t kind;
    const char* description;
    const char* reader;
};

struct AssetCheckVerdict {
    uint32_t ok;
    uint32_t warned;
    char text[kAssetVerdictChars];
    uint32_t structs;
    uint32_t depth;
};

struct DiscFileKind {
    const char* pattern;
    uint32_t room;             // the game's buffer size; 0: any size
    uint32_t converted_size;   // the only size whose byte order is converted; 0: none
    uint32_t code;             // 1: code modules, which mods cannot replace
    const char* description;
    const char* reader;
};

uint32_t asset_catalog_count();
const AssetCatalogEntry* asset_catalog_get(uint32_t i);
const AssetCatalogEntry* asset_catalog_find(const char* path);
int32_t asset_catalog_member(const AssetCatalogEntry* entry, uint32_t i, uint32_t* offset, uint32_t* size);
uint64_t asset_catalog_file_size(const AssetCatalogEntry* entry);
int32_t asset_catalog_add(const AssetCatalogEntry* entry);
void asset_catalog_reset_added();

size_t asset_path_normalize(const char* path, char* out, size_t size);
int32_t asset_glob_match(const char* pattern, const char* text);
const DiscFileKind* asset_disc_file_kind(const char* path);
uint32_t asset_disc_kind_count();
const DiscFileKind* asset_disc_kind_get(uint32_t i);

void asset_check_model_archive(const uint8_t* data, size_t size, size_t room, AssetCheckVerdict* verdict);
void asset_check_tpl(const uint8_t* data, size_t size, size_t room, AssetCheckVerdict* verdict);
