#pragma once
// The win screen after each round of a versus series: who won the round, how it
// ended and how the series stands. Shown over the battle's result phases once the
// result is known, else at the debug-menu root after the battle; it stays for at
// most eight seconds and goes earlier when the next battle begins, the player
// skips it or the round is called off (it counts for nobody). The frame loop runs the step each game frame; the menu draws the card.
// Main thread only (the menu's frame).
#include <cstddef>
#include <cstdint>

#include "port/src/versus/versus_series.h"

constexpr float kVersusWinSeconds = 8.0f;

struct VersusWinScreen {
    uint32_t round;
    char name[2][kVersusNameBytes];
    VersusRoundResult result;
    VersusSeries series;
    VersusRules rules;
    int32_t side;  // 0 host, 1 guest, -1 local
    float elapsed;
    float duration;
    int32_t may_skip;  // the card waits for this player to continue
    int32_t over_result_phases;
    int32_t dimmed;  // the picture behind the card is darkened (the battle's result phases)
};

void vsview_win_frame();
// The shown flag; copies the record into dst (may be null) when shown.
int versus_round_result(VersusWinScreen* dst);
int vsview_win_shown();
// A press on this machine: hides the screen when it may be skipped.
void versus_round_result_skip();
// 1 within half a second after a skip, so that the same press does nothing else.
int vsview_win_skipped_recently();
// No screen shown, no round covered and no skip remembered, as at start-up (tests).
void vsview_win_forget();
void versus_round_texts(const VersusWinScreen* w, char* line1, size_t size1, char* line2, size_t size2, char* line3,
                      size_t size3);
