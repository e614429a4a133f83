#pragma once
// What the menu pages read of the replay layer: the recording of this run, or the
// replay it plays. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/system/text_wrap.h"

enum ReplayStatusKind : int32_t {
    kReplayStatusNone = 0,
    kReplayStatusRecording = 1,  // the file is open
    kReplayStatusRecorded = 2,   // stopped with a file
    // 3..7: the playback's state (checking, starting, playing, verdict, refused)
};

struct ReplayStatus {
    int32_t kind = kReplayStatusNone;
    std::string path, desync_report_path;
    bool saved = false;
    std::string player1, player2;
    std::string date;     // "%Y-%m-%d %H:%M"
    std::string message;  // the refusal or the verdict
    std::vector<std::string> message_lines;  // under a refusal: what differs, a line each (a mod's files)
    std::vector<TextSpan> message_paths;     // where each of them names a file; {0, 0} when none
    std::string write_error;  // why this match's replay could not be written
    bool ok = false;
    uint32_t tick = 0, total_ticks = 0;
    int32_t hash_checks_equal = 0, rounds_equal = 0, round_results = 0, round = 0;
    // Where the played-back series stands, as its cover says: round is then the one to come,
    // or the series is over.
    bool round_is_next = false, series_over = false;
};

void replay_status_get(ReplayStatus* out);
// A playback's round and where its series stands, from the versus core (without a
// series: the last round the playback started).
void replay_status_round(int32_t last_round_started, ReplayStatus* out);
