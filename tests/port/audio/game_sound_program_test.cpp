// The game's own sound reaching the WAV dump: the real program on the test disc,
// started in the debug menu, plays the debug menu's sound (row 13, A) from the
// disc's common bank, and the dump holds it at its length.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/base/byte_order.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

class GameSoundProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(GameSoundProgram);

struct Wav {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

bool read_wav(const std::string& path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return false;
    wav.channels = platform::load_le16(bytes.data() + 22);
    wav.rate = platform::load_le32(bytes.data() + 24);
    const uint32_t data_bytes = platform::load_le32(bytes.data() + 40);
    if (44 + uint64_t{data_bytes} > bytes.size()) return false;
    for (uint32_t i = 0; i + 1 < data_bytes; i += 2)
        wav.samples.push_back(static_cast<int16_t>(platform::load_le16(bytes.data() + 44 + i)));
    return true;
}

constexpr int kPressTick = 240;

// True once a status line after the A press shows a voice running and a later one none.
bool sound_played_out(const std::string& out) {
    static const test_support::Pattern status(R"(\[port\] frame (\d+)  .*voices (\d+) running)");
    bool playing = false;
    for (const test_support::Match& found : status.find_all(out)) {
        if (std::stoi(found[1]) <= kPressTick) continue;
        const bool running = std::stoi(found[2]) > 0;
        if (playing && !running) return true;
        playing = playing || running;
    }
    return false;
}

TEST_F(GameSoundProgram, TheDebugMenusSoundPlaysFromTheDiscIntoTheWavDump) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    // Thirteen rows down to the sound row, then A plays its sound (0x9000: the
    // common bank's first sound, 32,200 samples at 32 kHz).
    std::string script;
    for (int i = 0; i < 13; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += std::to_string(kPressTick) + ":A/2";
    const std::string wav_path = dir_.file("game.wav");
    test_support::ProgramOptions options;
    // Only the sound is looked at; paced, since the dump follows the retraces of real time.
    test_support::on_null_device(options);
    options.timeout_seconds = 120;
    options.ready = [](const test_support::ProgramResult& so_far) { return sound_played_out(so_far.out); };
    const test_support::ProgramResult r =
        test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--debug-menu", "--log-every", "10",
                                  "--input-script", script, "--audio-wav", wav_path},
                                 data_dir(), options);
    ASSERT_TRUE(r.ready) << "the sound did not play out:\n" << r.out << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.err;
    test_support::Match ran;
    ASSERT_TRUE(test_support::Pattern(R"(\[port\] ran (\d+) frames)").search(r.out, ran)) << r.out;
    const size_t ticks = std::stoul(ran[1]);
    Wav wav;
    ASSERT_TRUE(read_wav(wav_path, wav)) << r.out;
    EXPECT_EQ(wav.rate, 32000u);
    EXPECT_EQ(wav.channels, 2);
    // A tick of two retraces is 20/3 AX frames of 160 samples; the dump trails by at most one.
    const size_t frames = wav.samples.size() / 2;
    EXPECT_GE(frames, (ticks * 20 / 3 - 1) * 160) << ticks << " ticks";
    EXPECT_LE(frames, (ticks * 20 + 2) / 3 * 160) << ticks << " ticks";
    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (wav.samples[2 * i] == 0 && wav.samples[2 * i + 1] == 0) continue;
        first = std::min(first, i);
        last = i;
    }
    ASSERT_LT(first, frames) << "the dump is silent";
    EXPECT_GT(first, kPressTick * 1066u) << "nothing plays before the A press";
    const size_t heard = last - first + 1;
    EXPECT_GE(heard, 32200u);
    EXPECT_LE(heard, 32200u + 2 * 160) << "the sound's length, and a frame's fade at its end";
}

// Without a sound card, libasound's own error lines stay off the console; the
// port's one line says that the game runs silent.
TEST_F(GameSoundProgram, WithoutASoundCardOnlyThePortsAudioLineIsPrinted) {
    if (std::ifstream("/proc/asound/cards").good()) GTEST_SKIP() << "this machine has a sound card";
    disc_test::write_disc(dir_.file("qz.iso"));
    test_support::ProgramOptions options;
    options.env_set.emplace("SDL_AUDIODRIVER", "alsa");
    const test_support::ProgramResult r =
        test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--frames", "5", "--log-every", "0"}, data_dir(), options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    size_t audio_lines = 0;
    for (const std::string& line : test_support::lines_of(r.err)) {
        EXPECT_NE(line.rfind("ALSA lib ", 0), 0u) << line;
        audio_lines += line.rfind("[audio] cannot open the playback device: ", 0) == 0;
    }
    EXPECT_EQ(audio_lines, 1u) << r.err;
}

// A WAV path that names a pipe nobody reads: the program says so in one line and plays
// its frames to the end, where writing the sound into the pipe held the game for good
// once the pipe's buffer was full.
TEST_F(GameSoundProgram, AWavPathThatIsAPipeNobodyReadsIsSaidAndTheRunEnds) {
    disc_test::write_disc(dir_.file("qz.iso"));
    const std::string pipe = dir_.file("sound.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--frames", "300", "--log-every", "0", "--audio-wav", pipe}, data_dir(),
        options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("[audio] the WAV file " + pipe +
                         " is a pipe, a device or a socket, not a file: no WAV file is written\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[port] ran 300 frames"), std::string::npos) << r.out;
}

}  // namespace
