/*
 * Plays a recorded match back into the running game and judges whether it came out the same.
 * Loading reads the file and compares builds; the pump then moves the state from checking through
 * starting to playing, and a verdict or refusal ends it. While playing, the pump applies stages
 * and forfeits, the tick hook starts rounds, the pad hook supplies input, and the tick's end
 * compares hashes and moves tick_ on. Separate cursors for events, results and hook answers run
 * forward over one event list, so the calls have to come in tick order.
 */
#include "port/src/replay/replay_player.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/try_alloc.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/lockstep/game_check.h"
#include "port/src/replay/replay_names.h"
#include "port/src/system/text_wrap.h"
#include "port/src/versus/versus_driver.h"

namespace {

// Room for a difference of the game check whole (the mods' load order is the longest)
// with the refusal's own words around it.
constexpr size_t kMessageMax = kGameCheckTextBytes + 512;
// check_game compares the last refusal line with this text to decide whether to print it, so both
// places must use this constant.
constexpr const char* kNoFileList =
    "The replay kept no list of this mod's files (it was too long for the recording), so the files that differ "
    "cannot be named.";

// Measures with a copy of the arguments first, because a va_list cannot be read twice, then prints
// into a string of just that length. An empty result or a formatting error gives an empty string.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int need = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(need > 0 ? static_cast<size_t>(need) : 0, '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with another zero.
    if (need > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace

// Leaves the player either checking or refused. The tick, the cursors and the counters are not set
// back here, so they count from zero only in a fresh player.
void ReplayPlayer::load(const std::string& path) {
    // A cheat switched on mid-playback would change the game and make the checks report a difference that is none.
    if (!cheat_lock_held_) cheats_lock("off while a replay plays");
    // The flag makes one player hold one lock however often it loads, so that release gives back
    // just what was taken.
    cheat_lock_held_ = true;
    path_ = path;
    refusal_lines_.clear();
    refusal_paths_.clear();
    std::printf("[replay] playback of %s\n", path.c_str());
    std::string error;
    if (!replay_read_file(path.c_str(), &data_, error)) return refuse(error);
    // A round's end is seen on the tick after the ticks that decided it, before that
    // tick's pads count; a recording that stops right there plays that tick too. A
    // round scored by a leave was scored when its side closed, after its last recorded
    // tick: no more.
    end_tick_ = data_.input_end_tick;
    bool left_in_round = false;
    // With input_end_tick 1000, a round result at tick 1000 moves the end to 1001, so tick 1000 is
    // played as well. If a forfeit came after that round's start, the end stays at 1000 and tick
    // 999 is the last one played.
    for (const ReplayEvent& e : data_.events) {
        if (e.type == ReplayRecordType::RoundStart) left_in_round = false;
        if (e.type == ReplayRecordType::Forfeit) left_in_round = true;
        if (e.type == ReplayRecordType::RoundResult && e.tick == data_.input_end_tick && !left_in_round)
            end_tick_ = e.tick + 1;
    }
    std::printf("[replay] %s vs %s, recorded by the %s, build %s; %u ticks, %u round results, %zu hash checks%s\n",
                data_.player1.c_str(), data_.player2.c_str(), data_.role == 1 ? "guest" : "host", data_.build.c_str(),
                data_.input_end_tick, data_.round_results, data_.hash_checks.size(),
                data_.has_end ? "" : " (no end record: the recording stopped early)");
    if (data_.build != kReplayBuild)
        return refuse(format_text("This replay was recorded with another build of the game (%s); this is build %s. A "
                                  "replay plays back only on the build that recorded it.",
                                  data_.build.c_str(), kReplayBuild));
    if (data_.game_check.empty())
        return refuse("The replay file has no game check, so it cannot be checked against this game.");
    state_ = kReplayPlayChecking;
}

// Can be called more than once: the destructor calls it too, and the flag turns a second call into
// nothing.
void ReplayPlayer::release() {
    if (cheat_lock_held_) cheats_unlock();
    cheat_lock_held_ = false;
}

// The common way out for failures in load and check_game. The lines and paths belong together by
// index and must be equally long. With shots wanted, the exit is left to the pump, which takes the
// picture first; otherwise a quit at the end is requested at once.
void ReplayPlayer::refuse(const std::string& text, std::vector<std::string> lines, std::vector<TextSpan> paths) {
    message_ = text_cut_at_character(text, kMessageMax);
    refusal_lines_ = std::move(lines);
    refusal_paths_ = std::move(paths);
    state_ = kReplayPlayRefused;
    std::printf("[replay] refused: %s\n", message_.c_str());
    if (links_.open_menu) links_.open_menu();
    finish_after(kReplayRefusedFinishFrames);
    if (quit_at_end_ && !shots_) {
        quit_ = true;
        exit_code_ = kReplayExitRefused;
    }
}

// Arms the finish that pump carries out; a finish_frame_ of 0 stands for none pending. A refusal
// at frame 100 finishes at frame 130.
void ReplayPlayer::finish_after(uint32_t frames) { finish_frame_ = frame() + frames; }

namespace {

// The refusal for another game names its first difference; when that is a mod whose
// files differ, the lines that name its files follow it, each whole on a line of its
// own, then a line that counts the files the comparison did not name. A recording
// that kept no list of the mod's files says so instead.
struct AnotherGameRefusal {
    std::string message;
    std::vector<std::string> lines;
    std::vector<TextSpan> paths;  // where each line names a file; {0, 0} when it names none
};

// Works on the wording of the differences, so it depends on how the comparison phrases them. A
// first difference that begins with Mod "abc" gives the prefix Mod "abc": and the differences
// straight after it that start with this prefix are taken as details of the same mod. Any other
// first difference returns the message alone.
AnotherGameRefusal another_game_refusal(const GameCheckResult& result, const GameManifest& recorded) {
    AnotherGameRefusal refusal;
    refusal.message = format_text("This replay was recorded with another game: %s A replay plays back only with "
                                  "the same program, disc, mods and settings.",
                                  result.differences[0].text);
    const char* first = result.differences[0].text;
    const char* opening = std::strchr(first, '"');
    const char* closing = opening ? std::strchr(opening + 1, '"') : nullptr;
    if (result.differences[0].section != kGameCheckMods || std::strncmp(first, "Mod \"", 5) != 0 || !closing)
        return refusal;
    const std::string name(opening + 1, closing);
    const std::string prefix = std::string(first, closing + 1) + ":";
    int32_t more = 0;  // files the comparison counted past the lines it made
    for (int32_t i = 1; i < result.count; ++i) {
        const GameCheckDifference& d = result.differences[i];
        // Ends at the first difference about something else; details of a second mod are not
        // gathered, since the message names only the first.
        if (d.section != kGameCheckMods || std::strncmp(d.text, prefix.c_str(), prefix.size()) != 0) break;
        int32_t counted = 0;
        if (std::sscanf(d.text + prefix.size(), " %d more file(s) differ", &counted) == 1) {
            more += counted;
        } else {
            refusal.lines.emplace_back(d.text);
            refusal.paths.push_back(d.path);
        }
    }
    if (more > 0) {
        refusal.lines.push_back(format_text("%d more file(s) of the mod differ.", more));
        // The empty span keeps paths as long as lines, so that index i means the same line in
        // both.
        refusal.paths.push_back({0, 0});
    }
    // The missing list is worth a line only when the difference is about files and nothing could
    // be named.
    if (!refusal.lines.empty() || !std::strstr(first, " has different files (")) return refusal;
    for (int32_t i = 0; i < recorded.mod_count; ++i)
        if (name == recorded.mods[i].name && !recorded.mods[i].files) {
            refusal.lines.push_back(kNoFileList);
            refusal.paths.push_back({0, 0});
        }
    return refusal;
}

}  // namespace

// Runs on each pump while the state is checking. A manifest build still under way just returns,
// and the next pump asks again. Once the recorded manifest has been handed to the parser, each way
// out calls manifest_free_files, a failed parse included, because the parser may have filled part
// of it.
void ReplayPlayer::check_game() {
    if (!links_.manifest_poll) return;
    const GameManifest* mine = nullptr;
    std::string error;
    const int built = links_.manifest_poll(&mine, &error);
    if (built == kManifestFailed) return refuse(format_text("This game's check could not be made: %s", error.c_str()));
    if (built != kManifestDone || !mine) return;
    std::unique_ptr<GameManifest> recorded = platform::try_make<GameManifest>();
    std::unique_ptr<GameCheckResult> result = platform::try_make<GameCheckResult>();
    // The allocations report failure as null, so running out of memory ends in a refusal rather
    // than a crash.
    if (!recorded || !result) return refuse("out of memory");
    char why[300];
    if (!manifest_parse(data_.game_check.data(), data_.game_check.size(), recorded.get(), why, sizeof why)) {
        manifest_free_files(recorded.get());
        return refuse(format_text("The replay's game check is damaged: %s", why));
    }
    gamecheck_compare(*mine, *recorded, "the replay", result.get());
    // A file this side's check could not take is named: the digests alone say only that the mod differs.
    if (!error.empty()) gamecheck_add(result.get(), kGameCheckMods, "%s", error.c_str());
    if (result->same) {
        manifest_free_files(recorded.get());
        std::printf("[replay] the game check: the same game as the recording\n");
        state_ = kReplayPlayStarting;
        return;
    }
    for (int32_t i = 0; i < result->count; ++i)
        std::printf("[replay]   %s: %s\n", gamecheck_section_name(result->differences[i].section),
                    result->differences[i].text);
    AnotherGameRefusal refusal = another_game_refusal(*result, *recorded);
    // The refusal holds its own copies of the texts, so the recorded manifest can go before the
    // refusal is shown.
    manifest_free_files(recorded.get());
    // The file lines are the differences printed above; only the missing list is new here.
    if (!refusal.lines.empty() && refusal.lines.back() == kNoFileList) std::printf("[replay]   %s\n", kNoFileList);
    // A single difference is already quoted in the message, so the sentence gets a line of its own
    // only when there are others.
    if (!error.empty() && result->count > 1) {
        refusal.lines.push_back(error);
        refusal.paths.push_back({0, 0});
    }
    refuse(refusal.message, std::move(refusal.lines), std::move(refusal.paths));
}

// The steps are in state order, so one call can pass the check, start playing and apply the events
// of tick 0 before that tick runs. The finish at the end serves refusals and verdicts alike.
void ReplayPlayer::pump() {
    if (state_ == kReplayPlayChecking) check_game();
    // Without a versus_ready link the versus core counts as ready; the start frame is a lower
    // bound, not an exact frame.
    if (state_ == kReplayPlayStarting && (!links_.versus_ready || links_.versus_ready()) && frame() >= start_frame_) {
        state_ = kReplayPlayPlaying;
        tick_ = 0;
        std::printf("[replay] playing from boot frame %u (the recording's tick 0 was at its frame %u)\n", frame(),
                    data_.boot_frame);
        if (links_.started) links_.started();
    }
    if (state_ == kReplayPlayPlaying) events_pump();
    if (finish_frame_ != 0 && frame() >= finish_frame_) {
        // Cleared first, so the picture and the exit happen once although pump keeps being called.
        finish_frame_ = 0;
        const bool refused = state_ == kReplayPlayRefused;
        if (links_.screenshot) links_.screenshot(refused ? "refused" : "end");
        if (quit_at_end_) {
            quit_ = true;
            exit_code_ = refused ? kReplayExitRefused : ok_ ? kReplayExitOk : kReplayExitDiffers;
        }
    }
}

// Stages and forfeits apply before the tick, in the pump; a round start waits for the tick hook.
void ReplayPlayer::events_pump() {
    // Shares next_event_ with events_tick, which keeps stages, forfeits and round starts in
    // recorded order. For a stage, a round start and a forfeit all at tick 500, the pump applies
    // the stage and returns with the cursor on the round start; the tick hook starts the round and
    // stops at the forfeit, which the next events_pump applies. Comparing with <= also picks up
    // events whose tick has passed.
    for (; next_event_ < data_.events.size() && data_.events[next_event_].tick <= tick_; ++next_event_) {
        const ReplayEvent& e = data_.events[next_event_];
        if (e.type == ReplayRecordType::RoundStart) return;
        if (e.type == ReplayRecordType::Stage) {
            if (links_.apply_stage) links_.apply_stage(e);
        } else if (e.type == ReplayRecordType::Forfeit) {
            std::printf("[replay] tick %u: player %d forfeits (%s)\n", tick_, e.player + 1,
                        versus_forfeit_reason_text(e.reason));
            if (links_.forfeit) links_.forfeit(e.player, e.reason, e.before_verdict);
        } else if (e.type == ReplayRecordType::LockstepEnd &&
                   online::net_end_has_no_winner(static_cast<online::NetEndReason>(e.reason))) {
            std::printf("[replay] tick %u: the lockstep ended without a winner (%s)\n", tick_, e.text.c_str());
            bool recorded = false;
            // Searches the whole recording without moving a cursor, as the question is only
            // whether the running round has a result anywhere in it.
            for (const ReplayEvent& r : data_.events)
                recorded = recorded || (r.type == ReplayRecordType::RoundResult && r.number == round_);
            if (links_.call_off_round) links_.call_off_round(recorded);
        }
    }
}

// The round start's half of the walk begun in events_pump. The cursor moves on even when a round
// could not start, so that start is not tried again.
void ReplayPlayer::events_tick() {
    for (; next_event_ < data_.events.size() && data_.events[next_event_].tick <= tick_; ++next_event_) {
        const ReplayEvent& e = data_.events[next_event_];
        if (e.type == ReplayRecordType::Stage || e.type == ReplayRecordType::Forfeit) return;
        // Round results and hook answers are merely stepped over here; check_round_result and
        // results_hook_step find them with cursors of their own.
        if (e.type != ReplayRecordType::RoundStart) continue;
        if (links_.start_next_round && links_.start_next_round()) {
            round_ = e.number;
            std::printf("[replay] round %d starts at tick %u%s\n", round_, tick_, tick_ != e.tick ? " (late)" : "");
        } else {
            std::printf("[replay] tick %u: round %d could not start (the versus core is not ready)\n", tick_, e.number);
        }
    }
}

void ReplayPlayer::tick_hook() {
    if (state_ != kReplayPlayPlaying) return;
    // Comes before the hook step so that round_ already names the new round in what that step
    // prints.
    events_tick();
    ReplayGameInfo game;
    if (links_.game) links_.game(&game);
    results_hook_step(game);
}

// In a versus session the slot holds the versus core's hook, which answers 1 only
// while an online session is open; a playback has none, so it stands in the
// recorded answer.
void ReplayPlayer::results_hook_step(const ReplayGameInfo& game) {
    if (!links_.results_hook || !links_.set_results_hook) return;
    if (game.scene != kReplayBattleScene) {
        // Leaving the battle scene arms the next decision, so one recorded answer is used per stay
        // in the scene.
        hook_seen_ = false;
        // The saved hook goes back only over an empty slot or playback's own hook. If another hook
        // sits there, hook_replaced_ stays set and the test is repeated on the next tick outside
        // battle.
        if (hook_replaced_ && (links_.results_hook() < 0 || !links_.results_hook_is_ours || links_.results_hook_is_ours())) {
            links_.set_results_hook(kReplayHookRestore);
            hook_replaced_ = false;
        }
        return;
    }
    if (hook_seen_) return;
    hook_seen_ = true;
    const ReplayEvent* recorded = nullptr;
    // Answers are matched by order: the second battle takes the second recorded answer, whatever
    // its tick.
    for (; next_hook_ < data_.events.size(); ++next_hook_) {
        if (data_.events[next_hook_].type == ReplayRecordType::ResultsHook) {
            recorded = &data_.events[next_hook_++];
            break;
        }
    }
    if (!recorded) return;
    // No hook reads as -1 and counts as answer 0, so a recorded 0 needs no replacement when the
    // slot is empty.
    const int32_t own = std::max<int32_t>(links_.results_hook(), 0);
    const int32_t answer = recorded->reason;
    if (own != answer) {
        links_.set_results_hook(answer != 0 ? kReplayHookAlwaysOne : kReplayHookNone);
        hook_replaced_ = true;
        std::printf("[replay] round %d: battle_skip_results_hook answers %d as recorded (this playback's own answer "
                    "was %d)\n",
                    round_, answer, own);
    } else {
        std::printf("[replay] round %d: battle_skip_results_hook answers %d, as recorded\n", round_, answer);
    }
}

void ReplayPlayer::battle_screenshot(const ReplayGameInfo& game) {
    // Battles before the first recorded round has started are left out, as round_ is still 0 then.
    if (!shots_ || battle_shot_taken_ || round_ == 0 || game.scene != kReplayBattleScene) return;
    if (!battle_seen_) {
        battle_seen_ = true;
        first_battle_tick_ = tick_;
    }
    // tick_ grows by one between calls, so testing for equality meets the moment once: a battle
    // first seen at tick 1200 is pictured at tick 1800, if the battle scene is still up.
    if (tick_ - first_battle_tick_ != kReplayBattleShotTicks) return;
    battle_shot_taken_ = true;
    // The battle is what the picture shows, not the menu over it.
    if (links_.close_menu) links_.close_menu();
    if (links_.screenshot) links_.screenshot("battle");
}

// Clears both pads first, so live input does not reach the game in any state once this hook is
// called. A run covers first_tick up to but not including first_tick + count: one at 100 with
// count 5 serves ticks 100 to 104 and is passed at 105.
bool ReplayPlayer::pad_hook(online::LockstepPad pads[2]) {
    pads[0] = pads[1] = online::LockstepPad{};
    // The end tick can lie one past the recorded input; that extra tick plays with zero pads.
    if (state_ != kReplayPlayPlaying || tick_ >= data_.input_end_tick) return true;
    while (next_run_ < data_.pad_runs.size() &&
           data_.pad_runs[next_run_].first_tick + data_.pad_runs[next_run_].count <= tick_)
        ++next_run_;
    // When the next run starts later than this tick, the gap between runs stays at zero.
    if (next_run_ < data_.pad_runs.size() && data_.pad_runs[next_run_].first_tick <= tick_) {
        pads[0] = data_.pad_runs[next_run_].pads[0];
        pads[1] = data_.pad_runs[next_run_].pads[1];
    }
    return true;
}

// Compares first and counts after: the hash, the picture and the messages all refer to the tick
// just played, so tick_ may grow only below them.
void ReplayPlayer::tick_end() {
    if (state_ != kReplayPlayPlaying) return;
    while (next_hash_ < data_.hash_checks.size() && data_.hash_checks[next_hash_].tick < tick_) ++next_hash_;
    ReplayGameInfo game;
    if (links_.game) links_.game(&game);
    if (next_hash_ < data_.hash_checks.size() && data_.hash_checks[next_hash_].tick == tick_) {
        const ReplayHashCheck& h = data_.hash_checks[next_hash_++];
        if (game.state_hash == h.state_hash) {
            // Counting stops at the first difference. Later hashes are still consumed but neither
            // counted nor reported, so the verdict keeps the place where the play first parted.
            if (!hash_differs_) ++hashes_equal_;
        } else if (!hash_differs_) {
            hash_differs_ = true;
            recorded_ = h;
            played_ = game;
            std::printf("[replay] tick %u: the state hash differs: recorded %016" PRIX64 ", this playback %016" PRIX64
                        "\n",
                        tick_, h.state_hash, game.state_hash);
            // Nobody is watching the rest in this mode, so the verdict comes at the differing
            // tick; otherwise the playback runs on to its end.
            if (quit_at_end_) return verdict();
        }
    }
    battle_screenshot(game);
    ++tick_;
    if (tick_ >= end_tick_) {
        // A leave recorded after the last tick (between rounds, or the recorder's own close once
        // the round was decided) ends the series here, as it did live.
        events_pump();
        // Set only around the closing call, so that check_round_result can tell a round scored
        // there from one that ended during play. The verdict must follow the call, or a round
        // scored in it would be missing from the count.
        closing_at_end_ = true;
        if (links_.close_decided_round) links_.close_decided_round(data_.role == 1 ? 1 : 0);
        closing_at_end_ = false;
        verdict();
    }
}

// The recorded result is found by order, not by number: the third call is compared with the third
// result in the recording.
void ReplayPlayer::check_round_result(int32_t round, const uint8_t result[12], uint64_t round_hash) {
    const ReplayEvent* recorded = nullptr;
    for (; next_result_ < data_.events.size(); ++next_result_) {
        if (data_.events[next_result_].type == ReplayRecordType::RoundResult) {
            recorded = &data_.events[next_result_++];
            break;
        }
    }
    // Byte 3 is not read; the two scores follow from byte 4.
    const uint8_t winner = result[0], reason = result[1], counts = result[2];
    uint32_t score[2];
    // Each score is four bytes, lowest first, put together by shifts so that the machine's byte
    // order does not matter: 44, 1, 0, 0 gives 44 + 256 = 300.
    for (int s = 0; s < 2; ++s)
        score[s] = static_cast<uint32_t>(result[4 + 4 * s]) | static_cast<uint32_t>(result[5 + 4 * s]) << 8 |
                   static_cast<uint32_t>(result[6 + 4 * s]) << 16 | static_cast<uint32_t>(result[7 + 4 * s]) << 24;
    if (!recorded) {
        if (closing_at_end_ && (!data_.has_end || data_.truncated)) {
            // The recorder was ended before it scored the round its page had counted: the
            // playback, which reached the verdict, scores it as that page did.
            std::printf("[replay] round %d: decided at its verdict; the recording stops before its result\n", round);
            // Counts as neither equal nor different, so rounds_equal_ can still match the number
            // of recorded results.
            return;
        }
        if (!result_differs_) {
            // Only the first differing result is kept for the verdict's text; later ones leave it
            // alone.
            result_differs_ = true;
            result_text_ = format_text("Round %d ended in this playback, but the replay has no result for it.", round);
        }
        return;
    }
    const ReplayEvent& r = *recorded;
    if (r.round_winner == winner && r.round_reason == reason && r.counts == counts && r.score[0] == score[0] &&
        r.score[1] == score[1] && r.hash_a == round_hash) {
        ++rounds_equal_;
        std::printf("[replay] round %d: the same result as recorded (winner %d, %u-%u) and state hash %016" PRIX64 "\n",
                    round, winner, score[0], score[1], round_hash);
    } else if (!result_differs_) {
        result_differs_ = true;
        result_text_ = format_text("Round %d's result differs: recorded winner %d, %u-%u, hash %016" PRIX64
                                   "; this playback winner %d, %u-%u, hash %016" PRIX64 ".",
                                   round, r.round_winner, r.score[0], r.score[1], r.hash_a, winner, score[0], score[1],
                                   round_hash);
        std::printf("[replay] %s\n", result_text_.c_str());
    }
}

void ReplayPlayer::verdict() {
    state_ = kReplayPlayVerdict;
    // The count catches a playback that never contradicted the recording but fell short of it:
    // with 3 recorded results and 2 equal ones, nothing differed and it is still not ok.
    ok_ = !hash_differs_ && !result_differs_ && rounds_equal_ == static_cast<int32_t>(data_.round_results);
    std::string text;
    // The order of these cases picks the one cause that is shown: a hash difference goes before a
    // differing result, and a missing round comes last.
    if (hash_differs_)
        text = format_text("The replay differs at tick %u: recorded %016" PRIX64 ", this playback %016" PRIX64 ".",
                           recorded_.tick, recorded_.state_hash, played_.state_hash);
    else if (result_differs_)
        text = result_text_;
    else if (rounds_equal_ != static_cast<int32_t>(data_.round_results))
        text = format_text("The replay has %u round results; this playback reached %d.", data_.round_results,
                           rounds_equal_);
    else
        text = format_text("replay OK: %d rounds, %d hash checks equal", rounds_equal_, hashes_equal_);
    // An early stop only adds words to the text; ok_ is already settled, so a cut recording can
    // still be a match.
    if (!data_.has_end || data_.truncated) {
        const int32_t decided = links_.decided_round ? links_.decided_round() : 0;
        text = decided > 0 ? format_text("%s (the recording stops early, at tick %u; round %d was decided at its "
                                         "verdict there)",
                                         text.c_str(), data_.input_end_tick, decided)
                           : format_text("%s (the recording stops early, at tick %u)", text.c_str(),
                                         data_.input_end_tick);
    }
    message_ = text;
    std::printf("[replay] %s\n", message_.c_str());
    // Shows both sides' parts of the state at the first difference, as saved in tick_end, since
    // the game may have played on from there.
    if (hash_differs_) {
        std::printf("[replay]   recorded: logic %016" PRIX64 ", SBL_Rand %08X, rand %08X, scene %d\n",
                    recorded_.logic_hash, recorded_.sbl_rand_state, recorded_.rand_state, recorded_.scene);
        std::printf("[replay]   playback: logic %016" PRIX64 ", SBL_Rand %08X, rand %08X, scene %d\n", played_.logic_hash,
                    played_.sbl_rand_state, played_.rand_state, played_.scene);
    }
    if (links_.verdict) links_.verdict();
    if (links_.open_menu) links_.open_menu();
    finish_after(kReplayVerdictFinishFrames);
    // As with a refusal, shots put the exit off until pump has taken the last picture: a verdict
    // at frame 5000 ends at frame 5020. Without shots the exit is requested here.
    if (quit_at_end_ && !shots_) {
        quit_ = true;
        exit_code_ = ok_ ? kReplayExitOk : kReplayExitDiffers;
    }
}
