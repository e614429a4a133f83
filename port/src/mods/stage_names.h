#pragma once
// The text ids of the stages' base names and comments, the mods' new stages
// included. Main thread only.
#include <cstdint>

// Kind 0 the base's name, 1 its comment; 1 (no text) for a base past the eight.
int32_t stage_base_name_id(int32_t stage, int32_t base, int32_t kind);
