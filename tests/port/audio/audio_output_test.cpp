// The audio output without a device: the WAV dump, gains, fade-in and the
// float-to-16-bit conversion. The program runs muted, so no SDL device opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "port/src/audio/audio_output.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is made unsigned before its shift: as an int, a byte of 0x80 or more shifted by 24
// would reach the sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The samples start after the 44-byte header, four bytes to a frame, with channel 0 the left one.
// Frame 160, channel 1 is at 44 + 640 + 2 = 686.
int16_t sample_at(const std::vector<uint8_t>& b, size_t frame, int channel) {
    size_t at = 44 + frame * 4 + channel * 2;
    return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

// Console layout: right sample first.
std::vector<int16_t> ai_frames(int count, int16_t base) {
    // Each right sample has its negative on the left, so swapped channels show as a wrong sign.
    std::vector<int16_t> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(static_cast<int16_t>(base + 2 * i));      // right
        frames.push_back(static_cast<int16_t>(-(base + 2 * i)));   // left
    }
    return frames;
}

// Four pushes make the dump: 160 frames at full volume, 160 at half, 160 dropped in the silent
// run, and 700 that fade in. The dropped ones leave no gap, so the loud frames start at frame 320
// and the file holds 1020.
TEST(AudioOutput, TheDumpHoldsTheFramesLeftFirstScaledByTheMasterVolumeAndFadedInAfterASilentRun) {
    test_support::TempDir dir;
    std::string path = dir.path() + "/mix.WAV";
    audio_register_settings();
    audio_configure(1, path.c_str());
    EXPECT_TRUE(audio_started_without_sound());
    audio_open_ax_source();
    EXPECT_TRUE(audio_wants_samples());
    // The clips count over the process: an earlier conversion may have counted some.
    AudioStats before{};
    audio_stats(&before);

    std::vector<int16_t> first = ai_frames(160, 1000);
    audio_push_ai(first.data(), 160);
    // The new volume holds from the first frame of the next push, without a ramp: 1001 becomes
    // 500.5, written as 501.
    settings_set_int("audio.master", 50);
    std::vector<int16_t> second = ai_frames(160, 1001);
    audio_push_ai(second.data(), 160);
    settings_reset("audio.master");
    audio_set_silent_run(1);
    EXPECT_FALSE(audio_wants_samples());
    audio_push_ai(first.data(), 160);  // dropped
    audio_set_silent_run(0);
    std::vector<int16_t> loud(2 * 700, 20000);
    audio_push_ai(loud.data(), 700);
    audio_flush();

    char line[160];
    audio_status_line(line, sizeof line);
    char expected[160];
    // The ramps reach only 1318 and 1319 before scaling, so the peak is the 20000 that the last
    // push reaches after its fade.
    std::snprintf(expected, sizeof expected, "audio dump q 0ms ratio 1.0000 under 0 over 0 peak 20000 clip %llu",
                  static_cast<unsigned long long>(before.clips));
    EXPECT_EQ(std::string(line), expected) << "samples from the AI are not converted, so they count no clip";
    // Opened after the status line was taken, so that line tells of the first source alone. It
    // gets no frames, and its dump is expected to be a bare 44-byte header.
    AudioSource* second_source = audio_source_open("movie", 48000);
    ASSERT_NE(second_source, nullptr);
    audio_shutdown();

    std::vector<uint8_t> wav = read_bytes(path);
    constexpr uint32_t kFrames = 160 + 160 + 700;
    ASSERT_EQ(wav.size(), 44 + kFrames * 4);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    EXPECT_EQ(le32(wav, 4), 36 + kFrames * 4);
    EXPECT_EQ(le32(wav, 24), 32000u);
    // Bytes per second: 32000 frames of 4 bytes.
    EXPECT_EQ(le32(wav, 28), 128000u);
    EXPECT_EQ(le32(wav, 40), kFrames * 4);
    for (int i = 0; i < 160; ++i) {
        ASSERT_EQ(sample_at(wav, i, 0), -(1000 + 2 * i));
        ASSERT_EQ(sample_at(wav, i, 1), 1000 + 2 * i);
        // Half volume, rounded to the nearest: odd values end in .5 and round away from zero.
        ASSERT_EQ(sample_at(wav, 160 + i, 1), static_cast<int16_t>(std::lround((1001 + 2 * i) * 0.5)));
    }
    for (int i = 0; i < 700; ++i) {
        // The fade is linear over 640 frames, 20 ms at 32 kHz: frame 0 is silent, frame 320 is at
        // 10000 and frame 640 is the first at full level.
        int want = i < 640 ? static_cast<int>(std::lround(20000.0 * i / 640.0)) : 20000;
        ASSERT_EQ(sample_at(wav, 320 + i, 0), want) << i;
    }
    // The second source's dump takes the path without its ending, its name and ".wav".
    std::vector<uint8_t> movie = read_bytes(dir.path() + "/mix.movie.wav");
    ASSERT_EQ(movie.size(), 44u);
    EXPECT_EQ(le32(movie, 24), 48000u);
}

// A WAV path that is no file is not opened, and said: a pipe nobody reads would hold
// the game at its first full buffer, past any signal to end.
TEST(AudioOutput, APipeADeviceOrAFolderAsTheWavFileIsSaidAndNotOpened) {
    test_support::TempDir dir;
    const std::string pipe = dir.path() + "/pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.path() + "/folder.wav";
    std::filesystem::create_directories(folder);
    const struct {
        std::string path;
        const char* what;
    } cases[] = {
        {pipe, "a pipe, a device or a socket"},
        {"/dev/null", "a pipe, a device or a socket"},
        {folder, "a folder"},
    };
    audio_register_settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        audio_configure(1, c.path.c_str());
        // The refusal is expected when the source opens, so only that call is captured and not
        // audio_configure.
        const std::string err = test_support::capture_stderr([] { audio_open_ax_source(); });
        EXPECT_EQ(err, "[audio] the WAV file " + c.path + " is " + c.what + ", not a file: no WAV file is written\n");
        AudioStats stats{};
        audio_stats(&stats);
        EXPECT_FALSE(stats.dump_open);
        // The audio state belongs to the process, so each case closes it before the next path is
        // configured.
        audio_shutdown();
    }
}

TEST(AudioOutput, ConversionClampsRoundsCountsClipsAndPutsTheRightSampleFirst) {
    float left[160] = {};
    float right[160] = {};
    struct Case {
        float left, right;
        int16_t out_right, out_left;
    };
    // Halves round away from zero: 1.5 gives 2, 2.5 gives 3 and -2.5 gives -3. 0.49999997f is the
    // float just below 0.5; adding 0.5 in float and cutting off the fraction would give 1, where 0
    // is right.
    const Case cases[] = {
        {0.4f, -0.6f, -1, 0},
        {1.5f, 2.5f, 3, 2},
        {40000.0f, -40000.0f, -32768, 32767},
        {32767.4f, -32768.0f, -32768, 32767},
        {0.49999997f, -0.5f, -1, 0},
        {-2.5f, 32766.5f, 32767, -3},
        {-0.49999997f, 0.5f, 1, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        left[i] = cases[i].left;
        right[i] = cases[i].right;
    }
    AudioStats before{};
    audio_stats(&before);
    int16_t out[320];
    audio_convert_frame(left, right, out);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(out[2 * i], cases[i].out_right) << i;
        EXPECT_EQ(out[2 * i + 1], cases[i].out_left) << i;
    }
    AudioStats after{};
    audio_stats(&after);
    // Three inputs lie outside -32768 to 32767: 40000, -40000 and 32767.4, though the last rounds
    // to a value that fits. -32768 itself is in range. The unused entries are zero and add
    // nothing.
    EXPECT_EQ(after.clips - before.clips, 3u);
    // One call counts as one frame, whatever the 160 samples in it.
    EXPECT_EQ(after.converted_frames - before.converted_frames, 1u);
    EXPECT_EQ(after.peak, before.peak) << "the peak is the output's, not the mixer's";
}

// The end line's peak is the loudest sample of what was written: after the master
// volume, and 0 when the Mute switch silences the output.
TEST(AudioOutput, ThePeakIsTheLoudestSampleOfTheWrittenOutput) {
    struct Case {
        int master;
        bool mute;
        int16_t peak;
    };
    const Case cases[] = {{100, false, 20000}, {50, false, 10000}, {100, true, 0}};
    test_support::TempDir dir;
    audio_register_settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.master) + (c.mute ? " muted" : ""));
        const std::string path = dir.file("peak.wav");
        // Every case writes the same path, so the output is closed before it is configured anew.
        audio_shutdown();
        audio_configure(1, path.c_str());
        // Volume and mute are set before the first push, so they hold for the whole dump.
        settings_set_int("audio.master", c.master);
        settings_set_int("audio.mute", c.mute ? 1 : 0);
        audio_open_ax_source();
        std::vector<int16_t> frames = ai_frames(700, 100);
        // The ramp ends at 100 + 2 * 699 = 1498, far below the two planted samples. The louder one
        // is negative, so the peak must go by magnitude and look at both channels.
        frames[2 * 699] = -20000;  // right
        frames[2 * 650 + 1] = 19999;  // left
        audio_push_ai(frames.data(), 700);
        audio_flush();
        AudioStats stats{};
        audio_stats(&stats);
        audio_shutdown();
        // The settings are shared by the whole process; left changed, they would scale what later
        // tests push.
        settings_reset("audio.master");
        settings_reset("audio.mute");

        const std::vector<uint8_t> wav = read_bytes(path);
        ASSERT_EQ(wav.size(), 44u + 700 * 4);
        int loudest = 0;
        for (size_t i = 0; i < 700; ++i)
            for (int channel = 0; channel < 2; ++channel) loudest = std::max(loudest, std::abs(sample_at(wav, i, channel)));
        EXPECT_EQ(loudest, c.peak);
        EXPECT_EQ(stats.peak, c.peak);
    }
}

}  // namespace
