// Modules that their descriptions build alike: b024 is b018 with other colours,
// widths and spark timing, a single attachment point and an earlier stop, so
// the two answer alike and queue as many prims on every tick until b024 stops;
// b040 is b026 with other sizes, a later hit and an earlier cap; b034 is b032's
// orb blast in red with four-cell sparks and a faster schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kStormStopB024 = 85;  // the first frame at which the two differ in their stages

TEST(EffectModuleTwins, B018AndB024RunAlikeUntilB024Stops) {
    const test_support::FxBenchRun b018 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 18));
    const test_support::FxBenchRun b024 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 24));
    ASSERT_GT(b018.ticks.size(), static_cast<size_t>(kStormStopB024));
    ASSERT_GT(b024.ticks.size(), static_cast<size_t>(kStormStopB024));
    for (int32_t t = 0; t <= kStormStopB024; ++t) {
        EXPECT_EQ(b018.ticks[t].result, b024.ticks[t].result) << "tick " << t;
        EXPECT_EQ(b018.ticks[t].prims, b024.ticks[t].prims) << "tick " << t;
        EXPECT_EQ(b018.ticks[t].lights, b024.ticks[t].lights) << "tick " << t;
    }
    EXPECT_NE(b018.ticks[kStormStopB024 + 1].result, b024.ticks[kStormStopB024 + 1].result)
        << "b024 has stopped hitting, b018 has not";
}

constexpr int32_t kB026FirstHit = 76;  // b040 hits from frame 81
constexpr int32_t kB040Cap = 175;

TEST(EffectModuleTwins, B026AndB040DrawAlikeAndDifferInTheHitAndTheEnd) {
    const test_support::FxBenchRun b026 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 26));
    const test_support::FxBenchRun b040 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 40));
    ASSERT_EQ(b040.ticks.size(), static_cast<size_t>(kB040Cap));
    ASSERT_GT(b026.ticks.size(), b040.ticks.size());
    // The sizes differ, the number of prims does not: every tick b040 runs queues as many as b026's.
    for (size_t t = 0; t < b040.ticks.size(); ++t) EXPECT_EQ(b026.ticks[t].prims, b040.ticks[t].prims) << "tick " << t;
    for (int32_t t = 0; t < kB026FirstHit; ++t) EXPECT_EQ(b026.ticks[t].result, b040.ticks[t].result) << "tick " << t;
    // Frames 76 to 80 hit in b026 only.
    EXPECT_EQ(b026.ticks[kB026FirstHit].result, 3);
    EXPECT_EQ(b040.ticks[kB026FirstHit].result, 0);
    EXPECT_NE(b026.ticks[20].hash, b040.ticks[20].hash) << "the sizes show from the first visible haze";
    // b040 ends at its cap while it still hits; b026 answers 3 on that tick.
    EXPECT_EQ(b040.ticks.back().result, 5);
    EXPECT_EQ(b026.ticks[kB040Cap - 1].result, 3);
}

constexpr int32_t kB034OrbForms = 21;  // the first update in which b034's orb grows; b032's at 36

TEST(EffectModuleTwins, B032AndB034QueueAlikeUntilB034sOrbForms) {
    const test_support::FxBenchRun b032 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 32));
    const test_support::FxBenchRun b034 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 34));
    ASSERT_GT(b034.ticks.size(), static_cast<size_t>(kB034OrbForms));
    // Before either orb forms both run the same sparks and queue the orb at size 0.
    for (int32_t t = 0; t < kB034OrbForms; ++t) {
        EXPECT_EQ(b032.ticks[t].prims, b034.ticks[t].prims) << "tick " << t;
        EXPECT_EQ(b032.ticks[t].result, b034.ticks[t].result) << "tick " << t;
        EXPECT_NE(b032.ticks[t].hash, b034.ticks[t].hash) << "tick " << t << ": the colours and cells differ";
    }
    EXPECT_LT(b034.ticks.size(), b032.ticks.size()) << "b034's schedule is the shorter";
}

}  // namespace

namespace {

// b114 and b116 carry one beam: from their first updates until b114 starts to
// grow, they draw as many sprites and set the same light.
TEST(EffectModuleTwins, B114AndB116ChargeAlike) {
    constexpr int32_t kB114First = 20, kB116First = 10, kChargingUpdates = 41;
    const test_support::FxBenchRun b114 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 114));
    const test_support::FxBenchRun b116 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 116));
    ASSERT_GT(b114.ticks.size(), static_cast<size_t>(kB114First + kChargingUpdates));
    for (int32_t n = 0; n < kChargingUpdates; ++n) {
        const test_support::FxBenchTick& a = b114.ticks[kB114First + n];
        const test_support::FxBenchTick& b = b116.ticks[kB116First + n];
        EXPECT_EQ(a.prims, b.prims) << "update " << n;
        EXPECT_EQ(a.lines.back(), b.lines.back()) << "update " << n;  // "use 3"
        EXPECT_EQ(a.lines[a.lines.size() - 2].substr(0, 18), b.lines[b.lines.size() - 2].substr(0, 18))
            << "update " << n;  // the light's slot, flags and colour
    }
}

}  // namespace

namespace {

// b098 and b101 carry one arc volley: b101 waits 18 ticks, then its first
// update draws what b098's first draws (streaks on their sphere, the 16 arcs
// before they set off, the glow disc and the rays), with a light of its own colour.
TEST(EffectModuleTwins, B098AndB101StartAlikeOnceB101Starts) {
    constexpr int32_t kB101First = 18;
    const test_support::FxBenchRun b098 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 98));
    const test_support::FxBenchRun b101 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 101));
    ASSERT_GT(b101.ticks.size(), static_cast<size_t>(kB101First));
    for (int32_t t = 0; t < kB101First; ++t) {
        EXPECT_EQ(b101.ticks[t].prims, 0u) << "tick " << t;
        EXPECT_EQ(b101.ticks[t].lights, 0u) << "tick " << t;
    }
    EXPECT_EQ(b101.ticks[kB101First].prims, b098.ticks[0].prims);
    EXPECT_EQ(b101.ticks[kB101First].lights, 1u);
    EXPECT_EQ(b098.ticks[0].lights, 1u);
}

}  // namespace

namespace {

// b099 and b100 carry one skyfall: they draw alike from their first update at
// tick 10 until b100 powers up ten ticks sooner, at 39.
TEST(EffectModuleTwins, B099AndB100GatherAlike) {
    constexpr int32_t kB100PowerUp = 39;
    const test_support::FxBenchRun b099 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 99));
    const test_support::FxBenchRun b100 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 100));
    ASSERT_GT(b100.ticks.size(), static_cast<size_t>(kB100PowerUp));
    for (int32_t t = 0; t < kB100PowerUp; ++t) {
        EXPECT_EQ(b099.ticks[t].prims, b100.ticks[t].prims) << "tick " << t;
        EXPECT_EQ(b099.ticks[t].lights, b100.ticks[t].lights) << "tick " << t;
    }
    EXPECT_NE(b099.ticks[kB100PowerUp + 1].prims, b100.ticks[kB100PowerUp + 1].prims) << "b100's shock ring shows";
}

}  // namespace

namespace {

// b087 and b089 carry one blast beam: whatever their schedules, the beam
// reaches the target on the ninth update after its extension is forced, and
// the fade ends it 32 ticks after it is forced.
TEST(EffectModuleTwins, B087AndB089ExtendAndFadeAlike) {
    struct Twin {
        int32_t number, extend_from, fade_from;
    };
    for (const Twin& t : {Twin{87, 75, 115}, Twin{89, 44, 85}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, t.number));
        size_t first_hit = 0;
        while (first_hit < run.ticks.size() && run.ticks[first_hit].result != 3) ++first_hit;
        EXPECT_EQ(first_hit, static_cast<size_t>(t.extend_from + 9)) << t.number;
        EXPECT_EQ(run.ticks.size(), static_cast<size_t>(t.fade_from + 33)) << t.number;
    }
}

}  // namespace

namespace {

// b091 and b093 carry one spray and burst: the first square arrives 25 ticks
// after the spray takes off, and the burst ends 32 ticks after it is told to fade.
TEST(EffectModuleTwins, B091AndB093ArriveAndEndAlike) {
    struct Twin {
        int32_t number, flying_from, burst_fade_from;
    };
    for (const Twin& t : {Twin{91, 55, 140}, Twin{93, 46, 160}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, t.number));
        size_t first_hit = 0;
        while (first_hit < run.ticks.size() && run.ticks[first_hit].result != 3) ++first_hit;
        EXPECT_EQ(first_hit, static_cast<size_t>(t.flying_from + 25)) << t.number;
        EXPECT_EQ(run.ticks.size(), static_cast<size_t>(t.burst_fade_from + 33)) << t.number;
    }
}

}  // namespace

namespace {

// b117 and b118 carry one beam over one stream: whatever their frames and
// steps, the beam reaches full length on its ninth growing update, and the
// stream outlives the beam's hits.
TEST(EffectModuleTwins, B117AndB118GrowAndEndAlike) {
    struct Twin {
        int32_t number, first_growing_update;
    };
    for (const Twin& t : {Twin{117, 73}, Twin{118, 59}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, t.number));
        size_t first_hit = 0;
        while (first_hit < run.ticks.size() && run.ticks[first_hit].result != 3) ++first_hit;
        EXPECT_EQ(first_hit, static_cast<size_t>(t.first_growing_update + 8)) << t.number;
        ASSERT_GE(run.ticks.size(), 2u);
        EXPECT_EQ(run.ticks[run.ticks.size() - 2].result, 0) << t.number << " ends after a tick without a hit";
    }
}

}  // namespace

namespace {

constexpr int32_t kSpriteTexture = 38;
constexpr size_t kGhostFrames[] = {15, 19, 23, 27};

using test_support::bench_lines::ghosts;

// b061 is b056 with afterimages before the blow, earlier dust and other colours:
// both answer alike, and since each has drawn as many random numbers when the
// blow comes, their sprites fly alike.
TEST(EffectModuleTwins, B056AndB061StrikeAlikeAndOnlyB061LeavesAfterimages) {
    const test_support::FxBenchRun b056 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 56));
    const test_support::FxBenchRun b061 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 61));
    ASSERT_EQ(b056.ticks.size(), b061.ticks.size());
    size_t b061_ghosts = 0;
    for (size_t t = 0; t < b056.ticks.size(); ++t) {
        EXPECT_EQ(b056.ticks[t].result, b061.ticks[t].result) << "tick " << t;
        EXPECT_EQ(test_support::fx_bench_prims_showing(b056, t, kSpriteTexture),
                  test_support::fx_bench_prims_showing(b061, t, kSpriteTexture))
            << "tick " << t;
        EXPECT_EQ(ghosts(b056.ticks[t]), 0u);
        b061_ghosts += ghosts(b061.ticks[t]);
    }
    EXPECT_EQ(b061_ghosts, std::size(kGhostFrames));
    for (size_t f : kGhostFrames) EXPECT_EQ(ghosts(b061.ticks[f]), 1u) << "frame " << f;
    const std::vector<std::string>& lines = b061.ticks[15].lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ghost 1 9 0 80808060 80808000 0"), lines.end());
}

}  // namespace

namespace {

constexpr int32_t kB039Blow = 28;  // b058's at 30

// b058 is b039 with other joints, colours, tilt and a later blow: until b039's
// blow both queue as many prims on every tick, their ribbons in other colours.
TEST(EffectModuleTwins, B039AndB058SwingAlikeUntilB039Strikes) {
    const test_support::FxBenchRun b039 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 39));
    const test_support::FxBenchRun b058 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 58));
    ASSERT_EQ(b039.ticks.size(), 73u);
    ASSERT_EQ(b058.ticks.size(), 75u);
    for (int32_t t = 0; t < kB039Blow; ++t) {
        EXPECT_EQ(b039.ticks[t].prims, b058.ticks[t].prims) << "tick " << t;
        EXPECT_EQ(b039.ticks[t].result, b058.ticks[t].result) << "tick " << t;
    }
    EXPECT_NE(b039.ticks[21].hash, b058.ticks[21].hash) << "the ribbons differ in colour";
    EXPECT_EQ(b039.ticks[kB039Blow].result, 1);
    EXPECT_EQ(b058.ticks[kB039Blow].result, 0);
    EXPECT_EQ(b058.ticks[kB039Blow + 2].result, 1);
}

// b167, b168 and b169 are one effect in three colour sets: every tick answers,
// draws and queues alike, and the strikes show their own colours.
TEST(EffectModuleTwins, B167B168AndB169DifferOnlyInColour) {
    std::vector<test_support::FxBenchRun> runs;
    for (uint32_t n : {167u, 168u, 169u}) runs.push_back(test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, n)));
    const test_support::FxBenchRun& b167 = runs[0];
    ASSERT_EQ(b167.ticks.size(), 131u);
    for (size_t m = 1; m < runs.size(); ++m) {
        ASSERT_EQ(runs[m].ticks.size(), b167.ticks.size());
        for (size_t t = 0; t < b167.ticks.size(); ++t) {
            const test_support::FxBenchTick& a = b167.ticks[t];
            const test_support::FxBenchTick& b = runs[m].ticks[t];
            EXPECT_EQ(a.result, b.result) << m << " tick " << t;
            EXPECT_EQ(a.prims, b.prims) << m << " tick " << t;
            EXPECT_EQ(a.quads, b.quads) << m << " tick " << t;
            EXPECT_EQ(a.lights, b.lights) << m << " tick " << t;
            EXPECT_EQ(a.rand_draws, b.rand_draws) << m << " tick " << t;
            EXPECT_EQ(a.hash == b.hash, a.prims == 0 && a.lights == 0) << m << " tick " << t;
        }
    }
}

}  // namespace

namespace {

// b084 and b119 carry one body bolt part: b119's bolts start 37 ticks later
// and are told to end 54 ticks later, in other colours. Until b084's ending,
// b119 queues on every tick as many prims as b084 did 37 ticks before, and
// answers alike; the colours make the ticks differ.
TEST(EffectModuleTwins, B084AndB119StreamAlikeUntilB084Ends) {
    constexpr int32_t kB084From = 34, kB084Fade = 96, kLater = 37;
    const test_support::FxBenchRun b084 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 84));
    const test_support::FxBenchRun b119 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 119));
    ASSERT_GT(b119.ticks.size(), static_cast<size_t>(kB084Fade + kLater));
    for (int32_t t = kB084From; t <= kB084Fade; ++t) {
        EXPECT_EQ(b084.ticks[t].prims, b119.ticks[t + kLater].prims) << "tick " << t;
        EXPECT_EQ(b084.ticks[t].result, b119.ticks[t + kLater].result) << "tick " << t;
        if (b084.ticks[t].prims > 0) {
            EXPECT_NE(b084.ticks[t].hash, b119.ticks[t + kLater].hash) << "tick " << t;
        }
    }
    EXPECT_GT(b119.ticks.size(), b084.ticks.size() + kLater) << "b119 streams longer before it ends";
}

}  // namespace

namespace {

// b140's description builds b114's plain refraction beam with the same values,
// joints and frames: the two run tick for tick alike.
TEST(EffectModuleTwins, B114AndB140RunAlike) {
    const test_support::FxBenchRun b114 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 114));
    const test_support::FxBenchRun b140 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 140));
    EXPECT_EQ(test_support::fx_bench_golden(b114), test_support::fx_bench_golden(b140));
    EXPECT_EQ(b114.textures, b140.textures);
    EXPECT_EQ(b114.binds, b140.binds);
}

}  // namespace

namespace {

// b121 runs b087's blast beam on its own frames: in both the tube is full and
// hits 9 ticks after it starts to extend, and the fade ends the part 32 ticks
// after it starts.
TEST(EffectModuleTwins, B087AndB121HitAndFadeAlike) {
    struct Twin {
        int32_t number, extend_from, fade_from;
    };
    for (const Twin& t : {Twin{87, 75, 115}, Twin{121, 45, 85}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, t.number));
        size_t first_hit = 0;
        while (first_hit < run.ticks.size() && run.ticks[first_hit].result != 3) ++first_hit;
        EXPECT_EQ(first_hit, static_cast<size_t>(t.extend_from + 9)) << t.number;
        EXPECT_EQ(run.ticks.size(), static_cast<size_t>(t.fade_from + 33)) << t.number;
    }
}

}  // namespace

// b051 and b062 are one module entered under two names: the same random state
// gives the same pictures, lights and draws, tick by tick.
TEST(EffectModuleTwins, B051AndB062RunIdentically) {
    const test_support::FxBenchRun b051 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 51));
    const test_support::FxBenchRun b062 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 62));
    EXPECT_EQ(test_support::fx_bench_golden(b051), test_support::fx_bench_golden(b062));
    EXPECT_EQ(b051.start_lines, b062.start_lines);
    EXPECT_EQ(b051.epilog_lines, b062.epilog_lines);
}

namespace {

// The screen-space layers a tick queues: prims in matrix slot 2.
size_t echo_layers(const test_support::FxBenchTick& tick) {
    size_t n = 0;
    for (const std::string& l : tick.lines) {
        unsigned bucket = 0, tag = 0;
        if (std::sscanf(l.c_str(), "prim %u %x", &bucket, &tag) == 2 && ((tag >> 16) & 7) == 2) ++n;
    }
    return n;
}

// b080 and b081 share one main: both thicken the echo by a layer on the odd
// frames up to 15 and thin it out on the odd frames of their own closing
// window, back to none on its last frame; the picture is retaken on every tick.
TEST(EffectModuleTwins, B080AndB081SwellAndThinTheirEchoAlikeOverTheirOwnWindows) {
    struct Twin {
        int32_t number;
        int32_t fade_first, end_frame;
    };
    for (const Twin twin : {Twin{80, 125, 140}, Twin{81, 95, 110}}) {
        const test_support::FxBenchRun run =
            test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, twin.number));
        ASSERT_EQ(run.ticks.size(), static_cast<size_t>(twin.end_frame));
        for (int32_t frame = 1; frame < twin.end_frame; ++frame) {
            int32_t layers = frame < 15 ? (frame + 1) / 2 : 8;
            if (frame >= twin.fade_first) layers = 8 - (frame - twin.fade_first) / 2 - 1;
            const test_support::FxBenchTick& tick = run.ticks[frame - 1];
            EXPECT_EQ(echo_layers(tick), 4u * layers) << "b0" << twin.number << " frame " << frame;
            EXPECT_NE(std::find(tick.lines.begin(), tick.lines.end(), "copy and clear"), tick.lines.end());
        }
        EXPECT_TRUE(run.ticks.back().lines.empty());
    }
}

}  // namespace

namespace {

constexpr int32_t kLimbTrailTexture = 43;
constexpr int32_t kBladeTexture = 45;

// The five one-blow modules share one main: each one's ribbon shows from its
// third live tick to the one before its last, and its blades (none in b066)
// from the hit for their 28 ticks.
TEST(EffectModuleTwins, TheFiveLimbBlowsSwingAndStrikeOnTheirOwnFrames) {
    struct Twin {
        int32_t number;
        int32_t trail_frame, trail_life, hit_frame;
        bool blades;
    };
    for (const Twin m : {Twin{63, 17, 22, 27, true}, Twin{65, 20, 20, 29, true}, Twin{66, 20, 24, 33, false},
                         Twin{68, 32, 16, 33, true}, Twin{71, 20, 22, 31, true}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, m.number));
        for (int32_t frame = 1; frame <= static_cast<int32_t>(run.ticks.size()); ++frame) {
            const size_t t = static_cast<size_t>(frame - 1);
            const bool trail = frame >= m.trail_frame + 2 && frame <= m.trail_frame + m.trail_life - 2;
            EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kLimbTrailTexture) > 0, trail)
                << "b0" << m.number << " frame " << frame;
            const bool blades = m.blades && frame >= m.hit_frame && frame < m.hit_frame + 28;
            EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kBladeTexture) > 0, blades)
                << "b0" << m.number << " frame " << frame;
        }
    }
}

}  // namespace

namespace {

// b181 and b182 run the charged beam of b162 and b163 on the same joints and
// schedules with their own values: tick for tick they answer alike and draw as
// many prims, in other sizes and colours.
TEST(EffectModuleTwins, B181AndB182ChargeOnTheSchedulesOfB162AndB163) {
    for (const auto& [ours, theirs] : {std::pair{181, 162}, std::pair{182, 163}}) {
        const test_support::FxBenchRun a = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, ours));
        const test_support::FxBenchRun b = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, theirs));
        ASSERT_EQ(a.ticks.size(), b.ticks.size()) << ours;
        size_t differing = 0;
        for (size_t t = 0; t < a.ticks.size(); ++t) {
            EXPECT_EQ(a.ticks[t].result, b.ticks[t].result) << ours << " tick " << t;
            EXPECT_EQ(a.ticks[t].prims, b.ticks[t].prims) << ours << " tick " << t;
            if (a.ticks[t].hash != b.ticks[t].hash) ++differing;
        }
        EXPECT_EQ(differing, a.ticks.size()) << ours << " draws in its own sizes and colours on every tick";
    }
}

}  // namespace

namespace {

// z180 runs b180's main: after its screen afterimage (frames 0 to 16) the two
// queue alike until the blast, which z180 sets off a frame earlier, at its hit,
// with two stars of six beams and one more layer of the target's picture.
TEST(EffectModuleTwins, Z180IsB180WithAnEarlierBlastAndTwoStars) {
    const test_support::FxBenchRun b180 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 180));
    const test_support::FxBenchRun z180 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 180));
    constexpr size_t kOverlayEnd = 17, kZ180Blast = 98, kStarBeams = 12, kExtraLayerQuads = 4;
    ASSERT_EQ(b180.ticks.size(), 180u);
    ASSERT_EQ(z180.ticks.size(), 180u);
    for (size_t t = 0; t < kOverlayEnd; ++t) EXPECT_EQ(z180.ticks[t].prims, b180.ticks[t].prims + 1) << "tick " << t;
    for (size_t t = kOverlayEnd; t < kZ180Blast; ++t) EXPECT_EQ(z180.ticks[t].prims, b180.ticks[t].prims) << "tick " << t;
    for (size_t t = 0; t < z180.ticks.size(); ++t) EXPECT_EQ(z180.ticks[t].result, b180.ticks[t].result) << "tick " << t;
    EXPECT_EQ(z180.ticks[kZ180Blast].rand_draws, b180.ticks[kZ180Blast + 1].rand_draws);
    EXPECT_EQ(z180.ticks[kZ180Blast].prims, b180.ticks[kZ180Blast + 1].prims + kStarBeams + kExtraLayerQuads);
}

}  // namespace
