// The data file reader's refusals of what another editor or habit writes: a file in
// UTF-16, a ';' comment, an escape of a byte no text shows.
#include <gtest/gtest.h>

#include <string>

#include "port/src/mods/toml_reader.h"

namespace {

std::string refusal(const std::string& text) {
    TomlDoc doc;
    char error[256] = "";
    if (toml_parse(text.data(), text.size(), &doc, error, sizeof error)) return "read";
    return error;
}

// "x = 1" and a line end as an editor's "Unicode" saves it.
std::string utf16(bool little_endian) {
    std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : std::string("x = 1\r\n")) out += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
}

TEST(TomlReader, AFileInUtf16IsSaidToBeUtf16) {
    EXPECT_EQ(refusal(utf16(true)),
              "line 1: the file is saved as UTF-16 (it begins with the bytes FF FE): save it as UTF-8");
    EXPECT_EQ(refusal(utf16(false)),
              "line 1: the file is saved as UTF-16 (it begins with the bytes FE FF): save it as UTF-8");
    EXPECT_EQ(refusal("\xEF\xBB\xBFx = 1\n"), "read");
    // Without a mark, as some tools save it: every second byte is 00.
    EXPECT_EQ(refusal(utf16(true).substr(2)), "line 1: the file is saved as UTF-16 (every second byte of it is 00, "
                                              "with no byte order mark: little-endian): save it as UTF-8");
    EXPECT_EQ(refusal(utf16(false).substr(2)), "line 1: the file is saved as UTF-16 (every second byte of it is 00, "
                                               "with no byte order mark: big-endian): save it as UTF-8");
}

// A ';' comment is named where it stands: on a line of its own, indented, after a value or a table.
TEST(TomlReader, ASemicolonCommentIsNamedInItsRefusal) {
    const std::string named = "';' does not begin a comment in a data file (mod.ini takes it; here a comment begins "
                              "with '#')";
    EXPECT_EQ(refusal("x = 1\n; a note as mod.ini takes it\n"), "line 2: " + named);
    EXPECT_EQ(refusal("x = 1\n  ; an indented note\n"), "line 2: " + named);
    EXPECT_EQ(refusal("x = 1 ; a note after the value\n"), "line 1: " + named);
    EXPECT_EQ(refusal("[unit]   ; a note after the table\nx = 1\n"), "line 1: " + named);
    EXPECT_EQ(refusal("x = 1   # a note\n# a note\n"), "read");
    EXPECT_EQ(refusal("x = \"a;b\"\n"), "read");
}

// The byte after the backslash is named as printable text: the refusal is never cut by a NUL,
// coloured by an escape code, nor left with half a letter.
TEST(TomlReader, AnUnknownEscapeNamesItsByteAsText) {
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"a letter", "x = \"a\\qb\"", "line 1: unknown escape \\q in a string"},
        {"an escape code", "x = \"a\\\x1B[31mb\"", "line 1: unknown escape in a string: a backslash before \\x1B"},
        {"a NUL", std::string("x = \"a\\\0b\"", 9),
         "line 1: unknown escape in a string: a backslash before \\x00"},
        {"a Latin-1 byte", "x = \"caf\\\xE9\"", "line 1: unknown escape in a string: a backslash before \\xE9"},
        {"a whole letter", "x = \"caf\\\xC3\xA9\"", "line 1: unknown escape in a string: a backslash before \xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.what;
}

}  // namespace
