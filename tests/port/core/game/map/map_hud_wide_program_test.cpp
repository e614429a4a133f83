// The map's bottom hints in the real program on a wide window: the first two,
// shown together on the free cursor, keep their 4:3 gap and their place beside
// each other whatever the aspect, the HUD anchoring and the window's shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"

namespace {

class MapHudWideProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    }
};
TALVOR_PROGRAM_SUITE(MapHudWideProgram);

// The hints' row and boxes in the game's 640 x 480 layout.
constexpr float kHintTop = 416, kHintBottom = 464, kHintWidth = 144, kFirstHintX = 86, kHintGap = 16;
// A frame after the mission's map has started (about frame 330) and its hints have
// risen, and well before its first engagement (about frame 640).
constexpr int kShotFrame = 450;

struct Span {
    int x0, x1;  // first and last column
};

// The columns where a box lies over the hint row: its purple body, light frame,
// white glyphs and icon are at least as blue as red; the map's brown ground is
// redder, and the bars beside a 4:3 picture are black.
std::vector<Span> boxes_on_hint_row(const test_support::Screen& screen, float scale) {
    const int top = int(kHintTop * scale) + 2, bottom = int(kHintBottom * scale) - 2;
    std::vector<Span> spans;
    bool inside = false;
    for (int x = 0; x <= int(screen.width); ++x) {
        int bluish = 0;
        for (int y = top; x < int(screen.width) && y <= bottom; ++y) {
            const test_support::Rgb& p = screen.at(uint32_t(x), uint32_t(y));
            bluish += p.b + 4 >= p.r && p.r + p.g + p.b > 40 ? 1 : 0;
        }
        const bool box = bluish * 2 > bottom - top + 1;
        if (box && !inside) spans.push_back({x, x});
        if (box) spans.back().x1 = x;
        inside = box;
    }
    std::vector<Span> wide;  // a box, not a few bluish pixels of the ground
    for (const Span& s : spans) {
        if (s.x1 - s.x0 > kHintWidth * scale / 2) wide.push_back(s);
    }
    return wide;
}

TEST_F(MapHudWideProgram, TheFirstTwoHintsKeepTheirGapAndPlaceInEveryAspect) {
    struct Case {
        const char* aspect;
        const char* anchor;
        int width, height;
    } cases[] = {
        {"4:3", "edges", 1280, 720},  {"wide", "edges", 1280, 720},  {"wide", "center", 1280, 720},
        {"4:3", "edges", 1800, 600},  {"wide", "edges", 1800, 600},  {"wide", "center", 1800, 600},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.aspect) + " " + c.anchor + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height);
        const std::string shots = dir_.file("shots " + std::to_string(&c - cases));
        std::vector<std::string> args = {"--disc",      dir_.file("qz.iso"), "--start-mission", "a02,map=1",
                                         "--aspect",    c.aspect,            "--hud-anchor",    c.anchor,
                                         "--window",    std::to_string(c.width) + "x" + std::to_string(c.height),
                                         "--shot",      std::to_string(kShotFrame),
                                         "--frames",    std::to_string(kShotFrame + 2),
                                         "--shot-dir",  shots};
        test_support::fast_forward_until(kShotFrame - 20, args);
        test_support::ProgramOptions options;
        options.timeout_seconds = 240;
        const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
        ASSERT_EQ(r.exit_code, 0) << what << "\n" << r.out << r.err;
        ASSERT_NE(r.out.find("[missionsel] map=1: the mission's map starts"), std::string::npos) << what << r.out;
        test_support::Screen screen;
        ASSERT_TRUE(test_support::read_png(shots + "/frame_00450.png", &screen)) << what << "\n" << r.out;
        ASSERT_EQ(screen.width, uint32_t(c.width)) << what;

        // The 4:3 layout is as high as the window and centred in it.
        const float scale = float(c.height) / 480, picture_x = (float(c.width) - 640 * scale) / 2;
        const std::vector<Span> boxes = boxes_on_hint_row(screen, scale);
        ASSERT_EQ(boxes.size(), 2u) << what;
        const Span& first = boxes[0];
        const Span& second = boxes[1];
        EXPECT_NEAR(first.x0, picture_x + kFirstHintX * scale, 3) << what;
        EXPECT_NEAR(second.x0 - first.x1 - 1, kHintGap * scale, 3) << what;
        EXPECT_NEAR(second.x1 - first.x0 + 1, (2 * kHintWidth + kHintGap) * scale, 4) << what;
        EXPECT_GE(first.x0, 0) << what;
        EXPECT_LT(second.x1, c.width) << what;
    }
}

}  // namespace
