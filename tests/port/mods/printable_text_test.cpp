/*
 * Checks that printable_text leaves well-formed UTF-8 as it is and turns control bytes, and bytes
 * that form no valid character, into a backslash, an x and two upper-case hex digits. One table of
 * inputs and expected outputs drives a single loop.
 */
#include "port/src/mods/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, KeepsUtf8AndEscapesControlBytesAndBytesOfNoCharacter) {
    const struct {
        const char* what;
        // A std::string rather than a C string, since one case holds a NUL and needs its length of
        // 9 given.
        std::string in;
        // Spares the newline and the tab, but a carriage return is still escaped, as \x0D.
        bool keep_line_breaks;
        std::string out;
    } cases[] = {
        {"plain", "page 12.txt", false, "page 12.txt"},
        {"two, three and four bytes", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB2", false, "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB2"},
        {"the replacement character itself", "a\xEF\xBF\xBD" "b", false, "a\xEF\xBF\xBD" "b"},
        {"a lone high byte", "st\xFF" "age", false, "st\\xFFage"},
        {"a Latin-1 letter", "caf\xE9", false, "caf\\xE9"},
        {"a cut sequence at the end", "x\xE6\x97", false, "x\\xE6\\x97"},
        {"an overlong encoding", "\xC0\xAF", false, "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
        {"a rare CJK character of plane 2", "\xF0\xA0\x80\x80 \xF0\xAA\x9A\xB2", false, "\xF0\xA0\x80\x80 \xF0\xAA\x9A\xB2"},
        {"the last of plane 3 and of all", "\xF0\xBF\xBF\xBF \xF4\x8F\xBF\xBF", false, "\xF0\xBF\xBF\xBF \xF4\x8F\xBF\xBF"},
        {"past U+10FFFF", "a\xF4\x90\x80\x80" "b\xF5\x80\x80\x80", false, "a\\xF4\\x90\\x80\\x80b\\xF5\\x80\\x80\\x80"},
        {"a C1 control", "a\xC2\x85" "b", false, "a\\xC2\\x85b"},
        {"NUL, escape and delete", std::string("a\0b\x1B[31m\x7F", 9), false, "a\\x00b\\x1B[31m\\x7F"},
        {"line breaks escaped", "one\ntwo\tthree", false, "one\\x0Atwo\\x09three"},
        {"line breaks kept", "one\ntwo\tthree\r", true, "one\ntwo\tthree\\x0D"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable_text(c.in, c.keep_line_breaks), c.out) << c.what;
}

}  // namespace
