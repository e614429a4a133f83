#pragma once
// Model loads for the model and joint groups: whether a model of the monster
// archive is on this disc, and a load into a slot through the game's own path
// (the request, one pump of the disc queue, the archive's translation).
// Main thread only.
#include <cstdint>

inline constexpr const char* kSelftestMonsterArchive = "Model/MONSTER.MRG";

// Whether the monster archive holds the member that model_load reads for the model.
bool selftest_model_on_disc(int32_t model);
// Loads the model into the slot (its record made when missing); true once the
// request was queued and served, whatever the slot's state then.
bool selftest_model_load(int32_t slot, int32_t model);
