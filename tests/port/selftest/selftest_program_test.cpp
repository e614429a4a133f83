// talvor_qz --selftest on the synthetic test disc: every group of the run passes or
// says why it cannot run here, and a damaged fixture turns the run red with the
// name of the group that found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "port/src/selftest/selftest_runner.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"
#include "tools/testdisc/test_disc.h"

namespace {

using namespace platform::dvd::disc_image;
using test_support::run_selftest;
using test_support::SelftestReport;

// Every group the run must list, in the run's order.
const std::vector<std::string> kGroups = {
    "dvd_queue", "effect_runner", "gxstate_layout", "effect_modules", "tpl_asset", "models", "joints",
    "files",     "thp",           "tables",         "lights",         "game_div",  "battle_bits", "mods",
    "moddata",   "doldata",       "monsters",       "new_missions",   "nmpolish",  "stages",    "arena",
    "new_arenas", "props",        "vground",        "engage",         "routes",    "effect_skins", "layout",
    "framegen",
    "flight",    "crash",         "disc",           "card",           "depth_copy", "audio",     "card_jumps",
    "input",     "mouse",         "settings_keys",  "fast_forward",   "cheats",     "cheats_v2", "missionsel",
    "manifest",  "versus",        "replay",         "net",            "vs_online",  "upnp",
};

class SelftestProgram : public test_support::ProgramTest {
protected:
    std::string write_disc(GcmContent content) {
        std::vector<uint8_t> image;
        std::string error;
        const std::string path = dir_.file("qz.iso");
        EXPECT_TRUE(write_gcm(content, image, error)) << error;
        EXPECT_TRUE(write_image_file(path, image, error)) << error;
        return path;
    }
    static GcmContent test_disc() { return testdisc::test_disc_content(testdisc::build_main_dol()); }

    static std::string describe(const SelftestReport& report) {
        std::string text;
        for (const auto& run : report.runs) text += run.out + run.err + "\n----\n";
        return text;
    }
};

TEST_F(SelftestProgram, EveryGroupPassesOrSaysWhyItDidNotRun) {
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
                             "[selftest] PASS: versus: the fusion toggle lets them in"})
        EXPECT_NE(report.runs.back().out.find(line), std::string::npos) << line << "\n" << describe(report);
    EXPECT_EQ(report.total_line, "[selftest] 0 failure(s)") << describe(report);
    EXPECT_EQ(report.exit_code, 0) << describe(report);
    // The run writes no settings file at its end.
    EXPECT_FALSE(std::filesystem::exists(data_dir() + "/talvor_qz.ini"));
}

TEST_F(SelftestProgram, ADamagedFixtureTurnsTheRunRedWithTheGroupsName) {
    // a01.lsc with a command of kind 0x33, which no interpreter knows.
    GcmContent content = test_disc();
    const auto script = std::find_if(content.files.begin(), content.files.end(),
                                     [](const GcmFile& file) { return file.path == "a01.lsc"; });
    ASSERT_NE(script, content.files.end());
    script->data[304 + 16 * 20] = 0x33;
    const SelftestReport report = run_selftest(write_disc(content), data_dir());
    ASSERT_TRUE(report.groups.count("files")) << describe(report);
    const test_support::SelftestGroupResult& group = report.groups.at("files");
    EXPECT_EQ(group.failures, 1) << describe(report);
    EXPECT_EQ(
        group.failed_checks,
        std::vector<std::string>{"[selftest] FAIL: mission scripts: every message id, jump target, unit/base/flag "
                                 "index and kind/opcode is valid after conversion"});
    EXPECT_NE(report.runs.back().out.find("[files] a01.lsc command 20: kind 0x33 is not a command"), std::string::npos);
    EXPECT_EQ(report.total_line, "[selftest] 1 failure(s)");
    EXPECT_EQ(report.exit_code, 1);
}

TEST_F(SelftestProgram, AGroupThatEndsTheRunIsAFailureAndTheOthersStillRun) {
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_FATAL"] = "tables";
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
    std::vector<uint8_t> member = model_scene_archive(10.0f, 2);
    member.resize(kModelWindowBytes);
    content.files.push_back({"Model/MONSTER.MRG", member});
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    const std::string folder = dir_.file("dumps");
    std::filesystem::create_directories(folder);
    options.env_set["PORT_DUMP_JOINTS"] = "0, 250";  // monster 250 has no model number
    options.env_set["PORT_DUMP_JOINTS_DIR"] = folder;
    options.env_set["PORT_SELFTEST_SKIP"] = "tpl_asset,files,tables,lights,layout,disc,card,depth_copy,audio";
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
        "[selftest] group a\n[selftest] PASS: fine\n[selftest] FAIL: broken\n[selftest] group a: 1 failure(s)\n"
        "[selftest] group b\n[selftest] group b: not run: no window here\n[selftest] group b: 0 failure(s)\n"
        "[selftest] group c\n[selftest] FAIL: half way\n",
        report);
    EXPECT_EQ(report.order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(report.groups["a"].failures, 1);
    EXPECT_EQ(report.groups["a"].failed_checks, std::vector<std::string>{"[selftest] FAIL: broken"});
    EXPECT_EQ(report.groups["b"].not_run_reason, "no window here");
    EXPECT_TRUE(report.groups["c"].started);
    EXPECT_FALSE(report.groups["c"].ended);
}

}  // namespace
