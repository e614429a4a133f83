#pragma once
// Fast forward: while its key or gamepad button is held, several game ticks run for
// every frame shown. The frame loop asks for the kind of each pass and reports what
// was shown; the module keeps the counters of the end-of-run report. Main thread only.
#include <cstdint>

struct PlatformEvent;

constexpr int32_t kFastForwardMinSpeed = 2;
constexpr int32_t kFastForwardMaxSpeed = 8;

// Kinds of a frame-loop pass.
constexpr int32_t kFrameKindNormal = 0;
constexpr int32_t kFrameKindSilent = 1;
constexpr int32_t kFrameKindShown = 2;

struct FastForwardStats {
    uint64_t times;                 // times fast forward started
    uint64_t silent_ticks;          // ticks run silently
    uint64_t groups_shown;
    uint64_t ticks_shown;           // one per group
    uint64_t silent_shown_after_all;
    uint64_t held_not_allowed;      // ticks the key was held while the game did not allow it
};

void ff_register_settings();
void ff_on_event(const PlatformEvent* event);
// The kind of this pass; blocked: the game does not allow fast forward now.
int32_t ff_begin_frame(int blocked);
// After the pass; shown: the tick's picture reached the screen.
void ff_end_frame(int32_t kind, int shown);
int ff_is_active();
// The speed in force while fast forward runs, else 1.
int32_t ff_speed();
// Negative: releases the force; 0 forces off; anything else forces on.
void ff_force(int value);
int32_t ff_key_scancode();
void ff_stats(FastForwardStats* out);
void ff_reset();
