#pragma once
// A part-based effect module's contract as its description states it, and the
// check of a bench run against it. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fx_bench.h"

namespace test_support {

struct FxRandTick {
    int32_t tick;
    uint32_t draws;
};

struct FxResultRun {
    int32_t result;
    int32_t ticks;
};

struct FxTickSpan {
    int32_t first;
    int32_t last;  // below first: none
};

struct FxContract {
    const char* module;                     // "b000"
    int32_t start_result;
    std::vector<FxResultRun> results;       // every tick's answer as run-lengths; the last tick ends it
    std::vector<std::string> epilog;        // the epilog's lines
    std::vector<int32_t> textures;          // taken at the start, in order
    std::vector<std::string> binds;         // "owner <point> <joint>", "target 0 1"
    uint32_t rand_per_start;
    uint32_t rand_per_tick;
    int32_t light_ticks;                    // ticks that set a light
    uint32_t max_quads;                     // the most quads one tick may queue
    std::vector<int32_t> system_textures = {};  // system textures taken after the battle effect ones
    std::vector<FxRandTick> rand_ticks = {};    // ticks whose draws differ from rand_per_tick
    bool finishes_on_request = false;           // a finish request or an abort ends it at once
    bool holds_on_request = false;              // a finish request holds its frame counter
    int32_t ticks_without_monsters = 0;         // ticks it runs with empty masks; 0: as many as with monsters
    // Ticks whose draws follow earlier draws (pools whose room depends on random
    // lives), so that no count is stated for them.
    FxTickSpan rand_free = {0, -1};
};

// The faults of `run` against `contract`, one sentence each; empty when it meets it.
std::vector<std::string> fx_contract_check(const FxContract& contract, const FxBenchRun& run);

}  // namespace test_support
