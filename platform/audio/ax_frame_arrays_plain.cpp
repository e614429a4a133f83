// The array pass built for the base x86-64 instruction set: a processor without AVX2 runs it.
// Threads: main thread only (the AX frame).
#include "platform/audio/ax_frame_arrays_body.h"

namespace ax_frame_arrays {

void ax_mix_frame_arrays_plain(AxMixerState& m, VoiceFrame& f, uint32_t active, float* left, float* right) {
    mix_frame_arrays_body(m, f, active, left, right);
}

}  // namespace ax_frame_arrays
