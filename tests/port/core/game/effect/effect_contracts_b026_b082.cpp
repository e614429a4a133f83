#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};
// Haze 1, sphere 37, streaks 36, core 57.
const std::vector<int32_t> kChargeShotTextures = {1, 37, 36, 57};
const std::vector<std::string> kChargeShotBinds = {"owner 0 1", "owner 1 1", "target 0 1"};
// 96 burst streaks of 6 quads, 32 shot streaks of 10, two halos of 8 + 16, 64 spikes and
// the shock disc's 32 (the 128 haze rects and 2 core rects are rects, not quads).
constexpr uint32_t kChargeShotQuads = 96 * 6 + 32 * 10 + 2 * 24 + 64 + 32;

}  // namespace

const std::vector<FxContract>& effect_contracts_b026_b082() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b026",
            .start_result = 0,
            // Hits from frame 76 (the first update in phase 5) to 179; the last threshold
            // at frame 180 ends the part, clears the hit and main answers 5.
            .results = {{0, 76}, {3, 104}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kChargeShotTextures,
            .binds = kChargeShotBinds,
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kChargeShotQuads,
        },
        {
            .module = "b040",
            .start_result = 0,
            // Hits from frame 81 to 173; the tick at frame 174 reaches the cap of 175 while hitting.
            .results = {{0, 81}, {3, 93}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kChargeShotTextures,
            .binds = kChargeShotBinds,
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kChargeShotQuads,
        },
    };
    return rows;
}

}  // namespace test_support
