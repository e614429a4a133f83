#include "tests/port/core/game/effect/effect_contracts.h"

#include <algorithm>

namespace test_support {
namespace {

// Haze 1, sphere 37, streaks 36, core 57.
const std::vector<int32_t> kChargeShotTextures = {1, 37, 36, 57};
const std::vector<std::string> kChargeShotBinds = {"owner 0 1", "owner 1 1", "target 0 1"};
// 96 burst streaks of 6 quads, 32 shot streaks of 10, two halos of 8 + 16, 64 spikes and
// the shock disc's 32 (the 128 haze rects and 2 core rects are rects, not quads).
constexpr uint32_t kChargeShotQuads = 96 * 6 + 32 * 10 + 2 * 24 + 64 + 32;
// A stream's 64 motes, 24 droplets and 24 x 16 trail puffs.
constexpr uint32_t kMoteStreamQuads = 64 + 24 + 24 * 16;
// A sphere burst's two layers of 128 points.
constexpr uint32_t kSphereBurstQuads = 2 * 128;
// Glow 24, spikes 64, two spark layers of 128, 8 ripples of 24 and the lens's 16 + 15 x 32; the tendrils.
constexpr uint32_t kOrbQuads = 24 + 64 + 2 * 128 + 8 * 24 + 16 + 15 * 32;
constexpr uint32_t kOrbShotQuads = kOrbQuads + 80 * 8;
constexpr uint32_t kOrbBlastQuads = kOrbQuads + 64 * 6;
// Barrage textures 49, 37, 2; streaks 38.
const std::vector<int32_t> kBarrageTextures = {49, 37, 2, 38};
// 16 bolts of 16 segments in 4 layers, 16 head flares of 24, 16 shock rings of 32, 16 spark
// bursts of 32, the halo's 24, 64 rays, the shock disc's 32 and 128 streaks of 4 segments.
constexpr uint32_t kBoltBarrageQuads = 16 * 64 + 16 * 24 + 16 * 32 + 16 * 32 + 24 + 64 + 32 + 128 * 4;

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
        {
            .module = "b027",
            .start_result = 0,
            // The orb lands at frame 76 and hits to 120, but the tick at frame 106 that ends
            // the motes clears the hit; the orb ends at frame 160.
            .results = {{0, 76}, {3, 30}, {0, 1}, {3, 14}, {0, 39}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3"},
            .textures = {45, 40, 1, 18, 36, 18, 46, 46, 18, 1},
            .binds = {"owner 0 54", "owner 1 52", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 161,  // every orb update, black until the fade
            .max_quads = kOrbShotQuads + 2 * 160,
        },
        {
            .module = "b028",
            .start_result = 0,
            // Nothing until frame 10; the orb lands at frame 128, hits to 180, ends at 220.
            .results = {{0, 128}, {3, 53}, {0, 39}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 45, 36, 18},
            .binds = {"owner 0 80", "owner 1 50", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 211,  // the orb's updates, frames 10 to 220
            .max_quads = kOrbShotQuads,
        },
        {
            .module = "b029",
            .start_result = 0,
            // The first bolt lands at frame 113; the fade from 141; the barrage ends at frame 177.
            .results = {{0, 113}, {3, 28}, {0, 36}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBarrageTextures,
            .binds = {"owner 0 34", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 178,  // every barrage update
            .max_quads = kBoltBarrageQuads,
        },
        {
            .module = "b030",
            .start_result = 0,
            // Nothing until frame 18; the first bolt lands at 74, hits to 100; ends at 138.
            .results = {{0, 74}, {3, 27}, {0, 37}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBarrageTextures,
            .binds = {"owner 0 54", "owner 1 80", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 121,  // the barrage's updates, frames 18 to 138
            .max_quads = kBoltBarrageQuads,
        },
        {
            .module = "b031",
            .start_result = 0,
            // Bolt 0 passes 0x3000 at frame 79; the splash runs out at 162; the puffs end at 190.
            .results = {{0, 79}, {3, 83}, {0, 28}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 46, 18, 1, 45, 40},
            .binds = {"owner 0 51", "owner 1 123", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 128 bolts, 20 splash points, 160 smoke puffs, 160 flames and the sphere burst's 256.
            .max_quads = 128 + 20 + 160 + 160 + kSphereBurstQuads,
        },
        {
            .module = "b032",
            .start_result = 0,
            // The orb lands at frame 107 and hits to 150; the fade ends the part at 190.
            .results = {{0, 107}, {3, 44}, {0, 39}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 45, 36},
            .binds = {"owner 0 50", "owner 1 70", "owner 2 100", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kOrbBlastQuads,
        },
        {
            .module = "b033",
            .start_result = 0,
            // The first mote arrives at frame 91; the last mote retires after frame 136; the cap of 193.
            .results = {{0, 91}, {3, 46}, {0, 55}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {41, 41, 1, 45, 40},
            .binds = {"owner 0 69", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // The sphere burst ends at tick 51, before the stream starts at 72.
            .max_quads = std::max(kMoteStreamQuads, kSphereBurstQuads),
        },
        {
            .module = "b034",
            .start_result = 0,
            // The orb lands at frame 60 and hits to 130; the fade ends the part at 170.
            .results = {{0, 60}, {3, 71}, {0, 39}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 45, 36},
            .binds = {"owner 0 100", "owner 1 100", "owner 2 100", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kOrbBlastQuads,
        },
        {
            .module = "b035",
            .start_result = 0,
            // The orb lands at frame 189; the sparks' brightness runs out at 260, which ends the
            // hit; the effect ends at frame 300.
            .results = {{0, 189}, {3, 71}, {0, 40}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 1, 36, 23, 58, 40},
            .binds = {"owner 0 4", "owner 1 21", "owner 2 60", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Ten echoes, the glow's 24, 64 tendrils of 6, 128 sparks and the lens's 16 + 15 x 32.
            .max_quads = 10 + 24 + 64 * 6 + 128 + 16 + 15 * 32,
        },
        {
            .module = "b036",
            .start_result = 0,
            // The stream starts at frame 36, arrives at 48, hits to 115 and ends at 173 (no cap).
            .results = {{0, 48}, {3, 68}, {0, 57}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {41, 41, 1, 0},
            .binds = {"owner 0 4", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kMoteStreamQuads,  // the 256 gathering points are over before the stream starts
        },
        {
            .module = "b037",
            .start_result = 0,
            // The tube reaches the target at frame 83; the hit lasts until the last splash
            // burst has ended for good at frame 143.
            .results = {{0, 83}, {3, 60}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 44},
            .binds = {"owner 0 73", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 114,  // the tube's updates, frames 30 to 143
            // 384 skin and 384 refraction quads, 512 ring, 96 rim and 256 splash sprites.
            .max_quads = 384 + 384 + 512 + 96 + 256,
        },
        {
            .module = "b038",
            .start_result = 0,
            // The stream starts at frame 16, arrives at 52, hits to 108 and ends at 145 (no cap).
            .results = {{0, 52}, {3, 57}, {0, 36}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {41, 41, 1, 0},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kMoteStreamQuads,
        },
        {
            .module = "b042",
            .start_result = 0,
            // Arrives at frame 104, hits to 245; the cap of 280 ends it at 279.
            .results = {{0, 104}, {3, 142}, {0, 33}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {40, 41, 1, 45, 40},
            .binds = {"owner 0 64", "owner 1 65", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // The sphere burst runs from 30 to 70, the stream from 85.
            .max_quads = std::max(kMoteStreamQuads, kSphereBurstQuads),
        },
        {
            .module = "b043",
            .start_result = 0,
            // Arrives at frame 49, hits to 190; the cap of 226 ends it at 225.
            .results = {{0, 49}, {3, 142}, {0, 34}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {40, 41, 1, 45, 40},
            .binds = {"owner 0 86", "owner 1 85", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kMoteStreamQuads,  // its sphere burst is filled and never drawn
        },
        {
            .module = "b045",
            .start_result = 0,
            // Ray 0 passes 0x3000 at frame 68; the cap of 175 ends it at frame 174 while it hits.
            .results = {{0, 68}, {3, 106}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {40, 41},
            .binds = {"owner 0 14", "owner 1 17", "owner 2 20", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = 384 + 24 + 24 * 16,  // rays, blasts and their puffs
        },
        {
            .module = "b046",
            .start_result = 0,
            // The tube reaches the target at frame 70; the hit lasts through the fade until
            // the ray ends at frame 132 (no cap).
            .results = {{0, 70}, {3, 62}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBarrageTextures,
            .binds = {"owner 0 17", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 133,  // every ray update
            // Tube 8 x 16 twice, core 8 x 4, two discs of 24, 8 rings of 4 x 16, two bursts of 64,
            // the shock ring's 48 and 128 streaks of 4.
            // The streaks end at frame 37; the rings only grow from frame 62.
            .max_quads = 1024,
        },
        {
            .module = "b048",
            .start_result = 0,
            // Hits from frame 83 to 150; the part's end fade ends it at frame 166.
            .results = {{0, 83}, {3, 68}, {0, 15}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {23, 1, 37, 36, 23},
            .binds = {"owner 0 1", "owner 1 56", "owner 2 63", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 147,  // the part's updates, frames 20 to 166
            // Echoes 10; burst 600, gather 480, rain 320, shock 32, halos 48, pop halos 384, sphere 64.
            .max_quads = 10 + 600 + 480 + 320 + 32 + 48 + 384 + 64,
        },
        {
            .module = "b073",
            .start_result = 0,
            // Hits while the flecks run in phase 5, frames 65 to 80; ends at 144 when every wave
            // has burst and every fleck has finished.
            .results = {{0, 65}, {3, 16}, {0, 63}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = {45, 45, 40},
            .binds = {"owner 0 60", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 32 waves of 32 band quads (the outlines are line strips), 256 flecks, the sphere burst.
            // The sphere burst ends at frame 27, before the waves start at 37.
            .max_quads = 32 * 32 + 256,
        },
        {
            .module = "b078",
            .start_result = 0,
            // The whirlwind arrives at frame 118 and hits until its fade ends it at 183.
            .results = {{0, 118}, {3, 65}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {59, 37, 1, 43, 18, 45, 40, 1, 45, 36},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Funnel 32 x 16 in two layers, 16 x 16 sparks, 10 x 10 embers, 16 cones of 8, 160 + 80 motes.
            .max_quads = 32 * 16 * 2 + 16 * 16 + 10 * 10 + 16 * 8 + 160 + 80,
        },
        {
            .module = "b079",
            .start_result = 0,
            // Sparks and the hit from frame 119; the last ripple and spark run out at frame 179.
            .results = {{0, 119}, {3, 60}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 42, 1, 18, 45},
            .binds = {"owner 0 90", "owner 1 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 122,  // a black light in every update, frames 58 to 179
            // 128 sparks, the lens's 16 + 15 x 32, 8 ripples of 24 and the veil's 64.
            .max_quads = 128 + 16 + 15 * 32 + 8 * 24 + 64,
        },
        {
            .module = "b082",
            .start_result = 0,
            // Hits from frame 91 to 135; the part's end fade ends it at frame 151.
            .results = {{0, 91}, {3, 45}, {0, 15}, {5, 1}},
            // Slot 3 as every module; slot 4, the arcs' light, is ours to release, so it does not outlive the effect.
            .epilog = kLights34Epilog,
            .textures = {1, 37, 36, 23, 49, 37, 17},
            // The arcs' twelve points on the bone segments 7, 20, 12, 4, 17 and 9, then the frame's two.
            .binds = {"owner 1 45", "owner 2 46", "owner 3 17", "owner 4 22", "owner 5 54", "owner 6 55",
                      "owner 7 68", "owner 8 38", "owner 9 1", "owner 10 7", "owner 11 48", "owner 12 51",
                      "owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 152,  // both lights in every tick
            .max_quads = 600 + 480 + 320 + 32 + 48 + 384 + 64 + 6 * 24,
        },
    };
    return rows;
}

}  // namespace test_support
