#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

const std::vector<std::string> kLight3CameraEpilog = {"unuse 3", "clear 3", "model camera release"};

// b167, b168 and b169 differ only in their colours: one row serves the three.
FxContract double_strike(const char* module) {
    return {
        .module = module,
        .start_result = 0,
        // Hits on its two strikes, frames 58 and 69; frame 130 ends it.
        .results = {{0, 58}, {1, 1}, {0, 10}, {1, 1}, {0, 60}, {5, 1}},
        .epilog = kLight3Epilog,
        .textures = {43, 38, 45, 54},
        .binds = {},
        .rand_per_start = 256,
        .rand_per_tick = 0,
        // The first strike's light, delayed three frames, burns on frames 61 to 68
        // before the second strike re-arms it; that one burns on 72 to 85, is
        // cleared on 86 and set black on 87.
        .light_ticks = 23,
        // 150 sparks, three halos of 36 x 2 band quads and 16 x 35 x 2 streak quads.
        .max_quads = 1486,
        // At each strike one draw a streak burst (8), one the ray burst and five a spark (75).
        .rand_ticks = {{58, 384}, {69, 384}},
        .finishes_on_request = true,
    };
}

// z008's draws: on frame 118 the strike (two for each of six ray bursts, 21 for each
// of nine fan bolts, 15 for the long bolt, 12 for each of six bolts round the impact
// point, one seed for each of 36 blade fields) and eight for each of fifteen fragments
// at the source; eight each on frames 119 to 125, the pool of 120 then full on 126;
// on frames 138 to 168 eight for each of nine fragments along the bolts.
std::vector<FxRandTick> z008_draws() {
    std::vector<FxRandTick> ticks = {{118, 12 + 189 + 15 + 72 + 36 + 120}};
    for (int32_t f = 119; f <= 125; ++f) ticks.push_back({f, 120});
    for (int32_t f = 138; f <= 168; ++f) ticks.push_back({f, 72});
    return ticks;
}

// z168's draws before its zigzags gate themselves (frame 146 on): from frame 123
// the three halos round the monsters dim at random, one draw each a tick.
std::vector<FxRandTick> z168_draws() {
    std::vector<FxRandTick> ticks;
    for (int32_t f = 123; f <= 145; ++f) ticks.push_back({f, 3});
    return ticks;
}

// b161's draws: ten streaks of four draws a tick on frames 19 to 46, a seed for each
// plain burst on frames 91 to 139 and for each dark burst on frames 103 to 143.
std::vector<FxRandTick> b161_draws() {
    std::vector<FxRandTick> ticks;
    for (int32_t f = 19; f <= 46; ++f) ticks.push_back({f, 40});
    for (int32_t f = 91; f <= 143; ++f) ticks.push_back({f, (f <= 139 ? 1u : 0u) + (f >= 103 ? 1u : 0u)});
    return ticks;
}

// z098's draws: on frame 47 a seed for each of four streak bursts and five draws for
// each of 150 sparks; on frames 47 to 66 four for each of two spinning squares.
std::vector<FxRandTick> z098_draws() {
    std::vector<FxRandTick> ticks = {{47, 4 + 750 + 8}};
    for (int32_t f = 48; f <= 66; ++f) ticks.push_back({f, 8});
    return ticks;
}

// z175's draws: the dust's ring of 60 puffs, six draws each, on frame 12; four for each
// spark on frames 39, 45, 55 (ten) and 65 (twenty); three for each of six streaks on
// frames 69 to 90; on frame 105 five for each of eight sprites, eight fountain speeds,
// eight for each of forty chips and the ray burst's seed; and on the odd frames 105
// to 121 five for each of three squares at each of six fountains.
std::vector<FxRandTick> z175_draws() {
    std::vector<FxRandTick> ticks = {{12, 360}, {39, 40}, {45, 40}, {55, 40}, {65, 80}};
    for (int32_t f = 69; f <= 90; ++f) ticks.push_back({f, 18});
    ticks.push_back({105, 40 + 8 + 320 + 1 + 90});
    for (int32_t f = 107; f <= 121; f += 2) ticks.push_back({f, 90});
    return ticks;
}

// b177's draws past its crowded windows A and B (frames 29 to 64): four for each of six
// screen sprites on frames 213 to 215, six for each of three sparks of window C
// (frames 214 to 231) and of window D (215 to 230), two for each of nine blobs on
// frame 287 and five for window E's spark on frames 259 to 328.
std::vector<FxRandTick> b177_draws() {
    std::vector<FxRandTick> ticks = {{13, 36}};
    for (int32_t f = 213; f <= 231; ++f) {
        const uint32_t screen = f <= 215 ? 24 : 0, c = f >= 214 ? 18 : 0, d = f >= 215 && f <= 230 ? 18 : 0;
        ticks.push_back({f, screen + c + d});
    }
    for (int32_t f = 259; f <= 328; ++f) ticks.push_back({f, f == 287 ? 5u + 18u : 5u});
    return ticks;
}

}  // namespace

const std::vector<FxContract>& effect_contracts_b159_z030() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b159",
            .start_result = 0,
            // Hits on frame 37 alone; frame 94 ends it.
            .results = {{0, 37}, {1, 1}, {0, 56}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 5, 52, 8},
            .binds = {"owner 0 30", "owner 1 31"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 32 from frame 37: set through frame 66, cleared on 67, set black on 68.
            .light_ticks = 31,
            // 100 sprites, 2 x 72 halo, 100 puffs, 9 x 36 dust rings, 4 x 36 target rings,
            // 20 x 25 x 2 pillar blades, 19 x 4 beam, 36 + 19 x 16 ring and 41 x 2 trail quads.
            .max_quads = 2310,
            // Six draws a puff of the 30 of each dust spawn (frames 20 and 35); on frame 37
            // twenty for the line, twenty pillar seeds and two a ray burst; from frame 42
            // six a spray sprite, ten a tick until the hundred sprites are all busy (frame 51).
            .rand_ticks = {{20, 180}, {35, 180}, {37, 52}, {42, 60}, {43, 60}, {44, 60}, {45, 60}, {46, 60},
                           {47, 60}, {48, 60}, {49, 60}, {50, 60}, {51, 60}},
            .finishes_on_request = true,
        },
        {
            .module = "b160",
            .start_result = 0,
            // Hits on every frame from 93 to 132; frame 179 ends it.
            .results = {{0, 93}, {3, 40}, {0, 46}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 52, 8, 49},
            .binds = {"owner 0 13", "owner 1 15"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 140 from frame 39, blinking: set on the even lives 138 to 2, then black on 0.
            .light_ticks = 70,
            // 6 zigzags of 13 x 4 fins, 8 rising records of 2 x 13 x 4, 10 lines of 14 x 4,
            // 3 columns of 24, 120 sprites, 2 x 72 halo, 3 x 36 rings, 100 puffs and 9 x 36 dust rings.
            .max_quads = 2572,
            // The dust's ring of 60 puffs, six draws each, on frame 13; from frame 39 the zigzags'
            // random gate decides how many more each tick draws.
            .rand_ticks = {{13, 360}},
            .finishes_on_request = true,
            .rand_free = {39, 178},
        },
        {
            .module = "b165",
            .start_result = 0,
            // Hits on frame 43 alone; frame 110 ends it.
            .results = {{0, 43}, {1, 1}, {0, 66}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 52},
            .binds = {"owner 0 50", "owner 1 51"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from frame 43: set through frame 70, cleared on 71, set black on 72.
            .light_ticks = 29,
            // 100 sparks, 60 puffs, 12 x 36 ground rings, 41 x 2 trail, 2 x 72 halo and 30 x 2 pillar quads.
            .max_quads = 878,
            // Off the water arena three puffs of four draws each odd frame from 17 to 47; the
            // impact of frame 43 draws the burst's seed, five a spark and the pillars' seed first.
            .rand_ticks = {{17, 12}, {19, 12}, {21, 12}, {23, 12}, {25, 12}, {27, 12}, {29, 12}, {31, 12},
                           {33, 12}, {35, 12}, {37, 12}, {39, 12}, {41, 12}, {43, 514}, {45, 12}, {47, 12}},
            .finishes_on_request = true,
        },
        double_strike("b167"),
        double_strike("b168"),
        double_strike("b169"),
        {
            .module = "b174",
            .start_result = 0,
            // Hits on frame 32 alone; frame 79 ends it.
            .results = {{0, 32}, {1, 1}, {0, 46}, {5, 1}},
            // Its epilog does nothing: the black light stays in slot 3.
            .epilog = {},
            .textures = {43, 0, 38, 7},
            .binds = {"owner 0 21", "owner 1 22"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from frame 32: set through frame 59, cleared on 60, set black on 61.
            .light_ticks = 29,
            // 100 sparks, 41 x 2 trail, 2 x 72 halo, 100 puffs and 9 x 36 ground ring quads.
            .max_quads = 750,
            // Six draws a puff of the 30 of each dust spawn (frames 14 and 32); at the
            // impact first the burst's seed and five draws a spark.
            .rand_ticks = {{14, 180}, {32, 681}},
            .finishes_on_request = true,
        },
        {
            .module = "b176",
            .start_result = 0,
            // Hits on its four blows, frames 81, 89, 96 and 103; frame 151 ends it.
            .results = {{0, 81}, {1, 1}, {0, 7}, {1, 1}, {0, 6}, {1, 1}, {0, 6}, {1, 1}, {0, 47}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 46", "owner 1 49", "owner 2 65", "owner 3 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Each blow's light waits three ticks and comes on at life 7; the next blow
            // re-arms it: on 84 to 88, 92 to 95, 99 to 102, 106 to 111, black on 113.
            .light_ticks = 20,
            // 120 sparks, a flash and the glow disc of 36 x 2 band quads, 19 streak bursts
            // of 35 x 2, 100 puffs and 9 x 36 ground ring quads.
            .max_quads = 2018,
            // Each blow: five streak seeds, five draws a spark (30) and the burst's seed;
            // the dust's ring of 60 puffs, six draws each, on frame 82.
            .rand_ticks = {{81, 156}, {82, 360}, {89, 156}, {96, 156}, {103, 156}},
            .finishes_on_request = true,
        },
        {
            .module = "z009",
            .start_result = 0,
            // The hit flag holds from frame 55 to 90; the part reports its end on frame 116.
            .results = {{0, 55}, {3, 36}, {0, 25}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {46, 46, 18, 1},
            .binds = {"owner 0 71", "owner 1 70", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // With one target: 160 aura, 160 second-layer aura, 240 fan, 80 shell and 80 core sprites.
            .max_quads = 720,
            // Without targets the shells and cores count as done: the end waits only
            // for the aura, whose last sprites run out on frame 106.
            .ticks_without_monsters = 107,
        },
        // The part-based clock and disc attacks.
        {
            .module = "z010",
            .start_result = 0,
            // The dial breaks on the first update in phase 5 (frame 121) and hits
            // until the update of frame 140; the rule of frame 150 ends the part.
            .results = {{0, 121}, {3, 20}, {0, 9}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {61, 37, 36, 60, 45},
            .binds = {"owner 0 19", "owner 1 19", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 2 hands, 144 dial cells, 96 x 6 ribbon pieces, 32 ring pieces,
            // 2 x 24 disc quads, 64 beams and 128 sprites.
            .max_quads = 994,
            .system_textures = {6},
        },
        {
            .module = "z020",
            .start_result = 0,
            // Burst ticks from 326 (phase 5, set on 325) to 410 (phase 0xFFFF, set on
            // 410) hit; the fixed end on tick 428.
            .results = {{0, 326}, {3, 85}, {0, 17}, {5, 1}},
            .epilog = {"overlay 0", "unuse 3", "clear 3", "unuse 4", "clear 4"},
            .textures = {62, 45, 40, 58, 37, 36, 18},
            // The bench's one acting monster is monster A; no partner, so no B points.
            .binds = {"owner 0 1", "owner 1 100", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The capture's light on tick 0, then the part's light from tick 14 (phase 1
            // is reached within the update of 13) to the end.
            .light_ticks = 416,
            // Two spark sets of 80 sprites and 80 glints, 32 rays, 96 bursts with their
            // shadows, 24 disc quads, 32 x 8 tendril pieces, 16 + 15 x 32 ripple quads
            // and 8 x 24 lens quads.
            .max_quads = 1512,
        },
        {
            .module = "z030",
            .start_result = 0,
            // The impact part hits from tick 70; on 111 its first finished stream
            // sprite clears the hit; the fixed end on tick 140.
            .results = {{0, 70}, {3, 41}, {0, 29}, {5, 1}},
            .epilog = {"unuse 3", "clear 3", "unuse 4", "clear 4"},
            .textures = {46, 18, 1, 22, 45, 40, 1, 18, 36, 45, 40},
            .binds = {"owner 0 20", "owner 1 65", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The shot part sets its light on every tick from 40 to 140.
            .light_ticks = 101,
            // The shot's 24 disc quads, 16 x 3 trio layers, 16 orbit sprites and 16
            // wave pieces with the impact's two passes of 48 streams and 24 shadows,
            // 64 sprays and 32 shadows and 64 fountain sprites.
            .max_quads = 568,
        },
        // The remaining timeline modules.
        {
            .module = "b177",
            .start_result = 0,
            // Never a hit; frame 329 ends it.
            .results = {{0, 329}, {5, 1}},
            .epilog = kLight3CameraEpilog,
            .textures = {47, 38, 45, 54},
            .binds = {"target 0 106", "target 1 83", "target 2 84", "target 3 39", "target 4 50",
                      "target 5 53", "target 6 12", "target 7 14", "target 8 82", "target 9 85"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // On frames 53 to 58: the cage's halo of 72, 36 bands of 24 quads, 200 billboards,
            // 20 blobs and one layer of the model's picture.
            .max_quads = 1157,
            .rand_ticks = b177_draws(),
            .finishes_on_request = true,
            .rand_free = {29, 64},
        },
        {
            .module = "z175",
            .start_result = 0,
            // Hits on frame 105 alone; frame 152 ends it.
            .results = {{0, 105}, {1, 1}, {0, 46}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {7, 2, 18, 56},
            .binds = {"owner 0 74", "owner 1 77", "owner 2 79", "owner 3 20", "owner 4 34"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Three halos of 72, four cones of 16, 8 sprites, 48 streaks of four fins, the ring
            // of 36, 162 squares, 40 chips, 60 puffs and three dust rings of 36.
            .max_quads = 886,
            .rand_ticks = z175_draws(),
            .finishes_on_request = true,
        },
        {
            .module = "z098",
            .start_result = 0,
            // Hits on frame 47 alone; frame 117 ends it.
            .results = {{0, 47}, {1, 1}, {0, 69}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 90", "owner 1 92"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from frame 47: set through frame 74, cleared on 75, set black on 76.
            .light_ticks = 29,
            // 150 sparks, three halos of 72, four streak bursts of 35 x 2 and 40 spinning squares.
            .max_quads = 686,
            .rand_ticks = z098_draws(),
            .finishes_on_request = true,
        },
        {
            .module = "b161",
            .start_result = 0,
            // Hits on every frame from 103 to 150; frame 194 ends it.
            .results = {{0, 103}, {3, 48}, {0, 43}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {37, 8, 47},
            .binds = {"owner 0 84", "owner 1 85", "owner 2 82"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Two halos of 72, two glow rings of 72, 80 streaks of four fins, the ring of 36,
            // the screen zoom's 4 and one blur layer of 4.
            .max_quads = 652,
            .rand_ticks = b161_draws(),
            .finishes_on_request = true,
        },
        {
            .module = "b166",
            .start_result = 0,
            // Hits on every frame from 49 to 102; frame 129 ends it.
            .results = {{0, 49}, {3, 54}, {0, 26}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 59, 18},
            .binds = {"owner 0 50", "owner 1 38"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 64 from frame 49: set through frame 110, cleared on 111, set black on 112.
            .light_ticks = 63,
            // 50 sparks, 7 blur layers of 4, 2 halos of 72, 10 discs and 10 rings of 36
            // and 20 columns of 16 quads.
            .max_quads = 1262,
            // The bursts' seeds on frames 18 and 33; on frame 29 each of ten spots draws two
            // for its place and six for each of its five sparks.
            .rand_ticks = {{18, 1}, {29, 320}, {33, 1}},
            .finishes_on_request = true,
        },
        {
            .module = "z162",
            .start_result = 0,
            // Hits on every frame from 97 to 128; frame 169 ends it.
            .results = {{0, 97}, {3, 32}, {0, 40}, {5, 1}},
            .epilog = kLight3CameraEpilog,
            .textures = {43, 38, 45, 54},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // The zoom blur's eight layers of four quads (frames 54 to 96); the screen zoom's
            // four quads come after it has gone, beside triangles only.
            .max_quads = 32,
            // The strike: eleven draws for each of 200 shards, then the ray burst's seed.
            .rand_ticks = {{97, 2201}},
            .finishes_on_request = true,
        },
        {
            .module = "b180",
            .start_result = 0,
            // Hits on frame 98 alone; frame 179 ends it.
            .results = {{0, 98}, {1, 1}, {0, 80}, {5, 1}},
            .epilog = kLight3CameraEpilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 22"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // After the blast: 200 squares, the screen zoom's 4 and the target's 4 layers of 4.
            .max_quads = 220,
            // The blast of frame 99: the ray burst's seed, then eleven draws for each of 200 squares.
            .rand_ticks = {{99, 2201}},
            .finishes_on_request = true,
        },
        {
            .module = "z180",
            .start_result = 0,
            // Hits on frame 98, the blast's own frame; frame 179 ends it.
            .results = {{0, 98}, {1, 1}, {0, 80}, {5, 1}},
            .epilog = kLight3CameraEpilog,
            .textures = {7, 38, 45, 54},
            .binds = {"owner 0 22"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // The blast: 200 squares, two stars of six beams, the screen zoom's 4 and
            // the target's 5 layers of 4.
            .max_quads = 236,
            .rand_ticks = {{98, 2201}},
            .finishes_on_request = true,
        },
        // z008: the joint strike of two monsters with a cut-in of their picture.
        {
            .module = "z008",
            .start_result = 0,
            // Hits (3) on frames 134 to 177; frame 193 ends it.
            .results = {{0, 134}, {3, 44}, {0, 15}, {5, 1}},
            .epilog = kLight3CameraEpilog,
            .textures = {43, 38, 45, 52, 8},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Only the picture of a known model lights anything; the bench's models are not known.
            .light_ticks = 0,
            // The busiest ticks are frames 161 to 168: 16 bolts of 11, 15 and 7 segments
            // of 3 quads (468), 36 blade fields of 18 blades of 2 (1296), the long-lived
            // ring (36), twelve ticks of nine bolt fragments (108) and the overlay. The
            // source's 120 fragments, the second ring and the halo's 72 are over by then;
            // the cut-in's panels are rectangles and its bars and flash end on frame 36.
            .max_quads = 468 + 1296 + 36 + 108 + 1,
            .rand_ticks = z008_draws(),
            .finishes_on_request = true,
        },
        // z168: the joint attack of three monsters; the bench's models are none of its
        // three, so none is moved, pictured or lit and their glows do not show.
        {
            .module = "z168",
            .start_result = 0,
            // Hits (3) on frames 209 to 384; frame 417 ends it.
            .results = {{0, 209}, {3, 176}, {0, 32}, {5, 1}},
            .epilog = kLight3CameraEpilog,
            .textures = {},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // Over the discharge (frames 224 to 240): the four long halos and sixteen
            // small ones of 72 band quads, six long and four short zigzags of 13
            // segments of 4, three beams of 4, 60 glows and the flash; the zoom's 4
            // come only on frames 369 to 384.
            .max_quads = 20 * 72 + 10 * 52 + 12 + 60 + 1,
            .rand_ticks = z168_draws(),
            .finishes_on_request = true,
            // The zigzags draw their jitter only on the ticks their gate lets through.
            .rand_free = {146, 384},
        },
    };
    return rows;
}

}  // namespace test_support
