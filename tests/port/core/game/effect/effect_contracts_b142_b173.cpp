#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};
const std::vector<std::string> kLights34Epilog = {"unuse 3", "clear 3", "unuse 4", "clear 4"};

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
        {
            .module = "b146",
            .start_result = 0,
            // The ripple hits from frame 73 to 120; every ring has burst and every spark
            // has finished on frame 174.
            .results = {{0, 73}, {3, 48}, {0, 53}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = {46, 41, 1, 22, 45, 45, 40},
            .binds = {"owner 0 39", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 32 rings of 32 lens quads (the rims are line strips) and 256 sparks; the
            // gathering sprites have arrived before the first ring starts.
            .max_quads = 32 * 32 + 256,
        },
        {
            .module = "b147",
            .start_result = 0,
            // The first particle arrives on frame 75; the particles hit as they arrive until
            // the last one has finished on frame 187, after the fade from frame 155.
            .results = {{0, 75}, {3, 112}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = {46, 18, 1, 41, 7, 38, 18, 40},
            .binds = {"owner 0 20", "owner 1 30", "owner 2 40", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 188,  // the stream's light, every tick
            // 3 x 192 stream particles, 2 x 256 spreading sprites, 12 rings of 32 band
            // quads and 192 streaks.
            .max_quads = 3 * 192 + 2 * 256 + 12 * 32 + 192,
        },
    };
    return rows;
}

}  // namespace test_support
