/*
 * Keeps the card that announces a round's winner, from the moment the result is known until it
 * times out, is skipped or gives way to the next battle. vsview_win_frame drives it: it reads the
 * versus status, fills the one shared record through show, ages it and takes it down through hide.
 * A card may start over the battle's result phases and carry on after the battle scene is left.
 * The drawing side copies the record with versus_round_result and turns it into three lines with
 * versus_round_texts.
 */
#include "port/src/versus/versus_win_screen.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_online.h"
#include "port/src/versus/versus_view.h"

namespace {

constexpr float kSkipAfterSeconds = 1.5f;
constexpr uint64_t kRecentSkipNs = 500'000'000;
constexpr double kNsPerSecond = 1e9;
// Battle phases of a battle under way (past its entry, before its end).
constexpr uint8_t kBattleUnderWayFirst = 2;
constexpr uint8_t kBattleUnderWayLast = 126;
// The test screenshots: over the result phases, and at the root once it has
// settled, counted in frames so that a fast or a slow machine takes both.
constexpr int kShotOverBattleFrames = 10, kShotRootFrames = 30;

struct WinState {
    VersusWinScreen record{};
    bool shown = false;
    uint64_t shown_ns = 0;
    // The played count up to which rounds need no card any more. A card is raised only when a
    // series' played count exceeds it, so a card shown during the result phases doesn't come back
    // once the round is recorded.
    int covered = 0;
    uint64_t skip_ns = 0;
    bool skipped = false;
    bool shot_over = false, shot_root = false;
    int frames_over = 0, frames_root = 0;
};

WinState g_win;

bool battle_current() { return game_current_scene() == kSceneBattle; }

// Rebuilds the record from zero, so elapsed and may_skip start at 0 and the rules stay zero
// without a session. Setting covered to the given series' played count is what stops a second card
// for the same round.
void show(int round, const VersusRoundResult& result, const VersusSeries& series, const VersusSession* session,
          bool over_phases) {
    VersusWinScreen& w = g_win.record;
    std::memset(&w, 0, sizeof w);
    w.round = static_cast<uint32_t>(round);
    for (int p = 0; p < 2; ++p) {
        const char* name = session != nullptr ? session->player[p].name : "";
        std::snprintf(w.name[p], sizeof w.name[p], "%s", name[0] != '\0' ? name : p == 0 ? "Player 1" : "Player 2");
    }
    w.result = result;
    w.series = series;
    if (session != nullptr) w.rules = session->rules;
    w.side = versus_online().my_side();
    w.duration = kVersusWinSeconds;
    w.over_result_phases = over_phases ? 1 : 0;
    g_win.shot_over = g_win.shot_root = false;
    g_win.frames_over = g_win.frames_root = 0;
    g_win.shown = true;
    g_win.shown_ns = port_now_ns();
    g_win.covered = series.played;
    std::printf("[vsview] win screen for round %d (%s): %s %u - %u %s, series %d-%d\n", round,
                over_phases ? "over the result phases" : "at the root", w.name[0], result.score[0], result.score[1],
                w.name[1], series.wins[0], series.wins[1]);
}

// Does nothing without a card, so the frame step may call it on every tick. The flag is cleared
// before the page opens, so vsview_win_shown already answers 0 by then.
void hide(const char* reason) {
    if (!g_win.shown) return;
    g_win.shown = false;
    std::printf("[vsview] win screen for round %u gone after %.1f s (%s)\n", g_win.record.round,
                static_cast<double>(g_win.record.elapsed), reason);
    // The online session's page, held back while the win screen covered it, comes up now.
    if (versus_online().page_due()) menu_calls().open_tab("versus");
}

}  // namespace

void vsview_win_frame() {
    VersusStatus st;
    versus_get_status(&st);
    if (st.session == nullptr) {
        hide("the session ended");
        g_win.covered = 0;
        return;
    }
    if (st.series == nullptr) return;
    const VersusSeries& series = *st.series;
    const auto state = static_cast<VersusState>(st.state);
    if (state == VersusState::RoundRunning && versus_round_called_off()) {
        // A round called off counts for nobody: no card names its winner, and the rounds
        // that count are all covered, so no earlier round's card comes back at its end.
        hide("the round was called off");
        // Also takes back a count raised by a peek: with 2 rounds recorded and covered at 3, it
        // returns to 2, and the replayed round gets its card when played reaches 3.
        g_win.covered = series.played;
        return;
    }
    if (state == VersusState::RoundRunning) {
        VersusRoundResult result;
        static VersusSeries with_round;  // large: kept out of the stack
        if (!g_win.shown && versus_peek_round_result(&result, &with_round) && with_round.played > g_win.covered)
            show(st.round, result, with_round, st.session, true);
    } else if (series.played < g_win.covered) {
        // Tested only outside a running round, because there a peeked result puts covered ahead of
        // the recorded count, which would look like a new series.
        g_win.covered = 0;  // a new series began
    }
    // Catches a round whose result was not shown during its battle. The card carries the status's
    // round number less one: 3 in the status gives a card for round 2.
    if (!g_win.shown && (state == VersusState::BetweenRounds || state == VersusState::Over) &&
        series.played > g_win.covered && series.stored > 0)
        show(st.round - 1, series.results[series.stored - 1], series, st.session, false);
    if (!g_win.shown) return;

    VersusWinScreen& w = g_win.record;
    w.elapsed = static_cast<float>(static_cast<double>(port_now_ns() - g_win.shown_ns) / kNsPerSecond);
    const bool battle = battle_current();
    if (w.over_result_phases && !battle) {
        // One way for each card: the clock keeps running from the first showing, so the time spent
        // over the battle counts towards the duration.
        w.over_result_phases = 0;
        // The round's final record replaces the one peeked during its result phases.
        if (series.played == g_win.covered && series.stored > 0) {
            w.result = series.results[series.stored - 1];
            w.series = series;
        }
    }
    w.may_skip = !w.over_result_phases && !battle && w.elapsed >= kSkipAfterSeconds ? 1 : 0;
    w.dimmed = w.over_result_phases;
    // The increment stands last, so frames count only while the other conditions hold, and stop
    // once the shot is taken.
    if (w.over_result_phases && !g_win.shot_over && ++g_win.frames_over >= kShotOverBattleFrames) {
        g_win.shot_over = true;
        vsview_test_screenshot("win_over_battle");
    }
    if (!w.over_result_phases && !battle && !g_win.shot_root && ++g_win.frames_root >= kShotRootFrames) {
        g_win.shot_root = true;
        vsview_test_screenshot("win_root");
    }
    if (w.elapsed >= w.duration) {
        hide("time");
        return;
    }
    const uint8_t phase = battle_state().phase;
    // A card at the root may stay up into the next round's start, until the phase lies within 2 to
    // 126. One still over the result phases is exempt, as the battle scene there is the finished
    // round's.
    if (state == VersusState::RoundRunning && !w.over_result_phases && battle && phase >= kBattleUnderWayFirst &&
        phase <= kBattleUnderWayLast)
        hide("the next round's battle began");
}

// Writes dst only while a card is shown; a null dst just asks whether one is.
int versus_round_result(VersusWinScreen* dst) {
    if (g_win.shown && dst != nullptr) *dst = g_win.record;
    return g_win.shown ? 1 : 0;
}

int vsview_win_shown() { return g_win.shown ? 1 : 0; }

// Ignored until the last frame step has set may_skip, so a press over the battle or in the first
// 1.5 seconds does nothing.
void versus_round_result_skip() {
    if (!g_win.shown || !g_win.record.may_skip) return;
    hide("skipped on this PC");
    g_win.skip_ns = port_now_ns();
    g_win.skipped = true;
}

int vsview_win_skipped_recently() {
    // Without the skipped flag, the initial skip_ns of 0 would count as a skip while the clock
    // reads under half a second.
    return g_win.skipped && port_now_ns() - g_win.skip_ns < kRecentSkipNs ? 1 : 0;
}

// Drops the card without hide, so the session's page isn't opened, and clears the covered count
// too.
void vsview_win_forget() { g_win = WinState{}; }

void versus_round_texts(const VersusWinScreen* w, char* line1, size_t size1, char* line2, size_t size2, char* line3,
                      size_t size3) {
    const VersusRoundResult& r = w->result;
    // The winner is 0 or 1; a higher value means a draw.
    if (r.winner > 1) {
        std::snprintf(line1, size1, "Round %u: a draw%s", w->round,
                      r.counts ? " (it counts for nobody)" : ", played again");
    } else {
        std::snprintf(line1, size1, "Round %u: %s wins", w->round, w->name[r.winner]);
    }
    switch (static_cast<VersusEndReason>(r.reason)) {
        case VersusEndReason::OneSideDown:
            // Names the loser: winner 0 gives name[1].
            std::snprintf(line2, size2, "%s's monsters are all down", w->name[r.winner == 1 ? 0 : 1]);
            break;
        case VersusEndReason::AllDown:
            std::snprintf(line2, size2, "Every monster is down on both sides, so the higher score wins");
            break;
        case VersusEndReason::Fled: std::snprintf(line2, size2, "%s fled", w->name[r.fled[0] ? 0 : 1]); break;
        case VersusEndReason::StalemateCap:
            std::snprintf(line2, size2, "Time: the limit of %d rounds of turns was reached, so the higher score wins",
                          w->rules.stalemate_cap);
            break;
        default: std::snprintf(line2, size2, "No monster can act any more, so the higher score wins"); break;
    }
    const VersusSeries& s = w->series;
    if (s.state == static_cast<uint8_t>(VersusSeriesState::Drawn)) {
        std::snprintf(line3, size3, "The series is drawn %d-%d", s.wins[0], s.wins[1]);
    } else if (s.state == static_cast<uint8_t>(VersusSeriesState::Won) && s.winner <= 1) {
        // The xor picks the other player's wins, so the winner's count comes first: wins of 1 and
        // 2 with winner 1 read 2-1.
        std::snprintf(line3, size3, "%s wins the series %d-%d", w->name[s.winner], s.wins[s.winner],
                      s.wins[s.winner ^ 1]);
    } else if (w->rules.format == static_cast<uint8_t>(VersusFormat::Single)) {
        std::snprintf(line3, size3, "Single round");
    } else {
        std::snprintf(line3, size3, "%s %d - %d %s, %s %d", w->name[0], s.wins[0], s.wins[1], w->name[1],
                      w->rules.format == static_cast<uint8_t>(VersusFormat::FirstTo) ? "first to" : "best of",
                      w->rules.rounds);
    }
}
