#pragma once
// The text ids of the stages' base names and descriptions, the mods' new stages
// included. Main thread only.
#include <cstdint>

// Stage 23..28, base 0..7: the message of a new stage's base name (kind 0) or
// description (kind 1); -1 for anything else.
int32_t stage_new_base_name_id(int32_t stage, int32_t base, int32_t kind);
// The message the map shows: a new stage's own, a retail stage's, or 1 (no
// text) for a base past the eight.
int32_t stage_base_name_id(int32_t stage, int32_t base, int32_t kind);
// The retail stage's message, which a stage taken by reference aliases.
int32_t stage_retail_base_name_id(int32_t stage, int32_t base, int32_t kind);
