// The mods, doldata, manifest, card jumps, models and joints groups on the test disc: each prints
// at least its number of PASS lines and exactly its SKIP lines, so a check that
// disappears, or turns into a skip, turns the test red; and the manifest group's
// checks do not hang on the processor.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/sha.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"
#include "tools/testdisc/test_disc.h"

namespace {

struct GroupLines {
    int passes = 0;
    std::vector<std::string> skips;
};

// The PASS and SKIP lines between a group's start and its count line.
std::map<std::string, GroupLines> floor_lines_by_group(const std::string& out) {
    std::map<std::string, GroupLines> groups;
    std::istringstream lines(out);
    std::string line, group;
    const std::string start = "[selftest] group ";
    while (std::getline(lines, line)) {
        if (line.rfind(start, 0) == 0) {
            const std::string rest = line.substr(start.size());
            group = rest.find(':') == std::string::npos ? rest : std::string();
        } else if (!group.empty() && line.rfind("[selftest] PASS: ", 0) == 0) {
            ++groups[group].passes;
        } else if (!group.empty() && line.rfind("[selftest] SKIP: ", 0) == 0) {
            groups[group].skips.push_back(line);
        }
    }
    return groups;
}

struct GroupFloor {
    const char* group;
    int passes;  // the checks of the group's lists that run on the test disc
    int skips;   // the checks that need the retail disc's own data, or a switch
};

// Skipped on the test disc, by name:
// mods: "layouts: every archive of the table is on the disc" (the test disc carries a few of them).
// doldata: "the retail main.dol is recognised by its SHA-1", "the bytes of every table in the
//   retail main.dol have the retail SHA-1", the SHA-1 of the dumps of every table, of the text
//   bank and of the skill card names, "monster 0 decodes with ATK 3000 and HP 1900", and of the
//   changed copy "the readout marks the changed tables" (the retail tables' digests).
// manifest: none: the run sets PORT_SELFTEST_MANIFEST_DISC, so the disc line's checks run on
//   the test disc's image (the whole run of the program test shows them skipped).
// card jumps: none.
// models: none: the single loads take the test disc's own first three card numbers, which
//   stand in for the retail ones.
// joints: what the Umber Sage's joints show: its 145 joints, its IK targets, the staff in
//   its hand and on its locator (the loaded model is the test disc's own).
constexpr GroupFloor kFloors[] = {
    {"mods", 126, 1},
    {"doldata", 36, 7},
    // The same count on a processor with the SHA extensions and on one without.
    {"manifest", 53, 0},
    {"card_jumps", 49, 0},
    // The single loads, reload and release, every monster model, the bound on live sets and
    // the arena and stage scenery.
    {"models", 35, 0},
    // The model of monster 24 loads.
    {"joints", 1, 4},
};

// Every group of the run but the six.
constexpr const char* kFloorOtherGroups =
    "dvd_queue,effect_runner,gxstate_layout,effect_modules,tpl_asset,files,thp,tables,lights,"
    "game_div,battle_bits,moddata,monsters,new_missions,nmpolish,stages,arena,new_arenas,props,vground,engage,"
    "routes,effect_skins,layout,framegen,flight,crash,disc,card,depth_copy,pipeline_cache,shader_message,audio,"
    "input,mouse,settings_keys,fast_forward,cheats,cheats_v2,missionsel,versus,replay,net,vs_online,upnp";

class SelftestFloors : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(SelftestFloors);

TEST_F(SelftestFloors, EachGroupRunsEveryCheckThatTheTestDiscAllows) {
    std::string error;
    const std::string disc = dir_.file("floors.iso");
    ASSERT_TRUE(testdisc::write_test_disc(disc, error)) << error;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = kFloorOtherGroups;
    options.env_set["PORT_SELFTEST_MANIFEST_DISC"] = "1";
    const test_support::SelftestReport report = test_support::run_selftest(disc, data_dir(), options);
    ASSERT_FALSE(report.runs.empty());
    const std::string& out = report.runs.back().out;
    const std::map<std::string, GroupLines> lines = floor_lines_by_group(out);
    for (const GroupFloor& floor : kFloors) {
        SCOPED_TRACE(floor.group);
        ASSERT_TRUE(report.groups.count(floor.group)) << out;
        EXPECT_EQ(report.groups.at(floor.group).failures, 0)
            << testing::PrintToString(report.groups.at(floor.group).failed_checks);
        const auto found = lines.find(floor.group);
        const GroupLines seen = found != lines.end() ? found->second : GroupLines{};
        EXPECT_GE(seen.passes, floor.passes) << out;
        EXPECT_EQ(static_cast<int>(seen.skips.size()), floor.skips) << testing::PrintToString(seen.skips);
    }
    // A skip says what it needs: here, that this build knows no retail digest.
    EXPECT_NE(out.find("(needs the retail disc: retail digest unknown in this build)"), std::string::npos);
    // Nor does any line, the game data's own among them, call the disc not the retail one.
    std::istringstream all(out);
    for (std::string line; std::getline(all, line);)
        EXPECT_EQ(line.find("not the retail one"), std::string::npos) << line;
}

// The manifest group's checks as a list of their lines, for two runs to compare.
std::vector<std::string> check_lines(const std::string& out, const std::string& group) {
    std::vector<std::string> checks;
    std::istringstream lines(out);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[selftest] group ", 0) == 0) {
            inside = line == "[selftest] group " + group;
        } else if (inside && (line.rfind("[selftest] PASS: ", 0) == 0 || line.rfind("[selftest] FAIL: ", 0) == 0 ||
                              line.rfind("[selftest] SKIP: ", 0) == 0)) {
            checks.push_back(line);
        }
    }
    return checks;
}

// The self test is a player's tool: the manifest group prints the same checks whether
// libcrypto hashes with the SHA extensions or without them (here told to ignore them,
// as on a processor that lacks them), and its speed line says which it was.
TEST_F(SelftestFloors, TheManifestGroupRunsTheSameChecksWithAndWithoutTheShaExtensions) {
    std::string error;
    const std::string disc = dir_.file("manifest.iso");
    ASSERT_TRUE(testdisc::write_test_disc(disc, error)) << error;
    std::vector<std::string> checks[2];
    const char* const kinds[2] = {"SHA extensions", "no SHA extensions"};
    for (int without = 0; without < 2; ++without) {
        SCOPED_TRACE(kinds[without]);
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"manifest"});
        if (without) options.env_set["OPENSSL_ia32cap"] = ":~0x20000000";
        const test_support::SelftestReport report = test_support::run_selftest(disc, data_dir(), options);
        ASSERT_FALSE(report.runs.empty());
        const std::string& out = report.runs.back().out;
        ASSERT_TRUE(report.groups.count("manifest")) << out;
        EXPECT_EQ(report.groups.at("manifest").failures, 0) << out;
        checks[without] = check_lines(out, "manifest");
        // The first run inherits this process's processor and variables.
        const bool extensions = !without && platform::sha256_uses_sha_instructions();
        const std::string speed = std::string(" MB/s (libcrypto, ") + (extensions ? "" : "no ") + "SHA extensions), SHA-1 ";
        EXPECT_NE(out.find(speed), std::string::npos) << out;
    }
    EXPECT_FALSE(checks[0].empty());
    EXPECT_EQ(checks[0], checks[1]);
}

}  // namespace
