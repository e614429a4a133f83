// The array pass built for AVX2 (this file alone takes -mavx2).
// Threads: main thread only (the AX frame).
#include "platform/audio/ax_frame_arrays_body.h"

namespace ax_frame_arrays {

void ax_mix_frame_arrays_avx2(AxMixerState& m, VoiceFrame& f, uint32_t active, float* left, float* right) {
    mix_frame_arrays_body(m, f, active, left, right);
}

}  // namespace ax_frame_arrays
