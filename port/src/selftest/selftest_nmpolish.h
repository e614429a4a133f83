#pragma once
// The "nmpolish" group's shared pieces: its mission scripts that name message ids,
// its mod sets built from folders of its fixture folder, and the sub-steps on saves
// and on applying a set in play. Main thread only.
#include <cstdint>
#include <vector>

#include "port/src/selftest/selftest_mods.h"

struct ModCatalog;
struct ModSet;

// A 16,688-byte mission script with marker m and the message ids a (its win
// message) and b and c (two messages of opcode 22); a retail id 0x100 and none
// (0xFFFF) stand beside them.
std::vector<uint8_t> selftest_nmpolish_script(uint8_t m, uint16_t a, uint16_t b, uint16_t c);

// A mod set of the group: the set folder scanned, resolved in `order` with nothing
// disabled and mods enabled; the catalogue is kept until the set is given up.
struct SelftestModSet {
    ModCatalog* catalog = nullptr;
    ModSet* set = nullptr;
};
SelftestModSet selftest_nmpolish_set(const SelftestModsContext& c, const char* folder, const char* order);
// Installs no set and lets go of the set and the catalogue.
void selftest_nmpolish_give_up(SelftestModSet& set);

void selftest_nmpolish_saves(const SelftestModsContext& c);
void selftest_nmpolish_apply(const SelftestModsContext& c);
