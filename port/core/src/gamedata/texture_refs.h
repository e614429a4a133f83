#pragma once
// Texture references: a model archive made for a mod may leave an image's
// pixels as zeros and name, in its `texture_refs` table, an image of a scenery
// piece of the disc ("local:<stage>:<piece>" or "battle:<arena>:<piece>") whose
// pixels fill it when the archive is loaded. Works on the big-endian bytes.
// Main thread only (the scenery piece cache is a plain global).
#include <cstddef>
#include <cstdint>

constexpr int32_t kTexRefMax = 64;
constexpr int32_t kTexRefSourceChars = 47;
constexpr int32_t kTexArcMaxImages = 4096;
constexpr int32_t kSceneryCacheEntries = 6;
constexpr size_t kSceneryMessageBytes = 220;

struct TexImageInfo {
    uint32_t desc_offset;
    uint32_t pixel_offset;
    uint32_t pixel_bytes;
    uint16_t width;
    uint16_t height;
    uint32_t format;
    uint32_t mipmap;
    float max_lod;
};

struct TexRefSlot {
    TexImageInfo slot;
    char source[kTexRefSourceChars + 1];
    uint32_t image;
};

struct SceneryCacheEntry {
    char source[kTexRefSourceChars + 1];
    uint8_t* bytes;
    uint32_t size;
};

int32_t texref_fill(uint8_t* bytes, size_t size, const char* label, char* message, size_t message_size);
int32_t texref_check(const uint8_t* bytes, size_t size, uint32_t* count, char* message, size_t message_size);
int32_t texarc_image_count(const uint8_t* bytes, size_t size);
int32_t texarc_image_info(const uint8_t* bytes, size_t size, uint32_t image, TexImageInfo* info, char* message,
                          size_t message_size);
const SceneryCacheEntry* scenery_piece_read(const char* source, char* message);
void scenery_cache_clear();
// GX texture format names as the messages print them.
const char* texref_format_name(uint32_t format);
