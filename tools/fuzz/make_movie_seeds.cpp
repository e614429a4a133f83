// Seeds of the movie fuzz target: a picture as libjpeg writes it (with restarts),
// made plain as a movie frame holds it, a sound component, and a small movie file
// holding both, all from the tests' movie writer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/thp_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kWidth = 64, kHeight = 48;
constexpr uint32_t kSamples = 140;
constexpr int kMovieFrames = 2;

std::vector<uint8_t> picture() {
    test_support::ThpPicture p{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 3)};
    for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
    return test_support::movie_picture(p, 80, 2);
}

void write(const fs::path& path, uint8_t selector, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_movie_seeds <seed folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "movie";
    fs::create_directories(folder);
    const std::vector<uint8_t> video = picture();
    const std::vector<uint8_t> audio = test_support::thp_audio_component(kSamples, 7, 10);
    test_support::ThpMovie movie{.width = kWidth, .height = kHeight, .fps = 29.97f, .frames = {}};
    movie.frames.assign(kMovieFrames, test_support::ThpFrame{video, audio});
    write(folder / "picture", 0, video);
    write(folder / "sound", 1, audio);
    write(folder / "movie", 2, test_support::write_thp(movie));
    return 0;
}
