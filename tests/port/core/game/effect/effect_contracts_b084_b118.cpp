#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

// Tube 49, a spare 37, sprites 44.
const std::vector<int32_t> kBeamTextures = {49, 37, 44};
// 384 tube cells in two layers, 32 x 16 sparkles, 2 x 48 ring sprites, 16 x 16 burst sprites.
constexpr uint32_t kBeamQuads = 768 + 512 + 96 + 256;
// The same with 192 tube cells.
constexpr uint32_t kFlaredBeamQuads = 384 + 512 + 96 + 256;
constexpr uint32_t kBeamStreamQuads = 64;

// Blast beam 49, 37, 2; gathering streaks 38.
const std::vector<int32_t> kBlastBeamTextures = {49, 37, 2, 38};
// Tube 256, core 32, discs 48, eight bands of 64, two bursts of 64 rays, the shock
// ring's 48; 128 streaks of four segments.
constexpr uint32_t kBlastBeamQuads = 256 + 32 + 48 + 512 + 128 + 48 + 512;
// 192 streaks, 256 sparks and 256 haze sprites, 192 rays and 12 rings of 32 band quads.
constexpr uint32_t kSprayBurstQuads = 192 + 512 + 192 + 384;
// Arc volley 49, 37, 2; gathering streaks 38.
const std::vector<int32_t> kArcVolleyTextures = {49, 37, 2, 38};
// 16 arcs of 4 x 16, 16 head discs of 24, 16 impact rings of 32, 16 x 32 sparks,
// the glow disc's 24, 64 rays, the shock ring's 32; 128 streaks of four segments.
constexpr uint32_t kArcVolleyQuads = 1024 + 384 + 512 + 512 + 24 + 64 + 32 + 512;
// 600 burst, 480 gather and 320 streak quads, 48 halo and 384 ripple quads, the
// shock ring's 32 and 64 rays.
constexpr uint32_t kSkyfallQuads = 600 + 480 + 320 + 48 + 384 + 32 + 64;

}  // namespace

const std::vector<FxContract>& effect_contracts_b084_b118() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b084",
            .start_result = 0,
            // The first streaks arrive on tick 52; the last bursts finish on tick 130.
            .results = {{0, 52}, {3, 78}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {41, 45, 1},
            .binds = {"owner 0 37", "owner 1 44", "owner 2 35", "owner 3 74", "owner 4 23", "owner 5 77",
                      "owner 6 83", "owner 7 85", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 48 x 8 burst sparks and 48 x 16 trail sparks (the lines are not quads).
            .max_quads = 384 + 768,
        },
        {
            .module = "b085",
            .start_result = 0,
            // The first orb arrives on tick 121; the last bursts finish on tick 219.
            .results = {{0, 121}, {3, 98}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {22, 23, 40},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 64 orbs, 64 x 10 burst sparks, 64 x 10 rising sparks.
            .max_quads = 64 + 640 + 640,
        },
        {
            .module = "b087",
            .start_result = 0,
            // Full length and hits from tick 84; the fade ends the part on tick 147.
            .results = {{0, 84}, {3, 63}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBlastBeamTextures,
            .binds = {"owner 0 36", "owner 1 27", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 123,  // the beam's updates, ticks 25 to 147
            .max_quads = kBlastBeamQuads,
        },
        {
            .module = "b088",
            .start_result = 0,
            // Hits while a streak is past the target, ticks 46 to 195; the spray ends on tick 209,
            // the burst on tick 217.
            .results = {{0, 46}, {3, 150}, {0, 21}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3", "unuse 4", "clear 4"},
            .textures = {46, 18, 40, 40, 7, 38},
            .binds = {"owner 0 24", "owner 1 25", "owner 2 26", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 218,  // the spray's light on ticks 0 to 209, the burst's on 48 to 217
            // 128 streaks, 48 embers and 24 glows; 100 cluster sprites and 40 glows, 6 rings of 24, 96 rays.
            .max_quads = 128 + 48 + 24 + 140 + 144 + 96,
        },
        {
            .module = "b089",
            .start_result = 0,
            // Full length and hits from tick 53; the fade ends the part on tick 117.
            .results = {{0, 53}, {3, 64}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBlastBeamTextures,
            .binds = {"owner 0 75", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 93,  // the beam's updates, ticks 25 to 117
            // No tube and no bands (their full widths are 0): core 32, discs 48, rays 128,
            // shock 48 and the gathering's 512.
            .max_quads = 32 + 48 + 128 + 48 + 512,
        },
        {
            .module = "b091",
            .start_result = 0,
            // The first square arrives on tick 80; hits until the spray ends on tick 157; the burst ends on tick 172.
            .results = {{0, 80}, {3, 77}, {0, 15}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = {46, 18, 1, 41, 7, 38, 18, 40},
            .binds = {"owner 0 19", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 173,  // the spray's light on ticks 0 to 157, the burst's on 80 to 172
            .max_quads = kSprayBurstQuads,
        },
        {
            .module = "b092",
            .start_result = 0,
            // The orb reaches the target on tick 100 and lands until the fade on tick 170; ends on tick 210.
            .results = {{0, 100}, {3, 71}, {0, 39}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 45, 36},
            .binds = {"owner 0 42", "owner 1 35", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Glow 24, rays 64, wisps 64 x 6, mist and sparks 128 each, warp rings 8 x 24, lens 16 + 15 x 32.
            .max_quads = 24 + 64 + 384 + 256 + 192 + 496,
        },
        {
            .module = "b093",
            .start_result = 0,
            // The first square arrives on tick 71; hits until the spray ends on tick 179; the burst ends on tick 192.
            .results = {{0, 71}, {3, 108}, {0, 13}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = {40, 18, 1, 41, 7, 38, 18, 40},
            .binds = {"owner 0 85", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 193,  // the spray's light on ticks 0 to 179, the burst's on 71 to 192
            .max_quads = kSprayBurstQuads,
        },
        {
            .module = "b096",
            .start_result = 0,
            // Hits from tick 51 until the motes have faded on tick 134; ends on tick 160.
            .results = {{0, 51}, {3, 84}, {0, 25}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 1, 36, 23, 58, 40},
            .binds = {"owner 0 4", "owner 1 21", "owner 2 60", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Ten echoes, the glow's 24, wisps 64 x 6, 128 motes, the lens's 16 + 15 x 32.
            .max_quads = 10 + 24 + 384 + 128 + 496,
        },
        {
            .module = "b098",
            .start_result = 0,
            // The first arc lands on tick 94; hits until the finish on tick 116; the part ends on tick 153.
            .results = {{0, 94}, {3, 23}, {0, 36}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kArcVolleyTextures,
            .binds = {"owner 0 64", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 154,  // every update, ticks 0 to 153
            // The gathering streaks end at tick 43, before the first landing brings impacts and sparks.
            .max_quads = 2552,
        },
        {
            .module = "b101",
            .start_result = 0,
            // The first arc lands on tick 96; hits until the finish on tick 110; the part ends on tick 146.
            .results = {{0, 96}, {3, 15}, {0, 35}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kArcVolleyTextures,
            .binds = {"owner 0 92", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 129,  // every update, ticks 18 to 146
            // The gathering streaks end at tick 47, before the first landing brings impacts and sparks.
            .max_quads = 2552,
        },
        {
            .module = "b099",
            .start_result = 0,
            // Hits from the impact at tick 76 to tick 155; the part ends on tick 171.
            .results = {{0, 76}, {3, 80}, {0, 15}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {1, 37, 65, 23},
            .binds = {"owner 0 34", "owner 1 34", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 162,  // every update, ticks 10 to 171
            .max_quads = kSkyfallQuads,
        },
        {
            .module = "b100",
            .start_result = 0,
            // Hits from the impact at tick 66 to tick 135; the part ends on tick 151.
            .results = {{0, 66}, {3, 70}, {0, 15}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {1, 37, 36, 23},
            .binds = {"owner 0 89", "owner 1 89", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 142,  // every update, ticks 10 to 151
            .max_quads = kSkyfallQuads,
        },
        {
            .module = "b102",
            .start_result = 0,
            // The comet reaches the target on tick 123; the splash lands from 124 to 165; the last
            // droplets finish on tick 238.
            .results = {{0, 124}, {3, 42}, {0, 72}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 41, 1, 0, 45},
            .binds = {"owner 0 38", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 32 glitter sprites and 64 puffs, 24 drops and 384 droplets.
            .max_quads = 32 + 64 + 24 + 384,
        },
        {
            .module = "b105",
            .start_result = 0,
            // Hits while the swirl's sparks rise, ticks 121 to 170; the module ends on tick 230.
            .results = {{0, 121}, {3, 50}, {0, 59}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {41, 8, 8, 0},
            .binds = {"owner 0 32", "owner 1 31", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 256 motes while the inflow runs; 12 x 16 sparks later (the streaks are line strips).
            .max_quads = 256,
        },
        {
            .module = "b106",
            .start_result = 0,
            // The whirl reaches the target on tick 240 and lands until its fade ends on tick 333.
            .results = {{0, 240}, {3, 93}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {42, 37, 1, 43, 18, 45, 40, 1, 45, 36},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Tube 2 x 32 x 16, ring sprites 16 x 16, debris 10 x 10, fans 16 x 8, 160 sparks and 80 glows.
            .max_quads = 1024 + 256 + 100 + 128 + 160 + 80,
        },
        {
            .module = "b107",
            .start_result = 0,
            // The splash lands from tick 57 to 135; the frame cap ends it on tick 195.
            .results = {{0, 57}, {3, 79}, {0, 59}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 40, 1, 40, 45},
            .binds = {"owner 0 47", "owner 1 48", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Two comets of 32 glitter sprites and 64 puffs, 24 drops, 384 droplets and 128 gathering sprites.
            .max_quads = 2 * (32 + 64) + 24 + 384 + 128,
        },
        {
            .module = "b110",
            .start_result = 0,
            // The first square arrives on tick 75; hits until the streaks have run out on tick 187;
            // the last ember has risen on tick 204.
            .results = {{0, 75}, {3, 113}, {0, 16}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = {46, 18, 1, 41, 7, 38},
            .binds = {"owner 0 63", "owner 1 73", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 205,  // the spray's light on every tick
            // 2 x 128 streaks, 2 x 64 embers with 64 glows; 192 rays and 384 ring band quads.
            .max_quads = 256 + 128 + 64 + 192 + 384,
        },
        {
            .module = "b114",
            .start_result = 0,
            // Full length and hits from tick 73; the last burst finishes on tick 149.
            .results = {{0, 73}, {3, 76}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBeamTextures,
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 130,  // every update, ticks 20 to 149
            .max_quads = kBeamQuads,
        },
        {
            .module = "b115",
            .start_result = 0,
            // Hits from the orbs' landing on tick 100 to tick 120; the last puff is done on tick 153.
            .results = {{0, 100}, {3, 21}, {0, 32}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3"},
            .textures = {5, 41, 1, 22, 45},
            .binds = {"owner 0 48", "owner 1 47", "owner 2 24", "owner 3 23", "owner 4 32", "owner 5 30",
                      "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 104,  // every update, ticks 50 to 153
            // 3 flame sprites and 3 flames, 192 sparks, 3 orbs of 24, 128 rays, 96 puffs and 48 glows.
            .max_quads = 6 + 192 + 72 + 128 + 144,
        },
        {
            .module = "b116",
            .start_result = 0,
            // Full length and hits from tick 98; the last burst finishes on tick 218.
            .results = {{0, 98}, {3, 120}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBeamTextures,
            .binds = {"owner 0 10", "owner 1 8", "owner 2 11", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 209,  // every update, ticks 10 to 218
            .max_quads = kBeamQuads,
        },
        {
            .module = "b117",
            .start_result = 0,
            // Hits from tick 81; the ended stream clears them from tick 152; the beam ends on tick 158.
            .results = {{0, 81}, {3, 71}, {0, 6}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 44, 44, 18, 1},
            .binds = {"owner 0 62", "owner 1 63", "owner 2 64", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 86,  // the beam's updates, ticks 73 to 158
            .max_quads = kFlaredBeamQuads + kBeamStreamQuads,
        },
        {
            .module = "b118",
            .start_result = 0,
            // Hits from tick 67 until the beam ends on tick 183; the stream ends on tick 187.
            .results = {{0, 67}, {3, 116}, {0, 4}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 44, 44, 18, 1},
            .binds = {"owner 0 58", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 128,  // the beam's updates, ticks 56 to 183
            .max_quads = kBeamQuads + kBeamStreamQuads,
        },
    };
    return rows;
}

}  // namespace test_support
