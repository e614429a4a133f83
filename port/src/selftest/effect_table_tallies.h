#pragma once
// The effect group's pass over the module table: what would keep a module from
// running as its row names it, tallied, and the largest work structure.
#include <cstdint>

#include "port/src/selftest/effect_fenced_run.h"

struct EffectModuleDef;
class SelftestReporter;

struct EffectTableTallies {
    uint32_t mismatched = 0;  // the name's letter or number disagrees with the kind or the number
    uint32_t missing = 0;     // no prolog, epilog, main or work size
    uint32_t duplicates = 0;  // a name, a (kind, number) pair, a main or a prolog shared with a later row
    uint32_t unknown = 0;     // a work size of 0
    uint32_t too_large = 0;   // a work structure larger than the work area
    uint32_t largest = 0;
    const char* largest_name = "";  // the first row with the largest work structure
};

// Each row whose work structure does not fit its area gets a detail line of its own.
EffectTableTallies effect_table_tallies(const EffectModuleDef* table, int32_t count, SelftestReporter& report);
