// The mixer's array pass over one voice's frame, built twice in files of their own:
// once for AVX2 and once for the base x86-64 instruction set, so that the plain
// build cannot take AVX2 code in from its neighbours' flags.
// Threads: main thread only (the AX frame).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/audio/ax.h"

namespace ax_frame_arrays {

// Positions of the mix values in AxPbMix and AxMixerState::mix.
enum MixIndex : int {
    kMixLeft = 0, kMixLeftDelta = 1, kMixRight = 2, kMixRightDelta = 3,
    kMixAuxALeft = 4, kMixAuxARight = 6, kMixAuxBLeft = 8, kMixAuxBRight = 10,
    kMixAuxBSurround = 12, kMixSurround = 14, kMixSurroundDelta = 15, kMixAuxASurround = 16,
};

// One voice's frame as the array pass takes it: the four history samples and the
// position of each output sample, the stepped gains, and the mixed output.
struct VoiceFrame {
    float h0[kAxFrameSamples], h1[kAxFrameSamples], h2[kAxFrameSamples], h3[kAxFrameSamples];
    float t[kAxFrameSamples];
    float volume[kAxFrameSamples];
    float mix_left[kAxFrameSamples], mix_right[kAxFrameSamples], mix_surround[kAxFrameSamples];
    float l[kAxFrameSamples], r[kAxFrameSamples];
};

// Internal linkage: each build keeps its own copy.
static inline uint16_t clamp_u16(int64_t value) { return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF)); }

// Both give the same bits: the project builds without contraction, so each build
// rounds every operation alike. Mixes f into left and right and keeps the voice's
// last output sample in m.
void ax_mix_frame_arrays_avx2(AxMixerState& m, VoiceFrame& f, uint32_t active, float* left, float* right);
void ax_mix_frame_arrays_plain(AxMixerState& m, VoiceFrame& f, uint32_t active, float* left, float* right);

}  // namespace ax_frame_arrays
