// Turn order, the turn queue and the statuses that tick when a turn begins.
#include "port/core/src/game/battle/battle_turns.h"

#include "port/core/src/game/battle/battle_damage.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"

namespace battle_test {
namespace {

class TurnsTest : public BattleRulesTest {};

std::vector<uint8_t> queue() {
    const BattleState& b = battle_state();
    return std::vector<uint8_t>(b.turn_queue, b.turn_queue + kBattleMonsterSlots);
}

TEST_F(TurnsTest, RoundOrderDrawsInitiativeWithinAQuarter) {
    // v = s + trunc(s x (r51 - 25) / 100); the smallest acts first.
    put(0, 0, 1, Stats{.initiative = 100});  // r 0: 75
    put(0, 2, 2, Stats{.initiative = 80});   // r 50: 100
    put(1, 0, 3, Stats{.initiative = 90});   // r 25: 90
    put(1, 1, 4, Stats{.initiative = 10, .hp_now = 0});
    battle_state().pos = 6;
    set_rolls({roll(51, 0), roll(51, 50), roll(51, 25)});
    EXPECT_EQ(battle_round_order(), 1);
    EXPECT_EQ(queue(), (std::vector<uint8_t>{0, 3, 2, 6, 6, 6}));
    EXPECT_EQ(battle_state().pos, 0);
}

TEST_F(TurnsTest, EqualDrawnValuesActInCodeOrder) {
    put(1, 2, 1, Stats{.initiative = 100});  // r 25: 100
    put(0, 1, 2, Stats{.initiative = 80});   // r 50: 100
    set_rolls({roll(51, 50), roll(51, 25)});
    battle_round_order();
    EXPECT_EQ(queue(), (std::vector<uint8_t>{1, 5, 6, 6, 6, 6}));
}

TEST_F(TurnsTest, NobodyAliveGivesNoOrder) {
    put(0, 0, 1, Stats{.hp_now = 0});
    EXPECT_EQ(battle_round_order(), 0);
    EXPECT_EQ(queue(), (std::vector<uint8_t>(6, 6)));
}

TEST_F(TurnsTest, QueueAdvanceDropAndRestart) {
    BattleState& b = battle_state();
    const uint8_t order[6] = {0, 4 | kBattleQueueBegun, 4, 2, 6, 6};
    std::memcpy(b.turn_queue, order, sizeof(order));
    b.pos = 1;
    // A begun place does not match: the next unstarted place of code 4 is dropped.
    EXPECT_EQ(battle_turn_drop(1, 1), 1);
    EXPECT_EQ(queue(), (std::vector<uint8_t>{0, 4 | kBattleQueueBegun, 6, 2, 6, 6}));
    EXPECT_EQ(battle_turn_drop(1, 1), 0);
    EXPECT_EQ(battle_turn_drop(0, 0), 0);  // before pos
    b.pos = 5;
    EXPECT_EQ(battle_turn_advance(), 6);
    EXPECT_EQ(battle_turn_advance(), 6);
    EXPECT_EQ(battle_turn_drop(0, 2), 0);
    battle_turn_restart(1, 2);
    EXPECT_EQ(queue(), (std::vector<uint8_t>{5 | kBattleQueueBegun, 6, 6, 6, 6, 6}));
    EXPECT_EQ(b.pos, 0);
    EXPECT_EQ(battle_turn_advance(), 1);
}

TEST_F(TurnsTest, TheBattleGoesOnWhileBothStandAndSomeoneCanAct) {
    put(0, 0, 1);
    put(1, 0, 2);
    EXPECT_EQ(battle_can_continue(), 1);
    mon(0, 0).energy = 0;
    EXPECT_EQ(battle_can_continue(), 1);
    mon(1, 0).energy = 0;
    EXPECT_EQ(battle_can_continue(), 0);
    mon(1, 0).energy = 1;
    SideGaveUp::set(battle_side(1).flags, 1);
    EXPECT_EQ(battle_can_continue(), 0);
    SideGaveUp::set(battle_side(1).flags, 0);
    stats(0, 0).hp_now = 0;
    EXPECT_EQ(battle_can_continue(), 0);
    stats(0, 0).hp_now = 1;
    battle_state().battle_stalemate_hook = [] { return int32_t{1}; };
    EXPECT_EQ(battle_can_continue(), 0);
}

TEST_F(TurnsTest, NextActorBeginsTheRoundAndItsTurns) {
    put(0, 0, 1, Stats{.initiative = 50}, 0);  // no energy: its statuses still tick once
    put(0, 1, 2, Stats{.initiative = 100});
    put(1, 0, 3, Stats{.initiative = 200});
    battle_status_inflict(&mon(0, 0), 1, 1);
    BattleState& b = battle_state();
    b.pos = 6;
    // Drawn initiatives keep their order; status 1 holds its first tick (threshold 0).
    set_rolls({roll(51, 25), roll(51, 25), roll(51, 25), {1000, 0, 999}});
    EXPECT_EQ(battle_next_actor(), battle_mask_bit(0, 1));
    EXPECT_EQ(b.order_head, 1);
    EXPECT_EQ(queue(), (std::vector<uint8_t>{0 | kBattleQueueBegun, 1 | kBattleQueueBegun, 3, 6, 6, 6}));
    EXPECT_EQ(b.pos, 1);
    EXPECT_EQ(mon(0, 0).timer[1], 1u);
    EXPECT_EQ(battle_next_actor(), battle_mask_bit(0, 1));  // its turn is under way
    battle_turn_advance();
    // Asleep (status 5 holds at threshold 0 with luck 0): the turn passes to the next round.
    battle_status_inflict(&mon(1, 0), 5, 1);
    set_rolls({{1000, 0, 999}, roll(51, 25), roll(51, 25), roll(51, 25), {1000, 0, 999}, {1000, 999, 999}});
    EXPECT_EQ(battle_next_actor(), battle_mask_bit(0, 1));
    EXPECT_EQ(b.order_head, 2);
    EXPECT_EQ(mon(1, 0).timer[5], 1u);
    // Nobody with energy left: the battle cannot go on.
    mon(0, 1).energy = 0;
    mon(1, 0).energy = 0;
    EXPECT_EQ(battle_next_actor(), 0u);
}

struct TickCase {
    const char* name;
    int32_t status;
    uint8_t level;
    uint32_t timer;
    uint8_t luck;
    std::initializer_list<Roll> rolls;
    int ended;
    uint16_t hp_after;
    uint32_t timer_after;
};

TEST_F(TurnsTest, StatusTicks) {
    // HP 990 of 1000. Poison and regeneration of level L move HP by 10 L + (r201 - 100) x L / 100.
    const TickCase cases[] = {
        {"poison 3, low", 4, 3, 0, 0, {roll(1000, 999), roll(201, 0)}, 0, 990 - 27, 1},
        {"poison 3, high", 4, 3, 0, 0, {roll(1000, 0), roll(201, 200)}, 0, 990 - 33, 1},
        {"regeneration 3 stops at the maximum", 0, 3, 0, 0, {roll(1000, 0), roll(201, 200)}, 0, 1000, 1},
        {"regeneration 3, middle", 0, 3, 5, 0, {roll(1000, 999), roll(201, 100)}, 0, 1000, 6},
        // Status 5 with luck 2 and one turn behind it: 40 + 20 x 2 = 80 against the roll.
        {"sleep ends below 80", 5, 1, 1, 2, {roll(1000, 79)}, 1, 990, 0},
        {"sleep holds at 80", 5, 1, 1, 2, {roll(1000, 80)}, 0, 990, 2},
        {"poison ends: 40 x 2 + 10 x 3", 4, 2, 2, 3, {roll(1000, 109)}, 1, 990, 0},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        BattleMonster& m = put(0, 0, 1, Stats{.luck = c.luck, .hp_now = 990});
        battle_status_inflict(&m, c.status, c.level);
        m.timer[c.status] = c.timer;
        SBL_RandState = state_for_rolls(c.rolls);
        EXPECT_EQ(battle_status_tick(0, &m, c.status), c.ended);
        EXPECT_EQ(stats(0, 0).hp_now, c.hp_after);
        EXPECT_EQ(m.timer[c.status], c.timer_after);
        EXPECT_EQ(battle_monster_status_level(m, c.status) != 0, c.ended == 0);
    }
}

TEST_F(TurnsTest, TurnStartTicksEveryStatusInOrderAndClearsNothingElse) {
    BattleMonster& m = put(0, 0, 1, Stats{.hp_now = 500});
    battle_status_inflict(&m, 0, 2);  // regeneration 2
    battle_status_inflict(&m, 4, 1);  // poison 1
    // Status 0 holds (threshold 0) and heals 20; status 4 holds (threshold 0, luck 0) and
    // takes 10: the random part truncates to 0 for these spreads.
    set_rolls({{1000, 0, 999}, {201, 51, 149}, {1000, 0, 999}, {201, 1, 199}});
    battle_turn_start_status(0, 0);
    EXPECT_EQ(stats(0, 0).hp_now, 510);
    EXPECT_EQ(m.timer[0], 1u);
    EXPECT_EQ(m.timer[4], 1u);
    battle_state().phase = 127;  // the end states tick nothing
    battle_turn_start_status(0, 0);
    EXPECT_EQ(m.timer[0], 1u);
}

TEST_F(TurnsTest, EaseMovesByTheStepWithoutPassing) {
    struct Case {
        int32_t step;
        uint16_t target;
        uint16_t value;
        int moved;
        uint16_t after;
    };
    const Case cases[] = {{31, 1000, 900, 1, 931},
                          {31, 1000, 990, 1, 1000},
                          {31, 900, 1000, 1, 969},
                          {31, 995, 1000, 1, 995},
                          {31, 500, 500, 0, 500}};
    for (const Case& c : cases) {
        uint16_t v = c.value;
        EXPECT_EQ(battle_ease_u16(c.step, c.target, &v), c.moved);
        EXPECT_EQ(v, c.after);
    }
}

}  // namespace
}  // namespace battle_test
