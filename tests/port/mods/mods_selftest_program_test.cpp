// The self test's mods and manifest groups on the synthetic test disc, run alone: every check
// passes, or the group says why it cannot run here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"
#include "tools/testdisc/test_disc.h"

namespace {

// The groups of the run; every other group is left out, so that the run pays for none of them.
const std::vector<std::string> kModGroups = {"mods",  "moddata", "doldata", "monsters", "new_missions",
                                             "nmpolish", "stages", "arena", "new_arenas", "props",
                                             "vground", "routes", "effect_skins", "manifest"};

// Adds nothing of its own: the directory and data path that the test uses, dir_ and data_dir(),
// come from the base fixture, and the derived name only gives the suite its own name.
class ModsSelftest : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(ModsSelftest);

// Writes the disc image, runs the self test on it with the chosen groups, then judges the report
// twice: by each group's result, and by exact lines in the printed output.
TEST_F(ModsSelftest, TheModGroupsAndTheManifestGroupPassOnTheTestDisc) {
    std::string error;
    // Fatal on failure, because the run below reads this same image.
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    // The list that limits the run also drives the loop below, so a name added to kModGroups is
    // both run and required in the report.
    options.env_set.emplace("PORT_SELFTEST_SKIP", test_support::selftest_skip_all_but(kModGroups));
    options.env_set.emplace("PORT_SELFTEST_MANIFEST_DISC", "1");
    const test_support::SelftestReport report = test_support::run_selftest(dir_.file("qz.iso"), data_dir(), options);
    // Must stay fatal and come first: the code below calls report.runs.back(), which is undefined
    // on an empty vector.
    ASSERT_FALSE(report.runs.empty());
    for (const std::string& name : kModGroups) {
        // The expectations below don't print the group's name, so the trace adds it to their
        // failures.
        SCOPED_TRACE(name);
        // Guards the at() below, which would throw for a missing group. Being fatal, it also ends
        // the test, so later groups are not looked at.
        ASSERT_TRUE(report.groups.count(name)) << report.runs.back().out << report.runs.back().err;
        const test_support::SelftestGroupResult& group = report.groups.at(name);
        // These three don't stop the loop, so one run reports the faults of every group present.
        EXPECT_FALSE(group.crashed);
        EXPECT_TRUE(group.ended) << report.runs.back().out;
        EXPECT_EQ(group.failures, 0) << testing::PrintToString(group.failed_checks) << report.runs.back().out;
    }
    // Only the last run's output is searched; a line printed in an earlier run alone does not
    // count.
    const std::string& out = report.runs.back().out;
    // A count of zero failures cannot show that a particular check ran, so these must appear as
    // passed. The match is exact, up to the line end: rewording a check's message in the self test
    // means changing it here too. Neighbouring literals without a comma form one entry.
    for (const char* line : {"[selftest] PASS: manifest: rebuild hashes only the changed file\n",
                             "[selftest] PASS: manifest: disc line, second time: from the cache\n",
                             "[selftest] PASS: patch: record 2 holds beta's bytes (the later mod)\n",
                             "[selftest] PASS: tables: marshals and skill cards\n",
                             "[selftest] PASS: toml: a BOM and Windows line ends are fine\n",
                             "[selftest] PASS: doldata: SHA-1 of a million 'a'\n",
                             "[selftest] PASS: step: the team walks to points 0, 1 (through the gate) and 2 in turn, "
                             "then its own AI takes over\n",
                             "[selftest] PASS: menu: Apply installs the saved state (five mods active, alpha's new "
                             "file is there)\n",
                             "[selftest] PASS: movie: the scan keeps a well-formed movie\n",
                             "[selftest] PASS: roundtrip: every table, dumped in the mod format and loaded back over a "
                             "scrambled copy, is byte for byte the original\n",
                             "[selftest] PASS: moddata merge: the conflict lines name the member, the winner and the "
                             "loser\n",
                             "[selftest] PASS: fill: the slot holds the disc's atlas byte for byte (262144 bytes)\n",
                             "[selftest] PASS: loader: the combined model loads; one model set per prop; the 20 castles "
                             "are 20 joint trees of one shared description\n",
                             "[selftest] PASS: loader: a part is one mesh (5 single meshes of the castle, one DObj "
                             "each)\n",
                             "[selftest] PASS: stage: the map hides the group by day and shows it in the evening and at "
                             "night\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

}  // namespace
