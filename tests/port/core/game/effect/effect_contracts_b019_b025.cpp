#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {

const std::vector<FxContract>& effect_contracts_b019_b025() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b019",
            .start_result = 0,
            // Lands while the clock shatters, frames 131 to 150; ends on frame 160.
            .results = {{0, 131}, {3, 20}, {0, 9}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {61, 37, 36, 60, 45},
            .binds = {"owner 0 21", "owner 1 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Digit and two hands, 144 face tiles, 96 x 6 strands, 32 ring, 2 x 24 disc,
            // 64 burst and 128 spark quads.
            .max_quads = 995,
            .system_textures = {6},
        },
        {
            .module = "b022",
            .start_result = 0,
            // Lands from the beam's full length (frame 48) until its discs are gone
            // (frame 96); the last halo ends it on frame 107.
            .results = {{0, 48}, {3, 49}, {0, 10}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 18, 37, 38},
            .binds = {"owner 0 57", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 128 x 4 streak, 256 cylinder, 768 band, 432 disc, 144 ring, 144 halo and 384 spike quads.
            // The converging streaks end at frame 41, before the rings (frame 42) and halos (49).
            .max_quads = 1456 + 384 + 512,
        },
        {
            .module = "b023",
            .start_result = 0,
            // Lands from the cluster's arrival (frame 149) to frame 210; ends on frame 250.
            .results = {{0, 149}, {3, 62}, {0, 39}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 45, 36},
            .binds = {"owner 0 53", "owner 1 67", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 48 x 6 strand, 128 spark, 96 mote, 16 + 15 x 32 swirl and 8 x 24 ring quads.
            .max_quads = 1200,
        },
        {
            .module = "b025",
            .start_result = 0,
            // Lands from frame 101; the frame cap ends it on frame 203 although it lands.
            .results = {{0, 101}, {3, 102}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {1, 37, 36, 57},
            .binds = {"owner 0 1", "owner 1 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 96 x 6 strand, 32 x 10 ribbon, 32 ring, 2 x 24 disc and 64 burst quads (the
            // puffs and the flash card are rectangles).
            .max_quads = 1040,
        },
    };
    return rows;
}

}  // namespace test_support
