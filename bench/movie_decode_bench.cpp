// Decoding one 640 x 480 movie picture, against the time a frame is shown at the
// movie rate of 29.97 frames a second.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "port/core/src/game/movie/thp_video.h"
#include "tests/support/thp_writer.h"

namespace {

constexpr uint32_t kMovieWidth = 640;
constexpr uint32_t kMovieHeight = 480;
constexpr double kMovieFramesPerSecond = 29.97;

// A picture of gradients and noise as a common encoder writes it, made plain as
// a movie frame holds it.
std::vector<uint8_t> gradient_noise_picture() {
    std::vector<uint8_t> rgb(size_t{kMovieWidth} * kMovieHeight * 3);
    uint32_t state = 99;
    for (uint32_t y = 0; y < kMovieHeight; ++y)
        for (uint32_t x = 0; x < kMovieWidth; ++x) {
            state = state * 1103515245u + 12345u;
            uint8_t* p = &rgb[(size_t{y} * kMovieWidth + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / kMovieWidth + (state >> 28));
            p[1] = static_cast<uint8_t>(y * 255 / kMovieHeight + (state >> 29));
            p[2] = static_cast<uint8_t>((x ^ y) + (state >> 27));
        }
    return test_support::movie_picture({kMovieWidth, kMovieHeight, std::move(rgb)}, 85, 0);
}

void BM_DecodeMoviePicture640x480(benchmark::State& state) {
    const std::vector<uint8_t> jpeg = gradient_noise_picture();
    std::vector<uint8_t> y(size_t{kMovieWidth} * kMovieHeight), u(y.size() / 4), v(y.size() / 4);
    const ThpPlanes planes{y.data(), u.data(), v.data(), kMovieWidth, kMovieHeight};
    for (auto _ : state) {
        if (thp_video_decode(jpeg.data(), jpeg.size(), planes) != kThpVideoOk) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(y.data());
    }
    // Pictures decoded per second over the pictures a second the movie shows.
    state.counters["x_frame_rate"] = benchmark::Counter(static_cast<double>(state.iterations()) / kMovieFramesPerSecond,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMoviePicture640x480)->Unit(benchmark::kMillisecond);

}  // namespace
