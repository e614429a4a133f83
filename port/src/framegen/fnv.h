#pragma once
// 32-bit FNV-1a, continued over bytes or over 32-bit words taken little-endian,
// the hash of every key frame generation pairs by.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;
// Mixes an occurrence number into a key's hash.
constexpr uint32_t kGoldenMix = 0x9E3779B1u;

inline uint32_t fnv_bytes(uint32_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}

inline uint32_t fnv_word(uint32_t h, uint32_t w) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((w >> (8 * i)) & 0xFF)) * kFnvPrime;
    return h;
}

inline uint32_t fnv_key(uint32_t kind, uint32_t id, uint32_t key) {
    return fnv_word(fnv_word(fnv_word(kFnvBasis, kind), id), key);
}
