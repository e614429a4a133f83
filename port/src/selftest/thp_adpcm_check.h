#pragma once
// A second DSP-ADPCM decoder for the movie check, written apart from the player's
// so that the two can be held against each other: one frame's audio component
// (as it lies in the file, big-endian) into two channels. Any thread.
#include <cstddef>
#include <cstdint>

// Decodes up to capacity samples per channel of the component in
// component[0, length) into first and second (the file's first and second
// channel; a component whose channel size is 0 gives the first channel twice).
// Answers the samples per channel, 0 when the component is cut short or names
// more samples than capacity.
uint32_t thp_adpcm_check_decode(const uint8_t* component, size_t length, int16_t* first, int16_t* second,
                                size_t capacity);
