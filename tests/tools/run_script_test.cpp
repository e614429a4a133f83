// tools/run.sh on a machine without a display, run from a copy of the tools folder
// whose set-up and build steps do nothing and whose build/ holds this build's program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProgramOptions;
using test_support::ProgramResult;

constexpr const char* kShotsLine = "[run] the run's screenshots are in ";

TALVOR_PROGRAM_SUITE(RunScript);

// A game disc's run that nobody can watch ends by itself, and the screenshots it
// says it takes are there and show something: the test disc has no opening movie,
// so its title stays black until its start prompt fades in.
TEST(RunScript, AGameRunWithoutADisplayTakesItsScreenshotsAndEnds) {
    test_support::TempDir dir;
    const std::string root = dir.file("root");
    fs::create_directories(root + "/tools");
    fs::create_directories(root + "/build");
    fs::copy_file(fs::path(TALVOR_SOURCE_DIR) / "tools" / "run.sh", fs::path(root) / "tools" / "run.sh");
    for (const char* step : {"/tools/setup.sh", "/tools/build.sh"}) test_support::write_text_file(root + step, "exit 0\n");
    fs::create_symlink(test_support::talvor_qz_path(), root + "/build/talvor_qz");
    const std::string iso = dir.file("qz.iso");
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(iso, error)) << error;

    ProgramOptions options;
    options.env_unset = {"DISPLAY", "WAYLAND_DISPLAY", "TALVOR_DISC", "PORT_SETTINGS", "PORT_USER_DIR",
                         "PORT_CACHE_DIR", "PORT_CRASH_DIR", "PORT_MODS", "SDL_VIDEO_DRIVER"};
    options.env_set = {{"PORT_DATA_DIR", dir.file("data")},
                       {"PORT_NO_MESSAGE_BOX", "1"},
                       {"SDL_AUDIODRIVER", "dummy"}};
    options.timeout_seconds = 600;
    // The game's own picture, one pixel each: a quarter of the default window's cost.
    const ProgramResult r =
        test_support::run_program({"/bin/bash", root + "/tools/run.sh", "--disc", iso, "--window", "640x480"}, options);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[run] nobody can watch or play a run without a display: this one takes screenshots at game "
                         "frames 600, 1200 and 1800 and ends there (--shot, --frames or --seconds choose otherwise)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[port] frame limit reached (1810 frames)\n"), std::string::npos) << r.out;

    const size_t at = r.out.find(kShotsLine);
    ASSERT_NE(at, std::string::npos) << r.out;
    const size_t from = at + std::string(kShotsLine).size();
    const std::string shots = r.out.substr(from, r.out.find(":\n", from) - from);
    for (const char* name : {"frame_00600.png", "frame_01200.png", "frame_01800.png"}) {
        SCOPED_TRACE(name);
        test_support::Screen shot;
        ASSERT_TRUE(test_support::read_png(shots + "/" + name, &shot)) << r.out;
        EXPECT_EQ(shot.width, 640u);
        EXPECT_EQ(shot.height, 480u);
        const test_support::Rgb first = shot.pixels.front();
        EXPECT_TRUE(std::any_of(shot.pixels.begin(), shot.pixels.end(),
                                [&](const test_support::Rgb& p) { return !test_support::near(p, first, 0); }))
            << "all one colour";
    }
}

}  // namespace
