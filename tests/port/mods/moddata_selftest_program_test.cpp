// The self test's moddata group run alone on the synthetic test disc: every check
// that does not need the retail main.dol runs and passes, and the ones that do say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"
#include "tools/testdisc/test_disc.h"

namespace {

// Every other group of the run (names the runner does not have are ignored).
const char* const kAllButModdata =
    "dvd_queue,effect_runner,gxstate_layout,effect_modules,tpl_asset,models,joints,files,thp,tables,lights,game_div,"
    "battle_bits,mods,doldata,monsters,new_missions,nmpolish,stages,arena,new_arenas,props,vground,engage,routes,"
    "effect_skins,layout,framegen,flight,crash,disc,card,depth_copy,pipeline_cache,shader_message,card_jumps,input,"
    "mouse,settings_keys,fast_forward,cheats,cheats_v2,missionsel,versus,manifest,net,vs_online,replay,upnp,audio";

// The checks of the TOML reader (36), member paths (37), table values (7), the text
// bank (35), round trip and fuzzer (2), data mods (23), record validation (29),
// event blocks (27) and events from main.dol (18), less the 6 that need the retail
// main.dol's own values and are skipped on any other disc:
//   events: the retail block
//   passes with 5,909 commands and 3 calls; all 52 retail scripts end within a few
//   hundred commands; two starts that decode the same bytes as different commands
//   (the damage lands inside a command only in the retail layout); a block cut short
//   (only the retail block's last script ends at its last bytes); events from the
//   disc: the retail ids; the extended block's 5,913 commands.
constexpr int kModdataPassFloor = 36 + 37 + 7 + 35 + 2 + 23 + 29 + 27 + 18 - 6;

const std::set<std::string> kRetailOnly = {
    "events: the retail block passes the check: 5,909 commands reached from the 52 starts, 3 calls",
    "events: all 52 retail scripts, run with the player's rules, end (the longest takes a few hundred commands)",
    "events: two starts that decode the same bytes as different commands are refused",
    "events: a block cut short (the last script loses its end) is refused",
    "events from the disc: the ids (1000/0 for story 1's opening, the god cards 9000/0..5) and the 3D pass's light "
    "ids",
    "events from the disc: the extended block passes the player's check (5,913 commands from 54 starts)",
    // The retail disc's floors, beside the checks that hold any disc to at least one
    // record and a listing line per script.
    "validation: more than 800 disc records are checked",
    "events: the listing has more than 5,000 lines",
};
constexpr char kRetailReason[] = ": needs the retail main.dol's own values; retail digest unknown in this build";

class ModdataSelftest : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(ModdataSelftest);

TEST_F(ModdataSelftest, EveryCheckRunsOnTheTestDiscBesideTheRetailOnesWhichSaySo) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set.emplace("PORT_SELFTEST_SKIP", kAllButModdata);
    const test_support::SelftestReport report = test_support::run_selftest(dir_.file("qz.iso"), data_dir(), options);
    ASSERT_FALSE(report.runs.empty());
    const std::string& out = report.runs.back().out;
    ASSERT_TRUE(report.groups.count("moddata")) << out;
    const test_support::SelftestGroupResult& group = report.groups.at("moddata");
    EXPECT_TRUE(group.ended) << out;
    EXPECT_EQ(group.failures, 0) << testing::PrintToString(group.failed_checks);

    int passes = 0;
    std::set<std::string> skipped;
    bool inside = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "[selftest] group moddata") inside = true;
        else if (line.rfind("[selftest] group moddata:", 0) == 0) inside = false;
        if (!inside) continue;
        if (line.rfind("[selftest] PASS: ", 0) == 0) ++passes;
        const std::string skip = "[selftest] SKIP: ";
        if (line.rfind(skip, 0) == 0) {
            const size_t reason = line.find(kRetailReason);
            EXPECT_NE(reason, std::string::npos) << line;
            skipped.insert(line.substr(skip.size(), reason - skip.size()));
        }
    }
    EXPECT_GE(passes, kModdataPassFloor) << out;
    EXPECT_EQ(skipped, kRetailOnly);
    EXPECT_NE(out.find("[selftest] moddata: 0 failure(s)"), std::string::npos);
    for (const char* line : {"[selftest] PASS: moddata install: with both mods disabled the tables are the originals "
                             "again\n",
                             "[selftest] PASS: table values: every member of all 187 monsters reads what the console "
                             "reads from the bytes of main.dol\n",
                             "[selftest] table values: 8632 members compared with main.dol\n",
                             "[selftest] PASS: table values: most monsters have no special-attack module (fx_module "
                             "0xFFF = none), as on the console\n",
                             "[selftest] PASS: table values: monster 0 has no module (0xFFF, was 0xFF byte-swapped) "
                             "and some ability is a +1200 attack bonus (was 45,060)\n",
                             "[selftest] PASS: text dump: after loading the dump every one of the 4,791 messages has "
                             "exactly its original glyph codes\n",
                             "[selftest] PASS: validation: a joint chain deeper than the converter follows is refused "
                             "(no stack overflow)\n",
                             "[selftest] PASS: events install: with the order reversed the other block wins\n",
                             "[selftest] PASS: events from the disc: installed, the player reads 53 scripts, their "
                             "offsets, ids and commands\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// A texture archive the disc lacks holds records the game cannot load: the walk over
// the disc's records counts them as refused, not as records of no archive.
TEST_F(ModdataSelftest, AnArchiveTheDiscLacksCountsAsRefused) {
    platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
    const auto base = std::find_if(content.files.begin(), content.files.end(),
                                   [](const auto& file) { return file.path == "Texture/BASE.MRG"; });
    ASSERT_NE(base, content.files.end());
    content.files.erase(base);
    std::string error;
    ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("qz.iso"), error)) << error;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set.emplace("PORT_SELFTEST_SKIP", kAllButModdata);
    const test_support::SelftestReport report = test_support::run_selftest(dir_.file("qz.iso"), data_dir(), options);
    ASSERT_FALSE(report.runs.empty());
    const std::string& out = report.runs.back().out;
    ASSERT_TRUE(report.groups.count("moddata")) << out;
    EXPECT_EQ(report.groups.at("moddata").failed_checks,
              std::vector<std::string>{"[selftest] FAIL: validation: every model and texture record of the disc "
                                       "passes (no false refusal)"});
    EXPECT_NE(out.find("[selftest] validation: could not read Texture/BASE.MRG record 0 (6208 bytes at 0x0)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" 18 refused, "), std::string::npos) << out;
}

}  // namespace
