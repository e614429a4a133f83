#pragma once
// Replay playback: checks that a replay was recorded by this build and by the
// same game, then feeds its recorded pads into the game tick by tick, applies its
// stages, forfeits and round starts at their ticks, compares every hash check
// and round result, and ends with a verdict: the same play, or where it first
// differed.
//
// Threads: main thread only; the manifest build is only polled.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "port/src/lockstep/lockstep.h"
#include "port/src/mods/manifest.h"
#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/system/text_wrap.h"

enum ReplayPlayState : int32_t {
    kReplayPlayNone = 0,
    kReplayPlayChecking = 3,
    kReplayPlayStarting = 4,
    kReplayPlayPlaying = 5,
    kReplayPlayVerdict = 6,
    kReplayPlayRefused = 7,
};

enum ReplayHookChange : int32_t { kReplayHookNone = 0, kReplayHookAlwaysOne = 1, kReplayHookRestore = 2 };

constexpr uint32_t kReplayBattleShotTicks = 600;
constexpr int32_t kReplayExitOk = 0;
constexpr int32_t kReplayExitRefused = 2;
constexpr int32_t kReplayExitDiffers = 4;
constexpr uint32_t kReplayRefusedFinishFrames = 30;
constexpr uint32_t kReplayVerdictFinishFrames = 20;

// What playback reads of and does to its neighbours; a missing link does nothing.
struct ReplayPlayerLinks {
    std::function<void(ReplayGameInfo*)> game;
    std::function<uint32_t()> frame_counter;
    // The manifest build: kManifestRunning, kManifestDone with the manifest (and the sentence naming a
    // file the build could not take, or none), or kManifestFailed with a sentence.
    std::function<int(const GameManifest** manifest, std::string* error)> manifest_poll;
    std::function<bool()> versus_ready;  // between rounds, with the root quiet
    std::function<bool()> start_next_round;
    std::function<void(const ReplayEvent&)> apply_stage;
    // A forfeit, with whether the recorder's session forfeited the round as if before its
    // verdict (the leaving side never reached it), even where this playback has reached it.
    std::function<void(uint8_t player, uint8_t reason, bool before_verdict)> forfeit;
    // At the recording's end: a recorder who closed its program once the running round was
    // decided scored that round there (versus_close_decided_round); the playback does the same.
    // Given the recorder's own side (0 host, 1 guest).
    std::function<void(int side)> close_decided_round;
    // A lockstep end that gave nobody the win called the running round off live, or scored it
    // when its verdict had decided it; the same here.
    // Given whether the recording holds the running round's result (then it was scored live).
    std::function<void(bool result_recorded)> call_off_round;
    std::function<void(const char* name)> screenshot;
    // The running round when its battle's verdict has decided it, else 0: a recording that
    // stops there (its program was killed) says the round was decided, as its card showed.
    std::function<int32_t()> decided_round;
    // The battle's skip-results hook: its answer, or -1 without one; and replacing it
    // (kReplayHookNone, kReplayHookAlwaysOne) or putting the saved one back (kReplayHookRestore).
    std::function<int32_t()> results_hook;
    std::function<void(int32_t)> set_results_hook;
    // Whether the hook in the slot is the one playback installed (or none): only then is
    // the saved one put back. Without this link it is taken for playback's own.
    std::function<bool()> results_hook_is_ours;
    std::function<void()> started;  // tick 0 is about to play
    std::function<void()> verdict;  // the verdict was given
    std::function<void()> open_menu;  // on the versus tab, where the refusal or the verdict shows
    std::function<void()> close_menu;
};

class ReplayPlayer {
public:
    ReplayPlayer() = default;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;
    ~ReplayPlayer() { release(); }

    void set_links(ReplayPlayerLinks links) { links_ = std::move(links); }
    void set_quit_at_end(bool quit) { quit_at_end_ = quit; }
    void set_start_frame(uint32_t frame) { start_frame_ = frame; }
    void set_shots(bool shots) { shots_ = shots; }

    // Locks the cheats, then reads and checks the file; afterwards the state is checking or refused.
    void load(const std::string& path);
    // Gives the cheats back (at program end).
    void release();
    void pump();
    void tick_hook();
    // Replaces both pads with the recorded ones (zeros outside the recording); always true.
    bool pad_hook(online::LockstepPad pads[2]);
    void tick_end();
    void check_round_result(int32_t round, const uint8_t result[12], uint64_t round_hash);

    int32_t state() const { return state_; }
    const std::string& message() const { return message_; }
    // The lines under a refusal that name what differs, each whole (a mod's files).
    const std::vector<std::string>& refusal_lines() const { return refusal_lines_; }
    // Where each of those lines names a file ({0, 0} when it names none), so that a
    // path breaks only between its folders.
    const std::vector<TextSpan>& refusal_paths() const { return refusal_paths_; }
    bool ok() const { return ok_; }
    uint32_t tick() const { return tick_; }
    int32_t hash_checks_equal() const { return hashes_equal_; }
    int32_t rounds_equal() const { return rounds_equal_; }
    int32_t round() const { return round_; }
    const ReplayData& data() const { return data_; }
    const std::string& path() const { return path_; }
    bool quit_requested() const { return quit_; }
    void request_quit() { quit_ = true; }
    int32_t exit_code() const { return exit_code_; }

private:
    void refuse(const std::string& text, std::vector<std::string> lines = {}, std::vector<TextSpan> paths = {});
    void check_game();
    void events_pump();
    void events_tick();
    void verdict();
    void results_hook_step(const ReplayGameInfo& game);
    void battle_screenshot(const ReplayGameInfo& game);
    void finish_after(uint32_t frames);
    uint32_t frame() const { return links_.frame_counter ? links_.frame_counter() : 0; }

    ReplayPlayerLinks links_;
    std::string path_;
    bool quit_at_end_ = false, shots_ = false;
    uint32_t start_frame_ = 0;
    ReplayData data_;
    uint32_t end_tick_ = 0;  // the tick at which the verdict comes
    int32_t state_ = kReplayPlayNone;
    std::string message_;
    std::vector<std::string> refusal_lines_;
    std::vector<TextSpan> refusal_paths_;
    bool ok_ = false;
    uint32_t tick_ = 0;
    size_t next_run_ = 0, next_hash_ = 0, next_event_ = 0, next_result_ = 0;
    int32_t hashes_equal_ = 0, rounds_equal_ = 0, round_ = 0;
    bool hash_differs_ = false;
    ReplayHashCheck recorded_{};
    ReplayGameInfo played_{};
    bool result_differs_ = false;
    bool closing_at_end_ = false;  // the round is being closed at the recording's end
    std::string result_text_;
    size_t next_hook_ = 0;
    bool hook_seen_ = false, hook_replaced_ = false;
    bool battle_shot_taken_ = false, battle_seen_ = false;
    uint32_t first_battle_tick_ = 0;
    uint32_t finish_frame_ = 0;
    bool quit_ = false;
    int32_t exit_code_ = 0;
    bool cheat_lock_held_ = false;
};
