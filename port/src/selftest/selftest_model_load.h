#pragma once
// Model loads for the model and joint groups: whether the monster archive is
// on this disc, and a load into a slot through the game's own path
// (the request, one pump of the disc queue, the archive's translation).
// Main thread only.
#include <cstdint>

inline constexpr const char* kSelftestMonsterArchive = "Model/MONSTER.MRG";

// Whether the disc has the monster archive at all.
bool selftest_monster_archive_on_disc();
// Loads the model into the slot (its record made when missing); true once the
// request was queued and served, whatever the slot's state then.
bool selftest_model_load(int32_t slot, int32_t model);
