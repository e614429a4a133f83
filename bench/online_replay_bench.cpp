// Online play's message costs and the replay file's size: one lockstep INPUT
// message encoded (pad, header, sealed frame) and decoded (opened, checked, pad
// read back), against a memcpy of the same frame in this run; and the bytes a
// replay takes per minute of play (1,800 ticks), against the raw pads of that minute.
#include <benchmark/benchmark.h>

#include <SDL3/SDL_filesystem.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/byte_order.h"
#include "port/src/lockstep/lockstep.h"
#include "port/src/online/secure_channel.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/replay/replay_options.h"
#include "tests/support/run_program.h"

namespace {

using namespace online;

constexpr size_t kInputBytes = 5 + kLockstepPadBytes;
constexpr size_t kFrameRoom = 281;
constexpr uint32_t kTicksPerMinute = 1800;

// Both ends of a channel with fixed keys, as a finished handshake leaves them.
void channel(ChannelKeys& a, ChannelKeys& b) {
    a = ChannelKeys{};
    b = ChannelKeys{};
    for (size_t i = 0; i < kKeyBytes; ++i) {
        a.send_key[i] = b.receive_key[i] = static_cast<uint8_t>(i);
        a.receive_key[i] = b.send_key[i] = static_cast<uint8_t>(0x80 + i);
    }
    a.secure = b.secure = true;
}

LockstepPad pad_of(uint32_t tick) {
    LockstepPad p{};
    p.buttons = static_cast<uint16_t>(tick & 0x0F00);
    p.stick_x = static_cast<int8_t>(tick);
    return p;
}

size_t encode(ChannelKeys& keys, uint32_t tick, uint8_t* frame) {
    uint8_t input[kInputBytes];
    input[0] = static_cast<uint8_t>(NetMessageType::Input);
    platform::store_le32(input + 1, tick);
    encode_pad(pad_of(tick), input + 5);
    return seal_frame(keys, SealedKind::Ordered, input, sizeof input, frame);
}

void BM_MemcpyFrame(benchmark::State& state) {
    uint8_t from[kFrameRoom] = {1}, to[kFrameRoom];
    for (auto _ : state) {
        std::memcpy(to, from, sizeof to);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFrame);

void BM_LockstepMessageEncode(benchmark::State& state) {
    ChannelKeys a, b;
    channel(a, b);
    uint8_t frame[kFrameRoom];
    uint32_t tick = 0;
    for (auto _ : state) benchmark::DoNotOptimize(encode(a, tick++, frame));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockstepMessageEncode);

void BM_LockstepMessageDecode(benchmark::State& state) {
    constexpr uint32_t kFrames = 4096;
    ChannelKeys a, b;
    channel(a, b);
    std::vector<uint8_t> frames(kFrames * kFrameRoom);
    std::vector<size_t> lengths(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) lengths[i] = encode(a, i, frames.data() + i * kFrameRoom);
    uint32_t i = 0;
    for (auto _ : state) {
        if (i == kFrames) {
            // The ordered counters must run on: seal the batch again outside the timing.
            state.PauseTiming();
            channel(a, b);
            for (uint32_t j = 0; j < kFrames; ++j) lengths[j] = encode(a, j, frames.data() + j * kFrameRoom);
            i = 0;
            state.ResumeTiming();
        }
        uint8_t plain[256];
        size_t length = 0;
        if (open_frame(b, frames.data() + i * kFrameRoom, lengths[i], plain, &length) != OpenResult::Opened ||
            length != kInputBytes) {
            state.SkipWithError("a frame did not open");
            break;
        }
        benchmark::DoNotOptimize(decode_pad(plain + 5));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockstepMessageDecode);

// One minute of play recorded; the pads change every `range(0)` ticks. The figures
// are the file's bytes per minute and their share of the raw pads of that minute.
void BM_ReplayBytesPerMinute(benchmark::State& state) {
    const uint32_t every = static_cast<uint32_t>(state.range(0));
    static const bool registered = (replay_register_settings(), true);
    (void)registered;
    test_support::TempDir dir;
    uint64_t bytes = 0;
    for (auto _ : state) {
        ReplayRecorder recorder;
        recorder.set_folder(dir.file("replays"));
        ReplayRecorderLinks links;
        links.lockstep = [&](ReplayLockstepInfo* info) {
            if (info) info->next_tick = recorder.tick();
            return true;
        };
        recorder.set_links(links);
        recorder.arm(0);
        for (uint32_t t = 0; t < kTicksPerMinute; ++t) {
            recorder.tick_hook();
            const LockstepPad pads[2] = {pad_of(t / every), pad_of(t / every / 3)};
            recorder.capture_pads(pads);
            recorder.frame_end();
        }
        recorder.stop(nullptr);
        bytes = std::filesystem::file_size(recorder.path());
        state.PauseTiming();
        std::filesystem::remove(recorder.path());
        state.ResumeTiming();
    }
    state.counters["bytes_per_minute"] = static_cast<double>(bytes);
    state.counters["x_raw_pads"] = static_cast<double>(bytes) / (kTicksPerMinute * 2.0 * kLockstepPadBytes);
}
BENCHMARK(BM_ReplayBytesPerMinute)->Arg(1)->Arg(6)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
