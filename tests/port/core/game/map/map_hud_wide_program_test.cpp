// The map's HUD in the real program on a wide window: the first two bottom hints,
// shown together on the free cursor, keep their 4:3 gap and their place beside each
// other whatever the aspect, the HUD anchoring and the window's shape; a label over a
// unit stays over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/disc_missions.h"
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

// The look-away mission's battle, escaped by L until the map is back (about frame 1880),
// and a frame after the camera has turned away from the escaped unit (about frame 1975)
// and before its cooldown runs out (about frame 2130).
constexpr int kEscapeUntil = 1900;
constexpr int kLabelFrame = 2040;
// A box in the game's 640 x 480 layout, from its middle (x to the right, y down).
struct Box {
    float x0, y0, x1, y1;
};

// The label over a unit in the traced HUD of kLabelFrame: its icon (24 x 24) followed by
// its number (18 x 18) from the icon's lower right corner on. False when the frame drew none.
bool label_in_trace(const std::string& out, Box* label) {
    const test_support::Pattern item(R"(\[hud\] f)" + std::to_string(kLabelFrame) + R"( p3 #\d+ type \d+ )" +
                                     R"(\((-?[\d.]+),(-?[\d.]+)\)-\((-?[\d.]+),(-?[\d.]+)\) w([\d.]+) h([\d.]+) )");
    const std::vector<test_support::Match> items = item.find_all(out);
    const auto at = [&](size_t i, int group) { return std::strtof(items[i][size_t(group)].c_str(), nullptr); };
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        const bool icon = at(i, 5) == 24.0f && at(i, 6) == 24.0f;
        const bool number = at(i + 1, 5) == 18.0f && at(i + 1, 6) == 18.0f &&
                            std::fabs(at(i + 1, 1) - at(i, 3)) < 0.2f && std::fabs(at(i + 1, 2) - at(i, 4)) < 0.2f;
        if (icon && number) {
            *label = {at(i, 1), at(i, 2), at(i + 1, 3), at(i + 1, 4)};
            return true;
        }
    }
    return false;
}

// The pixels of the box (in the layout's units, scaled to the window's height about its
// middle) where the two screens differ by more than a driver's rounding.
int unlike_in(const test_support::Screen& a, const test_support::Screen& b, const Box& box) {
    const float scale = float(a.height) / 480, mid_x = float(a.width) / 2, mid_y = float(a.height) / 2;
    int unlike = 0;
    for (int y = int(mid_y + box.y0 * scale); y < int(mid_y + box.y1 * scale); ++y)
        for (int x = int(mid_x + box.x0 * scale); x < int(mid_x + box.x1 * scale); ++x)
            unlike += test_support::near(a.at(uint32_t(x), uint32_t(y)), b.at(uint32_t(x), uint32_t(y)), 12) ? 0 : 1;
    return unlike;
}

// The test disc's look-away mission: the player escapes its battle and the camera turns
// from the escaped unit, so that the cooldown over it hangs more than 110 units left of
// the screen's middle. On a wide window with the HUD at the edges the label is drawn
// where the 4:3 picture draws it, over its unit in the 3-D view that the wide picture
// widens about the same middle: the box of the label and what lies under it are the
// 4:3 picture's. Anchored as a panel it would be pinned by the width the wide screen
// adds, 160 px off at 1280 x 720 and 500 px at 1800 x 600.
TEST_F(MapHudWideProgram, ACooldownsLabelAwayFromTheMiddleStaysOverItsUnit) {
    const int number = testdisc::kDiscMissionLookAwayNumber;
    const std::string mission = std::string(1, testdisc::kMissionStoryLetters[testdisc::kDiscMissionLookAwayStory]) +
                                (number < 10 ? "0" : "") + std::to_string(number) + ",map=1";
    char shot[32];
    std::snprintf(shot, sizeof shot, "/frame_%05d.png", kLabelFrame);
    std::string escape = test_support::presses("L", 300, kEscapeUntil, 10);
    escape.pop_back();
    for (const char* window : {"1280x720", "1800x600"}) {
        test_support::Screen screens[2];
        std::string wide_trace;
        const char* const aspects[2] = {"4:3", "wide"};
        for (int k = 0; k < 2; ++k) {
            const std::string what = std::string(aspects[k]) + " " + window;
            const std::string shots = dir_.file(std::string("label shots ") + window + " " + std::to_string(k));
            std::vector<std::string> args = {"--disc",         dir_.file("qz.iso"), "--start-mission", mission,
                                             "--aspect",       aspects[k],          "--hud-anchor",    "edges",
                                             "--window",       window,              "--input-script",  escape,
                                             "--shot",         std::to_string(kLabelFrame),
                                             "--frames",       std::to_string(kLabelFrame + 2),
                                             "--shot-dir",     shots};
            test_support::fast_forward_until(kLabelFrame - 20, args);
            test_support::ProgramOptions options;
            options.timeout_seconds = 240;
            options.env_set["PORT_TRACE_HUD"] = std::to_string(kLabelFrame);
            const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
            ASSERT_EQ(r.exit_code, 0) << what << "\n" << r.out << r.err;
            ASSERT_TRUE(test_support::read_png(shots + shot, &screens[k])) << what << "\n" << r.out;
            if (k == 1) wide_trace = r.out;
        }
        Box label{};
        ASSERT_TRUE(label_in_trace(wide_trace, &label)) << "no label over a unit at frame " << kLabelFrame << " in "
                                                       << window << ":\n" << wide_trace;
        const float middle = (label.x0 + label.x1) / 2;
        ASSERT_LT(middle, -110.0f) << window << ": the label is not away from the middle";
        ASSERT_GT(label.x0, -320.0f) << window << ": the label is off the 4:3 picture";
        const float scale = float(screens[0].height) / 480;
        const int area = int((label.x1 - label.x0) * (label.y1 - label.y0) * scale * scale);
        EXPECT_LE(unlike_in(screens[0], screens[1], label), area / 100)
            << window << ": the label's box at (" << label.x0 << ", " << label.y0 << ") differs from the 4:3 picture's";
    }
}

}  // namespace

