// Mixing 64 running voices for one second of AX frames (200 frames of 160
// stereo samples), compared with a plain copy of the same second of output.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/audio/ai.h"
#include "platform/audio/ax.h"
#include "platform/start/platform.h"
#include "port/src/audio/audio_output.h"

namespace {

constexpr uint32_t kAramBytes = 1 << 20;
constexpr uint32_t kFramesPerSecond = 200;
constexpr size_t kSecondBytes = kFramesPerSecond * kAxFrameSamples * 4;

bool wants() { return true; }

// Sets up 64 looping voices (ADPCM, PCM16 and PCM8 in turn, at mixed pitches).
void start_voices() {
    platform::audio::reset_for_tests();
    platform::mutable_config().mem2Size = kAramBytes;
    ARInit(nullptr, 0);
    uint8_t* aram = aram_base();
    for (uint32_t i = 0x4000; i < kAramBytes; ++i) aram[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    AxHooks hooks{};
    hooks.wants_samples = wants;
    hooks.convert_frame = audio_convert_frame;
    platform::audio::set_ax_hooks(hooks);
    AXInit();
    const uint16_t formats[] = {kAxFormatAdpcm, kAxFormatPcm16, kAxFormatPcm8};
    for (uint32_t n = 0; n < kAxVoiceCount; ++n) {
        AxVoice* v = AXAcquireVoice(10, nullptr, n);
        uint16_t format = formats[n % 3];
        uint32_t byte_start = 0x8000 + n * 0x2000;
        uint32_t start = format == kAxFormatAdpcm ? byte_start * 2 + 2 : format == kAxFormatPcm16 ? byte_start / 2 : byte_start;
        uint32_t end = format == kAxFormatAdpcm ? (byte_start + 0x1000) * 2 - 1 : start + 0x7FF;
        AxPb& pb = v->pb;
        pb.state = 1;
        pb.mixer_ctrl = 0x7 | 0x8;
        pb.mix.left = 0x6000;
        pb.mix.right = 0x5000;
        pb.mix.surround = 0x2000;
        pb.mix.left_delta = -1;
        pb.ve = {0x7000, -1};
        pb.addr = {1, format, static_cast<uint16_t>(start >> 16), static_cast<uint16_t>(start),
                   static_cast<uint16_t>(end >> 16), static_cast<uint16_t>(end), static_cast<uint16_t>(start >> 16),
                   static_cast<uint16_t>(start)};
        for (int c = 0; c < 16; ++c) pb.adpcm.coefs[c] = static_cast<int16_t>(c % 2 == 0 ? 1800 : -700);
        uint32_t ratio = 0xC000 + n * 0x400;
        pb.src.ratio_hi = static_cast<uint16_t>(ratio >> 16);
        pb.src.ratio_lo = static_cast<uint16_t>(ratio);
        v->sync = kAxSyncAll;
    }
    ax_run_frame();
}

// The envelopes fall by one step a sample; restarting them every half second keeps
// every voice audible (a voice at volume 0 is cheaper to mix).
void restart_envelopes() {
    const AxPbVe ve{0x7000, -1};
    for (uint32_t n = 0; n < kAxVoiceCount; ++n) AXSetVoiceVe(ax_voice(n), &ve);
}

void BM_MixSixtyFourVoicesOneSecond(benchmark::State& state) {
    start_voices();
    for (auto _ : state) {
        for (uint32_t f = 0; f < kFramesPerSecond; ++f) {
            if (f % (kFramesPerSecond / 2) == 0) restart_envelopes();
            ax_run_frame();
        }
        benchmark::DoNotOptimize(ai_dma_buffer());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSecondBytes);
    // Seconds of sound mixed per second: how many times faster than real time.
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    AXQuit();
    platform::audio::reset_for_tests();
}
BENCHMARK(BM_MixSixtyFourVoicesOneSecond)->Unit(benchmark::kMicrosecond);

void BM_CopyOneSecondOfOutput(benchmark::State& state) {
    std::vector<uint8_t> from(kSecondBytes, 1);
    std::vector<uint8_t> to(kSecondBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kSecondBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSecondBytes);
}
BENCHMARK(BM_CopyOneSecondOfOutput)->Unit(benchmark::kMicrosecond);

}  // namespace
