#include "port/src/versus/versus_win_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/menu/menu_versus_screens.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_online.h"
#include "tests/support/menu_context.h"
#include "tests/support/run_program.h"
#include "tests/support/versus_driver_record.h"

namespace {

// Round 2 of a best of 3 between Alice and Bob, at 1-1 after it.
VersusWinScreen alice_and_bob() {
    VersusWinScreen w{};
    w.round = 2;
    std::snprintf(w.name[0], sizeof w.name[0], "Alice");
    std::snprintf(w.name[1], sizeof w.name[1], "Bob");
    versus_series_init(&w.series);
    w.series.wins[0] = w.series.wins[1] = 1;
    w.rules.format = static_cast<uint8_t>(VersusFormat::BestOf);
    w.rules.rounds = 3;
    w.result.winner = 1;
    w.result.counts = 1;
    return w;
}

struct Lines {
    std::string a, b, c;
};

Lines texts(const VersusWinScreen& w) {
    char a[128], b[128], c[128];
    versus_round_texts(&w, a, sizeof a, b, sizeof b, c, sizeof c);
    return {a, b, c};
}

TEST(VersusWinScreen, TheSentencesNameTheWinnerTheEndAndTheSeries) {
    VersusWinScreen w = alice_and_bob();
    Lines l = texts(w);
    EXPECT_EQ(l.a, "Round 2: Bob wins");
    EXPECT_EQ(l.b, "Alice's monsters are all down");
    EXPECT_EQ(l.c, "Alice 1 - 1 Bob, best of 3");

    w.result.winner = kVersusDraw;
    w.result.counts = 0;
    w.series.state = static_cast<uint8_t>(VersusSeriesState::Won);
    w.series.winner = 1;
    w.series.wins[1] = 2;
    l = texts(w);
    EXPECT_EQ(l.a, "Round 2: a draw, played again");
    EXPECT_EQ(l.c, "Bob wins the series 2-1");
    w.result.counts = 1;
    EXPECT_EQ(texts(w).a, "Round 2: a draw (it counts for nobody)");

    w.series.state = static_cast<uint8_t>(VersusSeriesState::Drawn);
    EXPECT_EQ(texts(w).c, "The series is drawn 1-2");
    w.series.state = static_cast<uint8_t>(VersusSeriesState::Running);
    w.rules.format = static_cast<uint8_t>(VersusFormat::FirstTo);
    EXPECT_EQ(texts(w).c, "Alice 1 - 2 Bob, first to 3");
    w.rules.format = static_cast<uint8_t>(VersusFormat::Single);
    EXPECT_EQ(texts(w).c, "Single round");
}

TEST(VersusWinScreen, EveryEndHasItsSentence) {
    struct Case {
        VersusEndReason reason;
        uint8_t fled0;
        const char* line;
    };
    const Case cases[] = {
        {VersusEndReason::NoneCanAct, 0, "No monster can act any more, so the higher score wins"},
        {VersusEndReason::AllDown, 0, "Every monster is down on both sides, so the higher score wins"},
        {VersusEndReason::Fled, 1, "Alice fled"},
        {VersusEndReason::Fled, 0, "Bob fled"},
        {VersusEndReason::StalemateCap, 0, "Time: the limit of 6 rounds of turns was reached, so the higher score wins"},
        {static_cast<VersusEndReason>(9), 0, "No monster can act any more, so the higher score wins"},
    };
    for (const Case& c : cases) {
        VersusWinScreen w = alice_and_bob();
        w.rules.stalemate_cap = 6;
        w.result.reason = static_cast<uint8_t>(c.reason);
        w.result.fled[0] = c.fled0;
        w.result.fled[1] = c.fled0 ? 0 : 1;
        EXPECT_EQ(texts(w).b, c.line);
    }
}

TEST(VersusWinScreen, NothingIsShownOutsideASession) {
    vsview_win_frame();
    EXPECT_FALSE(vsview_win_shown());
    VersusWinScreen w{};
    EXPECT_FALSE(versus_round_result(&w));
    versus_round_result_skip();
    EXPECT_FALSE(vsview_win_skipped_recently());
}

// A series whose first round has just ended, as the driver holds it between rounds,
// on a machine whose online side the test picks.
class RoundJustEnded : public ::testing::Test {
protected:
    void SetUp() override {
        kept_online_ = versus_online();
        VersusOnline online = kept_online_;
        online.my_side = [] { return g_side; };
        online.page_due = [] { return g_page_due; };
        versus_set_online(online);
        g_side = -1;
        g_page_due = 0;
        VersusDriver& d = versus_driver();
        versus_session_defaults(&d.session);
        versus_series_init(&d.series);
        d.series.played = d.series.stored = 1;
        d.series.results[0].winner = 0;
        d.round = 1;
        d.state = VersusState::BetweenRounds;
    }
    void TearDown() override {
        versus_driver().state = VersusState::None;
        test_support::capture_stdout([] { vsview_win_frame(); });
        vsview_win_forget();  // a skip is remembered for half a second
        versus_set_online(kept_online_);
    }
    static inline int g_side = -1;
    static inline int g_page_due = 0;
    test_support::FreshVersusDriver driver_;
    VersusOnline kept_online_{};
};

TEST_F(RoundJustEnded, TheRecordKnowsWhichSideThisMachinePlays) {
    for (int side : {-1, 0, 1}) {  // a local session, the host, the guest
        g_side = side;
        std::string out = test_support::capture_stdout([] {
            versus_driver().state = VersusState::None;  // forget the round shown before
            vsview_win_frame();
            versus_driver().state = VersusState::BetweenRounds;
            vsview_win_frame();
        });
        EXPECT_NE(out.find("[vsview] win screen for round 1 (at the root): Player 1 0 - 0 Player 2, series 0-0\n"),
                  std::string::npos)
            << out;
        VersusWinScreen w{};
        ASSERT_TRUE(versus_round_result(&w));
        EXPECT_EQ(w.side, side);
        EXPECT_EQ(w.round, 1u);
        EXPECT_EQ(w.over_result_phases, 0);
    }
}

// A round whose battle has reached its result phases shows its screen over them,
// where no press hides it; leaving the battle moves it to the root.
TEST_F(RoundJustEnded, OverTheResultPhasesAPressDoesNothing) {
    const uint8_t kept_scene = game_state().scene_cur;
    const uint8_t kept_phase = battle_state().phase;
    VersusDriver& d = versus_driver();
    d.series.played = d.series.stored = 0;
    d.state = VersusState::RoundRunning;
    d.battle_seen = true;
    game_state().scene_cur = kSceneBattle;
    battle_state().phase = kPhaseResults;
    VersusWinScreen w{};
    const std::string out = test_support::capture_stdout([&] {
        vsview_win_frame();
        versus_round_result_skip();
        versus_round_result(&w);
    });
    EXPECT_NE(out.find("[vsview] win screen for round 1 (over the result phases)"), std::string::npos) << out;
    EXPECT_TRUE(vsview_win_shown());
    EXPECT_EQ(w.over_result_phases, 1);
    EXPECT_EQ(w.may_skip, 0);
    game_state().scene_cur = kSceneTitle;  // the battle is left
    test_support::capture_stdout([] { vsview_win_frame(); });
    ASSERT_TRUE(versus_round_result(&w));
    EXPECT_EQ(w.over_result_phases, 0);
    game_state().scene_cur = kept_scene;
    battle_state().phase = kept_phase;
}

// The screen at the root outlives the press that ended the battle: only a press
// after 1.5 s hides it, and that press is reported as a recent skip.
TEST_F(RoundJustEnded, APressHidesTheScreenAtTheRootOnlyAfterASecondAndAHalf) {
    bool shown_after_early_press = false;
    VersusWinScreen w{};
    const std::string out = test_support::capture_stdout([&] {
        vsview_win_frame();
        versus_round_result_skip();
        shown_after_early_press = vsview_win_shown();
        port_sleep_until(port_now_ns() + 1'600'000'000);
        vsview_win_frame();
        versus_round_result(&w);
        versus_round_result_skip();
    });
    EXPECT_TRUE(shown_after_early_press);
    EXPECT_EQ(w.may_skip, 1);
    EXPECT_FALSE(vsview_win_shown());
    EXPECT_TRUE(vsview_win_skipped_recently());
    EXPECT_NE(out.find("[vsview] win screen for round 1 gone after 1.6 s (skipped on this PC)\n"), std::string::npos)
        << out;
}

// What the menu draws of the round's card in one frame: the vertices it puts on the
// background list, and the line it logs when a card first shows.
struct CardDrawn {
    int vertices = 0;
    std::string said;
};
CardDrawn card_drawn() {
    ImGui::NewFrame();
    CardDrawn c;
    c.said = test_support::capture_stdout(menu::menu_draw_round_result);
    c.vertices = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
    ImGui::EndFrame();
    return c;
}

// Round 2 of a best of 3 that round 1 did not decide, called off after its verdict (the
// other side refused a message, or the games went out of step before that verdict): what
// the win screen draws in each phase that follows.
TEST_F(RoundJustEnded, ARoundCalledOffAfterItsVerdictTakesItsCardDownAndBringsNoOtherBack) {
    const MenuCalls kept_menu = menu_calls();
    static std::string opened;
    opened.clear();
    MenuCalls menu = kept_menu;
    menu.open_tab = [](const char* id) { opened = id; };
    menu_calls_install(menu);
    g_page_due = 1;  // the online session's closed page waits under the card
    const test_support::MenuContext drawing;
    menu::menu_versus_screens_forget();
    const uint8_t kept_scene = game_state().scene_cur;
    const uint8_t kept_phase = battle_state().phase;
    VersusDriver& d = versus_driver();
    d.session.rules.format = static_cast<uint8_t>(VersusFormat::BestOf);
    d.session.rules.rounds = 3;
    d.series.results[0].counts = 1;
    d.series.wins[0] = 1;
    d.round = 2;
    d.state = VersusState::RoundRunning;
    d.battle_seen = true;
    game_state().scene_cur = kSceneBattle;

    struct Phase {
        const char* name;
        void (*enter)();
        bool shown;
        const char* line1;  // the card's first sentence while shown
        const char* opened;  // the menu tab opened by then
        const char* said;    // a line the step logs, or null
    };
    const Phase phases[] = {
        {"the battle at its verdict", [] { battle_state().phase = kPhaseResults; }, true, "Round 2: ", "",
         "[vsview] win screen for round 2 (over the result phases)"},
        {"the round called off, its battle still on", [] { test_support::capture_stdout([] {
             versus_call_off_decided_round();
         }); },
         false, "", "versus", "[vsview] win screen for round 2 gone after 0.0 s (the round was called off)"},
        {"the battle's last phases", [] { battle_state().phase = kPhaseLeave; }, false, "", "versus", nullptr},
        {"the series over for nobody at the root",
         [] {
             VersusDriver& dr = versus_driver();
             game_state().scene_cur = kSceneNone;
             dr.called_off = false;
             dr.series.state = static_cast<uint8_t>(VersusSeriesState::Ended);
             dr.state = VersusState::Over;
         },
         false, "", "versus", nullptr},
    };
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        p.enter();
        const std::string out = test_support::capture_stdout([] { vsview_win_frame(); });
        VersusWinScreen w{};
        EXPECT_EQ(versus_round_result(&w) != 0, p.shown) << out;
        if (p.shown) {
            EXPECT_EQ(texts(w).a.rfind(p.line1, 0), 0u) << texts(w).a;
        }
        const CardDrawn drawn = card_drawn();
        if (p.shown) {
            EXPECT_GT(drawn.vertices, 0);
            EXPECT_NE(drawn.said.find("[vsview] round result card: "), std::string::npos) << drawn.said;
        } else {
            EXPECT_EQ(drawn.vertices, 0) << "no card names the winner of a round that counts for nobody";
        }
        EXPECT_EQ(opened, p.opened);
        if (p.said != nullptr) {
            EXPECT_NE(out.find(p.said), std::string::npos) << out;
        }
    }
    game_state().scene_cur = kept_scene;
    battle_state().phase = kept_phase;
    menu_calls_install(kept_menu);
    menu::menu_versus_screens_forget();
}

}  // namespace
