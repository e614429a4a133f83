#pragma once
// Pad 0 as the map's input modes read it: presses, auto-repeated moves (D-pad or
// main stick), and the menu sounds. Main thread only.
#include <cstdint>

#include "port/core/src/game/host/game_pad.h"

namespace map_input {

constexpr uint32_t kUp = 0x0008 | kPadStickUp, kDown = 0x0004 | kPadStickDown;
constexpr uint32_t kLeft = 0x0001 | kPadStickLeft, kRight = 0x0002 | kPadStickRight;
constexpr uint32_t kA = 0x0100, kB = 0x0200, kX = 0x0400, kY = 0x0800, kZ = 0x0010, kL = 0x0040, kR = 0x0020;

constexpr uint16_t kSoundCancel = 0x9001, kSoundConfirm = 0x9002, kSoundToggle = 0x9003, kSoundTurnPage = 0x9004,
                   kSoundMove = 0x9006, kSoundRefused = 0x900A, kSoundUse = 0x900B, kSoundRefill = 0x901E,
                   kSoundCards = 0x901F, kSoundBuilt = 0x9020;

inline bool pressed(uint32_t mask) { return pad_button(0, kPadKindPressed, mask) != 0; }
inline bool held(uint32_t mask) { return pad_button(0, kPadKindHeld, mask) != 0; }
inline bool repeated(uint32_t mask) { return pad_button(0, kPadKindRepeat, mask) != 0; }

// value +/- 1 within 0..last, wrapping at both ends.
inline uint8_t wrap_step(uint8_t value, int32_t delta, int32_t last) {
    if (last < 0) return 0;
    int32_t v = int32_t(value) + delta;
    if (v < 0) v = last;
    if (v > last) v = 0;
    return uint8_t(v);
}

}  // namespace map_input

struct MapState;
// The handlers of the window modes (the free cursor with its unit window, the
// unit list, the base window); each runs while the input guard is 0.
void map_mode_free_cursor(MapState& m);
void map_mode_unit_list(MapState& m);
void map_mode_base_window(MapState& m);
// X's marks in the base window, which work while windows move.
void map_mode_base_marks(MapState& m);
// Z opens or closes the unit list: true when it acted (the frame's input ends).
bool map_mode_toggle_list(MapState& m);
// The player unit's card checks of the unit window.
int map_item_usable(int32_t unit, int32_t monster, int32_t row);
int32_t map_item_class(int32_t unit, int32_t monster, int32_t row);
int32_t map_item_use(int32_t unit, int32_t monster, int32_t row, int32_t target);
