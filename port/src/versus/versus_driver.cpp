/*
 * Runs a series of battles between two players as a state machine that versus_frame advances. A
 * queued session waits for a quiet scene root, then moves between waiting for a round, starting it
 * and running it until the series is over. round_start writes teams, rules and random states into
 * the game and pushes the battle scene; round_end settles what the battle left and picks the next
 * state. Leaves and called-off rounds are only noted in the shared g_driver while a battle runs,
 * and round_end acts on them. The save context is copied once the session is ready and put back by
 * versus_end_session.
 */
#include "port/src/versus/versus_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/input/input.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_text.h"
#include "port/src/versus/versus_view.h"

namespace {

constexpr int kQuietFramesToReady = 60;
// Everything the side building writes lies in the save context's first bytes.
constexpr size_t kVersusSnapshotBytes = 482456;
constexpr int32_t kReleasedModel = 9999;
constexpr int32_t kNoTerrain = 7;
constexpr int32_t kDvdCategoryGame = 0;
// From the verdict on, the battle's outcome is set: the round is decided there, the
// card may show and a leave no longer forfeits the round.
constexpr uint8_t kBattlePhaseResultsFirst = kPhaseVerdict;
constexpr uint8_t kBattlePhaseResultsLast = kPhaseLeave;
constexpr size_t kHeadingBytes = 160;
constexpr size_t kScoreboardBytes = 96;

VersusDriver g_driver;

const char* time_text(int time) {
    static const char* const kTimes[] = {"day", "evening", "night"};
    // A time outside the table reads as day.
    return time >= 0 && time < 3 ? kTimes[time] : "day";
}

const char* controller_text(int controller) {
    return controller == static_cast<int>(VersusController::Computer) ? "computer" : "human";
}

bool battle_current() { return game_current_scene() == kSceneBattle; }

// True when no scene is current or stacked and no scene change, card operation, fade, pause,
// script or disc request is in progress. The depth is checked before it indexes the stack.
// versus_frame takes this state, not just the absence of a battle scene, as the end of a battle.
bool quiet_root() {
    const GameState& g = game_state();
    return g.scene_cur == kSceneNone && g.scene_depth < kSceneStackEntries &&
           g.scene_stack[g.scene_depth] == kSceneNone && g.change_phase == 0 && g.card_op == 0 &&
           fade_remaining(0) < 0 && !game_is_paused() && !evt_is_running() &&
           dvd_request_find(kDvdCategoryGame, 1) == nullptr && !dvd_any_pending();
}

// The battle is past its verdict: the round's result is decided and the card may show it.
bool in_result_phases() {
    // The phase is read only while the battle scene is current, so a value left over from an
    // earlier battle is not taken for a result.
    if (!battle_current()) return false;
    const uint8_t phase = battle_state().phase;
    return phase >= kBattlePhaseResultsFirst && phase <= kBattlePhaseResultsLast;
}

// The menu keeps its own block while it is open.
void release_input_block() {
    if (!menu_calls().is_open()) input_set_blocked(false);
}

// The round's result as the battle leaves it.
VersusRoundResult read_result(const VersusDriver& d, int32_t tick) {
    VersusRoundResult r{};
    const BattleState& b = battle_state();
    r.winner = static_cast<uint8_t>(battle_get_outcome());
    // Larger outcomes fold into a draw, which keeps the winner usable as an index into round_end's
    // kWinners. An outcome of -1 becomes 255 in the cast and ends up here too.
    if (r.winner > kVersusDraw) r.winner = kVersusDraw;
    r.arena = b.arena;
    for (int side = 0; side < kBattleSides; ++side) {
        const BattleSide& s = battle_side(side);
        r.score[side] = s.score;
        r.fled[side] = static_cast<uint8_t>(SideGaveUp::get(s.flags));
        for (int slot = 0; slot < kBattleSlots; ++slot) r.standing[side] += battle_monster_alive(side, slot) > 0;
    }
    r.queue_rounds = b.queue_rounds;
    r.ticks = static_cast<uint32_t>(tick - d.start_tick);
    // Worked out last because it needs the fled and standing values of both sides.
    r.reason = versus_reason_of(r.fled, r.standing, d.stalemate);
    return r;
}

const char* series_outcome_text(const VersusSeries& s) {
    switch (static_cast<VersusSeriesState>(s.state)) {
        case VersusSeriesState::Won: return s.winner == 0 ? "player 1 wins" : "player 2 wins";
        case VersusSeriesState::Drawn: return "drawn";
        case VersusSeriesState::Forfeited: return s.forfeiter == 0 ? "player 1 forfeits" : "player 2 forfeits";
        default: return "ended";
    }
}

// Ends the series, and the session only if at_end asks for it: 2 ends it with end_result set, 1
// ends it with a request for the title, and other values leave the driver in Over. Callers set
// series.state first, because the log and the forfeit wording depend on it.
void series_over() {
    VersusDriver& d = g_driver;
    d.state = VersusState::Over;
    const VersusSeries& s = d.series;
    std::printf("[versus] series over: %s; %d-%d, %d for nobody, %d rounds played\n", series_outcome_text(s),
                s.wins[0], s.wins[1], s.draws_for_nobody, s.played);
    if (s.state == static_cast<uint8_t>(VersusSeriesState::Forfeited)) {
        char heading[kHeadingBytes];
        char line[kScoreboardBytes];
        char caption[kScoreboardBytes];
        versus_forfeit_heading(heading, sizeof heading);
        versus_cover_texts(line, sizeof line, caption, sizeof caption);
        std::printf("[versus] forfeit wording: heading \"%s\", backdrop \"%s\"\n", heading, line);
    }
    if (d.left != 0)
        std::printf("[versus] player %d %s after round %d's result: %s\n", d.left,
                    versus_forfeit_reason_text(d.left_reason), d.left_round,
                    s.state != static_cast<uint8_t>(VersusSeriesState::Forfeited)
                        ? "the series stands as it was decided"
                        : "the round counted, and the rest of the series is forfeited");
    // The state is already Over here, so versus_new_series accepts a call made from inside this
    // callback.
    if (d.observer.series_end != nullptr) d.end_value = d.observer.series_end();
    if (d.session.at_end == 2) {
        versus_end_session(0);
        // versus_frame hands this out even with the state at None, until the next queued session
        // clears it.
        d.end_result = 1;
    } else if (d.session.at_end == 1) {
        versus_end_session(1);
    }
}

void round_start(int32_t tick) {
    VersusDriver& d = g_driver;
    const VersusSession& s = d.session;
    // The arena follows the rounds counted, while the random states below follow the rounds
    // played, so the two can advance separately.
    const int arena = versus_arena_for_round(&s, d.series.counted);
    // The units' models noted by the previous round_end are released before the new sides are
    // built. Negative rows hold no model and are skipped.
    if (s.round_reset && d.models_recorded)
        for (int32_t row : d.models)
            if (row >= 0) model_slot_assign(row, kReleasedModel);
    versus_build_side(0, &s.player[0].team, 0, s.seed);
    versus_build_side(1, &s.player[1].team, 1, s.seed);
    for (int side = 0; side < 2; ++side)
        battle_side_set_cpu(side, s.player[side].controller == static_cast<uint8_t>(VersusController::Computer));
    battle_set_terrain(kNoTerrain);
    battle_set_terrain_owner(kNoTerrain);
    game_set_time_of_day(s.rules.time);
    game_config_set(kConfigBattle, static_cast<uint32_t>(arena));
    game_config_set(kConfigTime, s.rules.time);
    // test_same_seed fixes the round number at 0, so each round gets the same pair of states from
    // the session seed.
    const uint32_t r = s.test_same_seed ? 0u : d.series.played;
    uint32_t sbl = versus_mix(s.seed, kVersusMixSysbaseRandom, r, 0);
    uint32_t crand = versus_mix(s.seed, kVersusMixCRandom, r, 0);
    // A value from versus_reseed_next_round replaces the session seed for this round alone;
    // clearing the flag returns the next round to the normal derivation.
    if (d.reseed) {
        sbl = versus_mix(d.reseed_value, kVersusMixSysbaseRandom, 0, 0);
        crand = versus_mix(d.reseed_value, kVersusMixCRandom, 0, 0);
        d.reseed = false;
    }
    vs_random_set(sbl, crand);
    versus_install_hooks(1);
    scene_push(kSceneBattle, 0);
    // Until this step d.round is the number of the previous round, which is why texts about a
    // coming round print d.round + 1.
    ++d.round;
    d.state = VersusState::RoundRunning;
    // A pending d.forfeit is not among the flags cleared: a leave noted during RoundStarting must
    // survive until this battle's round_end.
    d.battle_seen = d.stalemate = d.result_reached = d.result_ends_series = d.called_off = false;
    d.start_tick = tick;
    d.acting_mask = 0;
    d.acting_frames = 0;
    std::printf("[versus] round %d starts: arena %d, %s, %s (%s) against %s (%s), random states %08X/%08X\n",
                d.round, arena, time_text(s.rules.time), s.player[0].name, controller_text(s.player[0].controller),
                s.player[1].name, controller_text(s.player[1].controller), sbl, crand);
}

// Settles the round in a fixed order: called off, then forfeited, then scored. The first two
// return before read_result, so nothing from that battle reaches the score. They cannot both be
// set, since versus_forfeit and call_off_round each refuse when the other is pending.
void round_end(int32_t tick) {
    VersusDriver& d = g_driver;
    int i = 0;
    // Recorded ahead of the early returns, so the next round_start can release the models however
    // this round ended.
    for (int side = 0; side < kBattleSides; ++side)
        for (int slot = 0; slot < kBattleSlots; ++slot) d.models[i++] = battle_unit_model(side, slot);
    d.models_recorded = true;
    if (d.called_off) {
        d.called_off = false;
        std::printf("[versus] round %d ended without a result: it was called off\n", d.round);
        d.series.state = static_cast<uint8_t>(VersusSeriesState::Ended);
        series_over();
        return;
    }
    if (d.forfeit != 0) {
        // d.forfeit holds the player's index plus one, with 0 for none: 2 means player index 1.
        const int p = d.forfeit - 1;
        d.forfeit = 0;
        std::printf("[versus] round %d ended after player %d left (%s; the menu-back hook answered B on %d frames)\n",
                    d.round, p + 1, versus_forfeit_reason_text(d.forfeit_reason), d.back_answers);
        versus_series_forfeit(&d.series, p);
        series_over();
        return;
    }
    VersusRoundResult r = read_result(d, tick);
    // Runs before the log line and the observer, which report the updated wins and r.counts;
    // read_result leaves r.counts at zero.
    versus_series_add_round(&d.session.rules, &d.series, &r);
    static const char* const kWinners[] = {"player 1 wins", "player 2 wins", "a draw"};
    std::printf("[versus] round %d over after %u ticks: %s (%s), scores %u-%u, standing %d-%d, %d queue rounds%s; "
                "series %d-%d\n",
                d.round, r.ticks, kWinners[r.winner], versus_reason_text(r.reason), r.score[0], r.score[1],
                r.standing[0], r.standing[1], r.queue_rounds, r.counts ? "" : " (played again)", d.series.wins[0],
                d.series.wins[1]);
    if (d.observer.round_end != nullptr) d.observer.round_end(d.round, &r);
    // A player who left after the result does not play the next round: the rest of the series is theirs to lose.
    if (d.left != 0 && d.series.state == static_cast<uint8_t>(VersusSeriesState::Running)) {
        // The forfeit heading takes its wording from forfeit_reason, so the reason noted with the
        // late leave is carried over.
        d.forfeit_reason = d.left_reason;
        versus_series_forfeit(&d.series, d.left - 1);
    }
    if (d.series.state != static_cast<uint8_t>(VersusSeriesState::Running)) series_over();
    else d.state = VersusState::BetweenRounds;
}

void take_snapshot() {
    VersusDriver& d = g_driver;
    // The smaller size wins, so a SaveCtx shorter than the constant is not read past its end.
    const size_t size = std::min(sizeof(SaveCtx), kVersusSnapshotBytes);
    try {
        d.snapshot.assign(reinterpret_cast<const uint8_t*>(&save_ctx()),
                          reinterpret_cast<const uint8_t*>(&save_ctx()) + size);
    } catch (const std::bad_alloc&) {
        d.snapshot.clear();  // the session goes on; nothing is restored at its end
    }
}

void restore_snapshot() {
    VersusDriver& d = g_driver;
    // An empty snapshot, as after a failed allocation, leaves the save context as it is.
    if (!d.snapshot.empty()) std::memcpy(&save_ctx(), d.snapshot.data(), d.snapshot.size());
    // Swapping with a temporary frees the memory, which clear() would keep allocated.
    std::vector<uint8_t>().swap(d.snapshot);
}

// Blocks input on every pass outside a battle but releases it only on the pass that enters one.
// Releasing on each battle pass would interfere with blocks set later during the battle.
void update_input_block(bool& was_battle) {
    const bool battle = battle_current();
    if (!battle) input_set_blocked(true);
    else if (!was_battle) release_input_block();
    was_battle = battle;
}

// Carries the last pass's scene test into update_input_block. versus_queue_session resets it so
// that a new session's first battle counts as an entry.
bool g_was_battle = false;

}  // namespace

VersusDriver& versus_driver() { return g_driver; }

bool versus_in_round() {
    return g_driver.state == VersusState::RoundStarting || g_driver.state == VersusState::RoundRunning;
}

// Accepts a session only while none is active and copies it, so the caller's object need not
// outlive the call. Returns 1 when queued, or 0 with the refusal in msg. The battle itself waits
// for versus_frame.
int versus_queue_session(const VersusSession* session, int local, char* msg, size_t size) {
    VersusDriver& d = g_driver;
    if (d.state != VersusState::None) {
        std::snprintf(msg, size, "a versus session is already running");
        return 0;
    }
    if (!versus_session_check(session, msg, static_cast<int>(size))) return 0;
    d.session = *session;
    d.local = local ? 1 : 0;
    // Only a local session shows its names on the cover at once; otherwise versus_new_series turns
    // them on.
    d.named = d.local != 0;
    versus_series_init(&d.series);
    d.state = VersusState::Queued;
    d.quiet_frames = 0;
    d.round = 0;
    d.models_recorded = false;
    d.end_result = 0;
    d.forfeit_reason = 0;
    d.result_reached = d.result_ends_series = d.called_off = false;
    d.left = 0;
    g_was_battle = false;
    std::printf("[versus] session queued (%s): %s against %s, seed %08X\n", local ? "local" : "online",
                session->player[0].name, session->player[1].name, session->seed);
    return 1;
}

int versus_frame(int32_t tick) {
    VersusDriver& d = g_driver;
    // Kept for the close functions, which can run outside this call and still need a tick for
    // round_end.
    d.pass = tick;
    vsview_frame();
    if (d.state == VersusState::None) return d.end_result;
    update_input_block(g_was_battle);
    switch (d.state) {
        case VersusState::Queued:
            // One busy frame restarts the count: 59 quiet frames, a busy one and 59 more are still
            // not enough.
            d.quiet_frames = quiet_root() ? d.quiet_frames + 1 : 0;
            if (d.quiet_frames >= kQuietFramesToReady) {
                take_snapshot();
                d.state = VersusState::BetweenRounds;
                std::printf("[versus] frame %d: the debug-menu root is quiet, the session is ready\n", tick);
            }
            break;
        case VersusState::BetweenRounds:
            // A local session starts its next round by itself once the root is quiet. Others stay
            // here until versus_start_next_round moves the state on.
            if (d.local && quiet_root()) {
                d.state = VersusState::RoundStarting;
                round_start(tick);
                if (d.observer.tick != nullptr) d.observer.tick(d.round, 0);
            }
            break;
        case VersusState::RoundRunning:
            if (battle_current()) d.battle_seen = true;
            if (!d.result_reached) {
                // What the card says of the series, once it shows: decided by this round, or still to play.
                VersusRoundResult r{};
                VersusSeries after{};
                // The peek repeats each pass until it first succeeds. After that the two flags
                // hold, even when the battle moves beyond its result phases.
                if (versus_peek_round_result(&r, &after) != 0) {
                    d.result_reached = true;
                    d.result_ends_series = after.state != static_cast<uint8_t>(VersusSeriesState::Running);
                }
            }
            versus_track_turn_time();
            if (d.observer.tick != nullptr) d.observer.tick(d.round, tick - d.start_tick);
            // A quiet root counts as the end only after the battle has been seen as the current
            // scene; otherwise a pass before the pushed scene takes over could end the round at
            // once.
            if (d.battle_seen && quiet_root()) {
                round_end(tick);
                // The observer's round end may have started the next round.
                if (d.state == VersusState::RoundStarting) {
                    round_start(tick);
                    if (d.observer.tick != nullptr) d.observer.tick(d.round, 0);
                }
            }
            break;
        case VersusState::RoundStarting:
            // Reached when versus_start_next_round was called since the last pass; the round
            // begins on this one.
            round_start(tick);
            if (d.observer.tick != nullptr) d.observer.tick(d.round, 0);
            break;
        default: break;
    }
    return d.end_result;
}

int versus_active() { return g_driver.state != VersusState::None ? 1 : 0; }
int versus_queued() { return g_driver.state == VersusState::Queued ? 1 : 0; }

void versus_get_status(VersusStatus* st) {
    const VersusDriver& d = g_driver;
    *st = VersusStatus{};
    st->state = static_cast<uint8_t>(d.state);
    st->local = static_cast<uint8_t>(d.local);
    st->ready = d.state == VersusState::BetweenRounds && quiet_root() ? 1 : 0;
    // Gives the running round's number, or the next one otherwise: after two finished rounds
    // d.round is 2 and this says 3.
    st->round = d.state == VersusState::RoundRunning ? d.round : d.round + 1;
    if (d.state != VersusState::None) {
        // These point into the driver rather than to copies, so a holder sees later changes. Both
        // stay null when there is no session.
        st->session = &d.session;
        st->series = &d.series;
    }
}

int versus_start_next_round() {
    if (g_driver.state != VersusState::BetweenRounds) return 0;
    // Only marks the start; round_start runs from versus_frame.
    g_driver.state = VersusState::RoundStarting;
    return 1;
}

// Checks the state, then the series rules, then the team itself, and writes only after all three
// pass, so a refusal leaves the old team in place. The next round_start builds the side from the
// new one.
int versus_change_team(int p, const VersusTeam* team, char* msg, size_t size) {
    VersusDriver& d = g_driver;
    if ((p != 0 && p != 1) || d.state != VersusState::BetweenRounds) {
        std::snprintf(msg, size, "teams change only between rounds");
        return 0;
    }
    if (!versus_may_change(&d.series, &d.session.rules, p)) {
        std::snprintf(msg, size, "the rules do not let player %d change monsters now", p + 1);
        return 0;
    }
    if (!versus_team_check(&d.session.rules, team, msg, static_cast<int>(size))) return 0;
    d.session.player[p].team = *team;
    return 1;
}

int versus_new_series(const VersusSession* session, char* msg, size_t size) {
    VersusDriver& d = g_driver;
    // Also allowed from Over, without ending the session. The snapshot is not retaken, so
    // versus_end_session still restores the save context from before the first series.
    if (d.state != VersusState::BetweenRounds && d.state != VersusState::Over) {
        std::snprintf(msg, size, "a new series starts only at the root, between rounds or after the end");
        return 0;
    }
    if (!versus_session_check(session, msg, static_cast<int>(size))) return 0;
    d.session = *session;
    versus_series_init(&d.series);
    d.round = 0;
    d.forfeit = 0;
    d.reseed = false;
    d.forfeit_reason = 0;
    d.result_reached = d.result_ends_series = d.called_off = false;
    d.left = 0;
    d.state = VersusState::BetweenRounds;
    d.named = true;
    std::printf("[versus] new series: %s against %s, seed %08X\n", session->player[0].name,
                session->player[1].name, session->seed);
    return 1;
}

// What a leave does depends on the state. Outside a round it ends the series at once. During a
// round with a decided result it is noted in d.left, and the result still counts. Earlier in a
// round it is noted in d.forfeit, and round_end gives up the series without scoring. With no
// session, or a series already over, it does nothing.
void versus_forfeit(int p, int reason) {
    VersusDriver& d = g_driver;
    switch (d.state) {
        case VersusState::RoundStarting:
        case VersusState::RoundRunning:
            // The first leave stands: a second one, or one after the round was called off, changes
            // nothing.
            if ((p != 0 && p != 1) || d.forfeit != 0 || d.left != 0 || d.called_off) return;
            // The round's result is decided and was shown: it counts, and the leave ends the series after it.
            if (d.state == VersusState::RoundRunning && d.result_reached) {
                d.left = p + 1;
                d.left_reason = reason;
                d.left_round = d.round;
                std::printf("[versus] player %d %s once round %d's result was decided: the round counts\n", p + 1,
                            versus_forfeit_reason_text(reason), d.round);
                return;
            }
            d.forfeit = p + 1;
            d.forfeit_reason = reason;
            d.back_phase = -1;
            d.back_lines = 0;
            d.back_answers = 0;
            // The computer takes over the side that left, so the battle does not depend on that
            // player's input while it winds down.
            if (d.state == VersusState::RoundRunning) battle_side_set_cpu(p, 1);
            std::printf("[versus] player %d forfeits during round %d: the battle ends before the next turn\n", p + 1,
                        d.round);
            return;
        case VersusState::Queued:
        case VersusState::BetweenRounds:
            if (p != 0 && p != 1) return;
            d.forfeit_reason = reason;
            versus_series_forfeit(&d.series, p);
            series_over();
            return;
        default: return;
    }
}

// Forfeits the round even if its result was already noted. With result_reached cleared,
// versus_forfeit takes the pending branch instead of letting the result count.
void versus_forfeit_before_verdict(int p, int reason) {
    VersusDriver& d = g_driver;
    // Once the forfeit is pending the result is not read again, so the verdict stays forgotten.
    if (d.state == VersusState::RoundRunning && d.forfeit == 0 && d.left == 0 && !d.called_off)
        d.result_reached = d.result_ends_series = false;
    versus_forfeit(p, reason);
}

// Takes effect once, in the next round_start. Starting a new series or ending the session drops a
// value not yet used.
void versus_reseed_next_round(uint32_t value) {
    g_driver.reseed = true;
    g_driver.reseed_value = value;
}

// Ends the session from whatever state it is in; without one it does nothing. A series still
// running is marked Ended, with no winner.
void versus_end_session(int to_title) {
    VersusDriver& d = g_driver;
    if (d.state == VersusState::None) return;
    if (d.series.state == static_cast<uint8_t>(VersusSeriesState::Running))
        d.series.state = static_cast<uint8_t>(VersusSeriesState::Ended);
    versus_install_hooks(0);
    restore_snapshot();
    // update_input_block stops running once the state is None, so the block it set outside battles
    // has to be lifted here.
    release_input_block();
    d.state = VersusState::None;
    d.forfeit = 0;
    d.reseed = false;
    // The request for the title is honoured only from the debug menu; in another scene the session
    // ends and the scene stays.
    const bool title = to_title && game_current_scene() == kSceneDebugMenu;
    if (title) scene_replace(kSceneTitle, 0);
    std::printf("[versus] session ended%s\n", title ? ": on to the title" : "");
}

void versus_set_observer(const VersusObserver* observer) {
    // Null stores an empty observer; its null callbacks are tested before use.
    g_driver.observer = observer != nullptr ? *observer : VersusObserver{};
}

void versus_set_guest(int guest) { g_driver.guest = guest ? 1 : 0; }
int versus_forfeit_reason() { return g_driver.forfeit_reason; }

const char* versus_forfeit_reason_text(int reason) {
    switch (static_cast<VersusForfeitReason>(reason)) {
        case VersusForfeitReason::NotResponding: return "was not responding";
        case VersusForfeitReason::LostConnection: return "lost the connection";
        default: return "left";
    }
}

// Gives the player's index, or -1 when no forfeit is pending.
int versus_pending_forfeit() { return g_driver.forfeit - 1; }

// Returns 1 while the running round has a decided result that still stands. ends_series may be
// null and is written only in that case.
int versus_round_decided(int* ends_series) {
    const VersusDriver& d = g_driver;
    if (d.state != VersusState::RoundRunning || !d.result_reached || d.called_off) return 0;
    if (ends_series != nullptr) *ends_series = d.result_ends_series ? 1 : 0;
    return 1;
}

// Settles a decided round now instead of waiting for the battle to reach a quiet root. Player p is
// noted as having left unless that was done before; if the other player left first, the call is
// refused. round_end then counts the result and, if the series is still running, forfeits the rest
// of it.
int versus_close_decided_round(int p, int reason) {
    VersusDriver& d = g_driver;
    if (d.state != VersusState::RoundRunning || !d.result_reached || d.called_off || d.forfeit != 0 ||
        (p != 0 && p != 1) || (d.left != 0 && d.left != p + 1))
        return 0;
    if (d.left == 0) versus_forfeit(p, reason);
    round_end(d.pass);
    return 1;
}

// Settles a pending forfeit at once, and only for the player who made it. round_end moves the
// state out of RoundRunning, so versus_frame does not settle the same round again.
int versus_close_forfeited_round(int p) {
    VersusDriver& d = g_driver;
    if (d.state != VersusState::RoundRunning || (p != 0 && p != 1) || d.forfeit != p + 1) return 0;
    round_end(d.pass);
    return 1;
}

namespace {

// Marks the running round as void; round_end later ends the series without scoring it. A decided
// result blocks this unless decided_too is set, and a forfeit or a leave blocks it either way.
int call_off_round(bool decided_too) {
    VersusDriver& d = g_driver;
    if (d.state != VersusState::RoundRunning || (d.result_reached && !decided_too) || d.forfeit != 0 || d.left != 0 ||
        d.called_off)
        return 0;
    d.called_off = true;
    d.back_phase = -1;
    d.back_lines = 0;
    d.back_answers = 0;
    // Both sides go to the computer, so the battle can run out without input from either player.
    for (int side = 0; side < kBattleSides; ++side) battle_side_set_cpu(side, 1);
    std::printf("[versus] round %d is called off: the battle ends before the next turn and counts for nobody\n",
                d.round);
    return 1;
}

}  // namespace

int versus_call_off_round() { return call_off_round(false); }
int versus_call_off_decided_round() { return call_off_round(true); }
int versus_round_called_off() { return g_driver.state == VersusState::RoundRunning && g_driver.called_off ? 1 : 0; }

// Lets the decided result count first, through round_end. If that does not settle the series, it
// is closed as Ended, with no winner.
int versus_close_decided_round_for_nobody() {
    VersusDriver& d = g_driver;
    if (d.state != VersusState::RoundRunning || !d.result_reached || d.forfeit != 0 || d.left != 0 || d.called_off)
        return 0;
    const int32_t round = d.round;
    round_end(d.pass);
    if (d.state != VersusState::Over) {
        std::printf("[versus] the series ends after round %d's result for nobody\n", round);
        d.series.state = static_cast<uint8_t>(VersusSeriesState::Ended);
        series_over();
    }
    return 1;
}

int versus_end_series_for_nobody() {
    VersusDriver& d = g_driver;
    // d.round is 0 until a series has started its first round, so an unplayed series is refused.
    if (d.state != VersusState::BetweenRounds || d.round < 1 ||
        d.series.state != static_cast<uint8_t>(VersusSeriesState::Running))
        return 0;
    std::printf("[versus] the series ends after round %d for nobody\n", d.round);
    d.series.state = static_cast<uint8_t>(VersusSeriesState::Ended);
    series_over();
    return 1;
}

// Returns the index of the player who left after a decided result, or -1. The note outlives the
// round and is cleared by a new series or a newly queued session. Either pointer may be null.
int versus_left_after_result(int* round, int* reason) {
    const VersusDriver& d = g_driver;
    if (d.left == 0) return -1;
    if (round != nullptr) *round = d.left_round;
    if (reason != nullptr) *reason = d.left_reason;
    return d.left - 1;
}
int versus_end_value() { return g_driver.end_value; }

// A battle whose round the session has already ended (scored or forfeited under the
// closed page, its game stood still) is no round any more: the cover hides it as well.
int versus_cover_active() {
    return g_driver.state != VersusState::None && (!battle_current() || !versus_in_round()) ? 1 : 0;
}

// Blanks the cover texts until versus_new_series brings the next names.
void versus_series_awaited() { g_driver.named = false; }

// Unlike versus_cover_active, this stays 0 in a battle whose round was already closed.
int versus_outside_battle() { return g_driver.state != VersusState::None && !battle_current() ? 1 : 0; }

void versus_forfeit_heading(char* text, size_t size) {
    const VersusDriver& d = g_driver;
    if (size == 0) return;
    text[0] = '\0';
    // Leaves the text empty unless the series was forfeited. The index check keeps both name
    // lookups within the two players.
    if (d.series.state != static_cast<uint8_t>(VersusSeriesState::Forfeited) || d.series.forfeiter > 1) return;
    // p ^ 1 is the other player: 0 gives 1 and 1 gives 0.
    const int p = d.series.forfeiter;
    std::snprintf(text, size, "%s wins: %s %s", d.session.player[p ^ 1].name, d.session.player[p].name,
                  versus_forfeit_reason_text(d.forfeit_reason));
}

void versus_cover_texts(char* line, size_t line_size, char* caption, size_t caption_size) {
    const VersusDriver& d = g_driver;
    const VersusSeries& s = d.series;
    if (!d.named) {
        if (line_size) line[0] = '\0';
        if (caption_size) caption[0] = '\0';
        return;
    }
    // The score line is written for every state; a forfeited series replaces it below with the
    // heading.
    std::snprintf(line, line_size, "%s  %d - %d  %s", d.session.player[0].name, s.wins[0], s.wins[1],
                  d.session.player[1].name);
    switch (d.state) {
        // round_start has not raised d.round yet, so the coming round is one higher, as it is
        // between rounds.
        case VersusState::RoundStarting: std::snprintf(caption, caption_size, "Round %d", d.round + 1); break;
        case VersusState::RoundRunning:
            // A round called off ends the series for nobody: the cover says so at once, not
            // once the battle under the closed page has run out.
            if (d.called_off) std::snprintf(caption, caption_size, "The series ended for nobody");
            else std::snprintf(caption, caption_size, "Round %d", d.round);
            break;
        case VersusState::Queued: std::snprintf(caption, caption_size, "Getting ready..."); break;
        case VersusState::BetweenRounds: std::snprintf(caption, caption_size, "Round %d is next", d.round + 1); break;
        case VersusState::Over:
            if (s.state == static_cast<uint8_t>(VersusSeriesState::Forfeited)) {
                versus_forfeit_heading(line, line_size);
                if (caption_size > 0) caption[0] = '\0';
            } else if (s.state == static_cast<uint8_t>(VersusSeriesState::Won) && s.winner <= 1) {
                std::snprintf(caption, caption_size, "%s wins the series", d.session.player[s.winner].name);
            } else if (s.state == static_cast<uint8_t>(VersusSeriesState::Drawn)) {
                std::snprintf(caption, caption_size, "The series is drawn");
            } else {
                // Closed without a winner (out of step, a refused message): nobody drew it either.
                std::snprintf(caption, caption_size, "The series ended for nobody");
            }
            break;
        default:
            if (caption_size > 0) caption[0] = '\0';
            break;
    }
}

// Scores the battle as it stands against a copy of the series, so looking ahead changes nothing in
// the driver. Returns 0 with both outputs untouched before the result phases, or when a forfeit or
// a call-off means the result will not be used. Neither pointer may be null.
int versus_peek_round_result(VersusRoundResult* result, VersusSeries* series_copy) {
    const VersusDriver& d = g_driver;
    if (d.state != VersusState::RoundRunning || !d.battle_seen || d.forfeit != 0 || d.called_off ||
        !in_result_phases())
        return 0;
    // Uses the last frame's tick, so r.ticks can be lower here than in the result round_end
    // records later.
    VersusRoundResult r = read_result(d, d.pass);
    *series_copy = d.series;
    versus_series_add_round(&d.session.rules, series_copy, &r);
    *result = r;
    return 1;
}

// Loads a session from a file and queues it. Loading and queueing share the error buffer, so it
// holds the message of whichever step refused.
int versus_session_open(const char* path, int local, char* error, size_t error_size) {
    VersusSession session;
    const int size = static_cast<int>(error_size);
    if (!versus_session_load(path, &session, error, size)) return 0;
    return versus_queue_session(&session, local, error, error_size);
}
