// A cut-scene movie played by the real program: the test disc carries a synthetic
// THP as the game's movie file, the debug menu pushes the movie scene (row 10, A),
// its frames decode tick by tick and its sound reaches the WAV dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "tests/port/core/game/movie/movie_fixtures.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"

namespace {

class MovieProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(MovieProgram);

// The interleaved samples of a 16-bit WAV file, empty when it cannot be read.
std::vector<int16_t> wav_samples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    if (bytes.size() < 44) return samples;
    const uint32_t data_bytes = platform::load_le32(bytes.data() + 40);
    for (uint64_t i = 0; i + 1 < data_bytes && 44 + i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(platform::load_le16(bytes.data() + 44 + i)));
    return samples;
}

// How many times the status lines of the movie scene (10) show the player's frame moving on.
int movie_frames_seen(const std::string& out) {
    const test_support::Pattern status(R"(\[port\] frame (\d+)  scene (-?\d+) .*movie player (\d+) frame (-?\d+))");
    int last_frame = -1, frames_seen = 0;
    for (const test_support::Match& found : status.find_all(out)) {
        if (std::stoi(found[2]) != 10) continue;
        const int frame = std::stoi(found[4]);
        if (frame > last_frame) ++frames_seen;
        last_frame = frame;
    }
    return frames_seen;
}

TEST_F(MovieProgram, TheMovieScenePlaysTheDiscsMovieWithItsSound) {
    const std::vector<uint8_t> jpeg = movie_test::movie_picture(movie_test::gradient_picture(64, 48), 85, 0);
    const movie_test::AudioComponent audio = movie_test::audio_component(1068, 3);
    disc_test::write_disc(dir_.file("qz.iso"),
                          {.title_files = true,
                           .extra_files = {{"Movie/qza_opmv.thp", movie_test::build_thp(jpeg, 64, 48, audio, 60, 29.97f)}}});
    std::string script;
    for (int i = 0; i < 10; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "210:A/2";
    const std::string wav_path = dir_.file("game.wav");
    test_support::ProgramOptions options;
    // Paced: the sound dump follows the real-time audio clock.
    test_support::on_null_device(options);
    options.timeout_seconds = 120;
    // The run lasts until the status lines show the player up and its frame moving on.
    options.ready = [](const test_support::ProgramResult& so_far) { return movie_frames_seen(so_far.out) >= 2; };
    const test_support::ProgramResult r =
        test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--debug-menu", "--log-every", "10",
                                  "--input-script", script, "--audio-wav", wav_path},
                                 data_dir(), options);
    ASSERT_TRUE(r.ready) << "the movie's frames did not move on:\n" << r.out << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<int16_t> samples = wav_samples(wav_path);
    size_t loud = 0, first = samples.size();
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        ++loud;
        first = std::min(first, i);
    }
    EXPECT_GT(loud, 2 * 1068u) << "the movie's sound is in the dump";
    EXPECT_GT(first / 2, 210u * 1066) << "and nothing sounds before the movie scene is asked for (tick 210)";
    // The end line's peak is the dump's loudest sample, the movie's sound with the rest.
    int loudest = 0;
    for (int16_t sample : samples) loudest = std::max(loudest, std::abs(int{sample}));
    test_support::Match end_line;
    ASSERT_TRUE(test_support::Pattern(R"(\[port\] audio \w+ q .* peak (\d+) clip)").search(r.out, end_line)) << r.out;
    EXPECT_EQ(std::stoi(end_line[1]), loudest);
}

constexpr uint32_t kWindowWidth = 640, kWindowHeight = 480;

// The movie's picture reaches the screen in its colours (not black behind the
// sound): the gradient's red rises from left to right and its green sits
// mid-way in the screenshots taken while it plays.
TEST_F(MovieProgram, TheMovieSceneShowsItsPicture) {
    const std::vector<uint8_t> jpeg = movie_test::movie_picture(movie_test::gradient_picture(64, 48), 85, 0);
    const movie_test::AudioComponent audio = movie_test::audio_component(1068, 3);
    disc_test::write_disc(dir_.file("qz.iso"),
                          {.title_files = true,
                           .extra_files = {{"Movie/qza_opmv.thp", movie_test::build_thp(jpeg, 64, 48, audio, 240, 29.97f)}}});
    std::string script;
    for (int i = 0; i < 10; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "210:A/2";
    test_support::ProgramOptions options;
    options.timeout_seconds = 180;
    std::string seen = "the screen was not read";
    // Red follows x (0 to 255) and green y (about 128 in the middle), within the
    // picture's compression and the copy target's 5-bit colour.
    options.ready = [&](const test_support::ProgramResult&) {
        test_support::Screen screen;
        if (!read_screen(&screen) || screen.width < kWindowWidth || screen.height < kWindowHeight) return false;
        const test_support::Rgb& left = screen.at(kWindowWidth / 10, kWindowHeight / 2);
        const test_support::Rgb& right = screen.at(kWindowWidth * 9 / 10, kWindowHeight / 2);
        seen = "left " + std::to_string(left.r) + " " + std::to_string(left.g) + " " + std::to_string(left.b) +
               ", right " + std::to_string(right.r) + " " + std::to_string(right.g) + " " + std::to_string(right.b);
        return left.r < 70 && right.r > 190 && std::abs(left.g - 128) < 45 && std::abs(right.g - 128) < 45;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", script, "--window-pos", "0,0"},
        data_dir(), options);
    EXPECT_TRUE(r.ready) << seen << "\n" << r.out << r.err;
}

}  // namespace
