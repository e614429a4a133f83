// The junk generator. Each instance is independent; no shared state.
#include "platform/dvd/disc_image/junk.h"

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"

namespace platform::dvd::disc_image {

void JunkGenerator::seed_words(const uint8_t id[4], uint8_t disc_number, uint64_t sector,
                               uint32_t out[kJunkSeedWords]) {
    uint32_t x = (uint32_t(id[2]) << 24) | (uint32_t(id[1]) << 16) | (uint32_t((id[3] + id[2]) & 0xFF) << 8) |
                 uint32_t((id[0] + id[1]) & 0xFF);
    x ^= disc_number;
    uint32_t n = (x * 0x0260BCD5u) ^ (uint32_t(sector) * 0x1EF29123u);
    for (int i = 0; i < kJunkSeedWords; ++i) {
        uint32_t v = 0;
        for (int bit = 0; bit < 32; ++bit) {
            n = n * 0x5D588B65u + 1;
            v = (v >> 1) | (n & 0x80000000u);
        }
        out[i] = v;
    }
    out[16] ^= (out[0] >> 9) ^ (out[16] << 23);
}

void JunkGenerator::start(const uint32_t seed[kJunkSeedWords]) {
    std::memcpy(state_, seed, kJunkSeedWords * sizeof(uint32_t));
    for (int i = kJunkSeedWords; i < kWords; ++i)
        state_[i] = (state_[i - 17] << 23) ^ (state_[i - 16] >> 9) ^ state_[i - 1];
    for (int i = 0; i < 4; ++i) step();
    position_ = 0;
}

void JunkGenerator::step() {
    for (int i = 0; i < 32; ++i) state_[i] ^= state_[i + 489];
    // In runs of 32 words: each run depends only on the one before it, so the
    // words of a run are independent and the compiler can do them together.
    int i = 32;
    for (; i + 32 <= kWords; i += 32)
        for (int j = 0; j < 32; ++j) state_[i + j] ^= state_[i + j - 32];
    for (; i < kWords; ++i) state_[i] ^= state_[i - 32];
    // Each word big-endian, except that byte 1 takes bits 18-25: bits 16 and 17
    // never show. Done as whole words so that the loop runs in vector registers.
    for (int k = 0; k < kWords; ++k) {
        const uint32_t w = state_[k];
        store_be32(bytes_ + 4 * k, (w & 0xFF00FFFFu) | ((w >> 2) & 0x00FF0000u));
    }
}

void JunkGenerator::skip(uint64_t count) {
    count += uint64_t(position_);
    for (; count >= uint64_t(kBytes); count -= kBytes) step();
    position_ = int(count);
}

void JunkGenerator::fill(uint8_t* out, size_t count) {
    while (count > 0) {
        const size_t piece = std::min<size_t>(count, size_t(kBytes - position_));
        std::memcpy(out, bytes_ + position_, piece);
        out += piece;
        count -= piece;
        position_ += int(piece);
        if (position_ == kBytes) {
            step();
            position_ = 0;
        }
    }
}

void fill_junk(const uint8_t id[4], uint8_t disc_number, uint64_t disc_offset, uint8_t* out, size_t count) {
    JunkGenerator generator;
    while (count > 0) {
        uint32_t seed[kJunkSeedWords];
        JunkGenerator::seed_words(id, disc_number, disc_offset / kJunkSectorBytes, seed);
        generator.start(seed);
        const uint64_t inner = disc_offset % kJunkSectorBytes;
        generator.skip(inner);
        const size_t piece = size_t(std::min<uint64_t>(count, kJunkSectorBytes - inner));
        generator.fill(out, piece);
        out += piece;
        count -= piece;
        disc_offset += piece;
    }
}

}  // namespace platform::dvd::disc_image
