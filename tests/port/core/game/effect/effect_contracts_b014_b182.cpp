#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

// Ticks `from` to `to` each drawing `draws`, after the ticks of `before`.
std::vector<FxRandTick> with_run(std::vector<FxRandTick> before, int32_t from, int32_t to, uint32_t draws) {
    for (int32_t t = from; t <= to; ++t) before.push_back({t, draws});
    return before;
}

}  // namespace

const std::vector<FxContract>& effect_contracts_b014_b182() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b055",
            .start_result = 0,
            // Hits on frame 27 alone; frame 79 ends it.
            .results = {{0, 27}, {1, 1}, {0, 51}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 38", "owner 1 39", "owner 2 40"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 27 with life 30: set from that tick through frame 54.
            .light_ticks = 28,
            // 100 sprites, 41 x 2 trail, 2 x 72 ring, 100 puffs, 9 x 36 ripples and 40 x 2 column quads.
            .max_quads = 830,
            // Six draws a puff of the 30 of each ground burst (frames 14 and 28); at the
            // impact the burst's and the columns' first bytes and four draws a sprite.
            .rand_ticks = {{14, 180}, {27, 402}, {28, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b056",
            .start_result = 0,
            // Hits on frame 30 alone; frame 77 ends it.
            .results = {{0, 30}, {1, 1}, {0, 46}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 35", "owner 1 38"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 30 with life 30: set from that tick through frame 57.
            .light_ticks = 28,
            // 100 sprites, 2 x 72 ring, 100 puffs, 9 x 36 ripples and 30 x 2 column quads.
            .max_quads = 728,
            // Six draws a puff of the 30 of each ground burst (frames 15 and 32); at the
            // impact the burst's and the columns' first bytes and five draws a sprite.
            .rand_ticks = {{15, 180}, {30, 502}, {32, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b061",
            .start_result = 0,
            .results = {{0, 30}, {1, 1}, {0, 46}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 35", "owner 1 38"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 28,
            .max_quads = 728,
            // The first dust on frame 14; the second comes on the impact's tick, after it.
            .rand_ticks = {{14, 180}, {30, 682}},
            .finishes_on_request = true,
        },
        {
            .module = "b057",
            .start_result = 0,
            // Hits on frame 51 alone; frame 93 ends it.
            .results = {{0, 51}, {1, 1}, {0, 41}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45, 56},
            .binds = {"owner 0 61", "owner 1 64"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 51 with life 30: set from that tick through frame 78.
            .light_ticks = 28,
            // 140 sprites, 41 x 2 trail, 2 x 72 ring, 100 puffs, 9 x 36 ripples and 40 x 2 column quads.
            .max_quads = 870,
            // Six draws a puff of the 60 of each ground burst (frames 15 and 52); six a
            // sprite of the spray (frame 31); at the impact the burst's and the columns'
            // first bytes and five draws a sprite.
            .rand_ticks = {{15, 360}, {31, 300}, {51, 502}, {52, 360}},
            .finishes_on_request = true,
        },
        {
            .module = "b039",
            .start_result = 0,
            // Hits on frame 28 alone; frame 72 ends it.
            .results = {{0, 28}, {1, 1}, {0, 43}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 31", "owner 1 32"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 28 with life 30: set from that tick through frame 55.
            .light_ticks = 28,
            // 140 sparks, 41 x 2 trail, 2 x 72 ring, 100 puffs, 9 x 36 ripples and 40 x 2 column quads.
            .max_quads = 870,
            // Six draws a puff of the 30 of each ground burst (frames 14 and 30); at the
            // burst the rays' and the columns' first bytes and five draws a spark.
            .rand_ticks = {{14, 180}, {28, 602}, {30, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b058",
            .start_result = 0,
            // Hits on frame 30 alone; frame 74 ends it.
            .results = {{0, 30}, {1, 1}, {0, 43}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 61", "owner 1 60"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            .light_ticks = 28,
            .max_quads = 870,
            .rand_ticks = {{14, 180}, {30, 602}, {31, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b054",
            .start_result = 0,
            // Hits on frame 32 alone; frame 81 ends it.
            .results = {{0, 32}, {1, 1}, {0, 48}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45},
            .binds = {"owner 0 34", "owner 1 33"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 32 with life 30: set from that tick through frame 59.
            .light_ticks = 28,
            // 100 sprites, 41 x 2 trail, 72 ring, 100 puffs, 9 x 36 ripples, 60 x 2 fan,
            // 50 x 2 column and 4 x 36 tilted ring quads.
            .max_quads = 1042,
            // Six draws a puff of the 30 of each ground burst (frames 15 and 31); at the
            // impact the fan's and the columns' first bytes and five draws a sprite.
            .rand_ticks = {{15, 180}, {31, 180}, {32, 502}},
            .finishes_on_request = true,
        },
        {
            .module = "b052",
            .start_result = 0,
            // Hits on its two blows, frames 31 and 45; frame 97 ends it.
            .results = {{0, 31}, {1, 1}, {0, 13}, {1, 1}, {0, 51}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45, 1, 38},
            .binds = {"owner 0 34", "owner 1 33"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 31 and again on 45 with life 30: set through frame 72.
            .light_ticks = 42,
            // 100 sparks, 40 sprites, 8 x 50 x 2 streak, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1364,
            // Six draws a puff of the 30 of each ground burst (frames 15 and 32); at each
            // blow nine draws a sprite, one a streak burst and four a spark.
            .rand_ticks = {{15, 180}, {31, 384}, {32, 180}, {45, 384}},
            .finishes_on_request = true,
        },
        {
            .module = "b060",
            .start_result = 0,
            // Hits on its two blows, frames 57 and 74; frame 127 ends it.
            .results = {{0, 57}, {1, 1}, {0, 16}, {1, 1}, {0, 52}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45, 1, 38},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 16 from each blow: set on frames 57 to 70 and 74 to 87.
            .light_ticks = 28,
            // 100 sparks, 40 sprites, 2 x 72 flash, 8 x 25 x 2 streak, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1108,
            // Six draws a puff of the 30 of each ground burst (frames 14 and 31); at each
            // blow four draws a streak burst, nine a sprite and four a spark.
            .rand_ticks = {{14, 180}, {31, 180}, {57, 376}, {74, 376}},
            .finishes_on_request = true,
        },
        {
            .module = "b059",
            .start_result = 0,
            // Hits on frame 39 alone; frame 99 ends it.
            .results = {{0, 39}, {1, 1}, {0, 59}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 20, 18},
            .binds = {"owner 0 87", "owner 1 96", "owner 2 69", "owner 3 83"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 39 with life 28 after a wait of three: set on frames 42 to 67.
            .light_ticks = 26,
            // 88 sprites, 2 x 72 ring and 12 x 35 x 2 streak quads.
            .max_quads = 1072,
            // At the impact a byte for each of 12 streak bursts, four draws a blob,
            // six a drop and one byte for the ray burst.
            .rand_ticks = {{39, 525}},
            .finishes_on_request = true,
        },
        {
            .module = "b051",
            .start_result = 0,
            // Hits on frame 28 alone; frame 79 ends it.
            .results = {{0, 28}, {1, 1}, {0, 50}, {5, 1}},
            .epilog = kLight3Epilog,
            // Texture 24 is taken once and its handle kept twice.
            .textures = {43, 37, 45, 1, 22, 23, 24},
            .binds = {"owner 0 26", "owner 1 27"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 28 with life 16: set on frames 28 to 41.
            .light_ticks = 14,
            // 80 chips, 30 sprites, 41 trail, 72 flash, 4 x 25 x 2 streak, 100 puff and 9 x 36 ripple quads.
            .max_quads = 847,
            // Six draws a puff of the 30 of each ground burst (frames 15 and 29); at the
            // hit four draws a streak burst, nine a spinning sprite and seven a chip.
            .rand_ticks = {{15, 180}, {28, 846}, {29, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b062",
            .start_result = 0,
            // The same module entered under a second name.
            .results = {{0, 28}, {1, 1}, {0, 50}, {5, 1}},
            .epilog = kLight3Epilog,
            // Texture 24 is taken once and its handle kept twice.
            .textures = {43, 37, 45, 1, 22, 23, 24},
            .binds = {"owner 0 26", "owner 1 27"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 28 with life 16: set on frames 28 to 41.
            .light_ticks = 14,
            // 80 chips, 30 sprites, 41 trail, 72 flash, 4 x 25 x 2 streak, 100 puff and 9 x 36 ripple quads.
            .max_quads = 847,
            // Six draws a puff of the 30 of each ground burst (frames 15 and 29); at the
            // hit four draws a streak burst, nine a spinning sprite and seven a chip.
            .rand_ticks = {{15, 180}, {28, 846}, {29, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b014",
            .start_result = 0,
            // Hits on frame 74 alone; frame 119 ends it.
            .results = {{0, 74}, {1, 1}, {0, 44}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 59, 18},
            .binds = {"owner 0 29", "owner 1 32", "owner 2 34", "owner 3 52", "owner 4 58", "owner 5 60"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 74 with life 38: set from that tick through frame 109.
            .light_ticks = 36,
            // 126 sprites, 2 x 72 ring, 40 x 16 cylinder, 4 x 41 trail and 8 x 4 zoom quads.
            .max_quads = 1106,
            // At the impact five draws a cylinder, five a large sprite, four a spark and
            // one byte for the ray burst.
            .rand_ticks = {{74, 711}},
            .finishes_on_request = true,
        },
        {
            .module = "b047",
            .start_result = 0,
            // Hits on frame 30 alone; frame 79 ends it.
            .results = {{0, 30}, {1, 1}, {0, 48}, {5, 1}},
            // The light is released however the effect ends, as in every timeline module.
            .epilog = kLight3Epilog,
            .textures = {43, 58, 38, 50, 0, 58, 47, 18},
            .binds = {"owner 0 74", "owner 1 75"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 30 with life 38: set from that tick through frame 65.
            .light_ticks = 36,
            // 40 x 16 cylinder, 2 x 72 ring, 86 sprite, 41 trail, 40 flare, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1375,
            // Six draws a puff of the 30 of each ground burst (frames 14 and 31); at the
            // impact four draws a cylinder, one byte for the ray burst, five draws a
            // large sprite and four a spark; four draws a flare, two flares a tick on
            // frames 30 to 52.
            .rand_ticks = with_run({{14, 180}, {30, 519}, {31, 188}}, 32, 52, 8),
            .finishes_on_request = true,
        },
        {
            .module = "b049",
            .start_result = 0,
            // Hits on frame 31 alone; frame 79 ends it.
            .results = {{0, 31}, {1, 1}, {0, 47}, {5, 1}},
            // The light is released however the effect ends, as in every timeline module.
            .epilog = kLight3Epilog,
            .textures = {43, 58, 38, 7, 0, 58, 6},
            .binds = {"owner 0 27", "owner 1 28"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 1 with life 78: set from that tick through frame 76.
            .light_ticks = 76,
            // 64 mote, 30 x 9 x 4 bolt, 60 flare, 41 trail, 2 x 72 ring, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1813,
            // After the last spawns only the bolts draw: a kink scale and twelve kinks
            // each, three bolts for each spawning frame whose twelve ticks are still
            // running. The pool of 30 is full on frames 41 and 42, and the gap comes
            // round again: frames 53 and 54 find no bolt run out either, so the bolts
            // come on frames 31 to 40, 43 to 52, 55 and 56.
            .rand_ticks = [] {
                std::vector<FxRandTick> ticks;
                for (int32_t t = 59; t <= 67; ++t) {
                    uint32_t spawns = 0;
                    for (int32_t s = t - 11; s <= t; ++s)
                        if ((s >= 31 && s <= 40) || (s >= 43 && s <= 52) || s == 55 || s == 56) ++spawns;
                    ticks.push_back({t, 13u * 3u * spawns});
                }
                return ticks;
            }(),
            .finishes_on_request = true,
            // Until the beam's last motes the spawns depend on the motes' random delays.
            .rand_free = {0, 58},
        },
        {
            .module = "b050",
            .start_result = 0,
            // Hits on frame 26 alone; frame 79 ends it.
            .results = {{0, 26}, {1, 1}, {0, 52}, {5, 1}},
            // The light is released however the effect ends, as in every timeline module.
            .epilog = kLight3Epilog,
            .textures = {59, 58, 38, 7, 0, 58, 18},
            .binds = {"owner 0 66", "owner 1 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 1 with life 78: set from that tick through frame 76.
            .light_ticks = 76,
            // 64 mote, 3 x 72 ring, 20 sprite, 80 flare, 41 trail, 100 puff and 9 x 36 ripple quads.
            .max_quads = 845,
            .finishes_on_request = true,
            // Every spawn falls within the beam's frames, whose spawns depend on the
            // motes' random delays; after them nothing draws.
            .rand_free = {0, 58},
        },
        {
            .module = "b053",
            .start_result = 0,
            // Hits (3) on its two blows, frames 39 and 59; frame 116 ends it.
            .results = {{0, 39}, {3, 1}, {0, 19}, {3, 1}, {0, 56}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 30", "owner 1 29", "owner 2 42", "owner 3 41"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 22 from each blow: set on frames 39 to 58 and 59 to 78.
            .light_ticks = 40,
            // 80 sprite, 3 x 72 ring, 10 x 37 x 4 cross-ring, 10 x 50 x 2 streak, 48 x 16
            // cylinder, 100 puff and 9 x 36 ripple quads.
            .max_quads = 3968,
            // Six draws a puff of the 30 of each ground burst (frames 19 and 36); at each
            // blow four draws a cylinder, a byte for each of five sprays, one for the ray
            // burst and four draws a spark.
            .rand_ticks = {{19, 180}, {36, 180}, {39, 262}, {59, 262}},
            .finishes_on_request = true,
        },
        {
            .module = "b041",
            .start_result = 0,
            // Hits on frame 101 alone; frame 149 ends it.
            .results = {{0, 101}, {1, 1}, {0, 47}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 90", "owner 1 92"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed on frame 101 with life 30: set from that tick through frame 128.
            .light_ticks = 28,
            // 100 sprite, 72 ring, 4 x 30 x 2 streak, 41 x 2 trail (queued twice) and
            // 8 x 36 half-ring band quads.
            .max_quads = 782,
            // At the impact one byte for the ray burst, one for each of four streak bursts
            // and four draws a sprite.
            .rand_ticks = {{101, 405}},
            .finishes_on_request = true,
        },
        {
            .module = "b044",
            .start_result = 0,
            // Hits on its two impacts, frames 29 and 48; frame 97 ends it.
            .results = {{0, 29}, {1, 1}, {0, 18}, {1, 1}, {0, 48}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 46", "owner 1 49", "owner 2 65", "owner 3 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 16 after a wait of three from each impact: set on frames 32 to 45 and 51 to 64.
            .light_ticks = 28,
            // 160 sprite, 2 x 41 x 2 trail, 3 x 72 ring, 8 x 25 x 2 streak, 2 x 20 x 2 column,
            // 100 puff and 9 x 36 ripple quads.
            .max_quads = 1444,
            // Six draws a puff: 30 of the first fan (frame 13), 60 of the second (frame 32);
            // at each impact one byte for the ray burst, two draws a streak burst, five a
            // spark and one byte for the columns.
            .rand_ticks = {{13, 180}, {29, 410}, {32, 360}, {48, 410}},
            .finishes_on_request = true,
        },
        {
            .module = "b175",
            .start_result = 0,
            // The head lands on frame 69 and hits until the tail has run into the
            // target; frame 120 ends it. No cap.
            .results = {{0, 69}, {3, 51}, {5, 1}},
            .epilog = kLight3Epilog,
            // The beam's tube, twinkles and spare; the trails' 38.
            .textures = {49, 37, 2, 38},
            .binds = {"owner 0 89", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The beam part runs, and sets its light, from frame 35 to its end on frame 120.
            .light_ticks = 86,
            // Trails 128 x 4, tube 16 x 8 x 2, ribbon 32, orbs 2 x 24, pulses 8 x 5 x 16,
            // twinkles 128, burst ring 2 x 24.
            .max_quads = 512 + 256 + 32 + 48 + 640 + 128 + 48,
        },
        {
            .module = "b178",
            .start_result = 0,
            // No hit ever; the tick of frame 2000 ends it.
            .results = {{0, 2000}, {5, 1}},
            .epilog = {"overlay 0"},
            .textures = {37, 18, 58, 45, 36, 1},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 900 grid squares, 192 motes and 40 x 6 streak segments.
            .max_quads = 900 + 192 + 240,
        },
        {
            .module = "b179",
            .start_result = 0,
            .results = {{0, 2000}, {5, 1}},
            .epilog = {"overlay 0"},
            // The aux record's 23, then the part's five.
            .textures = {23, 37, 18, 58, 45, 36},
            .binds = {"owner 0 1", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 0,
            // 32 rays, 192 motes, 8 lens layers and 16 + 15 x 32 whirlpool quads.
            .max_quads = 32 + 192 + 8 + 496,
        },
        {
            .module = "b181",
            .start_result = 0,
            // The re-armed impact hits from frame 106, the beam from 108; the schedule
            // clears the hit from frame 220 and the cap ends it on frame 240.
            .results = {{0, 106}, {3, 114}, {0, 20}, {5, 1}},
            .epilog = kLight3Epilog,
            // The beam's tube, twinkles and spare; the impact's five.
            .textures = {18, 37, 2, 45, 40, 1, 45, 36},
            .binds = {"owner 0 14", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            // The beam's phase never passes 0xFFFF: the light is set on every tick.
            .light_ticks = 241,
            // Orbs 2 x 24, ribbon 32, tube 128, twinkles 128, burst ring 24, sparks 40
            // with 20 glow squares, motes 128, streaks 64 x 6, rings 8 x 24.
            .max_quads = 48 + 32 + 128 + 128 + 24 + 60 + 128 + 384 + 192,
        },
        {
            .module = "b182",
            .start_result = 0,
            // The head hits from frame 62; cleared from 170; the cap ends it on frame 180.
            .results = {{0, 62}, {3, 108}, {0, 10}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {18, 37, 2, 45, 40, 1, 45, 36},
            .binds = {"owner 0 35", "target 0 1"},
            .rand_per_start = 0,
            .rand_per_tick = 0,
            .light_ticks = 181,
            .max_quads = 48 + 32 + 128 + 128 + 24 + 60 + 128 + 384 + 192,
        },
    };
    return rows;
}

}  // namespace test_support
