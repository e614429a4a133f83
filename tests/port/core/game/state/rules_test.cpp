// The level and stat rules on small rule tables.
#include <gtest/gtest.h>

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/saved_tables.h"

namespace {

// Checks the level, growth, stat, ability, affinity and lookup rules against small tables written
// into the game's global arrays. The fixture registers the main tables with saved_ before
// overwriting them and restores them after each test. Most tests follow one path: adjust the
// record of kMonster, build a roster entry from it with roster_init_from_def, set terrain or time,
// then run monster_calc_stats and compare the result with the roster or with a plainer call. Since
// terrain, time and tables are global, they must be set before the call that reads them.
constexpr int32_t kMonster = 3;

class Rules : public ::testing::Test {
protected:
    void SetUp() override {
        game_config_init();
        monster_flags_reset();
        // The tables must be registered before the writes below, or restore() would bring back the
        // test values.
        saved_.keep(game_exp_table);
        saved_.keep(game_growth_table);
        saved_.keep(game_affinity_thresholds);
        saved_.keep(game_affinity_bonus);
        saved_.keep(game_monster_defs);
        saved_.keep(game_skill_defs);
        // Each level costs 100 more: level 1 needs 0, level 5 needs 400 and level 100 needs 9900,
        // which still fits in 16 bits.
        for (int32_t l = 1; l <= 100; ++l) game_exp_table[l - 1] = static_cast<uint16_t>((l - 1) * 100);
        std::memset(game_growth_table, 0, sizeof game_growth_table);
        // Twenty growth rows of five bytes get the same values, so the growth row a record names
        // makes no difference here. Byte 3 stays 0 from the memset.
        for (int32_t g = 0; g < 20; ++g) {
            uint8_t* row = &game_growth_table[g * 5];
            row[0] = 1;   // min
            row[1] = 3;   // max
            row[2] = 5;   // hp
            row[4] = 1;   // energy
        }
        std::memset(game_affinity_thresholds, 0, sizeof game_affinity_thresholds);
        std::memset(game_affinity_bonus, 0, sizeof game_affinity_bonus);
        MonsterDef& def = game_monster_defs[kMonster];
        // Blanking the record first leaves its abilities and affinities at zero, so a test meets
        // only the ones it sets itself.
        def = MonsterDef{};
        // Energy sits in the high four bits, hence the shifts by 4 here and in the checks.
        def.slot_energy = 2 << 4;
        def.base_hp = 100;
        def.base_atk = 50;
        def.base_def = 40;
        def.initiative = 20;
        def.luck = 5;
        def.move_speed = 2 << 4;
        for (SkillDef& skill : game_skill_defs) skill = SkillDef{};
        // Terrain 7 triggers none of the terrain abilities used below, so it serves as the neutral
        // start.
        battle_set_terrain(7);
        battle_set_terrain_owner(7);
    }
    void TearDown() override { saved_.restore(); }

    // How many SBL_Rand draws a call makes.
    template <typename F>
    static int draws(F&& body) {
        // Counts by replay: the body runs from a fixed seed and its final generator state is
        // noted, then the same seed is stepped until that state returns. Nine draws in the body
        // need nine steps. The body must not reseed, or the two runs could not be compared.
        vs_random_set(1, 1);
        body();
        const uint32_t after = *SBL_RandStatePtr();
        vs_random_set(1, 1);
        for (int n = 0; n < 1000; ++n) {
            // Comparing before drawing lets a body that draws nothing return 0.
            if (*SBL_RandStatePtr() == after) return n;
            SBL_Rand();
        }
        // No match in 1000 comparisons gives -1, which no expected count equals, so the calling
        // test fails.
        return -1;
    }

    test_support::SavedTables saved_;
};

TEST_F(Rules, LevelsFromExperience) {
    // Level 99 starts at 9800, so 9800 gives 99 and 9799 gives 98.
    EXPECT_EQ(level_from_exp(exp_for_level(99)), 99);
    EXPECT_EQ(level_from_exp(exp_for_level(99) - 1), 98);
    EXPECT_EQ(level_from_exp(0), 1);
    // Levels outside the range are pulled to its ends: 0 reads as level 1 and 150 as level 99.
    EXPECT_EQ(exp_for_level(0), exp_for_level(1));
    EXPECT_EQ(exp_for_level(150), exp_for_level(99));
    // With the first threshold raised to 10, an experience of 9 lies below level 1 and the lookup
    // gives 0.
    game_exp_table[0] = 10;
    EXPECT_EQ(level_from_exp(9), 0);
}

TEST_F(Rules, GrowthStepsAndEnergySteps) {
    struct Case {
        int32_t level;
        int steps;
        int energy;
    } cases[] = {{4, 3, 2}, {5, 4, 3}, {10, 9, 4}};
    // The expected energy starts at the record's 2 and has gained one by level 5 and another by
    // level 10. The step count is the level minus one, because a new roster entry starts at level
    // 1.
    for (const Case& c : cases) {
        RosterEntry roster{};
        int n = draws([&] { roster_init_from_def(1, &game_monster_defs[kMonster], &roster); });
        // Making the entry takes nothing from the random sequence; only the growth steps do.
        EXPECT_EQ(n, 0);
        n = draws([&] { monster_apply_level(exp_for_level(c.level), &game_monster_defs[kMonster], &roster); });
        // Each level gained costs three draws, so reaching level 4 takes 9 and level 10 takes 27.
        // A change in this number would shift every later random result.
        EXPECT_EQ(n, 3 * c.steps) << c.level;
        EXPECT_EQ(roster.energy >> 4, c.energy) << c.level;
        EXPECT_GE(roster.attack, 50 + c.steps * 1);
        // The row's maximum is 3, yet a step may add at most 2, so the upper bound is exclusive.
        // At level 4 the attack lies between 53 and 56.
        EXPECT_LE(roster.attack, 50 + c.steps * 2);
        EXPECT_GE(roster.hp, 100 + c.steps * 5);
        // No level is lost.
        const RosterEntry before = roster;
        // Lower experience is stored as given, but the call returns 0 and the stats already grown
        // stay.
        EXPECT_EQ(monster_apply_level(0, &game_monster_defs[kMonster], &roster), 0);
        EXPECT_EQ(roster.attack, before.attack);
        EXPECT_EQ(roster.exp, 0);
    }
}

TEST_F(Rules, CardsAddAttackOnlyForCategoryZero) {
    // Skill 1 has the larger value but another category, so its 300 would stand out if it were
    // wrongly added to the attack.
    game_skill_defs[1].category_target = 1;
    game_skill_defs[1].value = 300;
    game_skill_defs[2].category_target = 0;
    game_skill_defs[2].value = 100;
    game_skill_defs[2].sub_effect = 4;
    RosterEntry roster{};
    roster_init_from_def(1, &game_monster_defs[kMonster], &roster);
    roster.card[0] = CardSlot{1, 1};
    MonsterStats plain{};
    // The three null pointers stand for a monster without a marshal, so no affinity bonus enters
    // the result.
    monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &game_monster_defs[kMonster], &roster, &plain);
    EXPECT_EQ(plain.attack, roster.attack);
    roster.card[1] = CardSlot{2, 1};
    roster.card[2] = CardSlot{2, 1};
    MonsterStats carded{};
    monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &game_monster_defs[kMonster], &roster, &carded);
    // The two copies of skill 2 stack: twice 100 attack, and together 2 energy and 20 luck over
    // the entry that holds only skill 1.
    EXPECT_EQ(carded.attack, roster.attack + 200);
    EXPECT_EQ(carded.energy >> 4, (plain.energy >> 4) + 2);
    EXPECT_EQ(carded.luck, plain.luck + 20);
    EXPECT_EQ(carded.card[1].skill, 2);
    // Fresh stats start with the current HP at the maximum.
    EXPECT_EQ(carded.hp_now, carded.hp);
}

TEST_F(Rules, StatsAreCappedAndClamped) {
    MonsterDef& def = game_monster_defs[kMonster];
    // The ability fields are the required level, the kind and a third value left at 0. All three
    // act from level 1, the level of a new entry.
    def.ability[0] = MonsterAbility{1, 8, 0};   // terrain 1 bonus
    def.ability[1] = MonsterAbility{1, 15, 0};  // luck + 10
    def.ability[2] = MonsterAbility{1, 0, 0};   // speed - 1
    def.luck = 95;
    def.move_speed = 0;  // speed 0, so the ability takes it below 0
    RosterEntry roster{};
    roster_init_from_def(1, &def, &roster);
    // These values sit near the limits, so the ability bonuses push them over: 9800 + 500 and 9700
    // + 500 are both cut to 9999, and luck 95 + 10 to 99.
    roster.attack = 9800;
    roster.defence = 9700;
    roster.initiative = 5;
    battle_set_terrain(1);
    MonsterStats out{};
    ASSERT_EQ(monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &def, &roster, &out), 1);
    EXPECT_EQ(out.attack, 9999);
    EXPECT_EQ(out.defence, 9999);
    EXPECT_EQ(out.luck, 99);
    // Initiative 5 - 10 would be -5; the floor is 1, while the floor of the speed is 0.
    EXPECT_EQ(out.initiative, 1);
    EXPECT_EQ(out.move_speed >> 4, 0);
    // Power comes from the roster's values before the bonus and the cap: 19500 / 50 = 390, times
    // 108 is 42120, and dividing by 100 gives 421. The order of the integer divisions matters.
    EXPECT_EQ(out.power, (9800 + 9700) / 50 * (1 * 8 + 100) / 100);
    // Energy is at least 1 and at most 12.
    roster.energy = 0;
    battle_set_terrain(7);
    monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &def, &roster, &out);
    EXPECT_EQ(out.energy >> 4, 1);
    roster.energy = 12 << 4;
    // On terrain 1 the ability adds one energy, which would make 13 without the cap.
    battle_set_terrain(1);
    monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &def, &roster, &out);
    EXPECT_EQ(out.energy >> 4, 12);
    EXPECT_EQ(monster_calc_stats(1, 0, nullptr, nullptr, nullptr, nullptr, &roster, &out), 0);
}

// Each ability acts only from its level on, and the terrain and night ones only on
// their terrain or at night; the deltas are against the same monster without it.
TEST_F(Rules, AbilitiesActFromTheirLevelOnTheirTerrainOrAtNight) {
    MonsterDef& def = game_monster_defs[kMonster];
    def.move_speed = 2 | 3 << 4;  // move kind 2, speed 3
    RosterEntry roster{};
    roster_init_from_def(1, &def, &roster);
    MonsterStats base{};
    // The reference is taken while the record has no ability and the terrain is 7, so the
    // differences below come from the case alone.
    monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &def, &roster, &base);
    struct Case {
        uint8_t req_level, kind;
        int32_t terrain, time;
        // The move column holds the expected move kind itself; the other columns are differences
        // from the base.
        int speed, move, initiative, energy, attack, luck;
    } cases[] = {
        {1, 0, 7, 0, -1, 2, 0, 0, 0, 0},       // slower
        {1, 4, 7, 0, 0, 0, 0, 0, 0, 0},        // move kind 0
        {1, 9, 2, 0, 0, 2, -10, 1, 500, 0},    // its terrain (kind = terrain + 7)
        {1, 9, 3, 0, 0, 2, 0, 0, 0, 0},        // another terrain
        {1, 14, 7, 2, 0, 2, -5, 1, 100, 0},    // night
        {1, 14, 7, 1, 0, 2, 0, 0, 0, 0},       // evening
        {1, 15, 7, 0, 0, 2, 0, 0, 0, 10},      // luck
        {2, 15, 7, 0, 0, 2, 0, 0, 0, 0},       // above the monster's level
        {0, 15, 7, 0, 0, 2, 0, 0, 0, 0},       // no level: no ability
    };
    for (const Case& c : cases) {
        def.ability[0] = MonsterAbility{c.req_level, c.kind, 0};
        battle_set_terrain(c.terrain);
        game_set_time_of_day(c.time);
        MonsterStats out{};
        ASSERT_EQ(monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &def, &roster, &out), 1);
        // The label packs the case into one number: kind 9 on terrain 2 at time 0 prints as 920.
        // The required level is not in it, so the three luck cases share 1570.
        const int at = c.kind * 100 + c.terrain * 10 + c.time;
        EXPECT_EQ((out.move_speed >> 4) - (base.move_speed >> 4), c.speed) << at;
        EXPECT_EQ(out.move_speed & 0x0F, c.move) << at;
        EXPECT_EQ(out.initiative - base.initiative, c.initiative) << at;
        EXPECT_EQ((out.energy >> 4) - (base.energy >> 4), c.energy) << at;
        EXPECT_EQ(out.attack - base.attack, c.attack) << at;
        // Defence is checked against the attack column because these abilities raise both by the
        // same amount.
        EXPECT_EQ(out.defence - base.defence, c.attack) << at;
        EXPECT_EQ(out.luck - base.luck, c.luck) << at;
    }
}

// The marshal's affinity bonus: per stat the column of the affinity difference and
// the row of the marshal's power for that stat; then its ability slows a monster of
// move kind 2 once the marshal has the ability's level.
TEST_F(Rules, TheMarshalsAffinityAndAbilityShapeItsMonsters) {
    // The column is that of the last threshold not above the difference: 25 falls in column 2, 45
    // in column 4 and 0 in column 0.
    const uint8_t thresholds[5] = {0, 10, 20, 30, 40};
    std::memcpy(game_affinity_thresholds, thresholds, sizeof thresholds);
    auto bonus = [](int stat, int power, int column) -> uint16_t& {
        // Each stat has 11 rows, for powers 0 to 10, of 5 columns. Stat 1, power 4, column 4 is
        // entry (11 + 4) * 5 + 4 = 79.
        return game_affinity_bonus[(stat * 11 + power) * 5 + column];
    };
    bonus(0, 3, 2) = 70;   // attack and defence: difference 25, battle power 3
    bonus(1, 4, 4) = 600;  // HP: difference 45, life power 4
    bonus(2, 5, 0) = 2;    // energy: no difference, action power 5
    MonsterDef& def = game_monster_defs[kMonster];
    def.move_speed = 2 | 3 << 4;
    const uint8_t monster_aff[3] = {50, 0, 100};
    std::memcpy(def.aff, monster_aff, 3);
    RosterEntry roster{};
    roster_init_from_def(1, &def, &roster);
    MarshalDef marshal{};
    marshal.ability_level = 5;
    MarshalEntry entry{};
    entry.battle = 3 << 4;
    entry.life_action = 4 | 5 << 4;
    // Against the monster's 50, 0 and 100 the differences are 25, 45 and 0. The monster is higher
    // in the first and the marshal in the second, so the sign does not count.
    const uint8_t marshal_aff[3] = {25, 45, 100};
    std::memcpy(entry.aff, marshal_aff, 3);
    MarshalStats stats{};
    stats.level = 4;
    MonsterStats alone{}, led{};
    monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &def, &roster, &alone);
    ASSERT_EQ(monster_calc_stats(1, 0, &marshal, &entry, &stats, &def, &roster, &led), 1);
    EXPECT_EQ(led.attack, alone.attack + 70);
    EXPECT_EQ(led.defence, alone.defence + 70);
    EXPECT_EQ(led.hp, alone.hp + 600);
    EXPECT_EQ(led.energy >> 4, (alone.energy >> 4) + 2);
    EXPECT_EQ(led.move_speed >> 4, 3);  // the marshal is below the ability's level
    // Reaching the required level 5 takes two off the speed of 3.
    stats.level = 5;
    monster_calc_stats(1, 0, &marshal, &entry, &stats, &def, &roster, &led);
    EXPECT_EQ(led.move_speed >> 4, 1);
    marshal.ability = 1;  // another ability
    monster_calc_stats(1, 0, &marshal, &entry, &stats, &def, &roster, &led);
    EXPECT_EQ(led.move_speed >> 4, 3);
}

// A marshal's powers rise at the levels that are multiples of its growth row's
// periods (a period of 0 never) and stop at 10.
TEST_F(Rules, MarshalPowersRiseEveryPeriodUpToTen) {
    // The fixture does not register this table, so the test does so before writing to it.
    saved_.keep(game_marshal_growth);
    const uint8_t periods[3] = {2, 3, 0};
    std::memcpy(&game_marshal_growth[1 * 3], periods, 3);
    MarshalDef def{};
    def.growth_battle = 1 | 2 << 4;     // growth row 1, battle power 2
    def.life_action = 1 | 7 << 4;       // life power 1, action power 7
    MarshalEntry entry{};
    ASSERT_EQ(marshal_roster_init_from_def(1, &def, &entry), 1);
    EXPECT_EQ(entry.flags, 32);
    EXPECT_EQ(marshal_apply_level(exp_for_level(7), &def, &entry), 1);
    EXPECT_EQ(entry.battle >> 4, 2 + 3);        // levels 2, 4 and 6
    EXPECT_EQ(entry.life_action & 0x0F, 1 + 2);  // levels 3 and 6
    EXPECT_EQ(entry.life_action >> 4, 7);
    EXPECT_EQ(marshal_apply_level(exp_for_level(7), &def, &entry), 0);  // no level gained
    // Unchecked, the levels 8 to 40 would bring battle power from 5 to 22, more than its four bits
    // can hold, and life power from 3 to 14.
    EXPECT_EQ(marshal_apply_level(exp_for_level(40), &def, &entry), 1);
    EXPECT_EQ(entry.battle >> 4, 10);
    EXPECT_EQ(entry.life_action & 0x0F, 10);
}

TEST_F(Rules, OwnedTerrainFavoursItsSide) {
    MonsterDef& def = game_monster_defs[kMonster];
    RosterEntry roster{};
    roster_init_from_def(1, &def, &roster);
    battle_set_terrain(6);
    battle_set_terrain_owner(0x10 | 0x20 | 1);  // side 1, level 1, fortified
    MonsterStats side0{}, side1{};
    // The second argument is the side the monster fights on. Only the owner's side gets the 900
    // attack, and it pays with 10 initiative.
    monster_calc_stats(1, 0, nullptr, nullptr, nullptr, &def, &roster, &side0);
    monster_calc_stats(1, 1, nullptr, nullptr, nullptr, &def, &roster, &side1);
    EXPECT_EQ(side0.attack, roster.attack);
    EXPECT_EQ(side1.attack, roster.attack + 400 + 500);
    EXPECT_EQ(side1.initiative, roster.initiative - 10);
}

TEST_F(Rules, RecordLookups) {
    monster_card_numbers[5] = 42;
    monster_card_numbers[10000] = 43;
    EXPECT_EQ(monster_from_card_number(42), 5);
    EXPECT_EQ(monster_from_card_number(43), 10000);  // the last entry counts
    // A number found nowhere in the table gives 0xFFFF, the mark for no monster.
    EXPECT_EQ(monster_from_card_number(9999), 0xFFFF);
    EXPECT_EQ(monster_card_number(10000), 9999);
    EXPECT_EQ(monster_def_get(176) != nullptr, true);
    EXPECT_EQ(monster_def_get(187), nullptr);
    EXPECT_EQ(monster_def_get(-1), nullptr);
    EXPECT_EQ(monster_slot_bit(kMonster, 3), -1);
    EXPECT_EQ(monster_roster_get(0, 177), nullptr);  // a record but no roster
    // Ids 180 and 161 share one roster entry, so a change through either id shows in both.
    EXPECT_EQ(monster_roster_get(0, 180), monster_roster_get(0, 161));
    EXPECT_EQ(marshal_def_get(57), nullptr);
    EXPECT_EQ(skill_def_get(61), nullptr);
    EXPECT_EQ(stage_def_get(26) != nullptr, true);
    // Stages 27..29 are the port's records, blank (every placement empty) until a mod defines 27 or 28.
    ASSERT_NE(stage_def_get(29), nullptr);
    EXPECT_EQ(stage_def_get(29)->place[0].model_id, 9999);
    EXPECT_EQ(stage_def_get(30), nullptr);
    game_monster_defs[kMonster].size_x = 30;
    game_monster_defs[kMonster].size_y = 10;
    game_monster_defs[kMonster].size_z = 0;
    // Sizes of 30, 10 and 0 give 1.5, which is the largest size times 0.05.
    EXPECT_FLOAT_EQ(monster_half_extent(kMonster), 1.5f);
    EXPECT_FLOAT_EQ(monster_half_extent(200), -1.0f);
}

TEST(BasicAttackModule, ANewMonsterPlaysItsDonorsUnlessItHasItsOwn) {
    test_support::FakePortServices port;
    // Ids 5000 and 5001 take monster 0 as donor; every other id is its own donor.
    port.services.monster_donor = [](int32_t id) { return id == 5000 || id == 5001 ? 0 : id; };
    uint8_t kept[kMonsterIdCount];
    std::memcpy(kept, monster_basic_effects, sizeof kept);
    // 255 marks an id without a module of its own. Id 300 has that mark and no other donor, so it
    // falls back to its own number.
    for (int32_t id = 0; id < kMonsterIdCount; ++id) monster_basic_effects[id] = id < 187 ? uint8_t(id) : 255;
    monster_basic_effects[0] = 172;  // a mod gave the donor another module
    monster_basic_effects[5001] = 9;
    const struct {
        int32_t id, module;
    } cases[] = {{0, 172}, {6, 6}, {5000, 172}, {5001, 9}, {300, 300}, {12000, 12000}};
    for (const auto& c : cases) EXPECT_EQ(MON_FX_B(c.id), c.module) << c.id;
    // This test runs without the fixture and puts the table back by hand. The loop uses EXPECT,
    // which does not leave the function, so this line is reached after a failed case too.
    std::memcpy(monster_basic_effects, kept, sizeof kept);
}

}  // namespace
