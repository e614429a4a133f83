#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};

}  // namespace

const std::vector<FxContract>& effect_contracts_b094_b155() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b108",
            .start_result = 0,
            // Hits on its two blows, ticks 44 and 56; tick 102 ends it.
            .results = {{0, 43}, {1, 1}, {0, 11}, {1, 1}, {0, 45}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 46", "owner 1 49", "owner 2 65", "owner 3 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 18 after a delay of 3 from tick 44: set on ticks 47 to 55 (life 17 to 9);
            // re-armed in tick 56: set on ticks 59 to 74 (life 17 to 2), off in 75, set once
            // more with colour 0 in 76.
            .light_ticks = 26,
            // 100 sparks, 4 x 72 disc halo, 16 x 35 x 2 spray, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1932,
            // Six draws a puff of the 30 of each ground burst (ticks 13 and 30); at each blow
            // one a spray, four a spark and one for the ray burst. The bench counts its ticks
            // from 0: tick c is its tick c - 1.
            .rand_ticks = {{12, 180}, {29, 180}, {43, 209}, {55, 209}},
            .finishes_on_request = true,
        },
    };
    return rows;
}

}  // namespace test_support
