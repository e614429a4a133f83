// Threads: main thread only (the AX frame).
#include "platform/audio/ax_voice_kernel.h"

#include <immintrin.h>

#include "platform/audio/ax.h"

namespace {

constexpr float kOneIn65536 = 1.0f / 65536.0f;

// Counted in the AVX2 code, not where it is chosen: a caller that reaches it on the
// plain path shows here.
uint64_t g_voices_mixed = 0;

// A ramp's 8 values of a group, (value + step * i) * scale with the sum clamped to
// 0..0xFFFF. Every value is a multiple of the power-of-two scale below 2^24 of them,
// so adding the steps in floats is exact and equals the scaled integer.
struct RampLanes {
    __m256 now;
    __m256 step8;
    __m256 high;
};

[[gnu::target("avx2"), gnu::always_inline]] inline RampLanes ramp_lanes(AxKernelRamp ramp, float scale) {
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 step = _mm256_set1_ps(static_cast<float>(ramp.step) * scale);
    return {_mm256_add_ps(_mm256_set1_ps(static_cast<float>(ramp.value) * scale), _mm256_mul_ps(step, lane)),
            _mm256_mul_ps(step, _mm256_set1_ps(8.0f)), _mm256_set1_ps(65535.0f * scale)};
}

template <bool kClamp>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 ramp_values(RampLanes& ramp) {
    const __m256 values = kClamp ? _mm256_min_ps(_mm256_max_ps(ramp.now, _mm256_setzero_ps()), ramp.high) : ramp.now;
    ramp.now = _mm256_add_ps(ramp.now, ramp.step8);
    return values;
}

// Whether the ramp leaves 0..0xFFFF within the frame.
bool ramp_clamps(AxKernelRamp ramp) {
    const int32_t last = ramp.value + ramp.step * static_cast<int32_t>(kAxFrameSamples - 1);
    return last < 0 || last > 0xFFFF;
}

// A ramp held at a limit by its step is a constant.
AxKernelRamp settled(AxKernelRamp ramp) {
    if ((ramp.value == 0 && ramp.step < 0) || (ramp.value == 0xFFFF && ramp.step > 0)) ramp.step = 0;
    return ramp;
}

// The 8 lanes' inputs[index], index 0..15: two loads, each permuted, and a blend.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 window(const float* inputs, __m256i index, __m256 upper) {
    const __m256 low = _mm256_permutevar8x32_ps(_mm256_loadu_ps(inputs), index);
    const __m256 high = _mm256_permutevar8x32_ps(_mm256_loadu_ps(inputs + 8), index);
    return _mm256_blendv_ps(low, high, upper);
}

// The history arithmetic below is exact (whole numbers under 2^24), and so is t / 2;
// the rounding steps are those of the array path: t c, b + that, t that, a + that,
// (t / 2) that, h1 + that.
template <bool kLeft, bool kRight, bool kSurround, bool kClamp>
[[gnu::target("avx2")]] void mix_voice(const AxKernelVoice& v, float* left, float* right, float* last_left, float* last_right) {
    ++g_voices_mixed;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i position = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v.frac)),
                                        _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(v.ratio)), lane));
    const __m256i position_step = _mm256_set1_epi32(static_cast<int>(v.ratio * 8));
    RampLanes volume = ramp_lanes(v.volume, kAxOneIn32768);
    RampLanes mix_left = ramp_lanes(v.left, kAxOneIn32768);
    RampLanes mix_right = ramp_lanes(v.right, kAxOneIn32768);
    RampLanes mix_surround = ramp_lanes(v.surround, 1.0f);
    const __m256i fraction_mask = _mm256_set1_epi32(0xFFFF);
    const __m256i seven = _mm256_set1_epi32(7);
    // Two passes, the interpolation and then the gains: shorter loop bodies overlap
    // better from one group to the next.
    alignas(32) float interpolated[kAxFrameSamples];
    for (uint32_t i = 0; i < kAxFrameSamples; i += 8) {
        const __m256i consumed = _mm256_srli_epi32(position, 16);
        const int base = _mm256_cvtsi256_si32(consumed);
        const __m256i index = _mm256_sub_epi32(consumed, _mm256_set1_epi32(base));
        const __m256 upper = _mm256_castsi256_ps(_mm256_cmpgt_epi32(index, seven));
        const float* inputs = v.history + base;
        const __m256 h0 = window(inputs, index, upper);
        const __m256 h1 = window(inputs + 1, index, upper);
        const __m256 h2 = window(inputs + 2, index, upper);
        const __m256 h3 = window(inputs + 3, index, upper);
        const __m256 fraction = _mm256_cvtepi32_ps(_mm256_and_si256(position, fraction_mask));
        const __m256 t = _mm256_mul_ps(fraction, _mm256_set1_ps(kOneIn65536));
        const __m256 half_t = _mm256_mul_ps(fraction, _mm256_set1_ps(kOneIn65536 * 0.5f));
        position = _mm256_add_epi32(position, position_step);

        // a = h2 - h0, c = 3 (h1 - h2) + h3 - h0, b = 2 h0 - 5 h1 + 4 h2 - h3 = (h0 - h1) - (h1 - h2) - c.
        const __m256 h1_h2 = _mm256_sub_ps(h1, h2);
        const __m256 a = _mm256_sub_ps(h2, h0);
        const __m256 c = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(3.0f), h1_h2), _mm256_sub_ps(h3, h0));
        const __m256 b = _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(h0, h1), h1_h2), c);
        const __m256 x = _mm256_add_ps(a, _mm256_mul_ps(t, _mm256_add_ps(b, _mm256_mul_ps(t, c))));
        const __m256 s = _mm256_add_ps(h1, _mm256_mul_ps(half_t, x));

        _mm256_store_ps(interpolated + i, s);
    }
    __m256 l = _mm256_setzero_ps();
    __m256 r = _mm256_setzero_ps();
    for (uint32_t i = 0; i < kAxFrameSamples; i += 8) {
        const __m256 s = _mm256_load_ps(interpolated + i);
        const __m256 g = _mm256_mul_ps(ramp_values<kClamp>(volume), s);
        const __m256 gain_left = ramp_values<kClamp>(mix_left);
        const __m256 gain_right = ramp_values<kClamp>(mix_right);
        const __m256 gain_surround = ramp_values<kClamp>(mix_surround);
        l = kLeft ? _mm256_mul_ps(gain_left, g) : _mm256_setzero_ps();
        r = kRight ? _mm256_mul_ps(gain_right, g) : _mm256_setzero_ps();
        if (kSurround) {
            // (g m / 32768) k rounds as (g m) (k / 32768): scaling by a power of two is exact.
            const __m256 sur =
                _mm256_mul_ps(_mm256_mul_ps(g, gain_surround), _mm256_set1_ps(kAxSurroundGain * kAxOneIn32768));
            l = _mm256_add_ps(l, sur);
            r = _mm256_add_ps(r, sur);
        }
        _mm256_storeu_ps(left + i, _mm256_add_ps(_mm256_loadu_ps(left + i), l));
        _mm256_storeu_ps(right + i, _mm256_add_ps(_mm256_loadu_ps(right + i), r));
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, l);
    *last_left = lanes[7];
    _mm256_store_ps(lanes, r);
    *last_right = lanes[7];
}

template <bool kClamp>
void mix_voice_buses(const AxKernelVoice& voice, float* left, float* right, float* last_left, float* last_right) {
    switch (voice.ctrl & 0x7) {
    case 0: mix_voice<false, false, false, kClamp>(voice, left, right, last_left, last_right); break;
    case 1: mix_voice<true, false, false, kClamp>(voice, left, right, last_left, last_right); break;
    case 2: mix_voice<false, true, false, kClamp>(voice, left, right, last_left, last_right); break;
    case 3: mix_voice<true, true, false, kClamp>(voice, left, right, last_left, last_right); break;
    case 4: mix_voice<false, false, true, kClamp>(voice, left, right, last_left, last_right); break;
    case 5: mix_voice<true, false, true, kClamp>(voice, left, right, last_left, last_right); break;
    case 6: mix_voice<false, true, true, kClamp>(voice, left, right, last_left, last_right); break;
    default: mix_voice<true, true, true, kClamp>(voice, left, right, last_left, last_right); break;
    }
}

}  // namespace

bool ax_kernel_available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void ax_kernel_mix_voice(const AxKernelVoice& voice, float* left, float* right, float* last_left, float* last_right) {
    AxKernelVoice v = voice;
    v.volume = settled(v.volume);
    v.left = settled(v.left);
    v.right = settled(v.right);
    v.surround = settled(v.surround);
    if (ramp_clamps(v.volume) || ramp_clamps(v.left) || ramp_clamps(v.right) || ramp_clamps(v.surround))
        mix_voice_buses<true>(v, left, right, last_left, last_right);
    else
        mix_voice_buses<false>(v, left, right, last_left, last_right);
}

uint64_t ax_kernel_voices_mixed() { return g_voices_mixed; }
