// The driver's calls that do not need a battle: queueing, team changes, forfeits
// before a round, the scoreboard's texts, the pad block as a battle begins and
// the end of a session.
#include "port/src/versus/versus_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/input/input.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/run_program.h"

namespace {

// Counts the calls of series_end. SetUp sets it back to 0, so a test can check that the observer
// heard of the end of its series exactly once.
int g_series_ends = 0;
// Answers 7 on the first call and 0 on later ones, so a 7 read back through versus_end_value can
// only have come from the first call.
int series_end() { return ++g_series_ends == 1 ? 7 : 0; }

// The driver, the game state and the monster flags are shared by the whole test program. The
// fixture therefore rebuilds the flags and arenas before each test and ends any session left
// afterwards. What a test changes in the scene, the battle state, the menu calls or the pad block
// it has to put back itself.
class VersusDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        monster_flags_reset();
        // Ids 1 to 6 are the monsters that the teams in session() name, so a change to those teams
        // has to be matched here. The flags go in after the reset, which could otherwise take them
        // away again.
        for (int id : {1, 2, 3, 4, 5, 6}) monster_flags[id] |= kMonsterHasRoster | kMonsterHasDef;
        g_series_ends = 0;
        test_support::make_arenas_usable();
    }
    void TearDown() override {
        test_support::clear_arenas();
        // This also runs after tests that have ended their own session, so ending has to work with
        // none queued. The capture keeps the driver's log line out of the test output.
        test_support::capture_stdout([] { versus_end_session(0); });
        versus_set_observer(nullptr);
    }
    // Builds a best of three between Alice and Bob. The extra text goes in after the header keys
    // and before [player.1], so it has to be whole lines ending in a newline, or they run into
    // that heading.
    static VersusSession session(const char* extra = "") {
        const std::string text = std::string("seed = 0x5EED\nformat = best_of 3\nat_end = stay\n") + extra +
                                 "[player.1]\nname = Alice\nteam = 1@30; 1@30, 2@30, 3@30\n"
                                 "[player.2]\nname = Bob\nteam = 2@30; 4@30, 5@30, 6@30\n";
        VersusSession s;
        char msg[300] = "";
        // ASSERT_TRUE needs a function that returns void, so a text that fails to parse is only
        // reported here and the test goes on with what is in s.
        EXPECT_TRUE(versus_session_parse(text.c_str(), &s, msg, sizeof msg)) << msg;
        return s;
    }
    // Gives only the second of the cover's two texts. The score line is fetched too, because one
    // call fills both buffers, and then dropped.
    static std::string caption() {
        char line[96], text[96];
        versus_cover_texts(line, sizeof line, text, sizeof text);
        return text;
    }
};

TEST_F(VersusDriverTest, QueueingTakesOneValidSession) {
    const VersusSession s = session();
    char msg[300] = "";
    std::string out = test_support::capture_stdout([&] { EXPECT_TRUE(versus_queue_session(&s, 1, msg, sizeof msg)); });
    // The seed 0x5EED from the session text is written as eight hex digits, hence the leading
    // zeros.
    EXPECT_EQ(out, "[versus] session queued (local): Alice against Bob, seed 00005EED\n");
    EXPECT_TRUE(versus_active());
    EXPECT_TRUE(versus_queued());
    EXPECT_EQ(caption(), "Getting ready...");
    // Even the very same session is refused while one is queued. The status read next shows that
    // the refusal left the first one as it was.
    EXPECT_FALSE(versus_queue_session(&s, 1, msg, sizeof msg));
    EXPECT_STREQ(msg, "a versus session is already running");
    VersusStatus st;
    versus_get_status(&st);
    EXPECT_EQ(st.state, static_cast<uint8_t>(VersusState::Queued));
    // Rounds count from 1, and the number is already 1 while the session waits and nothing has
    // been played.
    EXPECT_EQ(st.round, 1);
    ASSERT_NE(st.session, nullptr);
    EXPECT_STREQ(st.session->player[1].name, "Bob");
    // Teams change only between rounds, and nothing starts before the root settles.
    EXPECT_FALSE(versus_change_team(0, &s.player[0].team, msg, sizeof msg));
    EXPECT_STREQ(msg, "teams change only between rounds");
    EXPECT_FALSE(versus_start_next_round());
}

TEST_F(VersusDriverTest, AnInvalidSessionIsRefusedWithItsSentence) {
    VersusSession s = session();
    // Only one monster of one team is wrong, which shows that validation reaches past the first
    // player and the first team slot.
    s.player[1].team.monster[2].id = 1000;
    char msg[300] = "";
    EXPECT_FALSE(versus_queue_session(&s, 1, msg, sizeof msg));
    // Index 1 is called player 2 in the sentence. Only that part is checked, so the rest of the
    // wording can change.
    EXPECT_NE(std::string(msg).find("player 2"), std::string::npos) << msg;
    // A refused session must leave nothing behind, or the next valid one would be turned away as
    // already running.
    EXPECT_FALSE(versus_active());
}

TEST_F(VersusDriverTest, AForfeitBeforeARoundEndsTheSeriesAndNamesIt) {
    const VersusSession s = session();
    char msg[300] = "";
    // Only the end of the series is observed. The two callbacks left null must not be needed on
    // the way there.
    const VersusObserver observer{.tick = nullptr, .round_end = nullptr, .series_end = series_end};
    versus_set_observer(&observer);
    std::string out = test_support::capture_stdout([&] {
        // A failed ASSERT inside the lambda leaves only the lambda. Here that skips the forfeit,
        // and the checks below then fail on the missing text.
        ASSERT_TRUE(versus_queue_session(&s, 1, msg, sizeof msg));
        // Sides count from 0 in this call: side 1 is Bob, whom the log calls player 2, so Alice is
        // the winner.
        versus_forfeit(1, static_cast<int>(VersusForfeitReason::LostConnection));
    });
    // The forfeit decides the series without touching the score: no round is won, drawn or counted
    // as played.
    EXPECT_NE(out.find("[versus] series over: player 2 forfeits; 0-0, 0 for nobody, 0 rounds played\n"),
              std::string::npos)
        << out;
    // Over a forfeit the scoreboard's line is the heading itself.
    EXPECT_NE(out.find("[versus] forfeit wording: heading \"Alice wins: Bob lost the connection\", backdrop "
                       "\"Alice wins: Bob lost the connection\"\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(versus_end_value(), 7);
    char line[96], text[96];
    versus_cover_texts(line, sizeof line, text, sizeof text);
    EXPECT_STREQ(line, "Alice wins: Bob lost the connection");
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(versus_start_next_round());
    // A second forfeit of a decided series changes nothing.
    out = test_support::capture_stdout([] { versus_forfeit(0, 0); });
    // Silence here and the count of 1 below belong together: a second forfeit neither logs a new
    // result nor calls the observer again.
    EXPECT_EQ(out, "");
    EXPECT_EQ(g_series_ends, 1);
}

TEST_F(VersusDriverTest, EndingARunningSeriesMarksItEnded) {
    const VersusSession s = session();
    char msg[300] = "";
    VersusStatus st;
    test_support::capture_stdout([&] { ASSERT_TRUE(versus_queue_session(&s, 1, msg, sizeof msg)); });
    versus_get_status(&st);
    // The pointer is taken while the session runs, because the status no longer gives a session
    // afterwards. Reading the state through it later relies on the series record outlasting the
    // session.
    const VersusSeries* series = st.series;
    const std::string out = test_support::capture_stdout([] { versus_end_session(0); });
    EXPECT_EQ(out, "[versus] session ended\n");
    EXPECT_EQ(series->state, static_cast<uint8_t>(VersusSeriesState::Ended));
    EXPECT_FALSE(versus_active());
    // The hooks have to go with the session, or the next ordinary battle would still ask the
    // driver whether to stop.
    EXPECT_EQ(battle_state().battle_stalemate_hook, nullptr);
    versus_get_status(&st);
    EXPECT_EQ(st.session, nullptr);
}

// The lambda installed as is_open captures nothing, so the loop hands it the answer through this
// global.
bool g_menu_open = false;

// Entering a battle hands the pad back to the game, unless the menu holds it.
TEST_F(VersusDriverTest, EnteringABattleLeavesThePadToAnOpenMenu) {
    const MenuCalls before = menu_calls();
    // Starting from a copy of the installed calls changes is_open alone and leaves the other menu
    // calls working.
    MenuCalls calls = before;
    calls.is_open = [] { return g_menu_open; };
    menu_calls_install(calls);
    const uint8_t scene = game_state().scene_cur;
    const VersusSession s = session();
    char msg[300] = "";
    for (const bool open : {false, true}) {
        g_menu_open = open;
        test_support::capture_stdout([&] { ASSERT_TRUE(versus_queue_session(&s, 1, msg, sizeof msg)); });
        game_state().scene_cur = kSceneNone;
        versus_frame(0);
        // Between battles the pad is withheld from the game whether or not the menu is open. The
        // menu makes a difference only from the battle's first frame on.
        EXPECT_TRUE(input_is_blocked()) << "outside a battle";
        game_state().scene_cur = kSceneBattle;
        versus_frame(1);
        EXPECT_EQ(input_is_blocked(), open) << "menu open: " << open;
        game_state().scene_cur = kSceneNone;
        // A frame back outside the battle blocks the pad again, so that ending the session has a
        // block to lift. With the menu open it must stay.
        versus_frame(2);
        test_support::capture_stdout([] { versus_end_session(0); });
        EXPECT_EQ(input_is_blocked(), open) << "ending the session, menu open: " << open;
    }
    // The last pass ends with the menu open and the pad therefore still blocked. Without this the
    // block would carry over into later tests.
    input_set_blocked(false);
    game_state().scene_cur = scene;
    menu_calls_install(before);
}

int g_round_ends = 0;
void count_round_end(int32_t, const VersusRoundResult*) { ++g_round_ends; }

// An online session closed without a winner calls off a round not yet decided: its battle
// ends before the next turn with both sides handed to the computer, shows no card at its
// verdict, and the series ends for nobody, without a round result. A decided round stays.
TEST_F(VersusDriverTest, ARoundCalledOffEndsForNobodyWithoutACardOrAResult) {
    const VersusSession s = session();
    char msg[300] = "";
    // SetUp resets only g_series_ends, so this counter is cleared here.
    g_round_ends = 0;
    const VersusObserver observer{.tick = nullptr, .round_end = count_round_end, .series_end = nullptr};
    versus_set_observer(&observer);
    const uint8_t kept_scene = game_state().scene_cur;
    // A full copy, because the test changes the phase, the sides' computer flags and the hooks,
    // all reached through the battle state.
    const BattleState kept_battle = battle_state();
    test_support::capture_stdout([&] { ASSERT_TRUE(versus_queue_session(&s, 0, msg, sizeof msg)); });
    VersusDriver& d = versus_driver();
    // The record is moved to a running round by hand, so no battle has to be played. The hooks are
    // then installed as they would be for a real one.
    d.state = VersusState::RoundRunning;
    d.round = 1;
    d.battle_seen = true;
    versus_install_hooks(1);
    game_state().scene_cur = kSceneBattle;
    BattleState& b = battle_state();
    b.phase = kPhaseVerdict;
    d.result_reached = true;
    EXPECT_EQ(versus_call_off_round(), 0) << "a round decided at its verdict counts";
    d.result_reached = false;
    b.phase = 5;
    // Side 0 starts as a human's, so finding it with the computer below proves that the call did
    // it.
    battle_side_set_cpu(0, 0);
    std::string out = test_support::capture_stdout([] { EXPECT_EQ(versus_call_off_round(), 1); });
    EXPECT_EQ(out, "[versus] round 1 is called off: the battle ends before the next turn and counts for nobody\n");
    EXPECT_EQ(battle_side_is_cpu(0), 1);
    EXPECT_EQ(battle_side_is_cpu(1), 1);
    // Calling off does not stop the battle itself. The battle asks this hook, and the 1 it gets
    // ends the battle.
    EXPECT_EQ(b.battle_stalemate_hook(), 1);
    b.phase = 17;
    EXPECT_EQ(b.battle_stalemate_hook(), 0) << "not in the middle of an action";
    test_support::capture_stdout([&] {
        // After a forfeit only the side that left gets B answered for it. Here both sides went to
        // the computer, so both do.
        for (int side : {0, 1}) EXPECT_EQ(b.menu_back_hook(side, 0x13), 1) << side;
    });
    // A forfeit after it changes nothing: nobody wins this round.
    test_support::capture_stdout([] { versus_forfeit(0, 0); });
    // -1 means that no forfeit is pending. Side 0 would show as 0, so zero cannot stand for nobody
    // here.
    EXPECT_EQ(versus_pending_forfeit(), -1);
    b.phase = kPhaseVerdict;
    VersusRoundResult r{};
    VersusSeries after{};
    EXPECT_EQ(versus_peek_round_result(&r, &after), 0) << "no card";
    // Back at the quiet root, where the round ends.
    const GameState kept_game = game_state();
    GameState& g = game_state();
    // Scene, top of the stack, scene change, card operation and fades are all cleared, so that
    // nothing left over keeps the root from counting as quiet.
    g.scene_cur = kSceneNone;
    g.scene_stack[g.scene_depth] = kSceneNone;
    g.change_phase = 0;
    g.card_op = 0;
    fade_stop_all();
    // One frame at the quiet root closes both the round and the series, so both log lines come out
    // of this single call.
    out = test_support::capture_stdout([] { versus_frame(900); });
    EXPECT_NE(out.find("[versus] round 1 ended without a result: it was called off\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[versus] series over: ended; 0-0, 0 for nobody, 0 rounds played\n"), std::string::npos)
        << out;
    VersusStatus st{};
    versus_get_status(&st);
    EXPECT_EQ(st.state, static_cast<uint8_t>(VersusState::Over));
    ASSERT_NE(st.series, nullptr);
    EXPECT_EQ(st.series->state, static_cast<uint8_t>(VersusSeriesState::Ended));
    EXPECT_EQ(st.series->played, 0);
    EXPECT_EQ(g_round_ends, 0);
    d.named = true;  // its players known, as once an online series is set
    EXPECT_EQ(caption(), "The series ended for nobody") << "nobody drew it";
    game_state() = kept_game;
    // kept_game was copied after the scene had been set to the battle, so the scene saved at the
    // start has to go back in after it.
    game_state().scene_cur = kept_scene;
    battle_state() = kept_battle;
}

// What the series cover says in each state of the series: its score line, and under it
// the round under way or next, or how the series ended; plain while a new series is being
// agreed.
TEST_F(VersusDriverTest, TheCoverSaysTheRoundOrHowTheSeriesEnded) {
    const VersusSession s = session();
    char msg[300] = "";
    const struct {
        const char* what;
        VersusState state;
        VersusSeriesState series;
        // Counts only in the rows whose series is won. The drawn and ended rows also hold 0 and
        // still must not name Alice.
        uint8_t winner;
        bool called_off, awaited;
        const char* line;
        const char* caption;
    } cases[] = {
        {"ready", VersusState::Queued, VersusSeriesState::Running, 0, false, false, "Alice  1 - 0  Bob",
         "Getting ready..."},
        {"between rounds", VersusState::BetweenRounds, VersusSeriesState::Running, 0, false, false,
         "Alice  1 - 0  Bob", "Round 3 is next"},
        {"round starting", VersusState::RoundStarting, VersusSeriesState::Running, 0, false, false,
         "Alice  1 - 0  Bob", "Round 3"},
        {"round running", VersusState::RoundRunning, VersusSeriesState::Running, 0, false, false,
         "Alice  1 - 0  Bob", "Round 2"},
        {"round called off", VersusState::RoundRunning, VersusSeriesState::Running, 0, true, false,
         "Alice  1 - 0  Bob", "The series ended for nobody"},
        {"won by player 1", VersusState::Over, VersusSeriesState::Won, 0, false, false, "Alice  1 - 0  Bob",
         "Alice wins the series"},
        {"won by player 2", VersusState::Over, VersusSeriesState::Won, 1, false, false, "Alice  1 - 0  Bob",
         "Bob wins the series"},
        {"drawn", VersusState::Over, VersusSeriesState::Drawn, 0, false, false, "Alice  1 - 0  Bob",
         "The series is drawn"},
        {"ended for nobody", VersusState::Over, VersusSeriesState::Ended, 0, false, false, "Alice  1 - 0  Bob",
         "The series ended for nobody"},
        {"the next series agreed", VersusState::Over, VersusSeriesState::Won, 0, false, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row queues a session of its own, so nothing the row before wrote into the series
        // can reach its texts.
        test_support::capture_stdout([&] { ASSERT_TRUE(versus_queue_session(&s, 0, msg, sizeof msg)); });
        VersusDriver& d = versus_driver();
        d.named = true;  // its players known, as once an online series is set
        d.state = c.state;
        // The number shown depends on the state: with round at 2, a running round reads "Round 2",
        // while between rounds and at a start the cover already names the one to come, "Round 3".
        d.round = 2;
        d.series.wins[0] = 1;
        d.series.state = static_cast<uint8_t>(c.series);
        d.series.winner = c.winner;
        d.called_off = c.called_off;
        // Called after the row's result is in place, to show that waiting for a new series blanks
        // both texts even over a finished one.
        if (c.awaited) versus_series_awaited();
        char line[96], text[96];
        versus_cover_texts(line, sizeof line, text, sizeof text);
        EXPECT_STREQ(line, c.line);
        EXPECT_STREQ(text, c.caption);
        d.called_off = false;
        test_support::capture_stdout([] { versus_end_session(0); });
    }
}

// The cover hides the game's root between battles; over a battle only once the session
// has ended its round (scored or forfeited under the page), never over one in play.
TEST_F(VersusDriverTest, TheCoverHidesABattleOnlyOnceItsRoundHasEnded) {
    const VersusSession s = session();
    char msg[300] = "";
    const uint8_t kept_scene = game_state().scene_cur;
    const struct {
        VersusState state;
        uint8_t scene;
        int active;
    } cases[] = {
        {VersusState::RoundRunning, kSceneBattle, 0}, {VersusState::RoundStarting, kSceneBattle, 0},
        {VersusState::Over, kSceneBattle, 1},         {VersusState::BetweenRounds, kSceneBattle, 1},
        {VersusState::RoundRunning, kSceneNone, 1},   {VersusState::Over, kSceneNone, 1},
    };
    // One session serves all the rows, since only the state and the scene change between them.
    test_support::capture_stdout([&] { ASSERT_TRUE(versus_queue_session(&s, 0, msg, sizeof msg)); });
    for (const auto& c : cases) {
        versus_driver().state = c.state;
        game_state().scene_cur = c.scene;
        // The scene is a uint8_t, which a stream would print as a character, so it is cast for the
        // message.
        EXPECT_EQ(versus_cover_active(), c.active) << static_cast<int>(c.state) << " in scene " << int(c.scene);
    }
    game_state().scene_cur = kept_scene;
    test_support::capture_stdout([] { versus_end_session(0); });
    EXPECT_EQ(versus_cover_active(), 0) << "no series";
}

TEST_F(VersusDriverTest, ForfeitReasonsReadAsText) {
    EXPECT_STREQ(versus_forfeit_reason_text(0), "left");
    EXPECT_STREQ(versus_forfeit_reason_text(1), "was not responding");
    EXPECT_STREQ(versus_forfeit_reason_text(2), "lost the connection");
    // 9 is not one of the reasons above and falls back to the text of reason 0, so an unknown
    // number still reads as a sentence.
    EXPECT_STREQ(versus_forfeit_reason_text(9), "left");
}

}  // namespace
