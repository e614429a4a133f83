#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};

}  // namespace

const std::vector<FxContract>& effect_contracts_b119_b141() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b119",
            .start_result = 0,
            // Bolts run from frame 71 and the first strikes after 19 advances, on the tick at
            // frame 89; strikes keep a burst flaring until the part ends itself on the tick
            // at frame 184, 34 ticks after the ending starts at frame 150.
            .results = {{0, 89}, {3, 95}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {41, 45, 1},
            .binds = {"owner 0 10", "owner 1 14", "owner 2 17", "owner 3 20", "owner 4 23", "owner 5 26",
                      "owner 6 29", "owner 7 11", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 48 x 8 burst sprites and 48 x 16 spark sprites (their lines are not quads).
            .max_quads = 384 + 768,
        },
    };
    return rows;
}

}  // namespace test_support
