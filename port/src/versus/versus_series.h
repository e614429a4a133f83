#pragma once
// A versus series: the round results and the rules that decide it (formats,
// drawn rounds played again, who may change monsters, forfeits). Pure records
// and functions, no game state. Main thread only.
#include <cstdint>

#include "port/src/versus/versus_model.h"

constexpr int kVersusStoredRounds = 128;
constexpr uint8_t kVersusNobody = 255;
constexpr uint8_t kVersusDraw = 2;
// Counted rounds after which a first_to series is decided on its wins.
constexpr int kVersusFirstToRoundLimit = 99;

enum class VersusEndReason : uint8_t { OneSideDown = 0, NoneCanAct = 1, AllDown = 2, Fled = 3, StalemateCap = 4 };

struct VersusRoundResult {
    uint8_t winner;  // 0 side 0, 1 side 1, 2 a draw or undecided
    uint8_t reason;  // VersusEndReason
    uint8_t counts;  // 0: a draw that is played again
    uint8_t arena;
    uint32_t score[2];
    uint8_t standing[2];
    uint8_t fled[2];
    uint16_t queue_rounds;
    uint32_t ticks;
};
static_assert(sizeof(VersusRoundResult) == 24);

enum class VersusSeriesState : uint8_t { Running = 0, Won = 1, Drawn = 2, Forfeited = 3, Ended = 4 };

struct VersusSeries {
    uint8_t state;  // VersusSeriesState
    uint8_t winner;
    uint8_t forfeiter;
    uint8_t wins[2];
    uint8_t draws_for_nobody;
    uint8_t counted;
    uint8_t again_in_a_row;
    uint8_t changer;  // who may change under changes = loser
    uint16_t played;
    uint16_t stored;
    VersusRoundResult results[kVersusStoredRounds];
};

// The driver's log text of a reason, "?" for an unknown one.
const char* versus_reason_text(int reason);
// The reason by the first rule that applies.
uint8_t versus_reason_of(const uint8_t fled[2], const uint8_t standing[2], bool stalemate);

void versus_series_init(VersusSeries* series);
void versus_series_add_round(const VersusRules* rules, VersusSeries* series, VersusRoundResult* result);
void versus_series_forfeit(VersusSeries* series, int player);
int versus_may_change(const VersusSeries* series, const VersusRules* rules, int player);
