// Winning the current mission: the refusals in their order, the search for a block
// that can end in a win, the dry run under the game's state, and the call that
// starts the block as the script's own calls do.
#include <gtest/gtest.h>

#include <cstring>

#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/cheat_win.h"
#include "tests/support/core_mission_script.h"

namespace {

using test_support::mission_script::offset_of;
constexpr int kLoop = 10;
constexpr uint8_t kNoBase = 255;  // the kind of a base record the map has no base for

HubCmd& op(int index, uint8_t opcode) {
    HubCmd& c = map_get_script()->commands[index];
    c = HubCmd{};
    c.op = opcode;
    return c;
}

class CheatWin : public ::testing::Test {
protected:
    void SetUp() override {
        MissionScript& s = *map_get_script();
        for (HubCmd& c : s.commands) c = HubCmd{0xFF, 0, {}};
        s.entry_b = offset_of(kLoop);
        // The loop: a clock test calls block 20 (that block varies by test), then loops.
        op(kLoop, 15);
        HubCmd& clock = op(kLoop + 1, 48);
        clock.arg.w[0] = offset_of(20);
        op(kLoop + 2, 27).arg.w[0] = offset_of(kLoop);
        cheats_set_enabled(1);
        game_state().scene_cur = kSceneMap;
        game_set_paused(0);
        MapState& m = map_get_state();
        m.map_kind = 0;
        m.mode = kMapModeIdle;
        m.phase = 0;
        m.flags = 0;
        m.popup_flags = m.notice_flags = 0;
        ScriptCtx& ctx = *map_get_script_ctx();
        ctx.mode = kScriptModeLoop;
        ctx.sp = 0;
        ctx.pc = ctx.loop_pc = kLoop;
        std::memset(ctx.vars, 0, sizeof ctx.vars);
    }
    void TearDown() override {
        cheats_set_enabled(0);
        game_state().scene_cur = 255;
    }
    // Block 20: variable 5 equal to 1 leads to a won end, else to a lost one.
    void closing_block() {
        HubCmd& test = op(20, 52);
        test.arg.b[0] = 5;
        test.arg.b[1] = 1;
        test.arg.w[1] = offset_of(40);
        test.arg.w[2] = offset_of(50);
        op(40, 39).arg.b[0] = 1;
        op(50, 39).arg.b[0] = 0;
    }
};

TEST_F(CheatWin, RefusalsComeInTheirOrder) {
    closing_block();
    map_get_script_ctx()->vars[5] = 1;
    ASSERT_EQ(cheat_win_refusal(), nullptr);
    const struct {
        const char* what;
        void (*set)();
        const char* refusal;
    } cases[] = {
        {"cheats off", [] { cheats_set_enabled(0); }, "Cheats are off: turn on \"Enable cheats\" first."},
        {"not the map", [] { game_state().scene_cur = kSceneHub; }, "Only on a mission's map."},
        {"paused", [] { game_set_paused(1); }, "Not while the game is paused."},
        {"debug map", [] { map_get_state().map_kind = 1; },
         "Not on a debug or challenge map (no mission script to win)."},
        {"a battle starts", [] { map_get_state().mode = kMapModeEngage; },
         "Wait until the map is in play (no intro, battle start or ending)."},
        {"ending", [] { map_get_state().mode = kMapModeEnding; }, "The mission is ending already."},
        {"a message", [] { map_get_state().popup_flags = kHudShown; }, "Close the open window or message first."},
        {"a block runs", [] { map_get_script_ctx()->sp = 1; },
         "The mission's script is busy (a scene or message is running): try again in a moment."},
        {"not the loop's mode", [] { map_get_script_ctx()->mode = kScriptModeStart; },
         "The mission's script is busy (a scene or message is running): try again in a moment."},
    };
    for (const auto& c : cases) {
        SetUp();
        closing_block();
        map_get_script_ctx()->vars[5] = 1;
        c.set();
        const char* refusal = cheat_win_refusal();
        ASSERT_NE(refusal, nullptr) << c.what;
        EXPECT_STREQ(refusal, c.refusal) << c.what;
        game_set_paused(0);
    }
}

TEST_F(CheatWin, AMissionWonOnlyThroughABattleHasNoWinToStart) {
    HubCmd& battle = op(20, 32);
    battle.arg.w[2] = offset_of(40);
    op(40, 39).arg.b[0] = 1;
    EXPECT_STREQ(cheat_win_refusal(),
                 "This mission has no win the script can start directly (it is won through a battle or a scene).");
    EXPECT_EQ(cheat_win_entry_block(map_get_script()), 0);
}

TEST_F(CheatWin, TheDryRunWaitsForTheWinningValueThenTheBlockIsCalled) {
    closing_block();
    EXPECT_STREQ(cheat_win_refusal(),
                 "Not yet: this mission's victory depends on something that has not happened (its closing scene "
                 "would end in a loss now).");
    EXPECT_EQ(cheat_win_entry_block(map_get_script()), offset_of(20));

    map_get_script_ctx()->vars[5] = 1;
    ASSERT_EQ(cheat_win_now(), 1) << cheats_last_message();
    const ScriptCtx& ctx = *map_get_script_ctx();
    EXPECT_EQ(ctx.pc, 20);
    EXPECT_EQ(ctx.sp, 1);
    EXPECT_EQ(ctx.stack[0], offset_of(kLoop + 1)) << "the script's own return point";
    EXPECT_STREQ(cheats_last_message(), "The mission's own win sequence has started (script block at 0x0270).");
}

// A count of the player's bases over the map's base count: a counted base without
// a record makes the count unknown, so no win is offered on it.
TEST_F(CheatWin, ABaseCountOverAMissingBaseIsUnknown) {
    MapState& m = map_get_state();
    const uint8_t kept_count = m.unit_count[kSideBases];
    const MapBase kept[2] = {*map_base_get(0), *map_base_get(1)};
    HubCmd& test = op(20, 56);
    test.arg.b[0] = 0;  // the player's side
    test.arg.b[1] = 1;  // owns one base
    test.arg.w[1] = offset_of(40);
    test.arg.w[2] = offset_of(50);
    op(40, 39).arg.b[0] = 1;
    op(50, 39).arg.b[0] = 0;
    const struct {
        uint8_t second_kind, second_owner;
        bool win;
    } cases[] = {
        {0, 1, true},           // two bases, the first the player's: one owned
        {0, 0, false},          // both the player's
        {kNoBase, 1, false},    // the second counted base has no record
    };
    m.unit_count[kSideBases] = 2;
    for (const auto& c : cases) {
        map_base_get(0)->kind = 0;
        map_base_get(0)->owner = 0;
        map_base_get(1)->kind = c.second_kind;
        map_base_get(1)->owner = c.second_owner;
        EXPECT_EQ(cheat_find_win_block(map_get_script(), kLoop, 1), c.win ? offset_of(20) : 0)
            << int(c.second_kind) << " " << int(c.second_owner);
    }
    m.unit_count[kSideBases] = kept_count;
    *map_base_get(0) = kept[0];
    *map_base_get(1) = kept[1];
}

TEST_F(CheatWin, AVariableTheBlockSetsBeforeItsTestIsFollowed) {
    closing_block();
    HubCmd& set = op(19, 28);  // the block now starts by setting the variable
    set.arg.b[0] = 5;
    set.arg.b[1] = 1;
    map_get_script()->commands[kLoop + 1].arg.w[0] = offset_of(19);
    EXPECT_EQ(cheat_win_refusal(), nullptr);
    EXPECT_EQ(cheat_find_win_block(map_get_script(), kLoop, 1), offset_of(19));

    // Set only on the losing branch, after the test: the walk still ends in the loss.
    op(19, 15);
    HubCmd& late = op(50, 28);
    late.arg.b[0] = 5;
    late.arg.b[1] = 1;
    op(51, 39).arg.b[0] = 0;
    EXPECT_EQ(cheat_find_win_block(map_get_script(), kLoop, 1), 0);
}

}  // namespace
