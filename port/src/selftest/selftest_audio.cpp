// The sound side: AX voices run frame by frame on the main thread (their timing,
// loops, envelopes and stops), voice priorities and stealing, a second start of
// the game's sound driver, and the driver's random range.
#include <cstdint>
#include <cstdio>

#include "platform/audio/ax.h"
#include "port/core/src/game/sound_if.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

constexpr uint16_t kRunning = 1;
constexpr uint16_t kFormatAdpcm = 0;
constexpr uint32_t kSilentLoop = 0x8002;
constexpr uint32_t kStart = 0x10002;
constexpr uint32_t kEnd = 0x17CFF;
constexpr uint32_t kLoopStart = 0x100E2;
constexpr uint32_t kRatioOne = 0x10000;
constexpr uint16_t kVolume = 0x3FFF;
constexpr uint32_t kTestPriority = 20;
constexpr int kMaxFrames = 1000;
constexpr double kFrameSeconds = 0.005;
constexpr uint16_t kFadeLimit = 0x780;
constexpr int kReadySteps = 3000;
constexpr uint8_t kDriverReady = 0x7;  // started, headers read, common bank loaded

uint32_t position(const AxVoice* v) { return (uint32_t{v->pb.addr.cur_hi} << 16) | v->pb.addr.cur_lo; }
bool running(const AxVoice* v) { return v->pb.state == kRunning; }

void frames(int n) {
    for (int i = 0; i < n; ++i) ax_run_frame();
}

// The AX layer with no voice and no callback.
void reset_ax() {
    AXQuit();
    AXInit();
    AXRegisterCallback(nullptr);
}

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
    v->sync = kAxSyncAll;
    return v;
}

int frames_until_stop(const AxVoice* v) {
    int n = 0;
    while (running(v) && n < kMaxFrames) ax_run_frame(), ++n;
    return n;
}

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
    report.check(one_shot >= 174 && one_shot <= 178,
                 "a one-shot voice ends after its samples last (28000 / 160 = 175 AX frames)");
    report.check(position(v) == kSilentLoop,
                 "a stopped one-shot voice sits on its loop address (the driver's silent block)");
    reset_ax();

    v = voice_setup(kSilentLoop, false, 2 * kRatioOne);
    frames(1);
    const int fast = frames_until_stop(v);
    report.check(fast >= 86 && fast <= 90, "twice the sample rate ends in half the time");
    reset_ax();

    v = voice_setup(kLoopStart, true, kRatioOne);
    frames(1);
    int wraps = 0;
    uint32_t before = position(v);
    for (int i = 0; i < 400; ++i) {
        ax_run_frame();
        const uint32_t now = position(v);
        wraps += now < before ? 1 : 0;
        before = now;
    }
    report.check(wraps == 2 && running(v), "a looping voice wraps twice in 400 frames and keeps running");
    // It starts before its loop: once it has wrapped it stays inside the loop.
    report.check(position(v) >= kLoopStart && position(v) <= kEnd,
                 "a looping voice stays between its loop and end addresses");
    reset_ax();

    v = voice_setup(kSilentLoop, false, kRatioOne);
    frames(1);
    AXSetVoiceVeDelta(v, -0x18);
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
        taken[i] = AXAcquireVoice(5, note_voice, i);
        all = all && taken[i] != nullptr;
    }
    report.check(all, "64 voices can be acquired");
    report.check(AXAcquireVoice(5, nullptr, 0) == nullptr,
                 "a request at the same priority finds no voice when all 64 are taken");
    AxVoice* stolen = AXAcquireVoice(6, nullptr, 0);
    report.check(all && stolen == taken[0], "a higher priority request steals the oldest voice of the lowest priority");
    if (all) AXSetVoicePriority(taken[1], 30);
    AxVoice* next = AXAcquireVoice(7, nullptr, 0);
    report.check(all && next == taken[2], "the next one takes the next oldest, not the voice raised to priority 30");
    reset_ax();
}

void driver_restart(SelftestReporter& report) {
    snd_reset_cues();
    snd_init();
    int steps = 0;
    while ((snd_interface_state() & kDriverReady) != kDriverReady && steps < kReadySteps) {
        snd_update();
        ax_run_frame();
        ++steps;
    }
    report.note("sound interface ready again after %d AX frames (state %u)", steps, snd_interface_state());
    report.check((snd_interface_state() & kDriverReady) == kDriverReady,
                 "a driver started a second time loads its common bank and becomes ready");
}

void random_range(SelftestReporter& report) {
    bool divisor_zero = true, ordinary = true, negative = true;
    for (int i = 0; i < 64; ++i) {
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
    // The game's driver lets go of its voices first; it is started again at the end.
    snd_quit();
    reset_ax();
    voices(report);
    priorities(report);
    report.note(
        "audio: the driver's file and ARAM I/O, bank byte order, the ADPCM decoder against a reference, gains, "
        "loop context, ramp-out and the timing equivalence are not checked (their test operations are not "
        "built yet)");
    driver_restart(report);
    random_range(report);
    return report.failures();
}
