// The map's 3D pass in the real program: once the debug menu has opened the map
// on stage 0, the pointer rests at the screen's centre and its turning marker,
// green at its top, stands there on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/core_mission_script.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

class MapViewProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(MapViewProgram);

using test_support::mission_script::kScriptBytes;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// A script that does nothing: every record ends a block.
std::vector<uint8_t> idle_script() {
    std::vector<uint8_t> s(kScriptBytes, 0);
    s[3] = 12;
    s[6] = 1;
    for (int i = 0; i < 1024; ++i) s[304 + 16 * i] = 0xFF;
    return s;
}

struct GreenBox {
    int count = 0, x0 = kWindowWidth, x1 = -1, y0 = kWindowHeight, y1 = -1;
};

GreenBox green_pixels(const test_support::Screen& screen) {
    GreenBox box;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            const test_support::Rgb& p = screen.at(uint32_t(x), uint32_t(y));
            if (p.g <= p.r + 40 || p.g <= p.b + 40) continue;
            ++box.count;
            box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

TEST_F(MapViewProgram, ThePointersMarkerStandsAtTheScreensCentre) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"map000_map_000.dat", std::vector<uint8_t>(41248, 0)},
        {"map000W.dat", std::vector<uint8_t>(1236, 0)},
        {"dbg.lsc", idle_script()},
    };
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    std::string script;
    for (int i = 0; i < 6; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    test_support::ProgramOptions options;
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MAP"] = "1";
    GreenBox marker;
    options.ready = [&](const test_support::ProgramResult& so_far) {
        if (so_far.err.find("[map] enter") == std::string::npos) return false;
        test_support::Screen screen;
        if (!read_screen(&screen) || screen.width < kWindowWidth || screen.height < kWindowHeight) return false;
        marker = green_pixels(screen);
        return marker.count > 100;
    };
    std::vector<std::string> args = {"--disc",   dir_.file("qz.iso"), "--debug-menu", "--input-script", script,
                                     "--window", "640x480",           "--window-pos", "0,0"};
    // The screen is looked at once the map is entered, after the press at frame 180: only
    // the frames from 20 after it are drawn in full, and the debug menu before them, the
    // game's ticks, is fast-forwarded.
    test_support::fast_forward_until(200, args);
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    ASSERT_TRUE(r.ready) << r.err;
    // Two crossed triangles 20 wide and 30 high, seen from above and behind.
    EXPECT_NEAR((marker.x0 + marker.x1) / 2, kWindowWidth / 2, 4);
    EXPECT_LT(marker.x1 - marker.x0, 40);
    EXPECT_GT(marker.y0, kWindowHeight / 2 - 60);
    EXPECT_LT(marker.y1, kWindowHeight / 2 + 10);
}

}  // namespace
