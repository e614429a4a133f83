// The render-target layout's hash.
#include "platform/gpu/pipeline_types.h"

#include <cstring>

#include <xxhash.h>

namespace platform::gfx {

// The fields in a row hash as the streamed fields did; a draw asks for the hash,
// so it takes no hashing state from the heap.
uint64_t layout_hash(const RenderTargetLayout& layout) {
    uint8_t bytes[4 + 8 * 5 + 8];
    size_t n = 0;
    auto put = [&bytes, &n](const void* data, size_t size) {
        std::memcpy(bytes + n, data, size);
        n += size;
    };
    put(&layout.color_count, 4);
    const uint32_t count = layout.color_count < 8 ? layout.color_count : 8;
    for (uint32_t i = 0; i < count; ++i) {
        put(&layout.colors[i].kind, 1);
        put(&layout.colors[i].format, 4);
    }
    put(&layout.depth_format, 4);
    put(&layout.sample_count, 4);
    return XXH3_64bits_withSeed(bytes, n, 0);
}

}  // namespace platform::gfx
