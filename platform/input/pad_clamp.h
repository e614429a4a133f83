#pragma once
// Stick and trigger clamps applied to pad statuses before the game uses them.
// Pure functions of their input; any thread.
#include "platform/input/pad_status.h"

// The SDK layer's clamp: the stick range beyond the dead zone is first rescaled
// onto 0..max, then confined to the octagon; triggers to their window.
void pad_clamp_standard(PadStatus status[kPadPortCount]);
// The console SDK's own clamp (no rescale): injected raw values read as on the console.
void pad_clamp_sdk(PadStatus status[kPadPortCount]);
// A circular stick clamp with the same dead zones and trigger window.
void pad_clamp_circle(PadStatus status[kPadPortCount]);

namespace platform::pad {

struct StickOctagon {
    int8_t max;
    int8_t xy;
    int8_t deadzone;
};

// One stick through the octagon; `rescale` selects the standard form.
void clamp_stick_octagon(int8_t* x, int8_t* y, StickOctagon octagon, bool rescale);
void clamp_stick_circle(int8_t* x, int8_t* y, int8_t radius, int8_t deadzone);
uint8_t clamp_trigger(uint8_t value, uint8_t min, uint8_t max);

}  // namespace platform::pad
