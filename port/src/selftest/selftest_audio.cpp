// The sound side: AX voices run frame by frame on the main thread (their timing,
// loops, envelopes and stops), voice priorities and stealing, the menu's sounds
// next to the game's, a second start of the game's sound driver, and the driver's
// random range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/audio/ai.h"
#include "platform/audio/ax.h"
#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_tree.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/core/src/sound/snd_types.h"
#include "port/src/audio/audio_output.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/selftest/selftest_menu_sound.h"
#include "port/src/menu/menu_window.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

constexpr uint16_t kRunning = 1;
constexpr uint16_t kFormatAdpcm = 0;
constexpr uint32_t kSilentLoop = 0x8002;
// Addresses count nibbles. An ADPCM frame has 16 of them, two for the header and 14 samples, so
// sound begins at nibble 2. From here to kEnd are 0x7D00 / 16 = 2000 frames, or 2000 * 14 = 28000
// samples.
constexpr uint32_t kStart = 0x10002;
constexpr uint32_t kEnd = 0x17CFF;
// 0xE0 / 16 = 14 frames after kStart, so the first pass is 196 samples longer than the later ones,
// which last 28000 - 196 = 27804 samples.
constexpr uint32_t kLoopStart = 0x100E2;
// Ratios are 16.16 fixed point: 0x10000 takes one source sample per output sample.
constexpr uint32_t kRatioOne = 0x10000;
constexpr uint16_t kVolume = 0x3FFF;
constexpr uint32_t kTestPriority = 20;
constexpr int kMaxFrames = 1000;
constexpr double kFrameSeconds = 0.005;
constexpr uint16_t kFadeLimit = 0x780;
// 3000 steps of 5 ms let a start take up to 15 seconds before it counts as failed.
constexpr int kReadySteps = 3000;
constexpr uint8_t kDriverReady = 0x7;  // started, headers read, common bank loaded

// The parameter block splits each address into two 16-bit halves. Comparing the low half alone
// would miss a carry, as between 0xFFFF and 0x10000.
uint32_t position(const AxVoice* v) { return (uint32_t{v->pb.addr.cur_hi} << 16) | v->pb.addr.cur_lo; }
bool running(const AxVoice* v) { return v->pb.state == kRunning; }

void frames(int n) {
    for (int i = 0; i < n; ++i) ax_run_frame();
}

// AX frames with the game's driver running on them.
void frames_of_sound(int n) { frames(n); }

// The AX layer with no voice and no callback.
void reset_ax() {
    AXQuit();
    AXInit();
    AXRegisterCallback(nullptr);
}

// Returns null when no voice is free. The voice belongs to the AX layer and is given back by
// reset_ax, so a pointer from here must not be used after that call.
AxVoice* voice_setup(uint32_t loop_address, bool loop, uint32_t ratio) {
    AxVoice* v = AXAcquireVoice(kTestPriority, nullptr, 0);
    if (v == nullptr) return nullptr;
    AxPb& pb = v->pb;
    pb.addr.loop_flag = loop ? 1 : 0;
    pb.addr.format = kFormatAdpcm;
    pb.addr.loop_hi = static_cast<uint16_t>(loop_address >> 16), pb.addr.loop_lo = static_cast<uint16_t>(loop_address);
    pb.addr.end_hi = static_cast<uint16_t>(kEnd >> 16), pb.addr.end_lo = static_cast<uint16_t>(kEnd);
    pb.addr.cur_hi = static_cast<uint16_t>(kStart >> 16), pb.addr.cur_lo = static_cast<uint16_t>(kStart);
    pb.src.ratio_hi = static_cast<uint16_t>(ratio >> 16), pb.src.ratio_lo = static_cast<uint16_t>(ratio);
    pb.ve.volume = kVolume;
    pb.ve.delta = 0;
    pb.state = kRunning;
    // The fields above were written straight into the parameter block. The sync mask tells the
    // layer to take all of them over at its next frame; that frame does not yet move the voice,
    // which is why the checks run one frame first.
    v->sync = kAxSyncAll;
    return v;
}

// Gives up after 1000 frames, so a voice that never stops yields a count outside every expected
// range instead of hanging the run.
int frames_until_stop(const AxVoice* v) {
    int n = 0;
    while (running(v) && n < kMaxFrames) ax_run_frame(), ++n;
    return n;
}

// Called twice by selftest_audio, once as a muted run and once with rendering forced on. The
// expected numbers are the same for both. Each part ends with reset_ax, so no voice carries over
// into the next.
void voices(SelftestReporter& report) {
    AxVoice* v = AXAcquireVoice(kTestPriority, nullptr, 0);
    report.check(v && v->priority == kTestPriority, "AXAcquireVoice hands out a voice at the requested priority");
    reset_ax();

    v = voice_setup(kSilentLoop, false, kRatioOne);
    if (v == nullptr) {
        report.check(false, "a voice can be set up for the timing checks");
        return;
    }
    frames(1);
    report.check(running(v) && position(v) == kStart,
                 "a started voice has not moved in the frame that synchronised it");
    const int one_shot = frames_until_stop(v);
    report.note("one-shot of 28000 samples at 32 kHz ended after %d AX frames (%.3f s)", one_shot,
                one_shot * kFrameSeconds);
    // The range leaves room for a few frames around 175, since the frame that synchronised the
    // voice was run before counting began.
    report.check(one_shot >= 174 && one_shot <= 178,
                 "a one-shot voice ends after its samples last (28000 / 160 = 175 AX frames)");
    report.check(position(v) == kSilentLoop,
                 "a stopped one-shot voice sits on its loop address (the driver's silent block)");
    reset_ax();

    v = voice_setup(kSilentLoop, false, 2 * kRatioOne);
    frames(1);
    const int fast = frames_until_stop(v);
    // At ratio 2 a frame consumes 320 samples, so 28000 samples last 87.5 frames.
    report.check(fast >= 86 && fast <= 90, "twice the sample rate ends in half the time");
    reset_ax();

    v = voice_setup(kLoopStart, true, kRatioOne);
    frames(1);
    int wraps = 0;
    uint32_t before = position(v);
    for (int i = 0; i < 400; ++i) {
        ax_run_frame();
        const uint32_t now = position(v);
        // A position lower than in the frame before can only come from a jump back to the loop
        // address.
        wraps += now < before ? 1 : 0;
        before = now;
    }
    // The first wrap comes after 28000 / 160 = 175 frames and the second 27804 / 160, about 174
    // frames, later, near frame 349. A third would fall near frame 523, beyond the 400 that are
    // run.
    report.check(wraps == 2 && running(v), "a looping voice wraps twice in 400 frames and keeps running");
    // It starts before its loop: once it has wrapped it stays inside the loop.
    report.check(position(v) >= kLoopStart && position(v) <= kEnd,
                 "a looping voice stays between its loop and end addresses");
    reset_ax();

    v = voice_setup(kSilentLoop, false, kRatioOne);
    frames(1);
    // 0x18 is 24, so a frame of 160 samples takes off 3840. From 16383 the volume is 4863 after
    // three frames and 1023 after four, which is the first value below 0x780 (1920).
    AXSetVoiceVeDelta(v, -0x18);
    // Without this a voice that was already quiet would pass as one that had faded.
    const bool loud_before = v->pb.ve.volume >= kFadeLimit;
    int faded_after = 0;
    for (int i = 1; i <= 8 && faded_after == 0; ++i) {
        ax_run_frame();
        if (v->pb.ve.volume < kFadeLimit) faded_after = i;
    }
    report.check(loud_before && faded_after >= 4 && faded_after <= 8,
                 "a voice fading out at -0x18 per sample is under 0x780 within a few frames");
    reset_ax();

    v = voice_setup(kSilentLoop, false, kRatioOne);
    frames(2);
    AXSetVoiceState(v, 0);
    // These frames let the stop take effect before the position is noted; two more then show that
    // it no longer moves.
    frames(2);
    const uint32_t stopped_at = position(v);
    frames(2);
    report.check(!running(v) && position(v) == stopped_at, "AXSetVoiceState(0) stops a voice where it is");
    reset_ax();
}

void note_voice(AxVoice*) {}

void priorities(SelftestReporter& report) {
    AxVoice* taken[kAxVoiceCount] = {};
    bool all = true;
    for (uint32_t i = 0; i < kAxVoiceCount; ++i) {
        // All 64 voices get the same priority, so age is the only thing that can decide which of
        // them is stolen.
        taken[i] = AXAcquireVoice(5, note_voice, i);
        all = all && taken[i] != nullptr;
    }
    report.check(all, "64 voices can be acquired");
    report.check(AXAcquireVoice(5, nullptr, 0) == nullptr,
                 "a request at the same priority finds no voice when all 64 are taken");
    AxVoice* stolen = AXAcquireVoice(6, nullptr, 0);
    report.check(all && stolen == taken[0], "a higher priority request steals the oldest voice of the lowest priority");
    // The voice just stolen now has priority 6 and taken[1] has 30. The lowest priority left is 5,
    // and taken[2] is the oldest voice that has it.
    if (all) AXSetVoicePriority(taken[1], 30);
    AxVoice* next = AXAcquireVoice(7, nullptr, 0);
    report.check(all && next == taken[2], "the next one takes the next oldest, not the voice raised to priority 30");
    reset_ax();
}

// What the driver's read and ARQ callbacks saw.
struct CallbackNote {
    int calls;
    int32_t result;
    const DvdFileHandle* file;
    const void* request;
};
// Shared by both callbacks and cleared before each request, so calls counts the deliveries of that
// request alone.
CallbackNote g_note;

void note_read(int32_t result, DvdFileHandle* file) {
    ++g_note.calls;
    g_note.result = result;
    g_note.file = file;
}

void note_transfer(void* request) {
    ++g_note.calls;
    g_note.request = request;
}

constexpr const char* kGroupPack = "/sd_intr/grp.pac";
constexpr int32_t kReadBytes = 64;
constexpr uint8_t kUntouched = 0xEE;
constexpr uint32_t kAramTest = 0xF00000;
constexpr uint32_t kPatternBytes = 256;
constexpr uint32_t kArqOwner = 0x3100002;
constexpr uint32_t kMainToAram = 0, kAramToMain = 1;

void driver_io(SelftestReporter& report) {
    DvdFileHandle a{}, b{};
    const int32_t entry = DVDPathToEntry(kGroupPack);
    // Two handles on one file: the driver's read uses a, and the direct read it is compared with
    // uses b, so the state of one cannot influence the other.
    const bool opened = entry >= 0 && DVDOpenEntry(entry, &a) && DVDOpenEntry(entry, &b);
    report.check(opened, "sd_intr/grp.pac is on the disc");
    if (opened) {
        uint8_t buffer[kReadBytes], direct[kReadBytes];
        std::memset(buffer, kUntouched, sizeof buffer);
        // Delivers completions still queued from before. The pending count of 1 checked below then
        // belongs to this read alone.
        ax_run_frame();
        g_note = {};
        const bool accepted = snd_dvd_read(&a, buffer, kReadBytes, 0, note_read, 0) == 1;
        report.check(accepted, "the driver's read is accepted");
        report.check(g_note.calls == 0 && snd_completion_pending() == 1,
                     "its callback has not run inside the call and is queued");
        report.check(
            DVDReadSync(&b, direct, kReadBytes, 0) == kReadBytes && std::memcmp(buffer, direct, kReadBytes) == 0,
            "the data is there already (read on the main thread)");
        ax_run_frame();
        report.check(
            g_note.calls == 1 && g_note.result == kReadBytes && g_note.file == &a && snd_completion_pending() == 0,
            "the next AX frame delivers the callback once, with the result and the file");
        ax_run_frame();
        report.check(g_note.calls == 1, "and never again");
        std::memset(buffer, kUntouched, sizeof buffer);
        constexpr int32_t kLeft = 16;
        // The read starts 16 bytes before the end and asks for 64, so bytes 16 to 63 have no data
        // in the file. The buffer was filled with 0xEE first, so zeros there must have been
        // written by the read.
        const int32_t offset = static_cast<int32_t>(a.file_length) - kLeft;
        bool zero_filled = snd_dvd_read(&a, buffer, kReadBytes, offset, nullptr, 0) == 1;
        for (int32_t i = kLeft; i < kReadBytes; ++i) zero_filled = zero_filled && buffer[i] == 0;
        report.check(zero_filled, "a read past the end of the file is zero filled");
        DVDCloseFile(&a);
        DVDCloseFile(&b);
    }

    uint8_t pattern[kPatternBytes], back[kReadBytes] = {};
    // As 7 is odd, 1 + 7 * k takes each byte value once over 256 steps. A copy shifted by any
    // amount within the pattern would therefore differ.
    for (uint32_t k = 0; k < kPatternBytes; ++k) pattern[k] = static_cast<uint8_t>(1 + 7 * k);
    uint8_t* aram = aram_base();
    if (aram == nullptr || aram_size() < kAramTest + kPatternBytes) {
        report.check(false, "ARAM is there for the driver's transfers");
        return;
    }
    std::memset(aram + kAramTest, 0, kPatternBytes);
    ARQRequest request{};
    g_note = {};
    // The request is on the stack and the queue refers to it until the callback is delivered, so
    // the AX frame below has to run before this function returns.
    ARQPostRequest(&request, kArqOwner, kMainToAram, 1, reinterpret_cast<uintptr_t>(pattern), kAramTest, kPatternBytes,
                   note_transfer);
    report.check(std::memcmp(aram + kAramTest, pattern, kPatternBytes) == 0 && g_note.calls == 0,
                 "an ARQ request copies to ARAM at once and does not call back inside the call");
    ax_run_frame();
    report.check(g_note.calls == 1 && g_note.request == &request, "the next AX frame delivers the ARQ callback");
    // The transfer back goes through the direct DMA call rather than the queue, so the data is
    // compared at once, with no frame in between.
    ARStartDMA(kAramToMain, reinterpret_cast<uintptr_t>(back), kAramTest, kReadBytes);
    report.check(std::memcmp(back, pattern, kReadBytes) == 0, "ARStartDMA reads ARAM back into main memory");
}

// The test sample memory: xorshift32 bytes, with a valid ADPCM header (a predictor
// 0..7 and a scale 0..8) on every frame of its first half.
constexpr uint32_t kAreaBytes = 0x10000;
// 4096 frames of 8 bytes are 32768 bytes, half of the area. Random ADPCM addresses have to stay in
// that half, because the rest holds random header bytes.
constexpr uint32_t kHeaderFrames = 4096;
constexpr uint32_t kFrameBytes = 8;
constexpr int kSamplesPerFrame = 14;
constexpr uint32_t kDecoderSeed = 0x12345678;
constexpr uint32_t kFirstFrame = 4;
constexpr uint32_t kDecodedFrames = 100;
// Predictor n uses entries 2n and 2n + 1, in units of 1/2048. Predictor 1, for example, is 0x800
// and 0: the previous sample at full weight and the one before it not at all.
constexpr int16_t kCoefficients[16] = {0,      0,      0x800, 0,      0,     0x800,  0x400, 0x400,
                                       0x1000, -0x800, 0xE00, -0x600, 0xC00, -0x400, 0x800, -0x400};
uint8_t g_area[kAreaBytes];

// The same seed gives the same sequence on every run, so a failure can be repeated. The state must
// not be 0, since 0 would yield 0 for ever.
uint32_t xorshift32(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void fill_test_area(uint32_t seed) {
    uint32_t x = seed;
    for (uint32_t i = 0; i < kAreaBytes; i += 2) {
        const uint32_t v = xorshift32(x);
        g_area[i] = static_cast<uint8_t>(v);
        g_area[i + 1] = static_cast<uint8_t>(v >> 8);
    }
    for (uint32_t f = 0; f < kHeaderFrames; ++f) {
        const uint32_t predictor = xorshift32(x) & 7;
        const uint32_t scale = xorshift32(x) % 9;
        // Overwrites the first byte of the frame: predictor 5 with scale 8 becomes 0x58.
        g_area[f * kFrameBytes] = static_cast<uint8_t>(predictor << 4 | scale);
    }
}

// An independent decoder of whole frames, from the format's definition.
void adpcm_reference(uint32_t first_frame, uint32_t frames, int32_t h1, int32_t h2, int16_t* out) {
    // n runs on across frames, so out needs room for 14 samples per frame. History also carries
    // over from frame to frame; h1 and h2 matter only as the state before the first one.
    int n = 0;
    for (uint32_t f = first_frame; f < first_frame + frames; ++f) {
        const uint8_t* frame = &g_area[f * kFrameBytes];
        const int32_t c1 = kCoefficients[2 * ((frame[0] >> 4) & 7)];
        const int32_t c2 = kCoefficients[2 * ((frame[0] >> 4) & 7) + 1];
        const int32_t scale = frame[0] & 0xF;
        for (int k = 0; k < kSamplesPerFrame; ++k) {
            const uint8_t byte = frame[1 + k / 2];
            int32_t nibble = k % 2 == 0 ? byte >> 4 : byte & 0xF;
            // Nibbles are signed: 7 stays 7, 8 becomes -8 and 15 becomes -1.
            if (nibble >= 8) nibble -= 16;
            // The sum is in units of 1/2048, and 1024 rounds it to nearest. Nibble 3 at scale 4
            // under predictor 1 with h1 = 100 gives (48 * 2048 + 2048 * 100 + 1024) >> 11 = 148.
            int32_t sample = ((nibble << scale) * 2048 + c1 * h1 + c2 * h2 + 1024) >> 11;
            sample = sample < -32768 ? -32768 : (sample > 32767 ? 32767 : sample);
            out[n++] = static_cast<int16_t>(sample);
            // The older history takes the previous sample before h1 is replaced. What enters the
            // history is the clamped value, so an overflow cannot feed back into later samples.
            h2 = h1;
            h1 = sample;
        }
    }
}

constexpr uint32_t kFrameSamples = 160;
// The interpolator starts with an empty history: at ratio 1.0 the output trails the
// source by three samples.
constexpr int kInterpolatorTrail = 3;
constexpr uint16_t kUnity = 0x8000;
constexpr uint16_t kBusesLeftRight = 3;
constexpr int kMaxRenderFrames = 20;
constexpr uint32_t kTimingSeed = 610839777;
constexpr uint32_t kVoiceSeed = 0xC0FFEE11;
constexpr int kTrials = 400;
constexpr int kTrialFrames = 200;
constexpr int kMaxDisagreements = 5;

// The test block: frames 4 to frames + 3 of the test area, a one-shot at unity
// gain on the left and right buses.
AxVoice test_block(uint32_t frames) {
    AxVoice v{};
    AxPb& pb = v.pb;
    pb.state = kRunning;
    pb.mixer_ctrl = kBusesLeftRight;
    pb.addr.format = kAxFormatAdpcm;
    // The block begins at nibble 4 * 16 = 64, so this is the last nibble of its last frame: for
    // 100 frames 1663, the end of frame 103.
    const uint32_t end = frames * 16 + 63;
    pb.addr.loop_hi = static_cast<uint16_t>(kSilentLoop >> 16), pb.addr.loop_lo = static_cast<uint16_t>(kSilentLoop);
    pb.addr.end_hi = static_cast<uint16_t>(end >> 16), pb.addr.end_lo = static_cast<uint16_t>(end);
    pb.addr.cur_hi = 0, pb.addr.cur_lo = static_cast<uint16_t>(kFirstFrame * 16 + 2);
    pb.src.ratio_hi = 1;
    pb.ve.volume = kUnity;
    pb.mix.left = kUnity;
    pb.mix.right = kUnity;
    std::memcpy(pb.adpcm.coefs, kCoefficients, sizeof kCoefficients);
    // Playback starts behind the header of frame 4, so the decoder never passes over that header
    // and has to be given its predictor and scale here.
    pb.adpcm.pred_scale = g_area[kFirstFrame * kFrameBytes];
    v.sync = kAxSyncAll;
    return v;
}

uint32_t mixer_position(const AxVoice& v) { return v.mixer.cur_addr; }

// The test area from seed, copied to the start of ARAM where the audio path reads
// it; false (and one failed check) when this run has no ARAM.
bool load_test_area(SelftestReporter& report, uint32_t seed) {
    // The reference decoder reads g_area and the audio path reads ARAM, so the two copies must
    // match. The copy overwrites the first 64 KiB of ARAM, which is possible here because the
    // game's driver is shut down at this point.
    fill_test_area(seed);
    uint8_t* aram = aram_base();
    if (aram == nullptr || aram_size() < kAreaBytes)
        return report.check(false, "ARAM holds the test area for the audio path");
    std::memcpy(aram, g_area, kAreaBytes);
    return true;
}

// The decoder through the audio path: the test area lies at the start of ARAM.
void rendered_one_shot(SelftestReporter& report) {
    if (!load_test_area(report, kDecoderSeed)) return;
    AxVoice v = test_block(kDecodedFrames);
    int frames = 0;
    static float outputs[kMaxRenderFrames * kFrameSamples];
    // The mixer state is taken over during the first render call, so it cannot be tested before
    // that; hence the exception for frame 0.
    while (frames < kMaxRenderFrames && (frames == 0 || v.mixer.state == kRunning)) {
        float right[kFrameSamples] = {};
        float* left = outputs + frames * kFrameSamples;
        std::fill(left, left + kFrameSamples, 0.0f);
        ax_render_voice(v, left, right);
        ++frames;
    }
    constexpr int kSamples = kDecodedFrames * kSamplesPerFrame;
    static int16_t expected[kSamples];
    // Starts from a history of zeros, as a fresh test block does.
    adpcm_reference(kFirstFrame, kDecodedFrames, 0, 0, expected);
    int mismatches = 0;
    for (int i = 0; i < kSamples; ++i) {
        // Output i is compared with source sample i - 3, and the first three outputs must be
        // silent. Equality is exact because the voice plays at ratio 1.0 and unity gain, where
        // nothing has to be rounded.
        const float want = i >= kInterpolatorTrail ? expected[i - kInterpolatorTrail] : 0.0f;
        if (outputs[i] == want) continue;
        if (mismatches++ == 0)
            report.note("first decoder mismatch at output %d: got %.0f, reference %.0f", i, outputs[i], want);
    }
    report.note("decoder: %d mismatches, %d AX frames, state %u, cur 0x%X", mismatches, frames, v.mixer.state,
                v.mixer.cur_addr);
    // 1400 samples at 160 per frame take 8.75 frames, so the voice ends within the ninth.
    report.check(mismatches == 0 && frames == 9 && v.mixer.state == 0,
                 "ADPCM decoder: 1400 samples of random frames (all eight predictors, scales 0 to 8) equal an "
                 "independent decoder (three samples later, the interpolator's trail), and the one-shot ends after "
                 "1400 samples (9 AX frames)");
    report.check(mixer_position(v) == kSilentLoop, "an ended one-shot parks on its loop address");
}

struct FrameOutput {
    float left[kFrameSamples];
    float right[kFrameSamples];
};

FrameOutput render(AxVoice& v) {
    // The buffers start at zero, so the result is the output of this voice alone.
    FrameOutput out{};
    ax_render_voice(v, out.left, out.right);
    return out;
}

// A changed block P against the unity block Q, both of 100 frames, frame by frame.
void gains_and_buses(SelftestReporter& report) {
    if (!load_test_area(report, kDecoderSeed)) return;
    AxVoice p = test_block(kDecodedFrames), q = test_block(kDecodedFrames);
    // Gains are relative to 0x8000, so envelope and right volume are each 0.5 and multiply to 0.25
    // on the right. Powers of two scale a float exactly, which is why the comparison needs no
    // tolerance.
    p.pb.ve.volume = 0x4000;
    p.pb.mix.right = 0x4000;
    bool scaled = true;
    for (int frame = 0; frame < 3; ++frame) {
        const FrameOutput a = render(p), b = render(q);
        for (uint32_t i = 0; i < kFrameSamples; ++i)
            scaled = scaled && a.left[i] == 0.5f * b.left[i] && a.right[i] == 0.25f * b.right[i];
    }
    report.check(scaled,
                 "gains: envelope 0x4000 with mixer volumes 0x8000 / 0x4000 give 0.5 and 0.25 of the unity "
                 "output");

    constexpr float kSurroundGain = 0.70710677f;
    constexpr uint16_t kSurroundOnly = 4;
    p = test_block(kDecodedFrames), q = test_block(kDecodedFrames);
    // test_block left both the left and right volumes at unity. With just the surround bit set,
    // any sound from those two buses would show up as a difference.
    p.pb.mixer_ctrl = kSurroundOnly;
    p.pb.mix.surround = kUnity;
    FrameOutput a = render(p), b = render(q);
    bool surround = true;
    for (uint32_t i = 0; i < kFrameSamples; ++i)
        surround = surround && std::fabs(a.left[i] - b.left[i] * kSurroundGain) <= 0.001f &&
                   std::fabs(a.right[i] - b.right[i] * kSurroundGain) <= 0.001f;
    report.check(surround,
                 "the surround bus goes to left and right at -3 dB, and a bus with its control bit off adds "
                 "nothing");

    constexpr int16_t kRamp = -16;
    p = test_block(kDecodedFrames), q = test_block(kDecodedFrames);
    p.pb.ve.delta = kRamp;
    // Sample k is scaled by (0x8000 - 16 * k) / 0x8000, so sample 0 still has full volume. After
    // 160 samples the volume is 32768 - 2560 = 30208, or 0x7600.
    a = render(p), b = render(q);
    bool ramped = true;
    for (uint32_t k = 0; k < kFrameSamples; ++k)
        ramped =
            ramped && std::fabs(a.left[k] - b.left[k] * (kUnity + kRamp * static_cast<float>(k)) / kUnity) <= 0.01f;
    report.check(ramped && p.mixer.volume == 0x7600,
                 "the volume envelope ramps by its delta per output sample, and the PB sees 160 steps");
}

// A looping block of three frames: after its first pass it plays frames 5 and 6
// again from the loop context of its parameter block.
void loop_context(SelftestReporter& report) {
    if (!load_test_area(report, kDecoderSeed)) return;
    constexpr uint32_t kLoopFrames = 3;
    // Nibble 82 is the first sample of frame 5, just behind its header, so a wrap never reads that
    // header.
    constexpr uint32_t kLoopNibble = 5 * 16 + 2;
    constexpr uint16_t kLoopHeader = 0x21;
    constexpr int16_t kLoopH1 = 1234, kLoopH2 = -777;
    // 197 outputs are 3 of trail, 42 of the first pass and 152 of the loop. With 28 samples a
    // pass, that covers five whole passes and 12 samples of a sixth.
    constexpr int kCompared = 197;
    AxVoice v = test_block(kLoopFrames);
    v.pb.addr.loop_flag = 1;
    v.pb.addr.loop_hi = 0, v.pb.addr.loop_lo = kLoopNibble;
    v.pb.adpcm_loop = {kLoopHeader, kLoopH1, kLoopH2};
    float outputs[2 * kFrameSamples];
    for (int frame = 0; frame < 2; ++frame) {
        FrameOutput out = render(v);
        std::memcpy(outputs + frame * kFrameSamples, out.left, sizeof out.left);
    }
    // The expected stream: frames 4 to 6 from history 0, then passes over frames 5 and 6.
    float expected[kCompared + kInterpolatorTrail] = {};
    int16_t first[kLoopFrames * kSamplesPerFrame], pass[2 * kSamplesPerFrame];
    adpcm_reference(kFirstFrame, kLoopFrames, 0, 0, first);
    // Each pass decodes frame 5 with the loop's predictor and scale, not its header's.
    const uint8_t kept = g_area[5 * kFrameBytes];
    // The reference takes predictor and scale from the header byte, so the loop's values are put
    // there for one call. ARAM was copied earlier and keeps the real header, which the voice must
    // ignore at the wrap. Frame 6 is decoded with its own header on both sides.
    g_area[5 * kFrameBytes] = static_cast<uint8_t>(kLoopHeader);
    adpcm_reference(5, 2, kLoopH1, kLoopH2, pass);
    g_area[5 * kFrameBytes] = kept;
    int n = kInterpolatorTrail;
    for (int16_t sample : first)
        if (n < kCompared + kInterpolatorTrail) expected[n++] = sample;
    // Each wrap restores the same history and header, so all passes are identical and one decoded
    // pass can be repeated until the array is full.
    while (n < kCompared + kInterpolatorTrail)
        for (int16_t sample : pass)
            if (n < kCompared + kInterpolatorTrail) expected[n++] = sample;
    bool equal = true;
    for (int i = 0; i < kCompared; ++i) equal = equal && outputs[i] == expected[i];
    report.check(equal && v.mixer.state == kRunning,
                 "a looping voice continues at its loop address with the loop context of the PB (predictor, scale, "
                 "history), pass after pass");
}

void ramp_out(SelftestReporter& report) {
    if (!load_test_area(report, kDecoderSeed)) return;
    AxVoice v = test_block(kDecodedFrames);
    render(v);
    // The order matters: a frame has to be rendered and its last output kept before the stop, or
    // the ramp has nothing to fade from.
    ax_voice_keep_last(v);
    v.mixer.state = 0;
    FrameOutput ramp{};
    ax_voice_ramp_out(v, ramp.left, ramp.right);
    report.check(v.mixer.last_left == 0.0f && std::fabs(ramp.left[kFrameSamples - 1]) < 0.001f && ramp.left[0] != 0.0f,
                 "a stopped voice ramps its last output to zero over the next frame (no step)");
    // The first ramp set last_left to 0, so a second call must add nothing. Otherwise a stopped
    // voice would go on making sound.
    FrameOutput again{};
    ax_voice_ramp_out(v, again.left, again.right);
    bool silent = true;
    for (uint32_t i = 0; i < kFrameSamples; ++i) silent = silent && again.left[i] == 0.0f && again.right[i] == 0.0f;
    report.check(silent, "and only once");
}

// Random voices on two copies of their block, one on each path, frame by frame.
void timing_equivalence(SelftestReporter& report) {
    if (!load_test_area(report, kTimingSeed)) return;
    uint32_t x = kVoiceSeed;
    int ended = 0, wraps = 0, disagreements = 0;
    // ADPCM is listed twice, so about half of the trials use it.
    constexpr uint16_t kFormats[4] = {kAxFormatAdpcm, kAxFormatAdpcm, kAxFormatPcm16, kAxFormatPcm8};
    for (int trial = 0; trial < kTrials && disagreements < kMaxDisagreements; ++trial) {
        const uint16_t format = kFormats[xorshift32(x) & 3];
        // Addresses count nibbles (ADPCM, in the half with valid headers), 16-bit or 8-bit samples.
        const uint32_t span = format == kAxFormatAdpcm   ? kAreaBytes
                              : format == kAxFormatPcm16 ? kAreaBytes / 2
                                                         : kAreaBytes;
        auto address = [&](bool header_ok) {
            uint32_t a = xorshift32(x) % span;
            // The first two nibbles of a frame are its header, not samples: 0x120 becomes 0x122.
            // Loop addresses skip this in about one trial in eight, so that jumps onto a header
            // are covered as well.
            if (format == kAxFormatAdpcm && !header_ok && (a & 0xF) < 2) a += 2;
            return a;
        };
        const uint32_t loop = address((xorshift32(x) & 7) == 0);
        // In about one trial in eight the end lies at or before the loop address, by up to 40. The
        // min keeps the unsigned subtraction from passing below 0: a loop at 10 gives an end at 0.
        // Otherwise the end is 16 to 4015 units behind the loop.
        const uint32_t end = (xorshift32(x) & 7) == 0 ? loop - std::min(loop, 40u) : loop + xorshift32(x) % 4000 + 16;
        const uint32_t cur = address(false);
        // From 4096, a ratio of 0.0625, up to 0x3FFFF + 4096, a little above 4.
        const uint32_t ratio = (xorshift32(x) & 0x3FFFF) + 4096;
        AxVoice a{};
        AxPb& pb = a.pb;
        pb.state = kRunning;
        pb.mixer_ctrl = kBusesLeftRight;
        pb.addr.format = format;
        pb.addr.loop_flag = xorshift32(x) & 1;
        pb.addr.loop_hi = static_cast<uint16_t>(loop >> 16), pb.addr.loop_lo = static_cast<uint16_t>(loop);
        pb.addr.end_hi = static_cast<uint16_t>(end >> 16), pb.addr.end_lo = static_cast<uint16_t>(end);
        pb.addr.cur_hi = static_cast<uint16_t>(cur >> 16), pb.addr.cur_lo = static_cast<uint16_t>(cur);
        pb.src.ratio_hi = static_cast<uint16_t>(ratio >> 16), pb.src.ratio_lo = static_cast<uint16_t>(ratio);
        pb.src.cur_frac = static_cast<uint16_t>(xorshift32(x));
        pb.ve.volume = static_cast<uint16_t>(xorshift32(x) & 0x7FFF);
        pb.ve.delta = static_cast<int16_t>(static_cast<int32_t>(xorshift32(x) % 1024) - 512);
        pb.mix.left = pb.mix.right = 0x4000;
        std::memcpy(pb.adpcm.coefs, kCoefficients, sizeof kCoefficients);
        pb.adpcm.pred_scale = static_cast<uint16_t>(xorshift32(x) & 0x7F);
        a.sync = kAxSyncAll;
        // Copied after the last field is set, so both voices start from identical state and a
        // later difference comes from the path taken.
        AxVoice b = a;
        for (int frame = 0; frame < kTrialFrames; ++frame) {
            const uint32_t before = a.mixer.cur_addr;
            float left[kFrameSamples] = {}, right[kFrameSamples] = {};
            ax_advance_voice(a);
            ax_render_voice(b, left, right);
            const AxMixerState& t = a.mixer;
            const AxMixerState& r = b.mixer;
            // The fraction is compared as well as the address, so an error of less than one sample
            // shows in the frame where it arises, not when it has grown to a whole step.
            if (t.state != r.state || t.cur_addr != r.cur_addr || t.volume != r.volume || t.frac != r.frac) {
                ++disagreements;
                report.note(
                    "trial %d frame %d: timing path state %u cur 0x%X vol 0x%X frac 0x%X, audio path state %u "
                    "cur 0x%X vol 0x%X frac 0x%X (format %u loop %u ratio 0x%X end 0x%X loop_addr 0x%X)",
                    trial, frame, t.state, t.cur_addr, t.volume, t.frac, r.state, r.cur_addr, r.volume, r.frac, format,
                    t.loop_flag, t.ratio, t.end_addr, t.loop_addr);
                break;
            }
            // Frame 0 is left out because the mixer had not taken the voice's address over yet, so
            // before means nothing there.
            if (frame > 0 && t.state == kRunning && t.cur_addr < before) ++wraps;
            if (t.state != kRunning) {
                ++ended;
                break;
            }
        }
    }
    report.note("DSP timing equivalence: %d voices, %d ended, %d loop wraps", kTrials, ended, wraps);
    // The lower bounds on ends and wraps make sure that the random voices really reached those
    // cases. Agreement among voices that merely ran straight on would prove little.
    report.check(ended > 20 && wraps > 20 && disagreements == 0,
                 "the timing-only path and the audio path move 400 random voices (ADPCM, PCM16, PCM8, loops, ratios "
                 "0.06 to 4, ramps) identically, frame by frame");
}

// One step of the game's sound: its update, then one AX frame.
void sound_step() {
    snd_update();
    ax_run_frame();
}

// Answers the step limit when the driver never becomes ready, so callers test the state again
// instead of trusting the count.
int steps_until_ready() {
    int steps = 0;
    while ((snd_interface_state() & kDriverReady) != kDriverReady && steps < kReadySteps) sound_step(), ++steps;
    return steps;
}

constexpr uint16_t kTitleJingle = 0x103D;
constexpr uint16_t kTitleEnter = 0x1001;
constexpr uint16_t kCueTypeMask = 0xF;
constexpr uint16_t kCueEnd = 15;
constexpr uint16_t kCueSoundMask = 0xF880;
// The mask leaves out the bits that tell sounds of this kind apart: 0x9006 and 0x9002 both reduce
// to 0x9000.
constexpr uint16_t kCueSoundGroup = 0x9000;
constexpr int kMinCues = 501;
constexpr int kJingleFrames = 3000;
constexpr uint32_t kJingleVoices = 2;

// The driver as the game started it: its banks, its cue tables and the title's jingle.
void sound_interface(SelftestReporter& report) {
    report.check(snd_interface_state() & 1, "the game started the driver (snd_init)");
    const int steps = steps_until_ready();
    report.note("sound interface ready after %d AX frames (%.2f s)", steps, steps * kFrameSeconds);
    report.check((snd_interface_state() & kDriverReady) == kDriverReady,
                 "the driver reads both pack headers and loads the common bank by itself");
    // One more second of steps, because being ready covers the common bank, while group 7 is
    // checked here as well.
    for (int i = 0; i < 200; ++i) sound_step();
    report.check(snd_group_ready(0) && snd_group_ready(7), "groups 0 (bank 0xBC) and 7 (bank 0) hold their banks");
    dvd_pump();
    int cues = 0, plausible = 0, types[4] = {};
    for (const auto& table : snd_interface().cues)
        for (const SndCue& cue : table) {
            const uint16_t type = cue.word0 & kCueTypeMask;
            // Type 15 ends a table, so the entries behind it are neither counted nor judged.
            if (type == kCueEnd) break;
            ++cues;
            if (type < 4 && (cue.sound & kCueSoundMask) == kCueSoundGroup) ++plausible, ++types[type];
        }
    report.note("cue tables: %d cues, %d plausible (types 0/1/2/3: %d/%d/%d/%d)", cues, plausible, types[0], types[1],
                types[2], types[3]);
    // The minimum guards against tables that end at once: with no cues at all, plausible == cues
    // would hold.
    report.check(cues >= kMinCues && plausible == cues,
                 "the cue tables read from SECTL.MRG decode into plausible cues (type, sound)");
    // The first call has the jingle loaded and the later kTitleEnter starts it. The jingle is left
    // playing at the end, and menu_sounds and driver_shutdown both count on its two voices.
    snd_play(kTitleJingle);
    int frames = 0;
    while (!snd_stream_loaded(kTitleJingle) && frames < kJingleFrames) ax_run_frame(), ++frames;
    report.note("title jingle 0x103D ready after %d AX frames (%.2f s)", frames, frames * kFrameSeconds);
    report.check(snd_stream_loaded(kTitleJingle), "the title's jingle wait ends by itself");
    snd_play(kTitleEnter);
    frames_of_sound(100);
    report.check(ax_voices_running() == kJingleVoices, "starting it runs its two stream voices");
    frames_of_sound(400);
    report.check(ax_voices_running() == kJingleVoices,
                 "and they are still running two seconds later (the stream loops through ARAM)");
}

constexpr int32_t kCommonGroup = 0;
constexpr int32_t kCursorSound = 6;  // 0x9006
constexpr int32_t kDecideSound = 2;  // 0x9002
constexpr uint16_t kGameDecide = 0x9002;

// The menu's sounds next to the jingle's streams (running: the voices they take)
// and a game sound of the same class: the menu takes no voice of the game's.
void menu_sounds_beside_the_game(SelftestReporter& report, uint32_t running) {
    int32_t priority = 0, class_id = 0;
    report.check(snd_sound_info(kCommonGroup, kCursorSound, &priority, &class_id) == 1,
                 "menu sounds: the common bank holds the cursor sound 0x9006");
    report.note("menu sounds: 0x9006 has priority %d, class %d", priority, class_id);
    const uint32_t cursor = menu_sound_play_now(menu::kMenuSoundMove);
    report.check(cursor != 0 && snd_handle_active(cursor),
                 "menu sounds: the cursor sound 0x9006 starts on a voice of the menu's own");
    frames_of_sound(4);
    // Exactly one voice more than before: a smaller number would mean that the menu's sound had
    // displaced a stream.
    report.check(ax_voices_running() == running + 1,
                 "menu sounds: it runs next to the jingle's two stream voices (none of them taken)");
    snd_play(kGameDecide);
    frames_of_sound(1);
    const uint32_t with_game_sound = ax_voices_running();
    const int32_t verdict = snd_check_start(kCommonGroup, kDecideSound, &cursor, 1);
    int32_t decide_class = 0;
    snd_sound_info(kCommonGroup, kDecideSound, nullptr, &decide_class);
    // The expected answer follows from the class in the loaded bank: 2 refuses the sound, 0 lets
    // it start. The check therefore holds for discs whose decide sound has a class and for those
    // where it has none.
    report.check(verdict == (decide_class > 0 ? 2 : 0),
                 "menu sounds: a game sound of the same class playing refuses the menu's (class 0: no conflict)");
    const uint32_t decide = menu_sound_play_now(menu::kMenuSoundDecide);
    frames_of_sound(1);
    report.check(decide_class > 0 ? decide == 0 : decide != 0 && ax_voices_running() >= with_game_sound,
                 "menu sounds: the game's decide sound keeps playing through the menu's");
}

// The menu sounds' own rules, then their sounds beside the game's; the battle's
// logic is not touched. Answers the rules' failures, which the rules count apart.
int menu_sounds(SelftestReporter& report) {
    // Taken before any menu sound starts, so that it counts the voices the game already uses.
    const uint32_t running = ax_voices_running();
    const uint64_t hash = vs_state_hash();
    const int rule_failures = menu_sound_selftest();
    const bool interface_sounds = snd_sound_info(kCommonGroup, kCursorSound, nullptr, nullptr) == 1 &&
                                  snd_sound_info(kCommonGroup, kDecideSound, nullptr, nullptr) == 1;
    // A loaded common bank without the interface sounds is a disc made for other tests.
    if (snd_group_ready(kCommonGroup) && !interface_sounds)
        report.note("menu sounds: the common bank of this disc holds %u sound(s), without the cursor sound 0x9006 "
                    "or the decide sound 0x9002: the menu's sounds beside the game's are not checked",
                    static_cast<uint32_t>(snd_driver_state().banks[kCommonGroup].count));
    else
        menu_sounds_beside_the_game(report, running);
    report.check(vs_state_hash() == hash, "menu sounds: the battle's logic hash is unchanged");
    return rule_failures;
}

// The driver shut down with sounds playing; its voices go back to AX.
void driver_shutdown(SelftestReporter& report) {
    snd_play_group_sound(0, 0);
    frames_of_sound(20);
    report.note("before the shutdown: %u voices running of %u acquired", ax_voices_running(), ax_voices_acquired());
    report.check(ax_voices_running() > kJingleVoices,
                 "sounds are playing before the shutdown (two jingle streams and a one-shot)");
    // The fade-out needs AX frames to finish, and snd_quit has to run them itself because nothing
    // else does during the call. The frame counter must therefore have moved.
    const uint32_t before = ax_frame_count();
    snd_quit();
    report.note("shutdown took %u AX frames", ax_frame_count() - before);
    report.check(!(snd_interface_state() & 1) && ax_frame_count() > before,
                 "the driver shutdown returns, and it ran AX frames to free the fading voices");
    report.check(ax_voices_acquired() == 0, "AXQuit released every voice");
}

void driver_restart(SelftestReporter& report) {
    snd_reset_cues();
    snd_init();
    const int steps = steps_until_ready();
    report.note(
        "sound interface ready again after %d AX frames (pending completions %u, headers read %d, loaded %d, "
        "callback %p)",
        steps, snd_completion_pending(), snd_driver_headers_read() ? 1 : 0, (snd_interface_state() & 2) ? 1 : 0,
        reinterpret_cast<void*>(ax_get_callback()));
    report.check((snd_interface_state() & kDriverReady) == kDriverReady,
                 "a driver started a second time loads its common bank and becomes ready");
    // Exactly one voice is expected, since the restarted driver has no jingle playing.
    snd_play_group_sound(0, 0);
    frames_of_sound(10);
    report.check(ax_voices_running() == 1, "and plays a one-shot again");
}

constexpr int32_t kBattleBanks[6] = {55, 82, 85, 5, 104, 62};
constexpr int kBattleReadySteps = 6000;

// Returns once no more than the given number of voices run, or after 1000 frames if a sound goes
// on without end.
int frames_until_quiet(uint32_t running) {
    int n = 0;
    while (ax_voices_running() > running && n < kMaxFrames) ax_run_frame(), ++n;
    return n;
}

void battle_banks(SelftestReporter& report) {
    frames_until_quiet(0);
    // Slot n takes entry n - 1, so group 1 gets bank 55. Group 0 is left alone, as it holds the
    // common bank.
    for (int slot = 1; slot <= 6; ++slot) snd_set_group(slot, static_cast<uint32_t>(kBattleBanks[slot - 1]), 0);
    auto all_ready = [] {
        for (int slot = 1; slot <= 6; ++slot)
            if (!snd_group_ready(slot)) return false;
        return true;
    };
    int steps = 0;
    while (!all_ready() && steps < kBattleReadySteps) sound_step(), ++steps;
    report.note("battle banks (groups 1 to 6) loaded after %d AX frames", steps);
    report.check(all_ready(), "the six battle banks load into groups 1 to 6 through the game's interface");
    bool all_started = true;
    for (int slot = 1; slot <= 6; ++slot) {
        const uint32_t before = ax_voices_running();
        snd_play_group_sound(slot, 0);
        frames_of_sound(4);
        const uint32_t after = ax_voices_running();
        if (after <= before) {
            all_started = false;
            report.note("battle bank 0x%X (group %d): sound 0 started no voice (%u running before, %u after)",
                        kBattleBanks[slot - 1], slot, before, after);
        }
        // Waits for this sound to end, so that the next slot's count of voices before its start
        // does not include it. If it did, a voice ending in between could hide a new one.
        frames_until_quiet(before);
        frames_of_sound(40);
    }
    report.check(all_started, "sound 0 of each battle bank starts a voice");
}

// A sound entry in the disc's byte order.
void write_sound_entry(uint8_t* e) {
    using platform::store_be16;
    using platform::store_be32;
    store_be32(e + 8, 44100);
    store_be16(e + 12, 1);
    store_be16(e + 14, 0);
    store_be32(e + 16, 2);
    store_be32(e + 20, 127909);
    store_be32(e + 24, 2);
    // The values differ from each other and mostly from their swapped forms: coefficient 5 is
    // 0x0105 and would read 0x0501 if left unconverted.
    for (int k = 0; k < 16; ++k) store_be16(e + 28 + 2 * k, static_cast<uint16_t>(256 + k));
    store_be16(e + 60, 2048);
    store_be16(e + 62, 12);
    store_be16(e + 74, 77);
    store_be16(e + 76, 18);
    store_be16(e + 78, 106);
    store_be16(e + 80, 64);
    store_be16(e + 82, 127);
}

void byte_order(SelftestReporter& report) {
    static SndBankHeader bank;
    std::memset(&bank, 0, sizeof bank);
    auto* b = reinterpret_cast<uint8_t*>(&bank);
    platform::store_be32(b, 5894304);
    platform::store_be32(b + 4, 141);
    write_sound_entry(reinterpret_cast<uint8_t*>(&bank.entries[0]));
    // Filling the first and the last entry catches a conversion loop that stops early or starts
    // late; the entries between them stay zero.
    write_sound_entry(reinterpret_cast<uint8_t*>(&bank.entries[kSndBankSounds - 1]));
    snd_bank_swap(&bank);
    report.check(bank.size == 5894304 && bank.count == 141,
                 "a bank header's size and sound count come out as host integers");
    const SndSoundEntry& e = bank.entries[0];
    report.check(e.end == 127909 && e.format == 0 && e.loop_flag == 1 && e.rate == 44100,
                 "sound entry: rate, loop flag, format, addresses");
    report.check(e.coefs[5] == 261 && e.priority == 18 && e.pan == 64, "sound entry: coefficients, priority, pan");
    report.check(bank.entries[kSndBankSounds - 1].rate == 44100, "the last of the 256 entries is converted too");

    SndStreamHeader stream{};
    auto* h = reinterpret_cast<uint8_t*>(&stream);
    platform::store_be32(h + 8, 0x10000000);
    write_sound_entry(reinterpret_cast<uint8_t*>(&stream.channels[0]));
    // Only the second channel is read back: a conversion that handled just the first one would
    // leave its rate in the wrong order.
    write_sound_entry(reinterpret_cast<uint8_t*>(&stream.channels[1]));
    snd_stream_swap(&stream);
    report.check(stream.flags == 0x10000000 && stream.channels[1].rate == 44100,
                 "a stream header's flags and both sound entries are converted");
}

void random_range(SelftestReporter& report) {
    bool divisor_zero = true, ordinary = true, negative = true;
    for (int i = 0; i < 64; ++i) {
        // hi - lo + 1 is 0 here. The raw number lies in 0..32767, so the result may be anything
        // from 5 to 5 + 32767 = 32772; with lo = -4 the top is 32763.
        const int32_t a = snd_rand_range(5, 4);
        divisor_zero = divisor_zero && a >= 5 && a <= 32772;
        ordinary = ordinary && snd_rand_range(7, 7) == 7 && snd_rand_range(0, 9) < 10;
        const int32_t b = snd_rand_range(-4, -5);
        negative = negative && b >= -4 && b <= 32763;
    }
    report.check(divisor_zero, "the driver's random range with hi = lo - 1 (divisor 0): lo + the raw number, no trap");
    report.check(ordinary, "and ordinary ranges still stay inside [lo, hi]");
    report.check(negative, "a zero divisor with a negative low end");
}

}  // namespace

int selftest_audio() {
    SelftestReporter report;
    // Has to come first: it checks the driver as the game started it, and the jingle it leaves
    // running is needed by the next two steps.
    sound_interface(report);
    const int menu_rule_failures = menu_sounds(report);
    // The AX checks run on a layer of their own: the driver lets go of its voices
    // first and is started a second time at the end.
    driver_shutdown(report);
    reset_ax();
    voices(report);
    // The same voices again on the audio path, which a muted run does not take by itself.
    audio_set_render_without_output(1);
    reset_ax();
    voices(report);
    audio_set_render_without_output(0);
    reset_ax();
    priorities(report);
    driver_io(report);
    byte_order(report);
    rendered_one_shot(report);
    gains_and_buses(report);
    loop_context(report);
    ramp_out(report);
    timing_equivalence(report);
    // Closes the layer used by the AX checks, so that the driver's second start does not meet
    // voices or callbacks left over from them.
    AXQuit();
    driver_restart(report);
    // Needs the driver that driver_restart has just brought up, with its common bank loaded.
    battle_banks(report);
    random_range(report);
    // The menu's rules count their failures apart from this reporter, so they are added here or
    // they would be lost from the group's result.
    return report.failures() + menu_rule_failures;
}
