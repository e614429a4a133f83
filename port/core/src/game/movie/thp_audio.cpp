/*
 * Turns one DSP-ADPCM component into 16-bit samples for two output channels. thp_audio_decode
 * checks the sizes the component names against the buffer and the data, then read_channel takes
 * each channel's coefficients and history from the 80-byte header and decode_channel expands the
 * nibbles. A component with one channel fills both outputs.
 */
#include "port/core/src/game/movie/thp_audio.h"

#include <algorithm>

#include "platform/base/byte_order.h"

namespace {

constexpr size_t kAdpcmFrameBytes = 8;
constexpr uint32_t kAdpcmFrameSamples = 14;

struct Channel {
    int16_t coefficients[16];
    int16_t history1;
    int16_t history2;
};

// Rounds up to whole frames: 15 samples take two, so 16 bytes.
size_t adpcm_bytes(uint32_t samples) {
    return size_t{(samples + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples} * kAdpcmFrameBytes;
}

int16_t decode_sample(int64_t accumulator) {
    // From this value on, rounding would carry the sample to 0x8000, which does not fit 16 bits.
    if (accumulator >= 0x7FFF8000ll) return 0x7FFF;
    accumulator = std::max<int64_t>(accumulator, -0x80008000ll);
    return static_cast<int16_t>((accumulator + 0x8000) >> 16);
}

// Writes samples to out[0], out[stride], ...
void decode_channel(const uint8_t* data, uint32_t samples, const Channel& channel, int16_t* out, size_t stride) {
    int32_t h1 = channel.history1;
    int32_t h2 = channel.history2;
    uint8_t header = data[0];
    size_t byte = 1;
    uint32_t counter = 2;  // counts nibbles within a frame; 0 and 1 are the header's
    for (uint32_t i = 0; i < samples; ++i) {
        // After 14 samples the counter is 16 and the next header is due; setting bit 1 skips its
        // two nibbles. It is read only when another sample follows, so nothing past the last frame
        // is touched.
        if ((counter & 15) == 0) {
            header = data[byte++];
            counter |= 2;
        }
        int32_t nibble;
        if ((counter & 1) == 0) {
            nibble = data[byte] >> 4;
        } else {
            nibble = data[byte] & 15;
            ++byte;
        }
        if (nibble >= 8) nibble -= 16;
        const int predictor = (header >> 4) & 7;
        const int scale = header & 15;
        const int64_t c1 = channel.coefficients[2 * predictor];
        const int64_t c2 = channel.coefficients[2 * predictor + 1];
        // Coefficients have 11 fraction bits and the sum 16, hence the shift by 5: c1 = 2048 and
        // h1 = 100 alone give 100 again.
        const int64_t accumulator = ((c1 * h1 + c2 * h2) << 5) + ((int64_t{nibble} << scale) << 16);
        const int16_t sample = decode_sample(accumulator);
        out[i * stride] = sample;
        h2 = h1;
        h1 = sample;
        ++counter;
    }
}

Channel read_channel(const uint8_t* component, int index) {
    Channel c;
    for (int i = 0; i < 16; ++i)
        c.coefficients[i] = static_cast<int16_t>(platform::load_be16(component + 8 + 32 * index + 2 * i));
    c.history1 = static_cast<int16_t>(platform::load_be16(component + 72 + 4 * index));
    c.history2 = static_cast<int16_t>(platform::load_be16(component + 74 + 4 * index));
    return c;
}

}  // namespace

uint32_t thp_audio_decode(int16_t* out, size_t capacity, const uint8_t* component, size_t length,
                          ThpAudioLayout layout) {
    if (out == nullptr || component == nullptr || length < kThpAudioHeaderBytes) return 0;
    const uint32_t channel_size = platform::load_be32(component);
    const uint32_t samples = platform::load_be32(component + 4);
    if (samples == 0 || samples > capacity) return 0;
    const size_t needed = adpcm_bytes(samples);
    const size_t room = length - kThpAudioHeaderBytes;
    if (needed > room) return 0;
    // A nonzero channel_size is the distance to the second channel's data; testing it against room
    // first keeps the subtraction from wrapping.
    if (channel_size != 0 && (channel_size > room || needed > room - channel_size)) return 0;

    const bool interleaved = layout == kThpAudioInterleaved;
    int16_t* channel0 = interleaved ? out + 1 : out + samples;
    int16_t* channel1 = out;
    const size_t stride = interleaved ? 2 : 1;
    const uint8_t* data = component + kThpAudioHeaderBytes;
    decode_channel(data, samples, read_channel(component, 0), channel0, stride);
    if (channel_size != 0) {
        decode_channel(data + channel_size, samples, read_channel(component, 1), channel1, stride);
    } else {
        for (uint32_t i = 0; i < samples; ++i) channel1[i * stride] = channel0[i * stride];
    }
    return samples;
}
