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

struct FfStats {
    uint64_t activations;      // times fast forward started
    uint64_t silent_ticks;     // ticks run and not shown
    uint64_t shown_ticks;      // the last tick of each group
    uint64_t shown_after_all;  // silent ticks the frame loop showed anyway
    uint64_t groups;           // groups ended by a shown tick
    uint64_t blocked_ticks;    // ticks it was held while the game did not allow it
};

void ff_register_settings();
void ff_on_event(const PlatformEvent* event);
// The kind of this tick; blocked: the game does not allow fast forward now.
int32_t ff_tick_kind(int blocked);
// Counts the tick; shown_after_all: a silent tick's picture reached the screen
// anyway, which ends its group as a shown tick does.
void ff_count_tick(int32_t kind, int shown_after_all);
int ff_is_active();
// The speed in force while fast forward runs, else 1.
int32_t ff_speed();
// Negative: releases the force; 0 forces off; anything else forces on.
void ff_force(int value);
int32_t ff_key_scancode();
void ff_get_stats(FfStats* out);
void ff_reset();
