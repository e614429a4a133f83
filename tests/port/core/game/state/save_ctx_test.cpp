// The save context: layout, field accessors, rankings, the card stock, formations and a new game.
#include <gtest/gtest.h>

#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/flow/debug_menu.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/saved_tables.h"

namespace {

// Exercises the save context through its accessors: field limits, the ranking, the card stock,
// formations and the ways an army is made. The fixture writes small tables and then starts a new
// game from them, so each test begins from the same save. Data flows from the start unit, mission
// or duel tables into roster entries and formations, and from there into the built battle units,
// and the tests check these stages in turn. The first argument of the roster, formation and unit
// calls is the side, 0 for the player and 1 for the enemy. The state is global, so the story,
// mission and cleared stories have to be set before the call that builds from them.
class SaveContext : public ::testing::Test {
protected:
    void SetUp() override {
        saved_.keep(game_mission_counts);
        saved_.keep(game_exp_table);
        saved_.keep(game_start_units);
        saved_.keep(game_skill_defs);
        saved_.keep(game_monster_defs);
        saved_.keep(mission_defs);
        game_config_init();
        monster_flags_reset();
        // The first story has 22 missions, numbered 0 to 21; the limits tested below depend on
        // this count.
        game_mission_counts[0] = 22;
        game_mission_counts[1] = 21;
        game_mission_counts[2] = 10;
        for (int32_t l = 1; l <= 100; ++l) game_exp_table[l - 1] = static_cast<uint16_t>((l - 1) * 100);
        for (StartUnitDef& unit : game_start_units) {
            unit = StartUnitDef{};
            // Zeroing alone would leave id 0 in these fields, so the marks for none are written
            // out: 57 for a marshal and 0xFFFF for a monster.
            unit.marshal = 57;
            for (UnitMonster& m : unit.monster) m.id = 0xFFFF;
        }
        for (int32_t story = 0; story < 3; ++story) {
            // Each story owns ten start units in a row, so the first units of the stories are
            // entries 0, 10 and 20. Only these have a marshal.
            StartUnitDef& unit = game_start_units[story * 10];
            unit.marshal = static_cast<uint8_t>(story + 1);
            unit.marshal_level = 5;
            // The fields used are level 3, monster id 10, 11 or 12 by story, and skill 7 as the
            // one card; 255 is an empty card place.
            unit.monster[0] = UnitMonster{3, 0, static_cast<uint16_t>(10 + story), {7, 255, 255}, 0};
        }
        // The number of uses sits in the top three bits, so 3 << 13 gives a card 3 uses.
        game_skill_defs[7].refill_uses = 3 << 13;
        // The new game comes last because it makes the roster entries from the tables filled
        // above.
        save_new_game();
    }
    test_support::SavedTables saved_;
};

TEST_F(SaveContext, SavedPartSizeAndBackupHoldIt) {
    uint32_t size = 0;
    uint8_t* ctx = save_get_ctx(&size);
    EXPECT_EQ(size, 279488u);
    // The pointer leads to the live context, not to a copy.
    EXPECT_EQ(ctx, reinterpret_cast<uint8_t*>(&save_ctx()));
    uint32_t backup = 0;
    save_get_ctx_backup(&backup);
    // The backup area may be larger than the saved part but never smaller, or a copy would run
    // past its end.
    EXPECT_GE(backup, size);
}

TEST_F(SaveContext, NewGame) {
    EXPECT_EQ(save_get_gold(), 1000u);
    EXPECT_EQ(save_get_story(), 0);
    EXPECT_EQ(save_get_mission(), 0);
    EXPECT_EQ(battle_get_terrain(), 7);
    EXPECT_EQ(skill_card_count(), 0);
    for (int32_t place = 0; place < 512; ++place) ASSERT_EQ(skill_card_get(place), 255) << place;
    for (int32_t story = 0; story < 3; ++story) {
        save_set_story(story);
        for (int32_t team = 0; team < 10; ++team)
            EXPECT_EQ(marshal_is_owned(0, team), team == 0 ? 1 : 0) << story << " " << team;
        const RosterEntry* monster = monster_roster_get(0, 10 + story);
        ASSERT_NE(monster, nullptr);
        EXPECT_EQ(monster->flags & 1, 0);  // the start unit's monsters are not owned
        EXPECT_EQ(monster->card[0].skill, 7);
        EXPECT_EQ(monster->card[0].uses, 3);
        EXPECT_EQ(level_from_exp(monster->exp), 3);
    }
}

TEST_F(SaveContext, FieldSettersRefuseOutOfRange) {
    EXPECT_EQ(save_set_story(3), 0);
    EXPECT_EQ(save_set_mission(22), 1);  // one past the last mission
    EXPECT_EQ(save_set_mission(23), 0);
    EXPECT_EQ(save_set_mission(-1), 0);
    // Refused values leave the field alone, so the 22 set before them is still there.
    EXPECT_EQ(save_get_mission(), 22);
    battle_set_terrain(9);
    EXPECT_EQ(battle_get_terrain(), 7);
    EXPECT_EQ(battle_set_terrain_owner(-1), 0);
    battle_set_terrain_owner(0x3F);
    // The low four bits, 15, are cut to 7, while the two bits above them, 0x30, are kept.
    EXPECT_EQ(battle_get_terrain_owner(), 0x37);
    EXPECT_EQ(game_set_time_of_day(3), 0);
    EXPECT_EQ(game_set_time_of_day(2), 1);
    EXPECT_EQ(game_config_get(kConfigTime), 2u);
}

TEST_F(SaveContext, RankingInsertsByScore) {
    auto record = [](uint32_t score, uint8_t marshal) {
        RankEntry r{};
        r.score = score;
        r.marshal = marshal;
        return r;
    };
    // Five records fill the table, so the next insert has to push one out.
    for (uint32_t score : {500u, 400u, 300u, 200u, 100u}) {
        const RankEntry r = record(score, 1);
        save_team_record_insert(&r);
    }
    RankEntry same = record(300, 9);
    // On a tie the newer record goes first: 300 lands at place 2, the older 300 moves to 3, 200 to
    // 4, and 100 drops out.
    EXPECT_EQ(save_team_record_insert(&same), 2);
    EXPECT_EQ(save_team_record_get(2)->marshal, 9);
    EXPECT_EQ(save_team_record_get(3)->score, 300u);
    EXPECT_EQ(save_team_record_get(4)->score, 200u);
    RankEntry low = record(50, 1);
    // A score of 50 is below the last one kept, 200, so nothing is stored and the result is -1.
    EXPECT_EQ(save_team_record_insert(&low), -1);
    EXPECT_EQ(save_team_record_insert(nullptr), -1);
    EXPECT_EQ(save_team_record_get(5), nullptr);
}

TEST_F(SaveContext, SkillCardStock) {
    EXPECT_EQ(skill_card_set(0, 61), 1);
    EXPECT_EQ(skill_card_get(0), 61);
    EXPECT_EQ(skill_card_count(), 0);  // 61 is no skill
    EXPECT_EQ(skill_card_set(1, 70), 1);
    // A card number of 70 is accepted by the call but stored as 255, an empty place.
    EXPECT_EQ(skill_card_get(1), 255);
    EXPECT_EQ(skill_card_set(512, 1), 0);
    EXPECT_EQ(skill_card_get(512), -1);
    // Places 0 and up must be empty again, since the next loop expects all 512 adds to find room.
    for (int32_t place = 0; place < 512; ++place) skill_card_set(place, 255);
    for (int32_t i = 0; i < 512; ++i) ASSERT_EQ(skill_card_add(i % 61), 1);
    // With every place taken, even a valid card is refused.
    EXPECT_EQ(skill_card_add(0), 0);
    EXPECT_EQ(skill_card_add(61), 0);
    // The categories are set against the order of the ids, so the sort shows which one counts:
    // skill 5 of category 0 comes before skill 2 of category 1.
    game_skill_defs[5].category_target = 0;
    game_skill_defs[2].category_target = 1;
    for (int32_t place = 0; place < 512; ++place) skill_card_set(place, 255);
    skill_card_add(2);
    skill_card_add(5);
    skill_card_add(5);
    skill_card_set(10, 61);
    skill_card_sort();
    EXPECT_EQ(skill_card_get(0), 5);
    EXPECT_EQ(skill_card_get(1), 5);
    EXPECT_EQ(skill_card_get(2), 2);
    EXPECT_NE(skill_card_get(3), 2);
}

TEST_F(SaveContext, FormationsAndOwnership) {
    Formation* f = formation_set(0, 3, 58, 1, 2, 3);
    ASSERT_NE(f, nullptr);
    // Marshal 58 is out of range, and the whole team is emptied, including the monsters 1, 2 and 3
    // given with it.
    EXPECT_EQ(f->marshal, 57);
    for (uint16_t m : f->monster) EXPECT_EQ(m, 0xFFFF);
    formation_set(0, 3, 4, 10, 11, 12);
    // A -1 leaves its place as it was, so marshal 4 and monster 11 stay. Id 180 is stored as 161,
    // the id whose roster entry it shares.
    formation_set(0, 3, -1, 180, -1, -1);
    // The pointer from the first call still shows the team, because later calls change the same
    // record in place.
    EXPECT_EQ(f->marshal, 4);
    EXPECT_EQ(f->monster[0], 161);
    EXPECT_EQ(f->monster[1], 11);
    formation_set(0, 3, -1, 177, -1, -1);  // no roster records
    EXPECT_EQ(f->monster[0], 0xFFFF);
    EXPECT_EQ(formation_set(2, 0, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(formation_get(0, 10), nullptr);

    monster_set_owned(0, 20, 1);
    EXPECT_EQ(monster_is_seen(0, 20), 1);
    // Giving a monster up clears the ownership but not the seen mark, which owning it had set.
    monster_set_owned(0, 20, 0);
    EXPECT_EQ(monster_is_owned(0, 20), 0);
    EXPECT_EQ(monster_is_seen(0, 20), 1);
    monster_set_team(0, 20, 15);
    // Team 10 means no team, and larger numbers are cut to it; in the same way slot 8 means not
    // deployed.
    EXPECT_EQ(monster_get_team(0, 20), 10);
    EXPECT_EQ(monster_get_team(0, 177), -1);
    EXPECT_EQ(marshal_set_slot(0, 2, 12), 1);
    EXPECT_EQ(marshal_get_slot(0, 2), 8);
    EXPECT_EQ(marshal_get_slot(2, 2), -1);
}

TEST_F(SaveContext, StartUnitsAndPlayerUnits) {
    EXPECT_EQ(start_unit_give(1), 0);  // no marshal
    ASSERT_EQ(start_unit_give(0), 1);
    EXPECT_EQ(formation_get(0, 0)->marshal, 1);
    EXPECT_EQ(monster_is_owned(0, 10), 1);
    EXPECT_EQ(monster_get_team(0, 10), 0);
    // Units are built from the deploy slots, so team 0 goes to slot 0 and the other teams are
    // taken out with 8.
    marshal_set_slot(0, 0, 0);
    for (int32_t team = 1; team < 10; ++team) marshal_set_slot(0, team, 8);
    ASSERT_EQ(battle_build_player_units(), 1);
    const BattleUnit* unit = unit_get(0, 0);
    EXPECT_EQ(unit->side_team, 0);
    EXPECT_EQ(unit->monster[0].id, 10);
    EXPECT_EQ(unit->monster[0].stats.level, 3);
    EXPECT_EQ(unit->marshal_stats.level, 5);
    // A slot without a team is built as an empty unit: team 10 and no monsters, rather than
    // whatever was there before.
    EXPECT_EQ(unit_get(0, 1)->side_team, 10);  // emptied
    EXPECT_EQ(unit_get(0, 1)->monster[2].id, 0xFFFF);
}

// A mission's enemy army: every enemy record at level 1 first, then each unit with a
// marshal made 30 levels higher per cleared story, given its monsters and built.
TEST_F(SaveContext, AMissionsEnemyArmyGainsThirtyLevelsPerClearedStory) {
    // The mission's record is found from its story's row start plus its number in the story, here
    // mission 2 of story 0.
    MissionDef& mission = mission_defs[kMissionRowStart[0] + 2];
    for (StartUnitDef& unit : mission.enemy) {
        unit = StartUnitDef{};
        unit.marshal = 57;
        for (UnitMonster& m : unit.monster) m.id = 0xFFFF;
    }
    mission.enemy[0].marshal = 4;
    mission.enemy[0].marshal_level = 5;
    mission.enemy[0].monster[0] = UnitMonster{3, 0, 20, {7, 255, 255}, 0};
    mission.enemy[1].monster[0] = UnitMonster{3, 0, 21, {255, 255, 255}, 0};  // no marshal: not given
    // A team, an owned marshal and an owned monster stand in for an earlier army; the build has to
    // remove all three.
    formation_set(1, 3, 2, 22, -1, -1);  // left from an earlier mission
    marshal_set_owned(1, 3, 1);
    monster_set_owned(1, 22, 1);
    // Two bits are set, so two stories count as cleared and every given level rises by 60: the
    // marshal from 5 to 65, the monster from 3 to 63.
    save_set_cleared(0b101);
    save_set_mission(2);

    ASSERT_EQ(save_build_enemy_army(), 1);
    EXPECT_EQ(level_from_exp(marshal_roster_get(1, 0)->exp), 65);
    EXPECT_EQ(marshal_is_owned(1, 0), 1);
    const RosterEntry* monster = monster_roster_get(1, 20);
    EXPECT_EQ(level_from_exp(monster->exp), 63);
    EXPECT_EQ(monster_is_owned(1, 20), 1);
    EXPECT_EQ(monster_get_team(1, 20), 0);
    EXPECT_EQ(monster->card[0].skill, 7);
    EXPECT_EQ(monster->card[0].uses, 3);
    EXPECT_EQ(formation_get(1, 0)->marshal, 4);
    EXPECT_EQ(formation_get(1, 0)->monster[0], 20);
    EXPECT_EQ(formation_get(1, 0)->monster[1], 0xFFFF);
    EXPECT_EQ(monster_is_owned(1, 21), 0);
    EXPECT_EQ(formation_get(1, 3)->marshal, 57);
    EXPECT_EQ(marshal_is_owned(1, 3), 0);
    EXPECT_EQ(monster_is_owned(1, 22), 0);
    // Monster 22 is not in this mission, so it stays at level 1 from the reset that precedes the
    // units.
    EXPECT_EQ(level_from_exp(monster_roster_get(1, 22)->exp), 1);
    // The side is in the high four bits and the team in the low ones, so 0x10 is team 0 of side 1
    // and 0x11 its team 1.
    EXPECT_EQ(unit_get(1, 0)->side_team, 0x10);
    EXPECT_EQ(unit_get(1, 0)->monster[0].stats.level, 63);
    EXPECT_EQ(unit_get(1, 1)->side_team, 0x11);  // built from its emptied team
    EXPECT_EQ(unit_get(1, 1)->marshal_def, nullptr);
    EXPECT_EQ(unit_get(1, 1)->monster[0].id, 0xFFFF);
    // The player's monster of the same id is untouched.
    EXPECT_EQ(level_from_exp(monster_roster_get(0, 20)->exp), 1);

    save_set_mission(22);  // one past the story's last mission
    // The setter accepts 22, but no mission has that number, so the build refuses it.
    EXPECT_EQ(save_build_enemy_army(), 0);
}

// A story's start: its start units' monsters that are not owned come back at their
// level plus 30 per cleared story, keeping their cards; owned ones are kept; teams,
// marshals, the mission and the flags start over.
TEST_F(SaveContext, AStorysStartRemakesItsUnownedStartMonsters) {
    game_start_units[1].marshal = 8;
    game_start_units[1].monster[0] = UnitMonster{2, 0, 14, {255, 255, 255}, 0};
    // The fixture's new game ran before unit 1 was filled in, so a second one is needed to make
    // monster 14 from it.
    save_new_game();
    monster_set_owned(0, 14, 1);
    monster_set_team(0, 10, 3);
    formation_set(0, 2, 5, 10, -1, -1);
    marshal_set_slot(0, 0, 0);
    // Two cleared stories add 60 levels: the unowned monster 10 goes from 3 to 63, while the owned
    // monster 14 stays at 2.
    save_set_cleared(0b011);
    save_set_mission(5);
    save_set_flags(9);

    save_reset_story();
    EXPECT_EQ(save_get_mission(), 0);
    EXPECT_EQ(save_get_flags(), 0u);
    EXPECT_EQ(level_from_exp(monster_roster_get(0, 10)->exp), 63);
    EXPECT_EQ(monster_roster_get(0, 10)->card[0].skill, 7);
    EXPECT_EQ(level_from_exp(monster_roster_get(0, 14)->exp), 2);  // owned: kept
    EXPECT_EQ(monster_get_team(0, 10), 10);
    EXPECT_EQ(formation_get(0, 2)->marshal, 57);
    // Unlike a new game, a story's start leaves the first marshal unowned.
    EXPECT_EQ(marshal_is_owned(0, 0), 0);
    EXPECT_EQ(marshal_get_slot(0, 0), 8);
}

// The challenge's army: at a level (every monster made at it, those marked for the
// rebuilt army owned, each start marshal alone in its team, three of each start
// card); with bit 7 (levels reset, flags and cards kept); negative (teams of the
// owned marshals only).
TEST_F(SaveContext, TheChallengesArmyIsRebuiltAtALevel) {
    // The mark is cleared everywhere first, so monster 30 is the only one the rebuild gives to the
    // player. Bit 0 of the stock price marks the cards in the same way.
    for (MonsterDef& def : game_monster_defs) def.slot_energy &= static_cast<uint8_t>(~4u);
    game_monster_defs[30].slot_energy |= 4;
    for (SkillDef& skill : game_skill_defs) skill.stock_price &= static_cast<uint16_t>(~1u);
    game_skill_defs[7].stock_price |= 1;
    // Entry 11 is the second start unit of story 1, so its marshal leads team 1 once that story is
    // chosen.
    game_start_units[10 + 1].marshal = 6;
    save_set_story(1);

    save_rebuild_army(20);
    EXPECT_EQ(formation_get(0, 0)->marshal, 2);
    EXPECT_EQ(formation_get(0, 0)->monster[0], 0xFFFF);
    EXPECT_EQ(formation_get(0, 1)->marshal, 6);
    EXPECT_EQ(formation_get(0, 2)->marshal, 57);
    EXPECT_EQ(marshal_is_owned(0, 1), 1);
    EXPECT_EQ(marshal_is_owned(0, 2), 0);
    EXPECT_EQ(level_from_exp(marshal_roster_get(0, 1)->exp), 20);
    EXPECT_EQ(monster_is_owned(0, 30), 1);
    EXPECT_EQ(monster_is_owned(0, 31), 0);
    // Monster 31 has no mark and is not owned, yet it is brought to level 20 like the rest.
    EXPECT_EQ(level_from_exp(monster_roster_get(0, 31)->exp), 20);
    EXPECT_EQ(skill_card_count(), 3);
    // The three copies of the marked card fill places 0 to 2.
    EXPECT_EQ(skill_card_get(2), 7);

    // Ownership, a team and a card are given to monster 31 so the next call can show that it
    // changes levels only.
    monster_set_owned(0, 31, 1);
    monster_set_team(0, 31, 4);
    monster_roster_get(0, 31)->card[1] = CardSlot{7, 2};
    // The low seven bits hold the level, 9, and bit 7 asks for the levels alone to be reset.
    save_rebuild_army(0x80 | 9);
    EXPECT_EQ(level_from_exp(monster_roster_get(0, 31)->exp), 9);
    EXPECT_EQ(monster_is_owned(0, 31), 1);
    EXPECT_EQ(monster_get_team(0, 31), 4);
    EXPECT_EQ(monster_roster_get(0, 31)->card[1].skill, 7);
    EXPECT_EQ(level_from_exp(marshal_roster_get(0, 1)->exp), 9);
    EXPECT_EQ(marshal_is_owned(0, 1), 1);
    EXPECT_EQ(formation_get(0, 1)->marshal, 6);  // teams are kept

    marshal_set_owned(0, 1, 0);
    // A two's complement -1 has bit 7 set as well, yet it gives the teams rebuild, so the sign
    // decides before the bit.
    save_rebuild_army(-1);
    EXPECT_EQ(formation_get(0, 0)->marshal, 2);
    EXPECT_EQ(formation_get(0, 1)->marshal, 57);
    // The rebuild of the teams also takes monster 31 out of team 4.
    EXPECT_EQ(monster_get_team(0, 31), 10);
}

// The debug menu's army: terrain, time and flags cleared, the player's teams
// emptied, then the start units of the mission's required teams given, in team
// order, to deploy slots 0, 1, ... and built; R takes every team.
TEST_F(SaveContext, TheDebugArmyDeploysTheMissionsRequiredTeams) {
    MissionDef& mission = mission_defs[kMissionRowStart[0] + 2];
    // Bits 0 and 2 require teams 0 and 2, which leaves a gap at team 1.
    mission.required = 0b101;
    for (StartUnitDef& unit : mission.enemy) {
        unit = StartUnitDef{};
        unit.marshal = 57;
        for (UnitMonster& m : unit.monster) m.id = 0xFFFF;
    }
    mission.enemy[0].marshal = 4;
    mission.enemy[0].monster[0] = UnitMonster{1, 0, 20, {255, 255, 255}, 0};
    game_start_units[2].marshal = 3;
    game_start_units[2].monster[0] = UnitMonster{2, 0, 15, {255, 255, 255}, 0};
    save_set_mission(2);
    // Terrain, time, flags and a sixth team are set to something else, so the checks can tell a
    // reset from values that were already right.
    battle_set_terrain(2);
    battle_set_terrain_owner(1);
    game_set_time_of_day(2);
    save_set_flags(5);
    marshal_set_owned(0, 5, 1);
    formation_set(0, 5, 9, 16, -1, -1);

    debug_army_setup(0);
    EXPECT_EQ(battle_get_terrain(), 7);
    EXPECT_EQ(battle_get_terrain_owner(), 7);
    EXPECT_EQ(game_config_get(kConfigTime), 0u);
    EXPECT_EQ(save_get_flags(), 0u);
    EXPECT_EQ(marshal_is_owned(0, 5), 0);
    EXPECT_EQ(formation_get(0, 5)->marshal, 57);
    EXPECT_EQ(formation_get(0, 5)->monster[0], 0xFFFF);
    EXPECT_EQ(marshal_get_slot(0, 0), 0);
    // Slots are handed out without gaps: team 2 is the second required team and gets slot 1.
    EXPECT_EQ(marshal_get_slot(0, 2), 1);
    EXPECT_EQ(marshal_is_owned(0, 2), 1);
    EXPECT_EQ(unit_get(0, 0)->side_team, 0);
    EXPECT_EQ(unit_get(0, 0)->monster[0].id, 10);
    // Units are indexed by slot, so unit 1 holds team 2.
    EXPECT_EQ(unit_get(0, 1)->side_team, 2);
    EXPECT_EQ(unit_get(0, 1)->monster[0].id, 15);
    EXPECT_EQ(unit_get(0, 2)->side_team, 10);  // the rest emptied
    EXPECT_EQ(unit_get(0, 7)->side_team, 10);
    EXPECT_EQ(formation_get(1, 0)->marshal, 4);  // the mission's enemy army
    EXPECT_EQ(unit_get(1, 0)->monster[0].id, 20);

    debug_army_setup(1);  // R held: every team, in order
    // Team 1 has no start marshal but still takes slot 1 when every team is asked for, which moves
    // team 2 to slot 2.
    EXPECT_EQ(marshal_get_slot(0, 1), 1);
    EXPECT_EQ(marshal_get_slot(0, 2), 2);
    EXPECT_EQ(unit_get(0, 2)->side_team, 2);
    EXPECT_EQ(unit_get(0, 2)->monster[0].id, 15);
}

// The challenge's opponents come from the duel table: seven entries for a
// challenge, ten for a ranked one, each entry's foe alone on side 1, in the
// entry's arena and time of day.
TEST_F(SaveContext, ChallengeOpponentsComeFromTheirOwnSetOfTheDuelTable) {
    for (int32_t i = 0; i < kDebugDuelCount; ++i) {
        DebugDuelDef& duel = game_debug_duels[i];
        duel = DebugDuelDef{};
        // The arena, marshal and monster id differ from row to row, so reading the wrong entry
        // fails a check. The time repeats over 0, 1 and 2, the values the setter accepts.
        duel.scene_arg = static_cast<uint8_t>(30 + i);
        duel.variant = static_cast<uint8_t>(i % 3);
        duel.foe.marshal = static_cast<uint8_t>(20 + i);
        duel.foe.marshal_level = 9;
        duel.foe.monster[0] = UnitMonster{4, 0, static_cast<uint16_t>(40 + i), {255, 255, 255}, 0};
        duel.foe.monster[1].id = duel.foe.monster[2].id = 255;  // none, as the table marks it
    }
    // Entry 12 is battle 2 of the ranked set, which starts at entry 10; without a marshal it must
    // be refused.
    game_debug_duels[10 + 2].foe.marshal = 57;
    formation_set(1, 5, 3, 1, 2, 3);  // an enemy team left from a mission

    struct Case {
        int32_t ranked, battle, ok, entry;
    } cases[] = {
        {0, 0, 1, 0}, {0, 6, 1, 6}, {0, 7, 0, -1},  // the seven battles of a challenge
        {1, 0, 1, 10}, {1, 9, 1, 19}, {1, 10, 0, -1}, {1, -1, 0, -1},
        {1, 2, 0, -1},  // an entry without a marshal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(challenge_setup_opponent(c.ranked, c.battle), c.ok) << c.ranked << " " << c.battle;
        // Refused cases have no entry, and their -1 must not be used as an index below.
        if (!c.ok) continue;
        const DebugDuelDef& duel = game_debug_duels[c.entry];
        EXPECT_EQ(game_config_get(kConfigBattle), duel.scene_arg) << c.entry;
        EXPECT_EQ(game_config_get(kConfigTime), duel.variant) << c.entry;
        const Formation* foe = formation_get(1, 0);
        EXPECT_EQ(foe->marshal, duel.foe.marshal);
        EXPECT_EQ(foe->monster[0], 40 + c.entry);
        // The table marks an empty place with 255, while the formation holds 0xFFFF, so the setup
        // has to translate it.
        EXPECT_EQ(foe->monster[1], 0xFFFF);
        EXPECT_EQ(formation_get(1, 5)->marshal, 57) << "the other enemy teams are emptied";
        EXPECT_EQ(marshal_is_owned(1, 0), 1);
        EXPECT_EQ(monster_get_team(1, 40 + c.entry), 0);
        EXPECT_EQ(unit_get(1, 0)->monster[0].id, 40 + c.entry);
        EXPECT_EQ(unit_get(1, 0)->monster[0].stats.level, 4);
        EXPECT_EQ(unit_get(1, 0)->marshal_stats.level, 9);
        EXPECT_EQ(battle_get_map_unit(0), 0);
        EXPECT_EQ(battle_get_map_unit(1), 0);
    }
}

}  // namespace
