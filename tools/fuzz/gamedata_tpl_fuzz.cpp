// A TPL texture from outside: the arena size and the conversion, whose pointers
// must all lie inside the file. The first four bytes choose the offsets' base.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/tpl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t base = platform::load_be32(data) & 0x80000000u ? 0x80148EBC : 0;
    std::vector<uint8_t> file(data + 4, data + size);
    const size_t arena_size = tpl_arena_size(file.data(), file.size(), base);
    if (arena_size == 0) return 0;
    void* arena = std::aligned_alloc(16, platform::align_up(arena_size, 16));
    TplPalette* host = tpl_convert(file.data(), file.size(), base, arena, arena_size);
    if (host != nullptr) {
        const uint8_t* end = file.data() + file.size();
        for (uint32_t i = 0; i < host->count; ++i) {
            const TplImage* image = host->descriptors[i].image;
            if (image != nullptr && (image->data < file.data() || image->data >= end)) std::abort();
            const TplClut* clut = host->descriptors[i].clut;
            if (clut != nullptr && (clut->data < file.data() || clut->data >= end)) std::abort();
        }
    }
    std::free(arena);
    return 0;
}
