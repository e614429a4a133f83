#pragma once
// Texts of the replay files: names made safe for a file name, the desync
// report's path beside a replay, and the series result as one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/versus/versus_model.h"

constexpr const char* kReplayExtension = ".qzreplay";
constexpr const char* kReplayDesyncExtension = ".desync.txt";
constexpr size_t kReplaySeriesTextMax = 119;

// The first five bytes of the versus core's series record.
struct ReplaySeriesHeader {
    uint8_t state;  // 0 running, 1 won, 2 drawn, 3 forfeited, 4 ended
    uint8_t winner;
    uint8_t forfeiter;
    uint8_t wins[2];
};
static_assert(sizeof(ReplaySeriesHeader) == 5);

enum ReplaySeriesState : uint8_t {
    kReplaySeriesRunning = 0,
    kReplaySeriesWon = 1,
    kReplaySeriesDrawn = 2,
    kReplaySeriesForfeited = 3,
    kReplaySeriesEnded = 4,
};

// Letters, digits, space, '-', '_' and bytes from 0x80 stay; any other byte becomes
// '_'; an empty name gives "Player"; at most size - 1 bytes.
void replay_safe_name(char* out, size_t size, const char* name);
// A final ".qzreplay" becomes ".desync.txt"; any other path gets ".desync.txt" appended.
std::string replay_desync_path(const std::string& replay_path);
// "not finished", "%s wins %d-%d", "Drawn %d-%d", "The series ended for nobody %d-%d" (closed
// without a winner) or "%s wins: %s %s"; session and
// series may be null. A won or drawn series that a player (0 or 1) left once the
// last round's result was decided adds "; %s %s after the last round's result"; a
// series that player forfeited that way (its rest) adds " after the last round's result".
std::string replay_series_text(const VersusSession* session, const ReplaySeriesHeader* series, uint8_t forfeit_reason,
                               uint8_t left_player = 255, uint8_t left_reason = 0);
