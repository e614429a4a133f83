#pragma once
// The game's pad layer as far as the frame loop and the scenes use it: one read of
// the four pads per frame through the port's pad hook, the held, pressed, released
// and repeat words the scenes query, the per-pad clamp, and the rumble sequencer
// (started with an empty pool, as the game does). Main thread only.
#include <cstdint>

#include "platform/input/pad_status.h"

constexpr int32_t kPadKindHeld = 0;
constexpr int32_t kPadKindPressed = 1;
constexpr int32_t kPadKindRepeat = 2;
constexpr int32_t kPadKindReleased = 3;

struct GamePad {
    uint32_t held;
    uint32_t previous;
    uint32_t pressed;
    uint32_t repeat;
    uint32_t released;
    int32_t repeat_count;
    PadStatus status;  // as the game's records hold it: after the hook and the clamp
    uint8_t rumble;    // the pad can rumble
};

void pad_init();
// Once per frame before the game logic; non-zero when a reset was requested.
int pad_update();
int pad_button(int32_t pad, int32_t kind, uint32_t mask);
const GamePad& pad_state(int32_t pad);
