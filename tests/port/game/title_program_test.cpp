// The title in the real program on the synthetic test disc: the program starts
// at the title, its intro answers Start, its menus answer A, and a new game's
// story choice hands over to the hub; the mode menu's two options are on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::presses;

std::vector<int> title_states(const std::string& err) {
    std::vector<int> states;
    const test_support::Pattern line(R"(\[title\] state \d+ -> (\d+))");
    for (const test_support::Match& found : line.find_all(err)) states.push_back(std::stoi(found[1]));
    return states;
}

bool reached_scene(const std::string& out, int scene) {
    return out.find("  scene " + std::to_string(scene) + " (stack") != std::string::npos;
}

class TitleProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The whole test disc: the title's opening stream is buffered at once from its stream pack.
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    }
    ProgramResult run(const std::string& script, ProgramOptions options, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--log-every", "30", "--input-script", script};
        args.insert(args.end(), more.begin(), more.end());
        options.env_set["PORT_TRACE_UI"] = "1";
        options.timeout_seconds = 180;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
};
TALVOR_PROGRAM_SUITE(TitleProgram);

// Start through the intro, then A through the main menu (new game), the mode
// menu (story), the card's preparation and the story menu: the hub follows. The
// disc's short opening movie plays first, to its last frame, which stops it.
TEST_F(TitleProgram, ANewGameReachesTheHub) {
    const std::string script = presses("START", 100, 1000, 30) + presses("A", 1030, 3000, 30);
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [](const ProgramResult& so_far) { return reached_scene(so_far.out, 5); };
    ProgramResult r = run(script.substr(0, script.size() - 1), options);
    ASSERT_TRUE(r.ready) << "the hub was never reached:\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("[title] enter "), std::string::npos) << r.err;
    EXPECT_TRUE(test_support::Pattern(R"(  scene 8 \(stack.*  movie player 1 frame -1 )").search(r.out))
        << "the opening movie did not play to its end at the title:\n" << r.out;
    const std::vector<int> states = title_states(r.err);
    // intro, main menu, mode menu, card preparation, story menu, the choice's three steps, the story's start
    const std::vector<int> path = {3, 4, 5, 9, 10, 14, 15, 16, 17, 18};
    std::vector<int> seen;
    for (int s : states)
        if (std::find(path.begin(), path.end(), s) != path.end()) seen.push_back(s);
    EXPECT_EQ(seen, path) << r.err;
}

// The mode menu on screen: each option's plate (the test disc's picture 11, solid
// red) 200 x 40 units behind its text, centred at rows 160 and 320 of the 640 x 480
// screen once the menu has slid in; nothing of them between the rows.
TEST_F(TitleProgram, TheModeMenuShowsItsTwoPlatesAtTheirRows) {
    struct Point {
        int x, y;
        bool plate;
    };
    // Inside a plate but beside its text (x 220..420, y row - 19.5 .. row + 20.5), and between the rows.
    static const Point kPoints[] = {{226, 146, true}, {414, 176, true}, {226, 306, true}, {414, 336, true},
                                    {226, 240, false}, {320, 240, false}, {414, 120, false}};
    const std::string script = presses("START", 100, 1000, 30) + "1030:A";
    std::string why = "the mode menu was never on screen";
    ProgramOptions options;
    // Unpaced: the menu stays on screen until the next press, which never comes.
    options.env_set["PORT_TURBO"] = "1";
    options.ready = [&](const ProgramResult& so_far) {
        const std::vector<int> states = title_states(so_far.err);
        if (states.empty() || states.back() != 5) return false;
        test_support::Screen screen;
        if (!read_screen(&screen) || screen.width < 640 || screen.height < 480) return false;
        why.clear();
        for (const Point& p : kPoints) {
            const test_support::Rgb& c = screen.at(p.x, p.y);
            const bool red = c.r > 200 && c.g < 60 && c.b < 60;
            if (red != p.plate)
                why += std::to_string(p.x) + "," + std::to_string(p.y) + ": " + std::to_string(c.r) + " " +
                       std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
        }
        return why.empty();
    };
    // The mode menu comes after the last press (frame 1030), so only the frames from 30
    // before it are drawn in full: the intro and the main menu before them are the game's
    // ticks, which fast forward runs all the same (the opening movie plays at its own pace).
    std::vector<std::string> more = {"--window-pos", "0,0"};
    test_support::fast_forward_until(1000, more);
    ProgramResult r = run(script, options, more);
    EXPECT_TRUE(r.ready) << why << "\n" << r.out << r.err;
}

// A disc whose stream pack lacks the opening's stream: the title waits a bounded
// time for it, says so, and goes on to the intro and its prompt.
TEST_F(TitleProgram, AnOpeningStreamThatNeverLoadsDoesNotHoldTheTitle) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);  // the wait is counted in frames
    options.ready = [](const ProgramResult& so_far) {
        const std::vector<int> states = title_states(so_far.err);
        return std::find(states.begin(), states.end(), 4) != states.end();
    };
    ProgramResult r = run(presses("START", 100, 2000, 30), options);
    ASSERT_TRUE(r.ready) << "the main menu was never reached:\n" << r.err;
    EXPECT_NE(r.err.find("[title] the opening's stream did not load; the opening is skipped\n"), std::string::npos)
        << r.err;
}

}  // namespace
