// The test disc holds its data in the formats the game reads: the real program,
// left alone on it through the title and the demonstration battle that the title
// starts, loads every model archive and picture it reads without a warning, and
// so does a battle on each arena a later demonstration may roll.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/test_disc.h"

namespace {

class TestDiscWarnings : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(TestDiscWarnings);

constexpr int kTitleScene = 8, kBattleScene = 3;

// True once the status lines show the title, then the battle, then the title again.
bool cycle_done(const std::string& out) {
    static const test_support::Pattern status(R"(\[port\] frame \d+  scene (-?\d+) )");
    int stage = 0;
    for (const test_support::Match& found : status.find_all(out)) {
        const int scene = std::stoi(found[1]);
        if ((stage == 0 && scene == kTitleScene) || (stage == 1 && scene == kBattleScene) ||
            (stage == 2 && scene == kTitleScene))
            ++stage;
    }
    return stage == 3;
}

constexpr const char* kWarnings[] = {"[model] ", "[tpl] ", "gxstate: prim skipped"};

TEST_F(TestDiscWarnings, ATitleAndDemonstrationCycleLoadsEverythingWithoutAWarning) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 300;
    options.ready = [](const test_support::ProgramResult& so_far) { return cycle_done(so_far.out); };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--log-every", "50"}, data_dir(), options);
    ASSERT_TRUE(r.ready) << "no whole cycle of the title and its battle:\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* warning : kWarnings) {
        EXPECT_EQ(r.out.find(warning), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(warning), std::string::npos) << r.err;
    }
}

// The title's demonstration fights on one of arenas 0 to 9, drawn anew each cycle;
// each arena's scenery is set up while the battle loads.
TEST_F(TestDiscWarnings, ABattleOnEachArenaTheDemonstrationRollsLoadsWithoutAWarning) {
    constexpr int kDemonstrationArenas = 10;
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    // Two status lines of the battle scene: its loading is over.
    options.ready = [](const test_support::ProgramResult& so_far) {
        static const test_support::Pattern battle(R"(\[port\] frame \d+  scene 3 )");
        return battle.find_all(so_far.out).size() >= 2;
    };
    for (int arena = 0; arena < kDemonstrationArenas; ++arena) {
        SCOPED_TRACE("arena " + std::to_string(arena));
        const test_support::ProgramResult r = test_support::run_talvor(
            {"--disc", dir_.file("qz.iso"), "--start-battle", std::to_string(arena), "--log-every", "30"}, data_dir(),
            options);
        ASSERT_TRUE(r.ready) << "the battle never ran:\n" << r.out << r.err;
        for (const char* warning : kWarnings) {
            EXPECT_EQ(r.out.find(warning), std::string::npos) << r.out;
            EXPECT_EQ(r.err.find(warning), std::string::npos) << r.err;
        }
    }
}

}  // namespace
