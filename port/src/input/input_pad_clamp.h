#pragma once
// Which stick clamp a pad read gets: injected input (scripts, automation, replays)
// that reaches port 0 unchanged is clamped as the console SDK does, everything
// else with the SDK layer's standard clamp. Main thread only.
#include <cstdint>

#include "platform/input/pad_status.h"

inline constexpr int kScriptedClampMainStick = 1;
inline constexpr int kScriptedClampCStick = 2;

// The last pad image injected into port 0, kept until the injection ends.
void input_note_injected_pad(const PadStatus& image);
void input_clear_injected_pad();
bool input_has_injected_pad();

// After a read: notes which of port 0's stick pairs equal the injected image
// (only in the SDK scripted-clamp mode).
void input_scripted_clamp_check(const PadStatus status[kPadPortCount]);
// The noted flags (0 when none were noted); clears flags and mark.
int input_take_scripted_clamp_flags();
// The flags themselves, for the versus hook that may rewrite them after the check.
int* input_scripted_clamp_flags();

// Clamps one status as the game's pad layer does for each of its pads once a
// frame; only the first call after a read can take the SDK clamp.
void pad_clamp_one(PadStatus* one);
