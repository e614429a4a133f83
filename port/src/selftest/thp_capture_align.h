#pragma once
// Where the movie check finds its own decode of the movie's sound in what the AI
// was fed: the decode's first loud sample (magnitude above 199, looked for in all
// but its last 2000 samples), then the first capture position from which 2000
// samples agree on both channels. The AI's pairs carry the file's channels
// crossed: the second sample of a pair is the file's first channel. Any thread.
#include <cstdint>

inline constexpr uint32_t kThpAlignSamples = 2000;

struct ThpSamples {
    const int16_t* first;  // the file's first channel, or the first sample of each captured pair
    const int16_t* second;
    uint32_t count;  // samples per channel
};

struct ThpAlignment {
    uint32_t loud;  // the decode's first loud sample, or the last one looked at when none is loud
    int64_t at;     // the capture position that holds it; -1 when nowhere (or either side is too short)
};

ThpAlignment thp_capture_align(const ThpSamples& decoded, const ThpSamples& captured);
