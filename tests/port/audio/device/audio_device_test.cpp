// The audio output through a real SDL playback device: SDL's disk driver writes
// what the device plays into a file, in the device format chosen below.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "port/src/audio/audio_output.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

std::vector<int16_t> read_samples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

TEST(AudioDevice, TheDevicePlaysFortyMillisecondsOfSilenceThenTheFramesLeftFirst) {
    test_support::TempDir dir;
    std::string file = dir.path() + "/device.raw";
    // SDL reads its own copy of the environment, taken when it first looked: a
    // second run in this process must change that copy too.
    const auto set = [](const char* name, const char* value) {
        setenv(name, value, 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), name, value, true);
    };
    set("SDL_AUDIODRIVER", "disk");
    set("SDL_DISKAUDIOFILE", file.c_str());
    set("SDL_AUDIO_DISK_OUTPUT_FILE", file.c_str());
    set("SDL_AUDIO_FORMAT", "S16");
    set("SDL_AUDIO_CHANNELS", "2");
    set("PORT_AUDIO_RATE_CONTROL", "0");
    audio_register_settings();
    audio_configure(0, nullptr);
    audio_open_ax_source();
    AudioStats stats{};
    audio_stats(&stats);
    ASSERT_TRUE(stats.device_open);
    ASSERT_FALSE(stats.dump_open);
    SDL_AudioSpec device{};
    int sample_frames = 0;
    ASSERT_TRUE(SDL_GetAudioDeviceFormat(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &device, &sample_frames));
    ASSERT_EQ(device.channels, 2);

    // A steady level survives the device's resampling, so the file shows it exactly.
    constexpr int kFrames = 3200;
    constexpr int16_t kRight = 8000;
    constexpr int16_t kLeft = -4000;
    std::vector<int16_t> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(kRight);
        frames.push_back(kLeft);
    }
    for (int at = 0; at < kFrames; at += 160) audio_push_ai(frames.data() + 2 * at, 160);
    audio_flush();

    const size_t device_frames = static_cast<size_t>(kFrames) * device.freq / 32000;
    std::vector<int16_t> written;
    for (int tries = 0; tries < 500; ++tries) {
        SDL_Delay(10);
        written = read_samples(file);
        size_t nonzero = 0;
        for (int16_t s : written) nonzero += s != 0 ? 1 : 0;
        if (nonzero >= device_frames * 2 * 9 / 10) break;  // the resampler holds back a few
    }
    audio_stats(&stats);
    EXPECT_EQ(stats.frames_pushed, kFrames);
    EXPECT_EQ(stats.ratio, 1.0f);
    audio_shutdown();

    size_t first = 0;
    while (first < written.size() && written[first] == 0) ++first;
    first &= ~size_t{1};
    ASSERT_GT(written.size(), first + device_frames * 2 * 9 / 10) << "the frames never reached the device";
    // The 40 ms of priming silence came before the data.
    EXPECT_GE(first / 2, static_cast<size_t>(device.freq) * 38 / 1000);
    // Past the resampler's edges the level is exact, left channel first.
    for (size_t f = device_frames / 4; f < device_frames * 3 / 5; ++f) {
        ASSERT_NEAR(written[first + 2 * f], kLeft, 2) << f;
        ASSERT_NEAR(written[first + 2 * f + 1], kRight, 2) << f;
    }
}

}  // namespace
