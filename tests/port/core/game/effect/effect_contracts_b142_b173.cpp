#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

// The warp's 23, then the beam's tube, bursts and spare.
const std::vector<int32_t> kWarpBeamTextures = {23, 18, 37, 2};
// Discs 2 x 24, body 32, tube 2 x 64, bursts 2 x 64, flare 24, warp 10.
constexpr uint32_t kWarpBeamQuads = 48 + 32 + 128 + 128 + 24 + 10;
// The beam's tube, rays and spare; the burst's two spares, motes, sparks and strands.
std::vector<int32_t> charged_beam_textures(int32_t tube) { return {tube, 37, 2, 45, 40, 1, 45, 36}; }
// Beam: flares 2 x 24, body 32, tube 2 x 64, rays 2 x 64, shock ring 24; burst: 40 motes
// with 20 second squares, 128 sparks, 64 strands of 6, 8 lenses of 24.
constexpr uint32_t kChargedBeamQuads = 48 + 32 + 128 + 128 + 24 + 60 + 128 + 384 + 192;
// The volley's 49, 37, 2; the streaks' 38.
const std::vector<int32_t> kVolleyTextures = {49, 37, 2, 38};
// Bolts 16 x 16 x 4, heads 16 x 24, shock rings 16 x 32, bursts 16 x 32, core 24, rays 64,
// halo 32; streaks 128 x 4.
constexpr uint32_t kVolleyQuads = 1024 + 384 + 512 + 512 + 24 + 64 + 32 + 512;
// Disc 8 + 16, rays 64, strands 64 x 6, sparks 2 x 128, lens rings 8 x 24, vortex 16 + 15 x 32.
constexpr uint32_t kVortexBeamQuads = 24 + 64 + 384 + 256 + 192 + 16 + 15 * 32;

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
        {
            .module = "b149",
            .start_result = 0,
            // The head arrives on frame 84; hits to 164; the cap ends it at 185.
            .results = {{0, 84}, {3, 81}, {0, 20}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kWarpBeamTextures,
            .binds = {"owner 0 37", "owner 1 37", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 176,  // every beam tick, frames 10 to 185
            .max_quads = kWarpBeamQuads,
        },
        {
            .module = "b156",
            .start_result = 0,
            // Hits from frame 63 to 120; the schedule ends it on 140.
            .results = {{0, 63}, {3, 58}, {0, 19}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {1, 37, 65, 23},
            .binds = {"owner 0 1", "owner 1 1", "owner 2 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 131,  // every update, frames 10 to 140
            // Burst and charge strands 384 each, sweep 256, shock ring 32, glow discs 48,
            // spark discs 384, spikes 64.
            .max_quads = 1552,
        },
        {
            .module = "b157",
            .start_result = 0,
            // The head arrives on frame 66; hits to 144; the cap ends it at 175.
            .results = {{0, 66}, {3, 79}, {0, 30}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kWarpBeamTextures,
            .binds = {"owner 0 1", "owner 1 25", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 166,  // frames 10 to 175
            .max_quads = kWarpBeamQuads,
        },
        {
            .module = "b150",
            .start_result = 0,
            // Hits from frame 94 to 155, while a shot has not finished; the cap ends it on 199.
            .results = {{0, 94}, {3, 62}, {0, 43}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {18, 18, 41, 18, 40},
            .binds = {"owner 0 42", "owner 1 32", "owner 2 49", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Two shells of 128 gathering sprites, 64 shots of two squares, 24 sparks
            // with 16 puffs each.
            .max_quads = 256 + 128 + 24 + 384,
        },
        {
            .module = "b151",
            .start_result = 0,
            // Hits from frame 81 until the motes have faded on 150; ends on frame 200.
            .results = {{0, 81}, {3, 69}, {0, 50}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 1, 36, 23, 58, 40},  // the vortex's five, the warp's, the reserve's two
            .binds = {"owner 0 4", "owner 1 21", "owner 2 60", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Warp 10, disc 24, streaks 64 x 6, motes 128, swirl 16 + 15 x 32.
            .max_quads = 10 + 24 + 384 + 128 + 16 + 15 * 32,
        },
        {
            .module = "b152",
            .start_result = 0,
            // The head arrives on frame 52; hits to 120; the fade completes on frame 142.
            .results = {{0, 52}, {3, 69}, {0, 21}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {42, 37, 2, 38},
            .binds = {"owner 0 113", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Tube 2 x 64, discs 2 x 24, at most eight hoops of 64, rays 2 x 64, shock ring 24,
            // streaks 128 x 4.
            .max_quads = 128 + 48 + 8 * 64 + 128 + 24 + 512,
        },
        {
            .module = "b153",
            .start_result = 0,
            // Bolt 0 arrives on frame 78; hits to 122; every part has finished on 170.
            .results = {{0, 78}, {3, 45}, {0, 47}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kVolleyTextures,
            .binds = {"owner 0 15", "owner 1 37", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 156,  // every volley update, frames 15 to 170
            .max_quads = kVolleyQuads,
        },
        {
            .module = "b158",
            .start_result = 0,
            // Hits from frame 64 to 98; the fade ends on 135.
            .results = {{0, 64}, {3, 35}, {0, 36}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kVolleyTextures,
            .binds = {"owner 0 54", "owner 1 69", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 116,  // frames 20 to 135
            .max_quads = kVolleyQuads,
        },
        {
            .module = "b162",
            .start_result = 0,
            // The burst restarts and hits from frame 106; the schedule clears the hit from 220;
            // the cap ends it at 240.
            .results = {{0, 106}, {3, 114}, {0, 20}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = charged_beam_textures(18),
            .binds = {"owner 0 14", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 241,
            .max_quads = kChargedBeamQuads,
        },
        {
            .module = "b163",
            .start_result = 0,
            // The head hits from frame 62; cleared from 170; the cap ends it at 180.
            .results = {{0, 62}, {3, 108}, {0, 10}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = charged_beam_textures(18),
            .binds = {"owner 0 35", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            .max_quads = kChargedBeamQuads,
        },
        {
            .module = "b164",
            .start_result = 0,
            // The whirl hits from frame 71 to 162; the cap ends it at 179.
            .results = {{0, 71}, {3, 92}, {0, 16}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {23, 59, 37, 1, 43, 18},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Tube 1024, sprite rings 256 and 100, arcs 128, motes 160 + 80; the warp's 10.
            .max_quads = 1748 + 10,
        },
        {
            .module = "b170",
            .start_result = 0,
            // The head arrives on frame 78 and hits to 120; the schedule ends it on 160.
            .results = {{0, 78}, {3, 43}, {0, 39}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 45, 36},
            .binds = {"owner 0 34", "owner 1 23", "owner 2 25", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kVortexBeamQuads,
        },
        {
            .module = "b171",
            .start_result = 0,
            // The head arrives on frame 78 and hits to 120; the schedule ends it on 160.
            .results = {{0, 78}, {3, 43}, {0, 39}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {45, 40, 1, 45, 36},
            .binds = {"owner 0 61", "owner 1 33", "owner 2 62", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kVortexBeamQuads,
        },
        {
            .module = "b172",
            .start_result = 0,
            // The burst restarts and hits from frame 56; cleared from 145; the cap ends it at 180.
            .results = {{0, 56}, {3, 89}, {0, 35}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = charged_beam_textures(49),
            .binds = {"owner 0 86", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            .max_quads = kChargedBeamQuads,
        },
        {
            .module = "b173",
            .start_result = 0,
            // The burst restarts and hits from frame 56; cleared from 145; the cap ends it at 180.
            .results = {{0, 56}, {3, 89}, {0, 35}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = charged_beam_textures(49),
            .binds = {"owner 0 86", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            .max_quads = kChargedBeamQuads,
        },
    };
    return rows;
}

}  // namespace test_support
