// Threads: main thread only. There are no locks: the game's calls, the AX frame,
// the game's AX callback and the sync all run on the main thread.
#include "platform/audio/ax.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/ai.h"
#include "platform/audio/ax_adpcm.h"
#include "platform/audio/ax_frame_arrays.h"
#include "platform/audio/ax_voice_kernel.h"

namespace {

using namespace ax_frame_arrays;

// Mixes a fixed table of voices into stereo frames and feeds them to the AI. The setters change
// only a voice's parameter block (pb) and mark sync bits; sync_voice later copies the marked parts
// into the voice's private mixer state, or, with nothing marked, copies the playing position back.
// ax_run_frame, run as the DMA callback, renders from the mixer state, hands over the buffer,
// calls the game's callback and syncs last, so a change made there is heard one frame later. When
// no samples are wanted, voices still advance by arithmetic alone.
constexpr uint32_t kMaxPriority = 31;
// Assigned to sync rather than ORed in, so changes the previous owner marked but never had synced
// are dropped.
constexpr uint32_t kAcquireSync = 0xA4;
// Fractions and ratios are 16.16 fixed point: 0x10000 is one input sample per output sample,
// 0x18000 is one and a half.
constexpr uint32_t kFracOne = 0x10000;


struct AxState {
    bool up = false;
    AxCallback callback = nullptr;
    uint32_t frames = 0;
    // Stamps each voice's age. AXInit doesn't restart it, and a smaller stamp means an older voice
    // when one has to be taken over.
    uint32_t acquisitions = 0;
    // Two interleaved stereo buffers used in turn: the AI pushes one half at the start of a tick,
    // then the frame run in that same tick fills the other.
    int16_t output[2][kAxFrameSamples * 2] = {};
    uint32_t half = 0;
    bool aux_warned = false;
};

AxVoice g_voices[kAxVoiceCount];
AxState g_ax;
AxHooks g_hooks{};

int trace_level() { return g_hooks.trace_level != nullptr ? g_hooks.trace_level() : 0; }

void clear_voices() {
    std::memset(g_voices, 0, sizeof g_voices);
    // The clear wipes the indices too, and ax_voice_would_acquire and the gain classes identify
    // voices by them. A cleared priority of 0 marks the voice as free.
    for (uint32_t i = 0; i < kAxVoiceCount; ++i) g_voices[i].index = i;
}

// Resets only the state and the sync bookkeeping; the other pb fields keep the previous owner's
// values until the new owner sets them.
void apply_acquire_defaults(AxVoice* voice) {
    voice->pb.state = 0;
    voice->delay_flag = 0;
    voice->sync = kAcquireSync;
    voice->update_count = 0;
    voice->update_write = 0;
}

// Remembers the voice's last output level so that render_depop can fade it to zero in a later
// frame; cutting straight to silence would click.
void start_depop(AxMixerState& m) {
    m.ramp_left = m.last_left;
    m.ramp_right = m.last_right;
}

// ---- sample fetching -------------------------------------------------------

// ARAM as the mixer reads it, taken once per voice and frame: bytes outside it read as 0.
struct AramView {
    const uint8_t* base;
    uint32_t size;
    // With no ARAM, aram_view gives a size of 0, so this one comparison also keeps the null base
    // from being read.
    uint8_t byte(uint32_t address) const { return address < size ? base[address] : 0; }
};

AramView aram_view() {
    const uint8_t* base = aram_base();
    return {base, base != nullptr ? aram_size() : 0};
}

// Counts the samples from cur to the end address, both included. ADPCM frames span 16 address
// units, the first two a header and the other 14 samples, and an address inside the header counts
// as the frame's first sample. From 0x02 to 0x1F: 1 * 14 + 13 - 0 + 1 = 28.
uint32_t samples_left(const AxMixerState& m, uint32_t cur) {
    if (m.end_addr < cur) return 0;
    if (m.format != kAxFormatAdpcm) return m.end_addr - cur + 1;
    int64_t frames = static_cast<int64_t>(m.end_addr >> 4) - static_cast<int64_t>(cur >> 4);
    int64_t sum = frames * 14 + std::max<int64_t>(static_cast<int64_t>(m.end_addr & 0xF) - 2, 0) -
                  std::max<int64_t>(static_cast<int64_t>(cur & 0xF) - 2, 0);
    return sum < 0 ? 0 : static_cast<uint32_t>(sum + 1);
}

// Moves on by count samples and skips the frame headers. For ADPCM, k is the sample index within
// the starting frame plus count: from 0x0E by 3, k is 12 + 3 = 15, which is one whole frame and
// one sample, so the result is 0x10 + 1 + 2 = 0x13.
uint32_t advance_address(const AxMixerState& m, uint32_t address, uint32_t count) {
    if (m.format != kAxFormatAdpcm) return address + count;
    uint64_t k = std::max<int64_t>(static_cast<int64_t>(address & 0xF) - 2, 0) + static_cast<uint64_t>(count);
    return static_cast<uint32_t>((address & ~0xFu) + 16 * (k / 14) + (k % 14) + 2);
}

void trace_end(const AxVoice& voice) {
    if (trace_level() >= 1)
        std::printf("[ax] voice %u reached its end (AX frame %u)\n", voice.index, g_ax.frames);
}

// Returns whether samples are left from the new position (looping) or false at the end.
bool loop_or_end(AxVoice& voice) {
    AxMixerState& m = voice.mixer;
    if (m.loop_flag != 0) {
        m.cur_addr = m.loop_addr;
        // ADPCM decoding depends on the samples before it, so the decoder state saved for the loop
        // point has to come back together with the address.
        m.pred_scale = m.loop_pred_scale;
        m.yn1 = m.loop_yn1;
        m.yn2 = m.loop_yn2;
        m.header_pending = 0;
        return samples_left(m, m.cur_addr) != 0;
    }
    trace_end(voice);
    // Only the mixer state stops here. The game sees it in pb at the next sync that finds no sync
    // bits set.
    m.state = 0;
    m.cur_addr = m.loop_addr;
    return false;
}

AxAdpcmStream adpcm_stream(const AxMixerState& m, const AramView& aram) {
    return {aram.base, aram.size, m.coefs, m.cur_addr, m.pred_scale, m.header_pending != 0, m.yn1, m.yn2};
}

// The counterpart of adpcm_stream: the decoder works on a copy, and whatever it advanced must be
// written back here or the next read would start from the old position.
void store_adpcm_stream(AxMixerState& m, const AxAdpcmStream& s) {
    m.cur_addr = s.cur;
    m.pred_scale = s.pred_scale;
    m.header_pending = s.header_pending ? 1 : 0;
    m.yn1 = static_cast<int16_t>(s.yn1);
    m.yn2 = static_cast<int16_t>(s.yn2);
}

int16_t decode_adpcm(AxMixerState& m, const AramView& aram) {
    AxAdpcmStream s = adpcm_stream(m, aram);
    const int16_t sample = ax_adpcm_decode_one(s);
    store_adpcm_stream(m, s);
    return sample;
}

// Reads one sample at the current address and steps past it. 8-bit samples are scaled to the
// 16-bit range (-128 becomes -32768). A format that isn't known reads as silence but still
// advances, so the voice reaches its end or loop on time.
template <uint16_t kFormat>
int16_t read_sample(AxMixerState& m, const AramView& aram) {
    if constexpr (kFormat == kAxFormatPcm8) {
        const int16_t s = static_cast<int16_t>(static_cast<int8_t>(aram.byte(m.cur_addr)) * 256);
        m.cur_addr += 1;
        return s;
    } else if constexpr (kFormat == kAxFormatPcm16) {
        // PCM16 addresses count samples, not bytes, hence the doubling; the high byte comes first.
        const uint32_t byte = m.cur_addr * 2;
        const int16_t s = static_cast<int16_t>((aram.byte(byte) << 8) | aram.byte(byte + 1));
        m.cur_addr += 1;
        return s;
    } else if constexpr (kFormat == kAxFormatAdpcm) {
        return decode_adpcm(m, aram);
    } else {
        m.cur_addr += 1;
        return 0;
    }
}

// Reads a voice's samples one after another, looping or ending at its end address.
// The count of samples left is kept from one sample to the next (each read moves
// one sample on) instead of being worked out from the addresses every time.
template <uint16_t kFormat>
class SampleFetcher {
public:
    explicit SampleFetcher(AxVoice& voice)
        : voice_(voice), aram_(aram_view()), left_(samples_left(voice.mixer, voice.mixer.cur_addr)) {}

    // False means there was no sample to give. The caller tells the two reasons apart by the mixer
    // state: no longer 1 when the voice ended, still 1 when the loop holds no sample.
    bool fetch(int16_t* out) {
        AxMixerState& m = voice_.mixer;
        if (left_ == 0) {
            if (!loop_or_end(voice_)) return false;
            left_ = samples_left(m, m.cur_addr);
        }
        *out = read_sample<kFormat>(m, aram_);
        // The end is handled as soon as the last sample is read, not at the next request, so the
        // state drops in the same output sample that consumed it. gather_inputs and
        // advance_timing_only follow the same rule.
        if (--left_ == 0) {
            loop_or_end(voice_);
            left_ = samples_left(m, m.cur_addr);
        }
        return true;
    }

private:
    AxVoice& voice_;
    AramView aram_;
    uint32_t left_;
};

// ---- rendering -------------------------------------------------------------

void render_depop(AxMixerState& m, float* left, float* right) {
    if (m.ramp_left == 0.0f && m.ramp_right == 0.0f) return;
    for (uint32_t i = 0; i < kAxFrameSamples; ++i) {
        // Falls in a straight line from 159/160 at the first of the 160 samples to exactly 0 at
        // the last.
        float k = 1.0f - static_cast<float>(i + 1) / static_cast<float>(kAxFrameSamples);
        left[i] += m.ramp_left * k;
        right[i] += m.ramp_right * k;
    }
    // Clearing the ramp makes the fade play once. It must run before the voice's own rendering in
    // a frame, since that stores fresh last levels.
    m.last_left = m.last_right = m.ramp_left = m.ramp_right = 0.0f;
}

// One voice's frame is rendered in passes: the first walks the voice's samples
// (fetching, the resampling position) and notes what each output sample needs, the
// volume and mix steps follow in closed form (a constant step clamped at each sample
// equals the start plus i steps clamped once), and the arithmetic then runs over
// whole arrays, which the compiler vectorises. Each sample's float operations are
// the same, in the same order, as one sample at a time would do, so the output is
// identical.

// Sample by sample: also right for the odd cases the run-wise walk leaves out (an
// address already past the end, a loop that holds no sample).
template <uint16_t kFormat>
uint32_t walk_voice_by_sample(AxVoice& voice, VoiceFrame& f) {
    AxMixerState& m = voice.mixer;
    float a = m.hist[0], b = m.hist[1], c = m.hist[2], d = m.hist[3];
    SampleFetcher<kFormat> fetcher(voice);
    uint32_t frac = m.frac;
    const uint32_t ratio = m.ratio;
    uint32_t i = 0;
    for (; i < kAxFrameSamples && m.state == 1; ++i) {
        // The four history samples are noted before the position moves, so an output sample is
        // built from what was consumed before it.
        f.h0[i] = a;
        f.h1[i] = b;
        f.h2[i] = c;
        f.h3[i] = d;
        f.t[i] = static_cast<float>(frac) / 65536.0f;
        frac += ratio;
        // Takes one input sample for each whole unit. At ratio 0x18000 from fraction 0, the first
        // step takes one and leaves 0x8000, the second reaches 0x20000 and takes two.
        while (frac >= kFracOne && m.state == 1) {
            int16_t sample = 0;
            if (fetcher.fetch(&sample)) {
                frac -= kFracOne;
                a = b;
                b = c;
                c = d;
                d = sample;
            } else if (m.state == 1) {
                // The voice is still running but its loop holds no sample. Dropping the whole part
                // ends this inner loop, which would otherwise never finish.
                frac &= 0xFFFF;
            }
        }
    }
    m.frac = frac;
    // The floats only ever hold 16-bit sample values, which a float represents exactly, so nothing
    // is lost here.
    m.hist[0] = static_cast<int16_t>(a);
    m.hist[1] = static_cast<int16_t>(b);
    m.hist[2] = static_cast<int16_t>(c);
    m.hist[3] = static_cast<int16_t>(d);
    // The mixing pass works over whole arrays, so entries after the stop are zeroed instead of
    // keeping values from an earlier voice.
    for (uint32_t j = i; j < kAxFrameSamples; ++j) f.h0[j] = f.h1[j] = f.h2[j] = f.h3[j] = f.t[j] = 0.0f;
    return i;
}

// Big-endian 16-bit samples as floats, eight at a time (SSE2 is in every x86-64).
void big_endian_to_float(const uint8_t* in, float* out, uint32_t count) {
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * k));
        // Swaps the bytes of each word: bytes 12 34 load as 0x3412 and become 0x1234.
        const __m128i words = _mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8));
        // Each word into the top half of a 32-bit lane, then shifted down with its sign.
        _mm_storeu_ps(out + k, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16)));
        _mm_storeu_ps(out + k + 4, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16)));
    }
    // The tail that doesn't fill a vector: of 10 samples, 8 go through the loop above and 2
    // through here.
    for (; k < count; ++k) out[k] = static_cast<float>(static_cast<int16_t>((in[2 * k] << 8) | in[2 * k + 1]));
}

// Reads count samples from the voice's current address on, none of them past its
// end. The address and decoder state are kept in locals for the run: written back
// through the voice after each byte read, they would be reloaded for every sample.
template <uint16_t kFormat>
void read_run(AxMixerState& m, const AramView& aram, float* out, uint32_t count) {
    // Held in 64 bits so that the range checks below can't wrap for addresses near the top of the
    // 32-bit range and let a run outside ARAM through.
    const uint64_t cur = m.cur_addr;
    if constexpr (kFormat == kAxFormatPcm8) {
        if (cur + count <= aram.size) {
            const int8_t* in = reinterpret_cast<const int8_t*>(aram.base + cur);
            for (uint32_t k = 0; k < count; ++k) out[k] = static_cast<float>(static_cast<int16_t>(in[k] * 256));
        } else {
            // The run reaches beyond ARAM, so each byte goes through the checked read, which gives
            // 0 outside.
            for (uint32_t k = 0; k < count; ++k)
                out[k] = static_cast<int16_t>(static_cast<int8_t>(aram.byte(static_cast<uint32_t>(cur + k))) * 256);
        }
        m.cur_addr += count;
    } else if constexpr (kFormat == kAxFormatPcm16) {
        if ((cur + count) * 2 <= aram.size) {
            big_endian_to_float(aram.base + cur * 2, out, count);
        } else {
            for (uint32_t k = 0; k < count; ++k) out[k] = read_sample<kFormat>(m, aram);
            // read_sample has already moved the address for each sample; falling through would
            // advance it twice.
            return;
        }
        m.cur_addr += count;
    } else if constexpr (kFormat == kAxFormatAdpcm) {
        AxAdpcmStream stream = adpcm_stream(m, aram);
        ax_adpcm_decode(stream, out, count);
        store_adpcm_stream(m, stream);
    } else {
        for (uint32_t k = 0; k < count; ++k) out[k] = 0.0f;
        m.cur_addr += count;
    }
}

// The samples a frame can consume: one per 1.0 of the largest ratio, plus the one
// a fraction just under 1.0 adds, after the four history samples.
constexpr uint32_t kMaxFrameSamplesIn = ((kAxMaxRatio * kAxFrameSamples + 0xFFFFull) >> 16) + 1;
// Guarantees that the largest position in a frame fits in 32 bits, which gather_inputs relies on
// for its 32-bit arithmetic.
static_assert(0xFFFFull + uint64_t{kAxMaxRatio} * kAxFrameSamples <= 0xFFFFFFFFull);

// The samples of one frame: the four history samples, then those the frame consumes.
struct FrameInputs {
    float samples[4 + kMaxFrameSamplesIn + kAxKernelHistoryPad];
    uint32_t got;  // samples read after the history
    bool ended;    // the voice reached its end without a loop
};

// Run-wise: the samples the frame consumes are read first, in runs up to the end or
// the loop point. Returns false for the odd cases this leaves out (an address already
// past the end, a loop that holds no sample), which take the sample-by-sample walk.
template <uint16_t kFormat>
bool read_frame_inputs(AxVoice& voice, FrameInputs& in) {
    AxMixerState& m = voice.mixer;
    uint32_t left = samples_left(m, m.cur_addr);
    // Decided before anything in the voice is changed, so the sample-by-sample walk can start from
    // the same state.
    if (left == 0 || m.frac >= kFracOne || (m.loop_flag != 0 && samples_left(m, m.loop_addr) == 0)) return false;
    for (int k = 0; k < 4; ++k) in.samples[k] = m.hist[k];
    // What the walk would consume over the whole frame: fraction 0x8000 with ratio 0x18000 gives
    // 0.5 + 1.5 * 160 = 240.5, so 240 samples.
    const uint32_t wanted = static_cast<uint32_t>((uint64_t{m.frac} + uint64_t{m.ratio} * kAxFrameSamples) >> 16);
    const AramView aram = aram_view();
    in.got = 0;
    in.ended = false;
    while (in.got < wanted) {
        // Cutting the run at the end address is what meets read_run's condition that no sample
        // lies past it.
        const uint32_t run = std::min(left, wanted - in.got);
        read_run<kFormat>(m, aram, in.samples + 4 + in.got, run);
        in.got += run;
        left -= run;
        // Checked even when the frame has all it wanted, so a voice whose last sample falls on the
        // frame's edge loops or ends now, as SampleFetcher would have it.
        if (left == 0) {
            if (!loop_or_end(voice)) {
                in.ended = true;
                break;
            }
            left = samples_left(m, m.cur_addr);
        }
    }
    return true;
}

// Turns the format into a template argument once per frame, so the sample loops don't test it.
// 0xFFFF stands for every format not listed and selects the silent reader.
bool read_frame_inputs(AxVoice& voice, FrameInputs& in) {
    switch (voice.mixer.format) {
    case kAxFormatAdpcm: return read_frame_inputs<kAxFormatAdpcm>(voice, in);
    case kAxFormatPcm16: return read_frame_inputs<kAxFormatPcm16>(voice, in);
    case kAxFormatPcm8: return read_frame_inputs<kAxFormatPcm8>(voice, in);
    default: return read_frame_inputs<0xFFFF>(voice, in);
    }
}

// The resampling state after the frame: the fraction and the last four samples.
void finish_frame_inputs(AxMixerState& m, const FrameInputs& in, uint32_t active) {
    const uint64_t frac = m.frac;
    const uint64_t ratio = m.ratio;
    // A full frame consumed all its whole units, so the low 16 bits are what remains. An ended
    // voice consumed only what it got, and its result may reach one or more; render_voice masks
    // it.
    m.frac = static_cast<uint32_t>(in.ended ? frac + ratio * active - (uint64_t{in.got} << 16)
                                            : (frac + ratio * kAxFrameSamples) & 0xFFFF);
    // The history sits directly before the samples read, so the window starting at got is always
    // the last four. With nothing read it is the old history unchanged.
    for (int k = 0; k < 4; ++k) m.hist[k] = static_cast<int16_t>(in.samples[in.got + k]);
}

// Each output sample takes its four history samples from the frame's inputs: output
// sample i has consumed (frac + ratio * i) >> 16 samples, exactly as the
// sample-by-sample walk counts them. Returns the number of samples rendered before
// the voice stopped.
[[gnu::always_inline]] inline uint32_t gather_inputs(AxMixerState& m, const FrameInputs& in, VoiceFrame& f) {
    const uint64_t frac = m.frac;
    const uint64_t ratio = m.ratio;
    uint32_t active = kAxFrameSamples;
    if (in.ended) {
        // The voice stops in the output sample whose step consumes the last sample.
        active = 0;
        while (((frac + ratio * (active + 1)) >> 16) < in.got) ++active;
        // Counts the output sample that takes the last input. With fraction 0, ratio 0x8000 and 3
        // samples read, the sixth step reaches 3.0, so the search stops at 5 and this makes it 6.
        ++active;
    }
    // Positions fit in 32 bits: below 0x10000 + 160 * kAxMaxRatio.
    uint32_t consumed[kAxFrameSamples];
    const uint32_t frac32 = static_cast<uint32_t>(frac);
    const uint32_t ratio32 = static_cast<uint32_t>(ratio);
    for (uint32_t i = 0; i < kAxFrameSamples; ++i) {
        // Multiplying instead of accumulating keeps each output sample independent of the one
        // before it.
        const uint32_t position = frac32 + ratio32 * i;
        consumed[i] = position >> 16;
        f.t[i] = static_cast<float>(static_cast<int32_t>(position & 0xFFFF)) / 65536.0f;
    }
    for (uint32_t i = 0; i < active; ++i) {
        const float* h = in.samples + consumed[i];
        f.h0[i] = h[0];
        f.h1[i] = h[1];
        f.h2[i] = h[2];
        f.h3[i] = h[3];
    }
    // Overwrites the fraction and the history in the mixer state; the positions above come from
    // the values copied at the start.
    finish_frame_inputs(m, in, active);
    for (uint32_t j = active; j < kAxFrameSamples; ++j) f.h0[j] = f.h1[j] = f.h2[j] = f.h3[j] = f.t[j] = 0.0f;
    return active;
}

uint32_t walk_voice_by_sample(AxVoice& voice, VoiceFrame& f) {
    switch (voice.mixer.format) {
    case kAxFormatAdpcm: return walk_voice_by_sample<kAxFormatAdpcm>(voice, f);
    case kAxFormatPcm16: return walk_voice_by_sample<kAxFormatPcm16>(voice, f);
    case kAxFormatPcm8: return walk_voice_by_sample<kAxFormatPcm8>(voice, f);
    default: return walk_voice_by_sample<0xFFFF>(voice, f);
    }
}

// Voice frames by the code that mixed them: the builds give the same bits, so a
// test can tell which one ran only from these. Each build counts its own frames,
// so that a branch that calls the wrong build shows in the counts.
platform::audio::AxMixerBuildCounts g_build_counts;

// The kernel needs both switches: turning AVX2 off also rules out the kernel, while turning only
// the kernel off leaves the AVX2 array mixer in use.
bool g_kernel_allowed = true;
bool g_avx2_allowed = true;

bool uses_avx2() { return g_avx2_allowed && ax_kernel_available(); }

void mix_frame_arrays(AxMixerState& m, VoiceFrame& f, uint32_t active, float* left, float* right) {
    if (uses_avx2()) {
        ++g_build_counts.avx2_arrays;
        ax_mix_frame_arrays_avx2(m, f, active, left, right);
    } else {
        ++g_build_counts.plain_arrays;
        ax_mix_frame_arrays_plain(m, f, active, left, right);
    }
}

// A voice that plays through the frame at a moderate pitch takes the one-pass kernel.
bool mix_with_kernel(AxMixerState& m, FrameInputs& in, float* left, float* right) {
    // The kernel takes no count of active samples, so a voice that ends within the frame has to go
    // through the arrays. Nothing has been changed when this returns false.
    if (in.ended || m.ratio >= kAxKernelMaxRatio || !g_kernel_allowed || !uses_avx2()) return false;
    // Bit 0x8 is the one AXSetVoiceMix sets when a main-bus delta is nonzero. Without it the
    // deltas stored in the mix are treated as 0.
    const bool stepping = (m.ctrl & 0x8) != 0;
    const auto mix_step = [&](int index) { return stepping ? static_cast<int16_t>(m.mix[index]) : int16_t{0}; };
    AxKernelVoice v{};
    v.history = in.samples;
    v.frac = m.frac;
    v.ratio = m.ratio;
    v.volume = {m.volume, m.volume_delta};
    v.left = {m.mix[kMixLeft], mix_step(kMixLeftDelta)};
    v.right = {m.mix[kMixRight], mix_step(kMixRightDelta)};
    v.surround = {m.mix[kMixSurround], mix_step(kMixSurroundDelta)};
    v.ctrl = m.ctrl;
    ax_kernel_mix_voice(v, left, right, &m.last_left, &m.last_right);
    // The level after a whole frame in one step: a value of 1000 with step 10 becomes 1000 + 10 *
    // 160 = 2600, then clamped. Only the start and the step are needed, so it can follow the
    // kernel call.
    const auto after = [](AxKernelRamp r) { return clamp_u16(r.value + int64_t{r.step} * kAxFrameSamples); };
    m.volume = after(v.volume);
    m.mix[kMixLeft] = after(v.left);
    m.mix[kMixRight] = after(v.right);
    m.mix[kMixSurround] = after(v.surround);
    finish_frame_inputs(m, in, kAxFrameSamples);
    return true;
}

void render_voice(AxVoice& voice, float* left, float* right) {
    // Static scratch space shared by all voices and refilled for each, which is fine only while
    // rendering stays on one thread and is not re-entered.
    static FrameInputs in;
    static VoiceFrame f;
    AxMixerState& m = voice.mixer;
    if (!read_frame_inputs(voice, in)) {
        mix_frame_arrays(m, f, walk_voice_by_sample(voice, f), left, right);
    } else if (!mix_with_kernel(m, in, left, right)) {
        mix_frame_arrays(m, f, gather_inputs(m, in, f), left, right);
    }
    if (m.state != 1) {
        // Between frames the fraction stays below one sample, as on the timing-only path.
        m.frac &= 0xFFFF;
        // The voice stopped within this frame, so its last output becomes the starting level of a
        // fade that render_depop plays in the next frame.
        start_depop(m);
    }
}

// Moves a voice one frame on without reading any samples. Only the fraction, volume, address and
// running state change; the mix levels, the resampling history and the ADPCM decoder state stay as
// they were.
void advance_timing_only(AxVoice& voice) {
    AxMixerState& m = voice.mixer;
    const uint64_t start = m.frac;
    uint64_t total = start + static_cast<uint64_t>(m.ratio) * kAxFrameSamples;
    m.frac = static_cast<uint32_t>(total & 0xFFFF);
    m.volume = clamp_u16(m.volume + static_cast<int64_t>(m.volume_delta) * kAxFrameSamples);
    uint64_t steps = total >> 16;
    if (steps == 0) return;
    uint32_t left = samples_left(m, m.cur_addr);
    // Strictly less: consuming exactly the samples left counts as reaching the end, just as on the
    // audio path.
    if (steps < left) {
        m.cur_addr = advance_address(m, m.cur_addr, static_cast<uint32_t>(steps));
        return;
    }
    if (m.loop_flag == 0) {
        // As on the audio path, the voice stops in the output sample whose step takes
        // its last sample (or, with none left, asks for one), and keeps that step's fraction.
        const uint64_t last = std::max<uint32_t>(left, 1);
        uint64_t active = 1;
        while (((start + uint64_t{m.ratio} * active) >> 16) < last) ++active;
        // With 2 samples left, fraction 0 and ratio 0x18000, the second step reaches 3.0; taking
        // off the 2 consumed leaves 1.0, and the mask keeps 0. With none left nothing is
        // subtracted and only the mask applies.
        m.frac = static_cast<uint32_t>((start + uint64_t{m.ratio} * active - (uint64_t{left} << 16)) & 0xFFFF);
        trace_end(voice);
        m.state = 0;
        m.cur_addr = m.loop_addr;
        return;
    }
    uint32_t len = samples_left(m, m.loop_addr);
    m.cur_addr = m.loop_addr;
    // Whole passes through the loop cancel out: 250 steps with 100 left and a loop of 40 samples
    // land 150 % 40 = 30 samples into it. An empty loop stays at its start, which also avoids
    // dividing by zero.
    if (len != 0) m.cur_addr = advance_address(m, m.loop_addr, static_cast<uint32_t>((steps - left) % len));
}

// ---- sync ------------------------------------------------------------------

uint32_t pb_address(uint16_t hi, uint16_t lo) { return static_cast<uint32_t>(hi) << 16 | lo; }

void warn_aux(const AxPbMix& mix) {
    if (g_ax.aux_warned) return;
    if (mix.aux_a_left == 0 && mix.aux_a_right == 0 && mix.aux_b_left == 0 && mix.aux_b_right == 0 &&
        mix.aux_b_surround == 0 && mix.aux_a_surround == 0)
        return;
    // Set once and not cleared by AXInit, so the message appears at most once in a run. Aux deltas
    // alone don't trigger it.
    g_ax.aux_warned = true;
    std::fprintf(stderr, "[audio] a voice sends to an aux bus; aux buses are not mixed (docs/audio.md)\n");
}

void trace_runs(const AxVoice& voice) {
    const AxMixerState& m = voice.mixer;
    unsigned long long left = samples_left(m, m.cur_addr);
    // Input samples per second: a ratio of 0x8000 consumes half the output rate. A ratio of 0
    // would make this 0, so the division below is skipped then.
    double rate = static_cast<double>(m.ratio) * kAxSampleRateHz / 65536.0;
    std::printf("[ax] voice %u runs: format %u loop %u cur 0x%X end 0x%X loop 0x%X ratio 0x%X volume 0x%X delta %d  "
                "mix L 0x%X R 0x%X S 0x%X ctrl 0x%X  %llu samples = %.3f s at the voice's rate (AX frame %u)\n",
                voice.index, m.format, m.loop_flag, m.cur_addr, m.end_addr, m.loop_addr, m.ratio, voice.pb.ve.volume,
                voice.pb.ve.delta, m.mix[kMixLeft], m.mix[kMixRight], m.mix[kMixSurround], m.ctrl, left,
                m.ratio != 0 ? static_cast<double>(left) / rate : 0.0, g_ax.frames);
}

// Moves data one way per call. With no bits set, the mixer's progress is copied into pb for the
// game to read; otherwise the marked parts of pb overwrite the mixer and nothing is copied back,
// so the game's pending values aren't lost.
void sync_voice(AxVoice& voice) {
    AxMixerState& m = voice.mixer;
    AxPb& pb = voice.pb;
    if (voice.sync == 0) {
        pb.state = m.state;
        pb.ve.volume = m.volume;
        pb.addr.cur_hi = static_cast<uint16_t>(m.cur_addr >> 16);
        pb.addr.cur_lo = static_cast<uint16_t>(m.cur_addr);
        pb.src.cur_frac = static_cast<uint16_t>(m.frac);
        return;
    }
    uint32_t bits = (voice.sync & kAxSyncAll) ? 0xFFFFFFFFu : voice.sync;
    if (bits & kAxSyncState) {
        if (trace_level() >= 1 && m.state != pb.state)
            std::printf("[ax] voice %u state %u -> %u (AX frame %u)\n", voice.index, m.state, pb.state, g_ax.frames);
        // Both tests compare the old state with the new one, so they must come before the
        // assignment. Stopping starts a fade from the last level; starting drops any old fade so
        // that it isn't added to the new sound.
        if (m.state == 1 && pb.state != 1) start_depop(m);
        if (m.state != 1 && pb.state == 1) m.last_left = m.last_right = m.ramp_left = m.ramp_right = 0.0f;
        m.state = pb.state;
    }
    bool all_addr = (bits & kAxSyncAddr) != 0;
    if (all_addr) {
        m.loop_flag = pb.addr.loop_flag;
        m.format = pb.addr.format;
    }
    if (bits & kAxSyncLoopFlag) m.loop_flag = pb.addr.loop_flag;
    if (all_addr || (bits & kAxSyncLoopAddr)) m.loop_addr = pb_address(pb.addr.loop_hi, pb.addr.loop_lo);
    if (all_addr || (bits & kAxSyncEndAddr)) m.end_addr = pb_address(pb.addr.end_hi, pb.addr.end_lo);
    if (all_addr || (bits & kAxSyncCurAddr)) {
        m.cur_addr = pb_address(pb.addr.cur_hi, pb.addr.cur_lo);
        // A new position starts on a whole sample. The source block further down may then set its
        // own fraction, so this has to come first.
        m.frac = 0;
        m.header_pending = 0;
    }
    if (bits & kAxSyncAdpcm) {
        std::memcpy(m.coefs, pb.adpcm.coefs, sizeof m.coefs);
        m.pred_scale = pb.adpcm.pred_scale;
        m.yn1 = pb.adpcm.yn1;
        m.yn2 = pb.adpcm.yn2;
    }
    if (bits & kAxSyncAdpcmLoop) {
        m.loop_pred_scale = pb.adpcm_loop.pred_scale;
        m.loop_yn1 = pb.adpcm_loop.yn1;
        m.loop_yn2 = pb.adpcm_loop.yn2;
    }
    if (bits & (kAxSyncSrc | kAxSyncRatio)) {
        // The cap keeps a frame's input within FrameInputs and its positions within 32 bits, both
        // of which are sized from kAxMaxRatio.
        m.ratio = std::min(pb_address(pb.src.ratio_hi, pb.src.ratio_lo), kAxMaxRatio);
        if (bits & kAxSyncSrc) {
            m.frac = pb.src.cur_frac;
            std::memcpy(m.hist, pb.src.last, sizeof m.hist);
        }
    }
    if (bits & kAxSyncMix) {
        // A raw copy, so the kMix indices used on the mixer side must follow the field order of
        // AxPbMix.
        std::memcpy(m.mix, &pb.mix, sizeof m.mix);
        warn_aux(pb.mix);
    }
    if (bits & kAxSyncMixerCtrl) m.ctrl = pb.mixer_ctrl;
    // Placed after the address, ratio and mix updates so that the trace shows the values the voice
    // will run with.
    if ((bits & kAxSyncState) && trace_level() >= 1 && m.state == 1) trace_runs(voice);
    // A full volume update carries its own delta; the other branch changes only the slope and lets
    // the current level run on.
    if (bits & kAxSyncVe) {
        m.volume = pb.ve.volume;
        m.volume_delta = pb.ve.delta;
    } else if (bits & kAxSyncVeDelta) {
        m.volume_delta = pb.ve.delta;
    }
    // From here on the voice reports its position back at each sync, until a setter marks
    // something again.
    voice.sync = 0;
    voice.depop = 0;
    voice.update_count = 0;
    voice.update_write = 0;
}

void add_scaled(const float* from_left, const float* from_right, float gain, float* left, float* right) {
    for (uint32_t i = 0; i < kAxFrameSamples; ++i) {
        left[i] += from_left[i] * gain;
        right[i] += from_right[i] * gain;
    }
}

}  // namespace

namespace platform::audio {
void set_ax_hooks(const AxHooks& hooks) { g_hooks = hooks; }
void allow_ax_vector_kernel(bool allowed) { g_kernel_allowed = allowed; }
void allow_ax_avx2(bool allowed) { g_avx2_allowed = allowed; }
AxMixerBuildCounts ax_mixer_build_counts() {
    AxMixerBuildCounts counts = g_build_counts;
    // The kernel keeps its own count, so it is added to the copy handed out.
    counts.kernel = ax_kernel_voices_mixed();
    return counts;
}
}  // namespace platform::audio

void AXInit() {
    clear_voices();
    g_ax.callback = nullptr;
    g_ax.frames = 0;
    std::memset(g_ax.output, 0, sizeof g_ax.output);
    g_ax.half = 0;
    // The pace belongs to this module's frames: a leftover remainder would shift when the first
    // ticks fall due.
    ai_pace_reset();
    g_ax.up = true;
    AIRegisterDMACallback(ax_run_frame);
    // Enables the DMA without a buffer; the first tick then only calls ax_run_frame, which
    // supplies one.
    ai_dma_reset();
    if (g_hooks.open_output != nullptr) g_hooks.open_output();
    if (g_hooks.driver_start != nullptr) g_hooks.driver_start();
}

void AXQuit() {
    ai_dma_stop();
    // The AI still holds ax_run_frame as its callback, and this flag makes a further call return
    // at once.
    g_ax.up = false;
    g_ax.callback = nullptr;
    if (g_hooks.flush_output != nullptr) g_hooks.flush_output();
    clear_voices();
}

bool ax_is_up() { return g_ax.up; }
void AXRegisterCallback(AxCallback callback) { g_ax.callback = callback; }
AxCallback ax_get_callback() { return g_ax.callback; }

// Answers which voice AXAcquireVoice would give, as index + 1 so that 0 can mean none, and changes
// nothing. A free voice wins; otherwise the lowest priority below the requested one is searched
// first, and within it the oldest voice. A request of 5 looks through 1 to 4, so voices of equal
// priority are never taken.
uint32_t ax_voice_would_acquire(uint32_t priority) {
    if (priority < 1 || priority > kMaxPriority || !g_ax.up) return 0;
    for (const AxVoice& voice : g_voices)
        if (voice.priority == 0) return voice.index + 1;
    if (priority == 1) return 0;
    for (uint32_t p = 1; p < priority; ++p) {
        const AxVoice* oldest = nullptr;
        for (const AxVoice& voice : g_voices)
            if (voice.priority == p && (oldest == nullptr || voice.age < oldest->age)) oldest = &voice;
        if (oldest != nullptr) return oldest->index + 1;
    }
    return 0;
}

AxVoice* AXAcquireVoice(uint32_t priority, AxVoiceCallback callback, uint32_t context) {
    uint32_t chosen = ax_voice_would_acquire(priority);
    if (chosen == 0) return nullptr;
    AxVoice* voice = &g_voices[chosen - 1];
    if (voice->priority != 0) {
        // The voice is being taken over while it sounds. Its level is saved for a fade before it
        // stops, so the new owner's first frame still carries the old sound out.
        if (voice->mixer.state == 1) {
            voice->depop = 1;
            start_depop(voice->mixer);
            voice->mixer.state = 0;
        }
        // Tells the old owner while the voice still holds that owner's callback, context and
        // priority; the fields are replaced only afterwards.
        if (voice->callback != nullptr) voice->callback(voice);
    }
    if (trace_level() >= 1)
        std::printf("[ax] acquire voice %u priority %u (AX frame %u)\n", voice->index, priority, g_ax.frames);
    voice->priority = priority;
    voice->age = ++g_ax.acquisitions;
    voice->callback = callback;
    voice->context = context;
    apply_acquire_defaults(voice);
    return voice;
}

void AXFreeVoice(AxVoice* voice) {
    if (voice == nullptr) return;
    // Reads the state before the defaults set it to 0. The mixer itself is left running: the next
    // ax_run_frame finds it with priority 0, then stops it and starts its fade.
    if (voice->pb.state == 1) voice->depop = 1;
    apply_acquire_defaults(voice);
    voice->priority = 0;
}

void AXSetVoicePriority(AxVoice* voice, uint32_t priority) {
    // Priority 0 would mark the voice as free, so it is refused here; AXFreeVoice is the way to
    // release one.
    if (voice == nullptr || priority < 1 || priority > kMaxPriority) return;
    voice->priority = priority;
    // The new stamp makes it the youngest of its priority, so it is the last of them to be taken
    // over.
    voice->age = ++g_ax.acquisitions;
}

void AXSetVoiceState(AxVoice* voice, uint16_t state) {
    if (voice == nullptr) return;
    // The mixer carries on in its old state until the next sync.
    voice->pb.state = state;
    voice->sync |= kAxSyncState;
    if (state == 0) voice->depop = 1;
}

void AXSetVoiceType(AxVoice* voice, uint16_t type) {
    if (voice == nullptr) return;
    voice->pb.type = type;
    voice->sync |= kAxSyncType;
}

void AXSetVoiceMix(AxVoice* voice, const AxPbMix* mix) {
    if (voice == nullptr || mix == nullptr) return;
    const AxPbMix& x = *mix;
    voice->pb.mix = x;
    // Derives the control bits from which fields are nonzero: left and right levels with a left
    // delta give 0x1 | 0x2 | 0x8 = 0xB.
    uint16_t ctrl = 0;
    if (x.left) ctrl |= 0x1;
    if (x.right) ctrl |= 0x2;
    if (x.surround) ctrl |= 0x4;
    // One bit covers the three main-bus deltas; a bus whose own delta is 0 simply steps by 0.
    if (x.left_delta || x.right_delta || x.surround_delta) ctrl |= 0x8;
    if (x.aux_a_left) ctrl |= 0x10;
    if (x.aux_a_right) ctrl |= 0x20;
    if (x.aux_a_left_delta || x.aux_a_right_delta) ctrl |= 0x40;
    if (x.aux_a_surround) ctrl |= 0x80;
    if (x.aux_a_surround_delta) ctrl |= 0x100;
    if (x.aux_b_left) ctrl |= 0x200;
    if (x.aux_b_right) ctrl |= 0x400;
    if (x.aux_b_left_delta || x.aux_b_right_delta) ctrl |= 0x800;
    if (x.aux_b_surround) ctrl |= 0x1000;
    if (x.aux_b_surround_delta) ctrl |= 0x2000;
    voice->pb.mixer_ctrl = ctrl;
    voice->sync |= kAxSyncMix | kAxSyncMixerCtrl;
}

void AXSetVoiceVe(AxVoice* voice, const AxPbVe* ve) {
    if (voice == nullptr || ve == nullptr) return;
    voice->pb.ve = *ve;
    voice->sync |= kAxSyncVe;
}

void AXSetVoiceVeDelta(AxVoice* voice, int16_t delta) {
    if (voice == nullptr) return;
    voice->pb.ve.delta = delta;
    voice->sync |= kAxSyncVeDelta;
}

void AXSetVoiceLoop(AxVoice* voice, uint16_t flag) {
    if (voice == nullptr) return;
    voice->pb.addr.loop_flag = flag;
    voice->sync |= kAxSyncLoopFlag;
}

void AXSetVoiceLoopAddr(AxVoice* voice, uint32_t address) {
    if (voice == nullptr) return;
    // Addresses are kept as two 16-bit halves, 0x00123456 as 0x0012 and 0x3456, and sync_voice
    // joins them again.
    voice->pb.addr.loop_hi = static_cast<uint16_t>(address >> 16);
    voice->pb.addr.loop_lo = static_cast<uint16_t>(address);
    voice->sync |= kAxSyncLoopAddr;
}

void AXSetVoiceEndAddr(AxVoice* voice, uint32_t address) {
    if (voice == nullptr) return;
    voice->pb.addr.end_hi = static_cast<uint16_t>(address >> 16);
    voice->pb.addr.end_lo = static_cast<uint16_t>(address);
    voice->sync |= kAxSyncEndAddr;
}

void AXSetVoiceAdpcmLoop(AxVoice* voice, const AxPbAdpcmLoop* loop) {
    if (voice == nullptr || loop == nullptr) return;
    voice->pb.adpcm_loop = *loop;
    voice->sync |= kAxSyncAdpcmLoop;
}

// Accepted and ignored. The aux callback is never stored either, in keeping with aux buses not
// being mixed.
void AXSetMode(uint32_t) {}
void AXRegisterAuxACallback(AxAuxCallback, void*) {}

void ax_run_frame() {
    if (!g_ax.up) return;
    // Asked once so that the whole frame follows one path. Without rendering, voices still move,
    // loop and end, and a silent buffer is handed over.
    const bool rendering = g_hooks.wants_samples != nullptr && g_hooks.wants_samples();
    const float class_gain[3] = {1.0f, g_hooks.music_gain != nullptr ? g_hooks.music_gain() : 1.0f,
                                 g_hooks.sfx_gain != nullptr ? g_hooks.sfx_gain() : 1.0f};
    float left[kAxFrameSamples];
    float right[kAxFrameSamples];
    uint8_t classes[kAxVoiceCount] = {};
    bool scaled = false;
    if (rendering) {
        std::fill(left, left + kAxFrameSamples, 0.0f);
        std::fill(right, right + kAxFrameSamples, 0.0f);
        if (class_gain[1] != 1.0f || class_gain[2] != 1.0f) {
            if (g_hooks.voice_gain_classes != nullptr) g_hooks.voice_gain_classes(classes);
            scaled = true;
        }
    }
    for (AxVoice& voice : g_voices) {
        float gain = 1.0f;
        if (scaled) {
            // Class 0 means none was reported this time, so the voice keeps its earlier class, and
            // a fade after release still gets the right gain.
            if (classes[voice.index] != 0) voice.gain_class = classes[voice.index];
            // A class outside the three known ones plays at full level.
            gain = voice.gain_class < 3 ? class_gain[voice.gain_class] : 1.0f;
        }
        if (rendering) {
            if (gain == 1.0f) {
                render_depop(voice.mixer, left, right);
            } else {
                float scratch_left[kAxFrameSamples] = {};
                float scratch_right[kAxFrameSamples] = {};
                // The fade starts from levels stored before the class gain, so it needs the same
                // scaling as the samples did.
                render_depop(voice.mixer, scratch_left, scratch_right);
                add_scaled(scratch_left, scratch_right, gain, left, right);
            }
        }
        if (voice.priority == 0) {
            // The voice was freed while its mixer was running. Its fade has already had its turn
            // in this frame, so the ramp set here sounds in the next one.
            if (voice.mixer.state == 1) {
                start_depop(voice.mixer);
                voice.mixer.state = 0;
            }
            continue;
        }
        if (voice.mixer.state != 1) continue;
        if (!rendering) {
            advance_timing_only(voice);
        } else if (gain == 1.0f) {
            render_voice(voice, left, right);
        } else {
            float scratch_left[kAxFrameSamples] = {};
            float scratch_right[kAxFrameSamples] = {};
            render_voice(voice, scratch_left, scratch_right);
            add_scaled(scratch_left, scratch_right, gain, left, right);
        }
    }
    int16_t* out = g_ax.output[g_ax.half];
    if (rendering && g_hooks.convert_frame != nullptr)
        g_hooks.convert_frame(left, right, out);
    else
        std::memset(out, 0, sizeof g_ax.output[0]);
    // The size is in bytes: 160 frames of two 16-bit samples make 640, which ai_tick divides back
    // into 160 frames. The AI pushes this buffer at its next tick.
    ai_set_dma_buffer(out, sizeof g_ax.output[0]);
    g_ax.half ^= 1;
    if (g_hooks.completion_drain != nullptr) g_hooks.completion_drain();
    // Counted before the game's callback runs, so the callback already sees this frame included.
    ++g_ax.frames;
    if (trace_level() >= 2 && g_ax.frames % kAxTraceStateEveryFrames == 0 && g_hooks.trace_state != nullptr)
        g_hooks.trace_state();
    // Runs before the syncs, so changes it makes to voices reach the mixer in this call and are
    // heard in the next frame.
    if (g_ax.callback != nullptr) g_ax.callback();
    for (AxVoice& voice : g_voices)
        if (voice.priority != 0) sync_voice(voice);
}

// Unlike ax_run_frame this syncs first, so parameters just set apply to this very frame.
void ax_render_voice(AxVoice& voice, float* left, float* right) {
    sync_voice(voice);
    if (voice.mixer.state == 1) render_voice(voice, left, right);
}

void ax_advance_voice(AxVoice& voice) {
    sync_voice(voice);
    if (voice.mixer.state == 1) advance_timing_only(voice);
}

// Together with ax_voice_ramp_out this gives direct access to the fade: the first saves the level,
// the second adds the falling ramp and clears it.
void ax_voice_keep_last(AxVoice& voice) { start_depop(voice.mixer); }
void ax_voice_ramp_out(AxVoice& voice, float* left, float* right) { render_depop(voice.mixer, left, right); }

uint32_t ax_frame_count() { return g_ax.frames; }

// Goes by the mixer's state, not pb's, so a voice just started by a setter isn't counted until it
// has been synced.
uint32_t ax_voices_running() {
    uint32_t n = 0;
    for (const AxVoice& v : g_voices) n += (v.priority != 0 && v.mixer.state == 1) ? 1 : 0;
    return n;
}

// Voices of the lowest valid priority that aren't sounding; when no voice is free, priority 1 is
// where a takeover looks first.
uint32_t ax_voices_parked() {
    uint32_t n = 0;
    for (const AxVoice& v : g_voices) n += (v.priority == 1 && v.mixer.state != 1) ? 1 : 0;
    return n;
}

uint32_t ax_voices_acquired() {
    uint32_t n = 0;
    for (const AxVoice& v : g_voices) n += v.priority != 0 ? 1 : 0;
    return n;
}

AxVoice* ax_voice(uint32_t index) { return index < kAxVoiceCount ? &g_voices[index] : nullptr; }
