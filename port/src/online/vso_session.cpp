// The online versus session's state machine: hosting and joining, the pump of
// every pass, the stages, the round start on the agreed lockstep tick, a silent
// or vanished peer (grace timer, Keep waiting, Claim the win), leaving, closing
// and the way back to the game. The messages are handled in vso_stage.cpp.
// Main thread only.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/game_state.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/pacing/loop_state.h"
#include "port/src/input/input.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/online/join_code.h"
#include "port/src/online/net_session.h"
#include "port/src/online/upnp.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/online/vso_auto.h"
#include "port/src/online/vso_state.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/settings/settings.h"
#include "port/src/system/relaunch.h"
#include "port/src/system/text_wrap.h"
#include "port/src/online/vso_options.h"
#include "port/src/versus/versus_text.h"
#include "port/src/versus/versus_win_screen.h"

namespace {

constexpr uint64_t kNsPerMs = 1000000;
constexpr uint64_t kInputHoldMs = 500;
constexpr const char* kPlaceholderTeams[2] = {"1@30; 1@30, 8@30, 3@30", "2@30; 4@30, 5@30, 6@30"};
constexpr const char* kBuild = "v0.1.0";
constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kVersusTab = "versus";
constexpr size_t kNameMax = 23;
constexpr size_t kErrorBytes = 240;
constexpr uint8_t kMenuPhases[2][2] = {{5, 8}, {19, 22}};
constexpr uint8_t kMenuPhaseTargets = 126;
// The Info screen the command menu opens (its opening, its first page), hidden like
// the menu: the note stays.
constexpr uint8_t kMenuPhaseInfoOpens = 9, kMenuPhaseInfo = 125;
constexpr MonsterMask kSideZeroBits = 0x07;

VsoSession g_session;

const char* const kStateNames[] = {"off",   "start", "hosting",  "joining", "check", "mismatch",
                                   "rules", "pick",  "starting", "battle",  "end",   "closed"};

// A new session begins from nothing the last one held: its stage and revision
// count from the start again on both sides, and no team, rule or message of the
// last session reaches the next. Only what belongs to the process stays.
void reset() {
    VsoSession& s = g_session;
    VsoSession fresh;
    fresh.state = s.state;
    fresh.state_since_ns = s.state_since_ns;
    fresh.last_pump_ns = s.last_pump_ns;
    fresh.unblock_at_ns = s.unblock_at_ns;  // a held pad is given back on time
    fresh.my_name = s.my_name;
    fresh.transport_timeout_ms = s.transport_timeout_ms;
    fresh.stall_period_ms = s.stall_period_ms;
    fresh.session_process = s.session_process;
    fresh.lockstep_has_run = s.lockstep_has_run;
    fresh.cheats_locked = s.cheats_locked;
    fresh.upnp_in_use = s.upnp_in_use;
    fresh.upnp_port = s.upnp_port;
    fresh.upnp_state_seen = s.upnp_state_seen;
    fresh.quit_requested = s.quit_requested;
    fresh.exit_code = s.exit_code;
    fresh.sessions_begun = s.sessions_begun;
    s = std::move(fresh);
}

std::string player_name(const char* name) {
    std::string n = name ? std::string(text_cut_at_character(name, kNameMax)) : std::string();
    return n.empty() ? "Player" : n;
}

bool net_open() {
    const online::NetState state = online::net_session().state();
    return state != online::NetState::Idle && state != online::NetState::Ended;
}

void hold_input() {
    input_set_blocked(true);
    g_session.unblock_at_ns = port_now_ns() + kInputHoldMs * kNsPerMs;
}

void upnp_stop() {
    VsoSession& s = g_session;
    if (!s.upnp_in_use) return;
    upnp_unmap();
    s.upnp_in_use = false;
    s.upnp_state_seen = 0xFFFFFFFFu;
    std::printf("[vso] UPnP: hosting ended, the forwarding is removed\n");
}

void upnp_start(int port) {
    VsoSession& s = g_session;
    if (!settings_get_int("versus.upnp")) return;
    if (vso_auto_on()) upnp_set_discovery_off(true);
    // The router lists the forwarding under the UPnP layer's default description.
    if (upnp_map_port(static_cast<uint16_t>(port), nullptr) != 0) return;
    s.upnp_in_use = true;
    s.upnp_port = port;
    std::printf("[vso] UPnP: asking the router to forward UDP port %d\n", port);
}

void upnp_watch() {
    VsoSession& s = g_session;
    if (!s.upnp_in_use) return;
    if (!net_open() || s.state == VsoState::Start || s.state == VsoState::Closed || s.state == VsoState::Off) {
        upnp_stop();
        return;
    }
    const UpnpStatus status = upnp_get_status();
    if (static_cast<uint32_t>(status.state) == s.upnp_state_seen) return;
    s.upnp_state_seen = static_cast<uint32_t>(status.state);
    if (status.state == UpnpState::Failed)
        std::printf("[vso] UPnP: failed (fail %u, code %d): %s\n", static_cast<unsigned>(status.fail_kind),
                    status.code, status.message.c_str());
    else if (status.state == UpnpState::Mapped)
        std::printf("[vso] UPnP: mapped: the router forwards UDP %d; its internet address %s, this PC %s, lease %d s\n",
                    status.port, status.external_address.empty() ? "(not given)" : status.external_address.c_str(),
                    status.lan_address.c_str(), status.lease);
    else
        std::printf("[vso] UPnP: %s\n", upnp_state_name(status.state));
}

// A new series (a rematch, or new rules) begins in the versus core only when its stage is
// applied: until then the core still holds the series just ended, which is not this one.
bool new_series_waits() {
    const VsoSession& s = g_session;
    return s.new_series && s.stage_applied != s.stage;
}

bool series_running() {
    VersusStatus core{};
    versus_get_status(&core);
    return core.series && core.series->state == static_cast<uint8_t>(VersusSeriesState::Running);
}

void install_callbacks() {
    online::NetSession& net = online::net_session();
    online::NetCallbacks callbacks;
    callbacks.on_end = [](online::NetEndReason reason, const std::string& text) {
        g_session.connection_ended = true;
        g_session.end_reason = reason;
        g_session.net_end_text = text;
        // Only the refusing side holds the detail; the other is told the sentence alone.
        g_session.refused_detail =
            reason == online::NetEndReason::ProtocolError ? online::net_session().status().refused_text : "";
    };
    callbacks.on_stall = [](uint32_t tick, uint64_t ms) {
        std::printf("[vso] tick %u: the other player has not answered for %u ms\n", tick,
                    static_cast<unsigned>(ms));
    };
    callbacks.on_session_message = vso_on_net_message;
    callbacks.on_desync = [](uint32_t tick, uint64_t own, uint64_t other) {
        replay_recorder().desync(tick, own, other);
    };
    net.set_callbacks(std::move(callbacks));
    net.set_hash_callback(vso_lockstep_hash);
}

void net_config(online::NetOptions* options, const char* join_code) {
    VsoSession& s = g_session;
    online::net_options_default(*options);
    options->name = s.my_name;
    options->build = kBuild;
    options->input_delay = settings_get_int("versus.delay");
    options->timeout_ms = s.transport_timeout_ms;
    options->connect_timeout_ms = kVsoConnectTimeoutMs;
    options->stall_timeout_ms = s.stall_period_ms;
    options->join_code = join_code ? join_code : "";
}

// Common steps of hosting and joining: the network session closed, the record reset.
void begin_connecting() {
    online::NetSession& net = online::net_session();
    if (net.state() != online::NetState::Idle) net.close();
    reset();
    ++g_session.sessions_begun;
    g_session.my_name = player_name(settings_get_string("versus.name"));
}

void end_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void end_text(const char* format, ...) {
    char text[kErrorBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_session.end_text = text;
    std::printf("[vso] %s\n", text);
}

// What a leave once a round's result was shown says of the rest of the series: nothing
// when that round decided it, else that the rest is forfeited and who wins it.
std::string rest_forfeited(int ends_series, const std::string& winner_wins) {
    return ends_series ? std::string() : ", and the rest of the series is forfeited: " + winner_wins;
}

// The other side's leave, silence or lost connection while the series runs: it
// forfeits, unless the running round's result was already decided and shown, which
// then counts as the card said. The replay records the event at the same tick, and
// its playback decides the same way. A verdict the leaving side never reached (this side
// came to it past the tick the leave named) does not count: there the round was forfeited.
void other_forfeits(VersusForfeitReason reason, const char* what, bool verdict_past_leave) {
    VsoSession& s = g_session;
    const int other = s.side ^ 1;
    if (verdict_past_leave) {
        std::printf("[vso] the round's verdict came after the tick %s stopped at: the round is forfeited, as there\n",
                    vso_other_name());
        versus_forfeit_before_verdict(other, static_cast<int>(reason));
    } else {
        versus_forfeit(other, static_cast<int>(reason));
    }
    replay_recorder().forfeit(static_cast<uint8_t>(other), static_cast<uint8_t>(reason), verdict_past_leave);
    int round = 0;
    int ends_series = 1;
    versus_round_decided(&ends_series);
    if (versus_left_after_result(&round, nullptr) == other)
        end_text("%s %s after round %d's result: the round counts as it was decided%s.", vso_other_name(), what, round,
                 rest_forfeited(ends_series, "you win the series").c_str());
    else
        end_text("%s %s: you win the series.", vso_other_name(), what);
}

// This side lost by the session's word (its silence was claimed, or it stopped running
// past the grace timer): its versus core and its replay say the same, so the battle
// under the closed page does not go on to a result of its own. A round already
// decided at its verdict still counts, as it does on the other side. The session has
// decided the series here: the round and the series line are scored now, so the
// replay holds them however soon the player leaves the page.
void this_side_forfeits(VersusForfeitReason reason) {
    VsoSession& s = g_session;
    versus_forfeit(s.side, static_cast<int>(reason));
    replay_recorder().forfeit(static_cast<uint8_t>(s.side), static_cast<uint8_t>(reason));
    if (!versus_close_decided_round(s.side, static_cast<int>(reason))) versus_close_forfeited_round(s.side);
}

// This side leaves (its program closed, or Back to the game) once the running round was
// decided at its verdict: the round counts as the card says, as the other side counts
// it, and this side's replay holds the leave, the round and the series line. 1 when it did so.
bool own_decided_round_closed(VersusForfeitReason reason) {
    VsoSession& s = g_session;
    if (!versus_round_decided(nullptr) || !series_running()) return false;
    replay_recorder().forfeit(static_cast<uint8_t>(s.side), static_cast<uint8_t>(reason));
    return versus_close_decided_round(s.side, static_cast<int>(reason)) != 0;
}

// The other side's leave or lost connection, already scored on the page, left the running
// battle to end under it: when this side goes first (its program closed, or Back to the
// game), the round is closed now as the page said, so that the replay holds the round
// counted as it was decided, or the forfeit's series line. 1 when it did so.
bool other_forfeited_round_closed() {
    const int other = g_session.side ^ 1;
    int reason = 0;
    if (versus_left_after_result(nullptr, &reason) == other) return versus_close_decided_round(other, reason) != 0;
    return versus_close_forfeited_round(other) != 0;
}

// The running round, decided at its verdict, already ends the series other than as a
// win of this player's: a claim by that player ends the series as the round decided it.
bool claim_cannot_win(int claimant, VersusSeries* after) {
    int ends_series = 0;
    VersusRoundResult result{};
    if (!versus_round_decided(&ends_series) || !ends_series || !versus_peek_round_result(&result, after)) return false;
    return after->state != static_cast<uint8_t>(VersusSeriesState::Won) || after->winner != claimant;
}

void connection_ended() {
    VsoSession& s = g_session;
    const online::NetEndReason reason = s.end_reason;
    s.connection_ended = false;
    online::net_session().lockstep().release();
    vso_drop_start_agreement();
    if (reason == online::NetEndReason::Cancelled || s.state == VsoState::Off || s.state == VsoState::Closed) return;
    s.other_gone = true;
    const bool running = series_running() && s.lockstep_has_run;
    const char* other = vso_other_name();
    // Silent past the other's patience: the other scores a round whose result this game
    // had already shown, and wins only the rest of the series, as its page says too.
    VersusStatus core{};
    versus_get_status(&core);
    int ends_series = 1;
    const bool decided = running && versus_round_decided(&ends_series);
    char after[kErrorBytes];
    std::snprintf(after, sizeof after, "round %d's result; that round counts as it was decided%s", core.round,
                  rest_forfeited(ends_series, std::string(other) + " wins the series").c_str());
    static VersusSeries series_after;  // large: kept out of the stack
    if (s.they_claimed && decided) {
        vso_close("%s %s: this game stopped responding for over %d s after %s.", other,
                  claim_cannot_win(s.side ^ 1, &series_after) ? "ended the series" : "claimed the win",
                  s.stall_period_ms / 1000, after);
        this_side_forfeits(VersusForfeitReason::NotResponding);
    } else if (s.they_claimed) {
        vso_close("%s claimed the win: this game stopped responding for over %d s.", other,
                  s.stall_period_ms / 1000);
        if (running) this_side_forfeits(VersusForfeitReason::NotResponding);
    } else if (reason == online::NetEndReason::ConnectionLost && running && s.did_not_run_at_ns != 0 && decided) {
        vso_close("This game stopped responding for %u s and lost the connection to %s after %s.",
                  s.did_not_run_ms / 1000, other, after);
        this_side_forfeits(VersusForfeitReason::LostConnection);
    } else if (reason == online::NetEndReason::ConnectionLost && running && s.did_not_run_at_ns != 0) {
        vso_close("This game stopped responding for %u s and lost the connection to %s: %s wins the series.",
                  s.did_not_run_ms / 1000, other, other);
        this_side_forfeits(VersusForfeitReason::LostConnection);
    } else if (reason == online::NetEndReason::EndedHere && running) {
        // This side's own program cut the connection with no leave: the other side counts it
        // as this side leaving, and so does this side, never as a win of its own.
        if (decided)
            vso_close("This game ended the connection to %s without a leave after %s.", other, after);
        else
            vso_close("This game ended the connection to %s without a leave: %s wins the series.", other, other);
        this_side_forfeits(VersusForfeitReason::Left);
    } else if (reason == online::NetEndReason::EndedHere) {
        char text[kErrorBytes];
        std::snprintf(text, sizeof text, "This game ended the connection to %s without a leave.", other);
        if (s.state == VsoState::End) s.end_text = text;
        else vso_close("%s", text);
    } else if (s.state == VsoState::End) {
        char text[kErrorBytes];
        if (online::net_end_has_no_winner(reason) && !s.net_end_text.empty())
            std::snprintf(text, sizeof text, "%s.", s.net_end_text.c_str());
        else
            std::snprintf(text, sizeof text, "%s has left.", other);
        s.end_text = text;
    } else if (running && (reason == online::NetEndReason::OtherLeft ||
                           reason == online::NetEndReason::ConnectionLost)) {
        const bool left = reason == online::NetEndReason::OtherLeft;
        const auto forfeit = left ? VersusForfeitReason::Left : VersusForfeitReason::LostConnection;
        // The leave named the tick the other side stopped at, which this side may have run
        // past on inputs it already held: a verdict counts only from the ticks both ran.
        uint32_t stop = 0;
        const bool named = left && online::net_session().lockstep().leave_tick_named(&stop);
        const bool past = named && decided && (s.verdict_tick == 0 || s.verdict_tick > stop);
        other_forfeits(forfeit, left ? "left" : "lost the connection", past);
        if (s.state != VsoState::Battle) vso_set_state(VsoState::End);
    } else {
        const std::string why = !s.net_end_text.empty()                     ? s.net_end_text
                                : reason == online::NetEndReason::OutOfStep ? "The games went out of step"
                                                                            : "The connection ended";
        const bool no_winner = running && online::net_end_has_no_winner(reason);
        const online::Lockstep& lockstep = online::net_session().lockstep();
        // Out of step, a verdict counts only when a hash check after it still found the two
        // games alike (the states it came from were the same); the sides know it alike, at
        // whichever tick each of them stopped. Otherwise it counts only when it came from the
        // ticks both sides ran: up to the tick the refusing side named, which this side may
        // have run past on inputs it already held.
        const uint32_t parted = lockstep.desync_tick();
        const uint32_t both_ran =
            lockstep.refusal_announced() ? lockstep.announced_leave_tick() : lockstep.next_tick();
        const bool verdict_agreed =
            s.verdict_tick != 0 && (reason == online::NetEndReason::OutOfStep
                                        ? s.verdict_tick + online::kHashInterval <= parted
                                        : s.verdict_tick <= both_ran);
        if (no_winner && decided && verdict_agreed && versus_close_decided_round_for_nobody()) {
            // Nobody won the session, but the round's verdict was in on both sides: it counts
            // as its card says, here and in the replay, and a series it does not decide ends there.
            vso_close("%s after round %d's result: that round counts as it was decided%s.", why.c_str(), core.round,
                      ends_series ? "" : ", and the rest of the series is played by nobody");
        } else if (no_winner && (decided ? versus_call_off_decided_round() : versus_call_off_round())) {
            // The battle under the closed page does not go on to a result of its own.
            vso_close("%s: round %d is called off and counts for nobody.", why.c_str(), core.round);
        } else if (no_winner && core.series != nullptr && versus_end_series_for_nobody()) {
            // Between rounds: the series ends as it stands, on the cover and in the replay too.
            vso_close("%s before round %d: the series ends there for nobody, %d-%d.", why.c_str(), core.round,
                      core.series->wins[0], core.series->wins[1]);
        } else {
            // Elsewhere (before the first round, or before the battles): the sentence alone, whole.
            vso_close("%s.", why.c_str());
        }
    }
}

void status_line() {
    VsoSession& s = g_session;
    char line[200] = "";
    switch (s.state) {
        case VsoState::Hosting: std::snprintf(line, sizeof line, "Waiting for a guest..."); break;
        case VsoState::Joining:
            std::snprintf(line, sizeof line, "%s",
                          online::net_session().state() == online::NetState::CheckingCode
                              ? "Checking the join code..."
                              : "Connecting...");
            break;
        case VsoState::Check:
            std::snprintf(line, sizeof line, "Comparing the two games... %.0f%%", s.build_progress * 100.0);
            break;
        case VsoState::Starting: {
            VersusStatus core{};
            versus_get_status(&core);
            std::snprintf(line, sizeof line, "Starting round %d...", new_series_waits() ? 1 : core.round);
            break;
        }
        default: break;
    }
    s.status_line = line;
}

// A paused game (its window minimised or hidden) still answers its connection: the other
// side is told, so that its wait for this game's ticks says why.
void tell_front() {
    VsoSession& s = g_session;
    const bool away = port_is_paused() != 0;
    const online::NetState state = online::net_session().state();
    if (away == s.told_away || s.other_gone ||
        (state != online::NetState::Measuring && state != online::NetState::Ready &&
         state != online::NetState::Playing))
        return;
    uint8_t bytes[kVsoFrontBytes];
    if (vso_send(bytes, vso_write_front(!away, bytes)) != 0) return;
    s.told_away = away;
    std::printf("[vso] this game is %s: %s is told\n", away ? "not in front" : "in front again", vso_other_name());
}

void session_pump() {
    VsoSession& s = g_session;
    online::NetSession& net = online::net_session();
    const online::NetStatus status = net.status();
    VersusStatus core{};
    versus_get_status(&core);
    if (net.lockstep().active()) s.lockstep_has_run = true;
    if (!status.other_name.empty()) s.other_name = text_cut_at_character(status.other_name, kNameMax);

    std::vector<std::vector<uint8_t>> inbox;
    inbox.swap(s.inbox);
    for (const auto& message : inbox)
        if (s.state != VsoState::Closed) vso_receive(message.data(), message.size());
    // The other side stopped at a later tick (it left, or refused a message): a round's start
    // it had not agreed to by now will not be agreed, so the hold for it gives way and the
    // ticks run on to that side's end, where the session ends as it did there.
    if (net.lockstep().held() && net.lockstep().leave_announced()) net.lockstep().release();

    if (s.connection_ended) connection_ended();
    upnp_watch();
    tell_front();
    if (!net.lockstep().active() || status.current_wait_ms == 0) s.keep_waiting_ms = 0;

    switch (s.state) {
        case VsoState::Hosting:
        case VsoState::Joining:
            if (status.state == online::NetState::Measuring || status.state == online::NetState::Ready)
                vso_set_state(VsoState::Check);
            break;
        case VsoState::Check: vso_check_pump(); break;
        case VsoState::Pick:
        case VsoState::Starting: vso_stage_pump(); break;
        case VsoState::Battle:
            if (!s.other_gone) vso_send_round_result();
            vso_compare_round_results();
            if (s.state != VsoState::Battle) break;
            versus_get_status(&core);
            if (core.state == static_cast<uint8_t>(VersusState::Over)) {
                vso_set_state(VsoState::End);
            } else if (core.state == static_cast<uint8_t>(VersusState::BetweenRounds) && s.last_reported_round != 0 &&
                       s.agreed_rounds >= s.last_reported_round) {
                vso_new_stage(false);
            }
            break;
        case VsoState::End:
            vso_compare_round_results();
            if (s.state == VsoState::End && s.rematch[0] && s.rematch[1] && !s.other_gone) {
                std::printf("[vso] both want a rematch\n");
                vso_new_stage(true);
            }
            break;
        default: break;
    }
    versus_get_status(&core);
    if (s.state == VsoState::Starting && core.state == static_cast<uint8_t>(VersusState::RoundRunning))
        vso_set_state(VsoState::Battle);
    if (s.state == VsoState::Battle && game_current_scene() == kSceneBattle) {
        if (s.battle_shown_ns == 0) s.battle_shown_ns = port_now_ns();
    } else {
        s.battle_shown_ns = 0;
    }
    status_line();
}

int series_end_observer() { return 0; }

const VersusObserver kObserver = {vso_note_verdict, vso_on_round_result, series_end_observer};

}  // namespace

VsoSession& vso_session() { return g_session; }

const char* vso_state_name(VsoState state) {
    const auto i = static_cast<uint32_t>(state);
    return i < sizeof kStateNames / sizeof kStateNames[0] ? kStateNames[i] : "?";
}

const char* vso_other_name() { return g_session.other_name.empty() ? "the other player" : g_session.other_name.c_str(); }

void vso_set_state(VsoState state) {
    VsoSession& s = g_session;
    if (s.state == state) return;
    std::printf("[vso] %s -> %s\n", vso_state_name(s.state), vso_state_name(state));
    s.state = state;
    s.state_since_ns = port_now_ns();
    if (state != VsoState::Starting && state != VsoState::Battle && !vsview_win_shown())
        menu_calls().open_tab(kVersusTab);
    vso_auto_state_changed(state);
}

void vso_close(const char* format, ...) {
    VsoSession& s = g_session;
    char text[kVsoTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A sentence opens with a capital (the network's own texts do not), unless it opens
    // with a player's name, which stays as its player wrote it.
    const auto opens_with = [&text](const std::string& name) {
        return !name.empty() && std::strncmp(text, name.c_str(), name.size()) == 0;
    };
    if (text[0] >= 'a' && text[0] <= 'z' && !opens_with(s.other_name) && !opens_with(s.my_name))
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    s.closing_text = text;
    std::printf("[vso] closed: %s\n", text);
    if (net_open()) online::net_session().cancel();
    // A session still open when closed here refused nothing: its cancel has emptied the detail.
    if (!s.refused_detail.empty()) std::printf("[vso] under it, what this game refused: %s\n", s.refused_detail.c_str());
    upnp_stop();
    vso_drop_start_agreement();
    online::net_session().lockstep().release();
    vso_set_state(VsoState::Closed);
}

void vso_drop_start_agreement() {
    g_session.start_agreed = false;
    g_session.proposal_out = false;
}

void vso_new_stage(bool new_series) {
    VsoSession& s = g_session;
    ++s.stage;
    s.new_series = new_series;
    VersusStatus core{};
    versus_get_status(&core);
    for (int p = 0; p < 2; ++p)
        s.picks[p] = new_series || (core.series && core.session &&
                                    versus_may_change(core.series, &core.session->rules, p) != 0);
    if (vso_refuse_early_reveal()) return;
    s.locked_in = s.revealed = s.other_verified = false;
    s.seed_committed = s.seed_revealed = s.seed_known = false;
    s.ready_sent = false;
    vso_drop_start_agreement();
    s.rematch[0] = s.rematch[1] = false;
    if (new_series) {
        s.last_reported_round = 0;
        s.agreed_rounds = 0;
        versus_series_awaited();
    }
    s.team_refusal.clear();
    const std::string names[2] = {s.side == 0 ? s.my_name : s.other_name, s.side == 1 ? s.my_name : s.other_name};
    std::printf("[vso] stage %u: %s; picks: %s %s, %s %s\n", s.stage, new_series ? "a new series" : "between rounds",
                names[0].c_str(), s.picks[0] ? "picks" : "keeps the team", names[1].c_str(),
                s.picks[1] ? "picks" : "keeps the team");
    vso_set_state(VsoState::Pick);
}

int vso_lobby_start(char* error, size_t error_size) {
    if (!vso_lobby_requested()) return 1;
    VsoSession& s = g_session;
    if (!vso_auto_load(error, error_size)) return 0;
    VersusSession session;
    versus_session_defaults(&session);
    const int size = static_cast<int>(error_size);
    for (int p = 0; p < 2; ++p) {
        if (!versus_team_parse(kPlaceholderTeams[p], &session.player[p].team, error, size)) return 0;
        session.player[p].controller = static_cast<uint8_t>(VersusController::Computer);
    }
    if (!versus_queue_session(&session, 0, error, error_size)) return 0;
    versus_set_observer(&kObserver);
    cheats_lock("off in online versus");
    s.cheats_locked = true;
    s.session_process = true;
    s.my_name = player_name(vso_auto_on() && vso_auto_name()[0] ? vso_auto_name() : settings_get_string("versus.name"));
    manifest_build_start();
    s.state = VsoState::Start;
    s.state_since_ns = port_now_ns();
    menu_calls().open_tab(kVersusTab);
    std::printf("[vso] online versus session process: the lobby is up\n");
    if (vso_auto_on()) vso_auto_lobby_up();
    return 1;
}

void vso_start_request() {
    if (g_session.session_process && g_session.state != VsoState::Off) return;
    relaunch_request(kRelaunchLobby);
    g_session.quit_requested = true;
}

int vso_quit_requested() { return g_session.quit_requested ? 1 : 0; }
int vso_exit_code() { return g_session.exit_code; }

void vso_set_exit(int code) {
    g_session.quit_requested = true;
    g_session.exit_code = code;
}

void vso_shutdown() {
    VsoSession& s = g_session;
    if (s.state != VsoState::Off && net_open()) {
        // The other side counts a round whose result was shown; the player is told so too.
        VersusStatus core{};
        versus_get_status(&core);
        int ends_series = 1;
        if (versus_round_decided(&ends_series) && series_running()) {
            const std::string rest = rest_forfeited(ends_series, std::string(vso_other_name()) + " wins the series");
            std::printf("[vso] the program was closed after round %d's result: the round counts as it was decided%s\n",
                        core.round, rest.c_str());
            // This side's replay ends as the other side's does: the round scored, the series over.
            own_decided_round_closed(VersusForfeitReason::Left);
        }
        vso_send_leave(VsoLeaveReason::Left, "the program was closed");
        online::net_session().cancel();
    } else if (s.state != VsoState::Off && s.other_gone) {
        other_forfeited_round_closed();
    }
    upnp_stop();
    s.inbox.clear();
    s.other_manifest.reset();
    if (s.cheats_locked) cheats_unlock();
    s.cheats_locked = false;
}

void vso_pump() {
    VsoSession& s = g_session;
    if (s.state == VsoState::Off) return;
    const uint64_t now = port_now_ns();
    const uint64_t grace_ns = static_cast<uint64_t>(s.transport_timeout_ms) * kNsPerMs;
    if (s.last_pump_ns != 0 && now - s.last_pump_ns >= grace_ns && s.lockstep_has_run) {
        s.did_not_run_at_ns = now;
        s.did_not_run_ms = static_cast<uint32_t>((now - s.last_pump_ns) / kNsPerMs);
        std::printf("[vso] this program did not run for %u ms (longer than the grace timer)\n", s.did_not_run_ms);
    } else if (s.did_not_run_at_ns != 0 &&
               online::net_session().status().answered_ping_ns > s.did_not_run_at_ns) {
        // The stall stays this side's until its fate is known: a lost connection, however
        // long the transport takes to notice it, was this side's; an answer to a ping sent
        // after it shows the other side still holds the connection, and the stall is over.
        std::printf("[vso] %s answered after this program stood still: the connection outlived it\n",
                    vso_other_name());
        s.did_not_run_at_ns = 0;
        s.did_not_run_ms = 0;
    }
    s.last_pump_ns = now;
    if (s.unblock_at_ns != 0 && now >= s.unblock_at_ns) {
        s.unblock_at_ns = 0;
        input_set_blocked(false);
    }
    session_pump();
    if (vso_auto_on()) vso_auto_pump();
}

// The versus core's every pass of a round: a verdict is noted in the pass that reached it,
// as the first tick after those it came from. Noted only later (at the next tick's start),
// one reached in the pass a session ended in could not be told from one of the ticks before.
void vso_note_verdict(int32_t round, int32_t) {
    VsoSession& s = g_session;
    if (s.state != VsoState::Off && s.verdict_tick == 0 && s.lockstep_has_run && versus_round_decided(nullptr)) {
        s.verdict_tick = online::net_session().lockstep().next_tick() + 1;
        std::printf("[vso] round %d's verdict is reached at lockstep tick %u\n", round, s.verdict_tick - 1);
    }
}

void vso_tick_hook() {
    VsoSession& s = g_session;
    vso_auto_tick();
    online::NetSession& net = online::net_session();
    if (s.state == VsoState::Off || !s.start_agreed || !net.lockstep().active()) return;
    const uint32_t tick = net.lockstep().next_tick();
    if (tick < s.start_tick) return;
    if (tick > s.start_tick) {
        std::printf("[vso] tick %u: the agreed start tick %u has passed\n", tick, s.start_tick);
        vso_drop_start_agreement();
        return;
    }
    vso_drop_start_agreement();
    if (!versus_start_next_round()) {
        std::printf("[vso] tick %u: the round could not start (the versus core is not ready)\n", tick);
        return;
    }
    VersusStatus core{};
    versus_get_status(&core);
    replay_recorder().round_start(tick, core.round);
    s.verdict_tick = 0;
    if (!s.first_round_started) {
        s.first_round_started = true;
        s.first_round_tick = tick;
    }
    std::printf("[vso] round starts at lockstep tick %u\n", tick);
    menu_calls().set_open(false);
    vso_set_state(VsoState::Battle);
}

int vso_active() { return g_session.state != VsoState::Off ? 1 : 0; }
bool vso_first_round_tick(uint32_t* tick) {
    if (g_session.state == VsoState::Off || !g_session.first_round_started) return false;
    *tick = g_session.first_round_tick;
    return true;
}
VsoState vso_state() { return g_session.state; }
int vso_my_side() { return g_session.state != VsoState::Off ? g_session.side : -1; }
int vso_needs_real_time() { return g_session.state != VsoState::Off && !vso_auto_turbo() ? 1 : 0; }

int vso_host(int port, const char* bind_address, const char* join_code, char* error, size_t size) {
    VsoSession& s = g_session;
    if (s.state != VsoState::Start) {
        std::snprintf(error, size, "not at the Host / Join panel");
        return -1;
    }
    begin_connecting();
    char code[online::kJoinCodeLength + 1] = "";
    if (!join_code || !join_code[0]) {
        if (!online::net_make_join_code(code)) {
            std::snprintf(error, size, "No join code could be made: the system's random source gave no bytes.");
            return -1;
        }
        join_code = code;
    }
    online::NetOptions options;
    net_config(&options, join_code);
    options.bind_address = bind_address ? bind_address : "";
    install_callbacks();
    std::string why;
    online::NetSession& net = online::net_session();
    if (net.host(port, options, why) != 0) {
        std::snprintf(error, size, "%s", why.c_str());
        return -1;
    }
    port = net.bound_port();  // the port asked for, or the free one chosen for 0
    const std::string shown = net.status().join_code;
    char text[16];
    std::snprintf(text, sizeof text, "%.4s-%.4s", shown.c_str(), shown.size() > 4 ? shown.c_str() + 4 : "");
    s.join_code = text;
    if (bind_address && std::strcmp(bind_address, kLoopback) == 0) {
        char line[96];
        std::snprintf(line, sizeof line, "127.0.0.1:%d", port);
        s.address_line = line;
    } else {
        s.address_line = online::net_lan_address_text(port);
    }
    s.host = true;
    s.side = 0;
    versus_set_guest(0);
    VersusSession defaults;
    versus_session_defaults(&defaults);
    s.rules = defaults.rules;
    // The join code stays out of the log: the player reads it off the screen.
    std::printf("[vso] hosting on port %d (%s)\n", port,
                bind_address && bind_address[0] ? bind_address : "all interfaces");
    upnp_start(port);
    vso_set_state(VsoState::Hosting);
    return 0;
}

int vso_join(const char* address, const char* join_code, char* error, size_t size) {
    VsoSession& s = g_session;
    if (s.state != VsoState::Start) {
        std::snprintf(error, size, "not at the Host / Join panel");
        return -1;
    }
    if (!join_code || !join_code[0]) {
        std::snprintf(error, size, "type the join code the host's screen shows");
        return -1;
    }
    begin_connecting();
    online::NetOptions options;
    net_config(&options, join_code);
    install_callbacks();
    std::string why;
    if (online::net_session().join(address ? address : "", options, why) != 0) {
        std::snprintf(error, size, "%s", why.c_str());
        return -1;
    }
    settings_set_string("versus.address", address);
    s.host = false;
    s.side = 1;
    versus_set_guest(1);
    std::printf("[vso] joining %s\n", address);
    vso_set_state(VsoState::Joining);
    return 0;
}

void vso_back_to_start() {
    VsoSession& s = g_session;
    const bool allowed = s.state == VsoState::Hosting || s.state == VsoState::Joining || s.state == VsoState::Check ||
                         s.state == VsoState::Mismatch || (s.state == VsoState::Closed && !s.lockstep_has_run);
    if (!allowed) return;
    online::NetSession& net = online::net_session();
    if (net.state() != online::NetState::Idle) {
        vso_send_leave(VsoLeaveReason::Left, "back to the start");
        net.cancel();
        net.close();
    }
    upnp_stop();
    reset();
    vso_set_state(VsoState::Start);
}

void vso_set_rules(const VersusRules& rules) {
    VsoSession& s = g_session;
    if (!s.host || s.state != VsoState::Rules || std::memcmp(&rules, &s.rules, sizeof rules) == 0) return;
    s.rules = rules;
    s.offered = false;
}

void vso_set_team(const VersusTeam& team, bool computer) {
    VsoSession& s = g_session;
    if (s.state != VsoState::Pick || s.locked_in) return;
    s.choice = VsoSide{team, computer};
    char reason[200] = "";
    s.team_refusal = versus_team_check(&s.rules, &team, reason, sizeof reason) ? "" : reason;
}

void vso_rematch() {
    VsoSession& s = g_session;
    if (s.state != VsoState::End || s.other_gone || s.rematch[s.side]) return;
    const uint8_t message = static_cast<uint8_t>(VsoMessageType::Rematch);
    if (vso_send(&message, 1) != 0) return;
    s.rematch[s.side] = true;
}

void vso_change_rules() {
    VsoSession& s = g_session;
    if (!s.host || s.state != VsoState::End || s.other_gone) return;
    const uint8_t message = static_cast<uint8_t>(VsoMessageType::NewRules);
    if (vso_send(&message, 1) != 0) return;
    s.offered = false;
    versus_series_awaited();
    vso_set_state(VsoState::Rules);
}

void vso_leave() {
    if (g_session.state == VsoState::Off) return;
    std::printf("[vso] leaving the session\n");
    vso_send_leave(VsoLeaveReason::Left, "left");
    vso_back_to_game();
}

void vso_back_to_game() {
    VsoSession& s = g_session;
    std::printf("[vso] back to the game (from %s)\n", vso_state_name(s.state));
    online::NetSession& net = online::net_session();
    if (net.state() != online::NetState::Idle) net.cancel();
    net.lockstep().release();
    upnp_stop();
    int round = 0;
    if (own_decided_round_closed(VersusForfeitReason::Left) && versus_left_after_result(&round, nullptr) == s.side)
        std::printf("[vso] left after round %d's result: the round counts as it was decided\n", round);
    else if (s.other_gone)
        other_forfeited_round_closed();
    replay_record_stop("left the session");
    if (vso_auto_ends_the_run()) {
        vso_set_exit(vso_auto_exit_code());
        return;
    }
    VersusStatus core{};
    versus_get_status(&core);
    // A battle still under the page (its round scored or forfeited by the session) is left
    // by starting the game anew too.
    if (core.state == static_cast<uint8_t>(VersusState::RoundStarting) ||
        core.state == static_cast<uint8_t>(VersusState::RoundRunning) ||
        (core.state != static_cast<uint8_t>(VersusState::None) && game_current_scene() == kSceneBattle)) {
        relaunch_request(kRelaunchGame);
        s.quit_requested = true;
        return;
    }
    net.close();
    versus_end_session(1);
    if (s.cheats_locked) cheats_unlock();
    s.cheats_locked = false;
    reset();
    s.state = VsoState::Off;
    menu_calls().set_open(false);
    std::printf("[vso] back to the game\n");
}

bool vso_can_claim() {
    const VsoSession& s = g_session;
    const bool state_ok = s.state == VsoState::Pick || s.state == VsoState::Starting || s.state == VsoState::Battle;
    return s.lockstep_has_run && !s.other_gone && online::net_session().lockstep().active() && state_ok &&
           series_running();
}

namespace {

// The hosting page's UPnP line; the internet address as "address:port" when the router gave one.
std::string upnp_text(const UpnpStatus& u, int port, std::string* internet) {
    char line[400] = "";
    switch (u.state) {
        case UpnpState::Failed:
            std::snprintf(line, sizeof line,
                          "UPnP did not work: %s Hosting goes on; online-connect.md has the other ways (forwarding "
                          "the port by hand, a VPN).",
                          u.message.c_str());
            break;
        case UpnpState::Mapped:
            if (!u.external_address.empty()) *internet = u.external_address + ":" + std::to_string(port);
            std::snprintf(line, sizeof line, "UPnP: the router forwards UDP port %d to this PC%s%s", port,
                          u.lease > 0 ? " until you stop hosting."
                                      : " (a permanent forwarding: it is removed when you stop hosting).",
                          u.external_address.empty()
                              ? " The router did not say its internet address: search \"what is my IP\"."
                              : "");
            break;
        case UpnpState::Searching:
            std::snprintf(line, sizeof line, "UPnP: asking the router to forward UDP port %d...", port);
            break;
        default: break;
    }
    return line;
}

// The other side choosing in a command menu that this PC does not show.
std::string choosing_text() {
    const VsoSession& s = g_session;
    VersusStatus core{};
    versus_get_status(&core);
    if (s.state != VsoState::Battle || game_current_scene() != kSceneBattle || core.session == nullptr) return "";
    const BattleState& b = battle_state();
    const int other = s.side ^ 1;
    const auto names_other = [other](MonsterMask mask) {
        return mask != 0 && ((mask & kSideZeroBits) != 0) == (other == 0);
    };
    if (!names_other(b.acting) || !names_other(b.menu_actor) || !vso_phase_is_menu(b.phase) ||
        !core.session->player[other].hide_menu)
        return "";
    return std::string(vso_other_name()) + " is choosing...";
}

// The words of a claim: the round under way, decided at its verdict, may already end the
// series against this side (or drawn); a claim then ends it as that round decided.
void claim_words(VsoView* v) {
    static VersusSeries after;  // large: kept out of the stack
    if (!claim_cannot_win(g_session.side, &after)) return;
    v->claim_wins = false;
    v->decided_round = v->versus.round;
    const VersusSession* session = v->versus.session;
    if (after.state == static_cast<uint8_t>(VersusSeriesState::Won) && after.winner <= 1 && session != nullptr)
        v->claim_outcome = std::string(session->player[after.winner].name) + " wins the series";
    else
        v->claim_outcome = "the series is drawn";
}

bool not_responding(uint64_t wait_ms) {
    const VsoSession& s = g_session;
    const uint64_t threshold = s.keep_waiting_ms ? s.keep_waiting_ms : static_cast<uint64_t>(s.stall_period_ms);
    return online::net_session().lockstep().active() && wait_ms > 0 && wait_ms >= threshold;
}

}  // namespace

void vso_keep_waiting() {
    VsoSession& s = g_session;
    online::NetSession& net = online::net_session();
    const uint64_t wait = net.status().current_wait_ms;
    if (!net.lockstep().active() || wait == 0) return;
    s.keep_waiting_ms = wait + static_cast<uint64_t>(s.stall_period_ms);
    std::printf("[vso] Keep waiting: %s has not answered for %u ms; asked again after another %d s\n",
                vso_other_name(), static_cast<unsigned>(wait), s.stall_period_ms / 1000);
    hold_input();
}

void vso_claim_win() {
    VsoSession& s = g_session;
    online::NetSession& net = online::net_session();
    const online::NetStatus status = net.status();
    if (!not_responding(status.current_wait_ms) || !vso_can_claim()) return;
    std::printf("[vso] Claim the win: %s has not answered for %u ms (lockstep tick %u)\n", vso_other_name(),
                static_cast<unsigned>(status.current_wait_ms), status.next_tick);
    vso_send_leave(VsoLeaveReason::ClaimedWin, "claimed the win: this game stopped responding");
    net.cancel();
    net.lockstep().release();
    vso_drop_start_agreement();
    s.other_gone = true;
    upnp_stop();
    other_forfeits(VersusForfeitReason::NotResponding, "was not responding", false);
    if (s.state != VsoState::Battle) vso_set_state(VsoState::End);
    hold_input();
}

std::string vso_refused_sentence(const std::string& detail) {
    // The session's words for a refusal are a phrase, or a clause, in lower case without a
    // stop ("a malformed LEAVE message"): said after a lead-in, each reads as a sentence.
    std::string text = detail;
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return "What this game refused: " + text + ".";
}

void vso_get_view(VsoView* view) {
    const VsoSession& s = g_session;
    VsoView v;
    v.state = s.state;
    v.session_process = s.session_process;
    v.host = s.host;
    v.lockstep_has_run = s.lockstep_has_run;
    v.my_name = s.my_name.empty() ? player_name(settings_get_string("versus.name")) : s.my_name;
    v.other_name = s.other_name;
    v.join_code = s.join_code;
    v.address_line = s.address_line;
    v.status_line = s.status_line;
    v.closing_text = s.closing_text;
    v.refused_detail = s.refused_detail.empty() ? std::string() : vso_refused_sentence(s.refused_detail);
    v.end_text = s.end_text;
    v.compared = s.compared;
    v.build_progress = s.build_progress;
    if (s.compared) {
        v.check = &s.check;
        v.my_manifest = s.my_manifest;
        v.other_manifest = s.other_manifest.get();
    }
    v.rules = s.rules;
    v.rules_here = s.rules_here;
    v.offered = s.offered;
    v.session = s.sessions_begun;
    v.stage = s.stage;
    for (int p = 0; p < 2; ++p) {
        v.picks[p] = s.picks[p];
        v.rematch[p] = s.rematch[p];
    }
    v.locked_in[s.side] = s.locked_in;
    v.locked_in[s.side ^ 1] = s.stage != 0 && s.other_lock_stage == s.stage;
    v.my_team = s.choice.team;
    v.team_refusal = s.team_refusal;
    versus_get_status(&v.versus);
    if (new_series_waits()) v.versus.series = nullptr;
    v.my_side = s.side;
    v.battle_shown_ns = s.battle_shown_ns;
    online::NetSession& net = online::net_session();
    const online::NetStatus status = net.status();
    v.round_trip_ms = status.round_trip_ms;
    v.input_delay = status.input_delay;
    if (s.state == VsoState::Hosting && net.state() != online::NetState::Ended) v.guest_refused = status.end_text;
    if (net.lockstep().active() && !status.waiting_text.empty()) {
        v.waiting_text = status.waiting_text;
        v.wait_seconds = static_cast<double>(status.current_wait_ms) / 1000.0;
        v.stall_seconds = s.stall_period_ms / 1000.0;
        v.not_responding = not_responding(status.current_wait_ms);
        v.can_claim = v.not_responding && vso_can_claim();
        if (v.can_claim) claim_words(&v);
    }
    v.other_away = s.other_away && !s.other_gone;
    v.choosing = choosing_text();
    if (s.upnp_in_use) {
        const UpnpStatus u = upnp_get_status();
        v.upnp_in_use = true;
        v.upnp_state = static_cast<uint32_t>(u.state);
        v.upnp_line = upnp_text(u, s.upnp_port, &v.internet_address);
    }
    *view = std::move(v);
}

bool vso_phase_is_menu(uint8_t phase) {
    return (phase >= kMenuPhases[0][0] && phase <= kMenuPhases[0][1]) ||
           (phase >= kMenuPhases[1][0] && phase <= kMenuPhases[1][1]) || phase == kMenuPhaseTargets ||
           phase == kMenuPhaseInfoOpens || phase == kMenuPhaseInfo;
}

// The frame loop's names for these calls.
int vso_ended() { return vso_quit_requested(); }
int vso_blocks_fast_forward() { return vso_needs_real_time(); }
void vso_round_start_check() { vso_tick_hook(); }
