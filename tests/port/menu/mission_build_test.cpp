// Rebuilding a mission's start state from the earlier missions' scripts: which
// gifts and removals a replay applies (hub part, side blocks, the winning block,
// not the lost ones), the rewards, the hub part's unit masks and the army level.
#include <gtest/gtest.h>

#include <memory>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/src/menu/mission_build.h"
#include "tests/support/core_mission_script.h"

namespace {

using test_support::mission_script::offset_of;

// A mission script in host order, every command a block end until written.
class ScriptBuilder {
public:
    ScriptBuilder() : s_(std::make_unique<MissionScript>()) {
        *s_ = MissionScript{};
        for (HubCmd& c : s_->commands) c.kind = 0xFF;
        s_->entry_b = 0xFFFF;
        for (uint8_t& card : s_->reward_cards) card = 255;
    }
    HubCmd& op(int index, uint8_t opcode) {
        HubCmd& c = s_->commands[index];
        c = HubCmd{};
        c.op = opcode;
        return c;
    }
    void marker(int index, uint16_t section) {
        HubCmd& c = op(index, 0);
        c.kind = 0x4C;
        c.arg.w[0] = section;
    }
    void give_monster(int index, uint16_t id, uint8_t level) {
        HubCmd& c = op(index, 35);
        c.arg.w[0] = id;
        c.arg.b[2] = 0;
        c.arg.b[3] = level;
    }
    void give_unit(int index, uint16_t slot) {
        HubCmd& c = op(index, 35);
        c.arg.w[0] = slot;
        c.arg.b[2] = 2;
    }
    void take_monster(int index, uint8_t id) {
        HubCmd& c = op(index, 36);
        c.arg.b[0] = 1;
        c.arg.b[1] = id;
    }
    void take_marshal(int index, uint8_t slot) { op(index, 36).arg.b[1] = slot; }
    void end(int index, bool won) { op(index, 39).arg.b[0] = won ? 1 : 0; }
    // A condition of the clock (unknown to a replay) with two targets.
    void clock_test(int index, uint16_t taken, uint16_t not_taken) {
        HubCmd& c = op(index, 48);
        c.arg.w[0] = taken;
        c.arg.w[1] = not_taken;
    }
    void map_part(int first) { s_->entry_b = offset_of(first); }
    MissionScript& script() { return *s_; }

private:
    std::unique_ptr<MissionScript> s_;
};

class MissionBuild : public ::testing::Test {
protected:
    void SetUp() override {
        game_config_init();
        monster_flags_reset();
        game_mission_counts[0] = 22;
        game_mission_counts[1] = 21;
        game_mission_counts[2] = 10;
        for (int32_t l = 1; l <= 100; ++l) game_exp_table[l - 1] = static_cast<uint16_t>((l - 1) * 100);
        for (StartUnitDef& unit : game_start_units) {
            unit = StartUnitDef{};
            unit.marshal = 57;
            for (UnitMonster& m : unit.monster) m.id = 0xFFFF;
        }
        for (int32_t slot = 0; slot < 3; ++slot) {
            StartUnitDef& unit = game_start_units[slot];
            unit.marshal = static_cast<uint8_t>(slot + 1);
            unit.marshal_level = 5;
            unit.monster[0] = UnitMonster{3, 0, static_cast<uint16_t>(10 + slot), {255, 255, 255}, 0};
        }
        save_new_game();
        save_set_story(0);
        start_unit_give(0);
    }
    MissionRequest request(int32_t side = 1, int32_t rewards = 1) { return MissionRequest{0, 1, -1, rewards, 0, side}; }
};

// Hub part: a start unit and a monster, then the world map menu's section.
// Map part from 10: a side block (monster 40), a lost block that takes monster 20,
// and the winning block that gives monster 41.
ScriptBuilder story_script() {
    ScriptBuilder b;
    b.give_unit(0, 1);
    b.give_monster(1, 20, 4);
    b.marker(2, 2);
    b.op(10, 15);
    b.clock_test(11, offset_of(30), 0);
    b.op(12, 27).arg.w[0] = offset_of(10);  // back to the loop: the block's end
    b.clock_test(13, offset_of(40), offset_of(50));
    b.map_part(10);
    b.give_monster(30, 40, 2);
    b.op(31, 31);
    b.take_monster(40, 20);
    b.end(41, false);
    b.give_monster(50, 41, 6);
    b.end(51, true);
    b.script().reward_gold = 25;
    b.script().reward_cards[0] = 7;
    return b;
}

TEST_F(MissionBuild, ReplayAppliesTheHubPartTheSideBlocksAndTheWinButNotTheLoss) {
    ScriptBuilder b = story_script();
    MissionSelectResult r{};
    missionsel_replay_script(b.script(), 0, 0, request(), &r);
    EXPECT_EQ(r.replayed, 1);
    EXPECT_EQ(r.gifts, 4);  // unit 1, monster 20, side monster 40, win monster 41
    EXPECT_EQ(r.removals, 0);
    EXPECT_EQ(r.loss_blocks, 1);
    EXPECT_EQ(r.no_win, 0);
    EXPECT_EQ(marshal_is_owned(0, 1), 1);
    for (int32_t id : {20, 40, 41}) EXPECT_EQ(monster_is_owned(0, id), 1) << id;
    EXPECT_EQ(level_from_exp(monster_roster_get(0, 41)->exp), 6);
    EXPECT_EQ(save_get_gold(), 1250u);
    EXPECT_EQ(skill_card_count(), 1);
}

TEST_F(MissionBuild, OptionsLeaveOutSideGiftsAndRewards) {
    ScriptBuilder b = story_script();
    MissionSelectResult r{};
    missionsel_replay_script(b.script(), 0, 0, request(0, 0), &r);
    EXPECT_EQ(r.side_left_out, 1);
    EXPECT_EQ(monster_is_owned(0, 40), 0);
    EXPECT_EQ(monster_is_owned(0, 41), 1) << "the win block's gift is not a side gift";
    EXPECT_EQ(save_get_gold(), 1000u);
    EXPECT_EQ(skill_card_count(), 0);
}

TEST_F(MissionBuild, WinningPathFollowsVariablesAndJumpsAndCountsMissingWins) {
    // The block sets variable 3 before testing it: the walk takes the winning branch,
    // reached through a jump from the condition's taken target.
    ScriptBuilder b;
    b.marker(0, 2);  // a hub part that ends at once
    b.map_part(10);
    b.op(10, 15);
    b.op(11, 32);  // enters its first target
    b.script().commands[11].arg.w[2] = offset_of(20);
    b.script().commands[11].arg.w[3] = 0;
    b.op(20, 28).arg.b[0] = 3;
    b.script().commands[20].arg.b[1] = 9;
    HubCmd& test = b.op(21, 52);
    test.arg.b[0] = 3;
    test.arg.b[1] = 9;
    test.arg.w[1] = offset_of(30);
    test.arg.w[2] = offset_of(40);
    b.op(30, 27).arg.w[0] = offset_of(35);
    b.give_monster(35, 42, 1);
    b.end(36, true);
    b.take_monster(40, 10);
    b.end(41, true);
    MissionSelectResult r{};
    missionsel_replay_script(b.script(), 0, 0, request(), &r);
    EXPECT_EQ(r.no_win, 0);
    EXPECT_EQ(monster_is_owned(0, 42), 1);
    EXPECT_EQ(r.removals, 0) << "the branch not taken";

    ScriptBuilder lost;
    lost.marker(0, 2);
    lost.map_part(10);
    lost.clock_test(11, offset_of(20), 0);
    lost.end(20, false);
    MissionSelectResult none{};
    missionsel_replay_script(lost.script(), 0, 0, request(), &none);
    EXPECT_EQ(none.no_win, 1);
    EXPECT_EQ(none.loss_blocks, 1);
}

TEST_F(MissionBuild, TheHubPartEndsAfterSection2AndItsContinuationIsWalkedAsABlock) {
    // The hub part: a start unit through op 42 (left to the blocks), section 2, its end;
    // then a continuation that gives monster 44 and ends as given.
    auto script = [](uint16_t first_section, bool continuation_lost) {
        ScriptBuilder b;
        b.marker(0, first_section);
        b.op(1, 42).arg.b[2] = 2;
        b.marker(2, 2);
        b.give_monster(4, 44, 3);
        if (continuation_lost) b.end(5, false);
        else b.op(5, 31);
        b.map_part(10);
        b.op(11, 15);
        return b;
    };
    struct Case {
        const char* what;
        uint16_t first_section;
        bool lost;
        int owned;
    } cases[] = {
        {"a continuation back to the map is applied", 0, false, 1},
        {"a continuation that only loses is left out", 0, true, 0},
        {"from section 4 on no marker changes the section, so the hub part runs on", 4, true, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        ScriptBuilder b = script(c.first_section, c.lost);
        MissionSelectResult r{};
        missionsel_replay_script(b.script(), 0, 0, request(), &r);
        EXPECT_EQ(monster_is_owned(0, 44), c.owned) << c.what;
        EXPECT_EQ(marshal_is_owned(0, 2), 0) << c.what << ": the hub walk does not apply op 42";
    }
}

TEST_F(MissionBuild, AKnownConditionInTheMapLoopWalksOnlyItsOwnSide) {
    // "Is the marshal of slot 0 with the player?" It is (the first start unit), so only
    // the taken side's block is a side block; the other is never walked.
    ScriptBuilder b;
    b.marker(0, 2);
    b.map_part(10);
    HubCmd& test = b.op(11, 58);
    test.arg.b[0] = 0;
    test.arg.w[1] = offset_of(30);
    test.arg.w[2] = offset_of(40);
    b.give_monster(30, 60, 1);
    b.op(31, 31);
    b.give_monster(40, 61, 1);
    b.op(41, 31);
    MissionSelectResult r{};
    missionsel_replay_script(b.script(), 0, 0, request(), &r);
    EXPECT_EQ(monster_is_owned(0, 60), 1);
    EXPECT_EQ(monster_is_owned(0, 61), 0);
}

TEST_F(MissionBuild, AnUnknownConditionInABlockEntersItsFirstRealTarget) {
    // A side block tests the clock: the walk enters the first target that is neither
    // "next" nor "return", comes back from it and goes on to the map.
    struct Case {
        uint16_t first_block;
        int owned_62, owned_63;
    } cases[] = {{0, 1, 0}, {50, 0, 1}};
    for (const Case& c : cases) {
        SetUp();
        ScriptBuilder b;
        b.marker(0, 2);
        b.map_part(10);
        b.clock_test(11, offset_of(30), 0);
        b.clock_test(30, c.first_block ? offset_of(c.first_block) : 0, offset_of(40));
        b.op(31, 31);
        b.give_monster(40, 62, 1);
        b.op(41, 30);
        b.give_monster(50, 63, 1);
        b.op(51, 30);
        MissionSelectResult r{};
        missionsel_replay_script(b.script(), 0, 0, request(), &r);
        EXPECT_EQ(monster_is_owned(0, 62), c.owned_62) << c.first_block;
        EXPECT_EQ(monster_is_owned(0, 63), c.owned_63) << c.first_block;
    }
}

TEST_F(MissionBuild, AWalkThatLoopsEndsAtTheFifthVisitOfACommand) {
    // A side block that gives a card and jumps back to the gift: the walk records the
    // gift on its first four visits, ends quietly on the fifth and is applied as a
    // block that neither wins nor loses.
    ScriptBuilder b;
    b.marker(0, 2);
    b.map_part(10);
    b.clock_test(11, offset_of(30), 0);
    HubCmd& card = b.op(30, 35);
    card.arg.w[0] = 7;
    card.arg.b[2] = 1;
    b.op(31, 27).arg.w[0] = offset_of(30);
    MissionSelectResult r{};
    missionsel_replay_script(b.script(), 0, 0, request(1, 0), &r);
    EXPECT_EQ(r.gifts, 4);
    EXPECT_EQ(skill_card_count(), 4);
    EXPECT_EQ(r.loss_blocks, 0);
    EXPECT_EQ(r.no_win, 1);
}

TEST_F(MissionBuild, HubPartMasksNameTheSlotsItUnlocksAndTouches) {
    ScriptBuilder b;
    b.give_unit(0, 2);
    b.take_marshal(1, 4);
    b.give_unit(2, 5);
    b.take_marshal(3, 5);
    b.marker(4, 2);
    uint32_t touched = 0;
    EXPECT_EQ(missionsel_hub_unit_masks_of(b.script(), &touched), 1u << 2);
    EXPECT_EQ(touched, (1u << 2) | (1u << 4) | (1u << 5));
}

TEST_F(MissionBuild, AutoLevelIsTheRoundedEnemyAverageWithTheClearedBonus) {
    MissionDef& m = mission_defs[kMissionRowStart[0] + 3];
    m = MissionDef{};
    for (StartUnitDef& unit : m.enemy) {
        unit.marshal = 57;
        for (UnitMonster& mon : unit.monster) mon.id = 255;
    }
    EXPECT_EQ(missionsel_auto_level(0, 3, 0), 1) << "no monsters";
    m.enemy[0].marshal = 2;
    m.enemy[0].monster[0] = UnitMonster{10, 0, 5, {}, 0};
    m.enemy[0].monster[1] = UnitMonster{13, 0, 6, {}, 0};
    m.enemy[1].marshal = 57;  // no marshal: not counted
    m.enemy[1].monster[0] = UnitMonster{90, 0, 7, {}, 0};
    EXPECT_EQ(missionsel_auto_level(0, 3, 0), 12);
    EXPECT_EQ(missionsel_auto_level(0, 3, 3), 72);
    EXPECT_EQ(missionsel_auto_level(0, 3, 7), 99);
    EXPECT_EQ(missionsel_auto_level(0, 30, 0), 1) << "no such mission";
}

TEST_F(MissionBuild, RaisingTheArmyNeverLowersALevel) {
    RosterEntry* low = monster_roster_get(0, 20);
    RosterEntry* high = monster_roster_get(0, 21);
    roster_init_from_def(3, monster_def_get(20), low);
    roster_init_from_def(50, monster_def_get(21), high);
    monster_set_owned(0, 20, 1);
    monster_set_owned(0, 21, 1);
    missionsel_raise_army(30);
    EXPECT_EQ(level_from_exp(low->exp), 30);
    EXPECT_EQ(level_from_exp(high->exp), 50);
}

}  // namespace
