// The data file reader's refusals of what another editor writes: a file in UTF-16.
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
    EXPECT_EQ(refusal(utf16(true)), "the file is saved as UTF-16 (it begins with the bytes FF FE): save it as UTF-8");
    EXPECT_EQ(refusal(utf16(false)), "the file is saved as UTF-16 (it begins with the bytes FE FF): save it as UTF-8");
    EXPECT_EQ(refusal("\xEF\xBB\xBFx = 1\n"), "read");
}

}  // namespace
