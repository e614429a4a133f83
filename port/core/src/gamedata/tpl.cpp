#include "port/core/src/gamedata/tpl.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

using platform::load_be32;

constexpr size_t kPerImageArena = 80;

// The TPL structures as the archive translator reads them (raw mode: offsets
// are stored with the base added).
int64_t tpl_image_count(const void* host) { return static_cast<const TplPaletteHost*>(host)->count; }
int64_t tpl_clut_bytes(const void* host) { return int64_t(static_cast<const TplClutHost*>(host)->entries) * 2; }

const SblFieldDesc kImageFields[] = {
    {0x00, offsetof(TplImageHost, height), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "height..width", 0},
    {0x04, offsetof(TplImageHost, format), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "format", 0},
    {0x08, offsetof(TplImageHost, data), kSblPointer, 1, kSblRaw, 0, nullptr, nullptr, nullptr, "data", 0},
    {0x0C, offsetof(TplImageHost, wrap_s), kSblU32, 4, 0, 0, nullptr, nullptr, nullptr, "wrap_s..mag_filter", 0},
    {0x1C, offsetof(TplImageHost, lod_bias), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "lod_bias", 0},
    {0x20, offsetof(TplImageHost, edge_lod), kSblU8, 4, 0, 0, nullptr, nullptr, nullptr, "edge_lod..unpacked", 0},
};
const SblTypeDesc kTplImage = {"TplImage", 0x24, sizeof(TplImageHost), kImageFields, 6, nullptr};

const SblFieldDesc kClutFields[] = {
    {0x00, offsetof(TplClutHost, entries), kSblU16, 1, 0, 0, nullptr, nullptr, nullptr, "entries", 0},
    {0x02, offsetof(TplClutHost, unpacked), kSblU8, 2, 0, 0, nullptr, nullptr, nullptr, "unpacked..pad", 0},
    {0x04, offsetof(TplClutHost, format), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "format", 0},
    {0x08, offsetof(TplClutHost, data), kSblPointer, 1, kSblRaw, 0, nullptr, tpl_clut_bytes, nullptr, "data", 0},
};
const SblTypeDesc kTplClut = {"TplClut", 0xC, sizeof(TplClutHost), kClutFields, 4, nullptr};

const SblFieldDesc kDescriptorFields[] = {
    {0x00, offsetof(TplDescriptorHost, image), kSblPointer, 1, kSblStruct, 0, &kTplImage, nullptr, nullptr, "image", 0},
    {0x04, offsetof(TplDescriptorHost, clut), kSblPointer, 1, kSblStruct, 0, &kTplClut, nullptr, nullptr, "clut", 0},
};
const SblTypeDesc kTplDescriptor = {"TplDescriptor", 0x8, sizeof(TplDescriptorHost), kDescriptorFields, 2, nullptr};

const SblFieldDesc kPaletteFields[] = {
    {0x00, offsetof(TplPaletteHost, magic), kSblU32, 2, 0, 0, nullptr, nullptr, nullptr, "magic..count", 0},
    {0x08, offsetof(TplPaletteHost, descriptors), kSblPointer, 1, kSblArray, 0, &kTplDescriptor, tpl_image_count,
     nullptr, "descriptors", 0},
};
const SblTypeDesc kTplPalette = {"TplPalette", 0xC, sizeof(TplPaletteHost), kPaletteFields, 2, nullptr};

void conversion_failed(const char* why, size_t size, size_t arena_size) {
    std::printf("[tpl] conversion failed: %s (%zu bytes, arena %zu)\n", why, size, arena_size);
}

}  // namespace

size_t tpl_arena_size(const uint8_t* file, size_t size, uint32_t base) {
    if (file == nullptr || size < 20 || size > 0x7FFFFFF0) return 0;
    if (load_be32(file) != kTplMagic) return 0;
    const uint32_t count = load_be32(file + 4);
    if (count == 0 || count > kTplMaxImages) return 0;
    const uint32_t table = load_be32(file + 8) - base;
    if (table >= size || size < uint64_t{count} * 8 + table) return 0;
    return count * kPerImageArena + 16;
}

TplPaletteHost* tpl_convert(const uint8_t* file, size_t size, uint32_t base, void* arena, size_t arena_size) {
    if (tpl_arena_size(file, size, base) == 0) {
        std::printf("[tpl] not a TPL (bad magic, image count or descriptor table), %zu bytes\n", size);
        return nullptr;
    }
    if (arena == nullptr || (reinterpret_cast<uintptr_t>(arena) & 15) != 0) {
        std::printf("[tpl] the arena must be 16-byte aligned\n");
        return nullptr;
    }
    SblArchive* ctx = archive_open_raw(file, size, base, arena, arena_size);
    if (ctx == nullptr) return nullptr;
    auto* host = static_cast<TplPaletteHost*>(archive_translate(ctx, &kTplPalette, 0));
    const bool overflowed = archive_arena_overflowed(ctx) != 0;
    const bool converted = host == arena && host->descriptors != nullptr;
    archive_close(ctx);
    if (overflowed || !converted) {
        conversion_failed(overflowed ? "the arena is too small" : "the descriptor table did not convert", size,
                          arena_size);
        return nullptr;
    }
    const uint8_t* end = file + size;
    for (uint32_t i = 0; i < host->count; ++i) {
        TplImageHost* image = host->descriptors[i].image;
        if (image != nullptr) {
            if (image->data == nullptr || image->data < file || image->data >= end) {
                std::printf("[tpl] image %u of %zu bytes has its data outside the file\n", i, size);
                return nullptr;
            }
            image->unpacked = 1;
        }
        TplClutHost* clut = host->descriptors[i].clut;
        if (clut != nullptr) {
            if (clut->data == nullptr || clut->data < file || clut->data >= end) {
                std::printf("[tpl] palette %u of %zu bytes has its data outside the file\n", i, size);
                return nullptr;
            }
            clut->unpacked = 1;
        }
    }
    return host;
}
