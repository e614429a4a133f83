#pragma once
// The movie's sound decoder: one frame's DSP-ADPCM audio component (one or two
// channels, with its coefficients and starting history) turned into 16-bit samples.
// Keeps no state between frames; any thread.
#include <cstddef>
#include <cstdint>

enum ThpAudioLayout : int32_t {
    kThpAudioInterleaved = 0,  // frames of (channel 1, channel 0): right first, as the AI plays them
    kThpAudioPlanar = 1,       // channel 1's samples, then channel 0's
};

constexpr size_t kThpAudioHeaderBytes = 80;

// Decodes the component in component[0, length) into out, which holds capacity
// samples per channel (two channels). Answers the samples per channel, or 0 when
// the buffer or the component is missing, the frame names more samples than the
// buffer holds or its data runs past the component.
uint32_t thp_audio_decode(int16_t* out, size_t capacity, const uint8_t* component, size_t length,
                          ThpAudioLayout layout);
