// Hit tests and damage: the exact numbers of the battle's damage rules for
// chosen rolls, with guarding, statuses, criticals, counterattacks and defeats.
#include "port/core/src/game/battle/battle_damage.h"

#include "tests/port/core/game/battle/battle_rules_fixture.h"

namespace battle_test {
namespace {

constexpr uint32_t kExpBonus = 6;  // the fixture's monsters share their marshal's affinities

// A draw that has to take place but whose result does not matter. It keeps the later rolls of a
// list in their proper places.
Roll any(int32_t n) { return {n, 0, n - 1}; }

class DamageTest : public BattleRulesTest {
protected:
    // 5000 hit points are more than any table case here takes, so the rewards for a defeat do not
    // mix with the numbers under test.
    void SetUp() override {
        BattleRulesTest::SetUp();
        put(0, 0, 1);
        put(1, 0, 2, Stats{.hp = 5000, .hp_now = 5000});
    }
};

// One row of the basic attack table. r201 is the spread roll from 0 to 200, where 100 means no
// spread, and guard_after tells whether the target still guards after the hit.
struct BasicCase {
    const char* name;
    uint16_t attack;
    bool guard;
    uint8_t target_sa;  // statuses 0..3 of the target
    bool reduced;
    int32_t r201;
    int32_t loss;
    uint32_t target_exp;
    uint32_t target_points;
    bool guard_after;
};

// The capped row uses a base of 12000 instead of 20000: 100 x 12000 / 10000 + 12000 / 10 = 1320.
// In the guarding row (1000 - 500) / 10 = 50 is halved to 25 and the guard is broken. With attack
// 400 the rest would be negative, so the loss is 0, the guard holds and the experience is doubled.
TEST_F(DamageTest, BasicAttackDamageFollowsTheTable) {
    // Defence 500; base = attack; dmg = (r201 - 100) x base / 10000 + (base - defence if guarding) / 10.
    const BasicCase cases[] = {
        {"plain", 1000, false, 0, false, 100, 100, 0, 0, false},
        {"spread down", 1000, false, 0, false, 0, 90, 0, 0, false},
        {"spread up", 1000, false, 0, false, 200, 110, 0, 0, false},
        {"capped at 12000", 20000, false, 0, false, 200, 1320, 0, 0, false},
        {"guarding halves the rest", 1000, true, 0, false, 100, 25, 2 + kExpBonus, 50, false},
        {"a guard that takes nothing", 400, true, 0, false, 100, 0, 2 * (2 + kExpBonus), 50, true},
        {"status 3 halves", 1000, false, 1u << 1, false, 100, 50, 0, 0, false},
        {"reduced keeps 80 %", 1000, false, 0, true, 100, 80, 0, 0, false},
        {"status 3 then reduced", 1000, false, 1u << 1, true, 100, 40, 0, 0, false},
    };
    for (const BasicCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Hit points, experience, scores and popups carry over between hits, so each row needs a
        // fresh battle.
        SetUp();
        stats(0, 0).attack = c.attack;
        StanceGuard::set(mon(1, 0).stance_bits, c.guard ? 1 : 0);
        mon(1, 0).sa = c.target_sa;
        ProtectReduced::set(mon(1, 0).protect_bits, c.reduced ? 1 : 0);
        // The rolls are set last because setting up a battle draws random numbers too.
        set_rolls({any(1000), roll(201, c.r201)});
        battle_damage_basic(0, 0, 1, 0);
        EXPECT_EQ(stats(1, 0).hp_now, 5000 - c.loss);
        EXPECT_EQ(stats(1, 0).exp, c.target_exp);
        EXPECT_EQ(battle_side(1).score, c.target_points);
        EXPECT_EQ(battle_side(0).score, static_cast<uint32_t>(c.loss));
        EXPECT_EQ(StanceGuard::get(mon(1, 0).stance_bits) != 0, c.guard_after);
        // 3 is the target's place, side 1 x 3 + slot 0. A hit that takes nothing is still expected
        // to show a popup with 0.
        EXPECT_EQ(popup(kPopupDamage, 3), c.loss);
    }
}

// The cap comes before the doubling: 24000 / 10 - 100 x 24000 / 10000 = 2160, against 1200 - 120 =
// 1080 for the plain hit. The critical hit also brings 500 points and some experience.
TEST_F(DamageTest, CriticalHitDoublesTheCappedBase) {
    struct Case {
        int32_t critical_roll;
        int32_t loss;
        int32_t popup_kind;
        uint32_t attacker_points;
        uint32_t attacker_exp;
    };
    // Luck 20: a roll of 1000 below 100 is critical; 12000 doubles to 24000.
    const Case cases[] = {
        {99, 2160, kPopupCritical, 500 + 2160, 2 + kExpBonus},
        {100, 1080, kPopupDamage, 1080, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        stats(0, 0).luck = 20;
        stats(0, 0).attack = 20000;
        set_rolls({roll(1000, c.critical_roll), roll(201, 0)});
        battle_damage_basic(0, 0, 1, 0);
        EXPECT_EQ(stats(1, 0).hp_now, 5000 - c.loss);
        EXPECT_EQ(popup(c.popup_kind, 3), c.loss);
        EXPECT_EQ(battle_side(0).score, c.attacker_points);
        EXPECT_EQ(stats(0, 0).exp, c.attacker_exp);
    }
}

TEST_F(DamageTest, TargetStatusesStrikeBack) {
    // Status 1 takes 100 from the attacker's attack; status 2 strikes back with
    // attack / 20 + (r201 - 100) x (attack / 2) / 10000, even when the hit defeats it.
    stats(1, 0).attack = 400;
    // Fewer hit points than the hit takes, so they have to stop at 0 and the target strikes back
    // although it is already defeated.
    stats(1, 0).hp_now = 50;
    SaS1::set(mon(1, 0).sa, 1);
    SaS2::set(mon(1, 0).sa, 1);
    // The third roll belongs to the strike back, which has a spread of its own.
    set_rolls({any(1000), roll(201, 100), roll(201, 200)});
    battle_damage_basic(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 0);
    EXPECT_EQ(stats(0, 0).attack, 900);
    EXPECT_EQ(stats(0, 0).hp_now, 1000 - 22);  // 400 / 20 + 100 x 200 / 10000
    EXPECT_EQ(battle_side(1).score, 22u);
}

// The affinity bonus is added to each award separately, so the attacker gets it twice: 14 + 156 =
// 170. Its partner gets only the share, 156. The score adds up to 2460.
TEST_F(DamageTest, DefeatRewardsTheAttackersSide) {
    put(0, 1, 3);
    stats(0, 0).level = 10;
    stats(0, 0).power = 100;
    stats(1, 0).level = 20;
    stats(1, 0).power = 300;
    stats(1, 0).hp_now = 100;
    mon(1, 0).energy = 2;
    set_rolls({any(1000), roll(201, 100)});
    battle_damage_basic(0, 0, 1, 0);
    ASSERT_EQ(stats(1, 0).hp_now, 0);
    // 8 for beating a higher level, then a share of 300 / 2 alive to each of the side.
    EXPECT_EQ(stats(0, 0).exp, (8 + kExpBonus) + (150 + kExpBonus));
    EXPECT_EQ(stats(0, 1).exp, 150 + kExpBonus);
    // 100 damage, (2 x 10 + 100) x 300 / 100, and 10 x the power difference.
    EXPECT_EQ(battle_side(0).score, 100u + 360u + 2000u);
}

// The plain case gives (1000 + 500) / 10 = 150. With eff_up 1 the loss is the same, but the
// target's attack also falls by eff_val2, from 1000 to 700. Unlike a basic attack, a special
// leaves the guard standing.
TEST_F(DamageTest, SpecialDamage) {
    struct Case {
        uint8_t eff_up;
        bool guard;
        int32_t loss;
        uint16_t target_attack;
        bool guard_after;
    };
    // Attack 1000, eff_val 500, eff_val2 300, defence 500.
    const Case cases[] = {
        {0, false, 150, 1000, false},
        {2, false, 50, 1000, false},
        {1, false, 150, 700, false},
        {0, true, 50, 1000, true},  // (1500 - 500) / 10, halved; the guard stays
    };
    for (const Case& c : cases) {
        SetUp();
        def(0, 0).special = {1, 0, 3, c.eff_up, 500, 300};
        StanceGuard::set(mon(1, 0).stance_bits, c.guard ? 1 : 0);
        set_rolls({any(1000), roll(201, 100)});
        battle_damage_special(0, 0, 1, 0);
        EXPECT_EQ(stats(1, 0).hp_now, 5000 - c.loss);
        EXPECT_EQ(stats(1, 0).attack, c.target_attack);
        EXPECT_EQ(StanceGuard::get(mon(1, 0).stance_bits) != 0, c.guard_after);
    }
}

// The sum is 1000 + 100 + 500 from the partner, and a tenth of it is 160. Status 3 would halve a
// basic attack, so the full 160 shows that it is ignored here.
TEST_F(DamageTest, LinkedDamageAddsThePartnersAndIgnoresTargetStatuses) {
    put(0, 1, 3, Stats{.attack = 500});
    def(0, 0).special = {1, 1, 3, 0, 100, 0};
    StanceLinkA::set(mon(0, 0).stance_bits, 1);
    SaS3::set(mon(1, 0).sa, 1);
    set_rolls({any(1000), roll(201, 100)});
    battle_damage_linked(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 5000 - 160);
}

// With the item bonus the value becomes 1100, and 1100 x 6554 >> 16 = 110. The high byte of value2
// names the status and the low byte its level, as in 0x0403. In the last column -1 means that no
// popup is shown.
TEST_F(DamageTest, CardDamage) {
    struct Case {
        uint8_t category;
        uint8_t sub;
        uint16_t value2;
        int32_t loss;
        uint8_t target_energy;
        uint32_t attacker_points;
        int32_t status_popup;
    };
    // Value 1000: 1000 x 6554 >> 16 = 100; with the item bonus 100 (categories 5..9): 110.
    const Case cases[] = {
        {1, 4, 0, 100, 5, 100, -1},           {5, 4, 0, 110, 5, 110, -1},
        {1, 6, 2, 100, 3, 100, -1},           {1, 0, 0x0305, 100, 5, 100 + 250, -1},  // status 3 takes without a popup
        {1, 0, 0x0403, 100, 5, 100 + 250, 0},                                         // poison level 3: popup 7
    };
    for (const Case& c : cases) {
        SetUp();
        mon(0, 0).item_bonus = 100;
        skill(7, c.category, 3, 2, c.sub, 1000, c.value2);
        give_card(0, 0, 0, 7);
        battle_state().skill = 0;
        set_rolls({roll(201, 100)});
        battle_damage_card(0, 0, 1, 0);
        EXPECT_EQ(stats(1, 0).hp_now, 5000 - c.loss);
        EXPECT_EQ(mon(1, 0).energy, c.target_energy);
        EXPECT_EQ(battle_side(0).score, c.attacker_points);
        EXPECT_EQ(popup(kPopupStatus4, 3), c.status_popup);
    }
    // This reads what the last case left behind, the low byte of 0x0403, so that case has to stay
    // at the end of the table.
    EXPECT_EQ(SbTimer4::get(mon(1, 0).sb), 3u);
}

// A card's damage is halved by a guard, but the defence is not subtracted: 100 / 2 = 50, where a
// basic attack of 1000 would take 25. The target gets neither the experience nor the 50 points of
// a guarded basic attack.
TEST_F(DamageTest, CardDamageOnAGuardHalvesWithoutGuardRewards) {
    skill(7, 1, 3, 2, 4, 1000, 0);
    give_card(0, 0, 0, 7);
    StanceGuard::set(mon(1, 0).stance_bits, 1);
    set_rolls({roll(201, 100)});
    battle_damage_card(0, 0, 1, 0);
    EXPECT_EQ(stats(1, 0).hp_now, 5000 - 50);
    EXPECT_EQ(stats(1, 0).exp, 0u);
    EXPECT_EQ(battle_side(1).score, 0u);
}

// The roll has to reach the limit, not pass it: luck 10 x 5 = 50, and 50 + 750 = 800 with status
// 7. Each limit is tried on both sides.
TEST_F(DamageTest, HitRollsAgainstLuck) {
    struct Case {
        bool guard;
        bool blind;
        int32_t r1000;
        int lands;
    };
    // Target luck 10: 50 to beat, 200 guarding, 750 more when the attacker has status 7.
    const Case cases[] = {
        {false, false, 49, 0}, {false, false, 50, 1}, {true, false, 199, 0},
        {true, false, 200, 1}, {false, true, 799, 0}, {false, true, 800, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        stats(1, 0).luck = 10;
        StanceGuard::set(mon(1, 0).stance_bits, c.guard ? 1 : 0);
        SbS7::set(mon(0, 0).sb, c.blind ? 1 : 0);
        set_rolls({roll(1000, c.r1000)});
        EXPECT_EQ(battle_special_attack_lands(0, 0, 1, 0), c.lands) << c.r1000;
        // The first call has used up the roll, so the second needs it set again.
        set_rolls({roll(1000, c.r1000)});
        EXPECT_EQ(battle_basic_attack_lands(0, 0, 1, 0), c.lands) << c.r1000;
    }
}

// Slots 1 and 2 of side 1 were never filled. An unchanged random state shows that the calls return
// before drawing, so an empty slot cannot shift later rolls.
TEST_F(DamageTest, AnEmptySlotTakesNoHit) {
    const uint32_t before = SBL_RandState;
    battle_damage_basic(0, 0, 1, 2);
    battle_damage_card(0, 0, 1, 1);
    battle_counterattack(1, 2, 0, 0);
    EXPECT_EQ(battle_basic_attack_lands(0, 0, 1, 2), 0);
    EXPECT_EQ(stats(0, 0).hp_now, 1000);
    EXPECT_EQ(battle_side(0).score, 0u);
    EXPECT_EQ(SBL_RandState, before);
}

// Luck 99 would normally ask for a roll of 495 or more. The single comparison of the random state
// at the end covers all four calls.
TEST_F(DamageTest, SureHitsDrawNothing) {
    stats(1, 0).luck = 99;
    skill(9, 0, 0, 0, 3, 0, 0);
    give_card(0, 0, 1, 9);
    const uint32_t before = SBL_RandState;
    EXPECT_EQ(battle_basic_attack_lands(0, 0, 1, 0), 1);
    // Overwriting the card means that the next sure hit can come only from the battle art.
    stats(0, 0).card[1] = {255, 0};
    def(0, 0).battle_art = {5, 10, 0};
    EXPECT_EQ(battle_basic_attack_lands(0, 0, 1, 0), 1);
    // A status special lands on its own side, and on anyone when it does not lower.
    put(0, 1, 3, Stats{.luck = 99});
    def(0, 0).special.eff_up = 1;
    EXPECT_EQ(battle_status_special_lands(0, 0, 0, 1), 1);
    def(0, 0).special.eff_up = 0;
    EXPECT_EQ(battle_status_special_lands(0, 0, 1, 0), 1);
    EXPECT_EQ(SBL_RandState, before);
}

// The target's luck of 10 puts the limit at 50, so 50 lets the art's status take and 49 stops the
// card's. The rolls are used in a fixed order, the art before the card, and a failed status adds
// no points.
TEST_F(DamageTest, StatusArtAndPassiveCardsEachRollToLand) {
    // Art kind 0 (status word 0x0502: status 5) and a passive status card (0x0603).
    def(0, 0).battle_art = {1, 0, 0x0502};
    skill(11, 0, 0, 0, 0, 0, 0x0603);
    give_card(0, 0, 0, 11);
    stats(1, 0).luck = 10;
    // crit, spread, the art lands (50 or more), the card misses.
    set_rolls({any(1000), roll(201, 100), roll(1000, 50), roll(1000, 49)});
    battle_damage_basic(0, 0, 1, 0);
    EXPECT_EQ(SbS5::get(mon(1, 0).sb), 1u);
    EXPECT_EQ(SbS6::get(mon(1, 0).sb), 0u);
    EXPECT_EQ(popup(kPopupStatus4 + 1, 3), 0);
    // The damage, and 250 for the status that took.
    EXPECT_EQ(battle_side(0).score, 100u + 250u);
}

}  // namespace
}  // namespace battle_test
