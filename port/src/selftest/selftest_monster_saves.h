#pragma once
// The "monsters" group's sub-steps on saves and start units; they report through
// the group's reporter and write their mods into its folder. Main thread only.
#include "port/src/selftest/selftest_mods.h"

// Saves made under new-monster mods and loaded under other sets, then the
// conversion of save files of earlier builds and other monster caps.
void selftest_monsters_saves(const SelftestModsContext& c);
// Start units that name new monster ids.
void selftest_monsters_units(const SelftestModsContext& c);
