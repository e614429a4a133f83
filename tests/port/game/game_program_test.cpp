// The real program on the synthetic test disc: start-up, the scene machine stepping
// through the title's start and the debug-menu boot, and the debug menu on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/font_pages.h"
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
        const std::regex status(R"(\[port\] frame \d+  scene (-?\d+) \(stack \d+\).*  fade (\d+)/[0-9A-F]{2} started [01]  )");
        for (std::sregex_iterator it(out.begin(), out.end(), status), end; it != end; ++it)
            result.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
        return result;
    }
};

TEST_F(GameProgram, StartsInTheTitleAndFinishesItsFirstChange) {
    ProgramOptions options;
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
    options.ready = [](const ProgramResult& so_far) {
        const std::vector<std::pair<int, int>> seen = scenes(so_far.out);
        return !seen.empty() && seen.back().first == -1;
    };
    ProgramResult r = run({"--log-every", "30", "--debug-menu"}, options);
    ASSERT_TRUE(r.ready) << "no status line in scene -1:\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[port] game_init done: scene -1, entering the frame loop\n"), std::string::npos) << r.out;
}

// The whole X screen's pixel at a point of the program's 1280 x 960 window, given
// as fractions of the window's size.
const test_support::Rgb& window_pixel(const test_support::Screen& screen, double x, double y) {
    return screen.at(static_cast<uint32_t>(x * 1280), static_cast<uint32_t>(y * 960));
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
    options.ready = [&](const ProgramResult&) {
        test_support::Screen screen;
        if (!read_screen(&screen) || screen.width < 1280 || screen.height < 960) return false;
        why.clear();
        for (const Point& p : kPoints) {
            const test_support::Rgb& got = window_pixel(screen, p.x, p.y);
            if (!test_support::near(got, p.colour, 4))
                why += std::to_string(p.x) + "," + std::to_string(p.y) + ": " + std::to_string(got.r) + " " +
                       std::to_string(got.g) + " " + std::to_string(got.b) + "\n";
        }
        return why.empty();
    };
    ProgramResult r = run({"--log-every", "0", "--debug-clear", "--debug-prims", "--window", "1280x960",
                           "--window-pos", "0,0"},
                          options);
    EXPECT_TRUE(r.ready) << why << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// The debug menu's screen layout, in a 1280 x 960 window at the X screen's corner.
constexpr int kScreenScale = 2;
constexpr int kMenuRowHeight = 24;
constexpr int kHalfGlyphWidth = 12;
constexpr double kFullInk = 0.8;  // of the filtered texels
constexpr int kLightLevel = 128;  // the pixel over it
constexpr int kDarkLevel = 32;    // a pixel with no ink a texel around

int font_texel_or_empty(uint16_t glyph, int x, int y) {
    const int cell = static_cast<int>(testdisc::kFontCellTexels);
    if (x < 0 || y < 0 || x >= cell || y >= cell) return 0;
    return testdisc::font_texel(glyph, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// The ink under a point of a glyph's cell as the linear filter reads it, 0 to 1.
double filtered_ink(uint16_t glyph, double tx, double ty) {
    const double fx = tx - 0.5, fy = ty - 0.5;
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    const double ax = fx - x, ay = fy - y;
    const double top = font_texel_or_empty(glyph, x, y) * (1 - ax) + font_texel_or_empty(glyph, x + 1, y) * ax;
    const double bottom = font_texel_or_empty(glyph, x, y + 1) * (1 - ax) + font_texel_or_empty(glyph, x + 1, y + 1) * ax;
    return (top * (1 - ay) + bottom * ay) / 15.0;
}

// Compares the labels of the debug menu's rows 1 to 15 (row 0 has the cursor's
// bar behind it) with the test disc's font, pixel by pixel: over a texel of full
// ink the screen is light, and where a texel and its neighbours have none it is
// dark. False with the first differences in `why`.
bool menu_labels_match(const test_support::Screen& screen, std::string* why) {
    if (screen.width < 640 * kScreenScale || screen.height < 480 * kScreenScale) {
        *why = "the screen is smaller than the window";
        return false;
    }
    int light = 0, dark = 0, wrong = 0;
    std::string first_wrong;
    for (int row = 1; row < 16; ++row) {
        const char* label = testdisc::kDebugMenuLabels[row];
        const int top = kMenuRowHeight * (row + 1);
        for (int k = 0; label[k]; ++k) {
            const auto glyph = static_cast<uint16_t>(testdisc::kHalfWidthFirstGlyph + (label[k] - ' '));
            for (int py = top * kScreenScale; py < (top + kMenuRowHeight) * kScreenScale; ++py) {
                for (int px = kHalfGlyphWidth * k * kScreenScale; px < kHalfGlyphWidth * (k + 1) * kScreenScale; ++px) {
                    // A half-width glyph maps its cell's 12 columns onto 12 units and
                    // the cell's rows 1 to 24 onto the line's 24.
                    const double tx = (px + 0.5) / kScreenScale - kHalfGlyphWidth * k;
                    const double ty = 1 + ((py + 0.5) / kScreenScale - top) * 23.0 / 24.0;
                    const int x = static_cast<int>(tx), y = static_cast<int>(ty);
                    const test_support::Rgb& pixel = screen.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
                    const int level = (pixel.r + pixel.g + pixel.b) / 3;
                    bool empty = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) empty = empty && font_texel_or_empty(glyph, x + dx, y + dy) == 0;
                    bool bad = false;
                    if (filtered_ink(glyph, tx, ty) >= kFullInk) {
                        ++light;
                        bad = level < kLightLevel;
                    } else if (empty) {
                        ++dark;
                        bad = level > kDarkLevel;
                    }
                    if (bad && wrong++ < 5)
                        first_wrong += " '" + std::string(1, label[k]) + "' of row " + std::to_string(row) + " at " +
                                       std::to_string(px) + "," + std::to_string(py) + ": " + std::to_string(level);
                }
            }
        }
    }
    *why = std::to_string(light) + " light and " + std::to_string(dark) + " dark pixels checked, " +
           std::to_string(wrong) + " wrong:" + first_wrong;
    return wrong == 0 && light > 0;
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
    ProgramResult r = run({"--debug-menu", "--log-every", "0", "--window", "1280x960", "--window-pos", "0,0"}, options);
    EXPECT_TRUE(r.ready) << why << "\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
