#pragma once
// The driver's record, shared by the driver and its battle hooks only. Main thread only.
#include <cstdint>
#include <vector>

#include "port/src/versus/versus_driver.h"

constexpr int kVersusRoundModels = 6;

struct VersusDriver {
    VersusState state = VersusState::None;
    VersusSession session{};
    VersusSeries series{};
    int local = 0;
    // The series has its players: a local session from its start, an online one or a playback once its
    // first series is set (until then its names stand in for players not known yet).
    bool named = false;
    int round = 0;
    int quiet_frames = 0;
    int32_t start_tick = 0;
    bool battle_seen = false;
    bool stalemate = false;
    int32_t models[kVersusRoundModels] = {};
    bool models_recorded = false;
    // Turn-time tracking.
    uint32_t acting_mask = 0;
    int32_t acting_frames = 0;
    bool acting_logged = false;
    bool time_up_logged = false;
    // A pending forfeit: 0 none, else player + 1; the menu-back hook's counters.
    int forfeit = 0;
    int forfeit_reason = 0;
    int back_phase = -1;
    int back_lines = 0;
    int back_answers = 0;
    // The running round's battle has shown its result phases: its result is decided
    // and the card tells it, so a leave from then on no longer forfeits the round.
    bool result_reached = false;
    // That round, added to the series, decides it (else the series would go on).
    bool result_ends_series = false;
    // A player who left once the round's result was decided: 0 none, else player + 1.
    int left = 0;
    int left_reason = 0;
    int left_round = 0;
    // The session under the round closed without a winner before its verdict: the battle
    // ends before the next turn, both sides handed to the computer, and counts for nobody.
    bool called_off = false;
    bool reseed = false;
    uint32_t reseed_value = 0;
    int guest = 0;
    VersusObserver observer{};
    int end_result = 0;
    int end_value = 0;
    std::vector<uint8_t> snapshot;
    int32_t pass = 0;  // the frame loop's pass counter of this step
};

VersusDriver& versus_driver();
// A round is being set up or played.
bool versus_in_round();
// Fills or empties the battle's versus hook slots.
void versus_install_hooks(int on);
// The turn-time tracking of one frame of a running round.
void versus_track_turn_time();
