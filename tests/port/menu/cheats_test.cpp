// The cheats' switches, locks and battle hooks, and their text commands.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/cheat_actions.h"
#include "tests/support/run_program.h"

namespace {

// The switches and locks are global to the process, so they are put back both before and after
// each test of this fixture.
class Cheats : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Locks nest, so they are released until none is left. One left over would make the next
    // test's cheats_set_enabled(1) have no effect.
    static void reset() {
        while (cheats_locked()) cheats_unlock();
        cheats_set_enabled(0);
    }
    // The hit point and energy hooks tell the sides apart by the record's address. Indexes other
    // than 0 make sure that the whole array of a side counts, not just its first record.
    static const void* player() { return &battle_side(0).mon[1]; }
    static const void* enemy() { return &battle_side(1).mon[2]; }
};

// Run in a process of its own (as ctest does), this sees the switches as the
// program starts: turning the cheats on changes no damage by itself.
TEST(CheatsAtStart, TurningTheCheatsOnLeavesTheDamageNeutral) {
    // As a plain TEST this runs no fixture reset first, so nothing has touched the switches before
    // these reads.
    cheats_set_enabled(1);
    EXPECT_EQ(cheat_enemy_damage_percent(), 100);
    EXPECT_EQ(cheat_my_damage_multiplier(), 1);
    EXPECT_EQ(cheat_exp_multiplier(), 1);
    cheats_set_enabled(0);
}

TEST_F(Cheats, OffMeansNeutralEverywhere) {
    cheat_set_invincible(1);
    cheat_set_one_hit(1);
    cheat_set_my_damage_multiplier(4);
    EXPECT_EQ(cheat_invincible(), 0);
    EXPECT_EQ(cheat_my_damage_multiplier(), 1);
    // The arguments are the record hit, 1 for damage over time, the hit points before and the hit
    // points after. The result is the hit points to keep, so 30 means the 20-point loss stands
    // unchanged.
    EXPECT_EQ(cheat_battle_hp_hook(player(), 0, 50, 30), 30);
    EXPECT_EQ(cheat_battle_hp_hook(enemy(), 0, 50, 30), 30);
    cheats_set_enabled(1);
    EXPECT_EQ(cheat_invincible(), 1) << "the two battle flags are kept while off";
    EXPECT_EQ(cheat_my_damage_multiplier(), 1) << "value switches set while off are not kept";
}

TEST_F(Cheats, SettersKeepOnlyAllowedValues) {
    cheats_set_enabled(1);
    // The rows run in order against the same state, and a refused value leaves the earlier one.
    // dmg_mine:3 therefore has to come before dmg_mine:4, or it would read back 4 instead of 1. A
    // switch given 7 reads back as 1.
    const struct {
        const char* keyword;
        int32_t value;
        int32_t (*get)();
        int32_t expected;
    } cases[] = {
        {"dmg_mine", 3, cheat_my_damage_multiplier, 1},     {"dmg_mine", 4, cheat_my_damage_multiplier, 4},
        {"dmg_enemy", 75, cheat_enemy_damage_percent, 100}, {"dmg_enemy", 0, cheat_enemy_damage_percent, 0},
        {"move_speed", 8, cheat_team_speed_value, 1},        {"exp_mult", 2, cheat_exp_multiplier, 2},
        {"energy", 7, cheat_infinite_energy, 1},             {"freeze_clock", 1, cheat_freeze_clock, 1},
    };
    for (const auto& c : cases) {
        char error[200] = "";
        // A value that is not allowed is still a command that ran: the result is 0, and only the
        // getter shows that nothing changed.
        ASSERT_EQ(cheat_command_run((std::string(c.keyword) + ":" + std::to_string(c.value)).c_str(), error,
                                    sizeof error),
                  0)
            << error;
        EXPECT_EQ(c.get(), c.expected) << c.keyword << " " << c.value;
    }
    cheats_set_enabled(0);
    // The last percentage set was 0, so reading 100 here shows the master switch hiding it.
    EXPECT_EQ(cheat_enemy_damage_percent(), 100);
    EXPECT_EQ(cheat_team_speed(0), 1.0f);
}

TEST_F(Cheats, HitPointHooks) {
    cheats_set_enabled(1);
    // The counters may already hold counts from earlier in the process, so only the difference
    // between two readings is checked.
    CheatCounters before{};
    cheats_run_counters(&before);
    cheat_set_my_damage_multiplier(4);
    // The loss of 20 becomes 80, more than the 50 there are, and the result stops at 0. With x2
    // below, the loss is 40 and 10 remain.
    EXPECT_EQ(cheat_battle_hp_hook(enemy(), 0, 50, 30), 0) << "x4 never goes below 0";
    cheat_set_my_damage_multiplier(2);
    EXPECT_EQ(cheat_battle_hp_hook(enemy(), 0, 50, 30), 10);
    EXPECT_EQ(cheat_battle_hp_hook(enemy(), 1, 50, 30), 30) << "damage over time is not a hit";
    cheat_set_enemy_damage_percent(50);
    EXPECT_EQ(cheat_battle_hp_hook(player(), 0, 50, 30), 40);
    // Half of 21 is 10.5, rounded down to 10, so 50 - 10 = 40, the same as for a 20-point hit.
    EXPECT_EQ(cheat_battle_hp_hook(player(), 0, 50, 29), 40) << "a 21-point hit takes 10";
    EXPECT_EQ(cheat_battle_hp_hook(player(), 1, 50, 30), 30);
    cheat_set_invincible(1);
    // Invincibility also undoes damage over time, which the percentage leaves alone just above.
    EXPECT_EQ(cheat_battle_hp_hook(player(), 1, 50, 30), 50);
    EXPECT_EQ(cheat_battle_hp_hook(player(), 0, 30, 50), 50) << "a heal passes";
    cheat_set_one_hit(1);
    cheat_set_my_damage_multiplier(4);
    // Four times no damage is still none, so the 0 can only come from the one-hit switch, not from
    // the multiplier set with it.
    EXPECT_EQ(cheat_battle_hp_hook(enemy(), 0, 50, 50), 0) << "one-hit wins even a hit without damage";
    // The address of the counters serves as a pointer into neither side. Invincible and one-hit
    // are both on here, yet the value passes unchanged.
    EXPECT_EQ(cheat_battle_hp_hook(&before, 0, 50, 30), 30) << "a record outside the battle sides";
    CheatCounters after{};
    cheats_run_counters(&after);
    // Just one call above counts for each counter: the one-hit defeat, and the loss undone by
    // invincibility. The x4 hit that reached 0, the halved hits and the heal add nothing.
    EXPECT_EQ(after.first_hit_defeats - before.first_hit_defeats, 1u);
    EXPECT_EQ(after.hit_point_losses_undone - before.hit_point_losses_undone, 1u);

    cheat_set_infinite_energy(1);
    EXPECT_EQ(cheat_battle_energy_hook(player(), 5, 3), 5);
    EXPECT_EQ(cheat_battle_energy_hook(enemy(), 5, 3), 3);
    cheat_set_exp_multiplier(4);
    // The first argument is the side: only side 0 gets 10 x 4 = 40. A negative amount is passed
    // through and not multiplied, so -3 does not become -12.
    EXPECT_EQ(cheat_battle_exp_hook(0, 0, 10), 40);
    EXPECT_EQ(cheat_battle_exp_hook(1, 0, 10), 10);
    EXPECT_EQ(cheat_battle_exp_hook(0, 0, -3), -3);
}

TEST_F(Cheats, TheFrozenClockRunsOnThroughTheMinutesTheScriptWaitsFor) {
    MissionScript& script = *map_get_script();
    // The mission script is shared, so the whole of it is copied here and put back at the end. The
    // checks between are EXPECTs, which do not leave the test early and skip that.
    const MissionScript kept = script;
    script = MissionScript{};
    // A plain HubCmd{} has a kind that is read as a real command, which the helper below relies
    // on. Kind 255 takes all the other records out of the search.
    for (HubCmd& c : script.commands) c.kind = 255;  // no commands but the ones below
    // Opcode 57 takes its three bytes as day, hour and minute, with 15 as the day matching any
    // day. The other two opcodes used here are given no time of their own.
    auto command = [&](int32_t i, uint8_t op, uint8_t b0, uint8_t b1, uint8_t b2) {
        script.commands[i] = HubCmd{};
        script.commands[i].op = op;
        script.commands[i].arg.b[0] = b0, script.commands[i].arg.b[1] = b1, script.commands[i].arg.b[2] = b2;
    };
    command(10, 57, 15, 8, 30);  // any day at 08:30
    command(11, 48, 0, 0, 0);    // midnight
    command(12, 49, 0, 0, 0);    // the end time
    MapState& m = map_get_state();
    m.end_time[0] = 1, m.end_time[1] = 17, m.end_time[2] = 0;
    cheats_set_enabled(1);
    cheat_set_freeze_clock(1);
    // held is 1 where the clock must stand still and 0 where it may go on. The last row differs
    // from the end time only in its day, 0 instead of 1, which is enough to hold it.
    const struct {
        uint8_t day, hour, minute;
        int32_t held;
        const char* what;
    } cases[] = {
        {0, 8, 15, 1, "an ordinary minute is held"},
        {2, 8, 30, 0, "a set time of any day runs on"},
        {1, 0, 0, 0, "midnight runs on"},
        {1, 17, 0, 0, "the end time runs on"},
        {0, 17, 0, 1, "the end time's minute on another day is held"},
    };
    for (const auto& c : cases) {
        m.clock[0] = c.day, m.clock[1] = c.hour, m.clock[2] = c.minute;
        EXPECT_EQ(cheat_clock_held(), c.held) << c.what;
    }
    // This overwrites the any-day command in the same slot, so no record matches 08:30 on day 2
    // any more. Changing only the clock's day to 1 then frees it.
    command(10, 57, 1, 8, 30);
    m.clock[0] = 2, m.clock[1] = 8, m.clock[2] = 30;
    EXPECT_EQ(cheat_clock_held(), 1) << "a time for day 1 does not free day 2";
    m.clock[0] = 1;
    EXPECT_EQ(cheat_clock_held(), 0);
    // The clock and the command's bytes stay as they were when the clock ran on; only the kind
    // changes, so the kind alone decides whether the record counts.
    script.commands[10].kind = 76;
    EXPECT_EQ(cheat_clock_held(), 1) << "a marker record is no condition";
    // The clock was held one check earlier and the freeze switch is not touched, so the 0 comes
    // from the master switch.
    cheats_set_enabled(0);
    EXPECT_EQ(cheat_clock_held(), 0) << "the master switch off lets the clock run";
    script = kept;
}

TEST_F(Cheats, LocksNestAndKeepTheFirstReason) {
    cheats_set_enabled(1);
    cheats_lock("off in online versus");
    cheats_lock("off while a replay plays");
    EXPECT_EQ(cheats_enabled(), 0);
    // Two locks need two unlocks. An unlock does not say which lock it ends, so the reason shown
    // stays that of the first one until the last is gone.
    cheats_unlock();
    EXPECT_STREQ(cheats_lock_reason(), "off in online versus");
    // Turning the cheats on under a lock is refused, and the message is made from the lock's
    // reason.
    cheats_set_enabled(1);
    EXPECT_EQ(cheats_enabled(), 0);
    EXPECT_STREQ(cheats_last_message(), "Cheats are off: off in online versus.");
    cheats_unlock();
    EXPECT_STREQ(cheats_lock_reason(), "");
    EXPECT_EQ(cheats_enabled(), 0) << "unlocking never turns the cheats on";
}

TEST_F(Cheats, CommandsAreCheckedBeforeTheyRun) {
    char error[400] = "";
    // A keyword without its value, a wrong word in a field and an unknown keyword all give -1.
    // "gold_set" comes last because the error text checked next is the one it leaves.
    for (const char* bad : {"energy", "monsters:some:5", "frobnicate:1", "gold_set"})
        EXPECT_EQ(cheat_command(bad, 0, error, sizeof error), -1) << bad;
    EXPECT_EQ(std::string(error).rfind("menu script: unknown cheat 'gold_set' (on, off,", 0), 0u) << error;
    // The second argument chooses between checking only (0) and running (1); the same text is used
    // for both so that nothing else differs. Fields that a command does not need are accepted.
    EXPECT_EQ(cheat_command("on:anything", 0, error, sizeof error), 0);
    EXPECT_EQ(cheats_enabled(), 0) << "checking runs nothing";
    EXPECT_EQ(cheat_command("on:anything", 1, error, sizeof error), 0);
    EXPECT_EQ(cheats_enabled(), 1);

    char fields[3][64];
    // At most three fields are split off. The rest is dropped, not joined to the third, which
    // stays "c" and does not become "c:d".
    EXPECT_EQ(cheat_command_split("a:b:c:d", fields), 3);
    EXPECT_STREQ(fields[2], "c");
}

// The autoplay controller prints the message after every command, quiet ones too.
TEST_F(Cheats, EveryCommandLeavesItsOwnSentence) {
    const uint8_t scene = game_state().scene_cur;
    // Editing gold is allowed only in some scenes, so the hub is set for the gold commands to get
    // through.
    game_state().scene_cur = kSceneHub;
    // The rows are one running sequence, each starting from the gold the last one left: 12 + 5000
    // = 5012, less 12 is 5000, and taking 6000 finds only 5000. At the top, 9999000 has room for
    // just 999 of the 5000. For dmg_enemy:75 the sentence gives the value held, 100, not the one
    // asked for.
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"invincible:1", "Cheats are off: turn on \"Enable cheats\" first."},
        {"on", "Cheats are on."},
        {"gold_set:12", "Gold set to 12."},
        // Adding says what it added and what the gold is now, also where an end holds it.
        {"gold_add:5000", "Added 5000 gold: 5012 now."},
        {"gold_add:-12", "Took 12 gold: 5000 now."},
        {"gold_add:-6000", "Took 5000 gold, down to none: 0 now."},
        {"gold_set:9999000", "Gold set to 9999000."},
        {"gold_add:5000", "Added 999 gold, up to the most the game shows: 9999999 now."},
        {"invincible:1", "invincible is 1."},
        {"dmg_mine:4", "dmg_mine is 4."},
        {"dmg_enemy:75", "dmg_enemy is 100."},
        {"give_card:5:0", "No card added: ask for one card or more."},
        {"give_card:5:-3", "No card added: ask for one card or more."},
        {"off", "Cheats are off."},
    };
    for (const auto& c : cases) {
        char error[200] = "";
        // The result is 0 for refused commands too, such as the first row's; the refusal shows
        // only in the message.
        test_support::capture_stdout([&] { EXPECT_EQ(cheat_command_run(c.command, error, sizeof error), 0) << error; });
        EXPECT_STREQ(cheats_last_message(), c.message) << c.command;
    }
    game_state().scene_cur = scene;
}

TEST_F(Cheats, GuardsRefuseByScene) {
    EXPECT_STREQ(cheats_edit_refusal(3), "Not during a battle: wait until it is over.");
    EXPECT_EQ(cheats_edit_refusal(1), nullptr);
    // The edit check lets the same scene 1 through, so changes to the roster are held to a
    // stricter rule than other edits.
    EXPECT_EQ(std::string(cheats_roster_refusal(1)).rfind("Leave the Diro Veza Du screen first", 0), 0u);
    EXPECT_EQ(cheats_roster_refusal(6), nullptr);
    EXPECT_STREQ(cheats_edit_refusal(8), "Start or load a game first.");
    EXPECT_STREQ(cheats_edit_refusal(-2), "The game is changing scene: try again in a moment.");
    const uint32_t gold = save_get_gold();
    std::string out = test_support::capture_stdout([] {
        EXPECT_EQ(cheats_gold_set(1234), -1);
        EXPECT_EQ(cheats_gold_add(5), -1);
    });
    EXPECT_STREQ(cheats_last_message(), "Cheats are off: turn on \"Enable cheats\" first.");
    // A refused call must leave the gold as it was, besides returning -1.
    EXPECT_EQ(save_get_gold(), gold);
    EXPECT_EQ(cheats_clamp_level(150), 99);
    EXPECT_EQ(cheats_clamp_level(0), 1);
}

// The guards read the scene the game holds now, including the two it keeps in a
// signed byte: a change under way (-2) and the debug menu (-1).
TEST_F(Cheats, GuardsReadTheGamesOwnSceneByte) {
    const uint8_t kept = game_state().scene_cur;
    // With the master switch on, the refusals below can come only from the scene.
    cheats_set_enabled(1);
    // Scene -2 is kept as the byte 254 and -1 as 255, so the reader has to take the byte as signed
    // to arrive at the numbers in the second column.
    const struct {
        uint8_t scene_byte;
        int32_t scene;
        const char* edit;
        const char* roster;
    } cases[] = {
        {kSceneChangePending, -2, "The game is changing scene: try again in a moment.",
         "The game is changing scene: try again in a moment."},
        {kSceneNone, -1, "Start or load a game first.", "Start or load a game first."},
        {kSceneBattle, 3, "Not during a battle: wait until it is over.", "Not during a battle: wait until it is over."},
        {kSceneMap, 6, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        game_state().scene_cur = c.scene_byte;
        // Unlike the refusal functions, which are handed a scene number, the guards fetch the
        // scene themselves; a null result means the edit may go ahead.
        EXPECT_STREQ(cheats_edit_guard(), c.edit) << c.scene;
        EXPECT_STREQ(cheats_roster_guard(), c.roster) << c.scene;
        CheatGameStatus status{};
        cheats_game_status(&status);
        EXPECT_EQ(status.scene, c.scene);
    }
    // The loop ended on the map, where edits are allowed, so the pending change is set again for
    // the gold calls to be refused.
    game_state().scene_cur = kSceneChangePending;
    test_support::capture_stdout([] {
        EXPECT_EQ(cheats_gold_set(1234), -1);
        EXPECT_EQ(cheats_gold_add(5), -1);
    });
    EXPECT_STREQ(cheats_last_message(), "The game is changing scene: try again in a moment.");
    game_state().scene_cur = kept;
}

}  // namespace
