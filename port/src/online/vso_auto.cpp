#include "port/src/online/vso_auto.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/system/exit_codes.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/online/net_session.h"
#include "port/src/online/upnp.h"
#include "port/src/online/vso_state.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/src/pacing/loop_state.h"
#include "port/src/input/input.h"
#include "port/src/replay/replay_keeping.h"
#include "port/src/system/os_services.h"
#include "port/src/system/relaunch.h"
#include "port/src/system/screenshot.h"
#include "port/src/settings/settings.h"
#include "port/src/online/vso_options.h"
#include "port/src/versus/versus_text.h"
#include "port/src/versus/versus_win_screen.h"

namespace {

VsoAutoMenu g_menu = {
    .panel_press = [](VsoPressVia) {},
    .stall_press = [](int32_t, VsoPressVia) {},
    .start_frames = [] { return int32_t{0}; },
    .end_frames = [] { return int32_t{0}; },
    .rules_frames = [] { return int32_t{0}; },
};

constexpr int kReconnectTries = 20;
constexpr uint64_t kNsPerMs = 1000000;
constexpr uint64_t kReconnectWaitMs = 1000;
constexpr uint64_t kMismatchLeaveMs = 2501;
constexpr uint64_t kBattleLeaveMs = 6001;
constexpr uint64_t kEndPageMs = 2500;
constexpr uint64_t kClosedPageMs = kVsoClosedPageMs;
constexpr uint64_t kAnswerAfterMs = 500;
constexpr int kPressHoldTicks = 3;
constexpr int kPressAfterTicks = 20;
constexpr int kPhaseLogMax = 199;
constexpr uint32_t kBattleLineTicks = 600;
constexpr MonsterMask kSideBits = 0x07;
constexpr int kSideShift = 8;

constexpr uint64_t kStateShotMs = 900;
constexpr uint64_t kLobbyShotMs = 8000;
constexpr uint64_t kSaveReplayMs = 1500, kSavedShotMs = 2200, kSavedShotLatestMs = 12000;
constexpr uint64_t kLeaveHostingMs = 15001;
constexpr uint64_t kUpnpShotMs = 600;
constexpr uint64_t kWaitingShotMs = 1500, kBannerShotMs = 2500, kBannerMs = 5000;
constexpr uint64_t kEndPressWaitMs = 3500, kClosedPressMs = 2001, kClosedPressGivenUpMs = 8000;
constexpr uint64_t kLiveStallSleepMs = 2;
constexpr int kPhaseStallTicks = 29;
// Far enough into a result phase that the other side, at most the input delay behind, is in it too.
constexpr int kResultPhaseMarkTicks = 12;

// A screenshot to take when its time comes while the state is still the one it was made for.
struct PendingShot {
    std::string name;
    VsoState state;
    uint64_t at_ns;
};

struct AutoRun {
    bool on = false;
    VsoAutoFile file;
    int again_left = 0;
    int session = 1;
    bool to_title = false;  // going back to the title for the next session's copy
    int reconnects_left = kReconnectTries;
    uint64_t next_join_ns = 0;
    bool rematch_asked = false;
    bool stalled = false;
    uint64_t not_responding_since_ns = 0;
    int answers = 0;
    bool answer_in_menu = false;  // a stall button's press through the menu, until the wait ends
    std::vector<PendingShot> shots;
    int shots_taken = 0;
    bool shot_waiting = false, shot_choosing = false, shot_banner = false, shot_not_responding = false;
    bool rules_review = false, rules_review_logged = false;
    bool upnp_answer_seen = false;
    // The live stall's end; the phase stall has started.
    uint64_t stall_end_ns = 0;
    bool phase_stall = false;
    // Presses on the end and closed panels, and the panels' drawn frames when the state changed.
    int32_t end_frames_at_state = 0, rules_frames_at_state = 0;
    bool panel_pressed = false;
    bool press_left_out = false;  // the end page's press would have asked for a rematch none is left for
    // A series of this session has ended; the host has pressed Change rules after it.
    bool series_ended = false, rules_changed = false;
    int32_t end_frames_at_save = 0;
    uint64_t panel_press_ns = 0;
    bool closed_pressed = false;  // the closed panel's press took the session back to Host / Join
    int32_t start_frames_at_press = 0;
    enum class Save { Off, ToDo, Saved, Done } save = Save::Off;
    // The battle's (phase, acting) pair and the ticks it has lasted.
    bool pair_known = false;
    uint8_t phase = 0;
    MonsterMask acting = 0;
    int pair_ticks = 0;
    int phase_logs = 0;
    // The verdict or the popups phase of the running round, and the ticks it has lasted.
    uint8_t result_phase = 0;
    int result_phase_ticks = 0;
    bool gone_logged = false;
    bool spoiled = false;  // the file's changed message went out
    bool battle_line_seen = false;  // the tick hook has logged a battle line
    int next_press = 0, hold_ticks = 0;
    uint16_t held = 0;
    bool pad_overridden = false;  // pad 0 is the scripted press's, not the player's
};
AutoRun g_auto;

// Gives pad 0 back to the player; only an override of our own is released.
void release_pad(AutoRun& a) {
    if (!a.pad_overridden) return;
    input_clear_pad_override();
    a.pad_overridden = false;
}

void hold_pad(AutoRun& a) {
    input_set_pad_override(a.held, 0, 0, 0, 0, 0, 0);
    a.pad_overridden = true;
}

uint64_t since_state_ms() {
    return (port_now_ns() - vso_session().state_since_ns) / kNsPerMs;
}

void refused(const char* what, const char* why, int code) {
    std::printf("[vso] test hooks: %s: %s\n", what, why);
    vso_set_exit(code);
}

// The team this side locks in at a stage.
VersusTeam team_for_stage() {
    const VsoSession& s = vso_session();
    const VsoAutoFile& f = g_auto.file;
    if (s.new_series) return f.session.player[s.side].team;
    VersusStatus core{};
    versus_get_status(&core);
    if (f.has_change_team && core.series && core.series->played == f.change_after) {
        std::printf("[vso] test hooks: changing the team after round %d\n", f.change_after);
        return f.change_team;
    }
    return s.sides[s.side].team;
}

void pump_start() {
    const VsoAutoFile& f = g_auto.file;
    // After the closed panel's press, the Host / Join panel is drawn twice first.
    if (g_auto.closed_pressed && g_menu.start_frames() - g_auto.start_frames_at_press < 2) return;
    g_auto.closed_pressed = false;
    char error[240] = "";
    if (f.role == 1) {
        if (vso_host(f.port, "127.0.0.1", f.code.c_str(), error, sizeof error) != 0)
            refused("hosting failed", error, kExitSessionFailed);
        return;
    }
    if (port_now_ns() < g_auto.next_join_ns) return;
    if (vso_join(f.address.c_str(), f.code.c_str(), error, sizeof error) != 0)
        refused("joining failed", error, kExitSessionFailed);
}

// Once the lockstep has run the page has only Back to the game (Leave on the end
// page), and the player starts the next session from the title's Start online
// versus, which starts a new copy in the lobby: the automation goes the same way and
// hands the new copy its file and what is left of again. A round under way is not
// that path (Back to the game then starts the game anew), and the run ends there.
bool again_in_a_new_copy(const char* from, bool closed) {
    AutoRun& a = g_auto;
    VersusStatus core{};
    versus_get_status(&core);
    if (core.state == static_cast<uint8_t>(VersusState::RoundStarting) ||
        core.state == static_cast<uint8_t>(VersusState::RoundRunning)) {
        std::printf("[vso] test hooks: no session again: a round is under way, and Back to the game starts the "
                    "game anew\n");
        a.again_left = 0;
        return false;
    }
    --a.again_left;
    ++a.session;
    std::printf("[vso] test hooks: %s; the page offers only Back to the game: the title's Start online versus "
                "for session %d, in a new copy\n",
                from, a.session);
    relaunch_set_test_args({"--vs-auto", vso_auto_file(), "--vs-auto-again", std::to_string(a.again_left)});
    a.to_title = true;
    if (closed) vso_back_to_game();
    else vso_leave();
    vso_start_request();
    return true;
}

// The key "again": the page's Back to Host / Join, then the start panel hosts or joins
// once more. The page offers it only while no lockstep has run in this copy.
bool go_again(const char* from, bool closed) {
    AutoRun& a = g_auto;
    if (a.again_left <= 0) return false;
    if (vso_session().lockstep_has_run) return again_in_a_new_copy(from, closed);
    --a.again_left;
    ++a.session;
    std::printf("[vso] test hooks: %s; Back to Host / Join for session %d\n", from, a.session);
    // What the automation kept of the last session goes with it.
    a.reconnects_left = kReconnectTries;
    a.rematch_asked = a.rules_review = a.rules_review_logged = a.upnp_answer_seen = false;
    a.series_ended = a.rules_changed = false;
    a.panel_pressed = a.closed_pressed = false;
    a.next_join_ns = port_now_ns() + kReconnectWaitMs * kNsPerMs;
    vso_back_to_start();
    return true;
}

void pump_closed() {
    VsoSession& s = vso_session();
    if (g_auto.file.role == 2 && !s.lockstep_has_run && !g_auto.file.close_expected && g_auto.reconnects_left > 0 &&
        s.closing_text.find("connect") != std::string::npos) {
        --g_auto.reconnects_left;
        g_auto.next_join_ns = port_now_ns() + kReconnectWaitMs * kNsPerMs;
        vso_back_to_start();
        return;
    }
    AutoRun& a = g_auto;
    if (since_state_ms() >= kClosedPageMs && go_again("the session ended", true)) return;
    const VsoPressVia via = a.file.closed_press;
    if (via == VsoPressVia::Direct) {
        if (since_state_ms() >= static_cast<uint64_t>(a.file.closed_after_ms)) vso_back_to_game();
        return;
    }
    if (!a.panel_pressed) {
        if (since_state_ms() < kClosedPressMs || g_menu.end_frames() - a.end_frames_at_state <= 1) return;
        std::printf("[vso] test hooks: the closed screen: pressing %s without moving the navigation\n",
                    via == VsoPressVia::Pad ? "A" : "Enter");
        g_menu.panel_press(via);
        a.panel_pressed = true;
        a.panel_press_ns = port_now_ns();
        a.closed_pressed = true;
        a.start_frames_at_press = g_menu.start_frames();
        return;
    }
    if (port_now_ns() - a.panel_press_ns < kClosedPressGivenUpMs * kNsPerMs) return;
    std::printf("[vso] test hooks: the closed screen's press did nothing\n");
    vso_back_to_game();
}

void pump_end() {
    VsoSession& s = vso_session();
    AutoRun& a = g_auto;
    if (a.save == AutoRun::Save::ToDo && since_state_ms() >= kSaveReplayMs) {
        PathText error;
        const bool saved = replay_save(&error) != 0;
        if (!saved) std::printf("[vso] test hooks: the replay could not be saved: %s\n", error.text.c_str());
        a.save = saved ? AutoRun::Save::Saved : AutoRun::Save::Done;
        a.end_frames_at_save = g_menu.end_frames();
    }
    // The page's "Replay saved: ..." line, once the round result window no longer covers it
    // (the window stays 8 s at most); until then the page is left as it is, as for any
    // screenshot still to take.
    if (a.save == AutoRun::Save::Saved) {
        const bool line_shown = !vsview_win_shown() && g_menu.end_frames() - a.end_frames_at_save > 1;
        if (since_state_ms() < kSavedShotMs || (!line_shown && since_state_ms() < kSavedShotLatestMs)) return;
        a.save = AutoRun::Save::Done;
        vso_test_screenshot("replay_saved");
    }
    if (since_state_ms() < kEndPageMs) return;
    // The page a player reads first: its buttons are pressed once the window over it has gone.
    const bool page_shown = g_menu.end_frames() - a.end_frames_at_state > 1 && !vsview_win_shown();
    // The page offers Rematch (and the host's Change rules) while the other is still there.
    const bool offers_rematch = s.end_text.empty() && !s.other_gone;
    // Pressed as early as a player may (the window over the page can be skipped), so that the
    // guest's own window may still cover its page when the new rules come.
    if (s.host && a.file.change_rules && !a.rules_changed && offers_rematch) {
        a.rules_changed = true;
        std::printf("[vso] test hooks: the end screen: Change rules\n");
        vso_change_rules();
        return;
    }
    const VsoPressVia via = a.file.end_press;
    if (via != VsoPressVia::Direct && !a.panel_pressed && !a.press_left_out) {
        if (!page_shown) return;
        // The navigation starts on Rematch while the page offers it: a press asks for one.
        if (offers_rematch && !s.rematch[s.side] && a.file.rematches <= 0) {
            std::printf("[vso] test hooks: the end screen: no rematch is left to ask for, so no press\n");
            a.press_left_out = true;
        } else {
            vso_test_screenshot("end_screen");
            std::printf("[vso] test hooks: the end screen: pressing %s without moving the navigation\n",
                        via == VsoPressVia::Pad ? "A" : "Enter");
            // A rematch the press asks for is one of those the file allows; counted now, since
            // the new series may begin before the press's wait is over.
            if (offers_rematch && !s.rematch[s.side]) {
                a.rematch_asked = true;
                --a.file.rematches;
                std::printf("[vso] test hooks: the press lands on Rematch (%d more allowed)\n", a.file.rematches);
            }
            g_menu.panel_press(via);
            a.panel_pressed = true;
            a.panel_press_ns = port_now_ns();
            return;
        }
    }
    if (a.panel_pressed && port_now_ns() - a.panel_press_ns < kEndPressWaitMs * kNsPerMs) return;
    const bool asked = a.rematch_asked || s.rematch[s.side];
    if ((s.other_gone || a.file.rematches <= 0) && (s.other_gone || !asked)) {
        if (go_again("the series is over", false)) return;
        std::printf("[vso] test hooks: the series is over; leaving\n");
        vso_leave();
    } else if (!asked) {
        --g_auto.file.rematches;
        g_auto.rematch_asked = true;
        vso_rematch();
    }
}

void schedule_shot(const char* name, VsoState state, uint64_t after_ms) {
    AutoRun& a = g_auto;
    if (a.file.shots.empty()) return;
    a.shots.push_back({name, state, port_now_ns() + after_ms * kNsPerMs});
}

// Takes the screenshots whose time has come; answers whether one is still pending
// (nothing else happens until it is taken).
bool pending_shot() {
    AutoRun& a = g_auto;
    const VsoState state = vso_session().state;
    const uint64_t now = port_now_ns();
    for (size_t i = 0; i < a.shots.size();) {
        const PendingShot& shot = a.shots[i];
        if (shot.state != state) {
            a.shots.erase(a.shots.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (now >= shot.at_ns) {
            const std::string name = shot.name;
            a.shots.erase(a.shots.begin() + static_cast<std::ptrdiff_t>(i));
            vso_test_screenshot(name.c_str());
        } else {
            ++i;
        }
    }
    return !a.shots.empty();
}

// The screenshots of what the overlay shows, once each: the waiting note, the
// other player choosing, and the guest's side banner.
void overlay_shots(const VsoView& v) {
    AutoRun& a = g_auto;
    if (a.file.shots.empty()) return;
    const uint64_t now = port_now_ns();
    if (!a.shot_waiting && !v.waiting_text.empty() && online::net_session().lockstep().active() &&
        v.wait_seconds * 1000 > kWaitingShotMs) {
        a.shot_waiting = true;
        vso_test_screenshot("waiting");
    }
    if (!a.shot_choosing && !v.choosing.empty()) {
        a.shot_choosing = true;
        vso_test_screenshot("choosing");
    }
    const uint64_t shown_ms = v.battle_shown_ns != 0 ? (now - v.battle_shown_ns) / kNsPerMs : 0;
    if (!a.shot_banner && !v.host && v.battle_shown_ns != 0 && shown_ms > kBannerShotMs && shown_ms < kBannerMs) {
        a.shot_banner = true;
        vso_test_screenshot("top_side_banner");
    }
}

// What the hosting screen says once the router has answered (or not).
void upnp_answer(const VsoView& v) {
    AutoRun& a = g_auto;
    if (a.upnp_answer_seen || v.state != VsoState::Hosting || !v.upnp_in_use) return;
    const UpnpState state = static_cast<UpnpState>(v.upnp_state);
    if (state != UpnpState::Mapped && state != UpnpState::Failed) return;
    a.upnp_answer_seen = true;
    schedule_shot(state == UpnpState::Mapped ? "upnp_mapped" : "upnp_failed", VsoState::Hosting, kUpnpShotMs);
    std::printf("[vso] test hooks: the hosting screen says: %s%s%s\n", v.internet_address.c_str(),
                v.internet_address.empty() ? "" : "; ", v.upnp_line.c_str());
}

// Keep waiting or Claim the win once the other side has not answered for 500 ms
// past the threshold, directly or pressed in the stall box by key, pad or mouse.
void answer_stall(const VsoView& v) {
    AutoRun& a = g_auto;
    if (!a.file.not_responding) return;
    if (!v.not_responding) {
        a.not_responding_since_ns = 0;
        a.answer_in_menu = false;
        return;
    }
    if (a.answer_in_menu) return;
    const uint64_t now = port_now_ns();
    if (a.not_responding_since_ns == 0) a.not_responding_since_ns = now;
    if (now - a.not_responding_since_ns < kAnswerAfterMs * kNsPerMs) return;
    a.not_responding_since_ns = 0;
    if (!a.shot_not_responding) {
        a.shot_not_responding = true;
        vso_test_screenshot("not_responding");
    }
    const std::vector<VsoPressVia>& ways = a.file.ways;
    const VsoPressVia via = ways[std::min(static_cast<size_t>(a.answers), ways.size() - 1)];
    static constexpr const char* kWayNames[] = {"direct", "key", "pad", "mouse"};
    const bool claim = a.file.not_responding == 2;
    std::printf("[vso] test hooks: %s is not responding (%d s): pressing %s (%s, press %d)\n", v.other_name.c_str(),
                static_cast<int>(v.wait_seconds),
                !claim ? "Keep waiting" : v.can_claim && !v.claim_wins ? "End the series" : "Claim the win",
                kWayNames[static_cast<int>(via)], ++a.answers);
    if (via != VsoPressVia::Direct) {
        g_menu.stall_press(claim ? 1 : 0, via);
        a.answer_in_menu = true;
    } else if (claim) {
        vso_claim_win();
    } else {
        vso_keep_waiting();
    }
}

// The file's changed program: the transport disconnects, once, with no leave before it.
bool net_cut(const char* where) {
    online::NetSession& net = online::net_session();
    if (net.state() == online::NetState::Idle || net.state() == online::NetState::Ended) return false;
    std::printf("[vso] test hooks: the connection is cut without a leave %s at lockstep tick %u\n", where,
                net.lockstep().next_tick());
    net.cut_for_test();
    return true;
}

// Or its next ordered message goes out changed, once.
void net_spoil(const char* where) {
    if (g_auto.spoiled || online::net_session().state() == online::NetState::Ended) return;
    g_auto.spoiled = true;
    std::printf("[vso] test hooks: the next message goes out changed %s at lockstep tick %u\n", where,
                online::net_session().lockstep().next_tick());
    online::net_session().spoil_next_for_test();
}


}  // namespace

int vso_auto_load(char* error, size_t size) {
    const char* path = vso_auto_file();
    release_pad(g_auto);
    g_auto = AutoRun{};
    if (!path[0]) return 1;
    if (!vso_auto_parse(path, &g_auto.file, error, size)) return 0;
    const VsoAutoFile& f = g_auto.file;
    g_auto.on = true;
    g_auto.again_left = f.again;
    if (vso_auto_again_option() >= 0) {
        g_auto.again_left = std::min(f.again, vso_auto_again_option());
        g_auto.session = f.again - g_auto.again_left + 1;
    }
    if (!f.name.empty()) settings_set_string("versus.name", f.name.c_str());
    if (f.upnp >= 0) settings_set_int("versus.upnp", f.upnp);
    VsoSession& s = vso_session();
    if (f.timeout_ms > 0) s.transport_timeout_ms = f.timeout_ms;
    if (f.stall_period_ms > 0) s.stall_period_ms = f.stall_period_ms;
    // The join code stays out of the log, also a test's.
    std::printf("[vso] test hooks: %s, port %d, %s code\n", f.role == 1 ? "host" : "join", f.port,
                f.code == kVsoTestJoinCode ? "the test" : "a given");
    return 1;
}

void vso_auto_set_menu(const VsoAutoMenu& menu) { g_menu = menu; }

bool vso_auto_on() { return g_auto.on; }
bool vso_auto_ends_the_run() { return g_auto.on && !g_auto.to_title; }
bool vso_auto_turbo() { return g_auto.on && g_auto.file.turbo; }
const char* vso_auto_name() { return g_auto.file.name.c_str(); }

bool vso_auto_seed(uint32_t stage, uint32_t* seed) {
    if (!g_auto.on || stage == 0 || stage > static_cast<uint32_t>(g_auto.file.seed_count)) return false;
    *seed = g_auto.file.seeds[stage - 1];
    return true;
}

void vso_auto_state_changed(VsoState state) {
    if (!g_auto.on) return;
    if (state == VsoState::Pick) g_auto.rematch_asked = false;
    if (state == VsoState::End && g_auto.file.save_replay) g_auto.save = AutoRun::Save::ToDo;
    if (state == VsoState::End) g_auto.series_ended = true;
    if (state == VsoState::Rules) g_auto.rules_review = g_auto.rules_review_logged = false;
    g_auto.panel_pressed = g_auto.press_left_out = false;
    g_auto.end_frames_at_state = g_menu.end_frames();
    g_auto.rules_frames_at_state = g_menu.rules_frames();
    schedule_shot(vso_state_name(state), state, kStateShotMs);
}

namespace {

// The moments the two-copy tests act on (a close, a frozen process): some ticks into
// a round's verdict and into its popups, where the round counts as decided on both
// sides, with the side that wins it. Printed by both sides.
void mark_result_phase(AutoRun& a, const BattleState& b, const char* label) {
    if (b.phase != kPhaseVerdict && b.phase != kPhasePopups) {
        a.result_phase = 0;
        return;
    }
    if (b.phase != a.result_phase) {
        a.result_phase = b.phase;
        a.result_phase_ticks = 0;
    }
    if (++a.result_phase_ticks != kResultPhaseMarkTicks) return;
    VersusStatus core{};
    versus_get_status(&core);
    const int32_t winner = battle_get_outcome();
    const VsoSession& s = vso_session();
    std::printf("[vso] test hooks: round %d has been in phase %02X for %d ticks (%s): %s\n", core.round, b.phase,
                a.result_phase_ticks, label,
                winner == s.side       ? "this side wins it"
                : winner == (s.side ^ 1) ? "the other side wins it"
                                         : "nobody wins it");
    if (a.file.spoil == "verdict" && core.round == 1 && b.phase == kPhaseVerdict) net_spoil("in round 1's verdict");
}

}  // namespace

void vso_auto_tick() {
    AutoRun& a = g_auto;
    if (!a.on) return;
    VsoSession& s = vso_session();
    online::Lockstep& lockstep = online::net_session().lockstep();
    const bool in_battle = s.state == VsoState::Battle && game_current_scene() == kSceneBattle;
    char label[32];
    if (lockstep.active()) std::snprintf(label, sizeof label, "tick %u", lockstep.next_tick());
    else std::snprintf(label, sizeof label, "frame %d", port_frame_number());
    if (!in_battle) {
        // A hold ends with the battle: the buttons are not pressed outside it.
        a.pair_known = false;
        a.hold_ticks = 0;
        release_pad(a);
        return;
    }
    const BattleState& b = battle_state();
    if (!a.pair_known || b.phase != a.phase || b.acting != a.acting) {
        if (a.pair_known && a.phase_logs < kPhaseLogMax) {
            ++a.phase_logs;
            std::printf("[vso] test hooks: phase %02X -> %02X, acting %X (%s%s)\n", a.phase, b.phase, b.acting, label,
                        lockstep.active() ? "" : ", after the lockstep");
        }
        a.pair_known = true;
        a.phase = b.phase;
        a.acting = b.acting;
        a.pair_ticks = 0;
    }
    ++a.pair_ticks;
    if (lockstep.active() && lockstep.next_tick() % kBattleLineTicks == 0) {
        std::printf("[vso] battle at tick %u: phase %02X, acting %X, menu actor %X, queue rounds %d, timer %d\n",
                    lockstep.next_tick(), b.phase, b.acting, b.menu_actor, b.queue_rounds, b.phase_timer);
        a.battle_line_seen = true;
        if (a.file.spoil == "battle") net_spoil("in the battle");
    }
    if (a.phase_logs == 0 && s.other_gone && !a.gone_logged) {
        a.gone_logged = true;
        std::printf("[vso] test hooks: the other player has gone: phase %02X, acting %X (%s)\n", b.phase, b.acting,
                    label);
    }
    const VsoAutoFile& f = a.file;
    if (!a.phase_stall && f.stall_side >= 0 && lockstep.active() && b.phase == f.stall_phase &&
        ((b.acting >> (kSideShift * f.stall_side)) & kSideBits) != 0 && a.pair_ticks > kPhaseStallTicks) {
        a.phase_stall = true;
        std::printf("[vso] test hooks: side %d has been in phase %02X for %d ticks (acting %X, %s): the stall starts\n",
                    f.stall_side, b.phase, a.pair_ticks, b.acting, label);
    }
    mark_result_phase(a, b, label);
    if (a.file.press_count == 0) return;
    if (a.hold_ticks > 0) {
        hold_pad(a);
        --a.hold_ticks;
        return;
    }
    // Between presses the override is released, not set to a neutral pad: the player's own pad counts again.
    release_pad(a);
    if (a.next_press >= a.file.press_count) return;
    const VsoAutoPress& p = a.file.presses[a.next_press];
    const bool acting = ((b.acting >> (kSideShift * s.side)) & kSideBits) != 0;
    if (p.phase != b.phase || !acting || a.pair_ticks < kPressAfterTicks || (p.after_gone && !s.other_gone)) return;
    a.held = p.buttons;
    a.hold_ticks = kPressHoldTicks - 1;
    hold_pad(a);
    ++a.next_press;
    std::printf("[vso] test hooks: side %d presses %X in phase %02X (acting %X, %s%s; press %d of %d)\n", s.side,
                p.buttons, b.phase, b.acting, label, lockstep.active() ? "" : ", its own pad after the lockstep",
                a.next_press, a.file.press_count);
    a.pair_ticks = 0;
}

void vso_auto_lobby_up() { schedule_shot("start", VsoState::Start, kLobbyShotMs); }

void vso_test_screenshot(const char* name) {
    AutoRun& a = g_auto;
    if (a.file.shots.empty()) return;
    os_make_dirs(a.file.shots.c_str());
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++a.shots_taken);
    // Built whole: a name cut at a fixed size would land in another file.
    const std::string path =
        a.file.shots + "/" + (a.file.role == 1 ? "host" : "guest") + "_" + number + "_" + name + ".png";
    if (screenshot_save_png(path.c_str())) std::printf("[vso] screenshot %s\n", path.c_str());
    else std::printf("[vso] the screenshot %s could not be taken\n", path.c_str());
}

int vso_auto_exit_code() {
    const VsoSession& s = vso_session();
    return s.state == VsoState::Closed && !g_auto.file.close_expected ? kExitVersusRefused : kExitOk;
}

bool vso_test_stall() {
    AutoRun& a = g_auto;
    if (!a.on) return false;
    if (a.stall_end_ns != 0) {
        if (port_now_ns() < a.stall_end_ns) {
            // A plain sleep: the precise one spins through its last 2 ms, that is all of this one.
            os_sleep_ms(static_cast<uint32_t>(kLiveStallSleepMs));
            return true;
        }
        a.stall_end_ns = 0;
        std::printf("[vso] test hooks: this side goes on\n");
        return false;
    }
    online::Lockstep& lockstep = online::net_session().lockstep();
    if (a.stalled || a.file.stall_ms <= 0 || !lockstep.active()) return false;
    const VsoSession& s = vso_session();
    const bool at_pick = a.file.stall_at_pick && s.state == VsoState::Pick && s.stage >= 2;
    const bool at_tick = a.file.stall_tick >= 0 && lockstep.next_tick() >= static_cast<uint64_t>(a.file.stall_tick);
    if (!a.phase_stall && !at_pick && !at_tick) return false;
    a.stalled = true;
    const bool live = a.file.stall_live;
    std::printf("[vso] test hooks: this side stops for %d ms at tick %u%s\n", a.file.stall_ms, lockstep.next_tick(),
                live ? " (the program keeps running, no tick)" : "");
    const uint64_t end = port_now_ns() + static_cast<uint64_t>(a.file.stall_ms) * kNsPerMs;
    if (live) {
        a.stall_end_ns = end;
        return true;
    }
    port_sleep_until(end);
    std::printf("[vso] test hooks: this side goes on\n");
    return false;
}


void vso_auto_pump() {
    VsoSession& s = vso_session();
    const VsoAutoFile& f = g_auto.file;
    if (s.quit_requested) return;
    VsoView v;
    vso_get_view(&v);
    overlay_shots(v);
    answer_stall(v);
    upnp_answer(v);
    if (pending_shot()) return;
    char error[240] = "";
    switch (s.state) {
        case VsoState::Start: pump_start(); break;
        case VsoState::Hosting: {
            if (f.leave_joining && online::net_session().state() == online::NetState::CheckingCode) {
                std::printf("[vso] test hooks: a guest's join code is being checked; hosting stops (Cancel), then "
                            "Back to the game\n");
                g_auto.file.close_expected = true;
                vso_back_to_start();
                vso_back_to_game();
                break;
            }
            if (!f.leave_hosting) break;
            const UpnpState upnp = upnp_get_status().state;
            const bool answered = !s.upnp_in_use || upnp == UpnpState::Mapped || upnp == UpnpState::Failed;
            if (!answered && since_state_ms() < kLeaveHostingMs) break;
            if (go_again("no guest; hosting stops (Cancel)", false)) break;
            std::printf("[vso] test hooks: no guest; hosting stops (Cancel), then Back to the game\n");
            g_auto.file.close_expected = true;
            vso_back_to_start();
            vso_back_to_game();
            break;
        }
        case VsoState::Mismatch:
            if (since_state_ms() < kMismatchLeaveMs || go_again("the games differ", false)) break;
            std::printf("[vso] test hooks: the games differ; leaving\n");
            g_auto.file.close_expected = true;
            vso_back_to_game();
            break;
        case VsoState::Rules:
            // After a series the round result window may still cover the page: each side
            // acts on the rules once its page shows them, as a player would.
            if (g_auto.series_ended &&
                (vsview_win_shown() || g_menu.rules_frames() - g_auto.rules_frames_at_state <= 1))
                break;
            if (s.host && !s.offered) {
                if (f.leave == "rules") {
                    vso_leave();
                    break;
                }
                // How often the page was drawn says it was up, which the order of lines cannot.
                if (g_auto.rules_changed)
                    std::printf("[vso] test hooks: the rules page is up (drawn %d times): the new rules are offered\n",
                                static_cast<int>(g_menu.rules_frames() - g_auto.rules_frames_at_state));
                vso_set_rules(g_auto.rules_changed ? f.change_session.rules : f.session.rules);
                if (vso_offer_rules(error, sizeof error) != 0)
                    refused("the rules were refused", error, kExitVersusRefused);
            } else if (!s.host && s.rules_here && !s.accepted) {
                if (g_auto.series_ended && !g_auto.rules_review_logged) {
                    g_auto.rules_review_logged = true;
                    std::printf("[vso] test hooks: the rules page (drawn %d times) shows the host's new rules "
                                "(revision %u): format %d, %d rounds, stalemate cap %d\n",
                                static_cast<int>(g_menu.rules_frames() - g_auto.rules_frames_at_state), s.revision,
                                s.rules.format, s.rules.rounds, s.rules.stalemate_cap);
                }
                if (!f.shots.empty() && !g_auto.rules_review) {
                    g_auto.rules_review = true;
                    schedule_shot("rules_review", VsoState::Rules, kStateShotMs);
                    break;
                }
                if (f.leave == "rules") vso_leave();
                else vso_accept_rules();
            }
            break;
        case VsoState::Pick:
            if (f.cut == "between" && s.stage >= 2 && net_cut("at the picks of stage 2")) break;
            if (f.spoil == "between" && s.stage >= 2) net_spoil("at the picks of stage 2");
            if (!s.picks[s.side] || s.locked_in) break;
            if (f.leave == "pick") {
                vso_leave();
                break;
            }
            vso_set_team(team_for_stage(), f.computer);
            if (vso_lock_in(error, sizeof error) != 0) refused("lock in refused", error, kExitVersusRefused);
            break;
        case VsoState::Battle:
            if (f.leave == "popups" && game_current_scene() == kSceneBattle && g_auto.result_phase == kPhasePopups &&
                g_auto.result_phase_ticks >= kResultPhaseMarkTicks) {
                std::printf("[vso] test hooks: Back to the game during the popups\n");
                vso_back_to_game();
                break;
            }
            // At the first battle line of the tick hook: cut here, between two ticks.
            if (f.cut == "battle" && g_auto.battle_line_seen && net_cut("in the battle")) break;
            if (f.leave == "battle" && game_current_scene() == kSceneBattle &&
                online::net_session().lockstep().active() && since_state_ms() >= kBattleLeaveMs) {
                std::printf("[vso] test hooks: Leave during the battle\n");
                vso_leave();
            }
            if (f.leave_tick >= 0 && online::net_session().lockstep().active() &&
                online::net_session().lockstep().next_tick() >= static_cast<uint64_t>(f.leave_tick)) {
                std::printf("[vso] test hooks: Leave at lockstep tick %u\n", online::net_session().lockstep().next_tick());
                vso_leave();
            }
            break;
        case VsoState::End: pump_end(); break;
        case VsoState::Closed: pump_closed(); break;
        default: break;
    }
}
