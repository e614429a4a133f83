/*
 * Checks the AX voice mixer by placing sample data in ARAM, starting voices on it and comparing
 * what each frame produces with values worked out here. start_voice fills a parameter block and
 * spends one frame on the sync; each later ax_run_frame mixes 160 samples, which the capture hook
 * copies into g_left and g_right. g_render switches between rendered and timing-only frames, which
 * must move a voice identically. The last tests hash a large random scene and demand the same
 * digest from each build of the mixer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "platform/audio/ai.h"
#include "platform/audio/ax.h"
#include "platform/start/platform.h"

namespace {

constexpr uint32_t kAramBytes = 0x40000;

// The mixer asks for this through wants(). With false a frame only advances the voices, so a test
// that does so compares positions and not g_left or g_right.
bool g_render = true;
float g_left[kAxFrameSamples];
float g_right[kAxFrameSamples];

bool wants() { return g_render; }
void capture(const float* left, const float* right, int16_t* out) {
    std::memcpy(g_left, left, sizeof g_left);
    std::memcpy(g_right, right, sizeof g_right);
    // Four bytes per sample are one 16-bit left and right pair. The converted output is silence,
    // because the tests look at the floats before conversion.
    std::memset(out, 0, kAxFrameSamples * 4);
}

class AxMixer : public ::testing::Test {
protected:
    void SetUp() override {
        platform::audio::reset_for_tests();
        // The size has to be in place before ARInit, which sets up no ARAM while it is zero, and
        // aram_pointer would then return null to the tests that write samples.
        platform::mutable_config().mem2Size = kAramBytes;
        ARInit(nullptr, 0);
        AxHooks hooks{};
        hooks.wants_samples = wants;
        hooks.convert_frame = capture;
        platform::audio::set_ax_hooks(hooks);
        g_render = true;
        AXInit();
    }
    void TearDown() override {
        AXQuit();
        platform::audio::set_ax_hooks({});
        platform::audio::reset_for_tests();
        platform::mutable_config().mem2Size = 0;
    }
};

// The defaults give a PCM16 one-shot at pitch 1.0 (0x10000 in 16.16 fixed point) and full volume
// (0x8000 is 1.0), on the left bus alone. Addresses count units of the format: bytes for PCM8,
// 16-bit words for PCM16 and nibbles for ADPCM. The end address is inclusive.
struct VoiceSetup {
    uint16_t format = kAxFormatPcm16;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t loop = 0;
    uint16_t loop_flag = 0;
    uint32_t ratio = 0x10000;
    uint16_t volume = 0x8000;
    int16_t delta = 0;
    uint16_t left = 0x8000;
    uint16_t right = 0;
    uint16_t surround = 0;
    const int16_t* coefs = nullptr;
    uint16_t pred_scale = 0;
};

// Acquires a voice, fills its parameter block and lets one AX frame sync it,
// so the next frame is the voice's first rendered one.
AxVoice* start_voice(const VoiceSetup& s) {
    AxVoice* v = AXAcquireVoice(10, nullptr, 0);
    EXPECT_NE(v, nullptr);
    AxPb& pb = v->pb;
    pb = AxPb{};  // a reused voice keeps the last run's fraction and history otherwise
    pb.state = 1;
    // A bus is switched on only if its volume is not zero: left is bit 0, right bit 1, surround
    // bit 2. Left and right together give 3.
    pb.mixer_ctrl = (s.left ? 0x1 : 0) | (s.right ? 0x2 : 0) | (s.surround ? 0x4 : 0);
    pb.mix.left = s.left;
    pb.mix.right = s.right;
    pb.mix.surround = s.surround;
    pb.ve = {s.volume, s.delta};
    // Each 32-bit address goes in as a high and a low half, in the order loop, end, start. 0x12345
    // becomes 0x0001 and 0x2345.
    pb.addr = {s.loop_flag, s.format, static_cast<uint16_t>(s.loop >> 16), static_cast<uint16_t>(s.loop),
               static_cast<uint16_t>(s.end >> 16), static_cast<uint16_t>(s.end), static_cast<uint16_t>(s.start >> 16),
               static_cast<uint16_t>(s.start)};
    if (s.coefs != nullptr) std::memcpy(pb.adpcm.coefs, s.coefs, sizeof pb.adpcm.coefs);
    pb.adpcm.pred_scale = s.pred_scale;
    pb.adpcm_loop.pred_scale = s.pred_scale;
    pb.src.ratio_hi = static_cast<uint16_t>(s.ratio >> 16);
    pb.src.ratio_lo = static_cast<uint16_t>(s.ratio);
    v->sync = kAxSyncAll;
    ax_run_frame();
    return v;
}

// The address counts 16-bit samples, hence the doubling to bytes. ARAM holds them with the high
// byte first, so 0x1234 is stored as 0x12, 0x34 whatever the host's byte order. The caller keeps
// the whole range inside ARAM, as only the first address is looked up.
void write_pcm16(uint32_t sample_address, const std::vector<int16_t>& samples) {
    uint8_t* p = aram_pointer(sample_address * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        p[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
        p[2 * i + 1] = static_cast<uint8_t>(samples[i]);
    }
}

// The interpolator starts with an empty history, so at ratio 1.0 the output
// trails the source by three samples.
float source_at(const std::vector<int16_t>& samples, int64_t i) {
    return i >= 3 && static_cast<size_t>(i - 3) < samples.size() ? samples[i - 3] : 0.0f;
}

TEST_F(AxMixer, PcmFormatsAtUnityRatioReproduceTheirSamplesScaledByTheBuses) {
    std::vector<int16_t> pcm16(400);
    // Spreads the values over -30000 to 29999, so both signs and large jumps between neighbours
    // occur.
    for (size_t i = 0; i < pcm16.size(); ++i) pcm16[i] = static_cast<int16_t>((i * 977) % 60000 - 30000);
    write_pcm16(0x1000, pcm16);
    std::vector<int16_t> pcm8(400);
    uint8_t* bytes = aram_pointer(0x8000);
    for (size_t i = 0; i < pcm8.size(); ++i) {
        // 37 has no factor in common with 256, so any 256 samples in a row take every 8-bit value
        // once, and 400 cover them all.
        int8_t b = static_cast<int8_t>((i * 37) % 256 - 128);
        bytes[i] = static_cast<uint8_t>(b);
        // An 8-bit sample counts as the high byte of a 16-bit one: -128 is expected as -32768.
        pcm8[i] = static_cast<int16_t>(b * 256);
    }
    struct Case {
        uint16_t format;
        uint32_t start;
        const std::vector<int16_t>* samples;
    };
    for (const Case& c : {Case{kAxFormatPcm16, 0x1000, &pcm16}, Case{kAxFormatPcm8, 0x8000, &pcm8}}) {
        SCOPED_TRACE(c.format);
        VoiceSetup s;
        s.format = c.format;
        s.start = s.loop = c.start;
        s.end = c.start + 399;
        s.left = 0x8000;
        s.right = 0x4000;
        AxVoice* v = start_voice(s);
        // Two frames read 320 outputs, which reach source sample 316 at most, so the voice does
        // not come to its end at 399 while it is compared.
        for (int frame = 0; frame < 2; ++frame) {
            ax_run_frame();
            for (uint32_t i = 0; i < kAxFrameSamples; ++i) {
                float expected = source_at(*c.samples, frame * 160 + i);
                ASSERT_EQ(g_left[i], expected) << i;
                ASSERT_EQ(g_right[i], expected * 0.5f) << i;
            }
        }
        AXFreeVoice(v);
        ax_run_frame();
    }
}

TEST_F(AxMixer, EnvelopeAndMixerVolumesScaleTheOutput) {
    // With a constant source, interpolation cannot change the value, and sample 100 lies well past
    // the three silent ones at the start. What is left is pure scaling: 16384 at volume 0x4000
    // gives 8192, and a right bus of 0x4000 halves that to 4096. The surround bus goes to both
    // sides at 1/sqrt(2).
    write_pcm16(0x1000, std::vector<int16_t>(2000, 16384));
    struct Case {
        uint16_t volume, left, right, surround;
        float want_left, want_right;
    };
    const Case cases[] = {
        {0x4000, 0x8000, 0x4000, 0, 8192.0f, 4096.0f},
        {0x8000, 0x8000, 0, 0, 16384.0f, 0.0f},
        {0x8000, 0, 0, 0x8000, 16384.0f * 0.70710677f, 16384.0f * 0.70710677f},
    };
    for (const Case& c : cases) {
        VoiceSetup s;
        s.start = s.loop = 0x1000;
        s.end = 0x1000 + 1999;
        s.volume = c.volume;
        s.left = c.left;
        s.right = c.right;
        s.surround = c.surround;
        AxVoice* v = start_voice(s);
        ax_run_frame();
        EXPECT_FLOAT_EQ(g_left[100], c.want_left);
        EXPECT_FLOAT_EQ(g_right[100], c.want_right);
        AXFreeVoice(v);
        ax_run_frame();
    }
}

TEST_F(AxMixer, EnvelopeStepsOncePerSampleAndAStoppedVoiceFadesOverOneFrame) {
    write_pcm16(0x1000, std::vector<int16_t>(4000, 16384));
    VoiceSetup s;
    s.start = s.loop = 0x1000;
    s.end = 0x1000 + 3999;
    s.volume = 0x8000;
    s.delta = -0x18;
    AxVoice* v = start_voice(s);
    ax_run_frame();
    for (uint32_t i = 3; i < kAxFrameSamples; ++i) {
        // Sample i uses the volume before its own step, so sample 0 gets the full 0x8000. After
        // 160 steps of -24 the voice holds 32768 - 3840 = 28928, which the check after the loop
        // expects.
        float volume = static_cast<float>(0x8000 - 0x18 * static_cast<int>(i));
        ASSERT_FLOAT_EQ(g_left[i], volume / 32768.0f * 16384.0f) << i;
    }
    EXPECT_EQ(v->mixer.volume, 0x8000 - 0x18 * 160);
    float last = g_left[159];
    AXSetVoiceState(v, 0);
    ax_run_frame();  // still running: the change takes effect at the end of this frame
    last = g_left[159];
    ax_run_frame();
    // The fade starts from the last sample mixed, not from the source. Sample 0 is 159/160 of it
    // and sample 159 is exactly 0, so the frame after it is silent.
    for (uint32_t i = 0; i < kAxFrameSamples; ++i)
        ASSERT_FLOAT_EQ(g_left[i], last * (1.0f - static_cast<float>(i + 1) / 160.0f)) << i;
    ax_run_frame();
    EXPECT_TRUE(std::all_of(g_left, g_left + 160, [](float x) { return x == 0.0f; }));
    EXPECT_EQ(v->pb.state, 0);
}

// Straightforward DSP-ADPCM decoder, one frame at a time, to compare the mixer with.
std::vector<int16_t> decode_frames(const uint8_t* data, size_t frames, const int16_t* coefs) {
    std::vector<int16_t> out;
    // The two previous outputs carry over from one frame to the next, so frames have to be decoded
    // in order from the first.
    int32_t h1 = 0, h2 = 0;
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = data + 8 * f;
        // Each 8-byte frame opens with a header byte: bits 4 to 6 choose a coefficient pair, and
        // the low four bits are the exponent of the scale. The other seven bytes hold 14 samples,
        // high nibble first.
        int32_t predictor = (frame[0] >> 4) & 7;
        int32_t scale = 1 << (frame[0] & 0xF);
        for (int n = 0; n < 14; ++n) {
            int32_t nibble = n % 2 == 0 ? frame[1 + n / 2] >> 4 : frame[1 + n / 2] & 0xF;
            // Nibbles are signed, so 8 to 15 stand for -8 to -1.
            if (nibble >= 8) nibble -= 16;
            // Coefficients have 11 fraction bits, so 2048 is 1.0, and adding 1024 rounds to
            // nearest. With the pair {2048, 0}, nibble -1, scale 4 and a last output of 100, the
            // sum is -8192 + 204800 + 1024 = 197632, and the shift gives 96.
            int32_t v = (nibble * scale * 2048 + coefs[2 * predictor] * h1 + coefs[2 * predictor + 1] * h2 + 1024) >> 11;
            // The clamp comes before the history is updated, so the samples that follow are
            // predicted from the clipped value.
            v = std::clamp(v, -32768, 32767);
            h2 = h1;
            h1 = v;
            out.push_back(static_cast<int16_t>(v));
        }
    }
    return out;
}

// Eight pairs of weights for the last and the second last output. The first pair predicts nothing,
// the second repeats the last output, and the third, 2.0 and -1.0, continues a straight line.
const int16_t kCoefs[16] = {0, 0, 2048, 0, 4096, -2048, 1800, -600, 3000, -1200, 1000, 500, 3500, -1700, -400, 200};

TEST_F(AxMixer, AdpcmFramesDecodeLikeAnIndependentDecoderAcrossAllPredictorsAndScales) {
    std::mt19937 random(7);
    constexpr size_t kFrames = 100;
    constexpr uint32_t kByteBase = 0x2000;
    uint8_t* data = aram_pointer(kByteBase);
    for (size_t f = 0; f < kFrames; ++f) {
        // Steps through the 8 predictors and then through scales 0 to 8, so the first 72 frames
        // contain every pairing once. The 1280 outputs compared reach into the 92nd frame and so
        // cover them all.
        data[8 * f] = static_cast<uint8_t>(((f % 8) << 4) | (f / 8 % 9));
        for (int b = 1; b < 8; ++b) data[8 * f + b] = static_cast<uint8_t>(random());
    }
    std::vector<int16_t> want = decode_frames(data, kFrames, kCoefs);
    VoiceSetup s;
    s.format = kAxFormatAdpcm;
    // ADPCM addresses count nibbles, 16 to a frame. The start is the byte address doubled, plus 2
    // to pass the header byte, and the end is the last nibble of the last frame.
    s.start = s.loop = kByteBase * 2 + 2;
    s.end = kByteBase * 2 + kFrames * 16 - 1;
    s.coefs = kCoefs;
    // The voice starts behind the first header, so that header's value has to be supplied here.
    s.pred_scale = data[0];
    start_voice(s);
    for (int frame = 0; frame < 8; ++frame) {
        ax_run_frame();
        for (uint32_t i = 0; i < kAxFrameSamples; ++i)
            ASSERT_EQ(g_left[i], source_at(want, frame * 160 + i)) << frame << " " << i;
    }
}

TEST_F(AxMixer, AnAdpcmOneShotOf1400SamplesEndsInItsNinthFrameOnItsLoopAddress) {
    for (bool render : {true, false}) {
        g_render = render;
        VoiceSetup s;
        s.format = kAxFormatAdpcm;
        s.start = 0x4002;
        s.end = 0x4000 + 100 * 16 - 1;  // 100 frames of 14 samples
        s.loop = 0x100;
        s.coefs = kCoefs;
        AxVoice* v = start_voice(s);
        // 1400 samples at 160 a frame last 8.75 frames: the voice still runs after the eighth and
        // stops within the ninth.
        for (int frame = 1; frame <= 8; ++frame) ax_run_frame();
        EXPECT_EQ(v->mixer.state, 1) << render;
        ax_run_frame();
        EXPECT_EQ(v->mixer.state, 0) << render;
        EXPECT_EQ(v->mixer.cur_addr, 0x100u);
        EXPECT_EQ(v->pb.state, 0);
        AXFreeVoice(v);
        ax_run_frame();
    }
}

// The part of a voice's state that rendering and timing-only frames have to agree on. The
// defaulted comparison covers all four members.
struct Position {
    uint16_t state;
    uint32_t cur;
    uint32_t frac;
    uint16_t volume;
    bool operator==(const Position&) const = default;
};

std::vector<Position> run_positions(const VoiceSetup& s, bool render, int frames) {
    // Set before start_voice, because that already runs a frame, which should take the same path
    // as the rest.
    g_render = render;
    AxVoice* v = start_voice(s);
    std::vector<Position> out;
    for (int f = 0; f < frames; ++f) {
        ax_run_frame();
        out.push_back({v->mixer.state, v->mixer.cur_addr, v->mixer.frac, v->mixer.volume});
    }
    AXFreeVoice(v);
    ax_run_frame();
    return out;
}

TEST_F(AxMixer, TimingOnlyFramesMoveVoicesExactlyAsRenderingDoes) {
    write_pcm16(0x1000, std::vector<int16_t>(3000, 1000));
    const uint32_t ratios[] = {0x0F5C, 0x8000, 0x10000, 0x18000, 0x40000};
    struct Shape {
        uint16_t format;
        uint32_t start, end, loop;
        uint16_t loop_flag;
    };
    // Loops and one-shots of the three formats. The looping ADPCM shape goes back to nibble 7 of
    // its sixth frame, so it re-enters in the middle of a frame and not at a header.
    const Shape shapes[] = {
        {kAxFormatPcm16, 0x1000, 0x1000 + 2999, 0x1100, 1},
        {kAxFormatPcm8, 0x2000, 0x2000 + 1499, 0x2000, 0},
        {kAxFormatAdpcm, 0x8002, 0x8000 + 40 * 16 - 1, 0x8000 + 5 * 16 + 7, 1},
        {kAxFormatAdpcm, 0x8002, 0x8000 + 40 * 16 - 1, 0x100, 0},
    };
    for (const Shape& shape : shapes) {
        for (uint32_t ratio : ratios) {
            SCOPED_TRACE(testing::Message() << "format " << shape.format << " ratio " << ratio);
            VoiceSetup s;
            s.format = shape.format;
            s.start = shape.start;
            s.end = shape.end;
            s.loop = shape.loop;
            s.loop_flag = shape.loop_flag;
            s.ratio = ratio;
            s.volume = 0x2000;
            // The envelope rises by 17 a sample, 2720 a frame, so the compared volume moves too:
            // 8192 becomes 10912 after one frame.
            s.delta = 0x11;
            s.coefs = kCoefs;
            std::vector<Position> rendered = run_positions(s, true, 40);
            std::vector<Position> timed = run_positions(s, false, 40);
            ASSERT_EQ(rendered.size(), timed.size());
            bool wrapped = false;
            for (size_t f = 0; f < rendered.size(); ++f) {
                ASSERT_EQ(rendered[f], timed[f]) << "frame " << f;
                if (!shape.loop_flag) continue;
                // After its first pass a looping voice stays between its loop and end addresses.
                wrapped = wrapped || (f > 0 && rendered[f].cur < rendered[f - 1].cur);
                if (wrapped) {
                    EXPECT_GE(rendered[f].cur, shape.loop);
                }
                EXPECT_LE(rendered[f].cur, shape.end + 1);
            }
            // Only a looping voice has a known state after 40 frames. A one-shot may or may not
            // have ended: at ratio 0x0F5C, about 0.06, the 6400 outputs use up only some 384
            // source samples.
            EXPECT_EQ(rendered.back().state, shape.loop_flag ? 1 : rendered.back().state);
        }
    }
}

// A one-shot that ends inside a frame, or whose address is already past its end,
// from a start fraction that is not 0: both paths stop it in the same output sample
// and keep the same fraction.
TEST_F(AxMixer, BothPathsEndAOneShotWithTheSameFraction) {
    write_pcm16(0x1000, std::vector<int16_t>(3000, 1000));
    const struct {
        uint16_t format;
        uint32_t start, end, ratio;
        uint16_t frac;
    } cases[] = {
        {kAxFormatPcm16, 0x1000, 0x1000 + 700, 0x587D, 0x1234},  // ends in its thirteenth frame
        {kAxFormatPcm16, 0x1200, 0x1100, 0x19D1, 0xEAA4},        // past its end: stops at the first fetch
        {kAxFormatPcm8, 0x2000, 0x2000 + 33, 0x3F7B, 0xF602},    // ends in its first frame
        {kAxFormatAdpcm, 0x8002, 0x8000 + 20 * 16 - 1, 0x4B5B, 0x0475},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " ratio " << c.ratio);
        // These voices are built by hand and passed straight to the two functions, without
        // ax_run_frame. The copy is taken before either has run, so both start from the same
        // block, including the start fraction.
        AxVoice timed{};
        timed.pb.state = 1;
        timed.pb.addr = {0, c.format, 0, 0x100, static_cast<uint16_t>(c.end >> 16), static_cast<uint16_t>(c.end),
                         static_cast<uint16_t>(c.start >> 16), static_cast<uint16_t>(c.start)};
        timed.pb.src.ratio_hi = static_cast<uint16_t>(c.ratio >> 16);
        timed.pb.src.ratio_lo = static_cast<uint16_t>(c.ratio);
        timed.pb.src.cur_frac = c.frac;
        std::memcpy(timed.pb.adpcm.coefs, kCoefs, sizeof timed.pb.adpcm.coefs);
        timed.pb.ve = {0x2000, 0x11};
        timed.sync = kAxSyncAll;
        AxVoice rendered = timed;
        // Twenty frames are 3200 outputs, enough for the longest case: 701 samples at a ratio of
        // about 0.346 take about 2028 outputs, which is 12.7 frames.
        for (int frame = 0; frame < 20; ++frame) {
            float left[kAxFrameSamples] = {}, right[kAxFrameSamples] = {};
            ax_advance_voice(timed);
            ax_render_voice(rendered, left, right);
            const Position t{timed.mixer.state, timed.mixer.cur_addr, timed.mixer.frac, timed.mixer.volume};
            const Position r{rendered.mixer.state, rendered.mixer.cur_addr, rendered.mixer.frac, rendered.mixer.volume};
            ASSERT_EQ(t, r) << "frame " << frame << ": frac " << t.frac << " and " << r.frac;
        }
        EXPECT_EQ(timed.mixer.state, 0);
        // An ended one-shot is left on its loop address, the 0x100 put into the block above.
        EXPECT_EQ(timed.mixer.cur_addr, 0x100u);
    }
}

TEST_F(AxMixer, ALoopingVoiceRepeatsItsLoopWithTheLoopContext) {
    std::vector<int16_t> samples(100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 100);
    write_pcm16(0x1000, samples);
    VoiceSetup s;
    s.start = 0x1000;
    s.end = 0x1000 + 99;
    s.loop = 0x1000 + 60;
    s.loop_flag = 1;
    start_voice(s);
    std::vector<float> out;
    for (int f = 0; f < 3; ++f) {
        ax_run_frame();
        out.insert(out.end(), g_left, g_left + 160);
    }
    // Source index k: 0..99 once, then 60..99 over and over.
    for (size_t i = 3; i < out.size(); ++i) {
        size_t k = i - 3;
        // Past the first 100 samples the source repeats every 40: k = 100 gives 60, 139 gives 99
        // and 140 gives 60 again. The 480 outputs go through the loop nine times, with no gap or
        // repeated sample at the seam.
        size_t index = k < 100 ? k : 60 + (k - 100) % 40;
        ASSERT_EQ(out[i], samples[index]) << i;
    }
}

TEST_F(AxMixer, AcquisitionTakesTheOldestVoiceOfTheLowestPriority) {
    std::vector<AxVoice*> voices;
    for (uint32_t i = 0; i < 64; ++i) voices.push_back(AXAcquireVoice(10, nullptr, i));
    EXPECT_EQ(ax_voices_acquired(), 64u);
    // With all 64 voices in use at priority 10, an equal or lower request gets nothing, and
    // neither does 32. A request at 20 takes over voices[0], the oldest, which then has priority
    // 20 itself.
    EXPECT_EQ(AXAcquireVoice(10, nullptr, 0), nullptr);
    EXPECT_EQ(AXAcquireVoice(1, nullptr, 0), nullptr);
    EXPECT_EQ(AXAcquireVoice(32, nullptr, 0), nullptr);
    EXPECT_EQ(AXAcquireVoice(20, nullptr, 0), voices[0]);
    // Voice 1 is raised to 30 meanwhile: the next request must skip it.
    AXSetVoicePriority(voices[1], 30);
    // The query only foretells the choice and takes no voice, as the acquire after it still gets
    // voices[2].
    EXPECT_EQ(ax_voice_would_acquire(20), 3u);
    EXPECT_EQ(AXAcquireVoice(20, nullptr, 0), voices[2]);
    AXQuit();
    EXPECT_EQ(ax_voices_acquired(), 0u);
    EXPECT_EQ(AXAcquireVoice(10, nullptr, 0), nullptr);
    // Started again because TearDown calls AXQuit.
    AXInit();
}

TEST_F(AxMixer, OneShotLengthFollowsThePitchRatio) {
    g_render = false;
    for (uint32_t ratio : {0x10000u, 0x20000u}) {
        VoiceSetup s;
        s.start = 0x1000;
        s.end = 0x1000 + 27999;
        s.loop = 0x10;
        s.ratio = ratio;
        AxVoice* v = start_voice(s);
        int frames = 0;
        // 28000 samples at 1.0 fill exactly 175 frames. At 2.0 they last 14000 outputs, 87.5
        // frames, and the half frame counts as the 88th. The limit of 1000 keeps a voice that
        // doesn't stop from hanging the test.
        while (v->mixer.state == 1 && frames < 1000) {
            ax_run_frame();
            ++frames;
        }
        EXPECT_EQ(frames, ratio == 0x10000 ? 175 : 88);
        AXFreeVoice(v);
        ax_run_frame();
    }
}

}  // namespace

namespace {

// A busy scene of every kind of voice: the three formats, pitches below and above
// 1.0, rising and falling envelopes and mixer ramps that hit their limits, every
// bus combination, one-shots ending mid-frame and short loops.
uint64_t mixed_scene_digest() {
    // The seed and the order of the draws define the scene. Adding, removing or moving a single
    // draw changes everything after it, and with it the digest that three tests expect.
    std::mt19937 random(2024);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    uint8_t* aram = aram_pointer(0);
    for (uint32_t i = 0x1000; i < kAramBytes; ++i) aram[i] = static_cast<uint8_t>(random());
    static const int16_t kCoefs[16] = {0, 0, 2048, 0, 3500, -1800, 1900, -900, 4000, -2000, 1000, 200, 3000, -1000, 500, 300};
    const uint16_t formats[3] = {kAxFormatAdpcm, kAxFormatPcm16, kAxFormatPcm8};
    for (uint32_t n = 0; n < kAxVoiceCount; ++n) {
        AxVoice* v = AXAcquireVoice(10, nullptr, n);
        AxPb& pb = v->pb;
        pb = AxPb{};
        const uint16_t format = formats[n % 3];
        const uint32_t byte_start = 0x2000 + pick(0x30000);
        const uint32_t length = 20 + pick(3000);
        // Turns the byte address into the format's own unit. The furthest read is a PCM16 voice
        // from byte 0x31FFF on, 3019 samples long, which still ends below kAramBytes.
        const uint32_t start = format == kAxFormatAdpcm ? byte_start * 2 + 2 : format == kAxFormatPcm16 ? byte_start / 2 : byte_start;
        const uint32_t end = start + length;
        const uint32_t loop = start + pick(length);
        pb.state = 1;
        // Goes through all 16 values of the low four bits, of which the lowest three are the buses
        // that start_voice sets.
        pb.mixer_ctrl = static_cast<uint16_t>(n % 16);
        pb.mix.left = static_cast<uint16_t>(random());
        pb.mix.right = static_cast<uint16_t>(random());
        pb.mix.surround = static_cast<uint16_t>(random());
        // Gives -1000 to 1000. The cast to int comes before the subtraction, which would otherwise
        // be unsigned and wrap below zero.
        pb.mix.left_delta = static_cast<int16_t>(static_cast<int>(pick(2001)) - 1000);
        pb.mix.right_delta = static_cast<int16_t>(static_cast<int>(pick(2001)) - 1000);
        pb.mix.surround_delta = static_cast<int16_t>(static_cast<int>(pick(2001)) - 1000);
        // A braced list is evaluated from left to right, so the volume is drawn before the step
        // with every compiler. Arguments of a function call would not promise that order.
        pb.ve = {static_cast<uint16_t>(random()), static_cast<int16_t>(static_cast<int>(pick(1001)) - 500)};
        pb.addr = {static_cast<uint16_t>(n % 4 != 0), format, static_cast<uint16_t>(loop >> 16), static_cast<uint16_t>(loop),
                   static_cast<uint16_t>(end >> 16), static_cast<uint16_t>(end), static_cast<uint16_t>(start >> 16),
                   static_cast<uint16_t>(start)};
        std::memcpy(pb.adpcm.coefs, kCoefs, sizeof kCoefs);
        pb.adpcm.pred_scale = static_cast<uint16_t>(pick(0x80));
        pb.adpcm_loop.pred_scale = static_cast<uint16_t>(pick(0x80));
        // Every fifth voice runs at exactly 1.0, and the others from 0.125 to just under 4.125.
        const uint32_t ratio = n % 5 == 0 ? 0x10000 : 0x2000 + pick(0x40000);
        pb.src.ratio_hi = static_cast<uint16_t>(ratio >> 16);
        pb.src.ratio_lo = static_cast<uint16_t>(ratio);
        v->sync = kAxSyncAll;
    }
    uint64_t digest = 0xCBF29CE484222325ull;
    auto add = [&](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Hashes the raw bytes of the floats, so a difference in the last bit shows, and so does
        // 0.0 against -0.0, which compare equal as numbers. The order of bytes, channels and
        // frames counts too.
        for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 0x100000001B3ull;
    };
    for (int frame = 0; frame < 120; ++frame) {
        ax_run_frame();
        add(g_left, sizeof g_left);
        add(g_right, sizeof g_right);
    }
    return digest;
}

// The voice frames each build of the mixer mixed while `work` ran.
using MixedBy = platform::audio::AxMixerBuildCounts;
// Takes the difference of two readings, so voice frames mixed by earlier tests don't count towards
// this one.
template <typename Work>
MixedBy mixed_by(Work&& work) {
    const MixedBy before = platform::audio::ax_mixer_build_counts();
    work();
    const MixedBy after = platform::audio::ax_mixer_build_counts();
    return {after.kernel - before.kernel, after.avx2_arrays - before.avx2_arrays,
            after.plain_arrays - before.plain_arrays};
}

}  // namespace

// The mixer's output is part of what replays and recordings compare: any change to
// its arithmetic, even one that sounds the same, shows here.
TEST_F(AxMixer, ABusySceneMixesToTheSameBitsAsBefore) {
    const MixedBy by = mixed_by([] { EXPECT_EQ(mixed_scene_digest(), 0x5fc4d330f03375abull); });
    // The kernel takes the voices it can where the processor has AVX2, the arrays the rest.
    if (__builtin_cpu_supports("avx2")) {
        // Both AVX2 builds must have taken part, or a matching digest would say nothing about the
        // one left idle.
        EXPECT_GT(by.kernel, 0u);
        EXPECT_GT(by.avx2_arrays, 0u);
        EXPECT_EQ(by.plain_arrays, 0u);
    } else {
        EXPECT_EQ(by.kernel + by.avx2_arrays, 0u);
        EXPECT_GT(by.plain_arrays, 0u);
    }
}

TEST_F(AxMixer, TheArrayPathMixesTheSameBitsAsTheVectorKernel) {
    platform::audio::allow_ax_vector_kernel(false);
    uint64_t digest = 0;
    const MixedBy by = mixed_by([&] { digest = mixed_scene_digest(); });
    // The switch outlasts the test, so it is turned back on before the checks; the tests after
    // this one would otherwise run without the kernel.
    platform::audio::allow_ax_vector_kernel(true);
    // The same digest stands in all three tests, so a deliberate change to the arithmetic has to
    // update them together.
    EXPECT_EQ(digest, 0x5fc4d330f03375abull);
    EXPECT_EQ(by.kernel, 0u);
}

// What a processor without AVX2 runs, forced on one with it, so that CI on either
// kind mixes with both builds of the mixer.
TEST_F(AxMixer, WithoutAvx2TheMixerMixesTheSameBits) {
    platform::audio::allow_ax_avx2(false);
    uint64_t digest = 0;
    const MixedBy by = mixed_by([&] { digest = mixed_scene_digest(); });
    platform::audio::allow_ax_avx2(true);
    EXPECT_EQ(digest, 0x5fc4d330f03375abull);
    // Turning AVX2 off has to rule out the kernel as well as the AVX2 arrays, which leaves the
    // plain arrays to mix the whole scene.
    EXPECT_EQ(by.kernel + by.avx2_arrays, 0u) << "AVX2 code mixed with AVX2 turned off";
    EXPECT_GT(by.plain_arrays, 0u);
}
