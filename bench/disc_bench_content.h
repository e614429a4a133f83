#pragma once
// Content for the disc benchmarks' images.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench_content {

// Game-like data: runs of repeated records between noisy stretches, so that
// compression neither vanishes nor fails.
inline std::vector<uint8_t> game_like_bytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> out(count);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i) {
        if ((i >> 12) % 3 == 0) {
            out[i] = uint8_t((i % 64) * 3 + seed);
        } else {
            x = x * 1103515245u + 12345;
            out[i] = uint8_t((x >> 16) & ((i >> 12) % 3 == 1 ? 0xFF : 0x0F));
        }
    }
    return out;
}

}  // namespace bench_content
