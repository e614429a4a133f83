#pragma once
// One voice's AX frame in a single vector pass, for the common case: the voice
// plays on through the whole frame at a pitch ratio below kAxKernelMaxRatio. It
// interpolates, applies the envelope and the three bus gains and adds the result
// into the frame's left and right sums, with the same float operations in the same
// order as the mixer's array path, so the output is bit for bit the same.
#include <cstdint>

// A group of 8 output samples then reads its history from 16 consecutive inputs.
inline constexpr uint32_t kAxKernelMaxRatio = 0x20000;
// A 16-bit sample as a float, and the gain of a surround send (1 / sqrt 2).
inline constexpr float kAxOneIn32768 = 1.0f / 32768.0f;
inline constexpr float kAxSurroundGain = 0.70710677f;
// Inputs the kernel may read past the last one the frame consumes (they are not used).
inline constexpr uint32_t kAxKernelHistoryPad = 20;

struct AxKernelRamp {
    uint16_t value;
    int16_t step;
};

struct AxKernelVoice {
    const float* history;  // the four history samples, then the frame's inputs
    uint32_t frac;         // below 0x10000
    uint32_t ratio;        // below kAxKernelMaxRatio
    AxKernelRamp volume, left, right, surround;
    uint16_t ctrl;  // bus bits: 1 left, 2 right, 4 surround
};

bool ax_kernel_available();
// Adds the voice's 160 samples into left and right; returns its last sample's
// left and right values.
void ax_kernel_mix_voice(const AxKernelVoice& voice, float* left, float* right, float* last_left, float* last_right);
// Voices mixed since start, counted inside the vector code itself.
uint64_t ax_kernel_voices_mixed();
