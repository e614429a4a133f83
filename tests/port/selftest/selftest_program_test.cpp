// talvor_qz --selftest on the synthetic test disc: every group of the run passes or
// says why it cannot run here, and a damaged fixture turns the run red with the
// name of the group that found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/src/selftest/selftest_runner.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/monster_models.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/test_disc.h"

namespace {

using namespace platform::dvd::disc_image;
using test_support::run_selftest;
using test_support::SelftestReport;

// Every group the run must list, in the run's order.
const std::vector<std::string>& kGroups = test_support::selftest_groups();

// The groups that cannot run on the test disc, each with the reason it prints: none,
// the test disc carries what every group needs (the movie group its opening movie).
const std::map<std::string, std::string> kNotRunOnTestDisc = {};

// The PASS lines each group must print on the test disc at least: its checks less
// those that need what the test disc does not have (named in retail_only, which
// the group reports as its SKIP lines, exactly skips of them), so a check that
// disappears or turns into a skip shows here.
struct PassFloor {
    const char* group;
    int passes;
    const char* retail_only;
    int skips = 0;
};

const PassFloor kPassFloors[] = {
    {"dvd_queue", 12, ""},
    {"effect_runner", 9, ""},
    {"effect_modules", 42, ""},
    {"gxstate_layout", 21, ""},
    {"tpl_asset", 29, ""},
    // The single loads with the disc's own card numbers where it has not the retail ones.
    {"models", 35, ""},
    {"joints", 1, "the Umber Sage's joints, IK targets and staff", 4},
    {"files", 21, ""},
    // The movie held to its own header's values: every check of both sub-steps.
    {"thp", 29, ""},
    {"tables", 8, ""},
    {"lights", 5, ""},
    {"game_div", 6, ""},
    {"battle_bits", 18, ""},
    {"mods", 126, "whether every archive of the table is on the disc", 1},
    {"moddata", 208, "the retail main.dol's own values, and its floors of records and listing lines", 8},
    {"doldata", 37, "the retail digests of main.dol, its tables and dumps, and monster 0's retail values", 7},
    {"monsters", 90, ""},
    {"new_missions", 33, ""},
    {"nmpolish", 52, ""},
    {"stages", 30, "where the retail stage 23 ends its scenery, before and after the mod", 2},
    {"arena", 25, ""},
    {"new_arenas", 48, ""},
    {"props", 25, "the free placements of the retail arenas and stages"},
    {"vground", 30, ""},
    {"engage", 19, ""},
    {"routes", 61, ""},
    {"effect_skins", 49, ""},
    {"layout", 59, ""},
    {"framegen", 71, ""},
    {"flight", 28, ""},
    {"crash", 20, "the process error mode, which only Windows has", 1},
    {"disc", 40, "the warning text that names the retail disc's digest beside the image's", 1},
    {"card", 47, ""},
    {"depth_copy", 6, ""},
    {"pipeline_cache", 1, "the merge check, which needs a starter cache beside the program", 1},
    {"shader_message", 13, ""},
    {"card_jumps", 49, ""},
    {"input", 54, ""},
    {"mouse", 248, ""},
    {"settings_keys", 86, "the GameCube gamepad type, on an SDL without it", 1},
    {"fast_forward", 67, ""},
    {"cheats", 99, ""},
    {"cheats_v2", 124, "skill 0x1B's retail name; the win-block survey's counts and a01's win block", 4},
    {"missionsel", 23, "the retail story's words, gifts, prizes, reward cards and victory blocks (a01, a02, a08)", 10},
    {"versus", 61, ""},
    {"manifest", 47, "the disc line, which needs PORT_SELFTEST_MANIFEST_DISC", 1},
    {"net", 26, ""},
    {"vs_online", 10, ""},
    {"replay", 11, ""},
    {"upnp", 24, ""},
    {"audio", 73, ""},
};

// The groups the self test page's section on its SKIP lines names, one a bullet
// ("- name: what it cannot check here").
std::set<std::string> guide_skip_list() {
    const std::string text = test_support::read_text_file(std::string(TALVOR_SOURCE_DIR) + "/docs/self-test.md");
    const size_t start = text.find("## The self test's SKIP lines\n");
    const size_t end = text.find("\n## ", start + 1);
    EXPECT_NE(start, std::string::npos) << "docs/self-test.md has no section on the self test's SKIP lines";
    std::set<std::string> names;
    if (start == std::string::npos) return names;
    const test_support::Pattern bullet(R"(^- ([a-z0-9_]+): )");
    for (const std::string& line : test_support::lines_of(text.substr(start, end - start))) {
        test_support::Match m;
        if (bullet.search(line, m)) names.insert(m[1]);
    }
    return names;
}

class SelftestProgram : public test_support::ProgramTest {
protected:
    std::string write_disc(GcmContent content) {
        std::string error;
        const std::string path = dir_.file("qz.iso");
        EXPECT_TRUE(write_gcm_file(content, path, error)) << error;
        return path;
    }
    static GcmContent test_disc() { return testdisc::test_disc_content(testdisc::build_main_dol()); }

    // a01.lsc with bytes written over it at an offset: the files group's run on that disc
    // (the group that reads the scripts and one before it stand for the run).
    SelftestReport files_group_run(size_t at, const std::vector<uint8_t>& bytes) {
        GcmContent content = test_disc();
        const auto script = std::find_if(content.files.begin(), content.files.end(),
                                         [](const GcmFile& file) { return file.path == "a01.lsc"; });
        EXPECT_NE(script, content.files.end());
        if (script == content.files.end()) return {};
        std::copy(bytes.begin(), bytes.end(), script->data.begin() + static_cast<std::ptrdiff_t>(at));
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"dvd_queue", "files"});
        return run_selftest(write_disc(content), data_dir(), options);
    }

    static std::string describe(const SelftestReport& report) {
        std::string text;
        for (const auto& run : report.runs) text += run.out + run.err + "\n----\n";
        return text;
    }
};
TALVOR_PROGRAM_SUITE(SelftestProgram);

TEST_F(SelftestProgram, EveryGroupPassesOrSaysWhyAndItsPageListsTheSkips) {
    const SelftestReport report = run_selftest(write_disc(test_disc()), data_dir());
    ASSERT_FALSE(report.runs.empty());
    EXPECT_EQ(report.order, kGroups) << describe(report);
    for (const std::string& name : kGroups) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(report.groups.count(name)) << describe(report);
        const test_support::SelftestGroupResult& group = report.groups.at(name);
        EXPECT_FALSE(group.crashed) << (group.crash_reports.empty() ? "" : group.crash_reports.front());
        EXPECT_TRUE(group.ended || !group.not_run_reason.empty()) << "neither ran nor said why";
        EXPECT_EQ(group.failures, 0) << testing::PrintToString(group.failed_checks);
    }
    EXPECT_EQ(report.runs.size(), 1u);
    // Only the groups that need the retail disc's own files say "not run", with their reason.
    std::map<std::string, std::string> not_run;
    for (const auto& [name, group] : report.groups)
        if (!group.not_run_reason.empty()) not_run[name] = group.not_run_reason;
    EXPECT_EQ(not_run, kNotRunOnTestDisc);
    // Every check a group has prints its PASS line: a check that disappears shows here.
    std::set<std::string> floored;
    for (const PassFloor& row : kPassFloors) {
        floored.insert(row.group);
        ASSERT_TRUE(report.groups.count(row.group)) << row.group;
        const test_support::SelftestGroupResult& group = report.groups.at(row.group);
        EXPECT_GE(group.passes, row.passes)
            << row.group << (row.retail_only[0] ? std::string(" (skipped here: ") + row.retail_only + ")" : "");
        EXPECT_EQ(static_cast<int>(group.skipped_checks.size()), row.skips)
            << row.group << ": " << testing::PrintToString(group.skipped_checks);
    }
    for (const std::string& name : kGroups)
        EXPECT_TRUE(floored.count(name) || kNotRunOnTestDisc.count(name)) << name << " has no floor of PASS lines";
    // The runner's group runs its checks: the effect-module runner is built in.
    EXPECT_EQ(report.groups.at("effect_runner").not_run_reason, "");
    // The battle record's packed fields are checked at the console's bit positions.
    EXPECT_EQ(report.groups.at("battle_bits").not_run_reason, "");
    EXPECT_NE(report.runs.back().out.find("[selftest] battle bits: 0 failure(s)"), std::string::npos);
    EXPECT_NE(report.runs.back().out.find("[selftest] PASS: effect finishes inside the start call (slot -1)"),
              std::string::npos);
    // The effect modules' group runs every module with the disc's battle effect textures.
    for (const char* line : {"[selftest] PASS: the battle effect textures are loaded for the test",
                             "[selftest] PASS: no module wrote past its 0x8000-byte work area",
                             "[selftest] PASS: every module stays inside its work area",
                             "[selftest] 233 modules run their own code; none runs the runner's test module",
                             "[selftest] PASS: versus: the disc's combination tables give twelve results",
                             "[selftest] PASS: versus: every combination result is a roster monster and no God",
                             "[selftest] PASS: versus: combination results are off by default",
                             "[selftest] PASS: versus: the fusion toggle lets them in",
                             // The font pages where the game's code finds them.
                             "[selftest] PASS: font: page 0 is 256 x 256 I4 over the DOL bytes at 0x80148F40",
                             "[selftest] PASS: font: page 1 over the DOL bytes at 0x80150F40, no third page",
                             // The sealed channel's refusals end a live session, not only a bare channel.
                             "[selftest] PASS: net: a replayed message ends the session",
                             "[selftest] PASS: net: a message changed on the way fails its authentication",
                             // Props on stage 0 and its piece 10, and the display-list budget measured with
                             // arena 1's tree ring, on any disc.
                             "stage 0 with local:0:10; missing piece local:0:18; tree rings battle:1:3;",
                             "[selftest] PASS: budget: past 8 MB of display lists on a place, each extra prop is left "
                             "out with a line (13 of 60 tree rings)"})
        EXPECT_NE(report.runs.back().out.find(line), std::string::npos) << line << "\n" << describe(report);
    // Where there is no retail digest to compare with, the disc's own digests are printed.
    for (const char* dump : {"the dump of every table", "the dump of the text bank", "the skill card names"})
        EXPECT_TRUE(test_support::Pattern(std::string("\\[selftest\\] doldata: SHA-1 of ") + dump + ": [0-9a-f]{40}\n")
                        .search(report.runs.back().out))
            << dump;
    EXPECT_EQ(report.total_line, "[selftest] 0 failure(s)") << describe(report);
    EXPECT_EQ(report.exit_code, 0) << describe(report);
    // The run writes no settings file at its end.
    EXPECT_FALSE(std::filesystem::exists(data_dir() + "/talvor_qz.ini"));
    // The self test page's list of the groups that print SKIP lines is this run's.
    std::set<std::string> skipping;
    for (const auto& [name, group] : report.groups)
        if (!group.skipped_checks.empty()) skipping.insert(name);
    EXPECT_EQ(guide_skip_list(), skipping) << describe(report);
    // A SKIP line says what its check needs, never the figures of a check that did not
    // run (a -1 for a frame never found, an inf for a distance never measured, a gap).
    const test_support::Pattern measured(R"((^|[ (,])(-1|-?inf|nan|\d+\.\d{4,})([ ,)]|$))");
    for (const auto& [name, group] : report.groups)
        for (const std::string& line : group.skipped_checks)
            EXPECT_FALSE(measured.search(line)) << name << ": " << line;
}

// The groups that write files of their own write them in one folder of the run's,
// which nobody else can enter or foresee, and remove it at the end: two self tests at
// once, or another user's file at a name, cannot reach them. The temporary folder is
// looked at whenever the run prints.
TEST_F(SelftestProgram, TheGroupsWriteTheirFilesInAFolderOfTheRunsOwnAndRemoveIt) {
    const test_support::TempDir temp;
    test_support::write_text_file(temp.file("another run's file"), "x");
    std::set<std::string> seen;
    std::set<std::string> open_to_others;
    test_support::ProgramOptions options;
    options.env_set["TMPDIR"] = temp.path();
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but(
        {"mods", "moddata", "layout", "flight", "crash", "disc", "card", "mouse", "settings_keys", "manifest",
         "replay"});
    options.on_output = [&](const test_support::ProgramResult&, int) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path(), error)) {
            const std::string name = entry.path().filename().string();
            seen.insert(name);
            const auto perms = std::filesystem::symlink_status(entry.path(), error).permissions();
            if ((perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all)) !=
                std::filesystem::perms::none)
                open_to_others.insert(name);
        }
    };
    const SelftestReport report = run_selftest(write_disc(test_disc()), data_dir(), options);
    EXPECT_EQ(report.total_line, "[selftest] 0 failure(s)") << describe(report);
    seen.erase("another run's file");
    ASSERT_EQ(seen.size(), 1u) << testing::PrintToString(seen);
    EXPECT_EQ(seen.begin()->rfind("talvor_qz_selftest_", 0), 0u) << *seen.begin();
    EXPECT_EQ(open_to_others.count(*seen.begin()), 0u) << "others may enter the run's folder";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"another run's file"}) << "the run's folder is removed at its end";
}

TEST_F(SelftestProgram, ADamagedFixtureTurnsTheRunRedWithTheGroupsName) {
    // a01.lsc damaged: the bytes from an offset, and the line that names the fault.
    constexpr size_t kCommand20 = 304 + 16 * 20, kPlacement0 = 170;
    struct Damage {
        size_t at;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const Damage damages[] = {
        {kCommand20, {0x33}, "[files] a01.lsc command 20: kind 0x33 is not a command"},
        // A battle on arena 19, which the game has no arena for: in range of the table, but not one to fight on.
        {kCommand20, {0, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19}, "[files] a01.lsc command 20: op 33 arena 19: "},
        // A placement on the map one unit past its edge (mode 1, x 1441, z 0).
        {kPlacement0, {1, 0, 0x05, 0xA1, 0, 0},
         "[files] a01.lsc command 0: placement[0] outside the 90 x 32 map: (1441, 0)"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.line);
        const SelftestReport report = files_group_run(damage.at, damage.bytes);
        ASSERT_TRUE(report.groups.count("files")) << describe(report);
        const test_support::SelftestGroupResult& group = report.groups.at("files");
        EXPECT_EQ(group.failures, 1) << describe(report);
        EXPECT_EQ(group.failed_checks,
                  std::vector<std::string>{"[selftest] FAIL: mission scripts: every message id, jump target, "
                                           "unit/base/flag index and kind/opcode is valid after conversion"});
        EXPECT_NE(report.runs.back().out.find(damage.line), std::string::npos) << describe(report);
        EXPECT_EQ(report.total_line, "[selftest] 1 failure(s)") << describe(report);
        EXPECT_EQ(report.exit_code, 1);
    }
}

// main.dol damaged through the test disc's console memory: the group that reads it
// fails the check that names the damage, and only that one.
TEST_F(SelftestProgram, ADamagedMainDolFailsTheCheckThatNamesIt) {
    constexpr uint32_t kSkillNameAddresses = 0x80178C14;  // the 61 pointers to the skill card names
    constexpr uint32_t kMonsterRecords = 0x80175540, kMonsterRecordBytes = 58;
    constexpr uint8_t kOwnedAtStart = 0x40;  // the slot bit a new game's army takes its monsters by
    struct Damage {
        const char* group;
        void (*apply)(testdisc::TestDol& dol);
        std::vector<std::string> failed;
    };
    const Damage damages[] = {
        // Skill card 0's name cut to nothing: decoded, but the game's name for it is empty.
        {"doldata",
         [](testdisc::TestDol& dol) {
             const uint8_t* p = dol.at(kSkillNameAddresses);
             dol.put8(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3], 0);
         },
         {"[selftest] FAIL: doldata: the game's skill_dev_names point at the 61 skill card names decoded from the "
          "disc's main.dol"}},
        // Only three monsters a new game owns: none is left outside team 0 to tell the
        // cheats that raise the teams from those that raise every monster.
        {"cheats",
         [](testdisc::TestDol& dol) {
             int owned = 0;
             for (uint32_t id = 0; id < uint32_t(kMonsterDiscCount); ++id) {
                 uint8_t& slots = dol.at(kMonsterRecords + kMonsterRecordBytes * id)[1];  // slot bits, nibbles swapped
                 if ((slots & kOwnedAtStart) && ++owned > 3) slots &= uint8_t(~kOwnedAtStart);
             }
         },
         {"[selftest] FAIL: setup: an owned monster outside the team and a monster that is not owned exist",
          "[selftest] FAIL: script: monsters:teams:50 raises the team's monsters and not the others",
          "[selftest] FAIL: script: monsters:all:60 raises every monster and leaves the marshals alone",
          "[selftest] FAIL: script: marshal:0:45 raises team 0's marshal only"}},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.group);
        testdisc::TestDol dol;
        damage.apply(dol);
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({damage.group});
        const SelftestReport report =
            run_selftest(write_disc(testdisc::test_disc_content(dol.dol())), data_dir(), options);
        ASSERT_TRUE(report.groups.count(damage.group)) << describe(report);
        EXPECT_EQ(report.groups.at(damage.group).failed_checks, damage.failed) << describe(report);
        EXPECT_EQ(report.exit_code, 1);
    }
}

// On WebGPU's Null device, which draws nothing, the flight recorder records no frame,
// as a screenshot takes none: its group says it does not run and why, and fails nothing.
TEST_F(SelftestProgram, OnTheNullDeviceTheFlightGroupSaysWhyItDoesNotRun) {
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"flight"});
    const SelftestReport report = run_selftest(write_disc(test_disc()), data_dir(), options);
    ASSERT_TRUE(report.groups.count("flight")) << describe(report);
    const test_support::SelftestGroupResult& flight = report.groups.at("flight");
    EXPECT_EQ(flight.not_run_reason,
              "WebGPU's Null device draws nothing, so the flight recorder has no picture to record")
        << describe(report);
    EXPECT_EQ(flight.failures, 0) << describe(report);
    EXPECT_EQ(report.exit_code, 0) << describe(report);
}

TEST_F(SelftestProgram, TheScriptCheckTakesTheMapsCornerAndEntryPointsThatNameNoCommand) {
    // Placement 0 on the map's corner (mode 1, x -1440, z 1440); entry A 0, entry B 0xFFF0.
    const SelftestReport placed = files_group_run(170, {1, 0, 0xFA, 0x60, 0x05, 0xA0});
    const SelftestReport entries = files_group_run(296, {0, 0, 0xFF, 0xF0});
    for (const SelftestReport* report : {&placed, &entries}) {
        ASSERT_TRUE(report->groups.count("files")) << describe(*report);
        EXPECT_EQ(report->groups.at("files").failures, 0) << describe(*report);
        EXPECT_NE(report->runs.back().out.find(" 0 violation(s)"), std::string::npos) << describe(*report);
    }
}

// A movie whose header misstates its sound: the figures come from its frames, so the
// header is held to them and not to itself.
TEST_F(SelftestProgram, AMovieHeaderThatMisstatesItsMovieFails) {
    GcmContent content = test_disc();
    const auto movie = std::find_if(content.files.begin(), content.files.end(),
                                    [](const GcmFile& file) { return file.path == "Movie/qza_opmv.thp"; });
    ASSERT_NE(movie, content.files.end());
    // The audio info's sample count: after the 20-byte component table at 0x30 and the 8-byte video info.
    constexpr size_t kSamplesAt = 0x30 + 20 + 8 + 8;
    ++movie->data[kSamplesAt + 3];
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"thp"});
    options.env_set["PORT_SKIP_THP_PLAYER_TEST"] = "1";
    const SelftestReport report = run_selftest(write_disc(content), data_dir(), options);
    ASSERT_TRUE(report.groups.count("thp")) << describe(report);
    const test_support::SelftestGroupResult& group = report.groups.at("thp");
    ASSERT_EQ(group.failed_checks.size(), 1u) << describe(report);
    EXPECT_EQ(group.failed_checks[0].rfind("[selftest] FAIL: THP audio info: 2 channels, 32,000 Hz, ", 0), 0u)
        << group.failed_checks[0];
}

// PORT_SKIP_THP_PLAYER_TEST=1 leaves the movie player's checks out of the group, and
// 0 keeps them as an unset switch does.
TEST_F(SelftestProgram, OnlyTheSkipSwitchAtOneLeavesTheMoviePlayersChecksOut) {
    const struct {
        const char* value;
        bool player_checked;
    } cases[] = {{"0", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("PORT_SKIP_THP_PLAYER_TEST=") + c.value);
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"thp"});
        options.env_set["PORT_SKIP_THP_PLAYER_TEST"] = c.value;
        const SelftestReport report = run_selftest(write_disc(test_disc()), data_dir(), options);
        ASSERT_TRUE(report.groups.count("thp")) << describe(report);
        EXPECT_EQ(report.groups.at("thp").failures, 0) << describe(report);
        EXPECT_EQ(report.runs.back().out.find("[selftest] PASS: THP player: ") != std::string::npos, c.player_checked)
            << describe(report);
    }
}

// A mod in the program's own mods folder that would break a01.lsc: the self test
// starts from the disc's data whatever that folder holds.
TEST_F(SelftestProgram, TheRunLeavesTheModsFolderUnread) {
    GcmContent content = test_disc();
    const auto script = std::find_if(content.files.begin(), content.files.end(),
                                     [](const GcmFile& file) { return file.path == "a01.lsc"; });
    ASSERT_NE(script, content.files.end());
    std::vector<uint8_t> broken = script->data;
    broken[304 + 16 * 20] = 0x33;
    const std::filesystem::path mod = std::filesystem::path(data_dir()) / "mods" / "broken" / "files";
    std::filesystem::create_directories(mod);
    test_support::write_text_file((mod / "a01.lsc").string(), std::string(broken.begin(), broken.end()));
    const SelftestReport report = files_group_run(0, {});
    ASSERT_TRUE(report.groups.count("files")) << describe(report);
    EXPECT_NE(report.runs.back().out.find("[mods] self test run: the mods folder is not read\n"), std::string::npos)
        << describe(report);
    EXPECT_EQ(report.groups.at("files").failures, 0) << describe(report);
    EXPECT_EQ(report.exit_code, 0);
}

// A disc piece of stage 0 that the game's model setup refuses (its archive has no
// scene_data root): the new stage that names it loads without it, and the loader
// check, which holds the scene to all three of its pieces, says so.
TEST_F(SelftestProgram, AStagePieceTheGameCannotSetUpFailsTheStagesLoaderCheck) {
    GcmContent content = test_disc();
    const auto scenery = std::find_if(content.files.begin(), content.files.end(),
                                      [](const GcmFile& file) { return file.path == "Model/LOCAL00.MRG"; });
    ASSERT_NE(scenery, content.files.end());
    uint32_t offsets[21];
    ASSERT_EQ(testdisc::build_stage_scenery(offsets), scenery->data);
    const std::string root = "scene_data";
    const auto piece = scenery->data.begin() + offsets[9], piece_end = scenery->data.begin() + offsets[10];
    const auto name = std::search(piece, piece_end, root.begin(), root.end());
    ASSERT_NE(name, piece_end);
    name[root.size() - 1] = 'X';
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"stages"});
    const SelftestReport report = run_selftest(write_disc(content), data_dir(), options);
    ASSERT_TRUE(report.groups.count("stages")) << describe(report);
    const std::vector<std::string>& failed = report.groups.at("stages").failed_checks;
    EXPECT_NE(std::find(failed.begin(), failed.end(),
                        "[selftest] FAIL: loader: model_scene_load_done parses exactly the three pieces: the mod's "
                        "archive into slot 0x14 and the disc's pieces 9 and 19 of stage 0 into 0x1D and 0x27"),
              failed.end())
        << describe(report);
    EXPECT_EQ(report.exit_code, 1);
}

// Without monster models 24 and 30 mod "a" has no third group and mod "mons" no
// props: the props group fails the checks that need them instead of leaving them out.
TEST_F(SelftestProgram, MonsterModelsTheDiscLacksFailThePropsChecksThatNeedThem) {
    GcmContent content = test_disc();
    const auto archive = std::find_if(content.files.begin(), content.files.end(),
                                      [](const GcmFile& file) { return file.path == testdisc::kMonsterArchivePath; });
    ASSERT_NE(archive, content.files.end());
    for (const int member : {24, 30}) archive->pieces[static_cast<size_t>(member)].bytes.clear();
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"props"});
    const SelftestReport report = run_selftest(write_disc(content), data_dir(), options);
    ASSERT_TRUE(report.groups.count("props")) << describe(report);
    const test_support::SelftestGroupResult& props = report.groups.at("props");
    EXPECT_TRUE(props.ended) << describe(report);
    EXPECT_TRUE(props.skipped_checks.empty()) << testing::PrintToString(props.skipped_checks);
    for (const char* check :
         {"[selftest] FAIL: install: arena 6's three groups take free placements, the first free one first",
          "[selftest] FAIL: loader: two copies of a skinned monster: each copy's skin binds its own joints",
          "[selftest] FAIL: limits: past 16 monster props on a place, each extra monster is left out with a line (0 "
          "of 18)"})
        EXPECT_NE(std::find(props.failed_checks.begin(), props.failed_checks.end(), check), props.failed_checks.end())
            << check << "\n" << testing::PrintToString(props.failed_checks);
    EXPECT_EQ(report.exit_code, 1);
}

// A disc whose map025 grid is a byte short cannot give the arena group's synthetic
// mods: the mods sub-step is its one failure line, and the pair's checks, part of
// it, are not run either.
TEST_F(SelftestProgram, WithoutTheDiscsFixturesTheArenaModsStepIsOneFailureAndNothingElse) {
    GcmContent content = test_disc();
    const auto grid = std::find_if(content.files.begin(), content.files.end(),
                                   [](const GcmFile& file) { return file.path == "map025_map_025.dat"; });
    ASSERT_NE(grid, content.files.end());
    grid->data.pop_back();
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"arena"});
    const SelftestReport report = run_selftest(write_disc(content), data_dir(), options);
    ASSERT_TRUE(report.groups.count("arena")) << describe(report);
    const test_support::SelftestGroupResult& arena = report.groups.at("arena");
    EXPECT_TRUE(arena.ended) << describe(report);
    const std::vector<std::string>& failed = arena.failed_checks;
    EXPECT_NE(std::find(failed.begin(), failed.end(),
                        "[selftest] FAIL: arena mods: the disc's tables and files for the synthetic mods"),
              failed.end())
        << testing::PrintToString(failed);
    const std::string& out = report.runs.back().out;
    for (const char* later : {"pair: ", "new stage: ", "install: ", "retail values: "})
        EXPECT_EQ(out.find(later), std::string::npos) << later << "\n" << describe(report);
}

TEST_F(SelftestProgram, AGroupThatEndsTheRunIsAFailureAndTheOthersStillRun) {
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_FATAL"] = "tables";
    // A group before the fatal one and two after it stand for the rest, which only cost time here.
    options.env_set["PORT_SELFTEST_SKIP"] =
        test_support::selftest_skip_all_but({"dvd_queue", "tables", "lights", "audio"});
    const SelftestReport report = run_selftest(write_disc(test_disc()), data_dir(), options);
    ASSERT_EQ(report.runs.size(), 2u) << describe(report);
    EXPECT_EQ(report.runs[0].exit_code, 3);
    const test_support::SelftestGroupResult& tables = report.groups.at("tables");
    EXPECT_TRUE(tables.crashed);
    ASSERT_EQ(tables.crash_reports.size(), 1u);
    EXPECT_NE(test_support::read_text_file(tables.crash_reports[0]).find("PORT_SELFTEST_FATAL"), std::string::npos);
    // The groups after it ran in the second run.
    EXPECT_EQ(report.order, kGroups);
    EXPECT_TRUE(report.groups.at("audio").ended);
    EXPECT_EQ(report.groups.at("audio").failures, 0);
    EXPECT_NE(report.runs[1].out.find("[selftest] group tables: not run: left out by PORT_SELFTEST_SKIP"),
              std::string::npos);
}

TEST_F(SelftestProgram, JointDumpsAreWrittenForTheMonstersAskedFor) {
    // Member 0 of the monster archive is a model of four joints with animations of 10 and 20 frames.
    GcmContent content = test_disc();
    const auto archive = std::find_if(content.files.begin(), content.files.end(),
                                      [](const GcmFile& file) { return file.path == testdisc::kMonsterArchivePath; });
    ASSERT_NE(archive, content.files.end());
    archive->pieces.front().bytes = model_scene_archive(10.0f, 2);
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    const std::string folder = dir_.file("dumps");
    std::filesystem::create_directories(folder);
    options.env_set["PORT_DUMP_JOINTS"] = "0, 250";  // monster 250 has no model number
    options.env_set["PORT_DUMP_JOINTS_DIR"] = folder;
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"joints"});
    const SelftestReport report = run_selftest(write_disc(content), data_dir(), options);
    const std::string& out = report.runs.back().out;
    EXPECT_NE(out.find("[joints] member 0: 4 joints, 33 records -> " + folder + "/joints_monster_000.bin"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[joints] member 250: not loaded"), std::string::npos) << out;
    const std::string bin = test_support::read_text_file(folder + "/joints_monster_000.bin");
    EXPECT_EQ(bin.size(), 16u + 33u * (8u + 4u * 48u));
    EXPECT_EQ(bin.substr(0, 4), "QZJ1");
    const std::string text = test_support::read_text_file(folder + "/joints_monster_000.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    EXPECT_FALSE(std::filesystem::exists(folder + "/joints_monster_250.bin"));
}

// The groups that build mod sets let go of each one they resolve: a group ends with as
// many sets in memory as there were before it (the mods trace counts them at every
// install; a run starts with none).
TEST_F(SelftestProgram, TheModGroupsFreeEverySetTheyResolve) {
    const std::vector<std::string> groups = {"mods",     "moddata",    "monsters", "new_missions", "nmpolish", "stages",
                                             "arena",    "new_arenas", "props",    "vground",      "effect_skins"};
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but(groups);
    options.env_set["PORT_TRACE_MODS"] = "1";
    const SelftestReport report = run_selftest(write_disc(test_disc()), data_dir(), options);
    ASSERT_FALSE(report.runs.empty());
    const test_support::Pattern installed(R"(^\[mods\] (?:installed|shut down); (\d+) mod set\(s\) in memory$)");
    const test_support::Pattern ended(R"(^\[selftest\] group (\w+): \d+ failure\(s\)$)");
    std::map<std::string, std::pair<int, int>> before_after;
    int alive = 0;
    for (const std::string& line : test_support::lines_of(report.runs.back().out)) {
        test_support::Match m;
        if (installed.full_match(line, m)) {
            alive = std::stoi(m[1]);
        } else if (line.rfind("[selftest] group ", 0) == 0 && line.find(':') == std::string::npos) {
            before_after[line.substr(17)].first = alive;
        } else if (ended.full_match(line, m)) {
            before_after[m[1]].second = alive;
        }
    }
    for (const std::string& name : groups) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(report.groups.count(name)) << describe(report);
        EXPECT_EQ(report.groups.at(name).failures, 0);
        EXPECT_EQ(before_after[name].second, before_after[name].first);
    }
}

// The win-now survey reads the disc's mission scripts as the game does, through its
// request queue, and counts one of another length as loaded as well: with bytes
// appended to a01.lsc it surveys as many mission maps as without, a01's among them.
TEST_F(SelftestProgram, TheWinSurveyTakesAMissionScriptOfAnyLength) {
    const test_support::Pattern line(
        R"(\[selftest\] win now: \d+ of (\d+) mission maps have a win block the cheat can call; none in:([^\n]*)\n)");
    std::vector<std::string> maps;
    for (const size_t extra : {size_t{0}, size_t{32}}) {
        SCOPED_TRACE(extra);
        GcmContent content = test_disc();
        const auto script = std::find_if(content.files.begin(), content.files.end(),
                                         [](const GcmFile& file) { return file.path == "a01.lsc"; });
        ASSERT_NE(script, content.files.end());
        script->data.resize(script->data.size() + extra, 0);
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"cheats_v2"});
        const SelftestReport report = run_selftest(write_disc(content), data_dir(), options);
        ASSERT_FALSE(report.runs.empty());
        test_support::Match m;
        ASSERT_TRUE(line.search(report.runs.back().out, m)) << describe(report);
        EXPECT_NE(m[1], "0");
        EXPECT_NE((m[2] + " ").find(" a01.lsc "), std::string::npos) << m[2];
        maps.push_back(m[1]);
    }
    EXPECT_EQ(maps.front(), maps.back());
}

// The cheats groups report their checks in the order they run them: a check that
// moves, or that runs on another game than the one before it, shows here.
TEST_F(SelftestProgram, TheCheatsGroupsReportTheirChecksInTheirOrder) {
    const std::vector<std::vector<const char*>> runs = {
        {"invincible: points a skill takes from my own monsters as well", "invincible: no loss and gains pass through",
         "invincible: a hit on an enemy monster is not touched",
         "a BattleMonster that is not in the battle state is not touched"},
        // The gifts, then every monster given on the same game, then both as text commands.
        {"give: the roster record is exactly what the script's gift (roster_init_from_def) builds",
         "give: in no team, no skill card equipped",
         "give: a monster the player has is refused and left as it was (the game's gift would reset it)",
         "give: refused in a battle", "give all: every monster the player did not have was given, on the map",
         "give all: a monster the player had keeps its level", "roster list: every name decodes from the text bank",
         "script: give_monster:ID:20", "script: give_all:3",
         "unlock: the story's marshals are listed, the first unlocked and named"},
    };
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"cheats", "cheats_v2"});
    const SelftestReport report = run_selftest(write_disc(test_disc()), data_dir(), options);
    ASSERT_FALSE(report.runs.empty());
    const std::string& out = report.runs.back().out;
    for (const auto& run : runs) {
        size_t at = 0;
        for (const char* text : run) {
            const size_t found = out.find(std::string("[selftest] PASS: ") + text + "\n", at);
            EXPECT_NE(found, std::string::npos)
                << "not after the check before it: " << text << "\n" << describe(report);
            if (found != std::string::npos) at = found;
        }
    }
    EXPECT_EQ(report.exit_code, 0) << describe(report);
}

// The driver's reading of a report: a group that never printed its count crashed.
TEST(SelftestSkipList, NamesAreWholeItemsSeparatedByBlanksOrCommas) {
    EXPECT_TRUE(selftest_listed("files", "files"));
    EXPECT_TRUE(selftest_listed(" card, files ,audio", "files"));
    EXPECT_FALSE(selftest_listed("files_x,card", "files"));
    EXPECT_FALSE(selftest_listed("file", "files"));
    EXPECT_FALSE(selftest_listed("", "files"));
    EXPECT_FALSE(selftest_listed(nullptr, "files"));
}

TEST(SelftestOutput, GroupsCountsAndReasonsAreReadLineByLine) {
    SelftestReport report;
    test_support::parse_selftest_output(
        "[selftest] group a\n[selftest] PASS: fine\n[selftest] FAIL: broken\n[selftest] PASS replay: labelled\n"
        "[selftest] PASSED: no verdict\n[selftest]   PASS: a detail\n[selftest] group a: 1 failure(s)\n"
        "[selftest] group b\n[selftest] group b: not run: no window here\n[selftest] group b: 0 failure(s)\n"
        "[selftest] group c\n[selftest] FAIL: half way\n",
        report);
    EXPECT_EQ(report.order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(report.groups["a"].failures, 1);
    EXPECT_EQ(report.groups["a"].passes, 2);
    EXPECT_EQ(report.groups["b"].passes, 0);
    EXPECT_EQ(report.groups["a"].failed_checks, std::vector<std::string>{"[selftest] FAIL: broken"});
    EXPECT_EQ(report.groups["b"].not_run_reason, "no window here");
    EXPECT_TRUE(report.groups["c"].started);
    EXPECT_FALSE(report.groups["c"].ended);
}

}  // namespace
