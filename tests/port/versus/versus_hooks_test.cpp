// The battle's versus hooks, answered from a driver record set up by hand.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_online.h"
#include "tests/support/run_program.h"
#include "tests/support/versus_driver_record.h"

namespace {

// Puts the driver in round 2 of a running local series, a human on side 0 against the computer on
// side 1. The tests then call the hooks through the battle state, as a battle would, and change
// single fields of the record to see the answers change.
class VersusHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the hooks are installed, so the copy put back in TearDown holds the
        // battle's earlier hooks and not the driver's.
        saved_ = battle_state();
        VersusDriver& d = versus_driver();
        d.state = VersusState::RoundRunning;
        d.local = 1;
        d.round = 2;
        // 0 means that nobody has left. Otherwise the field holds the player's number from 1, so 2
        // stands for side 1.
        d.forfeit = 0;
        d.stalemate = false;
        d.session.rules.stalemate_cap = 30;
        d.session.rules.turn_time = 60;
        d.session.player[0].controller = static_cast<uint8_t>(VersusController::Human);
        d.session.player[1].controller = static_cast<uint8_t>(VersusController::Computer);
        versus_install_hooks(1);
    }
    void TearDown() override {
        versus_install_hooks(0);
        battle_state() = saved_;
    }
    // As a member it is built before SetUp runs and destroyed after TearDown, so the record is
    // still there when the hooks are taken out.
    test_support::FreshVersusDriver driver_;
    BattleState saved_{};
};

TEST_F(VersusHooks, TheMenuBackHookAnswersBOnlyInTheSubMenusOfTheSideThatLeft) {
    BattleState& b = battle_state();
    versus_driver().forfeit = 2;  // player 2 left
    std::string out = test_support::capture_stdout([&] {
        for (int phase : {8, 0x13, 0x14, 0x15, 0x16, 0x7D, 0x7E}) EXPECT_EQ(b.menu_back_hook(1, phase), 1) << phase;
        // The list holds close neighbours of the answered phases: 7 and 9 around 8, 18 (0x12) and
        // 0x17 around 0x13 to 0x16, and 0x7F after 0x7E.
        for (int phase : {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 16, 17, 18, 0x17, 0x7F, 0x80})
            EXPECT_EQ(b.menu_back_hook(1, phase), 0) << phase;
        EXPECT_EQ(b.menu_back_hook(0, 8), 0);  // the side that stays
    });
    // Only the seven answers of 1 are counted, not the refused phases or the question for side 0.
    EXPECT_EQ(versus_driver().back_answers, 7);
    EXPECT_NE(out.find("[versus] round 2: side 1 (handed to the computer) in phase 08: the frame reads as B\n"),
              std::string::npos)
        << out;
    // Phase 5 gets no B but is still logged, since there the computer acts by itself.
    EXPECT_NE(out.find("in phase 05: the command menu, the computer takes the turn\n"), std::string::npos) << out;
    // Outside a round it answers nothing.
    versus_driver().state = VersusState::BetweenRounds;
    EXPECT_EQ(b.menu_back_hook(1, 8), 0);
}

TEST_F(VersusHooks, TheStalemateCapAndAForfeitEndTheBattle) {
    BattleState& b = battle_state();
    // The cap is the last round allowed: 30 of 30 goes on, and 31 ends the battle.
    b.queue_rounds = 30;
    EXPECT_EQ(b.battle_stalemate_hook(), 0);
    b.queue_rounds = 31;
    std::string out = test_support::capture_stdout([&] {
        EXPECT_EQ(b.battle_stalemate_hook(), 1);
        EXPECT_EQ(b.battle_stalemate_hook(), 1);
    });
    // The hook was asked twice and answered 1 both times, yet the line appears once.
    EXPECT_EQ(out, "[versus] round 2: the stalemate cap (30 queue rounds) ends the battle\n");
    EXPECT_TRUE(versus_driver().stalemate);
    // A cap of 0 means no limit. The count is still 31 and the stalemate already noted, and
    // neither ends the battle now.
    versus_driver().session.rules.stalemate_cap = 0;
    EXPECT_EQ(b.battle_stalemate_hook(), 0);
    // A forfeit waits for phases 16-18 to finish.
    versus_driver().forfeit = 1;
    b.phase = 17;
    EXPECT_EQ(b.battle_stalemate_hook(), 0);
    b.phase = 5;
    // With the cap still at 0, this 1 can come only from the forfeit.
    EXPECT_EQ(b.battle_stalemate_hook(), 1);
}

TEST_F(VersusHooks, PadsFollowTheSidesAndTheGuestReadsThemExchanged) {
    BattleState& b = battle_state();
    // Bits 0 and 1 are set, one for each pad in use. Without a session the mask drops to 1, and
    // side 1 reads pad 0 as well.
    EXPECT_EQ(b.battle_pad_mask_hook(), 3);
    EXPECT_EQ(b.battle_pad_port_hook(0), 0);
    EXPECT_EQ(b.battle_pad_port_hook(1), 1);
    versus_driver().local = 0;
    versus_driver().guest = 1;
    EXPECT_EQ(b.battle_pad_port_hook(0), 1);
    EXPECT_EQ(b.battle_pad_port_hook(1), 0);
    versus_driver().guest = 0;
    versus_driver().state = VersusState::None;
    EXPECT_EQ(b.battle_pad_mask_hook(), 1);
    EXPECT_EQ(b.battle_pad_port_hook(1), 0);
}

TEST_F(VersusHooks, TheTurnTimeRunsForAHumanThroughTheSubMenus) {
    BattleState& b = battle_state();
    VersusDriver& d = versus_driver();
    // Tracking reads the current scene, which is not the battle here: set the mask by hand.
    d.acting_mask = battle_mask_bit(0, 1);
    // The clock runs at 30 frames a second, so 60 s are 1800 frames. 1799 is still in time, and
    // the increment below reaches the limit.
    d.acting_frames = 60 * 30 - 1;
    EXPECT_EQ(b.battle_turn_time_hook(0), 0);
    ++d.acting_frames;
    const std::string out = test_support::capture_stdout([&] { EXPECT_EQ(b.battle_turn_time_hook(0), 1); });
    EXPECT_EQ(out, "[versus] round 2: side 0's turn time (60 s) is up: the monster waits\n");
    EXPECT_EQ(b.battle_turn_time_hook(1), 0);  // not side 1's monster, and a computer
    d.acting_mask = battle_mask_bit(1, 0);
    // The mask now names side 1 and the clock is still at 1800, so only its being a computer's
    // side keeps the time from being up.
    EXPECT_EQ(b.battle_turn_time_hook(1), 0);
}

// Online, the lockstep hands each side its own pad, and the result screens are not waited on.
TEST_F(VersusHooks, AnOnlineGuestUnderTheLockstepReadsStraightAndSkipsTheResults) {
    const VersusOnline kept = versus_online();
    VersusOnline online = kept;
    online.lockstep_active = [] { return 1; };
    online.session_active = [] { return 1; };
    versus_set_online(online);
    BattleState& b = battle_state();
    VersusDriver& d = versus_driver();
    d.local = 0;
    d.guest = 1;
    // The same local and guest values exchange the pads without the lockstep. Here the pads are
    // already in side order, and a second exchange would give each player the other's monsters.
    EXPECT_EQ(b.battle_pad_port_hook(0), 0);
    EXPECT_EQ(b.battle_pad_port_hook(1), 1);
    EXPECT_EQ(b.battle_skip_results_hook(), 1);
    d.state = VersusState::BetweenRounds;
    EXPECT_EQ(b.battle_skip_results_hook(), 0);
    d.guest = 0;
    versus_set_online(kept);
    // The round is running again, so the 0 below is owed to the restored online calls and not to
    // the state.
    d.state = VersusState::RoundRunning;
    EXPECT_EQ(b.battle_skip_results_hook(), 0);  // a local series waits on them
}

// The driver's tracking in a battle: the clock starts as the command menu opens for
// a monster, runs on through its sub-menus and stops outside the menu.
TEST_F(VersusHooks, TheTurnTimeClockStartsAtTheCommandMenuAndKeepsRunningInItsSubMenus) {
    BattleState& b = battle_state();
    VersusDriver& d = versus_driver();
    const uint8_t kept_scene = game_state().scene_cur;
    game_state().scene_cur = kSceneBattle;
    d.pass = 77;
    b.acting = battle_mask_bit(0, 1);
    b.phase = 5;
    std::string out = test_support::capture_stdout([] { versus_track_turn_time(); });
    EXPECT_EQ(out, "[versus] frame 77: the command menu is open for acting mask 2: the turn time runs\n");
    // The frame that opens the menu starts the clock at 0. The loop then adds 1799, one short of
    // the limit.
    EXPECT_EQ(d.acting_frames, 0);
    for (int frame = 1; frame < 60 * 30; ++frame) {
        b.phase = frame % 2 ? 0x14 : 8;  // between the target choice and a sub-menu
        versus_track_turn_time();
    }
    EXPECT_EQ(b.battle_turn_time_hook(0), 0);
    // Returning to the command menu must not restart the clock: this call has to be frame 1800,
    // not a new 0.
    b.phase = 5;
    versus_track_turn_time();
    out = test_support::capture_stdout([&] { EXPECT_EQ(b.battle_turn_time_hook(0), 1); });
    EXPECT_EQ(out, "[versus] round 2: side 0's turn time (60 s) is up: the monster waits\n");
    // Outside the menu the clock stops; a computer's menu is never timed.
    b.phase = 9;
    versus_track_turn_time();
    EXPECT_EQ(d.acting_mask, 0u);
    EXPECT_EQ(d.acting_frames, 0);
    b.phase = 5;
    b.acting = battle_mask_bit(1, 0);
    out = test_support::capture_stdout([] { versus_track_turn_time(); });
    // No line appears because the clock never starts for the computer's side, although phase 5
    // started it for side 0.
    EXPECT_EQ(out, "");
    EXPECT_EQ(b.battle_turn_time_hook(1), 0);
    game_state().scene_cur = kept_scene;
}

TEST_F(VersusHooks, AHiddenMenuHidesOnlyItsSide) {
    BattleState& b = battle_state();
    versus_driver().session.player[1].hide_menu = 1;
    versus_driver().session.player[0].hide_menu = 0;
    b.phase = 0x14;
    EXPECT_EQ(b.battle_marker_hide_hook(1), 1);
    EXPECT_EQ(b.battle_marker_hide_hook(0), 0);
    b.phase = 0x17;
    // The window levels are cleared so that no window left showing can affect the answer for phase
    // 0x17.
    for (int8_t& level : b.window_alpha) level = 0;
    EXPECT_EQ(b.battle_marker_hide_hook(1), 0);
}

}  // namespace
