// Every built part-based module against its contract and its golden trace, on
// a zeroed and a filled work area, under finish and abort requests, with empty
// masks and with missing textures; and the modules that branch on the arena,
// the side they face, a full pool or a missing texture against golden traces
// of those runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "tests/port/core/game/effect/effect_contracts.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchOptions;
using test_support::FxBenchRun;
using test_support::FxContract;

const EffectModuleDef& module_named(const char* module) {
    const int32_t kind = module[0] == 'z' ? kEffectKindSpecial : kEffectKindBasic;
    const EffectModuleDef* def = effect_module_find(kind, std::stoi(module + 1));
    EXPECT_NE(def, nullptr);
    return *def;
}

const EffectModuleDef& module_of(const FxContract& c) { return module_named(c.module); }

// "b120" for a module's own trace, "b120.shore" for a run under other options.
std::string golden_path(const std::string& trace) {
    std::string path = TALVOR_SOURCE_DIR "/tests/port/core/game/effect/golden/";
    path += trace;
    path += ".trace";
    return path;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The contracts compare hashes and counts, never a tick's lines.
FxBenchRun run_hashed(const EffectModuleDef& module, FxBenchOptions options = {}) {
    options.keep_tick_lines = false;
    return test_support::fx_bench_run(module, options);
}

// A module's default run, made once for all of its tests that read it. Every
// other run is made anew by the test that compares it, so that one that differs
// from the default run (leftover state from an earlier run among them) still shows.
const FxBenchRun& default_run(const EffectModuleDef& module) {
    static std::map<const EffectModuleDef*, FxBenchRun> runs;
    auto at = runs.find(&module);
    if (at == runs.end()) at = runs.emplace(&module, run_hashed(module)).first;
    return at->second;
}

// A run that leaves its golden trace writes its own beside the test program.
void expect_golden(const std::string& trace, const FxBenchRun& run) {
    const std::string golden = read_file(golden_path(trace));
    const std::string actual = test_support::fx_bench_golden(run);
    if (golden != actual) {
        const std::string written = trace + ".trace";
        std::ofstream(written) << actual;
        ADD_FAILURE() << trace << " leaves its golden trace; this run's trace is in " << written;
    }
}

std::vector<uint64_t> hashes(const FxBenchRun& run) {
    std::vector<uint64_t> out;
    for (const auto& t : run.ticks) out.push_back(t.hash);
    return out;
}

}  // namespace

namespace test_support {
// Parameterised tests name a contract by its module.
void PrintTo(const FxContract& c, std::ostream* out) { *out << c.module; }
}  // namespace test_support

namespace {

class EffectModuleContract : public testing::TestWithParam<FxContract> {};

TEST_P(EffectModuleContract, MeetsItsContractAndGoldenTrace) {
    const FxContract& c = GetParam();
    const FxBenchRun& run = default_run(module_of(c));
    const std::vector<std::string> faults = test_support::fx_contract_check(c, run);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);

    expect_golden(c.module, run);
}

TEST_P(EffectModuleContract, RunsAlikeOnLeftoverBytesAndUnderEveryCommand) {
    const FxContract& c = GetParam();
    const FxBenchRun& plain = default_run(module_of(c));
    EXPECT_TRUE(plain.outside_untouched);
    for (int32_t command : {kEffectCmdFrame, kEffectCmdPausedFrame, kEffectCmdAbortFrame}) {
        for (uint8_t fill : {uint8_t{0}, uint8_t{0xCD}}) {
            // Plain ticks on a zeroed work area are the default run itself.
            if (command == kEffectCmdFrame && fill == 0) continue;
            FxBenchOptions options;
            options.command = command;
            options.fill = fill;
            const FxBenchRun run = run_hashed(module_of(c), options);
            EXPECT_TRUE(run.outside_untouched);
            if (c.finishes_on_request && command != kEffectCmdFrame) {
                // Finished at once, touching nothing.
                ASSERT_EQ(run.ticks.size(), 1u) << c.module << " command " << command;
                EXPECT_EQ(run.ticks[0].result, kEffectAnswerFinished);
                EXPECT_EQ(run.ticks[0].line_count, 0u);
                continue;
            }
            if (c.holds_on_request && command == kEffectCmdPausedFrame) {
                // Its schedule waits for plain ticks: the first tick is the plain one, and it never ends by itself.
                ASSERT_FALSE(run.ticks.empty());
                EXPECT_EQ(run.ticks[0].hash, plain.ticks[0].hash) << c.module << " fill " << int(fill);
                EXPECT_EQ(run.ticks.size(), static_cast<size_t>(FxBenchOptions{}.max_ticks)) << c.module;
                continue;
            }
            EXPECT_EQ(hashes(run), hashes(plain)) << c.module << " command " << command << " fill " << int(fill);
        }
    }
}

TEST_P(EffectModuleContract, SurvivesEmptyMasksAndMissingTextures) {
    const FxContract& c = GetParam();
    // Without its own count the module runs as long without monsters as with them; the plain run
    // is the same for both fills.
    const size_t ticks = c.ticks_without_monsters != 0 ? static_cast<size_t>(c.ticks_without_monsters)
                                                        : default_run(module_of(c)).ticks.size();
    for (uint8_t fill : {uint8_t{0}, uint8_t{0xCD}}) {
        FxBenchOptions options;
        options.fill = fill;
        options.empty_masks = true;
        options.command = c.finishes_on_request ? kEffectCmdFrame : kEffectCmdAbortFrame;
        FxBenchRun run = run_hashed(module_of(c), options);
        EXPECT_TRUE(run.outside_untouched);
        EXPECT_EQ(run.bad_prims, 0u);
        EXPECT_FALSE(run.ticks.empty()) << c.module << " runs without monsters";
        EXPECT_EQ(run.ticks.size(), ticks);

        options.empty_masks = false;
        options.all_textures_missing = true;
        run = run_hashed(module_of(c), options);
        EXPECT_TRUE(run.outside_untouched);
        EXPECT_EQ(run.bad_prims, 0u);
    }
}

std::string name_of(const testing::TestParamInfo<FxContract>& info) { return info.param.module; }

INSTANTIATE_TEST_SUITE_P(Built, EffectModuleContract, testing::ValuesIn(test_support::effect_contracts()), name_of);

// A module run under options its default run does not show. The run keeps the
// default run's trace up to `first_change` (the first tick its branch shows in)
// and leaves it there.
struct OptionRun {
    const char* trace;   // "<module>.<what>"
    const char* module;
    FxBenchOptions options;
    int32_t first_change;
};

constexpr uint32_t kWord = sizeof(uint32_t);  // a texture handle; the arena
constexpr uint32_t kShore = 2;

FxBenchOptions shore() {
    FxBenchOptions o;
    o.arena = kShore;
    return o;
}

FxBenchOptions mirrored() {
    FxBenchOptions o;
    o.mirrored = true;
    return o;
}

FxBenchOptions swinging() {
    FxBenchOptions o;
    o.swinging_owner = true;
    return o;
}

FxBenchOptions pool_full(uint32_t offset, uint32_t record_bytes, uint32_t records) {
    FxBenchOptions o;
    o.full_pool = {.offset = offset, .record_bytes = record_bytes, .records = records};
    return o;
}

FxBenchOptions textures_missing() {
    FxBenchOptions o;
    o.all_textures_missing = true;
    return o;
}

FxBenchOptions textures_missing(std::set<int32_t> indices) {
    FxBenchOptions o;
    o.missing_textures = std::move(indices);
    return o;
}

// The pools' places follow each module's work record: its head, its texture
// words, then its pools in order.
const std::vector<OptionRun>& option_runs() {
    constexpr uint32_t kHead = sizeof(FxTimelineHead);
    static const std::vector<OptionRun> runs = {
        // Drops and ripples in place of dust, from the first floor puffs (tick 18).
        {"b120.shore", "b120", shore(), 17},
        // Every point stands mirrored, from the first dust on: armed on tick 14, its puffs all wait in the
        // bench's sequence, so it shows from tick 15; the slash and its sparks lean the other way.
        {"b083.mirrored", "b083", mirrored(), 14},
        // The ray stars (after the arena word, 5 textures, 50 glows and 3 discs) find no room from the release on.
        {"b120.stars_full", "b120",
         pool_full(kHead + kWord + 5 * kWord + 50 * sizeof(FxSprite) + 3 * sizeof(FxRing), sizeof(FxRayBurst),
                   16),
         34},
        // The slash sparks (first after 4 textures) find no room at the blow (tick 30).
        {"b083.sparks_full", "b083", pool_full(kHead + 4 * kWord, sizeof(FxSpinSprite), 140), 29},
        // The bouncing sparks (first after 4 textures) find no room at the impact (tick 23).
        {"b111.sparks_full", "b111", pool_full(kHead + 4 * kWord, sizeof(FxSprite), 100), 22},
        // Prims whose texture is missing are queued without one, from the first drawn (tick 2).
        {"b088.no_textures", "b088", textures_missing(), 1},
        {"b110.no_textures", "b110", textures_missing(), 1},
        {"b150.no_textures", "b150", textures_missing(), 1},
        // b093 draws the same way, in other colours and frames.
        {"b091.no_textures", "b091", textures_missing(), 1},
        // The comets, their splash and the gathering sprites alike; b102 draws the comets the same way.
        {"b107.no_textures", "b107", textures_missing(), 1},
        // Both draw from the first tick.
        {"b022.no_textures", "b022", textures_missing(), 0},
        {"b017.no_textures", "b017", textures_missing(), 0},
        // The orbs from their first flight (tick 44) and the sparks; b084 and b119 draw their sparks the same way.
        {"b085.no_textures", "b085", textures_missing(), 43},
        // Its vortex from the first tick and its spray; b139 draws the spray the same way.
        {"b136.no_textures", "b136", textures_missing(), 0},
        // The motes from the stream's start (tick 7), the blobs and the impact; b005 and b122 draw them the same way.
        {"b016.no_textures", "b016", textures_missing(), 6},
        // The volley's flashes (tick 86), embers, streaks and sprites; b124 and b126 draw them the same way.
        {"b115.no_textures", "b115", textures_missing(), 85},
        // The orb swarm's puffs (tick 42), streaks and sprites; b123 draws them the same way.
        {"b128.no_textures", "b128", textures_missing(), 41},
        // The comet streams' trail sparks (tick 12), streaks and sprites; b125 draws them the same way.
        {"b127.no_textures", "b127", textures_missing(), 11},
        // Without the comet's textures the haze stays idle; without the haze's own two (37 and 40, not 18, which
        // the comet shares) its motes and rays are queued without them.
        {"b125.no_haze_textures", "b125", textures_missing({37, 40}), 16},
        // The bolt part's flash (tick 73), embers, sparks and shards; b123 and b132 draw them the same way.
        {"b129.no_textures", "b129", textures_missing(), 72},
        // The body arcs and the tendrils' strips and rays.
        {"b137.no_textures", "b137", textures_missing(), 0},
        // Its tendrils and sparks.
        {"b035.no_textures", "b035", textures_missing(), 10},
        // The sparks at the hit (tick 121).
        {"b079.no_textures", "b079", textures_missing(), 120},
        {"b141.no_textures", "b141", textures_missing(), 1},

        {"b084.no_textures", "b084", textures_missing(), 53},
        // Without the tube's and the rays' textures (42 and 37; the streaks keep theirs) both are queued without
        // them from the beam's shot (tick 47).
        {"b152.no_tube_ray_textures", "b152", textures_missing({42, 37}), 46},
        // Without the puffs' and sparks' texture (41; the spray's is the swirl's too) they are queued without it
        // from the blast (tick 125) on.
        {"z039.no_puff_textures", "z039", textures_missing({41}), 124},
        // Without the panels' gradient texture (62, which the start does not require) its quads are queued
        // without it from the first panels (tick 2).
        {"z171.no_gradient_texture", "z171", textures_missing({62}), 1},
        // The stream's sprites from the first drawn (tick 2) and the tube's textured layer; b118 draws them the
        // same way.
        {"b117.no_textures", "b117", textures_missing(), 1},
        // The sprites riding the beam (tick 22) and the tube's textured layer; b116, b140 and the tubes of b037
        // and b142 draw them the same way.
        {"b114.no_textures", "b114", textures_missing(), 21},
        // The storm's starburst (tick 11), sparks and converging streaks; b020, b021, b024, b029, b030, b153 and
        // b158 draw them the same way.
        {"b018.no_textures", "b018", textures_missing(), 10},
        // Without the eruption's flame texture (40; the projectile keeps its own) the ring is not started (tick 10)
        // and the flames are queued without it; z088's burst draws the same way.
        {"z075.no_flame_texture", "z075", textures_missing({40}), 9},
        // The gathering streaks and the ray fans from the first tick; b089 draws them the same way.
        {"b098.no_textures", "b098", textures_missing(), 0},
        // The gyre's sprites from its first update (tick 19), then the salvo's shots, embers and glints.
        {"b015.no_textures", "b015", textures_missing(), 18},
        // The wisps and the mote sprites from the first tick.
        {"b096.no_textures", "b096", textures_missing(), 0},
        // The gathering cloud stays hidden (tick 12); the volley's sparks, streaks and glows are queued without
        // their textures; b003 draws them the same way.
        {"b001.no_textures", "b001", textures_missing(), 11},
        // The gathering sprites are gone (tick 17); the flecks (tick 75) are queued without their texture; b073
        // draws them the same way.
        {"b146.no_textures", "b146", textures_missing(), 16},
        // Without the whirl's five textures (59, 37, 1, 43, 18; the warp keeps 23) its funnel, sprites, motes and
        // cones are queued without them from its first drawing (tick 36).
        {"b164.no_whirl_textures", "b164", textures_missing({59, 37, 1, 43, 18}), 35},
        // The salvo's shots from the first drawn (tick 2), its embers, glints and gathering sprites; b015, b033,
        // b036, b038, b042 and b043 draw them the same way.
        {"b012.no_textures", "b012", textures_missing(), 1},
        // The volley's sparks from the first drawn (tick 2), its streaks and puffs; b013 draws them the same way.
        {"b006.no_textures", "b006", textures_missing(), 1},
        // The ray's bursts from the first tick, its tube and its converging streaks; b175 draws them the same way.
        {"b046.no_textures", "b046", textures_missing(), 0},
        // Without any texture the gathering ring is not started (tick 10), and the projectile's flames and sparks
        // are queued without theirs; z150 draws them the same way.
        {"z075.no_textures", "z075", textures_missing(), 9},
        // Its textured prims from the first drawn (tick 11), the beam's tube among them; b121 draws the tube the
        // same way.
        {"b087.no_textures", "b087", textures_missing(), 10},
        // The owner's points swing from the first tick they are read: the trails that follow them draw curves,
        // so these traces hold the order in which each module family sums its spline (b014 to b062 and b094 on
        // with the linear term taken first, b063 to b090 from the left); b050, b058, b062, b065, b066, b068,
        // b071, b113 and b148 share the kits of the runs here.
        {"b014.swinging", "b014", swinging(), 1},
        {"b039.swinging", "b039", swinging(), 15},
        {"b041.swinging", "b041", swinging(), 10},
        {"b044.swinging", "b044", swinging(), 14},
        {"b047.swinging", "b047", swinging(), 15},
        {"b049.swinging", "b049", swinging(), 1},
        {"b051.swinging", "b051", swinging(), 16},
        {"b054.swinging", "b054", swinging(), 16},
        {"b055.swinging", "b055", swinging(), 15},
        {"b057.swinging", "b057", swinging(), 15},
        {"b063.swinging", "b063", swinging(), 15},
        {"b067.swinging", "b067", swinging(), 16},
        {"b069.swinging", "b069", swinging(), 20},
        {"b075.swinging", "b075", swinging(), 26},
        {"b083.swinging", "b083", swinging(), 14},
        {"b090.swinging", "b090", swinging(), 60},
        {"b094.swinging", "b094", swinging(), 46},
        {"b097.swinging", "b097", swinging(), 1},
        {"b103.swinging", "b103", swinging(), 15},
        {"b145.swinging", "b145", swinging(), 17},
        {"b154.swinging", "b154", swinging(), 16},
        {"b159.swinging", "b159", swinging(), 21},
        {"b165.swinging", "b165", swinging(), 17},
        {"b174.swinging", "b174", swinging(), 15},
    };
    return runs;
}

// The tick of the first line in which two golden traces differ; -1 for the start, none when alike.
int32_t first_difference(const std::string& a, const std::string& b) {
    std::istringstream in_a(a), in_b(b);
    std::string line_a, line_b;
    for (int32_t tick = -1;; ++tick) {
        const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
        const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
        if (!more_a && !more_b) return INT32_MAX;
        if (more_a != more_b || line_a != line_b) return tick;
    }
}

void PrintTo(const OptionRun& r, std::ostream* out) { *out << r.trace; }

class EffectModuleOptions : public testing::TestWithParam<OptionRun> {};

TEST_P(EffectModuleOptions, LeavesTheDefaultRunWhereItsBranchShowsAndKeepsItsGoldenTrace) {
    const OptionRun& r = GetParam();
    const FxBenchRun run = run_hashed(module_named(r.module), r.options);
    EXPECT_TRUE(run.outside_untouched);
    EXPECT_EQ(run.bad_prims, 0u);
    EXPECT_EQ(first_difference(read_file(golden_path(r.module)), test_support::fx_bench_golden(run)), r.first_change)
        << r.trace;
    expect_golden(r.trace, run);
}

std::string option_run_name(const testing::TestParamInfo<OptionRun>& info) {
    std::string name = info.param.trace;
    for (char& ch : name)
        if (ch == '.') ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Options, EffectModuleOptions, testing::ValuesIn(option_runs()), option_run_name);

}  // namespace
