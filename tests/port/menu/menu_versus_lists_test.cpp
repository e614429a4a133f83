// The versus team's pick lists: the monsters with a roster place and a record (the
// Ashen Gods only when the rules allow them), the marshals with a record, the cards
// that can be carried into a battle, each named by the game's text or by its id.
#include "port/src/menu/menu_versus_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr int32_t kMarshalNameText = 370, kItemNameText = 1362;

// The monster flags and skill records of the test, and texts for a marshal and a
// card; all given back after it.
class VersusPickLists : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(saved_flags_, monster_flags, sizeof saved_flags_);
        std::memcpy(saved_skills_, game_skill_defs, sizeof saved_skills_);
        std::memset(monster_flags, 0, sizeof monster_flags);
        std::memset(game_skill_defs, 0, sizeof game_skill_defs);
        textbank_install();
    }
    void TearDown() override {
        std::memcpy(monster_flags, saved_flags_, sizeof saved_flags_);
        std::memcpy(game_skill_defs, saved_skills_, sizeof saved_skills_);
        textbank_install();
    }
    static std::vector<std::string> entries(const VsoPickEntry* list, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(std::to_string(list[i].id) + " " + list[i].name);
        return out;
    }
    uint8_t saved_flags_[kMonsterFlagEntries];
    SkillDef saved_skills_[kSkillCount];
};

TEST_F(VersusPickLists, MonstersNeedARosterPlaceAndARecordAndTheGodsTheirRule) {
    constexpr uint8_t kBoth = kMonsterHasRoster | kMonsterHasDef;
    monster_flags[5] = kBoth;
    monster_flags[6] = kMonsterHasRoster;
    monster_flags[7] = kMonsterHasDef;
    monster_flags[161] = kBoth;
    monster_flags[9999] = kBoth;
    monster_flags[10000] = kBoth;  // past the ids a team can name
    VersusRules rules{};
    rules.fusions = 1;
    VsoPickEntry list[8];
    EXPECT_EQ(entries(list, vso_list_monsters(rules, list, 8)),
              (std::vector<std::string>{"5 Monster 5", "9999 Monster 9999"}));
    rules.gods = 1;
    EXPECT_EQ(entries(list, vso_list_monsters(rules, list, 8)),
              (std::vector<std::string>{"5 Monster 5", "161 Monster 161", "9999 Monster 9999"}));
    EXPECT_EQ(vso_list_monsters(rules, list, 2), 2) << "more than the list holds";
}

TEST_F(VersusPickLists, MarshalsAreTheFiftySevenNamedByTheirText) {
    ASSERT_EQ(textbank_set_text(kMarshalNameText + 3, "Orvande", nullptr, 0), 1);
    VsoPickEntry list[kVsoPickMarshalsMax];
    const std::vector<std::string> got = entries(list, vso_list_marshals(list, kVsoPickMarshalsMax));
    ASSERT_EQ(got.size(), 57u);
    EXPECT_EQ(got[0], "0 Marshal 0");
    EXPECT_EQ(got[3], "3 Orvande");
    EXPECT_EQ(got[56], "56 Marshal 56");
}

TEST_F(VersusPickLists, CardsAreTheItemsWhoseSkillCanBeCarriedIntoABattle) {
    const struct {
        int id;
        uint8_t first, category_target;
    } skills[] = {
        {0, 1, 0x00},   // kept
        {1, 0, 0x00},   // no first byte
        {2, 1, 0x03},   // map use
        {3, 1, 0x23},   // map use under a target mode
        {4, 1, 0x21},   // kept: category 1, target mode 2
        {60, 1, 0x00},  // the last card item
    };
    for (const auto& s : skills) {
        game_skill_defs[s.id].unk0 = s.first;
        game_skill_defs[s.id].category_target = s.category_target;
    }
    ASSERT_EQ(textbank_set_text(kItemNameText + 4, "Grave Recall", nullptr, 0), 1);
    VsoPickEntry list[kVsoPickCardsMax];
    EXPECT_EQ(entries(list, vso_list_cards(list, kVsoPickCardsMax)),
              (std::vector<std::string>{"0 Card 0", "4 Grave Recall", "60 Card 60"}));
}

}  // namespace
