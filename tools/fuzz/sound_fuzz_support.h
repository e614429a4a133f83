#pragma once
// The in-memory disc of the sound fuzz target. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

// The two packs the driver finds on the disc; an empty one is not on it.
void sound_fuzz_set_disc(std::vector<uint8_t> group, std::vector<uint8_t> stream);
// Files opened and not closed.
size_t sound_fuzz_open_files();
