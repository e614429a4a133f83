// The settings keys group of the self test, run in the real program on the test disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"

namespace {

// Prepares a disc and a settings file, runs the program's self test with only the settings_keys
// group left in, and checks the outcome twice: by the group's parsed result and by the text of the
// last run. The settings file has to be in the data folder before the program starts, because one
// of the expected checks depends on its card.dir line.
class SettingsKeysSelftest : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(SettingsKeysSelftest);

TEST_F(SettingsKeysSelftest, EveryCheckPasses) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    // A player's own card folder, which the group checks the card against.
    const std::string cards = dir_.file("cards");
    // Nothing has run in the data folder yet, so it is created here for the settings file to be
    // written into.
    std::filesystem::create_directories(data_dir());
    // Pointing card.dir at a folder of the test's own lets the group tell it from the default
    // folder.
    test_support::write_text_file(data_dir() + "/talvor_qz.ini", "card.dir = " + cards + "\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_SELFTEST_SKIP"] = test_support::selftest_skip_all_but({"settings_keys"});
    test_support::SelftestReport report = test_support::run_selftest(dir_.file("qz.iso"), data_dir(), options);
    ASSERT_TRUE(report.groups.count("settings_keys")) << report.runs.back().out;
    const test_support::SelftestGroupResult& group = report.groups["settings_keys"];
    // A group that stopped halfway could also count no failures, so its end is checked separately.
    EXPECT_TRUE(group.ended) << report.runs.back().out;
    EXPECT_EQ(group.failures, 0) << report.runs.back().out;
    // These texts must match the self test's own wording; a check that is renamed or no longer run
    // fails here even when the group counts no failures.
    for (const char* check : {"the menu key can be rebound by pressing it",
                              "the captured gamepad button is stored by its SDL name (north = 'y')",
                              "the shortcut sees the gamepad's Back button held",
                              "while a text field has the keyboard, Enter does not reach the game as START",
                              "and the menu key does not toggle while typing",
                              "and the game never sees A from it, opening or closing",
                              "and the game sees A from it, opening and closing",
                              "the restart-only switches are listed",
                              "the memory card is inside card.dir (not Platform's default folder)",
                              "a GameCube controller on port 0 takes the GameCube deadzones (0.15 for both sticks)",
                              "GameCube controller: a push of 0.14 is inside it",
                              "input.deadzone changes the ordinary pad only",
                              "Switch Online GameCube controller: a push of 0.16 passes the 0.15 deadzone"})
        EXPECT_NE(report.runs.back().out.find(std::string("[selftest] PASS: ") + check), std::string::npos)
            << check << "\n" << report.runs.back().out;
    // Only the start of the table's line is compared, up to its first separator; the values after
    // it are free to change.
    EXPECT_NE(report.runs.back().out.find("[selftest] deadzone table: 16 | "), std::string::npos);
    // An SDL without the GameCube gamepad type skips that check by its own text.
    const std::string type_check =
        "a virtual pad with the adapter's vendor 057E and product 0337 is SDL_GAMEPAD_TYPE_GAMECUBE";
    // One of the two lines must be there, so a check that printed nothing still fails. The SKIP
    // text is matched only up to "(needs an SDL", which leaves the rest of its reason open.
    EXPECT_TRUE(report.runs.back().out.find("[selftest] PASS: " + type_check) != std::string::npos ||
                report.runs.back().out.find("[selftest] SKIP: " + type_check + " (needs an SDL") != std::string::npos)
        << report.runs.back().out;
}

}  // namespace
