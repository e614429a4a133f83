#pragma once
// The 33 pad actions in the binding registry and the construction of one
// port's binding set from its key mapping, its controller's mapping and the
// extra bindings given for it. Main thread only (registration is thread-safe).
#include <cstdint>
#include <vector>

#include "platform/input/binding.h"
#include "platform/input/controller_mapping.h"

namespace platform::pad {

inline constexpr int kPadExtActionCount = 15;
inline constexpr int kPadAxisActionCount = 6;

struct PadActions {
    binding::ActionId buttons[kPadButtonEntryCount];  // in the entry order A, B, X, ... Right
    binding::ActionId ext[kPadExtActionCount];        // ext_buttons bits 0x2000 upward
    binding::ActionId axes[kPadAxisActionCount];      // left_x, left_y, right_x, right_y, trigger_l, trigger_r
};

// Registered on first use.
const PadActions& pad_actions();
// Pad button bit or extension bit to its action; 0 for other values.
binding::ActionId action_for_button(uint16_t bit);
binding::ActionId action_for_ext_button(uint32_t bit);
// SDL gamepad button that always drives extension action n.
uint32_t ext_sdl_button(int n);

struct PadAxisInfo {
    const char* name;
    const char* direction;
    int action;       // index into PadActions::axes
    float sign;
    int deadzone;     // 0 left stick, 1 right stick, 2 none
};
// Axis ids 0..9; null above.
const PadAxisInfo* pad_axis_info(uint32_t axis_id);

// What one port's set is built from. Null or 0 members are absent.
struct PortBindingInputs {
    uint64_t gamepad_source;
    uint64_t keyboard_source;
    uint64_t mouse_source;
    const PadControllerMapping* controller;  // with a gamepad source
    const PadKeyMapping* keys;
    const std::vector<binding::Binding>* extra;
};

binding::BindingSet build_port_binding_set(const PortBindingInputs& in);

}  // namespace platform::pad
