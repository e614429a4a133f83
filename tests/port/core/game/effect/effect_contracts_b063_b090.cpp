#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {

const std::vector<FxContract>& effect_contracts_b063_b090() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b063",
            .start_result = 0,
            // Hits on frame 27 (tick 26) alone; frame 80 ends it.
            .results = {{0, 26}, {1, 1}, {0, 52}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 12", "owner 1 14", "owner 2 15"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed at the hit with life 30: lit 28 ticks, off, then set black once.
            .light_ticks = 29,
            // 100 sparks, 41 x 2 trail, 2 x 72 halo, 40 x 2 blade, 100 debris and 9 x 36 ring quads.
            .max_quads = 830,
            // Six draws for each of the 30 debris of a dust burst; at the hit the rays' first byte,
            // four a spark and the blades' first byte.
            .rand_ticks = {{14, 180}, {26, 402}, {27, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b064",
            .start_result = 0,
            // Hits on frame 33 (tick 32) alone; frame 90 ends it.
            .results = {{0, 32}, {1, 1}, {0, 56}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45, 1, 38},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 16 from frame 33: lit through frame 46, off on 47, set black on 48.
            .light_ticks = 15,
            // 120 sparks, 30 puffs, 4 x 25 x 2 streak quads, 2 x 72 halo, 100 debris and 9 x 36 ring quads.
            .max_quads = 918,
            // Dust bursts on frames 15 and 34; the impact's four draws a streak burst,
            // nine a puff and five a spark.
            .rand_ticks = {{14, 180}, {32, 886}, {33, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b065",
            .start_result = 0,
            // Hits on frame 29 (tick 28) alone; frame 77 ends it.
            .results = {{0, 28}, {1, 1}, {0, 47}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 38", "owner 1 39"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed at the hit with life 30: lit 28 ticks, off, then set black once.
            .light_ticks = 29,
            // 100 sparks, 41 x 2 trail, 2 x 72 halo, 40 x 2 blade, 100 debris and 9 x 36 ring quads.
            .max_quads = 830,
            // Dust bursts on frames 15 and 30, the hit's 402 on frame 29.
            .rand_ticks = {{14, 180}, {28, 402}, {29, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b066",
            .start_result = 0,
            // Hits on frame 33 (tick 32) alone; frame 76 ends it.
            .results = {{0, 32}, {1, 1}, {0, 42}, {5, 1}},
            .epilog = {},
            .textures = {43, 0, 38, 7},
            .binds = {"owner 0 67", "owner 1 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed at the hit with life 30: lit 28 ticks, off, then set black once.
            .light_ticks = 29,
            // No blades: 100 sparks, 41 x 2 trail, 2 x 72 halo, 100 debris and 9 x 36 ring quads.
            .max_quads = 750,
            // Frame 33 holds the hit (the rays' first byte, five draws a spark) and the
            // second dust burst's 180.
            .rand_ticks = {{14, 180}, {32, 681}},
            .finishes_on_request = true,
        },
        {
            .module = "b067",
            .start_result = 0,
            // Hits on frame 29 (tick 28) alone; frame 82 ends it.
            .results = {{0, 28}, {1, 1}, {0, 52}, {5, 1}},
            .epilog = kLight3Epilog,
            // The last texture's handle is kept twice; it is fetched once.
            .textures = {43, 37, 45, 1, 22, 23, 24},
            .binds = {"owner 0 23", "owner 1 24"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 16 from frame 29: lit through frame 42, off on 43, set black on 44.
            .light_ticks = 15,
            // 41 trail, 120 chips, 30 puffs, 72 halo, 4 x 25 x 2 streak, 100 debris and
            // 9 x 36 ring quads.
            .max_quads = 887,
            // Dust bursts on frames 16 and 30; the impact's four draws a streak burst,
            // nine a puff and seven a chip.
            .rand_ticks = {{15, 180}, {28, 846}, {29, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b068",
            .start_result = 0,
            // Hits on frame 33 (tick 32) alone; frame 80 ends it.
            .results = {{0, 32}, {1, 1}, {0, 46}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 42", "owner 1 43"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed at the hit with life 30: lit 28 ticks, off, then set black once.
            .light_ticks = 29,
            // 100 sparks, 41 x 2 trail, 2 x 72 halo, 40 x 2 blade, 100 debris and 9 x 36 ring quads.
            .max_quads = 830,
            // Dust bursts on frames 19 and 37, the hit's 402 on frame 33.
            .rand_ticks = {{18, 180}, {32, 402}, {36, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b069",
            .start_result = 0,
            // Hits on frame 41 (tick 40) alone; frame 95 ends it.
            .results = {{0, 40}, {1, 1}, {0, 53}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 48", "owner 1 49"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from frame 41: lit through frame 68, off on 69, set black on 70.
            .light_ticks = 29,
            // 100 sparks, 41 x 2 trail, 2 x 72 halo, 40 x 2 blade, 3 x 148 cross ring,
            // 4 x 50 x 2 streak, 100 debris and 9 x 36 ring quads.
            .max_quads = 1674,
            // Dust bursts on frames 20 and 41; the impact's 406 (the rays' first byte,
            // four a spark, one a streak burst, the blades' first byte) before frame
            // 41's dust.
            .rand_ticks = {{19, 180}, {40, 586}},
            .finishes_on_request = true,
        },
        {
            .module = "b070",
            .start_result = 0,
            // Hits on frame 39 (tick 38) alone; frame 99 ends it.
            .results = {{0, 38}, {1, 1}, {0, 59}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 52, 8, 6, 22, 23, 24},
            .binds = {"owner 0 27"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 36 from frame 39: lit through frame 72, off on 73, set black on 74.
            .light_ticks = 35,
            // 100 debris and 9 x 36 ring quads of the ground burst, 60 debris, 3 x 36 ripple,
            // 80 ember, 4 x 24 wall and 2 x 72 halo quads.
            .max_quads = 100 + 324 + 60 + 108 + 80 + 96 + 144,
            // Dust bursts on frames 15 and 38; the impact's 656: two a ray burst, four a
            // debris element, five an ember and one a wall.
            .rand_ticks = {{14, 180}, {37, 180}, {38, 656}},
            .finishes_on_request = true,
        },
        {
            .module = "b071",
            .start_result = 0,
            // Hits on frame 31 (tick 30) alone; frame 82 ends it.
            .results = {{0, 30}, {1, 1}, {0, 50}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 35", "owner 1 38"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed at the hit with life 30: lit 28 ticks, off, then set black once.
            .light_ticks = 29,
            // 100 sparks, 41 x 2 trail, 2 x 72 halo, 40 x 2 blade, 100 debris and 9 x 36 ring quads.
            .max_quads = 830,
            // Dust bursts on frames 16 and 33, the hit's 402 on frame 31.
            .rand_ticks = {{15, 180}, {30, 402}, {32, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b072",
            .start_result = 0,
            // Hits on frame 29 (tick 28) alone; frame 78 ends it.
            .results = {{0, 28}, {1, 1}, {0, 48}, {5, 1}},
            .epilog = kLight3Epilog,
            // The last texture's handle is kept twice; it is fetched once.
            .textures = {43, 37, 45, 56, 22, 23, 24},
            .binds = {"owner 0 47"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 18 after a delay of 3 from frame 29: lit on frames 32 to 47, off on 48,
            // set black on 49.
            .light_ticks = 17,
            // 80 glints, 30 puffs, 72 halo, 4 x 30 x 2 streak, 100 debris and 9 x 36 ring quads.
            .max_quads = 846,
            // Dust bursts on frames 16 and 33; the impact's four draws a streak burst,
            // six a puff and five a glint.
            .rand_ticks = {{15, 180}, {28, 496}, {32, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b074",
            .start_result = 0,
            // Hits on frame 42 (tick 41) alone; frame 130 ends it.
            .results = {{0, 41}, {1, 1}, {0, 87}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 23", "owner 1 67", "owner 2 69"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 42 with life 30 after a delay of 2: lit on frames 44 to 71,
            // off on 72, set black on 73.
            .light_ticks = 29,
            // 100 sparks, 25 x 20 x 2 spray quads, 2 x 72 halo, 100 debris and 9 x 36 ring quads.
            .max_quads = 1668,
            // Dust bursts on frames 20, 38 and 92; the blow's rays' first byte and five
            // draws a spark; five sprays a tick on frames 44 to 48.
            .rand_ticks = {{19, 180}, {37, 180}, {41, 501}, {43, 5}, {44, 5}, {45, 5}, {46, 5}, {47, 5}, {91, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b075",
            .start_result = 0,
            // Hits on frame 33 (tick 32) alone; frame 85 ends it.
            .results = {{0, 32}, {1, 1}, {0, 51}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 72", "owner 1 73"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 33 with life 30: lit through frame 60, off on 61, set black on 62.
            .light_ticks = 29,
            // 100 sparks, 41 x 2 trail, 2 x 72 halo and 40 x 2 blade quads.
            .max_quads = 406,
            // The impact: the rays' first byte, four draws a spark, the cluster's first byte.
            .rand_ticks = {{32, 402}},
            .finishes_on_request = true,
        },
        {
            .module = "b076",
            .start_result = 0,
            // Hits on frames 24 and 37 (ticks 23 and 36); frame 90 ends it.
            .results = {{0, 23}, {1, 1}, {0, 12}, {1, 1}, {0, 52}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 15", "owner 1 19", "owner 2 25", "owner 3 30"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 18 after a delay of 3: lit on frames 27 to 36; armed again on 37, lit
            // on 40 to 55, off on 56 and set black on 57.
            .light_ticks = 27,
            // 150 sparks, 16 x 35 x 2 spray quads, 4 x 72 halo, 100 debris and 9 x 36 ring quads.
            .max_quads = 1982,
            // Dust bursts on frames 13 and 28; each blow one draw a spray, the rays'
            // first byte and four a spark.
            .rand_ticks = {{12, 180}, {23, 309}, {27, 180}, {36, 309}},
            .finishes_on_request = true,
        },
        {
            .module = "b077",
            .start_result = 0,
            // Hits on frames 30 and 57 (ticks 29 and 56); frame 103 ends it.
            .results = {{0, 29}, {1, 1}, {0, 26}, {1, 1}, {0, 45}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 53", "owner 1 43"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Each impact's light (life 18, delay 3): lit 16 ticks, off, then set black once.
            .light_ticks = 34,
            // 150 sparks, 30 x 20 x 2 spray quads, 4 x 72 halo, 100 debris and 9 x 36 ring quads.
            .max_quads = 2062,
            // Dust bursts on frames 14 and 32; each impact the rays' first byte and four
            // a spark; five sprays a tick on frames 31 to 33 and 57 to 59.
            .rand_ticks = {{13, 180}, {29, 301}, {30, 5}, {31, 185}, {32, 5}, {56, 306}, {57, 5}, {58, 5}},
            .finishes_on_request = true,
        },
        {
            .module = "b080",
            .start_result = 0,
            // Hits on frame 89 (tick 88) alone; frame 140 ends it.
            .results = {{0, 88}, {1, 1}, {0, 50}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 30", "owner 1 18", "owner 2 24"},
            .rand_per_start = 256,
            // Two sparks from each of two points, five draws a spark.
            .rand_per_tick = 20,
            // Life 183 from frame 1: lit on every tick up to the end frame.
            .light_ticks = 139,
            // 180 sparks, 3 x 72 halo band quads, 4 x 30 x 2 streak quads, 8 x 4 echo quads.
            .max_quads = 668,
            // Four sparks a point on frames 70 to 92; at frame 89 the rays' and the
            // four streak bursts' first bytes and four draws for each of the 57
            // burst sparks the 180-spark pool still holds; no gathering after frame 119
            // (counted by placing the sparks of the bench's sequence in their pool).
            .rand_ticks = {{69, 40},  {70, 40},  {71, 40},  {72, 40},  {73, 40},  {74, 40},  {75, 40},  {76, 40},
                           {77, 40},  {78, 40},  {79, 40},  {80, 40},  {81, 40},  {82, 40},  {83, 40},  {84, 40},
                           {85, 40},  {86, 40},  {87, 40},  {88, 273}, {89, 40},  {90, 40},  {91, 40},  {119, 0},
                           {120, 0},  {121, 0},  {122, 0},  {123, 0},  {124, 0},  {125, 0},  {126, 0},  {127, 0},
                           {128, 0},  {129, 0},  {130, 0},  {131, 0},  {132, 0},  {133, 0},  {134, 0},  {135, 0},
                           {136, 0},  {137, 0},  {138, 0},  {139, 0}},
            .finishes_on_request = true,
        },
        {
            .module = "b081",
            .start_result = 0,
            // Hits on frame 55 (tick 54) alone; frame 110 ends it.
            .results = {{0, 54}, {1, 1}, {0, 54}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 87", "owner 1 96", "owner 2 69", "owner 3 83"},
            .rand_per_start = 256,
            // Three sparks from each of two points, five draws a spark.
            .rand_per_tick = 30,
            // Life 111 from frame 1: L is 2 on frame 109, the last before the end.
            .light_ticks = 109,
            .max_quads = 668,
            // The burst at frame 55 places 90 sparks before the pool is full, its
            // gathering none; the full pool drops sparks on a few later ticks; no
            // gathering after frame 89.
            .rand_ticks = {{54, 365}, {55, 15}, {72, 25}, {73, 25},  {76, 10},  {77, 15},  {80, 15},
                           {89, 0},   {90, 0},  {91, 0},  {92, 0},   {93, 0},   {94, 0},   {95, 0},
                           {96, 0},   {97, 0},  {98, 0},  {99, 0},   {100, 0},  {101, 0},  {102, 0},
                           {103, 0},  {104, 0}, {105, 0}, {106, 0},  {107, 0},  {108, 0},  {109, 0}},
            .finishes_on_request = true,
        },
        {
            .module = "b083",
            .start_result = 0,
            // Hits on frame 30 (tick 29) alone; frame 78 ends it.
            .results = {{0, 29}, {1, 1}, {0, 47}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 24", "owner 1 27"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from frame 30: lit through frame 57, off on 58, set black on 59.
            .light_ticks = 29,
            // 140 sparks, 41 x 2 trail, 2 x 72 halo, 45 x 2 blade, 4 x 25 x 2 streak,
            // 100 debris and 9 x 36 ring quads.
            .max_quads = 1080,
            // Dust bursts on frames 14 and 32; the impact's rays' first byte, four draws a
            // streak burst, five a spark and the cluster's first byte.
            .rand_ticks = {{13, 180}, {29, 618}, {31, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b086",
            .start_result = 0,
            // Hits on frame 41 (tick 40) alone; frame 92 ends it.
            .results = {{0, 40}, {1, 1}, {0, 50}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 23", "owner 1 25", "owner 2 26"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 41 with life 30: lit through frame 68, off on 69, set black on 70.
            .light_ticks = 29,
            // 75 sparks, 4 x 60 x 2 streak quads, 20 x 20 x 2 spray quads and 2 x 72 halo quads.
            .max_quads = 1499,
            // The impact: the rays' first byte, one a streak burst and four a spark; then
            // the spawner's five sprays a tick on frames 41 to 44, one draw each.
            .rand_ticks = {{40, 310}, {41, 5}, {42, 5}, {43, 5}},
            .finishes_on_request = true,
        },
        {
            .module = "b090",
            .start_result = 0,
            // Hits on frame 94 (tick 93) alone; frame 140 ends it.
            .results = {{0, 93}, {1, 1}, {0, 45}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45, 25},
            .binds = {"owner 0 28", "owner 1 31", "owner 2 75", "owner 3 78"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from frame 94: lit through frame 121, off on 122, set black on 123.
            .light_ticks = 29,
            // 2 x 41 x 2 trail, 3 x 72 halo, 2 x 45 x 2 blade, 16 x 35 x 2 spray,
            // 100 debris and 9 x 36 ring quads.
            .max_quads = 2104,
            // Dust bursts of 30 on frames 60, 62 and 65; the full ring of frame 91 finds
            // 57 free debris (counted by placing the bench sequence's debris in their pool);
            // the double impact's ray, cluster and eight sprays a side.
            .rand_ticks = {{59, 180}, {61, 180}, {64, 180}, {90, 342}, {93, 20}},
            .finishes_on_request = true,
        },
    };
    return rows;
}

}  // namespace test_support
