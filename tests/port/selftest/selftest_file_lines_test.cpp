// The self tests' look-up of a whole line in a written settings file.
#include "port/src/selftest/selftest_file_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"

namespace {

TEST(SelftestFileLines, OnlyAWholeLineMatches) {
    test_support::TempDir tmp;
    const std::string path = tmp.file("settings.ini");
    const std::string long_line = std::string(1100, 'k');
    test_support::write_text_file(path, "mouse.left = start\r\n" + std::string(513, 'x') + "mouse.enabled = false\n" +
                                            long_line + "\nlast = 1");
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"mouse.left = start", true},      // CR and LF removed
        {"mouse.left = star", false},      // a line's head is not the line
        {"mouse.enabled = false", false},  // nor the tail of a long line
        {long_line.c_str(), true},
        {"last = 1", true},  // the last line needs no line end
    };
    for (const auto& c : cases) EXPECT_EQ(selftest_file_has_line(path.c_str(), c.text), c.found) << c.text;
    EXPECT_FALSE(selftest_file_has_line(tmp.file("missing.ini").c_str(), "last = 1"));
}

}  // namespace
