#pragma once
// The padding ("junk") generator of pressed GameCube discs: a lagged Fibonacci
// generator seeded from the disc ID, disc number and 32 KiB sector. RVZ stores
// padding as its seed words; the writer can fill gaps with it.
#include <cstddef>
#include <cstdint>

namespace platform::dvd::disc_image {

inline constexpr int kJunkSeedWords = 17;
inline constexpr uint64_t kJunkSectorBytes = 0x8000;

class JunkGenerator {
public:
    static void seed_words(const uint8_t id[4], uint8_t disc_number, uint64_t sector, uint32_t out[kJunkSeedWords]);
    void start(const uint32_t seed[kJunkSeedWords]);
    void skip(uint64_t count);
    void fill(uint8_t* out, size_t count);

private:
    static constexpr int kWords = 521;
    static constexpr int kBytes = kWords * 4;
    void step();
    uint32_t state_[kWords];
    uint8_t bytes_[kBytes];   // the output of the current state
    int position_ = 0;
};

// Junk bytes of a disc range, reseeded at every 32 KiB boundary.
void fill_junk(const uint8_t id[4], uint8_t disc_number, uint64_t disc_offset, uint8_t* out, size_t count);

}  // namespace platform::dvd::disc_image
