// Mouse play in the real program under Xvfb: a mission's map started with
// --start-mission takes its cursor from the X pointer, and a click there is
// decided by the map's layout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/core_mission_script.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"

// Last: Xlib defines macros that other headers use as names.
#include "tests/support/port_xlib.h"

namespace {

using test_support::mission_script::kScriptBytes;
using test_support::mission_script::offset_of;
using test_support::mission_script::put16;

// A mission whose hub part reaches the world map menu and whose map loop waits.
std::vector<uint8_t> mission_script() {
    // The buffer starts as zeros. The loop below then puts 0xFF in the first byte of 1024 entries,
    // and it has to run before the writes to entries 0 and 10, or it would wipe the first byte
    // each of them sets.
    std::vector<uint8_t> s(kScriptBytes, 0);
    for (int i = 0; i < 1024; ++i) s[offset_of(i)] = 0xFF;
    put16(s, 296, offset_of(0));
    put16(s, 298, offset_of(10));
    s[offset_of(0)] = 0x4C;
    put16(s, offset_of(0) + 2, 2);
    s[offset_of(10)] = 0;
    s[offset_of(10) + 1] = 15;
    return s;
}

using test_support::has;

class MouseProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
            {"map001_map_001.dat", std::vector<uint8_t>(41248, 0)},
            {"map001W.dat", std::vector<uint8_t>(1236, 0)},
        };
        for (const char* name : {"a01.lsc", "a02.lsc"}) files.push_back({name, mission_script()});
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    }
};
TALVOR_PROGRAM_SUITE(MouseProgram);

TEST_F(MouseProgram, ThePointerPlacesTheMapCursorAndAClickThereIsA) {
    // The ready callback fills out while this thread polls it through output(), so both take the
    // mutex, and output() returns a copy that can be searched without it.
    std::mutex mutex;
    std::string out;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    // Longer than the 200 seconds the pointer loop below allows itself, so the loop gives up
    // before the program's own timeout.
    options.timeout_seconds = 240;
    options.env_set["PORT_MOUSE"] = "1";
    options.env_set["PORT_TRACE_MOUSE"] = "1";
    options.ready = [&](const test_support::ProgramResult& so_far) {
        std::lock_guard<std::mutex> lock(mutex);
        out = so_far.out;
        return has(out, "[mouse] frame ") && has(out, ": a click on a screen without one ") &&
               has(out, " is A\n");
    };
    auto output = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return out;
    };
    test_support::ProgramResult r;
    // The program runs on its own thread because this one has to move the pointer meanwhile. It
    // writes r, which is read only after the join.
    std::thread program([&] {
        r = test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--start-mission", "a02,map=1", "--window",
                                      "1280x960", "--window-pos", "0,0"},
                                     data_dir(), options);
    });
    Display* display = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(display, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    bool moved = false, clicked = false;
    for (int step = 0; std::chrono::steady_clock::now() < deadline && !clicked; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string so_far = output();
        if (!has(so_far, "[missionsel] map=1: the mission's map starts")) continue;
        // Game point (60, -30) of the 4:3 picture in the 1280 x 960 window, nudged so that it moves.
        XTestFakeMotionEvent(display, -1, 640 + 120 + (step % 2) * 4, 480 + 60, CurrentTime);
        // Sends the queued motion to the X server now; otherwise it could sit in Xlib's buffer
        // while the loop sleeps.
        XSync(display, False);
        // so_far was taken before this step's motion, so the click waits until the program has
        // reported an earlier one.
        moved = moved || has(so_far, ": pointer to view (");
        if (moved) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XSync(display, False);
            clicked = true;
        }
    }
    program.join();
    XCloseDisplay(display);
    EXPECT_TRUE(r.ready) << r.out << r.err;
    // At two pixels per game unit, window x 760 is (760 - 640) / 2 = 60 and the nudged 764 is 62,
    // so only the leading 6 is matched.
    EXPECT_TRUE(has(r.out, ": pointer to view (6")) << r.out;
    EXPECT_TRUE(has(r.out, " is A\n")) << r.out;
}

}  // namespace
