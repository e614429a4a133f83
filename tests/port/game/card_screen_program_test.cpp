// The memory card screen in the real program on the test disc: the debug menu's
// save row finds a saved game on slot A's card and asks whether to overwrite it,
// in its window frame with the two answers and the cursor box under the chosen
// one, which moves when the pad goes left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/screen_text.h"
#include "tools/testdisc/system_textures.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::Rgb;

// The program's 640 x 480 window shows the game's units one pixel each.
constexpr int kScale = 1;

// The card screen's layout in game units: its window, and the answers' line
// under the text room, each answer centred 96 units from the window's middle,
// the chosen one inside a cursor box 8 units wider on each side.
constexpr int kWindowX = 64, kWindowY = 128, kWindowWidth = 536, kWindowHeight = 200;
constexpr int kAnswersY = 144 + 96 + 24;
constexpr int kAnswerSpread = 96;
constexpr int kHalfGlyphWidth = 12;
constexpr int kBoxPadX = 8;
constexpr int kLineHeight = 24;

constexpr int kOverwriteQuestion = 1604;
constexpr int kYesAnswer = 1442, kNoAnswer = 1443;
constexpr int kFillDarkLevel = 100;  // the window's translucent fill over the black screen

const char* card_text(int id) {
    for (const testdisc::CardText& t : testdisc::kCardTexts)
        if (t.id == id) return t.text;
    return "";
}

// An opaque RGB5A3 colour in 8-bit channels.
Rgb rgb555(uint16_t c) {
    const auto channel = [&](int shift) {
        const int v = (c >> shift) & 0x1F;
        return (v << 3) | (v >> 2);
    };
    return {channel(10), channel(5), channel(0)};
}

std::string describe(const Rgb& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

struct Answer {
    std::string text;
    int x;  // left edge of its first glyph
};

Answer answer(int id, int side) {
    const std::string text = card_text(id);
    const int centre = kWindowX + kWindowWidth / 2 + side * kAnswerSpread;
    return {text, centre - kHalfGlyphWidth * static_cast<int>(text.size()) / 2};
}

// The cursor edge's warm colours, opaque, drawn over anything.
bool is_cursor(const Rgb& c) { return c.r > 200 && c.g > 100 && c.b < 80; }

// The pixel in the middle of the left edge of the cursor box around an answer.
const Rgb& box_left_edge(const test_support::Screen& screen, const Answer& a) {
    return screen.at(static_cast<uint32_t>((a.x - kBoxPadX) * kScale + kScale / 2),
                     static_cast<uint32_t>((kAnswersY + kLineHeight / 2) * kScale));
}

// The whole screen with the overwrite prompt and the cursor under `chosen`; false
// with what differs in `why`.
bool prompt_shown(const test_support::Screen& screen, const Answer& chosen, const Answer& other, std::string* why) {
    if (screen.width < 640 * kScale || screen.height < 480 * kScale) {
        *why = "the screen is smaller than the window";
        return false;
    }
    why->clear();
    const Rgb border = rgb555(testdisc::kWindowBorder);
    const struct {
        const char* what;
        int x, y;  // pixels
    } frame[] = {
        {"the frame's left border", kWindowX * kScale + kScale / 2, (kWindowY + kWindowHeight / 2) * kScale},
        {"the frame's top border", (kWindowX + kWindowWidth - 100) * kScale, kWindowY * kScale + kScale / 2},
        {"the frame's right border", (kWindowX + kWindowWidth - 1) * kScale, (kWindowY + kWindowHeight / 2) * kScale},
    };
    for (const auto& p : frame) {
        const Rgb& got = screen.at(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y));
        if (!test_support::near(got, border, 12)) *why += std::string(p.what) + " is " + describe(got) + "; ";
    }
    const Rgb& fill = screen.at((kWindowX + kWindowWidth - 40) * kScale, (kWindowY + kWindowHeight - 30) * kScale);
    const Rgb& outside = screen.at((kWindowX + kWindowWidth + 10) * kScale, (kWindowY + kWindowHeight - 30) * kScale);
    // The fill is the frame's palette colour 0 (bluish, translucent) over the black screen.
    if (!(fill.b > fill.r && fill.r > fill.g && fill.b > 40 && fill.b < 160))
        *why += "the window's fill is " + describe(fill) + "; ";
    if (outside.r + outside.g + outside.b > 30) *why += "beside the window is " + describe(outside) + "; ";

    test_support::TextCheck text;
    test_support::check_half_width_text(screen, kScale, chosen.x, kAnswersY, chosen.text, kFillDarkLevel, &text);
    test_support::check_half_width_text(screen, kScale, other.x, kAnswersY, other.text, kFillDarkLevel, &text);
    if (!text.passed()) *why += "the answers: " + text.summary() + "; ";

    const Rgb& under_chosen = box_left_edge(screen, chosen);
    const Rgb& under_other = box_left_edge(screen, other);
    if (!is_cursor(under_chosen)) *why += "no cursor box around \"" + chosen.text + "\": " + describe(under_chosen) + "; ";
    if (is_cursor(under_other)) *why += "a cursor box around \"" + other.text + "\" too; ";
    return why->empty();
}

class CardScreenProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(CardScreenProgram);

TEST_F(CardScreenProgram, TheOverwritePromptShowsItsFrameAnswersAndAMovingCursor) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    // A saved game in slot A's card folder under the data folder.
    card_test::add_gci(data_dir() + "/user/USA/Card A", "Talvor_QZ");
    ASSERT_EQ(std::string(card_text(kOverwriteQuestion)).empty(), false);
    const Answer yes = answer(kYesAnswer, -1), no = answer(kNoAnswer, 1);

    // Up from the first row to the last (save), A, and later left to choose yes.
    const std::string script = "150:UP/2,180:A/2,480:LEFT/2";
    int stage = 0;  // 0: waiting for "No" chosen (the prompt's start), 1: for "Yes" chosen
    std::string why = "the screen was not read";
    ProgramOptions options;
    options.timeout_seconds = 120;
    options.ready = [&](const ProgramResult&) {
        test_support::Screen screen;
        if (!read_screen(&screen)) return false;
        std::string now;
        if (stage == 0 && prompt_shown(screen, no, yes, &now)) stage = 1;
        else if (stage == 1 && prompt_shown(screen, yes, no, &now)) return true;
        why = "stage " + std::to_string(stage) + ": " + now;
        return false;
    };
    std::vector<std::string> args = {"--disc",       dir_.file("qz.iso"), "--debug-menu",   "--log-every", "0",
                                     "--window-pos", "0,0",               "--input-script", script};
    // The prompt stands with "No" chosen from just after the press at frame 180 until the
    // press at 480: the frames from 400 on, and the answer chosen after them, are drawn
    // in full; the frames before are fast-forwarded, and those fast forward draws show
    // the prompt all the same.
    test_support::fast_forward_until(400, args);
    ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    EXPECT_TRUE(r.ready) << why << "\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
