#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kOverlayLight3Epilog = {"overlay 0", "unuse 3", "clear 3"};

// The vortex on each target: 6 fan and 12 band quads of the disc, 40 strands
// of 6 segments, at most 48 orbs, and the swirl's 8 centre and 7 x 16 band quads.
constexpr uint32_t kVortexQuads = 18 + 240 + 48 + 8 + 112;
// The aura: 16 streaks of 10 segments in two halves, 12 x 12 sphere quads in
// two layers, 24 strands of 10 segments and the disc's 18 quads.
constexpr uint32_t kAuraQuads = 320 + 288 + 240 + 18;

// Under each target 64 flames (with a glow square for the 48 whose index is not
// a multiple of 4) and 64 embers; the bench has one target.
constexpr uint32_t kFlameQuads = 64 + 48 + 64;

// The beam and its burst: per tick at most 2 x 64 rays, 8 x 8 core quads in two
// layers, 8 ribbon segments of 4 quads, two flares of 8 fan and 16 band quads,
// one ring of 24; 256 sparkles; 40 sparks with 20 dim companions, 128 motes,
// 64 streamers of 6 segments and 8 shock rings of 24 quads.
constexpr uint32_t kBeamBurstQuads = 128 + 128 + 32 + 48 + 24 + 256 + 60 + 128 + 384 + 192;

FxContract beam_and_burst(const char* module) {
    return {
        .module = module,
        .start_result = 0,
        // Hit from frame 148 (the beam's front reaches the head) to 269, when the
        // schedule clears it; the cap ends the run on frame 280.
        .results = {{0, 148}, {3, 122}, {0, 10}, {5, 1}},
        .epilog = kOverlayLight3Epilog,
        // The beam's three, the burst's five, the sparkles' two; the burst's
        // five again when it restarts at the beam's head on frame 148.
        .textures = {49, 37, 2, 45, 40, 1, 45, 36, 40, 18, 45, 40, 1, 45, 36},
        .binds = {"owner 0 35", "owner 1 95", "owner 2 96", "owner 3 97", "owner 4 98", "owner 5 99",
                  "target 0 1"},
        .rand_per_start = 0,
        .rand_per_tick = 0,
        // The beam's light is set on every tick.
        .light_ticks = 281,
        .max_quads = kBeamBurstQuads,
    };
}

FxContract flames_under_targets(const char* module) {
    return {
        .module = module,
        .start_result = 0,
        // Hit on frames 0 to 30, nothing from 31 to 55, the cap of 57 on frame 56.
        .results = {{3, 31}, {0, 25}, {5, 1}},
        .epilog = kOverlayLight3Epilog,
        // The blur record's texture first, then the part's five.
        .textures = {23, 45, 40, 1, 18, 36},
        .binds = {"owner 0 17", "target 0 1"},
        .rand_per_start = 0,
        .rand_per_tick = 0,
        // The part never ends, so its light is set on every tick.
        .light_ticks = 57,
        .max_quads = kFlameQuads,
    };
}

// The zoom strike: 8 blur quads; 40 bolts of 15 segments, 32 ring quads, 48 rays
// and the actor's disc of 8 + 16; per target its disc of 8 + 16, 10 small discs of
// 6 + 12 and 64 burst streaks of 4 segments; and gathering streaks of 6 segments,
// drawn only while their progress lies in 0..0x3FFF of a 23338 cycle on which the
// 48 lie 486 or 487 apart, so that at most 34 of them show at once (ticks 122 to
// 124, while the ring grows).
constexpr uint32_t kZoomStrikeQuads = 8 + 600 + 32 + 48 + 24 + 24 + 180 + 256 + 34 * 6;

FxContract zoom_strike(const char* module) {
    return {
        .module = module,
        .start_result = 0,
        // Hit on frames 166 to 200; the main part's fade runs out on frame 222.
        .results = {{0, 166}, {3, 35}, {0, 21}, {5, 1}},
        .epilog = kOverlayLight3Epilog,
        // The blur's texture first, then the main part's four.
        .textures = {23, 1, 37, 65, 23},
        .binds = {"owner 0 17", "target 0 1"},
        .rand_per_start = 0,
        .rand_per_tick = 0,
        // Every update sets the light, the last one included.
        .light_ticks = 223,
        .max_quads = kZoomStrikeQuads,
    };
}

}  // namespace

const std::vector<FxContract>& effect_contracts_z163_z310() {
    static const std::vector<FxContract> rows = {
        zoom_strike("z163"),
        zoom_strike("z181"),
        beam_and_burst("z164"),
        beam_and_burst("z182"),
        {
            .module = "z171",
            .start_result = 0,
            // The burst at the targets hits from frame 184 until the closing flash
            // takes over on frame 240; the module ends itself on frame 259.
            .results = {{0, 184}, {3, 56}, {0, 19}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3", "unuse 4", "clear 4"},
            .textures = {62, 45, 40, 40, 37, 36, 63},
            // The bench's owner is neither of the two monsters of the pair, so only
            // the target's point is bound.
            .binds = {"target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The burst light from frame 14 to the end.
            .light_ticks = 246,
            // Per monster 80 sparks, the disc's 8 fan and 16 halo quads, the
            // vortex's 16 + 15 x 32 quads and 32 wisps of 8 segments; once the
            // flash and the four panel quads; 100 burst squares and 50 dim ones,
            // 8 shells of 24 quads and 32 rays.
            .max_quads = 2 * (80 + 24 + 496 + 256) + 1 + 4 + 150 + 192 + 32,
        },
        {
            .module = "z257",
            .start_result = 0,
            // Never a hit; the aura ends on frame 122 and the glow on 132, which ends the module.
            .results = {{0, 132}, {5, 1}},
            .epilog = kLight3Epilog,
            // The glow's texture first, then the aura's five.
            .textures = {23, 45, 58, 1, 45, 36},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Four glow copies beside the aura.
            .max_quads = kAuraQuads + 4,
        },
        {
            .module = "z261",
            .start_result = 0,
            // Never a hit; the aura's fade runs out on frame 172.
            .results = {{0, 172}, {5, 1}},
            .epilog = kLight3Epilog,
            // The aura's four textures, then the particle pair's two.
            .textures = {4, 58, 45, 7, 45, 37},
            .binds = {"owner 0 111", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Per target: 64 ground ring quads, up to 256 of the falling rings,
            // 160 of the dome and 60 motes.
            .max_quads = 64 + 256 + 160 + 60,
        },
        {
            .module = "z267",
            .start_result = 0,
            // Hit from tick 46 while a ring is short of its end (through 109);
            // the last burst sprites finish on tick 119, which ends it.
            .results = {{0, 46}, {3, 64}, {0, 9}, {5, 1}},
            .epilog = kLight3Epilog,
            // Three spare textures are taken beside the spikes' 37 and the bursts' 18.
            .textures = {46, 37, 1, 18, 45},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The point light is set on every part tick, ending tick included.
            .light_ticks = 120,
            // Two discs of 8 + 16, 32 spikes, 64 burst sprites on the one target,
            // the twirl's 16 + 15 x 32, the ripple's 2 x 2 x 32 strips and 12 x 24 ring quads.
            .max_quads = 48 + 32 + 64 + 496 + 128 + 288,
        },
        {
            .module = "z269",
            .start_result = 0,
            // Never a hit; the echo ends on tick 132 and the aura on 172, which ends it.
            .results = {{0, 172}, {5, 1}},
            .epilog = kLight3Epilog,
            // The echo's spare texture first, then the aura's six.
            .textures = {23, 45, 49, 1, 43, 36, 18},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The aura sets its light on every tick it runs, ending tick included.
            .light_ticks = 173,
            // The sphere's 16 x 16 cells in two layers, 64 streaks of 6 segments, the
            // glow's 8 + 16, 10 funnel rings of 8, 96 small and 64 large sparks, 2 echoes.
            .max_quads = 512 + 384 + 24 + 80 + 160 + 2,
        },
        {
            .module = "z270",
            .start_result = 0,
            // Hit from frame 51 until the orbs have faded on frame 152, then
            // nothing until the cap of 180 on frame 179.
            .results = {{0, 51}, {3, 101}, {0, 27}, {5, 1}},
            .epilog = kLight3Epilog,
            // The dormant glow record's texture first, then the vortex's five.
            .textures = {23, 45, 40, 1, 1, 36},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kVortexQuads,
        },
        // z271: bolts down a beam over each target, then streak bursts and small discs.
        {
            .module = "z271",
            .start_result = 0,
            // Hit on frames 11 to 40; the end ramp runs out on frame 62.
            .results = {{0, 11}, {3, 30}, {0, 21}, {5, 1}},
            .epilog = kOverlayLight3Epilog,
            // The dormant blur record's texture first, then the main part's four.
            .textures = {23, 1, 37, 36, 23},
            .binds = {"owner 0 17", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The light is set by every update, the last one included.
            .light_ticks = 63,
            // 64 bolts of 10 segments, and per target 12 discs of 6 + 12 quads and
            // 32 streaks of 6 segments; the bench has one target.
            .max_quads = 640 + 12 * 18 + 32 * 6,
        },
        {
            .module = "z273",
            .start_result = 0,
            // Never a hit; the aura's fade runs out on frame 142.
            .results = {{0, 142}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {37, 58, 45, 7, 45, 37},
            .binds = {"owner 0 111", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Per target: 128 ground ring quads, 64 of the pillar, 48 motes and 32 streaks.
            .max_quads = 128 + 64 + 48 + 32,
        },
        flames_under_targets("z276"),
        flames_under_targets("z278"),
        {
            .module = "z298",
            .start_result = 0,
            // The swirl is fully wound on frame 31: hit, answered 1, to frame 50;
            // the flash has faded on frame 83.
            .results = {{0, 31}, {1, 20}, {0, 32}, {5, 1}},
            .epilog = kOverlayLight3Epilog,
            .textures = {23, 37, 40, 45},
            .binds = {"owner 0 17", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // The vortex's 64 x 32 quads, 128 sparks, the disc's 8 + 16, 48 spikes and the flash.
            .max_quads = 2048 + 128 + 24 + 48 + 1,
            .holds_on_request = true,
        },
        {
            .module = "z299",
            .start_result = 0,
            // The vortex hits from frame 51; the aura's end on frame 122 clears the
            // hit of that tick; the orbs have faded on frame 152; the cap is 180.
            .results = {{0, 51}, {3, 71}, {0, 1}, {3, 29}, {0, 27}, {5, 1}},
            .epilog = kLight3Epilog,
            // The vortex's five textures, then the aura's.
            .textures = {45, 40, 1, 1, 36, 45, 58, 1, 45, 36},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kVortexQuads + kAuraQuads,
        },
        {
            .module = "z310",
            .start_result = 0,
            // Sixteen rising ticks, the hit on the 17th, then held for as long
            // as the bench runs (2,400 ticks): it never finishes by itself.
            .results = {{0, 16}, {1, 1}, {0, 2383}},
            .epilog = {},
            .textures = {},
            .binds = {},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // One screen rectangle a tick, no quad.
            .max_quads = 0,
        },
    };
    return rows;
}

}  // namespace test_support
