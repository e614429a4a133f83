// The real program on the synthetic test disc: start-up, the scene machine stepping
// through the title's start and the debug-menu boot.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

class GameProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    ProgramResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--disc", dir_.file("qz.iso")});
        ProgramOptions options;
        options.timeout_seconds = 90;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    // The scene and change phase of each status line, in order.
    static std::vector<std::pair<int, int>> scenes(const std::string& out) {
        std::vector<std::pair<int, int>> result;
        const std::regex status(R"(\[port\] frame \d+  scene (-?\d+) \(stack \d+\).* change phase (\d))");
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
}

TEST_F(GameProgram, TheDebugMenuBootReachesScene255) {
    ProgramResult r = run({"--frames", "90", "--log-every", "30", "--debug-menu"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("[port] game_init done: scene -1, entering the frame loop\n"), std::string::npos) << r.out;
    const std::vector<std::pair<int, int>> seen = scenes(r.out);
    ASSERT_FALSE(seen.empty()) << r.out;
    EXPECT_EQ(seen.back().first, -1) << r.out;
}

}  // namespace
