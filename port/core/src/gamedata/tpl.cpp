/*
 * Turns a big-endian TPL into host structures inside the caller's arena, while pixels and palettes
 * stay in the file. The conversion first runs the same check that sizes the arena, then has the
 * archive translator build the palette record from offset 0. The raw archive is open just for that
 * step. Afterwards the start of each image's and palette's data is checked against the file, and a
 * failure at any step returns null.
 */
#include "port/core/src/gamedata/tpl.h"

#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"

namespace {

using platform::load_be32;

constexpr size_t kPerImageArena = 80;

void conversion_failed(const char* why, size_t size, size_t arena_size) {
    std::printf("[tpl] conversion failed: %s (%zu bytes, arena %zu)\n", why, size, arena_size);
}

}  // namespace

size_t tpl_arena_size(const uint8_t* file, size_t size, uint32_t base) {
    if (file == nullptr || size < 20 || size > 0x7FFFFFF0) return 0;
    if (load_be32(file) != kTplMagic) return 0;
    const uint32_t count = load_be32(file + 4);
    if (count == 0 || count > kTplMaxImages) return 0;
    // An offset below base wraps round as unsigned: 12 with a base of 32 gives 0xFFFFFFEC, which
    // the range check refuses.
    const uint32_t table = load_be32(file + 8) - base;
    // Each table entry takes 8 bytes, so 3 images with the table at 12 need a file of at least 36
    // bytes.
    if (table >= size || size < uint64_t{count} * 8 + table) return 0;
    // One image gives 96 bytes, so 0 stays free to mean an unusable file.
    return count * kPerImageArena + 16;
}

TplPalette* tpl_convert(const uint8_t* file, size_t size, uint32_t base, void* arena, size_t arena_size) {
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
    auto* host = static_cast<TplPalette*>(archive_translate(ctx, &kTplPalette, 0));
    // Has to be asked while the archive is still open. The palette record is expected at the very
    // start of the arena.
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
        TplImage* image = host->descriptors[i].image;
        if (image != nullptr) {
            if (image->data == nullptr || image->data < file || image->data >= end) {
                std::printf("[tpl] image %u of %zu bytes has its data outside the file\n", i, size);
                return nullptr;
            }
            image->unpacked = 1;
        }
        TplClut* clut = host->descriptors[i].clut;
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
