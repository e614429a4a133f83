// Every built part-based module against its contract and its golden trace, on
// a zeroed and a filled work area, under finish and abort requests, with empty
// masks and with missing textures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/port/core/game/effect/effect_contracts.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchOptions;
using test_support::FxBenchRun;
using test_support::FxContract;

const EffectModuleDef& module_of(const FxContract& c) {
    const int32_t kind = c.module[0] == 'z' ? kEffectKindSpecial : kEffectKindBasic;
    const EffectModuleDef* def = effect_module_find(kind, std::stoi(c.module + 1));
    EXPECT_NE(def, nullptr);
    return *def;
}

std::string golden_path(const FxContract& c) {
    return std::string(TALVOR_SOURCE_DIR) + "/tests/port/core/game/effect/golden/" + c.module + ".trace";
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
    const FxBenchRun run = run_hashed(module_of(c));
    const std::vector<std::string> faults = test_support::fx_contract_check(c, run);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);

    const std::string golden = read_file(golden_path(c));
    const std::string actual = test_support::fx_bench_golden(run);
    if (golden != actual) {
        const std::string written = std::string(c.module) + ".trace";
        std::ofstream(written) << actual;
        ADD_FAILURE() << c.module << " leaves its golden trace; this run's trace is in " << written;
    }
}

TEST_P(EffectModuleContract, RunsAlikeOnLeftoverBytesAndUnderEveryCommand) {
    const FxContract& c = GetParam();
    const FxBenchRun plain = run_hashed(module_of(c));
    for (int32_t command : {kEffectCmdFrame, kEffectCmdPausedFrame, kEffectCmdAbortFrame}) {
        for (uint8_t fill : {uint8_t{0}, uint8_t{0xCD}}) {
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
    for (uint8_t fill : {uint8_t{0}, uint8_t{0xCD}}) {
        FxBenchOptions options;
        options.fill = fill;
        options.empty_masks = true;
        options.command = c.finishes_on_request ? kEffectCmdFrame : kEffectCmdAbortFrame;
        FxBenchRun run = run_hashed(module_of(c), options);
        EXPECT_TRUE(run.outside_untouched);
        EXPECT_EQ(run.bad_prims, 0u);
        EXPECT_FALSE(run.ticks.empty()) << c.module << " runs without monsters";
        const size_t ticks = c.ticks_without_monsters != 0 ? static_cast<size_t>(c.ticks_without_monsters)
                                                            : run_hashed(module_of(c)).ticks.size();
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

}  // namespace
