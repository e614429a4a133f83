// A battle in the real program: the debug menu sets up the armies (row 4, A) and
// pushes the battle (row 3, A) on the test disc; the side whose turn comes first
// tries to escape (L) until a side gives up or nobody has energy left, and the
// battle counts its results up on the result screen (checked on the screen at its
// windows) and returns to the debug menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/battle_result_screen.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

class BattleProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(BattleProgram);

constexpr int kScale = 1;  // the 640 x 480 screen in a window of its size at the X screen's corner

TEST_F(BattleProgram, ABattleRunsToItsResultScreenAndReturns) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    std::string script = "120:DOWN/2,128:DOWN/2,136:DOWN/2,144:DOWN/2,160:A/2,180:UP/2,200:A/2";
    for (int frame = 360; frame <= 3000; frame += 10) script += "," + std::to_string(frame) + ":L/2";
    test_support::ProgramOptions options;
    options.timeout_seconds = 240;
    options.env_set["PORT_TRACE_BATTLE"] = "1";
    bool result_screen = false;
    bool returned = false;
    options.ready = [&](const test_support::ProgramResult& so_far) {
        if (so_far.out.find(" phase 0x82 ") == std::string::npos) return false;
        test_support::Screen screen;
        if (!read_screen(&screen)) return false;
        const bool shown = test_support::battle_result_screen_shown(screen, kScale);
        result_screen = result_screen || shown;
        // Then the battle leaves and its windows go with it.
        returned = result_screen && !shown && so_far.out.find(" phase 0x83 ") != std::string::npos;
        return returned;
    };
    std::vector<std::string> args = {"--disc",         dir_.file("qz.iso"), "--debug-menu",
                                     "--input-script", script,              "--window-pos", "0,0"};
    // The screen is looked at from the result phase on, near frame 500 of this run: only
    // the frames from a little before it are drawn in full, and the menu, the battle's
    // start and the escape, the game's ticks, are fast-forwarded.
    test_support::fast_forward_until(470, args);
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    EXPECT_TRUE(result_screen) << r.out;
    EXPECT_TRUE(returned) << r.out << r.err;
    EXPECT_NE(r.out.find(" phase 0x0A "), std::string::npos) << r.out;  // an escape was chosen
    EXPECT_NE(r.out.find(" phase 0x80 "), std::string::npos) << r.out;
}

}  // namespace
