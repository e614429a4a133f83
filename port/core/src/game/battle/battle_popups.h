#pragma once
// Popups: damage and healing numbers that count up, words and status icons that
// rise over a monster's model row, and the win, lose and draw words. Up to 18 run
// at once. Main thread only.
#include <cstdint>

enum BattlePopupKind : int32_t {
    kPopupNumber = 4,
    kPopupLabelledNumber = 5,
    kPopupWin = 11,
    kPopupLose = 12,
    kPopupDraw = 13,
    kPopupLastKind = 13,
};

// 1, or 0 when row >= 20, kind > 13 or every record is busy.
int battle_popup_start(int32_t kind, int32_t row, int32_t target, int32_t count_frames, int32_t hold, int32_t frames,
                       int32_t fade_len);
// The active popups at a row, a labelled number counting two.
int32_t battle_popup_lane(int32_t row);
void battle_popups_free_all();
// Whether any popup was active at the start of the frame.
int battle_popups_step();
void battle_popups_draw();
