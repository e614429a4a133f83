// The movie check's own DSP-ADPCM decoder against the player's: both must turn
// the same audio components into the same samples, clamps and histories included,
// and both must refuse what is cut short.
#include "port/src/selftest/thp_adpcm_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/movie/thp_audio.h"

namespace {

constexpr size_t kHeaderBytes = 80;

// An audio component of `samples` per channel with random ADPCM bytes; every
// block header picks a coefficient pair and a scale. Large coefficients drive the
// sums into the clamps.
std::vector<uint8_t> component(uint32_t samples, bool two_channels, uint32_t seed, int16_t coefficient_limit) {
    std::mt19937 random(seed);
    const uint32_t data_bytes = (samples + 13) / 14 * 8;
    std::vector<uint8_t> c(kHeaderBytes + data_bytes * (two_channels ? 2 : 1));
    platform::store_be32(c.data(), two_channels ? data_bytes : 0);
    platform::store_be32(c.data() + 4, samples);
    std::uniform_int_distribution<int> coefficient(-coefficient_limit, coefficient_limit);
    for (int i = 0; i < 32; ++i) platform::store_be16(c.data() + 8 + 2 * i, static_cast<uint16_t>(coefficient(random)));
    for (int i = 0; i < 4; ++i) platform::store_be16(c.data() + 72 + 2 * i, static_cast<uint16_t>(random()));
    for (size_t i = kHeaderBytes; i < c.size(); ++i) c[i] = static_cast<uint8_t>(random());
    for (size_t block = kHeaderBytes; block < c.size(); block += 8) c[block] = static_cast<uint8_t>(c[block] & 0x7F);
    return c;
}

TEST(ThpAdpcmCheck, DecodesAsThePlayersDecoderDoes) {
    struct Case {
        uint32_t samples;
        bool two_channels;
        int16_t coefficient_limit;
    };
    const Case cases[] = {
        {1067, true, 2048},    // an ordinary frame's worth, last block partly used
        {14, true, 32767},     // one block, sums far past the clamps
        {700, false, 4096},    // one channel: the second equals the first
        {1, true, 1024},
    };
    uint32_t seed = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.samples);
        const std::vector<uint8_t> c = component(k.samples, k.two_channels, seed++, k.coefficient_limit);
        std::vector<int16_t> first(k.samples), second(k.samples), planar(2 * k.samples);
        ASSERT_EQ(thp_adpcm_check_decode(c.data(), c.size(), first.data(), second.data(), k.samples), k.samples);
        ASSERT_EQ(thp_audio_decode(planar.data(), k.samples, c.data(), c.size(), kThpAudioPlanar), k.samples);
        // The player's planar layout holds the file's second channel first.
        const std::vector<int16_t> players_first(planar.begin() + k.samples, planar.end());
        const std::vector<int16_t> players_second(planar.begin(), planar.begin() + k.samples);
        EXPECT_EQ(first, players_first);
        EXPECT_EQ(second, players_second);
        if (!k.two_channels) {
            EXPECT_EQ(first, second);
        }
    }
}

TEST(ThpAdpcmCheck, ClampsAtTheSixteenBitLimits) {
    // Pair 0 with c1 = 32767 and history 32767: the sum runs over the top at once.
    std::vector<uint8_t> c(kHeaderBytes + 8, 0);
    platform::store_be32(c.data() + 4, 14);
    platform::store_be16(c.data() + 8, 32767);
    platform::store_be16(c.data() + 72, 32767);
    c[kHeaderBytes] = 0x0B;  // pair 0, scale 11
    for (int i = 1; i < 8; ++i) c[kHeaderBytes + i] = 0x77;
    std::vector<int16_t> first(14), second(14);
    ASSERT_EQ(thp_adpcm_check_decode(c.data(), c.size(), first.data(), second.data(), 14), 14u);
    for (int16_t s : first) EXPECT_EQ(s, 32767);
    // And under the bottom with the nibbles at -8.
    platform::store_be16(c.data() + 72, static_cast<uint16_t>(-32768));
    for (int i = 1; i < 8; ++i) c[kHeaderBytes + i] = 0x88;
    ASSERT_EQ(thp_adpcm_check_decode(c.data(), c.size(), first.data(), second.data(), 14), 14u);
    for (int16_t s : first) EXPECT_EQ(s, -32768);
}

TEST(ThpAdpcmCheck, RefusesComponentsCutShortOrTooLong) {
    const std::vector<uint8_t> c = component(100, true, 7, 2048);
    std::vector<int16_t> first(100), second(100);
    EXPECT_EQ(thp_adpcm_check_decode(c.data(), c.size() - 1, first.data(), second.data(), 100), 0u);
    EXPECT_EQ(thp_adpcm_check_decode(c.data(), kHeaderBytes - 1, first.data(), second.data(), 100), 0u);
    EXPECT_EQ(thp_adpcm_check_decode(c.data(), c.size(), first.data(), second.data(), 99), 0u);
    EXPECT_EQ(thp_adpcm_check_decode(nullptr, c.size(), first.data(), second.data(), 100), 0u);
}

}  // namespace
