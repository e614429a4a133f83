// The mouse group of the self test, run in the real program on the test disc.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"

namespace {

// Writes a disc, runs the program's self test on it with every group but the mouse one skipped,
// and judges the run by the parsed group result and by the lines it printed.
class MouseSelftest : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(MouseSelftest);

TEST_F(MouseSelftest, EveryCheckPasses) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"mouse"});
    test_support::SelftestReport report = test_support::run_selftest(dir_.file("qz.iso"), data_dir(), options);
    const std::string& out = report.runs.back().out;
    ASSERT_TRUE(report.groups.count("mouse")) << out;
    // The ASSERT above has to come first: operator[] would add an empty result for a group that
    // never reported.
    const test_support::SelftestGroupResult& group = report.groups["mouse"];
    EXPECT_TRUE(group.ended) << out;
    EXPECT_EQ(group.failures, 0) << out;
    // No failures would also be the result if a check were no longer run, so these must each have
    // printed a PASS line.
    for (const char* check : {"a drag of (10, 5) pixels is C stick (53, -31)",
                              "battle, target selection: a click on monster 1's marker presses Y",
                              "hub world map: the CONFIG plate is Y",
                              "map plates: a row flagged solid is clickable although its panel fades",
                              "latch: the held button is still the same press (it does not turn into another button)"})
        EXPECT_NE(out.find(std::string("[selftest] PASS: ") + check), std::string::npos) << check << "\n" << out;
}

}  // namespace
