// Message boxes show their text on the lines it is given, so a sentence is broken
// into lines that fit the screen: at most half its width, at blanks and after a
// path's "/", never inside a word that fits a line.
#include "port/src/system/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageBox, ALineHoldsHalfTheScreensWidthWithinItsBounds) {
    const struct {
        int display_px;
        size_t chars;
    } cases[] = {{0, 40}, {-5, 40}, {320, 40}, {640, 40}, {1280, 80}, {1366, 85}, {1920, 100}, {3840, 100}};
    for (const auto& c : cases) EXPECT_EQ(message_box_line_chars(c.display_px), c.chars) << c.display_px;
}

TEST(MessageBox, TheTextBreaksIntoLinesOfTheBudget) {
    const char* const kInUse =
        "talvor_qz: the folder /home/anna/.local/share/talvor_qz/ is in use by another running copy of the program; "
        "two copies on one folder would overwrite each other's settings and saves. To run two at once, give the "
        "second one a folder of its own: --data-dir <another folder>.";
    const struct {
        const char* text;
        size_t chars;
        const char* shown;
    } cases[] = {
        {kInUse, 80,
         "talvor_qz: the folder /home/anna/.local/share/talvor_qz/ is in use by another\n"
         "running copy of the program; two copies on one folder would overwrite each\n"
         "other's settings and saves. To run two at once, give the second one a folder of\n"
         "its own: --data-dir <another folder>."},
        {kInUse, 40,
         "talvor_qz: the folder\n"
         "/home/anna/.local/share/talvor_qz/ is in\n"
         "use by another running copy of the\n"
         "program; two copies on one folder would\n"
         "overwrite each other's settings and\n"
         "saves. To run two at once, give the\n"
         "second one a folder of its own:\n"
         "--data-dir <another folder>."},
        // A path longer than a line breaks after a folder's "/".
        {"The disc image /media/anna/games/consoles/talvor_the_marrowgate_kingdom.iso cannot be read.", 40,
         "The disc image /media/anna/games/\n"
         "consoles/\n"
         "talvor_the_marrowgate_kingdom.iso cannot\n"
         "be read."},
        // The lines a text has already are kept.
        {"First line.\nSecond line.", 40, "First line.\nSecond line."},
        {"Short.", 40, "Short."},
    };
    for (const auto& c : cases) EXPECT_EQ(message_box_text(c.text, c.chars), c.shown) << c.chars;
}

// A path the text names keeps its folders' and file's names whole where they hold
// blanks, wherever the text names it, and the rest of the text still breaks at blanks.
TEST(MessageBox, ThePathsItNamesKeepTheirNamesWhole) {
    const std::string disc = "/home/anna/My Talvor Games/bad disc.iso";
    const std::string settings = "/home/anna/My Talvor Games/talvor_qz.ini";
    const std::string text = "Cannot open the game disc image: " + disc + ": it is not a disc image. Set disc.path in " +
                             settings + " or give " + disc + " again.";
    EXPECT_EQ(message_box_text(text.c_str(), 40, {disc, settings}),
              "Cannot open the game disc image:\n"
              "/home/anna/My Talvor Games/bad disc.iso:\n"
              "it is not a disc image. Set disc.path in\n"
              "/home/anna/My Talvor Games/talvor_qz.ini\n"
              "or give\n"
              "/home/anna/My Talvor Games/bad disc.iso\n"
              "again.");
}

}  // namespace
