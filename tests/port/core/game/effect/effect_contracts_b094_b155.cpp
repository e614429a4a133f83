#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {
namespace {

// `draws` in every tick from `first` to `last` (the bench's tick numbers), but
// `other` in tick `odd`.
std::vector<FxRandTick> draws_in(int32_t first, int32_t last, uint32_t draws, int32_t odd, uint32_t other) {
    std::vector<FxRandTick> out;
    for (int32_t t = first; t <= last; ++t) out.push_back({t, t == odd ? other : draws});
    return out;
}

}  // namespace

const std::vector<FxContract>& effect_contracts_b094_b155() {
    static const std::vector<FxContract> rows = {
        {
            .module = "b094",
            .start_result = 0,
            // Hits on its blow, tick 61; tick 110 ends it.
            .results = {{0, 60}, {1, 1}, {0, 48}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 67", "owner 1 71"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from tick 61: set on ticks 61 to 88, off in 89, set black in 90.
            .light_ticks = 29,
            // 140 sparks, 41 x 2 ribbon, 3 x 72 disc halo, 4 x 36 ring, 20 x 2 crossed,
            // 4 x 45 x 2 streak, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1406,
            // Six draws a puff of the 30 of the half fan (tick 60) and of the 60 of the ring
            // (tick 66); at the blow (tick 61) one for the rays, four a streak burst, five a
            // spark and one for the crossed quads. The bench counts ticks from 0.
            .rand_ticks = {{59, 180}, {60, 618}, {65, 360}},
            .finishes_on_request = true,
        },
        {
            .module = "b095",
            .start_result = 0,
            // Hits on its one blow, tick 30; tick 90 ends it.
            .results = {{0, 29}, {1, 1}, {0, 59}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 46", "owner 1 49", "owner 2 65", "owner 3 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 24 after a delay of 3 from tick 30: set on ticks 33 to 54, off in 55, set
            // once more with colour 0 in 56.
            .light_ticks = 23,
            // 75 sparks, 2 x 72 disc halo, 16 x 35 x 2 spray, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1763,
            // Six draws a puff of the 30 of each ground burst (ticks 14 and 30); at the blow
            // (tick 30, before the second burst) one a spray, one for the rays and four a spark.
            .rand_ticks = {{13, 180}, {29, 317 + 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b097",
            .start_result = 0,
            // Hits on its impact, tick 96; tick 160 ends it.
            .results = {{0, 95}, {1, 1}, {0, 63}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 73", "owner 1 74"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Armed with life 8 in every tick 1 to 158 and set at once; set once more in 159.
            .light_ticks = 159,
            // 100 sparks, 23 ribbon, 3 x 72 disc halo, 4 x 36 ring, 4 x 30 x 2 streak,
            // 2 x 4 fin, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1155,
            // Six draws a puff of the 60 of the ring (tick 94); at the impact (tick 96) one
            // for the rays, four a spark and one a streak burst.
            .rand_ticks = {{93, 360}, {95, 405}},
            .finishes_on_request = true,
        },
        {
            .module = "b103",
            .start_result = 0,
            // Hits on its impact, tick 32; tick 81 ends it.
            .results = {{0, 31}, {1, 1}, {0, 48}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45, 1, 38},
            .binds = {"owner 0 15", "owner 1 19", "owner 2 60", "owner 3 64"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from tick 32: set on ticks 32 to 59, off in 60, set black in 61.
            .light_ticks = 29,
            // 160 sparks, 2 x 41 x 2 ribbon, 3 x 72 disc halo, 2 x 45 x 2 crossed,
            // 8 x 25 x 2 streak, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1544,
            // Six draws a puff of the 30 of the half fan (tick 15) and of the 60 of the ring
            // (tick 33); at the impact (tick 32) 418 for each of its two points.
            .rand_ticks = {{14, 180}, {31, 836}, {32, 360}},
            .finishes_on_request = true,
        },
        {
            .module = "b104",
            .start_result = 0,
            // Answers 3 on each of its seven blows, ticks 84, 86, 88, 90, 94, 96 and 99; tick
            // 140 ends it.
            .results = {{0, 83}, {3, 1}, {0, 1}, {3, 1}, {0, 1}, {3, 1}, {0, 1}, {3, 1}, {0, 3}, {3, 1},
                        {0, 1}, {3, 1}, {0, 2}, {3, 1}, {0, 40}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Light 1, life 28 from tick 40: set on ticks 40 to 65 and black in 67. Light 2,
            // life 36 after a delay of 2 from tick 86, blinking: set on even lives 34 to 2
            // and black at life 0.
            .light_ticks = 27 + 18,
            // 9 x 72 disc halo, 42 x 36 ring, (150 + 7 x 35) x 2 streak, 25 x 25 x 2 crossed,
            // 100 puff and 9 x 36 ripple quads.
            .max_quads = 4624,
            // Six draws a puff of the 60 of the ring (tick 20); one for the ray star (36) and
            // the attacker's streak burst (70); sixteen at each blow. The bench counts from 0.
            .rand_ticks = {{19, 360}, {35, 1}, {69, 1}, {83, 16}, {85, 16}, {87, 16}, {89, 16},
                           {93, 16}, {95, 16}, {98, 16}},
            .finishes_on_request = true,
        },
        {
            .module = "b108",
            .start_result = 0,
            // Hits on its two blows, ticks 44 and 56; tick 102 ends it.
            .results = {{0, 43}, {1, 1}, {0, 11}, {1, 1}, {0, 45}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 46", "owner 1 49", "owner 2 65", "owner 3 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 18 after a delay of 3 from tick 44: set on ticks 47 to 55 (life 17 to 9);
            // re-armed in tick 56: set on ticks 59 to 74 (life 17 to 2), off in 75, set once
            // more with colour 0 in 76.
            .light_ticks = 26,
            // 100 sparks, 4 x 72 disc halo, 16 x 35 x 2 spray, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1932,
            // Six draws a puff of the 30 of each ground burst (ticks 13 and 30); at each blow
            // one a spray, four a spark and one for the ray burst. The bench counts its ticks
            // from 0: tick c is its tick c - 1.
            .rand_ticks = {{12, 180}, {29, 180}, {43, 209}, {55, 209}},
            .finishes_on_request = true,
        },
        {
            .module = "b109",
            .start_result = 0,
            // Hits on its one blow, tick 30; tick 76 ends it.
            .results = {{0, 29}, {1, 1}, {0, 45}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 18 after a delay of 3 from tick 30: set on ticks 33 to 48, off in 49, set
            // once more with colour 0 in 50.
            .light_ticks = 17,
            // 80 sparks, 4 x 72 disc halo, 18 x 35 x 2 spray, 100 puff and 9 x 36 ripple quads.
            .max_quads = 2052,
            // Six draws a puff of the 30 of each ground burst (ticks 13 and 30); at the blow
            // (tick 30, before the second burst) one a spray, four a spark and one for the rays.
            .rand_ticks = {{12, 180}, {29, 339 + 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b111",
            .start_result = 0,
            // Hits on its impact, tick 23; tick 78 ends it.
            .results = {{0, 22}, {1, 1}, {0, 54}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 56},
            .binds = {"owner 0 30", "owner 1 18", "owner 2 24"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 20 after a delay of 3 from tick 23: set on ticks 26 to 43, off in 44, set
            // black in 45.
            .light_ticks = 19,
            // 100 sparks, 30 motes, 3 x 72 disc halo, 4 x 35 x 2 streak, 8 x 4 zoom layer,
            // 100 puff and 9 x 36 ripple quads.
            .max_quads = 1082,
            // Six draws a puff of the 30 of the half fan (tick 15) and of the 60 of the wide
            // ring (tick 36); at the impact (tick 23) one for the rays, one a streak burst,
            // four a spark and eight a mote. The bench counts from 0.
            .rand_ticks = {{14, 180}, {22, 645}, {35, 360}},
            .finishes_on_request = true,
        },
        {
            .module = "b112",
            .start_result = 0,
            // Hits on its one blow, tick 28; tick 72 ends it.
            .results = {{0, 27}, {1, 1}, {0, 43}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 18 after a delay of 3 from tick 28: set on ticks 31 to 46, off in 47, set
            // once more with colour 0 in 48.
            .light_ticks = 17,
            // 80 sparks, 4 x 72 disc halo, 12 x 35 x 2 spray, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1632,
            // Six draws a puff of the 30 of each ground burst (ticks 15 and 29); at the blow
            // (tick 28) twelve for the sprays, four a spark and one for the rays.
            .rand_ticks = {{14, 180}, {27, 333}, {28, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b113",
            .start_result = 0,
            // Hits on its blow, tick 30; tick 75 ends it.
            .results = {{0, 29}, {1, 1}, {0, 44}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 22", "owner 1 26"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from tick 30: set on ticks 30 to 57, off in 58, set black in 59.
            .light_ticks = 29,
            // 140 sparks, 41 x 2 ribbon, 3 x 72 disc halo, 20 x 2 crossed, 4 x 25 x 2 streak,
            // 100 puff and 9 x 36 ripple quads.
            .max_quads = 1102,
            // Six draws a puff of the 30 of each half fan (ticks 14 and 32); at the blow (tick
            // 30) one for the rays, four a streak burst, five a spark and one for the quads.
            .rand_ticks = {{13, 180}, {29, 618}, {31, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b120",
            .start_result = 0,
            // Answers 3 in ticks 36 to 73; tick 140 ends it.
            .results = {{0, 35}, {3, 38}, {0, 66}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {0, 38, 45, 52, 7},
            .binds = {"owner 0 9", "owner 1 10", "owner 2 5", "owner 3 7", "owner 4 27", "owner 5 29", "owner 6 21",
                      "owner 7 22"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 51 from tick 35, blinking: set on even lives 50 to 2 and black at life 0.
            .light_ticks = 26,
            // 50 glow squares, 72 disc halo, 100 puff and 8 x 12 cone quads (no ripples on dust).
            .max_quads = 318,
            // Two points' two puffs, five draws each, in ticks 18 to 61 and 96 to 113: the
            // puffs' 22 to 25 ticks leave the pool room. From tick 35 one ray star, twelve
            // sparks of four and two glow squares of three; from tick 51 the sparks' random
            // lives decide which find room, so no count is stated until the fountain ends.
            .rand_ticks = [] {
                std::vector<FxRandTick> t = draws_in(17, 33, 20, -1, 0);
                for (const FxRandTick& r : draws_in(34, 49, 20 + 1 + 48 + 6, -1, 0)) t.push_back(r);
                for (const FxRandTick& r : draws_in(95, 112, 20, -1, 0)) t.push_back(r);
                return t;
            }(),
            .finishes_on_request = true,
            .rand_free = {50, 74},
        },
        {
            .module = "b131",
            .start_result = 0,
            // Hits on its impact, tick 38; tick 90 ends it.
            .results = {{0, 37}, {1, 1}, {0, 51}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 35"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from tick 38: set on ticks 38 to 65, off in 66, set black in 67.
            .light_ticks = 29,
            // 100 sparks, 3 x 72 disc halo, 4 x 30 x 2 streak and 8 live rings of 72 quads.
            .max_quads = 1132,
            // At the impact (tick 38) one for the rays, one a streak burst and four a spark.
            .rand_ticks = {{37, 405}},
            .finishes_on_request = true,
        },
        {
            .module = "b138",
            .start_result = 0,
            // Hits on its impact, tick 34; tick 92 ends it.
            .results = {{0, 33}, {1, 1}, {0, 57}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 49", "owner 1 51", "owner 2 47"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Re-armed with life 8 in ticks 1 to 40 and set each; then set at life 6 to 2 in
            // ticks 41 to 45, off in 46, set black in 47.
            .light_ticks = 46,
            // 150 sparks, 3 x 72 disc halo, 4 x 30 x 2 streak and 3 x 4 fin quads.
            .max_quads = 618,
            // Four trail sparks of four draws in ticks 1 to 40; in tick 34 the rays' one,
            // the streaks' four and four for each of the 90 impact sparks that find room,
            // and no trail spark. The bench counts ticks from 0.
            .rand_ticks = draws_in(0, 39, 16, 33, 365),
            .finishes_on_request = true,
        },
        {
            .module = "b143",
            .start_result = 0,
            // Answers 3 in every tick 110 to 143; tick 160 ends it.
            .results = {{0, 109}, {3, 34}, {0, 16}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 59, 18, 52},
            .binds = {"owner 0 61", "owner 1 70"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 42 from tick 110, blinking: set on even lives 40 to 2 and black at life 0.
            .light_ticks = 21,
            // 80 puffs, 32 x 2 bubble, 6 x 4 zoom layer, 34 x 72 disc halo and 32 x 36 ring quads.
            .max_quads = 3768,
            // One for each point burst's rays (ticks 23 and 41), four a bubble (tick 42) and
            // ten a pop (bubble i pops in tick 106 + i). The bench counts from 0.
            .rand_ticks =
                [] {
                    std::vector<FxRandTick> out = {{22, 1}, {40, 1}, {41, 128}};
                    for (int32_t c = 106; c <= 137; ++c) out.push_back({c - 1, 10});
                    return out;
                }(),
            .finishes_on_request = true,
        },
        {
            .module = "b144",
            .start_result = 0,
            // Hits on its two blows, ticks 32 and 55; tick 100 ends it.
            .results = {{0, 31}, {1, 1}, {0, 22}, {1, 1}, {0, 44}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 54},
            .binds = {"owner 0 46", "owner 1 49", "owner 2 65", "owner 3 68"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 18 after a delay of 3 from each blow: set on ticks 35 to 50 and 52 (colour
            // 0), then on 58 to 73 and 75.
            .light_ticks = 34,
            // 100 sparks, 4 x 72 disc halo, 16 x 35 x 2 spray, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1932,
            // Six draws a puff of the 30 of each ground burst (ticks 14 and 32); at each blow
            // eight for the sprays, four a spark and one for the rays.
            .rand_ticks = {{13, 180}, {31, 209 + 180}, {54, 209}},
            .finishes_on_request = true,
        },
        {
            .module = "b145",
            .start_result = 0,
            // Hits on its three blows, ticks 61, 65 and 69; tick 150 ends it.
            .results = {{0, 60}, {1, 1}, {0, 3}, {1, 1}, {0, 3}, {1, 1}, {0, 80}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45, 52},
            .binds = {"owner 0 36", "owner 1 37"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 16 from each blow: set on ticks 61 to 64, 65 to 68 and 69 to 82, off in
            // 83, set black in 84.
            .light_ticks = 23,
            // 150 sparks, 60 puff, 12 x 36 ripple, 41 x 2 ribbon, 3 x 72 disc halo and
            // 6 x 30 x 2 crossed quads.
            .max_quads = 1300,
            // On the bench's plain ground three puffs of four draws in every even tick 18 to
            // 118; at each blow four a spark and one a streak set. The bench counts from 0.
            .rand_ticks =
                [] {
                    std::vector<FxRandTick> out;
                    for (int32_t c = 18; c <= 118; c += 2) out.push_back({c - 1, 12});
                    for (int32_t c : {61, 65, 69}) out.push_back({c - 1, 202});
                    return out;
                }(),
            .finishes_on_request = true,
        },
        {
            .module = "b148",
            .start_result = 0,
            // Hits on its impact, tick 36; tick 88 ends it.
            .results = {{0, 35}, {1, 1}, {0, 51}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 7, 45, 1, 38},
            .binds = {"owner 0 40", "owner 1 41", "owner 2 62", "owner 3 63"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from tick 36: set on ticks 36 to 63, off in 64, set black in 65.
            .light_ticks = 29,
            // 160 sparks, 2 x 41 x 2 ribbon, 3 x 72 disc halo, 2 x 45 x 2 crossed,
            // 8 x 25 x 2 streak, 100 puff and 9 x 36 ripple quads.
            .max_quads = 1544,
            // Six draws a puff of the 30 of the half fan (tick 19); at the impact (tick 36)
            // 418 for each of its two points, then six a puff of the 60 of the ring.
            .rand_ticks = {{18, 180}, {35, 836 + 360}},
            .finishes_on_request = true,
        },
        {
            .module = "b154",
            .start_result = 0,
            // Hits on its blow, tick 31; tick 78 ends it.
            .results = {{0, 30}, {1, 1}, {0, 46}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 49", "owner 1 50"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 30 from tick 31: set on ticks 31 to 58, off in 59, set black in 60.
            .light_ticks = 29,
            // 100 sparks, 41 ribbon, 3 x 72 disc halo, 9 x 30 x 2 crossed, 100 puff and
            // 9 x 36 ripple quads.
            .max_quads = 1321,
            // Six draws a puff of the 30 of each half fan (ticks 16 and 33); at the blow
            // (tick 31) one for the rays, four a spark and four a crossed quad set.
            .rand_ticks = {{15, 180}, {30, 437}, {32, 180}},
            .finishes_on_request = true,
        },
        {
            .module = "b155",
            .start_result = 0,
            // Answers 3 in ticks 42 to 65; tick 100 ends it.
            .results = {{0, 41}, {3, 24}, {0, 34}, {5, 1}},
            .epilog = kLight3Epilog,
            .textures = {43, 38, 45},
            .binds = {"owner 0 44"},
            .rand_per_start = 256,
            .rand_per_tick = 0,
            // Life 76 from tick 12, blinking: set on even lives 74 to 2, switched off in tick 86.
            .light_ticks = 37,
            // 14 crackle bolts of 44 quads, 24 target bolts of 52, two 72-quad flashes, 80 sparks
            // and 100 puffs.
            .max_quads = 616 + 1248 + 144 + 80 + 100,
            // Crackle (12 to 87): 28 a tick, and 7 bolts of 5 points drawn in their two ticks
            // with 10 draws each. Target bolts (42 to 65): 24 a tick, and 6 bolts of 8 points
            // drawn in their four ticks with 19 each. The strike: 320 in tick 42. The closing
            // bolts: 56 in tick 66, and 8 of 6 points with 13 each while all live (66 to 73);
            // then their random lives decide until the last is gone (tick 88). The ground
            // burst's half fans: 30 puffs of six draws in ticks 25 and 41.
            .rand_ticks = [] {
                std::vector<FxRandTick> t;
                auto in = [](int32_t c, int32_t from, int32_t to) { return c >= from && c <= to ? 1u : 0u; };
                for (int32_t c = 1; c <= 99; ++c) {
                    uint32_t d = 28 * in(c, 12, 87) + 70 * (in(c, 12, 87) + in(c - 1, 12, 87));
                    d += 24 * in(c, 42, 65);
                    for (int32_t g = c - 3; g <= c; ++g) d += 114 * in(g, 42, 65);
                    d += 320 * in(c, 42, 42) + 56 * in(c, 66, 66) + 104 * in(c, 66, 73);
                    d += 180 * (in(c, 25, 25) + in(c, 41, 41));
                    if (d != 0) t.push_back({c - 1, d});
                }
                return t;
            }(),
            .finishes_on_request = true,
            .rand_free = {73, 87},
        },
    };
    return rows;
}

}  // namespace test_support
