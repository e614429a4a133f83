/*
 * Checks the THP sound decoder against a second decode written in floating point. A test fills a
 * channel by hand or from a seeded generator, packs one or two channels into a component's bytes,
 * and runs thp_audio_decode on them. The expected samples come from the same channel data, either
 * through reference_decode or as literals, so the packing and the reference must agree on block
 * layout and history order. The last test instead passes arguments that must yield a count of 0.
 */
#include "port/core/src/game/movie/thp_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/byte_order.h"

namespace {

struct ChannelData {
    // Eight pairs: predictor p weighs the last sample with entry 2p and the one before it with
    // entry 2p + 1.
    int16_t coefficients[16];
    int16_t history1, history2;
    // Blocks of 8 bytes: a header, then 14 samples as nibbles, high nibble first.
    std::vector<uint8_t> adpcm;
};

// A null c1 makes a mono component: the leading word stays 0 and the second channel's header
// fields keep the zeros the vector starts with.
std::vector<uint8_t> component(const ChannelData& c0, const ChannelData* c1, uint32_t samples) {
    std::vector<uint8_t> out(kThpAudioHeaderBytes);
    // Channel 1's data follows channel 0's directly, so its offset, counted from the end of the
    // header, is channel 0's size.
    platform::store_be32(out.data(), c1 ? static_cast<uint32_t>(c0.adpcm.size()) : 0);
    platform::store_be32(out.data() + 4, samples);
    for (int i = 0; i < 16; ++i) {
        platform::store_be16(out.data() + 8 + 2 * i, static_cast<uint16_t>(c0.coefficients[i]));
        if (c1) platform::store_be16(out.data() + 40 + 2 * i, static_cast<uint16_t>(c1->coefficients[i]));
    }
    platform::store_be16(out.data() + 72, static_cast<uint16_t>(c0.history1));
    platform::store_be16(out.data() + 74, static_cast<uint16_t>(c0.history2));
    if (c1) {
        platform::store_be16(out.data() + 76, static_cast<uint16_t>(c1->history1));
        platform::store_be16(out.data() + 78, static_cast<uint16_t>(c1->history2));
    }
    out.insert(out.end(), c0.adpcm.begin(), c0.adpcm.end());
    if (c1) out.insert(out.end(), c1->adpcm.begin(), c1->adpcm.end());
    return out;
}

// The same seed gives the same channel, so a failure repeats. Whole blocks are allocated even when
// the last is partly used: 30 samples take (30 + 13) / 14 = 3 blocks, 24 bytes.
ChannelData random_channel(uint32_t samples, uint32_t seed) {
    ChannelData c{};
    uint32_t state = seed;
    auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
    // Coefficients span -1024 to 3071, so both signs of prediction occur.
    for (int16_t& k : c.coefficients) k = static_cast<int16_t>(static_cast<int32_t>(next() % 4096) - 1024);
    c.history1 = static_cast<int16_t>(next());
    c.history2 = static_cast<int16_t>(next());
    c.adpcm.resize((samples + 13) / 14 * 8);
    for (uint8_t& b : c.adpcm) b = static_cast<uint8_t>(next());
    for (size_t i = 0; i < c.adpcm.size(); i += 8) c.adpcm[i] = static_cast<uint8_t>(next() % 0x7C);  // scale <= 11
    return c;
}

// The decode written from the filter's real-number form: the prediction
// (c1 h1 + c2 h2) / 2048 plus the scaled nibble, rounded half up and saturated.
std::vector<int16_t> reference_decode(const ChannelData& c, uint32_t samples) {
    std::vector<int16_t> out;
    double h1 = c.history1, h2 = c.history2;
    for (uint32_t i = 0; i < samples; ++i) {
        const uint8_t header = c.adpcm[i / 14 * 8];
        // Sample 15 is the second of block 1: byte 8 + 1 + 0 = 9, low nibble. Testing i % 2 is
        // enough because a block holds an even number of samples.
        const uint8_t byte = c.adpcm[i / 14 * 8 + 1 + (i % 14) / 2];
        int nibble = i % 2 == 0 ? byte >> 4 : byte & 15;
        if (nibble >= 8) nibble -= 16;
        const int p = (header >> 4) & 7;
        const double x = (c.coefficients[2 * p] * h1 + c.coefficients[2 * p + 1] * h2) / 2048.0 +
                         nibble * std::ldexp(1.0, header & 15);
        const int16_t s = static_cast<int16_t>(std::clamp(std::floor(x + 0.5), -32768.0, 32767.0));
        out.push_back(s);
        // The history takes the rounded, saturated output, not x, so each later prediction builds
        // on what was really played.
        h2 = h1;
        h1 = s;
    }
    return out;
}

TEST(ThpAudio, StereoFramesPutChannelOneFirstAndPlanarPutsItsSamplesFirst) {
    constexpr uint32_t kSamples = 1068;
    const ChannelData left = random_channel(kSamples, 1), right = random_channel(kSamples, 2);
    const std::vector<uint8_t> data = component(left, &right, kSamples);
    std::vector<int16_t> out(2 * kSamples);
    ASSERT_EQ(thp_audio_decode(out.data(), kSamples, data.data(), data.size(), kThpAudioInterleaved), kSamples);
    const std::vector<int16_t> l = reference_decode(left, kSamples), r = reference_decode(right, kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) {
        ASSERT_EQ(out[2 * i], r[i]) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], l[i]) << "frame " << i;
    }
    // The same buffer is reused, so the planar decode must overwrite the interleaved result.
    ASSERT_EQ(thp_audio_decode(out.data(), kSamples, data.data(), data.size(), kThpAudioPlanar), kSamples);
    EXPECT_TRUE(std::equal(r.begin(), r.end(), out.begin()));
    EXPECT_TRUE(std::equal(l.begin(), l.end(), out.begin() + kSamples));
}

TEST(ThpAudio, AMonoFramePlaysOnBothChannels) {
    const ChannelData mono = random_channel(30, 9);
    const std::vector<uint8_t> data = component(mono, nullptr, 30);
    std::vector<int16_t> out(60);
    ASSERT_EQ(thp_audio_decode(out.data(), 30, data.data(), data.size(), kThpAudioInterleaved), 30u);
    const std::vector<int16_t> expected = reference_decode(mono, 30);
    for (uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]);
        EXPECT_EQ(out[2 * i + 1], expected[i]);
    }
}

TEST(ThpAudio, HistoryPredictionAndSaturation) {
    struct Case {
        int16_t c1, h1;
        uint8_t header, nibbles;
        int16_t first;
    } cases[] = {
        {0x0800, 1234, 0x00, 0x00, 1234},     // prediction (0x800, 0) repeats h1
        {0x0800, 32767, 0x0B, 0x70, 32767},   // past the top saturates
        {0x0800, -32768, 0x0B, 0x80, -32768}, // past the bottom saturates
    };
    for (const Case& c : cases) {
        ChannelData ch{};
        ch.coefficients[0] = c.c1;
        ch.history1 = c.h1;
        ch.adpcm = {c.header, c.nibbles, 0, 0, 0, 0, 0, 0};
        const std::vector<uint8_t> data = component(ch, nullptr, 1);
        int16_t out[2] = {};
        ASSERT_EQ(thp_audio_decode(out, 1, data.data(), data.size(), kThpAudioInterleaved), 1u);
        EXPECT_EQ(out[1], c.first) << "header " << int{c.header};
    }
}

TEST(ThpAudio, ComponentsThatDoNotFitAreRefused) {
    const ChannelData a = random_channel(100, 3), b = random_channel(100, 4);
    std::vector<uint8_t> data = component(a, &b, 100);
    std::vector<int16_t> out(200);
    EXPECT_EQ(thp_audio_decode(out.data(), 99, data.data(), data.size(), kThpAudioInterleaved), 0u);
    // One byte short cuts into channel 1's last block.
    EXPECT_EQ(thp_audio_decode(out.data(), 100, data.data(), data.size() - 1, kThpAudioInterleaved), 0u);
    // So near the 32-bit limit that adding 16 wraps to 0; a bounds check summed in 32 bits could
    // let it through.
    platform::store_be32(data.data(), 0xFFFFFFF0u);  // channel 1 far past the data
    EXPECT_EQ(thp_audio_decode(out.data(), 100, data.data(), data.size(), kThpAudioInterleaved), 0u);
    EXPECT_EQ(thp_audio_decode(nullptr, 100, data.data(), data.size(), kThpAudioInterleaved), 0u);
    EXPECT_EQ(thp_audio_decode(out.data(), 100, nullptr, 0, kThpAudioInterleaved), 0u);
}

}  // namespace
