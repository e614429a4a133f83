// tools/run.sh on a machine without a display, run from a copy of the tools folder
// whose set-up and build steps do nothing and whose build/ holds this build's program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProgramOptions;
using test_support::ProgramResult;

// A game disc's run that nobody can watch ends by itself and says how, instead of
// running in the virtual X server until it is killed.
TEST(RunScript, AGameRunWithoutADisplayTakesItsScreenshotsAndEnds) {
    test_support::TempDir dir;
    const std::string root = dir.file("root");
    fs::create_directories(root + "/tools");
    fs::create_directories(root + "/build");
    fs::copy_file(fs::path(TALVOR_SOURCE_DIR) / "tools" / "run.sh", fs::path(root) / "tools" / "run.sh");
    for (const char* step : {"/tools/setup.sh", "/tools/build.sh"}) test_support::write_text_file(root + step, "exit 0\n");
    fs::create_symlink(test_support::talvor_qz_path(), root + "/build/talvor_qz");
    const std::string iso = dir.file("qz.iso");
    disc_test::write_disc(iso);

    ProgramOptions options;
    options.env_unset = {"DISPLAY", "WAYLAND_DISPLAY", "TALVOR_DISC", "PORT_SETTINGS", "PORT_USER_DIR",
                         "PORT_CACHE_DIR", "PORT_CRASH_DIR", "PORT_MODS", "SDL_VIDEO_DRIVER"};
    options.env_set = {{"PORT_DATA_DIR", dir.file("data")},
                       {"PORT_NO_MESSAGE_BOX", "1"},
                       {"SDL_AUDIODRIVER", "dummy"}};
    test_support::on_null_device(options);  // no pixels are checked: the Null device keeps the run short
    options.timeout_seconds = 120;
    const ProgramResult r = test_support::run_program({"/bin/bash", root + "/tools/run.sh", "--disc", iso}, options);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[run] nobody can watch or play a run without a display: this one takes screenshots at game "
                         "frames 300, 900 and 1800 and ends there (--shot, --frames or --seconds choose otherwise)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[port] frame limit reached (1810 frames)\n"), std::string::npos) << r.out;
}

}  // namespace
