// The names of the online versus pick lists come from the game's text bank as
// plain ASCII: what the list cannot print is left out, and a message the bank
// does not have gives an empty name (the list then shows the id).
#include "port/src/menu/menu_versus_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "port/core/src/gamedata/textbank.h"

namespace {

std::string decoded(int32_t message, size_t size = kVsoPickNameBytes) {
    char out[kVsoPickNameBytes + 8];
    std::memset(out, 'x', sizeof out);
    vso_game_text_ascii(message, out, size);
    return out;
}

TEST(VersusLists, GameTextsBecomePlainNames) {
    textbank_install();
    ASSERT_EQ(textbank_set_text(5100, "Grave Recall", nullptr, 0), 1);
    ASSERT_EQ(textbank_set_text(5101, "Iron\nGolem", nullptr, 0), 1);
    ASSERT_EQ(textbank_set(5102, "Wide name", nullptr, 0, 1), 1);
    uint16_t mixed[12];
    const int32_t n = textbank_encode("Ab", mixed, 12, 0);
    mixed[n] = 0x0123;  // a glyph that is no ASCII character
    mixed[n + 1] = mixed[0];
    ASSERT_EQ(textbank_set(5103, nullptr, mixed, n + 2, 0), 1);
    ASSERT_EQ(textbank_set_text(5104, "A name that is much longer than the list keeps", nullptr, 0), 1);

    EXPECT_EQ(decoded(5100), "Grave Recall");
    EXPECT_EQ(decoded(5101), "Iron Golem") << "a line break reads as a blank";
    EXPECT_EQ(decoded(5102), "Wide name") << "full-width letters are letters too";
    EXPECT_EQ(decoded(5103), "AbA") << "the glyph outside ASCII is left out, not printed as a code";
    EXPECT_EQ(decoded(5104), std::string("A name that is much longer than the lis")) << "cut to the buffer";
    EXPECT_EQ(decoded(5104, 5), "A na");
    EXPECT_EQ(decoded(-1), "") << "no such message";
    EXPECT_EQ(decoded(kTextBankCount), "");
}

}  // namespace
