// Where texts break into lines: at blanks; a path that fits a line whole, a longer one
// only after a "/", never in a name or at the dot of its extension; a word without a
// "/" only when it is wider than a whole line; line feeds always. Widths are in
// characters here.
#include "port/src/system/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> wrapped(const std::string& text, float width) {
    std::vector<std::string> lines;
    for (const TextLine& line : text_wrap_lines(text, width, text_character_count))
        lines.push_back(text.substr(line.begin, line.end - line.begin));
    return lines;
}

TEST(TextWrap, PathsBreakAfterASlashAndWordsAtBlanks) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* text;
        float width;
        Lines lines;
    } cases[] = {
        // A path wider than a line fills it up to a folder's "/", its names whole.
        {"Settings file: /home/anna/.local/share/talvor_qz/talvor_qz.ini", 30,
         {"Settings file: /home/anna/", ".local/share/talvor_qz/", "talvor_qz.ini"}},
        {"Screenshots: /tmp/run/screenshots", 18, {"Screenshots: /tmp/", "run/screenshots"}},
        {"Settings file: /home/anna/.local/share/talvor_qz/talvor_qz.ini", 50,
         {"Settings file:", "/home/anna/.local/share/talvor_qz/talvor_qz.ini"}},
        // A path that fits a line keeps whole, the dot of its extension and the full stop too.
        {"see /usr/share/doc now", 16, {"see", "/usr/share/doc", "now"}},
        {"Every row is explained in docs/debug-menu.md.", 30, {"Every row is explained in", "docs/debug-menu.md."}},
        {"Every row is explained in docs/debug-menu.md.", 40, {"Every row is explained in", "docs/debug-menu.md."}},
        {"one, two.three", 9, {"one,", "two.three"}},
        // A "/" just before a blank breaks at the blank.
        {"either/ or", 8, {"either/", "or"}},
        // Blanks at a break belong to neither line; at the start of the text they stay.
        {"a   b", 1, {"a", "b"}},
        {"  indented text", 11, {"  indented", "text"}},
        {"trailing   ", 20, {"trailing"}},
        // Only a word wider than a whole line is cut, where the line is full.
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"go /averyverylongname/x", 8, {"go /", "averyver", "ylongnam", "e/x"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"ab", 0, {"a", "b"}},
        // Line feeds end lines; an empty line stays, a feed at the end starts none.
        {"one\n\ntwo three", 20, {"one", "", "two three"}},
        {"ends with a feed\n", 40, {"ends with a feed"}},
        {"", 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

// A text that ends in a path whose names hold blanks (the memory card's "Card A", a
// disc image named after the game): the path breaks after a "/" only, and a name
// wider than a line at its last blank that fits.
TEST(TextWrap, APathsBlanksBelongToItsNames) {
    using Lines = std::vector<std::string>;
    const struct {
        std::string text;
        std::vector<TextSpan> paths;
        float width;
        Lines lines;
    } cases[] = {
        // A path that fits a line keeps whole, its last name too.
        {"Memory card (slot A): /tmp/run/user/USA/Card A", {{22, 46}}, 45,
         {"Memory card (slot A):", "/tmp/run/user/USA/Card A"}},
        {"Memory card (slot A): /tmp/run/user/USA/Card A", {{22, 46}}, 20,
         {"Memory card (slot", "A): /tmp/run/user/", "USA/Card A"}},
        {"/games/Talvor The Marrowgate Kingdom (USA).iso", {{0, 46}}, 20,
         {"/games/", "Talvor The", "Marrowgate Kingdom", "(USA).iso"}},
        // Without a path the same text breaks at its blanks.
        {"Memory card (slot A): /tmp/run/user/USA/Card A", {}, 45,
         {"Memory card (slot A): /tmp/run/user/USA/Card", "A"}},
        // A path inside a sentence: the words after it break at their blanks again.
        {"No replays yet. They are kept in /home/My Talvor Games/replays. Watch one here.", {{33, 62}}, 24,
         {"No replays yet. They are", "kept in /home/", "My Talvor Games/replays.", "Watch one here."}},
        {"Copied /a/My Games/x to /b/Old Saves/y now", {{7, 20}, {24, 38}}, 12,
         {"Copied /a/", "My Games/x", "to /b/", "Old Saves/y", "now"}},
    };
    for (const auto& c : cases) {
        Lines lines;
        for (const TextLine& line : text_wrap_lines(c.text, c.width, text_character_count, c.paths))
            lines.push_back(c.text.substr(line.begin, line.end - line.begin));
        EXPECT_EQ(lines, c.lines) << c.text << " at " << c.width;
    }
}

// A text built from its parts knows where its paths stand.
TEST(TextWrap, APathTextMarksItsPathParts) {
    const PathText t = PathText().add("Saved to ").add_path("/My Games/a b").add(" and ").add_path("/c d");
    EXPECT_EQ(t.text, "Saved to /My Games/a b and /c d");
    ASSERT_EQ(t.paths.size(), 2u);
    EXPECT_EQ(t.text.substr(t.paths[0].begin, t.paths[0].end - t.paths[0].begin), "/My Games/a b");
    EXPECT_EQ(t.text.substr(t.paths[1].begin, t.paths[1].end - t.paths[1].begin), "/c d");
}

TEST(TextWrap, CharactersAreCountedNotBytes) {
    EXPECT_EQ(text_character_count("talvor"), 6);
    EXPECT_EQ(text_character_count("caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xAE"), 8);
}

}  // namespace

// A name cut to the bytes of its field ends between two characters, never inside one.
TEST(TextWrap, ACutEndsBetweenCharacters) {
    const struct {
        std::string text;
        size_t max;
        std::string kept;
    } cases[] = {
        {"Bert", 23, "Bert"},
        {std::string(22, 'a') + "\xC3\xA9", 23, std::string(22, 'a')},               // é at bytes 22-23
        {std::string(21, 'a') + "\xE2\x82\xAC" "b", 23, std::string(21, 'a')},        // € at bytes 21-23
        {std::string(20, 'a') + "\xE2\x82\xAC" "b", 23, std::string(20, 'a') + "\xE2\x82\xAC"},
        {std::string(20, 'a') + "\xF0\x9F\x98\x80", 23, std::string(20, 'a')},        // an emoji of four bytes
        {"\xC3\xA9", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text_cut_at_character(c.text, c.max), c.kept) << c.text;
}
