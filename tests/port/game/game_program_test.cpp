// The real program on the synthetic test disc: start-up, the scene machine stepping
// through the title's start and the debug-menu boot, and the debug menu on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

class GameProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        args.insert(args.begin(), {"--disc", dir_.file("qz.iso")});
        options.timeout_seconds = 120;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    // The scene and the scene change's countdown of each status line, in order.
    static std::vector<std::pair<int, int>> scenes(const std::string& out) {
        std::vector<std::pair<int, int>> result;
        const test_support::Pattern status(
            R"(\[port\] frame \d+  scene (-?\d+) \(stack \d+\).*  fade (\d+)/[0-9A-F]{2} started [01]  )");
        for (const test_support::Match& found : status.find_all(out))
            result.emplace_back(std::stoi(found[1]), std::stoi(found[2]));
        return result;
    }
};
TALVOR_PROGRAM_SUITE(GameProgram);

TEST_F(GameProgram, StartsInTheTitleAndFinishesItsFirstChange) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [](const ProgramResult& so_far) {
        const std::vector<std::pair<int, int>> seen = scenes(so_far.out);
        return !seen.empty() && seen.back().second == 0;
    };
    ProgramResult r = run({"--log-every", "10"}, options);
    ASSERT_TRUE(r.ready) << "the first change never finished:\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[port] game_init\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[port] game_init done: scene 8, entering the frame loop\n"), std::string::npos) << r.out;
    const std::vector<std::pair<int, int>> seen = scenes(r.out);
    for (const auto& [scene, phase] : seen) EXPECT_EQ(scene, 8) << r.out;
    // The first change waits for frame 60 and the title's loads, then the fade-in runs.
    EXPECT_EQ(seen.front().second, 2) << r.out;
    EXPECT_NE(r.out.find(" started 0  "), std::string::npos) << "the first change has not completed" << r.out;
}

TEST_F(GameProgram, TheDebugMenuBootReachesScene255) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [](const ProgramResult& so_far) {
        const std::vector<std::pair<int, int>> seen = scenes(so_far.out);
        return !seen.empty() && seen.back().first == -1;
    };
    ProgramResult r = run({"--log-every", "30", "--debug-menu"}, options);
    ASSERT_TRUE(r.ready) << "no status line in scene -1:\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[port] game_init done: scene -1, entering the frame loop\n"), std::string::npos) << r.out;
}

// The whole X screen's pixel at a point of the program's 640 x 480 window, given
// as fractions of the window's size.
const test_support::Rgb& window_pixel(const test_support::Screen& screen, double x, double y) {
    return screen.at(static_cast<uint32_t>(x * 640), static_cast<uint32_t>(y * 480));
}

// The game's clear colour and its prims reach the screen: --debug-clear's blue behind
// --debug-prims' rectangles (one blended over another), once the fade-in is over.
TEST_F(GameProgram, TheDebugClearColourAndTheDebugPrimsAreOnScreen) {
    struct Point {
        double x, y;
        test_support::Rgb colour;
    };
    static const Point kPoints[] = {
        {0.01, 0.01, {0x00, 0x28, 0x70}},  // the clear colour
        {0.50, 0.80, {0x00, 0x28, 0x70}},
        {0.15, 0.15, {255, 96, 96}},       // the red rectangle
        {0.25, 0.30, {175, 176, 96}},      // green blended over red
        {0.65, 0.20, {96, 192, 255}},
        {0.85, 0.45, {255, 255, 96}},
    };
    std::string why = "the screen was not read";
    ProgramOptions options;
    // Unpaced: the picture holds still once the fade-in is over.
    options.env_set["PORT_TURBO"] = "1";
    options.ready = [&](const ProgramResult&) {
        test_support::Screen screen;
        if (!read_screen(&screen) || screen.width < 640 || screen.height < 480) return false;
        why.clear();
        for (const Point& p : kPoints) {
            const test_support::Rgb& got = window_pixel(screen, p.x, p.y);
            if (!test_support::near(got, p.colour, 4))
                why += std::to_string(p.x) + "," + std::to_string(p.y) + ": " + std::to_string(got.r) + " " +
                       std::to_string(got.g) + " " + std::to_string(got.b) + "\n";
        }
        return why.empty();
    };
    std::vector<std::string> args = {"--log-every", "0", "--debug-clear", "--debug-prims", "--window-pos", "0,0"};
    // The title's black lifts off the clear colour from near frame 750 on this disc, so
    // only the frames from 700 on are drawn in full: the title's ticks before them, which
    // the screen may show but no check waits for, are fast-forwarded.
    test_support::fast_forward_until(700, args);
    ProgramResult r = run(args, options);
    EXPECT_TRUE(r.ready) << why << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// The debug menu's screen layout, in a 1280 x 960 window at the X screen's corner.
constexpr int kScreenScale = 2;
constexpr int kMenuRowHeight = 24;
constexpr int kDarkLevel = 32;  // a pixel with no ink a texel around

// Compares the labels of the debug menu's rows 1 to 15 (row 0 has the cursor's
// bar behind it) with the test disc's font, pixel by pixel. False with the first
// differences in `why`.
bool menu_labels_match(const test_support::Screen& screen, std::string* why) {
    test_support::TextCheck check;
    for (int row = 1; row < 16; ++row)
        test_support::check_half_width_text(screen, kScreenScale, 0, kMenuRowHeight * (row + 1),
                                            testdisc::kDebugMenuLabels[row], kDarkLevel, &check);
    *why = check.summary();
    return check.passed();
}

// The debug menu as a player sees it on the test disc: every row's label in the
// typeface the disc's font was drawn from, as readable as its glyphs.
TEST_F(GameProgram, TheDebugMenuShowsItsLabelsInTheDiscsFont) {
    ProgramOptions options;
    std::string why = "the screen was not read";
    options.ready = [&](const ProgramResult&) {
        test_support::Screen screen;
        return read_screen(&screen) && menu_labels_match(screen, &why);
    };
    std::vector<std::string> args = {"--debug-menu", "--log-every", "0", "--window", "1280x960", "--window-pos", "0,0"};
    // The menu fades in after frame 60 and its labels are looked at from then on: the
    // black frames before it, the game's ticks all the same, are fast-forwarded.
    test_support::fast_forward_until(60, args);
    ProgramResult r = run(args, options);
    EXPECT_TRUE(r.ready) << why << "\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
