// The battle menus' enabled bits and card labels, and the target sets behind them.
#include "port/core/src/game/battle/battle_menus.h"

#include "platform/input/pad_status.h"
#include "port/core/src/game/draw/text_draw.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"

namespace battle_test {
namespace {

// Puts one monster on each side, makes side 0's slot 0 the acting monster, and reads back as a bit
// mask which menu items are enabled. Tests change energy, status bits, links or cards and build
// again, so a mask tells only of the state at the last battle_menu_build. The target tests skip
// the menus and ask battle_card_targets directly; its masks hold side 0 from bit 0 and side 1 from
// bit 8.
class MenusTest : public BattleRulesTest {
protected:
    // The base SetUp zeroes the battle state and both sides, so it has to run before the monsters
    // and menu_actor are set, or they would be wiped.
    void SetUp() override {
        BattleRulesTest::SetUp();
        put(0, 0, 1);
        put(1, 0, 2);
        battle_state().menu_actor = battle_mask_bit(0, 0);
    }
    // Item i lands in bit i: a result of 0x70 means items 4, 5 and 6 and no others.
    static uint32_t bits(int32_t menu) {
        uint32_t out = 0;
        for (int32_t i = 0; i < kBattleMenuItems; ++i) out |= battle_menu_item_enabled(menu, i) ? 1u << i : 0;
        return out;
    }
    static uint32_t command_bits() {
        battle_menu_build(nullptr, 0, 0, kMenuCommand, 0, 0);
        return bits(kMenuCommand);
    }
    // A ready special of target kind 0 on the other side (mode 3).
    static void ready_special() {
        def(0, 0).special = {1, 0, 3, 0, 100, 0};
        SbActive::set(mon(0, 0).sb, 1);
    }
};

constexpr uint32_t kAttack = 1u << 0, kSpecial = 1u << 1, kCards = 1u << 2, kInfo = 1u << 3, kEscape = 1u << 4,
                   kDefend = 1u << 5, kWait = 1u << 6;

TEST_F(MenusTest, CommandMenuBits) {
    // kCards is missing from every mask here because put fills each card slot with {255, 0}.
    EXPECT_EQ(command_bits(), kAttack | kInfo | kEscape | kDefend | kWait);
    ready_special();
    EXPECT_EQ(command_bits(), kAttack | kSpecial | kInfo | kEscape | kDefend | kWait);
    mon(0, 0).energy = 1;  // a special costs 2
    EXPECT_EQ(command_bits(), kAttack | kInfo | kEscape | kDefend | kWait);
    mon(0, 0).energy = 0;
    EXPECT_EQ(command_bits(), 0u);
    mon(0, 0).energy = 5;
    // Energy is back at 5, so S6 alone takes away the special, escape, defend and wait.
    SbS6::set(mon(0, 0).sb, 1);
    EXPECT_EQ(command_bits(), kAttack | kInfo);
}

TEST_F(MenusTest, LinkedSpecialNeedsReadyPartners) {
    ready_special();
    put(0, 1, 3, Stats{}, 1);
    // Link A holds the partner's slot number, 1. The user has energy 5, so it is the partner's
    // energy of 1 that blocks the special, and 2 is enough to free it.
    StanceLinkA::set(mon(0, 0).stance_bits, 1);
    EXPECT_EQ(command_bits() & kSpecial, 0u);
    mon(0, 1).energy = 2;
    EXPECT_EQ(command_bits() & kSpecial, kSpecial);
    SbS6::set(mon(0, 1).sb, 1);
    EXPECT_EQ(command_bits() & kSpecial, 0u);
}

TEST_F(MenusTest, CardTargetsByCategoryEffectAndMode) {
    put(0, 1, 3);
    // With no hit points this one shows up only in the revival row, as 0x0004, and is left out of
    // 0x0003 and 0x0303.
    put(0, 2, 4, Stats{.hp_now = 0});
    put(1, 1, 5);
    struct Case {
        uint8_t category;
        uint8_t mode;
        uint8_t effect;
        MonsterMask targets;
    };
    const Case cases[] = {
        {0, 0, 0, 0},      {3, 0, 0, 0},      {4, 3, 2, 0},       // never usable in battle
        {1, 0, 0, 0x0003}, {2, 1, 1, 0x0004}, {5, 0, 6, 0x0002},  // revival: the fallen; fusion: not the user
        {6, 2, 0, 0x0001}, {7, 3, 2, 0x0300}, {9, 5, 2, 0x0303}, {8, 14, 2, 0},
    };
    for (const Case& c : cases) {
        skill(40, c.category, c.mode, c.effect, 0, 0, 0);
        EXPECT_EQ(battle_card_targets(0, 0, 40, nullptr), c.targets)
            << int(c.category) << "/" << int(c.mode) << "/" << int(c.effect);
    }
}

TEST_F(MenusTest, ClassModesTargetOneClassAndWatchTheRest) {
    put(1, 1, 5);
    // Must follow put, which zeroes the definition. The other two monsters keep class_growth 0 and
    // so become bystanders, the user among them.
    def(1, 1).class_growth = 2;  // class 2: mode 8
    skill(41, 1, 8, 2, 0, 0, 0);
    MonsterMask bystanders = 0;
    EXPECT_EQ(battle_card_targets(0, 0, 41, &bystanders), battle_mask_bit(1, 1));
    EXPECT_EQ(bystanders, battle_mask_bit(0, 0) | battle_mask_bit(1, 0));
}

TEST_F(MenusTest, CardLabelsShowTheUsesLeft) {
    // The limit sits in the top three bits. The label has to show the 2 uses held by the card
    // slot, not this 3.
    skill(42, 1, 3, 2, 0, 0, 0).refill_uses = 3 << 13;  // limited uses
    skill(43, 1, 3, 2, 0, 0, 0);                        // no limit
    skill(44, 0, 0, 0, 0, 0, 0);                        // a passive card: no label
    give_card(0, 0, 0, 42, 2);
    give_card(0, 0, 1, 43, 1);
    give_card(0, 0, 2, 44, 1);
    battle_menu_build(nullptr, 0, 0, kMenuCards, 0, 0);
    uint16_t expect[kBattleCardLabelGlyphs];
    const BattleMenuItem* items = battle_menu_items[kMenuCards];
    ASSERT_TRUE(items[0].text & kMenuTextGlyphs);
    const int32_t n0 = text_printf(kBattleCardLabelGlyphs, expect, 0, "2 ");
    // Only the leading n0 glyphs are compared; what follows the count in the label is left open.
    EXPECT_EQ(std::memcmp(items[0].label, expect, n0 * sizeof(uint16_t)), 0);
    ASSERT_TRUE(items[1].text & kMenuTextGlyphs);
    const int32_t n1 = text_printf(kBattleCardLabelGlyphs, expect, 0, "- ");
    EXPECT_EQ(std::memcmp(items[1].label, expect, n1 * sizeof(uint16_t)), 0);
    EXPECT_EQ(items[2].text, kMenuTextEmpty);
    EXPECT_EQ(bits(kMenuCards), 0x0Bu);                           // cards 0, 1 and back
    EXPECT_EQ(battle_menu_pressed(kMenuCards, kPadButtonX), -1);  // card 2 has no label
    EXPECT_EQ(battle_menu_pressed(kMenuCards, kPadButtonY), 1);
}

TEST_F(MenusTest, InformationMenuNeedsAShownMonsterToViewIt) {
    BattleState& b = battle_state();
    b.cmd_side = 1;
    b.mon = 1;  // column 1 shows slot 0
    battle_menu_build(nullptr, 0, 0, kMenuInfo, 0, 0);
    EXPECT_EQ(bits(kMenuInfo), 0x70u);
    b.mon = 0;  // column 0 shows slot 1, empty on side 1
    battle_menu_build(nullptr, 0, 0, kMenuInfo, 0, 0);
    EXPECT_EQ(bits(kMenuInfo), 0x60u);
    battle_menu_build(nullptr, 0, 0, kMenuDetails, 0, 0);
    EXPECT_EQ(bits(kMenuDetails), 0x40u);
}

}  // namespace
}  // namespace battle_test
