#pragma once
// The held-input state of one input source: keys, mouse buttons, gamepad
// buttons and axes. Main thread only.
#include <cstdint>

namespace platform::binding {

struct DeviceState {
    uint64_t keys[8];         // bit n = SDL scancode n held (bit 0 never set)
    uint32_t mouse_buttons;   // bit (b - 1) = mouse button b held
    uint32_t gamepad_buttons; // bit n = SDL gamepad button n held
    float axes[6];            // SDL order; sticks in [-1, 1], triggers in [0, 1]
};

}  // namespace platform::binding
