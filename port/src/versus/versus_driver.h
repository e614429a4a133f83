#pragma once
// The versus session driver: plays a session as a series of battles from the
// debug-menu root. Each round it writes both teams into the save context, sets
// the arena, time of day and random states, installs the battle hooks and pushes
// the battle scene; back at the quiet root it scores the round under the series
// rules. Local sessions start their rounds by themselves; online sessions and
// replays start each round and follow the driver through its observer.
// Main thread only: every call comes from within the frame loop's pass.
#include <cstddef>
#include <cstdint>

#include "port/src/versus/versus_series.h"

enum class VersusState : uint8_t { None = 0, Queued = 1, BetweenRounds = 2, RoundStarting = 3, RoundRunning = 4, Over = 5 };

enum class VersusForfeitReason : int32_t { Left = 0, NotResponding = 1, LostConnection = 2 };

// What other parts read of the driver each frame.
struct VersusStatus {
    uint8_t state;
    uint8_t local;
    uint8_t ready;  // 1 between rounds while the root is quiet
    int32_t round;  // the running round in round running, else the next round's number
    const VersusSession* session;  // null without a session
    const VersusSeries* series;
};

// Who drives or records a session follows it through these; each may be null.
struct VersusObserver {
    // tick 0 right after a round starts, then every frame of the round with the ticks since its start.
    void (*tick)(int32_t round, int32_t tick);
    // After a counted or replayed round's result was added to the series (not after a forfeit).
    void (*round_end)(int32_t round, const VersusRoundResult* result);
    // When the series is over; the value becomes the session's end value.
    int (*series_end)();
};

// 1, or 0 with a sentence when a session exists or the session does not validate.
int versus_queue_session(const VersusSession* session, int local, char* msg, size_t size);
// The start-up's step for --versus and --versus-online: the session file read and
// queued; 1, or 0 with a sentence.
int versus_session_open(const char* path, int local, char* error, size_t error_size);
// The per-frame step; answers 1 when the session asks the frame loop to end the run.
int versus_frame(int32_t tick);
int versus_active();
int versus_queued();
void versus_get_status(VersusStatus* status);
int versus_start_next_round();
int versus_change_team(int player, const VersusTeam* team, char* msg, size_t size);
int versus_new_series(const VersusSession* session, char* msg, size_t size);
void versus_forfeit(int player, int reason);
// A forfeit that takes no account of a verdict this copy reached: the other copy of the
// session never reached it before the player left, so the round is forfeited there.
void versus_forfeit_before_verdict(int player, int reason);
void versus_reseed_next_round(uint32_t value);
void versus_end_session(int to_title);
void versus_set_observer(const VersusObserver* observer);
// 1: this machine plays side 1.
void versus_set_guest(int guest);
int versus_forfeit_reason();
const char* versus_forfeit_reason_text(int reason);
// The player whose forfeit is pending, -1 when none.
int versus_pending_forfeit();
// 1 while a round runs whose battle has reached its verdict, where its result phases begin (the round result
// card shows it): a leave then counts the round as decided instead of forfeiting it.
// ends_series (may be null) is set to 1 when that round decides the series, 0 when
// the series would go on after it (a leave then forfeits the rest).
int versus_round_decided(int* ends_series);
// A player who closes the program once the running round is decided: the round is scored
// now, as the card shows it, the rest of the series (if any) is forfeited by that player and
// the series is over. The program's own close, and its playback at the recording's end.
// 1 when it did so; 0 (nothing changed) outside a decided running round.
int versus_close_decided_round(int player, int reason);
// A player whose forfeit the session decided (its silence was claimed, or it lost the
// connection): the series ends now, forfeited by that player, and the battle under the
// page, left to run on, scores nothing more. 1 when it did so; 0 without that player's
// pending forfeit in a running round.
int versus_close_forfeited_round(int player);
// The player who left once a round's result was decided, -1 when none; with the
// round and the reason (VersusForfeitReason). Kept until a new series.
int versus_left_after_result(int* round, int* reason);
// The online session closed without a winner (out of step, a protocol error): a running
// round not yet decided at its verdict is called off. Its battle ends before the next turn
// and the series ends for nobody (ended), so no card and no result follow. 1 when it did so.
int versus_call_off_round();
// The same for a round decided at its verdict that cannot count: the two games went out of
// step before that verdict, so their cards may name different winners. 1 when it did so.
int versus_call_off_decided_round();
// 1 while a running round that was called off still has its battle to end.
int versus_round_called_off();
// The same close once the running round was decided at its verdict: that round is scored
// now, as its card shows it, and a series it does not decide ends there for nobody.
// 1 when it did so; 0 (nothing changed) outside a decided running round or after a leave.
int versus_close_decided_round_for_nobody();
// The same close between two rounds of a series (after its first): the series ends there
// for nobody, as it stands. 1 when it did so; 0 (nothing changed) anywhere else.
int versus_end_series_for_nobody();
int versus_end_value();
int versus_outside_battle();
// The score line ("%s  %d - %d  %s") and the status line of the series cover; both empty while the
// session has no series of its players yet (online or played back, before a series is set).
void versus_cover_texts(char* line, size_t line_size, char* caption, size_t caption_size);
// A new series of an online session is being agreed (new rules, a rematch): the cover is
// plain, as before the first, until the next series is set.
void versus_series_awaited();
// 1 while a series is set (local, online or played back) and none of its battles is on, or
// the battle on is one whose round has ended already (the session scored it under the
// page): the cover hides the game's root, the debug menu the rounds are played from.
int versus_cover_active();
void versus_forfeit_heading(char* text, size_t size);
// For the win screen: the running round's result as it would be recorded and the
// series with it added, while the battle shows its result phases; else 0.
int versus_peek_round_result(VersusRoundResult* result, VersusSeries* series_copy);
