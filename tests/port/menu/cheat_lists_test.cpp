// The cheats page's lists: names read back from the text bank as the glyphs the
// game's printer makes, and the owned and giveable monsters of the roster.
#include "port/src/menu/cheat_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

// The name of id n is read at the base plus n: monster 40 is message 183 + 40 = 223, item 27 is
// message 1362 + 27 = 1389.
constexpr int32_t kMonsterNameText = 183, kItemNameText = 1362;

// The buffer starts full of 'x', so a missing end would show as stray characters in the result.
// The size must be at least 1: with 0 nothing is written and the returned string would run on past
// the array.
std::string ascii(int32_t message, int32_t size = kCheatNameBytes) {
    char out[kCheatNameBytes + 8];
    std::memset(out, 'x', sizeof out);
    cheats_text_ascii(message, out, size);
    return out;
}

TEST(CheatLists, NamesAreTheGlyphsThePrinterMakes) {
    textbank_install();
    ASSERT_EQ(textbank_set_text(5100, "Grave Recall", nullptr, 0), 1);
    ASSERT_EQ(textbank_set(5101, "Wide name", nullptr, 0, 1), 1);
    uint16_t mixed[8];
    const int32_t n = textbank_encode("Ab", mixed, 8, 0);
    // With n = 2 the message is A, b, the odd glyph, A. The last letter proves that reading goes
    // on after a skipped glyph instead of stopping there.
    mixed[n] = 0x1FF0;  // a glyph no printable character gives
    mixed[n + 1] = mixed[0];
    ASSERT_EQ(textbank_set(5102, nullptr, mixed, n + 2, 0), 1);
    ASSERT_EQ(textbank_set_text(5103, "A name much longer than forty characters, cut", nullptr, 0), 1);

    EXPECT_EQ(ascii(5100), "Grave Recall");
    EXPECT_EQ(ascii(5101), "Wide name") << "full-width glyphs read as their characters";
    EXPECT_EQ(ascii(5102), "AbA") << "a glyph without a character is left out";
    // The text kept is 39 characters long; the 40th byte holds the end, so the "s" of "characters"
    // is lost.
    EXPECT_EQ(ascii(5103), std::string("A name much longer than forty character"));
    EXPECT_EQ(ascii(5100, 5), "Grav") << "one short of the buffer, then the end";
    // The ids just outside the two ends of the bank give an empty string, not an untouched buffer:
    // the 'x' fill would show otherwise.
    EXPECT_EQ(ascii(-1), "");
    EXPECT_EQ(ascii(kTextBankCount), "");
    char untouched[4] = {'x', 'x', 'x', 0};
    cheats_text_ascii(5100, untouched, 0);
    EXPECT_STREQ(untouched, "xxx") << "a size of 0 writes nothing";

    ASSERT_EQ(textbank_set_text(kItemNameText + 27, "Grave Recall", nullptr, 0), 1);
    char name[kCheatNameBytes];
    cheats_item_name(27, name, sizeof name);
    EXPECT_STREQ(name, "Grave Recall");
    cheats_item_name(61, name, sizeof name);
    EXPECT_STREQ(name, "") << "past the 61 card items";
    EXPECT_EQ(cheats_item_count(), 61);

    monster_flags_reset();
    ASSERT_EQ(textbank_set_text(kMonsterNameText + 5, "Iron Golem", nullptr, 0), 1);
    cheats_monster_name(5, name, sizeof name);
    EXPECT_STREQ(name, "Iron Golem");
    // The assignment replaces the whole flag value, leaving only the roster flag. The text stays
    // in the bank, so the empty name must come from the flags.
    monster_flags[5] = kMonsterHasRoster;
    cheats_monster_name(5, name, sizeof name);
    EXPECT_STREQ(name, "") << "an id without a monster record has no name";
    monster_flags_reset();
}

// Mission names read 96 glyphs into at most 63 characters; a line break or a glyph
// no printable character gives is left out, never written as a code.
TEST(CheatLists, MissionNamesReadNinetySixGlyphsIntoSixtyThreeCharacters) {
    textbank_install();
    ASSERT_EQ(textbank_set_text(5110, "Into the\nMarrow Gate", nullptr, 0), 1);
    ASSERT_EQ(textbank_set_text(5111, std::string(70, 'x').c_str(), nullptr, 0), 1);
    uint16_t codes[100];
    const int32_t tail = textbank_encode("Tail", codes, 8, 0);
    ASSERT_EQ(tail, 4);
    // 90 faint glyphs put "Tail" at glyphs 90 to 93, inside the 96 that are read; 96 of them put
    // its first letter just past the limit.
    for (const int32_t faint : {90, 96}) {
        std::vector<uint16_t> glyphs(static_cast<size_t>(faint), 0x1FF0);
        glyphs.insert(glyphs.end(), codes, codes + tail);
        ASSERT_EQ(textbank_set(5112 + (faint == 96), nullptr, glyphs.data(), static_cast<int32_t>(glyphs.size()), 0), 1);
    }
    const struct {
        int32_t message;
        const char* name;
    } cases[] = {
        {5110, "Into the Marrow Gate"},  // the break reads as the blank the printer shares with it
        {5111, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},  // 63
        {5112, "Tail"},  // 90 glyphs without a character, then the name within 96
        {5113, ""},      // the name lies past the 96th glyph
    };
    for (const auto& c : cases) {
        char out[64];
        menu_message_ascii(c.message, 96, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.message;
    }
}

TEST(CheatLists, OwnedMonstersAndTheGiftList) {
    textbank_install();
    monster_flags_reset();
    // An all-zero save owns no monsters, so the two set below are the only ones counted.
    std::memset(&save_ctx(), 0, sizeof(SaveCtx));
    monster_set_owned(0, 3, 1);
    monster_set_owned(0, 40, 1);
    RosterEntry& r = *monster_roster_get(0, 40);
    r.exp = 1234;
    r.hp = 321;
    ASSERT_EQ(textbank_set_text(kMonsterNameText + 40, "Forty", nullptr, 0), 1);

    EXPECT_EQ(cheats_monster_rows(nullptr, 0), 2) << "a null list only counts";
    CheatMonsterRow rows[1];
    // One row fits but two monsters are owned: the result still says 2 and only the first row is
    // written. A caller must bound its loop by its own capacity, not by the result.
    ASSERT_EQ(cheats_monster_rows(rows, 1), 2) << "the count goes past the capacity";
    EXPECT_EQ(rows[0].id, 3);
    std::vector<CheatMonsterRow> all(2);
    cheats_monster_rows(all.data(), 2);
    EXPECT_EQ(all[1].id, 40);
    // The record was given experience and no level, so the row's level has to be worked out from
    // the experience.
    EXPECT_EQ(all[1].level, level_from_exp(1234));
    EXPECT_EQ(all[1].hp, 321);
    EXPECT_EQ(all[1].in_team, 0);
    EXPECT_STREQ(all[1].name, "Forty");

    std::vector<CheatGiveRow> gifts(200);
    const int32_t count = cheats_give_rows(gifts.data(), 200);
    EXPECT_EQ(count, 177) << "every id with a roster place";
    int32_t had = 0;
    for (int32_t i = 0; i < count; ++i) had += gifts[i].had;
    EXPECT_EQ(had, 2);
    // This takes row 40 for id 40, which holds only while the list runs in id order with no id
    // left out before it.
    EXPECT_EQ(gifts[40].had, 1);
    // The save is shared by the whole process; clearing it keeps these monsters out of later
    // tests.
    std::memset(&save_ctx(), 0, sizeof(SaveCtx));
}

}  // namespace
