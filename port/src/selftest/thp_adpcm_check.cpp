/*
 * Decodes one audio component into two channels of 16-bit samples. The entry point checks the
 * lengths first, then each channel is decoded from its own coefficients and history; a single
 * channel is copied to the second output.
 */
#include "port/src/selftest/thp_adpcm_check.h"

#include <algorithm>

#include "platform/base/byte_order.h"

namespace {

using platform::load_be16;
using platform::load_be32;

// The component's header: channel size, sample count, 16 coefficients per
// channel, then two history samples per channel.
constexpr size_t kCoefficientsAt = 8;
constexpr size_t kCoefficientBytes = 32;
constexpr size_t kHistoryAt = 72;
constexpr size_t kDataAt = 80;
constexpr size_t kBlockBytes = 8;
constexpr uint32_t kBlockSamples = 14;
// The limits allow for the rounding: 0x7FFF7FFF + 0x8000 shifts down to 32767, and the lowest
// value to -32768, so the cast never wraps.
constexpr int64_t kHighest = 0x7FFF7FFF;
constexpr int64_t kLowest = -0x80007FFFll;
constexpr int64_t kRounding = 0x8000;

void decode_channel(const uint8_t* component, int channel, const uint8_t* data, uint32_t samples, int16_t* out) {
    int16_t coefficients[16];
    for (int i = 0; i < 16; ++i)
        coefficients[i] =
            static_cast<int16_t>(load_be16(component + kCoefficientsAt + kCoefficientBytes * channel + 2 * i));
    int64_t h1 = static_cast<int16_t>(load_be16(component + kHistoryAt + 4 * channel));
    int64_t h2 = static_cast<int16_t>(load_be16(component + kHistoryAt + 4 * channel + 2));
    for (uint32_t i = 0; i < samples; ++i) {
        const uint8_t* block = data + (i / kBlockSamples) * kBlockBytes;
        const uint32_t n = i % kBlockSamples;
        const int pair = (block[0] >> 4) & 7;
        const int scale = block[0] & 15;
        const uint8_t byte = block[1 + n / 2];
        // Sample 0 is the high half of byte 1, sample 13 the low half of byte 7; 8 to 15 stand for
        // -8 to -1.
        int64_t value = (n % 2 == 0) ? (byte >> 4) : (byte & 15);
        if (value >= 8) value -= 16;
        // The factor 32 lifts the coefficients' 11 fraction bits to 16, matching the shifted
        // value.
        int64_t sum = (coefficients[2 * pair] * h1 + coefficients[2 * pair + 1] * h2) * 32 + ((value << scale) << 16);
        sum = std::clamp(sum, kLowest, kHighest);
        const auto sample = static_cast<int16_t>((sum + kRounding) >> 16);
        out[i] = sample;
        // History runs on across blocks.
        h2 = h1;
        h1 = sample;
    }
}

}  // namespace

uint32_t thp_adpcm_check_decode(const uint8_t* component, size_t length, int16_t* first, int16_t* second,
                                size_t capacity) {
    if (component == nullptr || length < kDataAt) return 0;
    const uint32_t channel_size = load_be32(component);
    const uint32_t samples = load_be32(component + 4);
    // Rounds up to whole blocks: 15 samples need 2 blocks, 16 bytes.
    const size_t data_bytes = size_t{(samples + kBlockSamples - 1) / kBlockSamples} * kBlockBytes;
    const size_t room = length - kDataAt;
    if (samples == 0 || samples > capacity || data_bytes > room) return 0;
    // Testing channel_size against room first keeps the subtraction from wrapping.
    if (channel_size != 0 && (channel_size > room || data_bytes > room - channel_size)) return 0;
    decode_channel(component, 0, component + kDataAt, samples, first);
    if (channel_size != 0)
        decode_channel(component, 1, component + kDataAt + channel_size, samples, second);
    else
        std::copy(first, first + samples, second);
    return samples;
}
