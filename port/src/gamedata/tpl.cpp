/*
 * Turns a big-endian TPL texture file into host-order structures placed in an arena the caller
 * owns. The caller gets a byte count from tpl_arena_size, supplies a 16-byte aligned block of at
 * least that size, and passes it to tpl_convert, which runs the same size check again before it
 * writes. Stored offsets become pointers once the base is subtracted. Pixel and palette data are
 * not copied, so the file bytes must outlive the result. A failed conversion prints its reason and
 * returns null.
 */
#include "port/src/gamedata/tpl.h"

#include <cstdio>
#include <cstring>

#include "platform/core/byte_order.h"

namespace {

using platform::load_be16;
using platform::load_be32;

// Record lengths as stored in the file; the host structures hold pointers and need not match them.
constexpr size_t kImageBytes = 36;
constexpr size_t kClutBytes = 12;
// Arena share of one table entry: its descriptor, image header and palette header, rounding
// included.
constexpr size_t kPerImageArena = 80;

// Bump allocation in the caller's arena, 16-byte steps.
struct Arena {
    uint8_t* base;
    size_t size;
    size_t used;
    bool overflowed;
    void* take(size_t bytes) {
        // A request for 20 bytes takes 32; one for 32 stays 32.
        const size_t rounded = (bytes + 15) & ~size_t{15};
        // used never exceeds size, so this subtraction cannot wrap, whereas used + rounded could.
        if (rounded > size - used) {
            overflowed = true;
            return nullptr;
        }
        void* p = base + used;
        // Zeroing matters: a descriptor without an image or palette keeps null pointers because
        // nothing else writes them.
        std::memset(p, 0, rounded);
        used += rounded;
        return p;
    }
};

// The file offset of a record of the given length, or SIZE_MAX outside the file.
size_t record_at(uint32_t offset, uint32_t base, size_t size, size_t length) {
    // An offset just below the base wraps to a huge value and fails the next test: 0x0FF0 with
    // base 0x1000 gives 0xFFFFFFF0.
    const uint32_t relative = offset - base;
    // In a 100-byte file a 36-byte record fits at 64 but not at 65.
    if (relative >= size || size - relative < length) return SIZE_MAX;
    return relative;
}

void conversion_failed(const char* why, size_t size, size_t arena_size) {
    std::printf("[tpl] conversion failed: %s (%zu bytes, arena %zu)\n", why, size, arena_size);
}

}  // namespace

// Returns 0 for anything that is not a usable TPL, so the result doubles as the validity test in
// tpl_convert.
size_t tpl_arena_size(const uint8_t* file, size_t size, uint32_t base) {
    if (file == nullptr || size < 20 || size > 0x7FFFFFF0) return 0;
    if (load_be32(file) != kTplMagic) return 0;
    const uint32_t count = load_be32(file + 4);
    if (count == 0 || count > kTplMaxImages) return 0;
    const uint32_t table = load_be32(file + 8) - base;
    // Each table entry is 8 bytes, an image offset and a palette offset.
    if (table >= size || size < uint64_t{count} * 8 + table) return 0;
    // Three images give 3 * 80 + 16 = 256 bytes; the last 16 are for the single header.
    return count * kPerImageArena + 16;
}

TplPaletteHost* tpl_convert(const uint8_t* file, size_t size, uint32_t base, void* arena_bytes, size_t arena_size) {
    if (tpl_arena_size(file, size, base) == 0) {
        std::printf("[tpl] not a TPL (bad magic, image count or descriptor table), %zu bytes\n", size);
        return nullptr;
    }
    // take() only keeps its steps to multiples of 16, so the blocks are aligned only if the base
    // is.
    if (arena_bytes == nullptr || (reinterpret_cast<uintptr_t>(arena_bytes) & 15) != 0) {
        std::printf("[tpl] the arena must be 16-byte aligned\n");
        return nullptr;
    }
    Arena arena{static_cast<uint8_t*>(arena_bytes), arena_size, 0, false};
    const uint32_t count = load_be32(file + 4);
    const size_t table = load_be32(file + 8) - base;
    auto* header = static_cast<TplPaletteHost*>(arena.take(sizeof(TplPaletteHost)));
    auto* descriptors = static_cast<TplDescriptorHost*>(arena.take(sizeof(TplDescriptorHost) * count));
    if (header == nullptr || descriptors == nullptr) {
        conversion_failed("the arena is too small", size, arena_size);
        return nullptr;
    }
    header->magic = kTplMagic;
    header->count = count;
    header->descriptors = descriptors;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* d = file + table + 8 * i;
        const uint32_t image_offset = load_be32(d);
        const uint32_t clut_offset = load_be32(d + 4);
        // A zero offset means the entry has no image; the palette below is handled the same way
        // and independently.
        if (image_offset != 0) {
            const size_t at = record_at(image_offset, base, size, kImageBytes);
            if (at == SIZE_MAX) {
                conversion_failed("the descriptor table did not convert", size, arena_size);
                return nullptr;
            }
            auto* image = static_cast<TplImageHost*>(arena.take(sizeof(TplImageHost)));
            if (image == nullptr) {
                conversion_failed("the arena is too small", size, arena_size);
                return nullptr;
            }
            const uint8_t* s = file + at;
            image->height = load_be16(s);
            image->width = load_be16(s + 2);
            image->format = load_be32(s + 4);
            const uint32_t data = load_be32(s + 8) - base;
            image->wrap_s = load_be32(s + 12);
            image->wrap_t = load_be32(s + 16);
            image->min_filter = load_be32(s + 20);
            image->mag_filter = load_be32(s + 24);
            image->lod_bias = platform::load_be_f32(s + 28);
            image->edge_lod = s[32];
            image->min_lod = s[33];
            image->max_lod = s[34];
            if (data >= size) {
                std::printf("[tpl] image %u of %zu bytes has its data outside the file\n", i, size);
                return nullptr;
            }
            image->data = file + data;
            image->unpacked = 1;
            descriptors[i].image = image;
        }
        if (clut_offset != 0) {
            const size_t at = record_at(clut_offset, base, size, kClutBytes);
            if (at == SIZE_MAX) {
                conversion_failed("the descriptor table did not convert", size, arena_size);
                return nullptr;
            }
            auto* clut = static_cast<TplClutHost*>(arena.take(sizeof(TplClutHost)));
            if (clut == nullptr) {
                conversion_failed("the arena is too small", size, arena_size);
                return nullptr;
            }
            const uint8_t* s = file + at;
            clut->entries = load_be16(s);
            clut->format = load_be32(s + 4);
            const uint32_t data = load_be32(s + 8) - base;
            if (data >= size) {
                std::printf("[tpl] palette %u of %zu bytes has its data outside the file\n", i, size);
                return nullptr;
            }
            clut->data = file + data;
            clut->unpacked = 1;
            descriptors[i].clut = clut;
        }
    }
    return header;
}
