// The replay layer inside the program: the one recorder and the one player, tied
// to the lockstep, the versus driver, the game's state and the frame loop; the
// --replay start-up and the frame loop's calls, which go to whichever of the two
// this run has.
#include <SDL3/SDL_filesystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/byte_order.h"
#include "platform/base/env_switches.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_state.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/pacing/loop_state.h"
#include "port/src/mods/hash_cache.h"
#include "port/src/mods/manifest.h"
#include "port/src/online/net_session.h"
#include "port/src/online/vso_session.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/replay/replay_keeping.h"
#include "port/src/replay/replay_player.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/session/replay_hooks.h"
#include "port/src/session/replay_status.h"
#include "port/src/system/relaunch.h"
#include "port/src/system/screenshot.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/replay/replay_options.h"
#include "port/src/versus/versus_text.h"

namespace {

// Teams for the session that replay_start_playback queues before it loads the replay. A stage
// event of kind 1 later swaps in a whole new session, other kinds single teams. Both texts must
// get through versus_team_parse, or the playback start answers 0.
constexpr const char* kPlaceholderTeams[2] = {"1@30; 1@30, 8@30, 3@30", "2@30; 4@30, 5@30, 6@30"};

ReplayPlayer g_player;
// Raised before each use, so the first picture is numbered 01; a picture that fails to save still
// uses up its number.
int32_t g_screenshots = 0;
BattleQueryHook g_saved_results_hook = nullptr;

int32_t answers_one() { return 1; }

// Runs the installed hook and passes on its answer. An empty slot gives -1, which keeps "no hook"
// apart from a hook that answers 0.
int32_t results_hook() {
    const BattleQueryHook hook = battle_state().battle_skip_results_hook;
    return hook ? hook() : -1;
}

// Restore puts the saved hook back and leaves the saved value alone. Every other change saves the
// current hook first, then installs answers_one for kReplayHookAlwaysOne or empties the slot.
void set_results_hook(int32_t change) {
    BattleQueryHook& slot = battle_state().battle_skip_results_hook;
    if (change == kReplayHookRestore) {
        slot = g_saved_results_hook;
        return;
    }
    g_saved_results_hook = slot;
    slot = change == kReplayHookAlwaysOne ? answers_one : nullptr;
}

// The logic hash and both random states come from one snapshot, so they describe the same moment;
// the state hash is asked of the online session separately.
void game_info(ReplayGameInfo* g) {
    VsStateSnapshot snapshot{};
    vs_state_snapshot(&snapshot);
    g->state_hash = vso_lockstep_hash();
    g->logic_hash = snapshot.hash;
    g->sbl_rand_state = snapshot.sbl_rand_state;
    g->rand_state = snapshot.rand_seed;
    g->scene = static_cast<int8_t>(game_current_scene());
}

// A null info asks only whether a lockstep runs. Otherwise the status is filled in even when none
// is active, so the end reason and text can still be read after the lockstep has stopped.
bool lockstep_info(ReplayLockstepInfo* info) {
    online::NetSession& session = online::net_session();
    const bool running = session.lockstep().active();
    if (info) {
        const online::NetStatus status = session.status();
        info->input_delay = status.input_delay;
        info->next_tick = status.next_tick;
        info->end_reason = static_cast<uint8_t>(status.end_reason);
        info->end_text = status.end_text;
    }
    return running;
}

void versus_info(ReplayVersusInfo* v) {
    VersusStatus status{};
    versus_get_status(&status);
    v->state = status.state;
    v->round = status.round;
    v->session = status.session;
    // The series can be absent. The series fields are then not written at all, so a reader has to
    // test has_series first.
    v->has_series = status.series != nullptr;
    if (status.series)
        v->series = {status.series->state, status.series->winner, status.series->forfeiter,
                     {status.series->wins[0], status.series->wins[1]}};
    v->forfeit_reason = static_cast<uint8_t>(versus_forfeit_reason());
    v->decided = versus_round_decided(nullptr) != 0;
    v->called_off = versus_round_called_off() != 0;
    int left_reason = 0;
    const int left = versus_left_after_result(nullptr, &left_reason);
    // Player 0 is a real answer, so 255 stands for nobody: a left of 1 is stored as 1, a left of
    // -1 as 255.
    v->left_player = static_cast<uint8_t>(left >= 0 ? left : 255);
    v->left_reason = static_cast<uint8_t>(left_reason);
    // The hook is run once and both fields come from that one answer. An answer of 0 gives set and
    // 0; -1 gives not set and 0, so the second field means something only with the first.
    const int32_t answer = results_hook();
    v->results_hook_set = answer >= 0;
    v->results_hook_answer = static_cast<uint8_t>(answer >= 0 ? answer : 0);
}

// Polls without waiting. Null covers both a build that still runs and one that failed, and the
// reason is dropped here; manifest_poll is the one that hands it on.
char* manifest_text(bool with_files, size_t* length) {
    const GameManifest* manifest = nullptr;
    float progress = 0;
    char why[200];
    if (manifest_build_poll(&manifest, &progress, why, sizeof why) != 1 || !manifest) return nullptr;
    return manifest_to_text(*manifest, with_files, length);
}

int manifest_poll(const GameManifest** manifest, std::string* error) {
    float progress = 0;
    // Starts empty because it is copied into error after a finished build too, where there may be
    // nothing to tell.
    char why[kHashErrorMax + 1] = "";
    // The poll answers 1 done, 0 running, -1 failed; a done build may still name a file it could not take.
    const int state = manifest_build_poll(manifest, &progress, why, sizeof why);
    // While the build runs, the caller's error text stays as it was.
    if (state != 0) *error = why;
    return state > 0 ? kManifestDone : state < 0 ? kManifestFailed : kManifestRunning;
}

// Both parts are needed: between rounds alone is not enough until the status also says ready.
bool versus_ready() {
    VersusStatus status{};
    versus_get_status(&status);
    return status.state == static_cast<uint8_t>(VersusState::BetweenRounds) && status.ready;
}

// Carries out one recorded stage. Kind 1 opens a new series from the session text in the event;
// any other kind keeps the series, changes the flagged teams and sets the next round's seed.
void apply_stage(const ReplayEvent& e) {
    char why[300];
    if (e.kind == 1) {
        VersusSession session;
        if (!versus_session_parse(e.text.c_str(), &session, why, sizeof why) ||
            !versus_new_series(&session, why, sizeof why)) {
            // Leaves before the closing message, which would otherwise report this stage as
            // applied.
            std::printf("[replay] stage %d could not be applied: %s\n", e.number, why);
            return;
        }
    } else {
        // Bit p of team_flags marks a new team for player p: 2 changes only the second player's, 3
        // both. A refused team is reported and the loop goes on, so the other team and the seed
        // are still applied.
        for (int p = 0; p < 2; ++p)
            if ((e.team_flags & (1u << p)) && !versus_change_team(p, &e.team[p], why, sizeof why))
                std::printf("[replay] stage %d: player %d's team change was refused: %s\n", e.number, p + 1, why);
        versus_reseed_next_round(e.seed);
    }
    std::printf("[replay] stage %d applied before tick %u: seed %08X\n", e.number, g_player.tick(), e.seed);
}

// An empty folder means no pictures are wanted. With the name "end" the first call writes
// replay_01_end.png into the folder.
void screenshot(const char* name) {
    const char* folder = replay_shots_dir();
    if (!folder[0]) return;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++g_screenshots);
    // Built whole: a name cut at a fixed size would land in another file.
    const std::string path = std::string(folder) + "/replay_" + number + "_" + name + ".png";
    if (screenshot_save_png(path.c_str())) std::printf("[replay] screenshot %s\n", path.c_str());
}

// The first twelve bytes of a round's result as the file holds them.
void result_bytes(const VersusRoundResult& r, uint8_t out[12]) {
    out[0] = r.winner;
    out[1] = r.reason;
    out[2] = r.counts;
    out[3] = r.arena;
    // The scores are stored low byte first whatever the machine's own order, since these bytes are
    // compared with recorded ones: a score of 258 becomes 02 01 00 00.
    platform::store_le32(out + 4, r.score[0]);
    platform::store_le32(out + 8, r.score[1]);
}

// Packs the live result into the file's layout, so the player can hold it and the round hash
// against what was recorded for that round.
void on_round_end(int32_t round, const VersusRoundResult* result) {
    uint8_t bytes[12];
    result_bytes(*result, bytes);
    g_player.check_round_result(round, bytes, vso_round_hash());
}

int on_series_end() { return 0; }

const VersusObserver kPlaybackObserver = {nullptr, on_round_end, on_series_end};

// The recorder's mode is the one switch between the two halves. replay_start_playback sets it, and
// the frame loop's calls below choose recorder or player by it.
bool playing() { return replay_recorder().mode() == kReplayModePlaying; }

// Reached only from replay_pump outside a playback, and does its work once; later passes return at
// the flag.
void connect_recorder() {
    static bool connected = false;
    if (connected) return;
    connected = true;
    ReplayRecorderLinks links;
    links.lockstep = lockstep_info;
    links.versus = versus_info;
    links.game = game_info;
    links.frame_counter = [] { return static_cast<uint32_t>(port_frame_number()); };
    links.lockstep_report = [](const char* path) {
        online::NetSession& session = online::net_session();
        const online::NetStatus status = session.status();
        online::LockstepReportInfo info{};
        info.host = status.host;
        // The host is player 0 and the guest player 1, so this picks the local side's name.
        info.own_name = replay_recorder().name(status.host ? 0 : 1);
        info.other_name = status.other_name;
        info.build = kReplayBuild;
        info.end_text = status.end_text;
        info.end_reason = status.end_reason;
        return session.lockstep().write_report(path, info);
    };
    links.manifest_text = manifest_text;
    replay_recorder().set_links(links);
}

// An empty slot counts as ours because set_results_hook can leave it empty on purpose. Any other
// function than answers_one belongs to another module.
bool results_hook_is_ours() {
    const BattleQueryHook hook = battle_state().battle_skip_results_hook;
    return hook == nullptr || hook == answers_one;
}

}  // namespace

// Sets these three members and leaves the rest of links as they are. They belong together: all
// three work on the same slot, and restoring relies on the value saved by the replacement.
void replay_results_hook_links(ReplayPlayerLinks* links) {
    links->results_hook = results_hook;
    links->set_results_hook = set_results_hook;
    links->results_hook_is_ours = results_hook_is_ours;
}

// Tries a leave after the result first, then a forfeit by the recorder's side, and the other
// side's only if that closed nothing. The last step flips 0 to 1 and 1 to 0, so side must be one
// of these.
void replay_close_round_at_end(int side) {
    // The recorder's own close, or a forfeit of its own side decided by the session, ended its
    // series there; so did a leave of the other side whose battle the recorder did not stay to
    // see end (its page had already scored it).
    int reason = 0;
    const int left = versus_left_after_result(nullptr, &reason);
    if (left == 0 || left == 1) versus_close_decided_round(left, reason);
    else if (!versus_close_forfeited_round(side)) versus_close_forfeited_round(side ^ 1);
}

int replay_start_playback(char* error, size_t error_size) {
    if (!replay_requested()) return 1;
    // Comes before the rest of the set-up, so that from here on playing() sends the frame loop's
    // calls to the player.
    replay_recorder().set_playing();
    g_player.set_quit_at_end(replay_quit_at_end() != 0);
    if (replay_shots_dir()[0]) {
        SDL_CreateDirectory(replay_shots_dir());  // a folder that cannot be made only costs the pictures
        g_player.set_shots(true);
    }
    // Without a usable switch value the player keeps its own start frame.
    if (uint64_t start = 0; platform::env_switch_whole(platform::EnvSwitch::ReplayStartFrame, start))
        g_player.set_start_frame(static_cast<uint32_t>(start));
    uint64_t ff = 0;
    const bool fast = platform::env_switch_whole(platform::EnvSwitch::ReplayFf, ff) && ff != 0;

    VersusSession session;
    versus_session_defaults(&session);
    for (int p = 0; p < 2; ++p) {
        if (!versus_team_parse(kPlaceholderTeams[p], &session.player[p].team, error, static_cast<int>(error_size)))
            return 0;
        session.player[p].controller = static_cast<uint8_t>(VersusController::Computer);
    }
    // Parsing and queueing report through error and end the start-up with 0, before the observer
    // is set or the replay loaded.
    if (!versus_queue_session(&session, 0, error, error_size)) return 0;
    versus_set_observer(&kPlaybackObserver);
    versus_set_guest(0);

    ReplayPlayerLinks links;
    links.game = game_info;
    links.frame_counter = [] { return static_cast<uint32_t>(port_frame_number()); };
    links.manifest_poll = manifest_poll;
    links.versus_ready = versus_ready;
    links.start_next_round = [] { return versus_start_next_round() != 0; };
    links.apply_stage = apply_stage;
    links.forfeit = [](uint8_t player, uint8_t reason, bool before_verdict) {
        if (before_verdict) versus_forfeit_before_verdict(player, reason);
        else versus_forfeit(player, reason);
    };
    links.close_decided_round = replay_close_round_at_end;
    // Tries the widest remedies first: calling off the round, then ending the series with no
    // winner. Only when both answer 0 has the round been decided already, and then result_recorded
    // chooses between closing it for nobody and calling it off.
    links.call_off_round = [](bool result_recorded) {
        if (versus_call_off_round() || versus_end_series_for_nobody()) return;
        if (result_recorded) versus_close_decided_round_for_nobody();
        else versus_call_off_decided_round();
    };
    links.screenshot = screenshot;
    // Answers the number of the decided round, or 0 while none is decided.
    links.decided_round = [] {
        VersusStatus st{};
        versus_get_status(&st);
        return versus_round_decided(nullptr) ? st.round : 0;
    };
    replay_results_hook_links(&links);
    // Captures fast by value, because the player calls this after the present function has
    // returned.
    links.started = [fast] {
        if (fast) ff_force(1);
    };
    // Also sent when fast forward was never forced, so the verdict does not depend on how the run
    // was started.
    links.verdict = [] { ff_force(-1); };
    links.open_menu = [] { menu_calls().open_tab("versus"); };
    links.close_menu = [] { menu_calls().set_open(false); };
    // The links go in before load, so the player has them from its first step.
    g_player.set_links(links);
    g_player.load(replay_file());
    // Only a replay that reached the checking state needs the game's files hashed; manifest_poll
    // then follows that build.
    if (g_player.state() == kReplayPlayChecking) manifest_build_start();
    // The outcome of load is not part of this answer; it shows in the player's state and message,
    // which replay_status_get passes on.
    return 1;
}

// The recorder gets its links here, just before its first pump, so a playback run never connects
// it.
void replay_pump() {
    if (playing()) {
        g_player.pump();
        return;
    }
    connect_recorder();
    replay_recorder().pump();
}

// Pairs with replay_record_tick: this runs before the tick and that one after it, and both must
// reach the same half.
void replay_frame() {
    if (playing())
        g_player.tick_hook();
    else
        replay_recorder().tick_hook();
}

void replay_record_tick() {
    if (playing())
        g_player.tick_end();
    else
        replay_recorder().frame_end();
}

int replay_pad_hook(online::LockstepPad pads[2]) {
    return playing() ? (g_player.pad_hook(pads) ? 1 : 0) : (replay_recorder().pad_hook(pads) ? 1 : 0);
}

// Goes to the recorder in either mode; there is no choice by playing() here.
void replay_capture_pads(const online::LockstepPad pads[2]) { replay_recorder().capture_pads(pads); }
int replay_active() { return replay_recorder().active() ? 1 : 0; }
int replay_ended() { return g_player.quit_requested() ? 1 : 0; }
// Stays 0 until a quit is requested, whatever code the player already holds.
int replay_exit_code() { return g_player.quit_requested() ? g_player.exit_code() : 0; }

// The recorder is stopped and the player released in both modes; the fast forward setting is
// touched only in a playback.
void replay_shutdown() {
    replay_recorder().stop("the program was closed");
    g_player.release();
    if (playing()) ff_force(-1);
}

// Ends the run through the player even when nothing is being played back, because replay_ended
// asks only the player.
void replay_watch(const char* path) {
    relaunch_set_replay_path(path);
    relaunch_request(kRelaunchReplay);
    g_player.request_quit();
    std::printf("[replay] watching %s: the program starts again\n", path);
}

void replay_back_to_game() {
    relaunch_request(kRelaunchGame);
    g_player.request_quit();
}

void replay_status_round(int32_t last_round_started, ReplayStatus* out) {
    // The fallback values are written first, so the early return without a session still leaves
    // all three fields defined.
    out->round = last_round_started;
    out->round_is_next = out->series_over = false;
    VersusStatus core{};
    versus_get_status(&core);
    if (core.session == nullptr) return;
    // The versus core's own round, which the cover and the card beside the banner show.
    out->round = core.round;
    // Queued and between rounds both mean that the round number is the one to come; in any other
    // state it is not marked as next.
    out->round_is_next = core.state == static_cast<uint8_t>(VersusState::Queued) ||
                         core.state == static_cast<uint8_t>(VersusState::BetweenRounds);
    out->series_over = core.state == static_cast<uint8_t>(VersusState::Over);
}

void replay_status_get(ReplayStatus* out) {
    *out = ReplayStatus{};
    const ReplayRecorder& r = replay_recorder();
    if (playing()) {
        const ReplayData& d = g_player.data();
        out->kind = g_player.state();
        out->path = g_player.path();
        out->player1 = d.player1;
        out->player2 = d.player2;
        // An empty build text means no replay header was read, so the date stays empty instead of
        // showing a default start time.
        if (!d.build.empty()) out->date = replay_minute_text(d.start_time);
        out->message = g_player.message();
        out->message_lines = g_player.refusal_lines();
        out->message_paths = g_player.refusal_paths();
        out->ok = g_player.ok();
        out->tick = g_player.tick();
        out->total_ticks = d.input_end_tick;
        out->hash_checks_equal = g_player.hash_checks_equal();
        out->rounds_equal = g_player.rounds_equal();
        out->round_results = static_cast<int32_t>(d.round_results);
        replay_status_round(g_player.round(), out);
        return;
    }
    // Set before the return below, so a recording that never got a file can still say why.
    out->write_error = r.write_error();
    if (r.mode() != kReplayModeRecording || r.path().empty()) return;
    out->kind = r.is_open() ? kReplayStatusRecording : kReplayStatusRecorded;
    out->path = r.path();
    out->desync_report_path = r.desync_report_path();
    out->saved = r.saved();
    out->player1 = r.name(0);
    out->player2 = r.name(1);
    out->date = replay_minute_text(r.start_time());
    out->tick = r.tick();
}
