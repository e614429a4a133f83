#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};

}  // namespace

const std::vector<FxContract>& effect_contracts() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b000",
            .start_result = 0,
            // Hits from the tick at frame 56 to the one at frame 144; the 181st tick passes the cap of 180.
            .results = {{0, 56}, {3, 89}, {0, 35}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 2, 45, 40, 1, 45, 36},
            .binds = {"owner 0 86", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            // Beam: 48 glow, 32 ribbon, 128 core, 128 ray, 24 flash ring quads;
            // burst: 60 spark, 128 mote, 384 swirl, 192 distortion quads.
            .max_quads = 1124,
        },
        {
            .module = "b002",
            .start_result = 0,
            // Hits from the tick at frame 56 to the one at frame 174; the 201st tick passes the cap of 200.
            .results = {{0, 56}, {3, 119}, {0, 25}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 2, 45, 40, 1, 45, 36},
            .binds = {"owner 0 48", "owner 1 56", "owner 2 66", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 201,
            // Three beams of 48 glow, 32 ribbon, 128 core, 64 near ray and 24 flash ring
            // quads, 64 far rays on beam 2; the burst as b000's.
            .max_quads = 1716,
        },
    };
    return rows;
}

}  // namespace test_support
