#pragma once
// Movie pictures and sound made in the test, over the shared movie writer: JPEG
// pictures made into movie pictures, with libjpeg's decode of the standard file as
// the reference, and sound whose decode the test compares with.
#include <cstdint>
#include <vector>

#include "tests/support/thp_writer.h"

namespace movie_test {

using Picture = test_support::ThpPicture;
using test_support::encode_jpeg;
using test_support::movie_picture;

// Smooth gradients with a little noise, or full noise (which makes the entropy-coded
// data hold many 0xFF bytes).
Picture gradient_picture(uint32_t width, uint32_t height);
Picture noise_picture(uint32_t width, uint32_t height, uint32_t seed);

// libjpeg's decode of a 4:2:0 JPEG into planar Y, Cb and Cr at their own sizes.
struct Planes {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> y, u, v;  // row-major
};
Planes reference_decode(const std::vector<uint8_t>& jpeg);

// True when the picture's entropy-coded data holds an 0xFF byte followed by a
// byte from `low` to `high` (in a standard file, 0x00 is stuffing and 0xD0 to
// 0xD7 a restart marker; in a movie picture any value is data).
bool scan_has_ff_followed_by(const std::vector<uint8_t>& picture, uint8_t low, uint8_t high);

// A stereo DSP-ADPCM audio component of `samples` samples per channel, with its
// decode (channel 1 first in each frame) for comparison.
struct AudioComponent {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> interleaved;
};
AudioComponent audio_component(uint32_t samples, uint32_t seed);

// A THP file of `frames` frames of the same picture and sound (the audio left out
// when empty).
std::vector<uint8_t> build_thp(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height,
                               const AudioComponent& audio, uint32_t frames, float fps);

}  // namespace movie_test
