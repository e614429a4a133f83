#pragma once
// The game's pad layer: one read of the four pads per frame into a short queue
// (so that a slow frame loses no presses), one queued read per frame turned into
// held, pressed, released and auto-repeat words with stick direction bits and
// normalised analog values, a final clamp of the stick and trigger bytes, and the
// console's reset request. Main thread only.
#include <cstdint>

#include "platform/input/pad_status.h"

constexpr int32_t kPadKindHeld = 0;
constexpr int32_t kPadKindPressed = 1;
constexpr int32_t kPadKindRepeat = 2;
constexpr int32_t kPadKindReleased = 3;

constexpr uint32_t kPadStickUp = 0x10000, kPadStickDown = 0x20000, kPadStickLeft = 0x40000,
                   kPadStickRight = 0x80000;
constexpr uint32_t kPadCStickUp = 0x100000, kPadCStickDown = 0x200000, kPadCStickLeft = 0x400000,
                   kPadCStickRight = 0x800000;

struct PadState {
    uint32_t held;
    uint32_t previous;
    uint32_t pressed;
    uint32_t repeat;
    uint32_t released;
    int32_t repeat_count;
    int8_t stick_x, stick_y, substick_x, substick_y;
    uint8_t trigger_l, trigger_r, analog_a, analog_b;
    float stick[4];
    float analog[4];
    uint8_t axis_latch;  // 1 vertical, 2 horizontal
    uint8_t rumble;
    int8_t error;
};

struct PadQueueEntry {
    PadStatus status[kPadPortCount];
    uint32_t result;
};

struct PadSettings {
    uint8_t queue_length;
    uint8_t read_index, write_index, count;
    uint8_t queue_mode;  // 0 merge, 1 drop the oldest, 2 drop the new read
    PadQueueEntry* queue;
    int32_t repeat_delay;
    int32_t repeat_interval;
    uint8_t directions_off;
    int8_t direction_dead_zone;
    float direction_overlap;
    uint8_t stick_clamp_off;
    uint8_t stick_clamp_mode;
    int8_t stick_radius;
    int8_t stick_dead_zone;
    uint8_t trigger_mode, trigger_max, trigger_min;
    uint8_t analog_mode, analog_max, analog_min;
    int8_t stick_scale;
    uint8_t trigger_scale, analog_scale;
    uint8_t dpad_rule;
    uint8_t reset_latch;
    uint8_t clamp_mode;  // the final clamp: 0 none, 1 clamp and re-expand, 2 clamp
    uint8_t reset_requested;
};

constexpr int32_t kPadQueueLength = 5;

void pad_init();
void pad_queue_init(int32_t length, PadQueueEntry* buffer, uint32_t rumble_arg_a, void* rumble_arg_b);
// Once per frame before the game logic; nonzero when a reset was requested.
int pad_update();
void pad_frame_read();
void pad_read_queue();
void pad_take_queued();
void pad_state_renew();
void pad_clamp();
uint32_t pad_button(int32_t pad, int32_t kind, uint32_t mask);
uint32_t pad_button_any(uint32_t pads, int32_t kind, uint32_t mask);
uint32_t pad_get_held(int32_t pad);
uint32_t pad_get_pressed(int32_t pad);
uint32_t pad_get_repeat(int32_t pad);
uint32_t pad_get_released(int32_t pad);
void pad_set_repeat(int32_t delay, int32_t interval);
int pad_set_clamp_mode(int32_t mode);
int pad_reset_requested();

// The direction bits (up, down, left, right in bits 0..3) of one stick.
uint32_t pad_stick_directions(int32_t x, int32_t y, int32_t dead_zone, float overlap);
const PadState& pad_state(int32_t pad);
PadSettings& pad_settings();
