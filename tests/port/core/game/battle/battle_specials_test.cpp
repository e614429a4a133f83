// What specials and cards do to their targets, and the fusion, summoning and
// escape rules.
#include "port/core/src/game/battle/battle_specials.h"

#include <vector>

#include "port/core/src/game/battle/battle_ai.h"
#include "port/core/src/game/battle/battle_damage.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/state/game_state.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"
#include "tests/support/model_fixture.h"

namespace battle_test {
namespace {

// Sets up an acting monster at side 0, slot 0 and a target at side 1, slot 0, so the popups for
// that target are read at row 3, which is side x 3 + slot.
class SpecialsTest : public BattleRulesTest {
protected:
    // The table-driven tests call this again for each case, because the rules change scores and
    // monsters in place and a later case must not start from an earlier one's result.
    void SetUp() override {
        BattleRulesTest::SetUp();
        model_test_memory();  // a fusion loads the new monster's pictures and model
        put(0, 0, 1, Stats{.level = 10});
        put(1, 0, 2, Stats{.attack = 9000, .hp_now = 400});
    }
    // A fusion queues the new monster's loads: none may be left to the next test.
    void TearDown() override { dvd_shutdown(); }
    // Rewrites the special of the monster at side 0, slot 0, so the rule under test has to be run
    // with side 0 as the acting side.
    void special(uint8_t eff_up, uint16_t eff_val, uint16_t eff_val2) {
        def(0, 0).special = {1, 0, 3, eff_up, eff_val, eff_val2};
    }
};

TEST_F(SpecialsTest, StatChangesOfSpecials) {
    struct Case {
        // The arguments are the acting side and slot, then the target side and slot.
        void (*rule)(int32_t, int32_t, int32_t, int32_t);
        uint8_t eff_up;
        uint16_t eff_val;
        uint16_t attack;
        uint8_t initiative;
        uint8_t energy;
    };
    // Target: attack 9000, initiative 100, energy 5.
    const Case cases[] = {
        {battle_attack_special, 1, 1500, 9999, 100, 5},  {battle_attack_special, 0, 9500, 0, 100, 5},
        {battle_initiative_special, 1, 150, 9000, 1, 5}, {battle_initiative_special, 0, 200, 9000, 255, 5},
        {battle_initiative_special, 1, 30, 9000, 70, 5}, {battle_energy_special, 1, 10, 9000, 100, 12},
        {battle_energy_special, 0, 3, 9000, 100, 2},     {battle_energy_special, 0, 9, 9000, 100, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        special(c.eff_up, c.eff_val, 0);
        c.rule(0, 0, 1, 0);
        EXPECT_EQ(stats(1, 0).attack, c.attack);
        EXPECT_EQ(stats(1, 0).initiative, c.initiative);
        EXPECT_EQ(mon(1, 0).energy, c.energy);
    }
}

TEST_F(SpecialsTest, HealingSpecialScalesWithTheHealersLevel) {
    // 1000 x (20 x 100 + 10 x 50) / 10000 = 250, up to the maximum.
    special(0, 20, 0);
    battle_heal_special(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 650);
    EXPECT_EQ(popup(kPopupHeal, 3), 250);
    battle_heal_special(0, 0, 1, 0);
    // The second healing reaches 900, and the third would reach 1150 but is cut to the maximum.
    battle_heal_special(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 1000);
}

TEST_F(SpecialsTest, StatusSpecialScoresOnlyWhenItTakes) {
    special(0, 4, 3);  // poison 3
    battle_status_special(0, 0, 1, 0);
    // This field holds the level that was inflicted, not the number of turns it has lasted.
    EXPECT_EQ(SbTimer4::get(mon(1, 0).sb), 3u);
    EXPECT_EQ(battle_side(0).score, 250u);
    // A status popup carries 0 because it has no amount to show, while -1 means that no popup is
    // up.
    EXPECT_EQ(popup(kPopupStatus4, 3), 0);
    // On an immune monster statuses 4..7 do not take.
    put(1, 1, 3);
    ProtectImmune::set(mon(1, 1).protect_bits, 1);
    battle_status_special(0, 0, 1, 1);
    // The total is still the 250 from the first target, so the refused status added nothing.
    EXPECT_EQ(battle_side(0).score, 250u);
    EXPECT_EQ(popup(kPopupStatus4, 4), -1);
}

// A status special or card shows the popup of the status it set (statuses 4..7 have
// one each; "all eight" shows all four), never one for a status it did not set.
TEST_F(SpecialsTest, StatusSpecialsAndCardsShowThePopupOfTheStatusSet) {
    struct Case {
        const char* name;
        bool card;
        uint16_t status, level;
        std::vector<int32_t> popups;  // kinds shown at the target's row
    } cases[] = {
        {"special: status 5", false, 5, 1, {kPopupStatus4 + 1}},
        {"special: status 2", false, 2, 1, {}},
        {"card: status 6", true, 6, 1, {kPopupStatus4 + 2}},
        {"card: status 7", true, 7, 1, {kPopupStatus4 + 3}},
        {"card: all eight", true, 8, 1, {kPopupStatus4, kPopupStatus4 + 1, kPopupStatus4 + 2, kPopupStatus4 + 3}},
        {"card: a level of 0 sets nothing", true, 6, 0, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.card) {
            // The skill field selects the card by the place passed as the third argument to
            // give_card, so the two must agree.
            battle_state().skill = 0;
            give_card(0, 0, 0, 20);
            // For a status card the last two values are the status and its level, matching eff_val
            // and eff_val2 of a status special.
            skill(20, 5, 0, 3, 0, c.status, c.level);
            battle_status_card(0, 0, 1, 0);
        } else {
            special(1, c.status, c.level);
            battle_status_special(0, 0, 1, 0);
        }
        std::vector<int32_t> shown;
        // Every kind is looked at, not just the expected ones, so a stray popup fails too. The
        // scan runs upwards, which is why the expected lists are in ascending order.
        for (int32_t kind = 0; kind <= kPopupLastKind; ++kind)
            if (popup(kind, 3) >= 0) shown.push_back(kind);
        EXPECT_EQ(shown, c.popups) << c.name;
    }
}

TEST_F(SpecialsTest, RevivalOnlyRaisesTheFallen) {
    special(0, 0, 0);
    // A living target keeps its 400 HP and earns the acting side no points.
    battle_revive_special(0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 400);
    EXPECT_EQ(battle_side(0).score, 0u);
    stats(1, 0).hp_now = 0;
    // Inflicted before the revival so that the check below shows the statuses being cleared as HP
    // returns to half the maximum.
    battle_status_inflict(&mon(1, 0), 5, 1);
    battle_revive_special(0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 500);
    EXPECT_EQ(SbS5::get(mon(1, 0).sb), 0u);
    EXPECT_EQ(battle_side(0).score, 500u);
}

// The cards are played one after another on the same target, so each expected value starts from
// the one before: attack goes 9000, 8000, then 9000 again.
TEST_F(SpecialsTest, CardOutcomes) {
    // The bonus belongs to the monster that plays the card, not to the target.
    mon(0, 0).item_bonus = 40;
    battle_state().skill = 0;
    give_card(0, 0, 0, 20);

    // Healing card: 30 % of 1000, + 40 for category 5; sub-effect 1 also clears the statuses.
    skill(20, 5, 0, 0, 1, 30, 0);
    battle_status_inflict(&mon(1, 0), 6, 1);
    battle_heal_card(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 740);
    EXPECT_EQ(SbS6::get(mon(1, 0).sb), 0u);

    // Lowering card: attack - (value + bonus), energy - value2.
    skill(20, 6, 0, 5, 0, 960, 2);
    battle_lower_card(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).attack, 8000);
    EXPECT_EQ(mon(1, 0).energy, 3);

    // Raising card with a status word: attack + value + bonus; status 7 takes with popup 10.
    skill(20, 5, 0, 4, 0, 960, 0x0701);
    battle_raise_card(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).attack, 9000);
    EXPECT_EQ(SbS7::get(mon(1, 0).sb), 1u);
    EXPECT_EQ(popup(kPopupStatus4 + 3, 3), 0);
    // These points come from the status alone; the healing and lowering cards before it scored
    // nothing.
    EXPECT_EQ(battle_side(0).score, 250u);

    // Revival card on a fallen monster: half the maximum + the bonus, 500 points.
    skill(20, 5, 0, 1, 0, 0, 0);
    stats(1, 0).hp_now = 0;
    battle_revive_card(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 540);
    EXPECT_EQ(battle_side(0).score, 750u);
}

TEST_F(SpecialsTest, SacrificeRaiseTakesFromTheNeighbours) {
    put(0, 1, 3, Stats{.hp_now = 600});
    // A fallen neighbour has no HP to give, so the raise comes from slot 1 alone.
    put(0, 2, 4, Stats{.hp_now = 0});
    battle_state().skill = 1;
    give_card(0, 0, 1, 21);
    skill(21, 1, 0, 4, 5, 100, 50);
    stats(0, 0).attack = 1000;
    battle_raise_card(0, 0, 0, 0);
    // The living neighbour loses 600 x 50 / 100 and adds 600 x 50 / 200 to the raise.
    EXPECT_EQ(stats(0, 1).hp_now, 300);
    EXPECT_EQ(stats(0, 0).attack, 1000 + 100 + 150);
    EXPECT_EQ(popup(kPopupDamage, 1), 300);
}

TEST_F(SpecialsTest, EscapeChance) {
    struct Case {
        uint32_t base;
        uint8_t own_initiative;
        uint8_t other_initiative;
        int32_t r100;
        uint32_t chance;
        int escapes;
    };
    // The roll must be below the chance: 49 escapes at 50, but 50 does not. The chance is kept
    // within 0 to 100, so a base of 110 becomes 100. Slower opponents, with a larger initiative
    // number, make escape easier.
    const Case cases[] = {
        {50, 100, 100, 49, 50, 1}, {50, 100, 100, 50, 50, 0},   {50, 100, 200, 99, 100, 1},
        {50, 255, 0, 0, 0, 0},     {110, 100, 100, 99, 100, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        stats(0, 0).initiative = c.own_initiative;
        stats(1, 0).initiative = c.other_initiative;
        put(1, 1, 3, Stats{.initiative = 1, .hp_now = 0});  // the fallen do not count
        // The field carries the base chance in and is overwritten with the final chance, so it
        // must be set again before each roll.
        battle_state().cmd_side = c.base;
        set_rolls({roll(100, c.r100)});
        EXPECT_EQ(battle_escape_roll(0), c.escapes);
        EXPECT_EQ(battle_state().cmd_side, c.chance);
    }
}

TEST_F(SpecialsTest, FusionTables) {
    struct Case {
        uint16_t a;
        uint16_t b;
        bool b_alive;
        int32_t result;
    };
    // The order of a pair does not matter, as 12 and 19 show. Two of the same monster or a fallen
    // partner give -1, meaning no fusion.
    const Case pairs[] = {
        {12, 19, true, 15}, {19, 12, true, 15},  {6, 82, true, 7},      {6, 11, true, 9},
        {5, 53, true, 14},  {65, 74, true, 69},  {110, 134, true, 135}, {80, 79, true, 78},
        {30, 18, true, 28}, {176, 76, true, 77}, {12, 12, true, -1},    {12, 19, false, -1},
    };
    for (const Case& c : pairs) {
        SetUp();
        put(0, 0, c.a);
        put(0, 1, c.b, Stats{.hp_now = static_cast<uint16_t>(c.b_alive ? 1 : 0)});
        EXPECT_EQ(battle_fusion2_result(0, 0, 0, 1), c.result) << c.a << "+" << c.b;
    }
    struct Three {
        uint16_t id[3];
        bool all_alive;
        int32_t result;
    };
    const Three threes[] = {
        {{172, 0, 173}, true, 2},   {{140, 133, 36}, true, 48}, {{156, 155, 154}, true, 160},
        {{172, 0, 173}, false, -1}, {{172, 1, 173}, true, -1},
    };
    for (const Three& c : threes) {
        SetUp();
        for (int32_t slot = 0; slot < 3; ++slot) {
            // In the failing case just the third monster has fallen, which is enough to refuse the
            // fusion.
            put(1, slot, c.id[slot], Stats{.hp_now = static_cast<uint16_t>(slot == 2 && !c.all_alive ? 0 : 1)});
        }
        EXPECT_EQ(battle_fusion3_result(1), c.result);
    }
}

TEST_F(SpecialsTest, SummoningAnsweredByTheOpponentsSummon) {
    put(1, 0, 162);
    put(0, 1, 3);
    monster_flags[181] |= kMonsterHasDef;
    // Here the same field holds the id of the monster to summon.
    battle_state().cmd_side = 161;
    battle_summon(0, 0);
    // The opponent's 162 answers the summoning of 161: it turns into 181 and the summoner's side
    // receives 180 instead of 161.
    EXPECT_EQ(mon(1, 0).unit_mon->id, 181);
    EXPECT_EQ(mon(1, 0).unit_mon->def, monster_def_get(181));
    EXPECT_EQ(battle_state().arena, 18);
    EXPECT_EQ(game_config_get(3), 18u);
    EXPECT_EQ(battle_get_terrain(), 7);
    // A summoning marks the whole mask, unlike a fusion, which sets the bits of the merged slots.
    EXPECT_EQ(battle_side(0).fused_mask, 255);
    ASSERT_NE(mon(0, 0).unit_mon, nullptr);
    EXPECT_EQ(mon(0, 0).unit_mon->id, 180);
    // The summoner's companion leaves the field.
    EXPECT_EQ(mon(0, 1).unit_mon, nullptr);
}

TEST_F(SpecialsTest, SummoningArenaBySide) {
    for (const int32_t side : {0, 1}) {
        SetUp();
        put(side, 0, 5);
        battle_state().cmd_side = 162;
        battle_summon(side, 0);
        // With an ordinary opponent the summoned 162 keeps its id, and the arena depends on which
        // side called it.
        EXPECT_EQ(battle_state().arena, side == 0 ? 17 : 14);
        EXPECT_EQ(mon(side, 0).unit_mon->id, 162);
    }
}

TEST_F(SpecialsTest, FusionMergesTheChosenMonsters) {
    put(0, 0, 12);
    put(0, 1, 19);
    put(0, 2, 5);
    monster_flags[15] |= kMonsterHasDef | kMonsterHasRoster;
    // For a fusion the field is a mask of the slots to merge, and mon below holds the resulting
    // id, 15 for 12 and 19.
    battle_state().cmd_side = battle_mask_bit(0, 0) | battle_mask_bit(0, 1);
    battle_state().mon = 15;
    battle_fuse(0, 1);
    EXPECT_EQ(mon(0, 0).unit_mon, nullptr);
    ASSERT_NE(mon(0, 1).unit_mon, nullptr);
    EXPECT_EQ(mon(0, 1).unit_mon->id, 15);
    // The new monster lives in the side's own storage, so the slot no longer points to the unit's
    // monster.
    EXPECT_EQ(mon(0, 1).unit_mon, &battle_side(0).fused_unit_mon);
    // Bits 0 and 1 stand for the two merged slots; the bystander in slot 2 is not included.
    EXPECT_EQ(battle_side(0).fused_mask, 0x03);
    EXPECT_EQ(battle_side(0).fused_slot, 1);
    EXPECT_EQ(monster_is_seen(0, 15), 1);
}

}  // namespace
}  // namespace battle_test
