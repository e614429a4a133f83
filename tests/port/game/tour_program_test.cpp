// The tour's stops on screen: the real program plays the test disc's tour (the input
// of tools/run.sh --test-disc) in a 640 x 480 window on lavapipe, and the title and
// the hub are each compared with their reference picture in the tree while the
// program is in that scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/port_program_text.h"
#include "tests/support/reference_picture.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"
#include "tools/testdisc/tour.h"

namespace {

using test_support::presses;

constexpr uint32_t kTourWidth = 640, kTourHeight = 480;

// A picture is written as a reference once it holds still between two looks and shows something
// (a text on black is a few tenths of a percent of the screen).
constexpr double kReferenceLitShare = 0.001;

struct TourStop {
    const char* reference;
    int scene;
    test_support::ReferenceMatch best;
    test_support::Screen last;
};

class TourProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
        testdisc::add_tour_files(content);
        std::string error;
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("tour.iso"), error)) << error;
    }
};

TEST_F(TourProgram, TheTitleAndTheHubLookAsTheirReferences) {
    std::string script = presses("START", 100, 1000, 30) + presses("A", 1030, 1180, 30) +
                         presses("B", 1500, 1700, 30);
    script.pop_back();
    TourStop stops[] = {{"tour_title", 8, {}, {}}, {"tour_hub", 5, {}, {}}};
    const bool updating = test_support::updating_references();
    const std::regex status(R"(\[port\] frame \d+  scene (\d+) \(stack)");
    size_t seen = 0;
    test_support::ProgramOptions options;
    options.timeout_seconds = 400;
    options.env_set["PORT_TURBO"] = "1";  // unpaced: the stops hold still until the next press
    options.ready = [&](const test_support::ProgramResult& so_far) {
        // One look at the screen for each new status line, in the scene it names.
        std::smatch m;
        int scene = -1;
        for (auto it = so_far.out.cbegin() + static_cast<std::ptrdiff_t>(seen);
             std::regex_search(it, so_far.out.cend(), m, status); it = m.suffix().first) {
            scene = std::stoi(m[1]);
            seen = static_cast<size_t>(m.suffix().first - so_far.out.cbegin());
        }
        bool all = true;
        for (TourStop& stop : stops) {
            test_support::Screen screen;
            if (!stop.best.matched && scene == stop.scene && read_screen(&screen)) {
                if (updating) {
                    stop.best.matched =
                        test_support::differing_share(screen, stop.last, kTourWidth, kTourHeight) <=
                            test_support::kReferenceDifferingShare &&
                        test_support::lit_share(screen, kTourWidth, kTourHeight) >= kReferenceLitShare &&
                        test_support::write_reference(screen, kTourWidth, kTourHeight, stop.reference);
                    stop.last = std::move(screen);
                } else {
                    test_support::ReferenceMatch now =
                        test_support::match_reference(screen, kTourWidth, kTourHeight, stop.reference);
                    if (now.matched || now.differing < stop.best.differing || stop.best.why.empty()) stop.best = now;
                }
            }
            all = all && stop.best.matched;
        }
        return all;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("tour.iso"), "--log-every", "30", "--input-script", script, "--window", "640x480",
         "--window-pos", "0,0"},
        data_dir(), options);
    for (const TourStop& stop : stops)
        EXPECT_TRUE(stop.best.matched) << stop.reference << ": " << stop.best.why << "\n" << r.out << r.err;
}

// The comparison itself, on the hub's reference: a driver's rounding passes, one window
// or one line of text left out fails.
TEST(TourReference, RoundingPassesAndAMissingLayerFails) {
    test_support::Screen hub;
    ASSERT_TRUE(test_support::read_png(std::string(TALVOR_SOURCE_DIR) + "/tests/reference/tour_hub.png", &hub));
    const auto changed = [&](auto change) {
        test_support::Screen s = hub;
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t x = 0; x < s.width; ++x) change(x, y, s.pixels[size_t{y} * s.width + x]);
        return s;
    };
    const auto rounded = changed([](uint32_t x, uint32_t y, test_support::Rgb& c) {
        const int d = static_cast<int>((x * 7 + y * 3) % 7) - 3;
        c = {std::clamp(c.r + d, 0, 255), std::clamp(c.g - d, 0, 255), std::clamp(c.b + d, 0, 255)};
    });
    // The last window of the hub's menu (its frame and text), then only its text.
    const auto no_window = changed([](uint32_t x, uint32_t y, test_support::Rgb& c) {
        if (x >= 420 && x < 620 && y >= 352 && y < 392) c = {0, 0, 0};
    });
    const auto no_text = changed([](uint32_t x, uint32_t y, test_support::Rgb& c) {
        if (x >= 460 && x < 605 && y >= 360 && y < 384 && c.r + c.g + c.b > 450) c = {60, 50, 100};
    });
    struct Case {
        const char* name;
        const test_support::Screen& screen;
        bool matches;
    } cases[] = {{"rounding", rounded, true}, {"no window", no_window, false}, {"no text", no_text, false}};
    for (const Case& c : cases)
        EXPECT_EQ(test_support::match_reference(c.screen, kTourWidth, kTourHeight, "tour_hub").matched, c.matches)
            << c.name;
}

}  // namespace
