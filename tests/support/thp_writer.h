#pragma once
// THP movies made in code, for the movie tests and the test disc: pictures from
// libjpeg's encoder (baseline, 4:2:0) made plain as a movie frame holds them
// (test_support::plain_scan), DSP-ADPCM sound of random steps, and the file
// around them. Compiled into the test disc library, which every test links.
#include <cstdint>
#include <vector>

namespace test_support {

struct ThpPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3
};

// A standard JPEG file.
std::vector<uint8_t> encode_jpeg(const ThpPicture& picture, int quality, unsigned restart_interval_mcus);
// The same picture as a movie frame holds it.
std::vector<uint8_t> movie_picture(const ThpPicture& picture, int quality, unsigned restart_interval_mcus);

// A stereo audio component of `samples` samples per channel: each channel starts
// from silence and walks by random steps of up to 8 << scale (coefficient pair 0
// repeats the last sample), so the sound differs from seed to seed and from frame
// to frame.
std::vector<uint8_t> thp_audio_component(uint32_t samples, uint32_t seed, uint8_t scale);

struct ThpFrame {
    std::vector<uint8_t> picture;
    std::vector<uint8_t> audio;  // every frame's or none's
};

struct ThpMovie {
    uint32_t width = 0;
    uint32_t height = 0;
    float fps = 29.97f;
    std::vector<ThpFrame> frames;
};

// The THP 1.0 file: header, component table (video, then audio when the frames
// carry it), the infos, and the frames back to back, each padded to 32 bytes;
// the first frame names the last as its previous one and the last the first as
// its next, as a looping player reads them.
std::vector<uint8_t> write_thp(const ThpMovie& movie);

}  // namespace test_support
