// The computer's choices: selections, picks, and the priority of its rules.
#include "port/core/src/game/battle/battle_ai.h"

#include "port/core/src/game/battle/battle_phases.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"

namespace battle_test {
namespace {

class CpuTest : public BattleRulesTest {
protected:
    // The computer's side 1 acts with its slot 0 against three player monsters.
    void SetUp() override {
        BattleRulesTest::SetUp();
        put(1, 0, 50);
        battle_state().menu_actor = battle_state().acting = battle_mask_bit(1, 0);
    }
    static void silence(int32_t side, int32_t slot) { SbS6::set(mon(side, slot).sb, 1); }
};

TEST_F(CpuTest, CompareTable) {
    struct Case {
        int32_t cmp;
        int32_t value;
        int32_t threshold;
        int passes;
    };
    const Case cases[] = {{0, 4, 5, 1}, {0, 5, 5, 0}, {1, 5, 5, 1},  {1, 6, 5, 0}, {2, 5, 5, 1},
                          {2, 4, 5, 0}, {3, 4, 5, 1}, {3, 5, 5, 0},  {4, 5, 5, 1}, {4, 4, 5, 0},
                          {5, 6, 5, 1}, {5, 5, 5, 0}, {6, 0, 99, 1}, {7, 5, 5, 0}, {-1, 5, 5, 0}};
    for (const Case& c : cases) EXPECT_EQ(battle_cpu_compare(c.cmp, c.value, c.threshold), c.passes) << c.cmp;
}

TEST_F(CpuTest, SelectReadsTheKindsOfTheAliveMonsters) {
    put(0, 0, 1, Stats{.hp = 1000, .attack = 300, .defence = 40, .hp_now = 200, .power = 70}, 2);
    put(0, 1, 2, Stats{.hp = 1000, .attack = 500, .defence = 90, .hp_now = 100, .power = 10}, 7);
    put(0, 2, 3, Stats{.hp = 1000, .attack = 900, .hp_now = 0});
    battle_status_inflict(&mon(0, 1), 5, 1);
    const MonsterMask side0 = 0x07;
    struct Case {
        int32_t kind;
        int32_t cmp;
        int32_t threshold;
        MonsterMask result;
    };
    const Case cases[] = {
        {0, 0, 50, 0x03},     // 20 % and 10 %; the fallen one never counts
        {0x80, 0, 50, 0x02},  // the single lowest
        {1, 5, 400, 0x02},   {0x81, 5, 0, 0x02}, {2, 4, 40, 0x03}, {3, 1, 10, 0x02},
        {4, 4, 4, 0x02},     {4, 2, 0, 0},       {5, 5, 2, 0x02},  {0x85, 6, 0, 0x02},  // energy 2 then 7
    };
    for (const Case& c : cases) {
        EXPECT_EQ(battle_cpu_select(side0, c.kind, c.cmp, c.threshold), c.result) << c.kind << "/" << c.cmp;
    }
}

TEST_F(CpuTest, BestSelectionKeepsTheFirstAmongEquals) {
    put(0, 0, 1, Stats{.hp = 1000, .hp_now = 100});
    put(0, 1, 2, Stats{.hp = 1000, .hp_now = 100});
    EXPECT_EQ(battle_cpu_select(0x07, 0x80, 0, 30), battle_mask_bit(0, 0));
}

TEST_F(CpuTest, PickSearchesOnlyTheSideItMayFind) {
    put(1, 1, 51);
    put(1, 2, 52);
    put(0, 0, 1);
    // Mode 0 without the actor in the mask: always another own monster.
    for (const int32_t r3 : {0, 1, 2}) {
        set_rolls({roll(2, 0), roll(3, r3), roll(3, 1)});
        EXPECT_EQ(battle_cpu_pick(1, 0, 0, battle_mask_bit(1, 1)), battle_mask_bit(1, 1));
    }
    // Mode 0 with the actor and a roll of 2 equal to 0: the actor.
    set_rolls({roll(2, 0)});
    EXPECT_EQ(battle_cpu_pick(1, 0, 0, 0x0700), battle_mask_bit(1, 0));
    // Mode 3: a slot of the other side; a mask without one ends the search at once.
    set_rolls({roll(3, 2), roll(3, 0)});
    EXPECT_EQ(battle_cpu_pick(1, 0, 3, 0x0001), battle_mask_bit(0, 0));
    EXPECT_EQ(battle_cpu_pick(1, 0, 3, 0x0600), 0u);
    EXPECT_EQ(battle_cpu_pick(1, 0, 0, 0), 0u);
    EXPECT_EQ(battle_cpu_pick(1, 0, 5, 0x0102), 0x0102u);
}

TEST_F(CpuTest, SilencedMonsterAttacksTheMostWoundedEnemy) {
    silence(1, 0);
    put(0, 0, 1, Stats{.hp = 1000, .attack = 900, .hp_now = 250});
    put(0, 1, 2, Stats{.hp = 1000, .hp_now = 100});
    put(0, 2, 3, Stats{.hp = 1000, .hp_now = 100});
    const uint32_t before = SBL_RandState;
    EXPECT_EQ(battle_cpu_choose(1, 0), 1);
    EXPECT_EQ(SBL_RandState, before);
    const BattleState& b = battle_state();
    EXPECT_EQ(b.target_mask, battle_mask_bit(0, 1));
    EXPECT_EQ(b.confirm_phase, kPhaseBasicFirst);
    EXPECT_EQ(b.phase, kPhaseActionDelay);
    EXPECT_EQ(b.phase_timer, 10);
    EXPECT_EQ(b.banner, 0);
}

TEST_F(CpuTest, BasicAttackFallsBackToStrengthThenChance) {
    silence(1, 0);
    put(0, 0, 1, Stats{.attack = 300});
    put(0, 1, 2, Stats{.attack = 800});
    // A roll of 3 equal to 0: the strongest.
    set_rolls({roll(3, 0)});
    battle_cpu_choose(1, 0);
    EXPECT_EQ(battle_state().target_mask, battle_mask_bit(0, 1));
    // Otherwise a random alive enemy: rolls of 3 until one stands there.
    set_rolls({roll(3, 1), roll(3, 2), roll(3, 0)});
    battle_cpu_choose(1, 0);
    EXPECT_EQ(battle_state().target_mask, battle_mask_bit(0, 0));
}

TEST_F(CpuTest, NobodyToAttackMeansWaiting) {
    silence(1, 0);
    put(0, 0, 1, Stats{.hp_now = 0});
    EXPECT_EQ(battle_cpu_choose(1, 0), 0);
    EXPECT_EQ(battle_state().phase, kPhaseWait);
}

TEST_F(CpuTest, DefendAndWaitRolls) {
    put(0, 0, 1);
    set_rolls({roll(6, 0)});
    EXPECT_EQ(battle_cpu_choose(1, 0), 1);
    EXPECT_EQ(battle_state().phase, kPhaseDefend);
    set_rolls({roll(6, 1), roll(10, 0)});
    EXPECT_EQ(battle_cpu_choose(1, 0), 1);
    EXPECT_EQ(battle_state().phase, kPhaseWait);
}

TEST_F(CpuTest, AWoundedMonsterFusesBeforeAnythingElse) {
    // Actor id 12 at 20 % with a fusion card; partner 19 in slot 2, slot 1 empty.
    put(1, 0, 12, Stats{.hp = 1000, .hp_now = 200});
    put(1, 2, 19);
    put(0, 0, 1);
    skill(30, 1, 0, 6, 0, 0, 0);
    give_card(1, 0, 1, 30);
    skill(31, 1, 3, 2, 0, 500, 0);  // a damage card the fusion comes before
    give_card(1, 0, 0, 31);
    battle_state().bystander_mask = 0x0404;
    EXPECT_EQ(battle_cpu_choose(1, 0), 1);
    const BattleState& b = battle_state();
    EXPECT_EQ(b.mon, 15u);
    EXPECT_EQ(b.skill, 1);
    EXPECT_EQ(b.target_mask, battle_mask_bit(1, 2));
    EXPECT_EQ(b.cmd_side, battle_mask_bit(1, 2) | battle_mask_bit(1, 0));
    EXPECT_EQ(b.pick, 0);
    EXPECT_EQ(b.bystander_mask, 0u);
    EXPECT_EQ(b.confirm_phase, kPhaseFusionAll);
    EXPECT_EQ(b.banner, 2);
}

TEST_F(CpuTest, AHealthyMonsterKeepsItsFusionCard) {
    put(1, 0, 12, Stats{.hp = 1000, .hp_now = 900}, 5);
    put(1, 2, 19);
    put(0, 0, 1);
    skill(30, 1, 0, 6, 0, 0, 0);
    give_card(1, 0, 0, 30);
    set_rolls({roll(6, 5), roll(10, 9)});  // no defence, no waiting: the basic attack
    battle_cpu_choose(1, 0);
    EXPECT_EQ(battle_state().confirm_phase, kPhaseBasicFirst);
}

TEST_F(CpuTest, ReviveCardComesFirst) {
    put(1, 1, 51, Stats{.hp_now = 0});
    put(0, 0, 1);
    skill(32, 1, 0, 1, 0, 0, 0);  // a revival card on the own side, chosen target
    give_card(1, 0, 2, 32);
    set_rolls({roll(2, 1), roll(3, 1)});
    EXPECT_EQ(battle_cpu_choose(1, 0), 1);
    const BattleState& b = battle_state();
    EXPECT_EQ(b.confirm_phase, kPhaseCardFirst + 1);
    EXPECT_EQ(b.target_mask, battle_mask_bit(1, 1));
    EXPECT_EQ(b.skill, 2);
}

}  // namespace
}  // namespace battle_test
