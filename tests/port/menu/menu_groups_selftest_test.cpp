// The card jumps, input, cheats, cheats v2 and mission-select groups of the self test, run in the real program
// on the test disc with a script for every mission.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"
#include "tools/testdisc/disc_missions.h"

namespace {

// Adds nothing of its own: the directory dir_ and data_dir() used below are inherited from
// ProgramTest. The separate class gives these tests their own suite name.
class MenuGroupsSelftest : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(MenuGroupsSelftest);

// One run of the program serves all five groups. Its report is judged twice: first by each group's
// end and failure count, then by a list of checks whose PASS lines must be in the output. The
// second step catches a check that no longer runs, which a failure count of zero would not show.
TEST_F(MenuGroupsSelftest, TheCardJumpsCheatsAndMissionSelectGroupsPass) {
    // Pairs of a file's name and its bytes, handed to write_disc as the extra files.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // The story index counts from 0 because it also indexes the tables of script counts and story
    // letters; mission numbers count from 1, so the last one is included with <=.
    for (int story = 0; story < 3; ++story)
        for (int number = 1; number <= testdisc::kMissionScriptCounts[story]; ++number) {
            // One letter, the number, ".lsc" and the closing null: 8 bytes for a two-digit number,
            // and even a ten-digit one fills the 16 exactly.
            char name[16];
            // The number is padded to two digits: with the letter a, mission 1 becomes a01.lsc and
            // mission 11 a11.lsc.
            std::snprintf(name, sizeof name, "%c%02d.lsc", testdisc::kMissionStoryLetters[story], number);
            // The script is built from the same story and number as its name, so the two cannot
            // drift apart.
            files.push_back({name, testdisc::build_mission_script(story, number)});
        }
    // The image has to be written before the run below, which is given the same path.
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    // The groups this test checks, and no other: the rest only cost time here.
    options.env_set["PORT_SELFTEST_SKIP"] =
        test_support::selftest_skip_all_but({"card_jumps", "input", "cheats", "cheats_v2", "missionsel"});
    test_support::SelftestReport report = test_support::run_selftest(dir_.file("qz.iso"), data_dir(), options);
    // A reference into the report, so the report must stay alive and its runs unchanged while out
    // is used. Only the last run's output is searched and shown with failures.
    const std::string& out = report.runs.back().out;
    // Asked before the lookup with [], which would otherwise add an empty entry for a missing
    // group and hide that it never ran.
    ASSERT_TRUE(report.groups.count("missionsel")) << out;
    const test_support::SelftestGroupResult& group = report.groups["missionsel"];
    // Checked apart from the failures: a group that broke off partway could still have counted
    // none.
    EXPECT_TRUE(group.ended) << out;
    EXPECT_EQ(group.failures, 0) << out;
    for (const char* name : {"card_jumps", "input", "cheats", "cheats_v2"}) {
        // A missing group ends the whole test here, while a group with failures lets the remaining
        // groups and checks be reported too.
        ASSERT_TRUE(report.groups.count(name)) << out;
        EXPECT_TRUE(report.groups[name].ended) << name << "\n" << out;
        EXPECT_EQ(report.groups[name].failures, 0) << name << "\n" << out;
    }
    // Each entry must match the program's text exactly, so rewording a check there means changing
    // it here. Neighbouring literals without a comma between them join into one entry, as the two
    // halves ending in "(entry 6, HP 400)" do; a comma lost between two checks would make one text
    // that is never found. The order of entries does not matter, since each search starts at the
    // beginning of the output.
    for (const char* check : {"card jumps, retail: End puts the cursor on the last entry (first row 0x37, row 3, column 2)",
                              "card jumps, 9,986: the position line says entry 1,505 of 9,986",
                              "card jumps, number: HP 450 in the highest-first order finds the first at or below it "
                              "(entry 6, HP 400)",
                              "card jumps, prompt: typing 5 2 shows \"Go to Level: 52_\"",
                              "card jumps, prompt: a pause of 1.5 s confirms it (level 12: entry 6)",
                              "card jumps: keys between two ticks are applied in order (Home, Page Down twice)",
                              "card jumps, retail: Z with the stick down pages 40 rows (the game's 4 and 36 more)",
                              "card jumps, 9,986: a mostly vertical push does not count as sideways",
                              "give: the roster record is exactly what the script's gift (roster_init_from_def) builds",
                              "cards: fill up to the cap of 512", "cards: all 61 card names decode",
                              "give all: every monster the player did not have was given, on the map",
                              "roster list: every roster monster, all owned now",
                              "roster list: every name decodes from the text bank",
                              "clock: ... to 08:31:00 and stops there (the condition held for one game minute)",
                              "clock: a 57 condition for day 1 does not stop the freeze on day 2",
                              "unlock: that monster stays in team 0 and the new team gets an empty place (no monster in "
                              "two teams)",
                              "win: the block of the condition that reaches \"end, won\" without a battle is called "
                              "(pc 140, return to 101), as map_script_call does",
                              "win: a flag set after the test does not change the walk",
                              "win: a flag the block sets before its test is followed",
                              "experience x4: a monster's gain (with the game's affinity bonus) is four times the plain "
                              "one",
                              "enemy damage x1/2: 21 points take 10 (rounded down)",
                              "cards: three asked, two places free: two given",
                              "give: a start monster in a team is the player's too and is refused",
                              "frame 5: A and UP together", "Enter = START",
                              "with Alt held the game does not see START", "Alt+Enter flips display.fullscreen",
                              "F11 flips it back",
                              "the note is taken once: the next entry clamped (port 1) gets Platform's",
                              "gold_set in the map scene sets GameData and the map's counter",
                              "the counters: 5 losses undone, 3 enemies defeated by a first hit",
                              "the roster list has the owned monsters (as many as the status says)",
                              "... and every derived stat is what the game computes from the roster now",
                              "... the current hit points stayed (the game's level-up does not heal either)",
                              "every owned monster's name decodes to printable ASCII from the game's text bank",
                              "the marshal list has the ten teams' marshals with names",
                              "... the stats stay within the game's cap of 9999", "a level above 99 asks for 99",
                              "... its stats grew by the game's own routine", "... a locked marshal is untouched",
                              "script: monsters:teams:50 raises the team's monsters and not the others",
                              "missionsel: all 53 missions build, with their unlocked required units deployed",
                              "missionsel: a11: every owned monster raised to the auto level",
                              "missionsel: switch turned off on the hero select: a saved value (Lumo cleared) is put "
                              "back"})
        // The whole line: a check's text is the statement itself, with nothing added at run time.
        EXPECT_NE(out.find(std::string("[selftest] PASS: ") + check + "\n"), std::string::npos) << check << "\n" << out;
}

}  // namespace
