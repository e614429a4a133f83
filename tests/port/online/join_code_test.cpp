#include "port/src/online/join_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(JoinCode, MadeCodesAreEightCharactersOfTheAlphabetAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        char code[online::kJoinCodeLength + 1];
        ASSERT_TRUE(online::net_make_join_code(code));
        ASSERT_EQ(std::strlen(code), 8u);
        for (const char* c = code; *c != '\0'; ++c) EXPECT_NE(std::strchr(online::kJoinCodeAlphabet, *c), nullptr) << code;
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 45u) << "codes repeat: the random source is not used";
}

TEST(JoinCode, TypedCodesNormaliseToTheSameCode) {
    struct Case {
        const char* typed;
        const char* normal;
    };
    const Case cases[] = {
        {"ABCD-EFGH", "ABCDEFGH"},
        {"abcd efgh", "ABCDEFGH"},
        {" aBcD-eFgH ", "ABCDEFGH"},
        {"ab-cd-\tef gh", "ABCDEFGH"},
        {"äbc", "\xC3\xA4" "BC"},  // other bytes are kept as they are
        {"", ""},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901"},
    };
    for (const Case& c : cases) {
        char out[online::kTypedCodeMax + 1];
        online::net_normalize_join_code(c.typed, out);
        EXPECT_STREQ(out, c.normal) << c.typed;
    }
}

}  // namespace
