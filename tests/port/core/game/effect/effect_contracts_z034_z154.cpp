#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLights3And4Epilog = {"unuse 3", "clear 3", "unuse 4", "clear 4"};

// A gathering ring (two layers of 128), 128 stream sprites, and at the one
// target 18 bursts with six sparks each, drawn as a body and a flare.
constexpr uint32_t kStreamRingQuads = 256 + 128 + 18 + 2 * 108;
// The same with the many-spark stream: 24 bursts of 10 sparks, each drawn once.
constexpr uint32_t kManySparkRingQuads = 256 + 128 + 24 + 240;
// 64 rings of a disc and a band (24 quads), 256 sparks, and at the one target
// 80 streaks and 120 flares; the ghost's two quads over the screen.
// The swirl has ended before the spray starts: at most 192 spray sprites, and
// at the one target 24 puffs with 16 sparks each.
constexpr uint32_t kSprayBlastQuads = 192 + 24 + 24 * 16;
// In the strike's first stage every layer is drawn: the sheet's and the wave's
// 256 cells twice each, 17 rows of 16 foams twice, 80 drops, and the ripple's
// 256 cells twice.
constexpr uint32_t kFloodQuads = 2 * 256 + 2 * 256 + 2 * 17 * 16 + 80 + 2 * 256;
// 128 streaks of four segments; 16 bolts of 16 segments in four quads; 16 head
// glows of 24 quads; 16 impact rings of 32; 16 bursts of 32 beams; the core
// glow's 24, the orb's 64 beams and the core ring's 32.
constexpr uint32_t kStreakBoltQuads = 512 + 1024 + 384 + 512 + 512 + 24 + 64 + 32;
// The bolt's 48 glow, 32 beam, 128 tube, 128 ray and 24 shock-ring quads; two
// fountains of 32 sprites and 16 second sprites; 32 trail segments of four
// quads; the ring part's 256 sprites.
constexpr uint32_t kBoltSplashQuads = 360 + 80 + 128 + 256;
// The bolt, the splash part and the ring part take their textures in turn.
const std::vector<int32_t> kBoltSplashTextures = {18, 37, 2, 45, 40, 1, 18, 36, 45, 40};
// The sheet's and the spout's cells twice each, 192 spray and 64 blob
// sprites, 16 arcs of 8 quads and 128 drops with 64 glows.
constexpr uint32_t kSpoutQuads = 2 * 256 + 2 * 192 + 192 + 64 + 128 + 192;
// The projectile's 24 disc, 48 flame, 16 spark and 16 shock-ring quads; the
// eruption's two passes of 72 stream, 96 plume and 64 ember sprites; the
// ring part's 256 sprites.
constexpr uint32_t kProjectileEruptionQuads = 104 + 2 * (72 + 96 + 64) + 256;
const std::vector<int32_t> kProjectileEruptionTextures = {46, 18, 1, 22, 45, 40, 1, 18, 36, 45, 40};
// Twelve bolt discs of 24 quads with 32 sparks each, and at the one target 128
// streaks, 64 glows and 32 halos.
constexpr uint32_t kBoltVolleyQuads = 12 * 24 + 12 * 32 + 128 + 64 + 32;
// 48 gathering sparks and 32 streams as beams, the shock ring, the orb's 48
// beams, the actor's glow, and at the one target its glow, 10 stars and 32
// burst sparks.
constexpr uint32_t kStreamGlowQuads = 288 + 320 + 16 + 48 + 24 + 24 + 180 + 192;
// The muzzle's sprite and beam, four streaks of two quads, 128 particles, and
// 16 bolts of 16 blossoms, 8 halos and 16 drawn sparks.
constexpr uint32_t kLightningQuads = 2 + 8 + 128 + 256 + 128 + 256;
// The tube's 192 cells in two textured layers and a haze layer, 16 inner and 10
// outer debris rings of 8 motes, 16 funnel arcs of 8 quads added twice, and
// 160 swirl motes with 80 glows.
constexpr uint32_t kWhirlwindQuads = 16 * 12 * 3 + 128 + 80 + 16 * 8 * 2 + 160 + 80;
// 256 flow, 128 spray and 256 splash sprites, and the bloom's two layers of 256.
constexpr uint32_t kFlowBloomQuads = 256 + 128 + 256 + 512;
// The arc's 16 burst and 32 beam strands, the head's 32 strands, two side beams
// of 32 strands (8 ribbons each), the glow's 24 quads, 8 emitter bands of 24
// and the vortex's 16 + 15 x 32 quads.
constexpr uint32_t kArcVortexQuads = 48 * 8 + 32 * 8 + 2 * 32 * 8 + 24 + 8 * 24 + 16 + 15 * 32;
// Per source two end rings of 24 quads, 32 ribbon, 128 tube, 64 ray and 24
// shock-ring quads, and 64 rays more at the lead point; the burst's 60 spark and
// glow sprites, 128 dust motes, 64 strands of 6 quads and 8 rings of 24.
constexpr uint32_t kTripleBeamBurstQuads = 3 * (48 + 32 + 128 + 64 + 24) + 64 + 60 + 128 + 384 + 192;
constexpr uint32_t kVolleyGhostQuads = 64 * 24 + 256 + 80 + 120 + 2;

}  // namespace

const std::vector<FxContract>& effect_contracts_z034_z154() {
    static const std::vector<FxContract> rows = {
        {
            .module = "z034",
            .start_result = 0,
            // The hit lands from frame 91 to 150; the last flare stops on frame
            // 182, after the ghost has faded out on frame 179.
            .results = {{0, 91}, {3, 60}, {0, 31}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {5, 40, 1, 22, 45, 18, 23},
            .binds = {"owner 0 84", "owner 1 35", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The volley sets its light on every tick it runs, frames 74 to 182.
            .light_ticks = 109,
            .max_quads = kVolleyGhostQuads,
        },
        {
            .module = "z039",
            .start_result = 0,
            // The puffs strike from frame 123; frame 202 finds spray, puffs and
            // sparks finished, clears the hit and ends.
            .results = {{0, 123}, {3, 79}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {0, 41, 1, 0},
            .binds = {"owner 0 19", "owner 1 20", "owner 2 15", "owner 3 17", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kSprayBlastQuads,
        },
        {
            .module = "z042",
            .start_result = 0,
            // The strike lands from frame 146 to 161; the drops and the ripple
            // have faded on frame 212.
            .results = {{0, 146}, {3, 16}, {0, 50}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {21, 44, 21, 21, 18, 40},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kFloodQuads,
        },
        {
            .module = "z061",
            .start_result = 0,
            // Bolt 0 lands on frame 78 and the hit holds until the fade on 122;
            // every bolt, ring and burst has finished on frame 170.
            .results = {{0, 78}, {3, 45}, {0, 47}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {49, 37, 2, 38},
            .binds = {"owner 0 35", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The bolt part lights slot 3 on every update, frames 15 to 170.
            .light_ticks = 156,
            .max_quads = kStreakBoltQuads,
        },
        {
            .module = "z069",
            .start_result = 0,
            // The spout's foot reaches the first target on frame 156; the fade has
            // run out after frame 272 and the frame cap ends it on frame 299.
            .results = {{0, 156}, {3, 117}, {0, 26}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {23, 21, 37, 58, 43, 18, 21},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kSpoutQuads,
        },
        {
            .module = "z075",
            .start_result = 0,
            // The eruption holds the hit from frame 77 until a stream flame ends
            // its pass after the fade request of frame 120; the end is frame 150.
            .results = {{0, 77}, {3, 44}, {0, 29}, {5, 1}},
            .epilog = kLights3And4Epilog,
            .textures = kProjectileEruptionTextures,
            .binds = {"owner 0 74", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The projectile sets its light on every update from frame 8.
            .light_ticks = 143,
            .max_quads = kProjectileEruptionQuads,
        },
        {
            .module = "z150",
            .start_result = 0,
            .results = {{0, 112}, {3, 24}, {0, 14}, {5, 1}},
            .epilog = kLights3And4Epilog,
            .textures = kProjectileEruptionTextures,
            .binds = {"owner 0 60", "owner 1 60", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // From frame 30.
            .light_ticks = 121,
            .max_quads = kProjectileEruptionQuads,
        },
        {
            .module = "z088",
            .start_result = 0,
            // The burst strikes from frame 56; the main clears the hit from frame
            // 175 and the frame cap ends it on frame 200.
            .results = {{0, 56}, {3, 119}, {0, 25}, {5, 1}},
            .epilog = kLight3Epilog,
            // The burst part is started a second time on frame 55.
            .textures = {49, 37, 2, 45, 40, 1, 45, 36, 45, 40, 1, 45, 36},
            .binds = {"owner 0 48", "owner 1 56", "owner 2 66", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The beam part lights slot 3 on every update.
            .light_ticks = 201,
            .max_quads = kTripleBeamBurstQuads,
        },
        {
            .module = "z094",
            .start_result = 0,
            // The first volley strikes on frame 89; the fade of frame 170 ends the
            // hit and the last streak and glow finish on frame 202.
            .results = {{0, 89}, {3, 82}, {0, 31}, {5, 1}},
            .epilog = kLights3And4Epilog,
            .textures = {46, 40, 1, 22, 45},
            .binds = {"owner 0 59", "owner 1 68", "owner 2 60", "owner 3 69", "owner 4 61", "owner 5 70",
                      "owner 6 63", "owner 7 71", "owner 8 64", "owner 9 57", "owner 10 65", "owner 11 58",
                      "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The volley lights slot 3 on every update, frames 40 to 202.
            .light_ticks = 163,
            .max_quads = kBoltVolleyQuads,
        },
        {
            .module = "z110",
            .start_result = 0,
            // The hit holds from frame 73 to the fade on frame 150; the fade
            // counter is full on frame 172.
            .results = {{0, 73}, {3, 78}, {0, 21}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {1, 37, 36, 23},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The light is set on every update from the first tick.
            .light_ticks = 173,
            .max_quads = kStreamGlowQuads,
        },
        {
            .module = "z151",
            .start_result = 0,
            // The strike lands on frame 78 and holds until every blossom and
            // spark has run out on frame 126; the last particle ends on 167.
            .results = {{0, 78}, {3, 48}, {0, 41}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {5, 40, 45},
            .binds = {"owner 0 36", "owner 1 35", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The part sets its light on every update, frames 72 to 167.
            .light_ticks = 96,
            .max_quads = kLightningQuads,
        },
        {
            .module = "z121",
            .start_result = 0,
            // The foot reaches the first target on frame 156; the fade runs out on
            // frame 273, which ends it.
            .results = {{0, 156}, {3, 117}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {23, 42, 37, 58, 43, 18, 42},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kWhirlwindQuads,
        },
        {
            .module = "z111",
            .start_result = 0,
            // The spray and splash strike from frame 71 until every flow particle
            // is parked on frame 131; the last sprite ends it on frame 156.
            .results = {{0, 71}, {3, 60}, {0, 25}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {20, 44, 20, 44, 20},
            .binds = {"owner 0 61", "owner 1 70", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kFlowBloomQuads,
        },
        {
            .module = "z132",
            .start_result = 0,
            // The head arrives on frame 79 and the hit holds until the fade of
            // frame 150; the module ends on frame 200.
            .results = {{0, 79}, {3, 72}, {0, 49}, {5, 1}},
            .epilog = kLights3And4Epilog,
            .textures = {1, 37, 36, 23, 45, 40, 1, 45, 36, 18},
            .binds = {"owner 0 54", "owner 1 56", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The beam part sets its light on every update, frames 30 to 200.
            .light_ticks = 171,
            .max_quads = kArcVortexQuads,
        },
        {
            .module = "z064",
            .start_result = 0,
            // The head arrives on frame 54; the hit is cleared from frame 150 on
            // and the frame cap ends it on frame 180.
            .results = {{0, 54}, {3, 96}, {0, 30}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBoltSplashTextures,
            .binds = {"owner 0 87", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The bolt lights slot 3 on every update.
            .light_ticks = 181,
            .max_quads = kBoltSplashQuads,
        },
        {
            .module = "z068",
            .start_result = 0,
            // The head runs from frame 51 and arrives on frame 58.
            .results = {{0, 58}, {3, 92}, {0, 30}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBoltSplashTextures,
            .binds = {"owner 0 66", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            .max_quads = kBoltSplashQuads,
        },
        {
            .module = "z154",
            .start_result = 0,
            // The head arrives on frame 71; the hit is cleared from frame 175 on.
            .results = {{0, 71}, {3, 104}, {0, 5}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = kBoltSplashTextures,
            .binds = {"owner 0 55", "owner 1 56", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            .max_quads = kBoltSplashQuads,
        },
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
        {
            .module = "z047",
            .start_result = 0,
            // Hit from the first arrival on frame 86 to frame 230; the last spark
            // fades on frame 247.
            .results = {{0, 86}, {3, 145}, {0, 16}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 46, 18, 1, 45, 40},
            .binds = {"owner 0 119", "owner 1 120", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kStreamRingQuads,
            // The stream, stopped on frame 180, runs out on frame 206.
            .ticks_without_monsters = 207,
        },
        {
            .module = "z071",
            .start_result = 0,
            // Nothing before frame 35; hit from frame 113 to 205; the end with one
            // target comes on frame 228.
            .results = {{0, 113}, {3, 93}, {0, 22}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 46, 18, 1, 45, 40},
            .binds = {"owner 0 92", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kStreamRingQuads,
            // The stream, stopped on frame 170, runs out on frame 196.
            .ticks_without_monsters = 197,
        },
        {
            .module = "z097",
            .start_result = 0,
            // Hit from the first arrival on frame 91 to frame 149; the part ends on frame 175.
            .results = {{0, 91}, {3, 59}, {0, 25}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {1, 1, 1, 45, 40},
            .binds = {"owner 0 92", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kManySparkRingQuads,
            // The stream, stopped on frame 110, runs out on frame 132.
            .ticks_without_monsters = 133,
        },
        {
            .module = "z149",
            .start_result = 0,
            // Hit from frame 83 to 150; the part ends on frame 175.
            .results = {{0, 83}, {3, 68}, {0, 24}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {40, 40, 1, 45, 40},
            .binds = {"owner 0 69", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            .max_quads = kManySparkRingQuads,
            .ticks_without_monsters = 133,
        },
    };
    return rows;
}

}  // namespace test_support
