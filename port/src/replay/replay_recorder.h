#pragma once
// The replay recorder: writes one replay file for the online versus session of a
// program run (its description, game check, stages, both players' pads tick by
// tick, hash checks every 30 ticks, round starts and results, forfeits, the
// lockstep's end, desyncs and the series result), and the desync report beside
// it. The file is written under its own name from its first byte and flushed
// after every event, so a program that crashes or is killed leaves a replay that
// is listed, pruned and played as far as it goes.
//
// Threads: main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/file_io.h"
#include "port/src/lockstep/lockstep.h"
#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_names.h"
#include "port/src/system/text_wrap.h"
#include "port/src/versus/versus_model.h"

constexpr uint32_t kReplayHashEveryTicks = 30;
constexpr int32_t kReplayHashRing = 16;
constexpr int32_t kReplayStageQueue = 8;
constexpr uint32_t kReplayMaxRunTicks = 65535;
constexpr size_t kReplayManifestMax = 65536;
constexpr size_t kReplaySessionTextMax = 2048;
constexpr size_t kReplayTeamTextMax = 199;
constexpr int32_t kReplayNumberedNamesMax = 99;
constexpr int32_t kReplayBattleScene = 3;
constexpr const char* kReplayBuild = "v0.1.0";

enum ReplayMode : int32_t { kReplayModeNone = 0, kReplayModeRecording = 1, kReplayModePlaying = 2 };

// The versus core's states as the recorder reads them.
enum ReplayVersusState : uint8_t {
    kReplayVersusNone = 0,
    kReplayVersusBetweenRounds = 2,
    kReplayVersusRoundStarting = 3,
    kReplayVersusRoundRunning = 4,
    kReplayVersusOver = 5,
};

struct ReplayHashSlot {
    uint32_t tick;
    uint64_t state_hash, logic_hash;
    uint32_t sbl_rand_state, rand_state;
    int32_t scene;
    uint8_t lockstep_running;
};

// What the recorder reads of its neighbours; a missing link reads as nothing there.
struct ReplayLockstepInfo {
    int32_t input_delay = 0;
    uint32_t next_tick = 0;
    uint8_t end_reason = 0;
    std::string end_text;
};
struct ReplayVersusInfo {
    uint8_t state = kReplayVersusNone;
    int32_t round = 0;
    bool has_series = false;
    ReplaySeriesHeader series{0, 255, 255, {0, 0}};
    uint8_t forfeit_reason = 0;
    // The running round has reached its verdict: its result is decided.
    bool decided = false;
    // The running round was called off for nobody; its battle, left to end, decides nothing.
    bool called_off = false;
    // A player who left once the last round's result was decided (255 none), and why.
    uint8_t left_player = 255;
    uint8_t left_reason = 0;
    const VersusSession* session = nullptr;
    bool results_hook_set = false;
    uint8_t results_hook_answer = 0;
};
struct ReplayGameInfo {
    uint64_t state_hash = 0, logic_hash = 0;
    uint32_t sbl_rand_state = 0, rand_state = 0;
    int32_t scene = 0;  // the current scene byte read as a signed number
};
struct ReplayRecorderLinks {
    std::function<bool(ReplayLockstepInfo*)> lockstep;  // false while no lockstep runs
    std::function<void(ReplayVersusInfo*)> versus;
    std::function<void(ReplayGameInfo*)> game;
    std::function<uint32_t()> frame_counter;
    std::function<bool(const char* path)> lockstep_report;  // writes the lockstep's report there
    // malloc'd, or null; with_files adds the mods' file lines
    std::function<char*(bool with_files, size_t* length)> manifest_text;
    std::function<uint64_t()> now_seconds;  // since 1970
};

class ReplayRecorder {
public:
    ReplayRecorder() = default;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void set_links(ReplayRecorderLinks links) { links_ = std::move(links); }
    // The replays folder; empty means replay_dir().
    void set_folder(std::string folder) { folder_ = std::move(folder); }

    void arm(int32_t role);
    void stage(int32_t stage, bool whole, const VersusSession* session, const VersusTeam teams[2], uint8_t changed,
               uint32_t seed);
    void round_start(uint32_t lockstep_tick, int32_t round);
    // The first twelve bytes of the round's result: winner, reason, counts, arena, both scores.
    void round_result(int32_t round, const uint8_t result[12], uint64_t round_hash);
    // before_verdict: the session forfeited the running round as if its verdict had not been
    // reached (the leaving side never reached it), so the playback forfeits it the same way.
    void forfeit(uint8_t player, uint8_t reason, bool before_verdict = false);
    void desync(uint32_t tick, uint64_t this_hash, uint64_t other_hash);
    // false when a file was open and could not be written whole.
    bool stop(const char* reason);

    bool ready();
    void tick_hook();
    void pump();
    void frame_end();
    void capture_pads(const online::LockstepPad pads[2]);
    bool pad_hook(const online::LockstepPad pads[2]);
    bool active() const;

    // Saving moves the recording (open or written) into folder; 1, or 0 with a sentence
    // whose folder is marked, so that the page that shows it keeps its names whole.
    int move_to(const std::string& folder, PathText* error);

    int32_t mode() const { return mode_; }
    void set_playing() { mode_ = kReplayModePlaying; }
    bool is_open() const { return file_ != nullptr; }
    bool stopped() const { return stopped_; }
    bool saved() const { return saved_; }
    const std::string& path() const { return path_; }
    const std::string& desync_report_path() const { return desync_path_; }
    // Why this match's replay could not be written (empty while nothing failed).
    const std::string& write_error() const { return write_error_; }
    uint32_t tick() const { return tick_; }
    int32_t record_count() const { return records_; }
    uint64_t start_time() const { return start_time_; }
    const char* name(int p) const { return names_[p & 1]; }

    // The self test writes through these on a file of its own.
    bool open_for_test(const std::string& path);
    bool write_record(ReplayRecordType type, const ReplayBuffer& data);
    bool close_for_test();

private:
    void begin();
    void hash_snapshot(ReplayHashSlot* slot);
    void flush_pad_run();
    void flush();
    void write_series_over(const ReplayVersusInfo& v);
    void lockstep_end();
    void write_desync_report(uint32_t tick, uint64_t this_hash, uint64_t other_hash, const ReplayHashSlot* slot);
    uint32_t event_tick() const { return tick_ + (inside_tick_ ? 1u : 0u); }
    bool streaming() const { return mode_ == kReplayModeRecording && file_ && !stopped_; }
    // mode as for fopen; appending starts at the file's end.
    bool open_stream(const std::string& path, const char* mode);
    // Flushes and closes the file; false when a write, the flush or the close failed.
    bool close_stream();
    // A write failed (a full disk): the recording stops, and a file that holds
    // nothing to play is removed rather than listed as damaged.
    void give_up_writing();
    void after_failed_write(const std::string& error);
    std::string folder() const;

    ReplayRecorderLinks links_;
    std::string folder_;
    int32_t mode_ = kReplayModeNone;
    int32_t role_ = 0;
    std::string manifest_;
    bool has_manifest_ = false;
    char names_[2][kVersusNameBytes] = {};
    std::vector<ReplayBuffer> queue_;
    platform::io::Stream file_;
    bool write_failed_ = false;
    std::string write_error_;
    bool started_ = false, stopped_ = false, saved_ = false;
    std::string path_, desync_path_;
    uint64_t start_time_ = 0;
    uint32_t tick_ = 0;
    bool inside_tick_ = false;
    online::LockstepPad captured_[2]{}, previous_[2]{};
    bool captured_flag_ = false;
    uint32_t run_first_ = 0, run_count_ = 0;
    online::LockstepPad run_pads_[2]{};
    bool run_pending_ = false;
    ReplayHashSlot ring_[kReplayHashRing]{};
    bool results_hook_written_ = false;
    bool verdict_written_ = false;
    uint32_t last_core_state_ = 0xFFFFFFFFu;
    bool lockstep_end_written_ = false;
    int32_t records_ = 0;
};

// The program's one recorder, and the online layer's calls on it (the frame loop's
// are in session/replay_hooks.h).
ReplayRecorder& replay_recorder();
void replay_record_arm(int32_t role);
void replay_record_stop(const char* reason);
