#include "tools/testdisc/opening_movie.h"

#include <cstddef>

#include "tests/support/thp_writer.h"

namespace testdisc {

namespace {

constexpr float kFps = 29.97f;
constexpr uint32_t kFrequency = 32000;
constexpr int kQuality = 85;
constexpr uint8_t kSoundScale = 2;  // steps of up to 32: a quiet hiss

// Bands of colour that move a little from frame to frame.
test_support::ThpPicture picture(uint32_t frame) {
    test_support::ThpPicture p{kOpeningMovieWidth, kOpeningMovieHeight,
                               std::vector<uint8_t>(size_t{kOpeningMovieWidth} * kOpeningMovieHeight * 3)};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            uint8_t* rgb = &p.rgb[(size_t{y} * p.width + x) * 3];
            rgb[0] = static_cast<uint8_t>(x * 255 / p.width);
            rgb[1] = static_cast<uint8_t>(y * 255 / p.height);
            rgb[2] = static_cast<uint8_t>(((x + 2 * frame) / 8 % 2) * 160 + 48);
        }
    return p;
}

}  // namespace

std::vector<uint8_t> build_opening_movie() {
    test_support::ThpMovie movie{.width = kOpeningMovieWidth, .height = kOpeningMovieHeight, .fps = kFps, .frames = {}};
    // Each frame holds the samples up to its end at the movie's rate: 1,067 or 1,068.
    uint64_t samples_before = 0;
    for (uint32_t f = 0; f < kOpeningMovieFrames; ++f) {
        const auto samples_by_end = static_cast<uint64_t>((f + 1) * kFrequency / kFps);
        const auto samples = static_cast<uint32_t>(samples_by_end - samples_before);
        samples_before = samples_by_end;
        movie.frames.push_back({test_support::movie_picture(picture(f), kQuality, 0),
                                test_support::thp_audio_component(samples, 1000 + f, kSoundScale)});
    }
    return test_support::write_thp(movie);
}

}  // namespace testdisc
