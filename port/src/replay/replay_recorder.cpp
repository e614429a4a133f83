/*
 * Records one online match session into a replay file as a stream of tagged records, and writes a
 * text report when the two games diverge. arm() prepares the recorder, stage() queues setups, and
 * the first ready() that finds a running lockstep calls begin(), which opens the file and writes
 * the queue. From then on a tick runs from tick_hook() through a pad capture to frame_end(), which
 * files the tick's pads and advances tick_. The other events write a record stamped with a tick
 * and flush it. A write error is latched in write_failed_ and acted on at the next flush(), which
 * ends the recording for good, since started_ and stopped_ are not reset.
 */
#include "port/src/replay/replay_recorder.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_time.h>
#include <SDL3/SDL_timer.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/src/replay/replay_keeping.h"
#include "port/src/replay/replay_options.h"
#include "port/src/versus/versus_text.h"

namespace {

// The kind byte tells a reader which layout follows in a Stage record. Both layouts go on with the
// seed and one more byte, then either up to two short team texts or one session text with a 16-bit
// length. The values are stored in replay files, so renumbering them would make existing files
// read wrongly.
constexpr uint8_t kStageKindTeams = 0;
constexpr uint8_t kStageKindWholeSession = 1;
constexpr uint16_t kDescriptionValue = 2;
constexpr size_t kReportPieceBytes = 511;

// Local time, as the last argument asks SDL to convert. The text becomes part of the file name, so
// the time is split by hyphens: Windows does not accept a colon there. A time SDL cannot convert
// gives a zero date of the same shape, so a file name can still be built.
std::string date_text(uint64_t seconds) {
    SDL_DateTime dt{};
    if (!SDL_TimeToDateTime(static_cast<SDL_Time>(seconds) * SDL_NS_PER_SECOND, &dt, true)) return "0000-00-00 00-00-00";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute,
                  dt.second);
    return text;
}

uint64_t seconds_now() {
    SDL_Time now = 0;
    return SDL_GetCurrentTime(&now) ? static_cast<uint64_t>(now / SDL_NS_PER_SECOND) : 0;
}

// True for a folder as well as a file, since only the presence of the path is asked.
bool exists(const std::string& path) { return SDL_GetPathInfo(path.c_str(), nullptr); }

// Splits at forward slashes only, which is enough for paths built here as folder + "/" + name:
// "a/b" gives "b", and a path without a slash comes back whole.
std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ReplayRecorder::folder() const { return folder_.empty() ? replay_dir() : folder_; }

// A program that is playing a replay is left in that mode. The role and the manifest are only read
// into members here and reach the file in begin(), so arming again after the file has begun does
// not change what it says. A role other than 1 counts as 0, the host.
void ReplayRecorder::arm(int32_t role) {
    if (mode_ == kReplayModePlaying) return;
    mode_ = kReplayModeRecording;
    role_ = role == 1 ? 1 : 0;
    manifest_.clear();
    has_manifest_ = false;
    if (!links_.manifest_text) return;
    // With the mods' file lines while a record holds them, so that a playback refused
    // for a changed mod names its files; without them the digests still check them.
    size_t length = 0;
    char* text = links_.manifest_text(true, &length);
    // A null text and one of 65536 bytes or more both lead to a second try without the file lines.
    // The reason and the first length are kept before the text is freed, because the second call
    // overwrites length and the message needs the earlier number.
    if (!text || length >= kReplayManifestMax) {
        const bool too_long = text != nullptr;
        const size_t with_files = length;
        std::free(text);
        text = links_.manifest_text(false, &length);
        if (text && length < kReplayManifestMax && too_long)
            std::printf("[replay] this game's check is kept without the mods' file lines (%zu bytes with them): a "
                        "playback with a changed mod names the mod, not its files\n",
                        with_files);
    }
    if (text && length < kReplayManifestMax) {
        manifest_.assign(text, length);
        has_manifest_ = true;
    } else if (text) {
        std::printf("[replay] this game's check (%zu bytes) is longer than a replay holds: the replay of this match "
                    "cannot be played back\n",
                    length);
    } else {
        std::printf("[replay] this game's check could not be written out: the replay of this match cannot be played "
                    "back\n");
    }
    // The link hands over malloc'd memory, so it is released here once manifest_ holds its own
    // copy; free accepts the null of a failed call.
    std::free(text);
}

bool ReplayRecorder::open_stream(const std::string& path, const char* mode) {
    file_ = platform::io::open_file(platform::io::utf8_to_path(path), mode);
    write_failed_ = false;
    return file_ != nullptr;
}

// With no open file there is nothing to lose, so the answer is true. The flush result is taken
// before the close, and the close happens even if the flush failed. release() gives up ownership
// first, so that the smart pointer does not close the same stream again.
bool ReplayRecorder::close_stream() {
    if (!file_) return true;
    const bool flushed = SDL_FlushIO(file_.get());
    const bool closed = SDL_CloseIO(file_.release());
    return !write_failed_ && flushed && closed;
}

// The record is framed in memory and handed to the stream in one write, and it is counted only
// once that succeeded. A failed write sets write_failed_ but does not stop the recording by
// itself: that waits for the next flush(). The mode is not checked here, which is what lets the
// self test write records without arming.
bool ReplayRecorder::write_record(ReplayRecordType type, const ReplayBuffer& data) {
    if (!file_) return false;
    ReplayBuffer framed;
    if (!framed.put_record(type, data.bytes().data(), data.bytes().size())) return false;
    if (!platform::io::write_exact(file_.get(), framed.bytes().data(), framed.bytes().size())) {
        write_failed_ = true;
        return false;
    }
    ++records_;
    return true;
}

// This is where a latched write error takes effect. Afterwards file_ may be null, so a caller that
// goes on must either check it or rely on write_record() refusing without a file.
void ReplayRecorder::flush() {
    if (file_ && !SDL_FlushIO(file_.get())) write_failed_ = true;
    if (write_failed_ && streaming()) give_up_writing();
}

void ReplayRecorder::give_up_writing() {
    // Copied before the close, because SDL_CloseIO may replace the error text. The close in turn
    // comes before after_failed_write(), which reads the file back and may delete it.
    const std::string why = SDL_GetError();
    SDL_CloseIO(file_.release());
    stopped_ = true;
    after_failed_write(why);
}

void ReplayRecorder::after_failed_write(const std::string& error) {
    // The system's reason ("No space left on device"), without the stream's words before it.
    const size_t colon = error.rfind(": ");
    const std::string why = colon == std::string::npos ? error : error.substr(colon + 2);
    // Kept only with something to play: its game check and at least one tick.
    ReplayData d;
    std::string unreadable;
    // The file is read back from disk instead of trusting the counters, since records counted as
    // written may not have reached it. If it is removed, path_ is emptied too, and move_to() then
    // answers that there is no replay.
    const bool kept = replay_read_file(path_.c_str(), &d, unreadable) != 0 && !d.game_check.empty() &&
                      d.input_end_tick > 0;
    std::printf("[replay] the replay %s could not be written (%s): %s\n", path_.c_str(), why.c_str(),
                kept ? "it is kept as far as it goes" : "it holds nothing to play and is removed");
    if (kept) {
        write_error_ = "This match's replay could not be written to its end (" + why + "); it is kept up to tick " +
                       std::to_string(d.input_end_tick) + ".";
    } else {
        SDL_RemovePath(path_.c_str());
        path_.clear();
        write_error_ = "This match's replay could not be written (" + why + "), so there is none.";
    }
}

// Doubles as the lazy start: the call that first sees a running lockstep opens the file. started_
// is set whether or not begin() succeeds, so a failed start is not tried again on each tick, and
// this then answers false.
bool ReplayRecorder::ready() {
    if (mode_ != kReplayModeRecording || stopped_) return false;
    if (!started_ && links_.lockstep && links_.lockstep(nullptr)) begin();
    return file_ != nullptr;
}

void ReplayRecorder::begin() {
    // Set before anything that can fail, so that there is one attempt per program run and stage()
    // stops queueing after it.
    started_ = true;
    const std::string dir = folder();
    if (!platform::io::create_directories(platform::io::utf8_to_path(dir))) {
        std::printf("[replay] the folder %s could not be made: no replay of this session\n", dir.c_str());
        return;
    }
    start_time_ = links_.now_seconds ? links_.now_seconds() : seconds_now();
    const std::string date = date_text(start_time_);
    char safe[2][64];
    for (int p = 0; p < 2; ++p) replay_safe_name(safe[p], sizeof safe[p], names_[p]);
    // Whole: a name cut short in a deep replays folder would be another file.
    const std::string stem = dir + "/" + date + " " + safe[0] + " vs " + safe[1];
    std::string path = stem + kReplayExtension;
    // Created only where no file is: a second recording begun in the same second for
    // the same players (a host and a guest sharing a folder) takes the next number.
    for (int n = 2;; ++n) {
        if (!exists(path)) {
            // The x in the mode makes the open fail if the file appeared since the check above. A
            // failed open with the path now present means another recorder took the name, so the
            // next number is tried; a failed open with the path still absent is a real error and
            // ends the loop. The names tried run from the plain one through " (2)" to " (99)".
            if (open_stream(path, "wbx") || !exists(path)) break;
        }
        if (n > kReplayNumberedNamesMax) break;  // better no replay than one written over another
        path = stem + " (" + std::to_string(n) + ")" + kReplayExtension;
    }
    if (!file_) {
        std::printf("[replay] %s could not be written: no replay of this session\n", path.c_str());
        return;
    }
    path_ = path;
    ReplayBuffer header;
    header.put_header();
    // The header is not a record, so it bypasses write_record() and is not counted in records_. A
    // failure is latched like any other and handled by the flush() below.
    if (!platform::io::write_exact(file_.get(), header.bytes().data(), header.bytes().size())) write_failed_ = true;

    ReplayLockstepInfo lockstep;
    if (links_.lockstep) links_.lockstep(&lockstep);
    ReplayBuffer d;
    d.put_u8(static_cast<uint8_t>(role_));
    d.put_u8(static_cast<uint8_t>(lockstep.input_delay));
    d.put_u16(kDescriptionValue);
    const uint32_t boot_frame = links_.frame_counter ? links_.frame_counter() : 0;
    d.put_u32(boot_frame);
    d.put_u64(start_time_);
    d.put_text8(kReplayBuild);
    d.put_text8(names_[0]);
    d.put_text8(names_[1]);
    write_record(ReplayRecordType::Description, d);
    if (has_manifest_) {
        ReplayBuffer g;
        g.put_bytes(manifest_.data(), manifest_.size());
        write_record(ReplayRecordType::GameCheck, g);
    }
    // The queued stages follow the description and the game check in the order they arrived. Their
    // ticks were stamped when they were queued.
    for (const ReplayBuffer& s : queue_) write_record(ReplayRecordType::Stage, s);
    queue_.clear();
    flush();
    // The flush may have given up on a full disk, in which case the file is closed and there is no
    // tick state to set up.
    if (!file_) return;
    tick_ = 0;
    captured_flag_ = false;
    previous_[0] = previous_[1] = online::LockstepPad{};
    run_pending_ = false;
    lockstep_end_written_ = false;
    // Matches no versus state, so a series that is already over at the first tick still counts as
    // a change and gets its record.
    last_core_state_ = 0xFFFFFFFFu;
    std::printf("[replay] recording %s (from lockstep tick 0, boot frame %u)\n", path_.c_str(), boot_frame);
    replay_prune(dir, path_);
}

// Stores the setup of a stage either as a whole session or as the teams that changed. Before the
// file exists the records are queued; once a start has been tried without success they are
// dropped.
void ReplayRecorder::stage(int32_t stage, bool whole, const VersusSession* session, const VersusTeam teams[2],
                           uint8_t changed, uint32_t seed) {
    if (mode_ != kReplayModeRecording || stopped_) return;
    ReplayBuffer d;
    d.put_u32(event_tick());
    d.put_u16(static_cast<uint16_t>(stage));
    const bool whole_session = whole && session;
    if (whole_session) {
        // Both players play from the recorded pads in playback.
        VersusSession copy = *session;
        for (VersusPlayer& p : copy.player) {
            p.hide_menu = 0;
            if (p.controller == static_cast<uint8_t>(VersusController::Remote))
                p.controller = static_cast<uint8_t>(VersusController::Human);
        }
        // The names have to be in place before ready() below, because that call may run begin(),
        // which puts them into the file name and the description.
        for (int p = 0; p < 2; ++p) std::snprintf(names_[p], sizeof names_[p], "%s", session->player[p].name);
        char text[kReplaySessionTextMax];
        const int length = versus_session_format(&copy, text, sizeof text);
        if (length < 0) {
            std::printf("[replay] stage %d: the session record could not be written; no replay of this session\n", stage);
            stop("the session record could not be written");
            // stop() marks the recorder stopped only if it had started. Setting it here as well
            // keeps a later tick from beginning a file that lacks its session.
            stopped_ = true;
            return;
        }
        d.put_u8(kStageKindWholeSession);
        d.put_u32(seed);
        d.put_u8(0);
        d.put_u16(static_cast<uint16_t>(length));
        d.put_bytes(text, static_cast<size_t>(length));
    } else {
        d.put_u8(kStageKindTeams);
        d.put_u32(seed);
        d.put_u8(changed & 3);
        for (int p = 0; p < 2; ++p) {
            // Bit p of changed stands for side p: with changed 2, side 0 is skipped and one text,
            // that of side 1, follows the byte. A reader needs the byte to know whose text it has.
            if (!(changed & (1u << p)) || !teams) continue;
            char text[kReplayTeamTextMax + 1];
            const int length = versus_team_format(&teams[p], text, sizeof text);
            d.put_text8(length < 0 ? std::string() : std::string(text, static_cast<size_t>(length)));
        }
    }
    // If this call begins the file, begin() writes the queue first, so this record still comes
    // after the earlier stages.
    if (ready()) {
        write_record(ReplayRecordType::Stage, d);
        flush();
    } else if (!started_) {
        // A whole session replaces everything queued before it, so it also finds room. Team
        // changes beyond the eight the queue holds are dropped.
        if (whole_session) queue_.clear();
        if (!whole_session && static_cast<int32_t>(queue_.size()) >= kReplayStageQueue) return;
        queue_.push_back(std::move(d));
    }
}

// Writes equal pads over consecutive ticks as one record of first tick, count and both pads. The
// count is stored in 16 bits, which is why frame_end() ends a run at 65535 ticks. The stream is
// not flushed here; callers that need the pads on disk follow with flush().
void ReplayRecorder::flush_pad_run() {
    if (!run_pending_ || run_count_ == 0) return;
    ReplayBuffer d;
    d.put_u32(run_first_);
    d.put_u16(static_cast<uint16_t>(run_count_));
    d.put_pad(run_pads_[0]);
    d.put_pad(run_pads_[1]);
    write_record(ReplayRecordType::PadRun, d);
    run_pending_ = false;
}

// Without a game link the hashes stay zero, and desync() takes a slot with both hashes zero as
// empty.
void ReplayRecorder::hash_snapshot(ReplayHashSlot* slot) {
    ReplayGameInfo game;
    if (links_.game) links_.game(&game);
    slot->tick = tick_;
    slot->state_hash = game.state_hash;
    slot->logic_hash = game.logic_hash;
    slot->sbl_rand_state = game.sbl_rand_state;
    slot->rand_state = game.rand_state;
    slot->scene = game.scene;
    slot->lockstep_running = links_.lockstep && links_.lockstep(nullptr) ? 1 : 0;
}

void ReplayRecorder::write_series_over(const ReplayVersusInfo& v) {
    ReplayBuffer d;
    d.put_u32(tick_);
    const ReplaySeriesHeader none{0, 255, 255, {0, 0}};
    const ReplaySeriesHeader& s = v.has_series ? v.series : none;
    // The struct goes into the file byte for byte, so its layout is part of the file format and a
    // changed member changes what readers find.
    d.put_bytes(&s, sizeof s);
    d.put_u8(v.forfeit_reason);
    d.put_text8(replay_series_text(v.session, v.has_series ? &v.series : nullptr, v.forfeit_reason, v.left_player,
                                   v.left_reason));
    write_record(ReplayRecordType::SeriesOver, d);
    flush();
}

// Closes the current tick. The pads are filed first, then the hash check, the verdict, the results
// hook and the series end, and tick_ advances last so that these records carry the tick being
// closed.
void ReplayRecorder::frame_end() {
    if (mode_ == kReplayModeRecording && streaming()) {
        ReplayLockstepInfo lockstep;
        if (links_.lockstep && links_.lockstep(&lockstep) && lockstep.next_tick != tick_)
            std::printf("[replay] note: the replay's tick %u is not the lockstep's %u\n", tick_, lockstep.next_tick);
        // A tick in which no pads were captured repeats those of the tick before, so the recorded
        // ticks have no gaps.
        const online::LockstepPad* pads = captured_flag_ ? captured_ : previous_;
        if (run_pending_ && pads[0] == run_pads_[0] && pads[1] == run_pads_[1] && run_count_ < kReplayMaxRunTicks) {
            ++run_count_;
        } else {
            flush_pad_run();
            run_first_ = tick_;
            run_count_ = 1;
            run_pads_[0] = pads[0];
            run_pads_[1] = pads[1];
            run_pending_ = true;
        }
        previous_[0] = pads[0];
        previous_[1] = pads[1];
        captured_flag_ = false;

        // Checks fall on ticks 29, 59, 89 and so on. Tick 29 goes to slot 0 and tick 59 to slot 1;
        // tick 509 is back at slot 0, so the ring reaches over the last 16 checks, or 480 ticks.
        if ((tick_ + 1) % kReplayHashEveryTicks == 0) {
            ReplayHashSlot& slot = ring_[(tick_ / kReplayHashEveryTicks) % kReplayHashRing];
            hash_snapshot(&slot);
            // The pads that led to the hash go before it. This also cuts the run: pads held from
            // tick 0 give a run of 30 ticks here and a new one from tick 30, so a killed program
            // loses less than 30 ticks of pads.
            flush_pad_run();
            ReplayBuffer d;
            d.put_u32(slot.tick);
            d.put_u64(slot.state_hash);
            d.put_u64(slot.logic_hash);
            d.put_u32(slot.sbl_rand_state);
            d.put_u32(slot.rand_state);
            d.put_u32(static_cast<uint32_t>(slot.scene));
            d.put_u8(slot.lockstep_running);
            write_record(ReplayRecordType::HashCheck, d);
            flush();
        }

        ReplayVersusInfo v;
        if (links_.versus) links_.versus(&v);
        // The pads up to a round's verdict are written there: a copy killed during the verdict,
        // the popups or the card leaves a replay that plays to the decided round.
        if (v.decided && !verdict_written_) {
            flush_pad_run();
            flush();
        }
        // Follows the flag both ways, so the next round, which starts undecided, gets its own
        // flush at its verdict.
        verdict_written_ = v.decided;
        ReplayGameInfo game;
        if (links_.game) links_.game(&game);
        if (game.scene == kReplayBattleScene) {
            // Once per stay in the battle scene: the mark is cleared on a tick in any other scene.
            // The second byte tells an unset hook from one that answers 0.
            if (!results_hook_written_) {
                ReplayBuffer d;
                d.put_u32(tick_);
                d.put_u16(static_cast<uint16_t>(v.round));
                d.put_u8(v.results_hook_set ? v.results_hook_answer : 0);
                d.put_u8(v.results_hook_set ? 1 : 0);
                write_record(ReplayRecordType::ResultsHook, d);
                flush();
                results_hook_written_ = true;
            }
        } else {
            results_hook_written_ = false;
        }
        if (v.state == kReplayVersusOver && last_core_state_ != kReplayVersusOver) write_series_over(v);
        last_core_state_ = v.state;
        ++tick_;
    }
    // Outside the condition, so the mark is also cleared when nothing is being recorded.
    inside_tick_ = false;
}

void ReplayRecorder::tick_hook() {
    if (mode_ != kReplayModeRecording) return;
    // Called for its side effect: the file may begin here, ahead of the tick's events. While
    // inside_tick_ is set, event_tick() gives tick_ + 1, the same number an event just after
    // frame_end() would get.
    ready();
    inside_tick_ = true;
}

// Takes pads already in side order. The first capture of a tick wins, whether it comes from here
// or from pad_hook(), and frame_end() opens the way for the next.
void ReplayRecorder::capture_pads(const online::LockstepPad pads[2]) {
    if (!ready() || captured_flag_) return;
    captured_[0] = pads[0];
    captured_[1] = pads[1];
    captured_flag_ = true;
}

// Takes local pads and puts them in side order. Unlike capture_pads() it does not begin a file,
// and its answer is false on each path.
bool ReplayRecorder::pad_hook(const online::LockstepPad pads[2]) {
    if (mode_ != kReplayModeRecording || !streaming() || captured_flag_) return false;
    // The guest plays side 1 with its local pad 0.
    captured_[0] = pads[role_ == 1 ? 1 : 0];
    captured_[1] = pads[role_ == 1 ? 0 : 1];
    captured_flag_ = true;
    return false;
}

bool ReplayRecorder::active() const {
    return mode_ == kReplayModePlaying || (mode_ == kReplayModeRecording && started_ && !stopped_);
}

void ReplayRecorder::round_start(uint32_t lockstep_tick, int32_t round) {
    if (!ready()) return;
    // A mismatch is only reported. The record uses the replay's own tick, because the pad runs are
    // numbered by it.
    if (lockstep_tick != tick_)
        std::printf("[replay] note: round %d starts on lockstep tick %u, the replay is at tick %u\n", round,
                    lockstep_tick, tick_);
    ReplayBuffer d;
    d.put_u32(tick_);
    d.put_u16(static_cast<uint16_t>(round));
    write_record(ReplayRecordType::RoundStart, d);
    flush();
}

void ReplayRecorder::round_result(int32_t round, const uint8_t result[12], uint64_t round_hash) {
    if (!streaming()) return;
    // The pads that led to the result go first: a file cut after it still plays to it.
    flush_pad_run();
    ReplayBuffer d;
    d.put_u32(tick_);
    d.put_u16(static_cast<uint16_t>(round));
    d.put_bytes(result, 12);
    d.put_u64(round_hash);
    write_record(ReplayRecordType::RoundResult, d);
    flush();
}

void ReplayRecorder::forfeit(uint8_t player, uint8_t reason, bool before_verdict) {
    if (!streaming()) return;
    // The pads up to the leave go first: a file cut after it (its program killed before the
    // next hash check wrote them) still plays to the leave, and scores the round by it.
    flush_pad_run();
    ReplayBuffer d;
    d.put_u32(event_tick());
    d.put_u8(player);
    d.put_u8(reason);
    d.put_u8(before_verdict ? 1 : 0);
    write_record(ReplayRecordType::Forfeit, d);
    flush();
}

// Polled from pump() and does nothing while the lockstep runs. The end is recorded once, but the
// recording goes on while a round is starting or running, so a battle that outlives the connection
// is still recorded; a later pump then stops it.
void ReplayRecorder::lockstep_end() {
    if (!streaming() || (links_.lockstep && links_.lockstep(nullptr))) return;
    if (!lockstep_end_written_) {
        lockstep_end_written_ = true;
        ReplayLockstepInfo info;
        if (links_.lockstep) links_.lockstep(&info);
        flush_pad_run();
        ReplayBuffer d;
        d.put_u32(tick_);
        d.put_u8(info.end_reason);
        d.put_text8(info.end_text);
        write_record(ReplayRecordType::LockstepEnd, d);
        flush();
        std::printf("[replay] the lockstep ended at tick %u (%s)\n", tick_, info.end_text.c_str());
    }
    ReplayVersusInfo v;
    if (links_.versus) links_.versus(&v);
    if (v.state != kReplayVersusRoundStarting && v.state != kReplayVersusRoundRunning) stop("the lockstep ended");
}

void ReplayRecorder::pump() {
    if (mode_ == kReplayModeRecording) lockstep_end();
}

// Finishes the file with its last pads, a series result not yet written and an End record. A
// recorder that is not recording or has already stopped answers true, and so does one with no open
// file.
bool ReplayRecorder::stop(const char* reason) {
    if (mode_ != kReplayModeRecording || stopped_) return true;
    if (!reason) reason = "the session ended";
    bool ok = true;
    if (file_) {
        flush_pad_run();
        // A series ended in the pump that stops the recording (a leave between rounds) is
        // not seen by a later tick's end: its record is written here.
        ReplayVersusInfo v;
        if (links_.versus) links_.versus(&v);
        if (v.state == kReplayVersusOver && last_core_state_ != kReplayVersusOver) {
            write_series_over(v);
            // Marks the result as written, so that it is not written a second time.
            last_core_state_ = v.state;
        } else if (v.called_off && last_core_state_ != kReplayVersusOver) {
            // A round called off ends the series for nobody, whether or not its battle has
            // ended before this copy stops: both sides' replays say so alike.
            v.has_series = true;
            // Changes the local copy only; the versus core keeps its own state.
            v.series.state = kReplaySeriesEnded;
            write_series_over(v);
            last_core_state_ = kReplayVersusOver;
        }
        ReplayBuffer d;
        d.put_u32(tick_);
        d.put_text8(reason);
        write_record(ReplayRecordType::End, d);
        const bool written = close_stream();
        // A file taken away while it was written has kept nothing.
        const bool there = exists(path_);
        ok = written && there;
        if (ok) {
            std::printf("[replay] replay written: %s (%u ticks, %d records; %s)\n", path_.c_str(), tick_, records_,
                        reason);
        } else if (there) {
            after_failed_write(SDL_GetError());
        } else {
            std::printf("[replay] the replay %s could not be written: the file is no longer there\n", path_.c_str());
            write_error_ = "This match's replay could not be written: its file is no longer there.";
        }
    }
    // Stopping before the file has begun leaves the recorder armed, so a lockstep that runs later
    // can still start the recording.
    if (started_) stopped_ = true;
    return ok;
}

void ReplayRecorder::desync(uint32_t tick, uint64_t this_hash, uint64_t other_hash) {
    if (!streaming()) return;
    const ReplayHashSlot* slot = nullptr;
    const ReplayHashSlot& candidate = ring_[(tick / kReplayHashEveryTicks) % kReplayHashRing];
    // The tick must match exactly, as a slot is reused every 480 ticks: tick 59 finds slot 1 if
    // that still holds 59, while tick 60 maps to slot 2 and finds no match. Without a match the
    // report leaves out this side's parts.
    if (candidate.tick == tick && (candidate.state_hash || candidate.logic_hash)) slot = &candidate;
    if (this_hash == 0 && slot) this_hash = slot->state_hash;
    // Needed before the record below, which stores the report's file name without its folder, so
    // the reference does not depend on where the pair lies.
    desync_path_ = replay_desync_path(path_);
    flush_pad_run();
    ReplayBuffer d;
    d.put_u32(tick);
    d.put_u64(this_hash);
    d.put_u64(other_hash);
    d.put_text8(file_name_of(desync_path_));
    write_record(ReplayRecordType::Desync, d);
    flush();
    write_desync_report(tick, this_hash, other_hash, slot);
}

void ReplayRecorder::write_desync_report(uint32_t tick, uint64_t this_hash, uint64_t other_hash,
                                         const ReplayHashSlot* slot) {
    // The lockstep writes its part to a file of its own beside the report. It is appended at the
    // end of the text and then deleted, even if it could not be read.
    const std::string side_file = desync_path_ + ".net";
    const bool side = links_.lockstep_report && links_.lockstep_report(side_file.c_str());
    std::string text = "Marrowgate Kingdom online versus: desync report\n";
    char line[400];
    std::snprintf(line, sizeof line, "replay: %s\n", file_name_of(path_).c_str());
    text += line;
    const int me = role_ == 1 ? 1 : 0;
    std::snprintf(line, sizeof line, "build %s; this side: %s (%s), the other: %s\n\n", kReplayBuild, names_[me],
                  me ? "guest" : "host", names_[me ^ 1]);
    text += line;
    std::snprintf(line, sizeof line, "The games went out of step at tick %u.\n", tick);
    text += line;
    // A zero from the other side means that it sent no hash, so the text gives this side's alone.
    if (other_hash)
        std::snprintf(line, sizeof line, "this side's state hash  %016" PRIX64 "\nthe other side's        %016" PRIX64 "\n",
                      this_hash, other_hash);
    else
        std::snprintf(line, sizeof line,
                      "The other game found the difference (it sent its goodbye with the tick); this side's state "
                      "hash %016" PRIX64 ".\n",
                      this_hash);
    text += line;
    if (slot) {
        std::snprintf(line, sizeof line, "%s: hash %016" PRIX64 " = logic %016" PRIX64 ", SBL_Rand %08X, rand %08X, scene %d\n",
                      "this side's parts", slot->state_hash, slot->logic_hash, slot->sbl_rand_state, slot->rand_state,
                      slot->scene);
        text += line;
    }
    // Below tick 30 there is no earlier check and the unsigned subtraction would wrap. For tick 89
    // the slot looked up is 1, and it must still hold tick 59.
    if (tick >= kReplayHashEveryTicks) {
        const uint32_t before = tick - kReplayHashEveryTicks;
        const ReplayHashSlot& b = ring_[(before / kReplayHashEveryTicks) % kReplayHashRing];
        if (b.tick == before && (b.state_hash || b.logic_hash)) {
            std::snprintf(line, sizeof line, "the check before it (tick %u) was equal on both\n", before);
            text += line;
        }
    }
    text += "\nThe other side's parts are in its own report, or in a playback of its replay (--replay <its file>).\n\n";
    if (side) {
        if (auto bytes = platform::io::read_file(platform::io::utf8_to_path(side_file)))
            text.append(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        SDL_RemovePath(side_file.c_str());
    }
    if (!platform::io::write_file_atomic(platform::io::utf8_to_path(desync_path_),
                                          std::vector<uint8_t>(text.begin(), text.end()))) {
        std::printf("[replay] the desync report %s could not be written\n", desync_path_.c_str());
        // An empty path tells desync_report_path() and move_to() that there is no report.
        desync_path_.clear();
        return;
    }
    std::printf("[replay] desync report written: %s\n", desync_path_.c_str());
}

// Moves the replay and its desync report, even in the middle of a recording. An open file is
// closed for the rename, because Windows generally refuses to rename a file in use, and is then
// reopened for appending so that the next records continue it.
int ReplayRecorder::move_to(const std::string& folder, PathText* error) {
    if (mode_ != kReplayModeRecording || path_.empty()) {
        *error = PathText().add("There is no replay of this session.");
        return 0;
    }
    // A replay is moved once; a further call reports success without looking at the folder.
    if (saved_) return 1;
    if (!platform::io::create_directories(platform::io::utf8_to_path(folder))) {
        *error = PathText().add("The folder ").add_path(folder).add(" could not be made.");
        return 0;
    }
    const std::string moved = folder + "/" + file_name_of(path_);
    const bool was_open = file_ != nullptr;
    if (was_open) {
        flush_pad_run();
        if (!close_stream()) {
            std::printf("[replay] the replay %s could not be written: the recording stops here\n", path_.c_str());
            stopped_ = true;
            *error = PathText().add("The replay could not be written.");
            return 0;
        }
    }
    if (!SDL_RenamePath(path_.c_str(), moved.c_str())) {
        *error = PathText().add("The replay could not be moved to ").add_path(folder).add(".");
        // The file is still at its old path, so recording goes on there and the move can be tried
        // again.
        if (was_open) open_stream(path_, "ab");
        return 0;
    }
    if (!desync_path_.empty() && exists(desync_path_)) {
        const std::string report = replay_desync_path(moved);
        // The report keeps its old path if it cannot be moved; the replay's own move still counts
        // as done.
        if (SDL_RenamePath(desync_path_.c_str(), report.c_str())) desync_path_ = report;
    }
    path_ = moved;
    saved_ = true;
    if (was_open && !open_stream(path_, "ab")) {
        std::printf("[replay] the saved replay could not be reopened: the recording stops here\n");
        stopped_ = true;
    }
    std::printf("[replay] replay saved: %s\n", path_.c_str());
    return 1;
}

// Leaves the mode alone, so streaming() stays false and flush() does not give up on the test's
// file. Unlike begin(), it overwrites a file that is already there.
bool ReplayRecorder::open_for_test(const std::string& path) {
    if (!open_stream(path, "wb")) return false;
    ReplayBuffer header;
    header.put_header();
    return platform::io::write_exact(file_.get(), header.bytes().data(), header.bytes().size());
}

bool ReplayRecorder::close_for_test() { return close_stream(); }

ReplayRecorder& replay_recorder() {
    // Built at the first call, so it does not depend on the order in which other globals are set
    // up.
    static ReplayRecorder recorder;
    return recorder;
}

void replay_record_arm(int32_t role) { replay_recorder().arm(role); }
void replay_record_stop(const char* reason) { replay_recorder().stop(reason); }

