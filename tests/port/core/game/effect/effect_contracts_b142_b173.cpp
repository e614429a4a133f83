#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};

}  // namespace

const std::vector<FxContract>& effect_contracts_b142_b173() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b142",
            .start_result = 0,
            // The tube stands and hits from frame 36 to 152; the last burst stops on frame 153.
            .results = {{0, 36}, {3, 117}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 44},  // 37 is taken and never drawn
            .binds = {"owner 0 9", "owner 1 10", "owner 2 12", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 144,  // the tube's ticks, frames 10 to 153
            // 384 wall and 384 lens quads, 512 ring, 96 disc and 256 burst sprites.
            .max_quads = 384 + 384 + 512 + 96 + 256,
        },
    };
    return rows;
}

}  // namespace test_support
