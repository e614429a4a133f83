// The battle records' accessors: the monster mask walk and the side and slot checks.
#include <gtest/gtest.h>

#include "port/core/src/game/state/battle_state.h"

namespace {

// Checks the accessors of the shared battle records: tests write a side directly or through a
// setter, then read it back through the getters. The fixture empties both sides and the battle
// state before and after each test, so no flag, score or entry pointer carries over. Bad sides,
// units and slots must be refused, with a return value that depends on the accessor.
class BattleStateTest : public ::testing::Test {
protected:
    // Battle tests before this one may leave sides behind: start from empty ones.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        battle_side(0) = {};
        battle_side(1) = {};
        battle_state() = {};
    }
};

TEST_F(BattleStateTest, MaskPopWalksSideZeroFirstAndIgnoresOtherBits) {
    MonsterMask mask = 0xF0F8 | battle_mask_bit(1, 0) | battle_mask_bit(0, 2) | battle_mask_bit(1, 2);
    int32_t side = -1, slot = -1;
    const int32_t expected[][2] = {{0, 2}, {1, 0}, {1, 2}};
    for (const auto& e : expected) {
        ASSERT_EQ(battle_mask_pop(&mask, &side, &slot), 1);
        EXPECT_EQ(side, e[0]);
        EXPECT_EQ(slot, e[1]);
    }
    EXPECT_EQ(battle_mask_pop(&mask, &side, &slot), 0);
    EXPECT_EQ(mask, 0xF0F8u);  // no monster bit left: unchanged
    EXPECT_EQ(side, 1);
    // A monster bit is waiting here, yet a null side pointer makes the pop return 0 and leave the
    // bit in place, so a refused call loses no monster.
    MonsterMask one = 1;
    EXPECT_EQ(battle_mask_pop(&one, nullptr, &slot), 0);
    EXPECT_EQ(one, 1u);
}

TEST_F(BattleStateTest, SideAccessorsKeepTheOtherFlagBits) {
    battle_side(1).flags = 0xE0;
    EXPECT_EQ(battle_side_set_unit(1, 7), 1);
    EXPECT_EQ(battle_side(1).flags, 0xE7);
    EXPECT_EQ(battle_side_unit(1), 7);
    for (const auto& [side, unit] : {std::pair{2, 1}, {-1, 1}, {0, 8}, {0, -1}}) EXPECT_EQ(battle_side_set_unit(side, unit), 0);
    EXPECT_EQ(battle_side_unit(2), -1);
    // Clearing the CPU setting drops only bit 7, 0xE7 to 0x67; the unit number 7 in the low bits
    // stays.
    EXPECT_EQ(battle_side_set_cpu(1, 0), 1);
    EXPECT_EQ(battle_side(1).flags, 0x67);
    EXPECT_EQ(battle_side_set_cpu(1, 2), 0);
    EXPECT_EQ(battle_side_is_cpu(0), 0);
    EXPECT_EQ(battle_side_is_cpu(3), -1);
    battle_side(0).score = 42;
    EXPECT_EQ(battle_side_score(0), 42u);
    // A bad side scores 0, the same as a real side with no points, whereas the unit and model
    // getters return -1.
    EXPECT_EQ(battle_side_score(5), 0u);
    battle_side(0).model_row[2] = 17;
    EXPECT_EQ(battle_unit_model(0, 2), 17);
    EXPECT_EQ(battle_unit_model(0, 3), -1);
    EXPECT_EQ(battle_unit_model(2, 0), -1);
}

TEST_F(BattleStateTest, AliveNeedsAnEntryWithHitPoints) {
    BattleUnitMonster entry{};
    // The side now points at a local; TearDown clears that pointer after the test.
    battle_side(1).mon[1].unit_mon = &entry;
    EXPECT_EQ(battle_monster_alive(1, 1), 0);
    entry.stats.hp_now = 1;
    EXPECT_EQ(battle_monster_alive(1, 1), 1);
    EXPECT_EQ(battle_monster_alive(1, 0), 0);
    EXPECT_EQ(battle_monster_alive(1, 3), 0);
}

}  // namespace
