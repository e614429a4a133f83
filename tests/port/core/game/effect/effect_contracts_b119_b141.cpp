#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kOverlayLights34Epilog = {"overlay 0", "unuse 3", "clear 3", "unuse 4", "clear 4"};
// Flash, embers, bolts and sparkle clusters: textures 5, 40, 45.
const std::vector<int32_t> kBoltTextures = {5, 40, 45};
// A flash square and cone, 128 embers, 2 x 4 bolt segments, 192 spark cores, 120 glows
// (sparks 0, 3, ... 15 of a cluster have none) and 192 shards.
constexpr uint32_t kBoltQuads = 2 + 128 + 8 + 192 + 120 + 192;
// Orbs, puffs, streaks and sprites: textures 46, 41, 1, 22, 45.
const std::vector<int32_t> kOrbTextures = {46, 41, 1, 22, 45};
// Per emitter an orb of 8 fan and 16 halo quads and 32 puffs; 128 streaks; 96 sprite
// cores and 48 glows (odd sprites only).
// Per emitter a flash blob and spike, 64 embers and an orb of 24 quads; 128 streaks;
// 96 sprite cores and 48 glows.
constexpr uint32_t volley_quads(uint32_t emitters) { return emitters * (2 + 64 + 24) + 128 + 96 + 48; }
const std::vector<int32_t> kLimbVolleyTextures = {5, 41, 1, 22, 45};
// Comet textures 5, 41, 1, 22, 45, 18; per stream 16 node discs of 24 quads and 96 trail
// sparks; 128 burst streaks, 128 swarm cores and 64 glows.
const std::vector<int32_t> kCometTextures = {5, 41, 1, 22, 45, 18};
constexpr uint32_t comet_quads(uint32_t streams) { return streams * (16 * 24 + 96) + 128 + 128 + 64; }
// The gathering ring's 128 sparks and 128 glows.
constexpr uint32_t kRingQuads = 256;
// Surge: textures 1, 37, 36, 23; 384 burst and 384 gather strand quads, 256 bolt quads,
// 32 shock ring, 2 x 24 glow ring, 16 x 24 flash ring and 64 ray quads.
const std::vector<int32_t> kSurgeTextures = {1, 37, 36, 23};
constexpr uint32_t kSurgeQuads = 384 + 384 + 256 + 32 + 48 + 384 + 64;
constexpr uint32_t orb_quads(uint32_t emitters) { return emitters * (24 + 32) + 128 + 96 + 48; }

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
        {
            .module = "b121",
            .start_result = 0,
            // The tube is full and hits from frame 54; the fade from frame 85 ends the part
            // on frame 117. No frame cap.
            .results = {{0, 54}, {3, 63}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 38},  // tube and spray; the converging rays
            .binds = {"owner 0 57", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 118,  // the beam burst part lights on every tick
            // Tube 256, core 32, discs 48, eight rings of 64, two sprays of 64 streaks, the
            // shock rings' 48; 128 rays of four segments.
            .max_quads = 256 + 32 + 48 + 512 + 128 + 48 + 512,
        },
        {
            .module = "b122",
            .start_result = 0,
            // Motes stream from frame 41 and the first reaches its last quarter at frame 61;
            // the last hit is at frame 141; the impact, told to end at frame 130, and the
            // stream have both ended at frame 163.
            .results = {{0, 61}, {3, 81}, {0, 21}, {5, 1}},
            .epilog = {"overlay 1", "unuse 3", "clear 3", "unuse 4", "clear 4"},
            .textures = {46, 18, 40, 40, 7, 38},
            .binds = {"owner 0 18", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 164,  // the stream lights from the first tick, the impact until the end
            // 128 motes, 48 ember cores and 24 glows; 100 cluster points and 40 glows, 144 ring
            // and 96 ray quads.
            .max_quads = 580,
        },
        {
            .module = "b123",
            .start_result = 0,
            // The bolt part's clusters hit from frame 34 until their lives are spent at
            // frame 75 (late from frame 61); the orb part hits from frame 125 to 160 and
            // ends, ending the effect, when its last streak and sprite are spent at frame 192.
            .results = {{0, 34}, {3, 42}, {0, 49}, {3, 36}, {0, 31}, {5, 1}},
            .epilog = kOverlayLights34Epilog,
            .textures = {5, 40, 45, 46, 41, 1, 22, 45},
            .binds = {"owner 0 22", "owner 1 21", "owner 2 35", "owner 3 36", "owner 4 37", "owner 5 38",
                      "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The bolt part lights from frame 30 and runs past frame 73, where the orb part
            // starts lighting on every tick it runs.
            .light_ticks = 163,
            .max_quads = kBoltQuads + orb_quads(4),
        },
        {
            .module = "b124",
            .start_result = 0,
            // Hits on frames 72 to 100; from frame 101 the burst is spent and the part ends
            // at frame 133, when the streaks and sprites are both complete.
            .results = {{0, 72}, {3, 29}, {0, 32}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3"},
            .textures = kLimbVolleyTextures,
            .binds = {"owner 0 27", "owner 1 26", "owner 2 22", "owner 3 21", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 84,  // every update, from frame 50
            .max_quads = volley_quads(2),
        },
        {
            .module = "b125",
            .start_result = 0,
            // Comet phase 5 from frame 116: hits on frames 117 to 140; the burst and swarm
            // run out from frame 141 and the comet part ends at frame 173.
            .results = {{0, 117}, {3, 24}, {0, 32}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = {5, 41, 1, 22, 45, 18, 37, 18, 40},
            .binds = {"owner 0 102", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 94,  // the comet part lights from frame 80
            // The comet's two streams; the haze's 100 motes and 50 glows, 32 rays, the vortex's
            // 496 and the rings' 192 quads.
            .max_quads = comet_quads(2) + 150 + 32 + 496 + 192,
        },
        {
            .module = "b126",
            .start_result = 0,
            // Hits on frames 83 to 120; the part ends at frame 152.
            .results = {{0, 83}, {3, 38}, {0, 31}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kLimbVolleyTextures,
            .binds = {"owner 0 40", "owner 1 41", "owner 2 45", "owner 3 46", "owner 4 34", "owner 5 35",
                      "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 103,
            .max_quads = volley_quads(3),
        },
        {
            .module = "b127",
            .start_result = 0,
            // Comet phase 5 from frame 116: hits on frames 117 to 150; from frame 151 the
            // burst and swarm run out and the comet part ends at frame 182.
            .results = {{0, 117}, {3, 34}, {0, 31}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3"},
            .textures = {5, 41, 1, 22, 45, 18, 45, 40},
            .binds = {"owner 0 25", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 133,  // the comet part lights from frame 50
            .max_quads = comet_quads(1) + kRingQuads,
        },
        {
            .module = "b128",
            .start_result = 0,
            // Hits on frames 89 to 170; the burst dies out from frame 171 and its last
            // streak and sprite are spent at frame 202.
            .results = {{0, 89}, {3, 82}, {0, 31}, {5, 1}},
            .epilog = kLights34Epilog,
            .textures = kOrbTextures,
            .binds = {"owner 0 59", "owner 1 68", "owner 2 60", "owner 3 69", "owner 4 61", "owner 5 70",
                      "owner 6 63", "owner 7 71", "owner 8 64", "owner 9 57", "owner 10 65", "owner 11 58",
                      "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 163,  // from frame 40, a black light until the burst
            .max_quads = orb_quads(12),
        },
        {
            .module = "b129",
            .start_result = 0,
            // The bolt part runs from frame 72 and sets its light on every tick it runs;
            // bolt 0 starts the clusters and the hits at frame 76; from frame 116 the
            // clusters are not respawned and their last lives are spent at frame 130;
            // the embers, dying out from frame 146, are spent at frame 167.
            .results = {{0, 76}, {3, 55}, {0, 36}, {5, 1}},
            .epilog = kOverlayLights34Epilog,
            .textures = kBoltTextures,
            .binds = {"owner 0 36", "owner 1 35", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 96,
            .max_quads = kBoltQuads,
        },
        {
            .module = "b130",
            .start_result = 0,
            // The heads reach the target on the tick at frame 88 and hit until frame 174;
            // frame 175 clears the hit on every tick and the cap of 195 ends the effect.
            .results = {{0, 88}, {3, 87}, {0, 20}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {23, 49, 37, 2},  // the ghost copies; tube, sprays and a checked one
            .binds = {"owner 0 48", "owner 1 31", "owner 2 36", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 186,  // every beam update, frames 10 to 195
            // Per beam two discs of 24, a core of 32, a tube of 128 and a shock ring of 24;
            // the near spray's 64 on each beam and the far spray's 64 on the last; ten copies.
            .max_quads = 2 * (48 + 32 + 128 + 24) + 3 * 64 + 10,
        },
        {
            .module = "b132",
            .start_result = 0,
            // The bolt part runs from frame 47; hits from frame 51 until the clusters'
            // last lives are spent at frame 150 (respawns stop from frame 136); the
            // embers, dying out from frame 161, are spent at frame 182.
            .results = {{0, 51}, {3, 100}, {0, 31}, {5, 1}},
            .epilog = kOverlayLights34Epilog,
            .textures = kBoltTextures,
            .binds = {"owner 0 35", "owner 1 36", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 136,
            .max_quads = kBoltQuads,
        },
        {
            .module = "b133",
            .start_result = 0,
            // Hits on frames 69 to 90; the step to the end at frame 110.
            .results = {{0, 69}, {3, 22}, {0, 19}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kSurgeTextures,
            .binds = {"owner 0 43", "owner 1 39", "owner 2 45", "owner 3 42", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 101,  // every update, frames 10 to 110
            .max_quads = kSurgeQuads,
        },
        {
            .module = "b134",
            .start_result = 0,
            // Hits on frames 39 to 80; the end at frame 100.
            .results = {{0, 39}, {3, 42}, {0, 19}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kSurgeTextures,
            .binds = {"owner 0 65", "owner 1 66", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 91,
            .max_quads = kSurgeQuads,
        },
        {
            .module = "b135",
            .start_result = 0,
            // Hits on frames 103 to 150; the end at frame 170.
            .results = {{0, 103}, {3, 48}, {0, 19}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kSurgeTextures,
            .binds = {"owner 0 74", "owner 1 75", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 161,
            .max_quads = kSurgeQuads,
        },
        {
            .module = "b136",
            .start_result = 0,
            // Streamer 0 arrives on the 14th spray update, frame 78, and hits last at frame
            // 128 (the spray fades from frame 111); the last spark stops at frame 192. No cap.
            .results = {{0, 78}, {3, 51}, {0, 63}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {41, 41, 1, 0},
            .binds = {"owner 0 4", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 256 vortex sprites; 128 streamers, 24 arm tips and 384 sparks.
            .max_quads = 256 + 128 + 24 + 384,
        },
        {
            .module = "b137",
            .start_result = 0,
            // Tendril 0's head passes the target on frame 73; the fade from frame 120 ends
            // once every tendril and ring is done and the fade timer is full, on frame 169.
            .results = {{0, 73}, {3, 96}, {5, 1}},
            .epilog = kLight3Epilog,
            // The tendril part's 49, 37, 36, then the arc part's 49, 37, 17.
            .textures = {49, 37, 36, 49, 37, 17},
            // The bolts' ends on joint pairs 7, 20, 12, 4, 17 and 9, then the aim's points.
            .binds = {"owner 1 41", "owner 2 44", "owner 3 62", "owner 4 41", "owner 5 1", "owner 6 7",
                      "owner 7 26", "owner 8 29", "owner 9 62", "owner 10 26", "owner 11 55", "owner 12 56",
                      "owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The arc part lights slot 3 on every tick.
            .light_ticks = 170,
            // Bolts 6 x 24, tendrils 12 x 16 x 3, discs 12 x 24, rings 12 x 32, bursts 12 x 32,
            // the aura's 24, the flare's 64 and the wave's 32.
            .max_quads = 144 + 576 + 288 + 384 + 384 + 24 + 64 + 32,
        },
        {
            .module = "b139",
            .start_result = 0,
            // The first streamer arrives at frame 67 and hits until the last streamer stops at
            // frame 161 (the spray fades from frame 136); the sparks, stopped only after every
            // arm, are still flying when the cap of 199 ends the effect.
            .results = {{0, 67}, {3, 95}, {0, 37}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {40, 41, 1, 45, 40},
            .binds = {"owner 0 63", "owner 1 61", "owner 2 62", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 64 streamers, 24 arm tips and 384 sparks; the gathering ring's 256.
            .max_quads = 64 + 24 + 384 + kRingQuads,
        },
        {
            .module = "b140",
            .start_result = 0,
            // The charge fills at frame 73, where the flares start and the hits begin;
            // the beam has slid into the target by frame 128 and the last flare ends its
            // cycle at frame 149, which ends the part.
            .results = {{0, 73}, {3, 76}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 44},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 130,  // every update, frames 20 to 149
            // 32 x 12 tube and as many refraction quads, 512 coil, 96 halo and 256 flare sprites.
            .max_quads = 768 + 512 + 96 + 256,
        },
        {
            .module = "b141",
            .start_result = 0,
            // The strike's bursts start at frame 149 and it hits while motes fly, to frame
            // 192 (they finish from frame 153); the bursts then finish and the strike part
            // ends at frame 218.
            .results = {{0, 149}, {3, 44}, {0, 25}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {19, 44, 19, 19, 19},
            .binds = {"owner 0 67", "owner 1 32", "owner 2 49", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 256 motes and 128 + 256 burst sparks; the aura's 2 x 128 sparks.
            .max_quads = 256 + 128 + 256 + 256,
        },
    };
    return rows;
}

}  // namespace test_support
