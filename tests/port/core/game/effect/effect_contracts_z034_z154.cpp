#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};

// A gathering ring (two layers of 128), 128 stream sprites, and at the one
// target 18 bursts with six sparks each, drawn as a body and a flare.
constexpr uint32_t kStreamRingQuads = 256 + 128 + 18 + 2 * 108;

}  // namespace

const std::vector<FxContract>& effect_contracts_z034_z154() {
    static const std::vector<FxContract> rows = {
        {
            .module = "z037",
            .start_result = 0,
            // The first stream sprite arrives on frame 89; the last burst finishes
            // after frame 175; with one target the stream part ends on frame 199.
            .results = {{0, 89}, {3, 87}, {0, 23}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {18, 18, 18, 1, 45, 40},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kStreamRingQuads,
            // Without targets the bursts count as done: the part ends once the
            // stream, stopped on frame 130, has run out on frame 156.
            .ticks_without_monsters = 157,
        },
        {
            .module = "z048",
            .start_result = 0,
            // Hit from frame 89 to 215; with one target the end comes on frame 238.
            .results = {{0, 89}, {3, 127}, {0, 22}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {40, 40, 40, 40, 45, 40},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kStreamRingQuads,
            // The stream stops on frame 180 and has run out on frame 206.
            .ticks_without_monsters = 207,
        },
    };
    return rows;
}

}  // namespace test_support
