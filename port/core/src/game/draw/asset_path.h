#pragma once
// The texture bank: every 2D texture the game draws is a TPL held in a list of
// assets keyed by kind and sub id, read from a member of one of the texture MRG
// archives and converted into a host arena when the read completes; pictures of
// monsters added by mods come through a 64-entry cache; the font comes from the
// disc's main.dol. Main thread only; reads complete inside the DVD pump.
#include <cstddef>
#include <cstdint>

struct DvdRequest;
struct TplPalette;

enum AssetKind : uint8_t {
    kAssetSystem = 0,
    kAssetPicture = 1,
    kAssetMinimap = 2,
    kAssetEvent = 3,
    kAssetEffect = 4,
    kAssetGeneral = 5,
    kAssetBase = 6,
    kAssetNone = 7,
    kAssetFont = 8,
};

inline constexpr uint32_t kAssetNameChars = 136;
inline constexpr uint8_t kAssetOwnsBuffer = 1u << 0;
inline constexpr int32_t kPictureCacheEntries = 64;
// A sub number that matches any record of its category.
inline constexpr int32_t kAssetAnySub = 255;
inline constexpr uint32_t kPictureBytes = 4672;
inline constexpr uint32_t kIconBytes = 6208;

struct AssetRecord {
    char name[kAssetNameChars];
    void* tpl;  // the host TPL, the loading marker, or NULL
    uint8_t kind;
    int16_t sub;
    uint8_t flags;
    AssetRecord* next;
};

int asset_load(int32_t kind, int32_t sub, int32_t id);
int asset_host_load(int32_t kind, int32_t sub, int32_t id);
int asset_request(int32_t kind, int32_t sub, const char* path, void* destination, int32_t size, int32_t offset);
void asset_read_done(DvdRequest* request, int32_t ok);
AssetRecord* asset_find(int32_t kind, int32_t sub);
AssetRecord* asset_get_ready(int32_t kind, int32_t sub);
const void* asset_get_image(int32_t kind, int32_t sub, int32_t i);
const void* asset_get(int32_t kind, int32_t sub, int32_t i);
int asset_register(int32_t kind, int32_t sub, const char* name, void* tpl);
int asset_register_font(int32_t kind, int32_t sub, const char* name, void* tpl);
int asset_release(int32_t kind, int32_t sub);
int asset_preload_pictures(int32_t flag, void* buffer);
void asset_pictures_done(DvdRequest* request, int32_t ok);
void asset_cache_stats(int32_t* loads, int32_t* live);
TplPalette* asset_font_tpl();
const uint8_t* asset_font_source();
void* game_memset(void* buffer, int32_t value, size_t length);
// Whether a record's TPL is still being read.
bool asset_is_loading(const AssetRecord* record);
// The picture index of a card number by the retail rules (the remap of cards 882
// to 892, the blank picture 187 for 10000 and 0xFFFF); -1 for no picture.
int32_t asset_picture_index(int32_t card);
// Forgets the list, the host buffers and the cache without freeing (tests).
void asset_bank_forget();
