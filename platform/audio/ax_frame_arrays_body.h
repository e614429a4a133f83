// The array pass itself, included only by the two files that build it. Its
// helpers have internal linkage, so that neither build's copy can stand in for the
// other's at link time.
#pragma once

#include "platform/audio/ax_frame_arrays.h"
#include "platform/audio/ax_voice_kernel.h"

namespace ax_frame_arrays {
namespace {

// value + step * i, clamped to 0..0xFFFF, for each sample, times a power of two
// (so exactly the value divided by its inverse); returns the value after the whole
// frame.
[[gnu::always_inline]] inline uint16_t ramp(uint16_t value, int16_t step, float power_of_two, float* out) {
    constexpr int32_t n = kAxFrameSamples;
    // The samples before the ramp reaches a limit follow value + step * i; from there
    // on they hold the limit.
    int32_t inside = n;
    if (step > 0) inside = std::min(n, (0xFFFF - value) / step + 1);
    if (step < 0) inside = std::min(n, value / -step + 1);
    for (int32_t i = 0; i < inside; ++i) out[i] = static_cast<float>(value + step * i) * power_of_two;
    const float limit = static_cast<float>(step > 0 ? 0xFFFF : 0) * power_of_two;
    for (int32_t i = inside; i < n; ++i) out[i] = limit;
    return clamp_u16(value + int64_t{step} * n);
}

[[gnu::always_inline]] inline void step_gains(AxMixerState& m, VoiceFrame& f) {
    m.volume = ramp(m.volume, static_cast<int16_t>(m.volume_delta), kAxOneIn32768, f.volume);
    const bool stepping = (m.ctrl & 0x8) != 0;
    const int16_t left_step = stepping ? static_cast<int16_t>(m.mix[kMixLeftDelta]) : 0;
    const int16_t right_step = stepping ? static_cast<int16_t>(m.mix[kMixRightDelta]) : 0;
    const int16_t surround_step = stepping ? static_cast<int16_t>(m.mix[kMixSurroundDelta]) : 0;
    m.mix[kMixLeft] = ramp(m.mix[kMixLeft], left_step, kAxOneIn32768, f.mix_left);
    m.mix[kMixRight] = ramp(m.mix[kMixRight], right_step, kAxOneIn32768, f.mix_right);
    m.mix[kMixSurround] = ramp(m.mix[kMixSurround], surround_step, 1.0f, f.mix_surround);
}

template <bool kLeft, bool kRight, bool kSurround>
[[gnu::always_inline]] inline void mix_samples(VoiceFrame& f) {
    for (uint32_t i = 0; i < kAxFrameSamples; ++i) {
        const float h0 = f.h0[i], h1 = f.h1[i], h2 = f.h2[i], h3 = f.h3[i], t = f.t[i];
        // With t = 0 this is h1 exactly, as the history holds whole numbers.
        const float s =
            h1 + 0.5f * t * ((h2 - h0) + t * ((2.0f * h0 - 5.0f * h1 + 4.0f * h2 - h3) + t * (3.0f * (h1 - h2) + h3 - h0)));
        const float g = f.volume[i] * s;
        float l = kLeft ? f.mix_left[i] * g : 0.0f;
        float r = kRight ? f.mix_right[i] * g : 0.0f;
        if (kSurround) {
            const float sur = g * f.mix_surround[i] / 32768.0f * kAxSurroundGain;
            l += sur;
            r += sur;
        }
        f.l[i] = l;
        f.r[i] = r;
    }
}

[[gnu::always_inline]] inline void add_samples(const float* __restrict from, float* __restrict to) {
    for (uint32_t i = 0; i < kAxFrameSamples; ++i) to[i] += from[i];
}

[[gnu::always_inline]] inline void mix_frame_arrays_body(AxMixerState& m, VoiceFrame& f, uint32_t active, float* left,
                                                          float* right) {
    step_gains(m, f);
    switch (m.ctrl & 0x7) {
    case 0: mix_samples<false, false, false>(f); break;
    case 1: mix_samples<true, false, false>(f); break;
    case 2: mix_samples<false, true, false>(f); break;
    case 3: mix_samples<true, true, false>(f); break;
    case 4: mix_samples<false, false, true>(f); break;
    case 5: mix_samples<true, false, true>(f); break;
    case 6: mix_samples<false, true, true>(f); break;
    default: mix_samples<true, true, true>(f); break;
    }
    if (active > 0) {
        m.last_left = f.l[active - 1];
        m.last_right = f.r[active - 1];
    }
    for (uint32_t j = active; j < kAxFrameSamples; ++j) {
        f.l[j] = m.last_left;
        f.r[j] = m.last_right;
    }
    add_samples(f.l, left);
    add_samples(f.r, right);
}

}  // namespace
}  // namespace ax_frame_arrays
