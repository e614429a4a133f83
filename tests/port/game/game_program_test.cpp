// The real program on the synthetic test disc: start-up, the scene machine stepping
// through the title's start and the debug-menu boot.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"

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
        options.timeout_seconds = 90;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    // The scene and the scene change's countdown of each status line, in order.
    static std::vector<std::pair<int, int>> scenes(const std::string& out) {
        std::vector<std::pair<int, int>> result;
        const std::regex status(R"(\[port\] frame \d+  scene (-?\d+) \(stack \d+\).*  fade (\d+)/[0-9A-F]{2} started [01]  )");
        for (std::sregex_iterator it(out.begin(), out.end(), status), end; it != end; ++it)
            result.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
        return result;
    }
};

TEST_F(GameProgram, StartsInTheTitleAndFinishesItsFirstChange) {
    ProgramResult r = run({"--frames", "120", "--log-every", "10"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("[port] game_init\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[port] game_init done: scene 8, entering the frame loop\n"), std::string::npos) << r.out;
    const std::vector<std::pair<int, int>> seen = scenes(r.out);
    ASSERT_EQ(seen.size(), 12u) << r.out;
    for (const auto& [scene, phase] : seen) EXPECT_EQ(scene, 8) << r.out;
    // The first change waits for frame 60 and the title's loads, then the fade-in runs.
    EXPECT_EQ(seen.front().second, 2) << r.out;
    EXPECT_EQ(seen.back().second, 0) << r.out;
    EXPECT_NE(r.out.find(" started 0 "), std::string::npos) << "before the first change completes" << r.out;
    EXPECT_NE(r.out.find(" started 1 "), std::string::npos) << "after it" << r.out;
}

TEST_F(GameProgram, TheDebugMenuBootReachesScene255) {
    ProgramResult r = run({"--frames", "90", "--log-every", "30", "--debug-menu"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("[port] game_init done: scene -1, entering the frame loop\n"), std::string::npos) << r.out;
    const std::vector<std::pair<int, int>> seen = scenes(r.out);
    ASSERT_FALSE(seen.empty()) << r.out;
    EXPECT_EQ(seen.back().first, -1) << r.out;
}

// The game's clear colour and its prims reach the screen: --debug-clear's blue behind
// --debug-prims' rectangles (one blended over another), once the fade-in is over.
TEST_F(GameProgram, TheDebugClearColourAndTheDebugPrimsAreOnScreen) {
    ProgramOptions options;
    options.env_set.emplace("PORT_ALLOW_CPU_ADAPTER", "1");  // lavapipe, not the null device
    std::filesystem::create_directories(dir_.file("shots"));
    ProgramResult r = run({"--frames", "160", "--log-every", "0", "--debug-clear", "--debug-prims", "--shot-dir",
                           dir_.file("shots"), "--shot", "150"},
                          options);
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    test_support::Screen screen;
    ASSERT_TRUE(test_support::read_png(dir_.file("shots/frame_00150.png"), &screen)) << r.out;
    ASSERT_GT(screen.width, 0u);
    struct Point {
        double x, y;
        test_support::Rgb colour;
    };
    const Point points[] = {
        {0.01, 0.01, {0x00, 0x28, 0x70}},  // the clear colour
        {0.50, 0.80, {0x00, 0x28, 0x70}},
        {0.15, 0.15, {255, 96, 96}},       // the red rectangle
        {0.25, 0.30, {175, 176, 96}},      // green blended over red
        {0.65, 0.20, {96, 192, 255}},
        {0.85, 0.45, {255, 255, 96}},
    };
    for (const Point& p : points) {
        const test_support::Rgb& got =
            screen.at(static_cast<uint32_t>(p.x * screen.width), static_cast<uint32_t>(p.y * screen.height));
        EXPECT_TRUE(test_support::near(got, p.colour, 4))
            << p.x << "," << p.y << ": " << got.r << " " << got.g << " " << got.b;
    }
}

}  // namespace
