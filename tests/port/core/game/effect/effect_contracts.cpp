#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

// Stream 46, 18, 40; impact 41, 7, 38.
const std::vector<int32_t> kStreamTextures = {46, 18, 40, 41, 7, 38};
// 128 blobs, 48 motes and 24 mote glows; 100 puffs, 40 puff glows, 144 ring and 96 streak quads.
constexpr uint32_t kStreamQuads = 580;
// Storm 49, 37, 2; streaks 38.
const std::vector<int32_t> kStormTextures = {49, 37, 2, 38};
// 1024 bolt, 384 halo, 512 disc, 512 spark, 24 flare, 64 starburst and 32 ring quads, 512 streak quads.
constexpr uint32_t kStormQuads = 3064;
const std::vector<std::string> kLights34OverlayEpilog = {"unuse 3", "clear 3", "unuse 4", "clear 4", "overlay 0"};
// Barrage 46, 18, 1, 22; the blast's three; embers 0.
std::vector<int32_t> barrage_textures(std::vector<int32_t> blast) {
    std::vector<int32_t> all = {46, 18, 1, 22};
    all.insert(all.end(), blast.begin(), blast.end());
    all.push_back(0);
    return all;
}
// Ten shots' 24 ring, 72 trail and 128 glow quads; five blasts' 350 sprite, 120 ring
// and 40 spark quads; 256 embers.
constexpr uint32_t kBarrageQuads = 3646;
// 64 orbs of 24 quads, 256 sparks, 128 streaks, 256 puff quads, 256 gathering sprites.
constexpr uint32_t kOrbSwarmQuads = 2432;

}  // namespace

const std::vector<FxContract>& effect_contracts_b000_b025() {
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
            .module = "b001",
            .start_result = 0,
            // Hits in ticks 89 to 120; the burst's elements finish their cycles by tick 152.
            .results = {{0, 89}, {3, 32}, {0, 31}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {5, 41, 1, 22, 45, 18, 45, 40},
            .binds = {"owner 0 76", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 103,  // the volley lights from tick 50
            // 256 gathering, 2 x 16 x 24 disc, 384 spark, 128 streak and 192 glow quads.
            .max_quads = 1728,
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
        {
            .module = "b003",
            .start_result = 0,
            .results = {{0, 101}, {3, 100}, {0, 31}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {5, 41, 1, 22, 45, 18, 45, 40},
            .binds = {"owner 0 56", "owner 1 57", "owner 2 58", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 183,
            .max_quads = 2112,  // three shots' discs
        },
        {
            .module = "b004",
            .start_result = 0,
            // Hits while a blob is in the last quarter of its run; both parts end by tick 120.
            .results = {{0, 63}, {3, 35}, {0, 22}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = kStreamTextures,
            .binds = {"owner 0 21", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 121,
            .max_quads = kStreamQuads,
        },
        {
            .module = "b005",
            .start_result = 0,
            .results = {{0, 59}, {3, 88}, {0, 12}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = kStreamTextures,
            .binds = {"owner 0 67", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 145,  // its stream starts at tick 15
            .max_quads = kStreamQuads,
        },
        {
            .module = "b008",
            .start_result = 0,
            // Lands on the ticks with frame 81 to 140 and ends on the tick with frame 160.
            .results = {{0, 81}, {3, 60}, {0, 19}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {1, 37, 36, 23},
            .binds = {"owner 0 95", "owner 1 95", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 161,
            // 2 x 64 x 6 strand, 32 x 8 ribbon, 2 x 24 twin-ring, 16 x 24 disc, 64 burst and 32 ring quads.
            .max_quads = 1552,
        },
        {
            .module = "b015",
            .start_result = 0,
            // The spray is switched on after the salvo's update at frame 122; hits from
            // frame 123; the tick that makes the frame 194 ends it although it hits.
            .results = {{0, 123}, {3, 70}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {0, 41, 1, 0},
            .binds = {"owner 0 19", "owner 1 20", "owner 2 15", "owner 3 17", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 192 shots, 24 embers and 384 glints; 256 gyre sprites.
            .max_quads = 856,
        },
        {
            .module = "b016",
            .start_result = 0,
            // Hits from frame 63 to 126; the stream's last sparks run out at frame 147.
            .results = {{0, 63}, {3, 64}, {0, 20}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3", "unuse 4", "clear 4"},
            .textures = {46, 18, 40, 40, 7, 38},
            .binds = {"owner 0 66", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 143,  // the stream's updates, frames 5 to 147
            .max_quads = kStreamQuads,
        },
        {
            .module = "b017",
            .start_result = 0,
            // The beam lands at frame 79 and hits until its fade ends it at frame 238.
            .results = {{0, 79}, {3, 159}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {38, 49, 37, 2, 46, 46, 46},
            .binds = {"owner 0 78", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 239,  // every tick until the beam has ended
            // Band 64, discs 72, spikes 96, halo 32, streaks 128; dome 512, crowns 80, ground rings 160.
            .max_quads = 1144,
        },
        {
            .module = "b018",
            .start_result = 0,
            // Hits from frame 78 to 122; ends on frame 164.
            .results = {{0, 78}, {3, 45}, {0, 41}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kStormTextures,
            .binds = {"owner 0 80", "owner 1 38", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 150,
            .max_quads = kStormQuads,
        },
        {
            .module = "b020",
            .start_result = 0,
            // Hits from frame 52 to 80; ends on frame 118.
            .results = {{0, 52}, {3, 29}, {0, 37}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kStormTextures,
            .binds = {"owner 0 18", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 119,
            .max_quads = kStormQuads,
        },
        {
            .module = "b021",
            .start_result = 0,
            // Hits from frame 92 to 122; ends on frame 158.
            .results = {{0, 92}, {3, 31}, {0, 35}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kStormTextures,
            .binds = {"owner 0 111", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 149,
            .max_quads = kStormQuads,
        },
        {
            .module = "b024",
            .start_result = 0,
            // Hits from frame 78 to 85; ends on frame 123.
            .results = {{0, 78}, {3, 8}, {0, 37}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kStormTextures,
            .binds = {"owner 0 89", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 109,
            .max_quads = kStormQuads,
        },
        {
            .module = "b007",
            .start_result = 0,
            // Hits on frames 80, 90, 100 and 110; ends on frame 153.
            .results = {{0, 80}, {1, 1}, {0, 9}, {1, 1}, {0, 9}, {1, 1}, {0, 9}, {1, 1}, {0, 42}, {5, 1}},
            .epilog = kLights34OverlayEpilog,
            .textures = barrage_textures({40, 7, 38}),
            .binds = {"owner 0 49", "owner 1 50", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 154,
            .max_quads = kBarrageQuads,
        },
        {
            .module = "b009",
            .start_result = 0,
            // Sparks and hits from frame 93; the rings have all grown out by frame 155 and
            // the last sparks are spent at frame 169.
            .results = {{0, 93}, {3, 62}, {0, 14}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 42, 1, 18, 45},
            .binds = {"owner 0 1", "owner 1 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 160,  // the black light of every update, frames 10 to 169
            // 128 sparks; swirl 16 + 15 x 32; eight rings of 24; the wave's 64.
            .max_quads = 880,
        },
        {
            .module = "b010",
            .start_result = 0,
            // One hit on frame 83; ends on frame 140.
            .results = {{0, 83}, {1, 1}, {0, 56}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = barrage_textures({41, 7, 38}),
            .binds = {"owner 0 69", "owner 1 72", "owner 2 71", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 141,
            .max_quads = kBarrageQuads,
        },
        {
            .module = "b011",
            .start_result = 0,
            // Hits on frames 83, 105 and 148; ends on frame 180.
            .results = {{0, 83}, {1, 1}, {0, 21}, {1, 1}, {0, 42}, {1, 1}, {0, 31}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = barrage_textures({41, 7, 38}),
            .binds = {"owner 0 35", "owner 1 36", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            .max_quads = kBarrageQuads,
        },
        {
            .module = "b006",
            .start_result = 0,
            // Hits from frame 91 to 220; the impact has run out by frame 252.
            .results = {{0, 91}, {3, 130}, {0, 31}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {5, 40, 1, 22, 45, 18, 45, 40},
            .binds = {"owner 0 122", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 188,  // the volley's updates
            .max_quads = kOrbSwarmQuads,
        },
        {
            .module = "b012",
            .start_result = 0,
            // The salvo's 20th update (frame 64) switches the spray on; hits to frame 140;
            // the tick that makes the frame 177 passes the cap.
            .results = {{0, 64}, {3, 77}, {0, 35}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {40, 41, 1, 45, 40},
            .binds = {"owner 0 80", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 64 shots, 24 embers and 384 glints; 256 gathering sprites.
            .max_quads = 728,
        },
        {
            .module = "b013",
            .start_result = 0,
            // Hits from frame 61 to 120; the impact has run out by frame 152.
            .results = {{0, 61}, {3, 60}, {0, 31}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {5, 41, 1, 22, 45, 18, 45, 40},
            .binds = {"owner 0 31", "owner 1 32", "owner 2 33", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 113,  // the volley's updates
            .max_quads = kOrbSwarmQuads,
        },
    };
    return rows;
}

}  // namespace test_support
