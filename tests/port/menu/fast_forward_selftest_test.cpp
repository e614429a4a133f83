// The fast forward group of the self test, run in the real program on the test disc.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"

namespace {

// Runs the program's self test on a freshly written disc image, then judges it twice: by the
// parsed report of the group and by the PASS lines in the raw output.
class FastForwardSelftest : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(FastForwardSelftest);

TEST_F(FastForwardSelftest, EveryCheckPasses) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    // The variable names what to leave out, so the one group wanted is given as the exception.
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"fast_forward"});
    test_support::SelftestReport report = test_support::run_selftest(dir_.file("qz.iso"), data_dir(), options);
    const std::string& out = report.runs.back().out;
    // This stops the test first, since indexing an absent group below would insert a default entry
    // instead of failing.
    ASSERT_TRUE(report.groups.count("fast_forward")) << out;
    // A group cut short could also count no failures, so its end is checked separately.
    EXPECT_TRUE(report.groups["fast_forward"].ended) << out;
    EXPECT_EQ(report.groups["fast_forward"].failures, 0) << out;
    // Zero failures does not prove these checks ran, so each must have printed its PASS line;
    // rewording one in the program breaks the match.
    for (const char* check : {"at speed 4 a retrace takes a quarter of that",
                              "the sound is switched to fast forward (nothing is mixed)",
                              "30 fps, a silent tick: held back (its commands can be taken out)",
                              "the discard takes them out and the buffer is empty",
                              "... but the shown tick of a fast-forward group is live and not interpolated"})
        EXPECT_NE(out.find(std::string("[selftest] PASS: ") + check), std::string::npos) << check << "\n" << out;
}

}  // namespace
