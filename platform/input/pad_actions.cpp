/*
 * Turns one port's mappings into a flat list of bindings from physical inputs to registered pad
 * actions. The actions are registered together on first use, and their ids are kept in the same
 * order as the name tables, so one index serves both. Building a set looks up each mapping entry's
 * index, skips entries without a usable input, and appends controller, key and extra bindings in
 * that order. Only the action ids persist between calls, so a changed mapping shows up once the
 * set is built again.
 */
#include "platform/input/pad_actions.h"

#include <algorithm>
#include <optional>

namespace platform::pad {
namespace {

using binding::ActionId;
using binding::ActionKind;
using binding::Binding;
using binding::PhysicalInput;

constexpr const char* kButtonNames[kPadButtonEntryCount] = {
    "platform.pad.a", "platform.pad.b", "platform.pad.x",  "platform.pad.y",    "platform.pad.start", "platform.pad.z",
    "platform.pad.l", "platform.pad.r", "platform.pad.up", "platform.pad.down", "platform.pad.left",  "platform.pad.right",
};
constexpr const char* kExtNames[kPadExtActionCount] = {
    "platform.pad.ext.back",          "platform.pad.ext.guide",        "platform.pad.ext.misc1",
    "platform.pad.ext.misc2",         "platform.pad.ext.misc3",        "platform.pad.ext.misc4",
    "platform.pad.ext.misc5",         "platform.pad.ext.misc6",        "platform.pad.ext.right_paddle1",
    "platform.pad.ext.left_paddle1",  "platform.pad.ext.right_paddle2", "platform.pad.ext.left_paddle2",
    "platform.pad.ext.right_stick",   "platform.pad.ext.left_stick",   "platform.pad.ext.touchpad",
};
// Parallel to kExtNames: entry n is the SDL button behind extension bit 0x2000 << n, so the last
// one, n = 14, answers to 0x8000000.
constexpr uint32_t kExtSdlButtons[kPadExtActionCount] = {4, 5, 15, 21, 22, 23, 24, 25, 16, 17, 18, 19, 8, 7, 20};
constexpr uint32_t kFirstExtBit = 0x2000;
constexpr const char* kAxisNames[kPadAxisActionCount] = {
    "platform.pad.left_x",  "platform.pad.left_y",    "platform.pad.right_x",
    "platform.pad.right_y", "platform.pad.trigger_l", "platform.pad.trigger_r",
};
// Indexed by axis id. The two directions of a stick axis share one action and differ in sign, so
// ids 0 and 1 drive left_x towards +1 and -1.
constexpr PadAxisInfo kAxisInfo[kPadAxisEntryCount] = {
    {"Left X+", "Right", 0, 1.0f, 0},  {"Left X-", "Left", 0, -1.0f, 0}, {"Left Y+", "Up", 1, 1.0f, 0},
    {"Left Y-", "Down", 1, -1.0f, 0},  {"Right X+", "Right", 2, 1.0f, 1}, {"Right X-", "Left", 2, -1.0f, 1},
    {"Right Y+", "Up", 3, 1.0f, 1},    {"Right Y-", "Down", 3, -1.0f, 1}, {"Trigger L", "N/A", 4, 1.0f, 2},
    {"Trigger R", "N/A", 5, 1.0f, 2},
};
constexpr uint32_t kSdlButtonCount = 26;
constexpr int32_t kSdlAxisCount = 6;
constexpr float kFullTravel = 32767.0f;
constexpr int kEntryL = 6;
constexpr int kEntryR = 7;

PadActions register_all() {
    PadActions a{};
    for (int i = 0; i < kPadButtonEntryCount; ++i) a.buttons[i] = binding::register_action({kButtonNames[i], ActionKind::button});
    for (int i = 0; i < kPadAxisActionCount; ++i) a.axes[i] = binding::register_action({kAxisNames[i], ActionKind::axis});
    for (int i = 0; i < kPadExtActionCount; ++i) a.ext[i] = binding::register_action({kExtNames[i], ActionKind::button});
    return a;
}

// The initialiser takes dead zone, scale and threshold in that order, unlike the parameters; all
// three parameters are floats, so a swap would compile silently.
Binding plain(PhysicalInput input, ActionId action, float scale, float threshold, float deadzone) {
    return {input, action, {}, deadzone, scale, threshold};
}

// The gamepad input of a controller axis entry: the SDL axis in the sign's
// direction, else the SDL button, else none.
std::optional<PhysicalInput> axis_entry_input(const PadControllerAxis& e, uint64_t source, bool* is_axis) {
    // A valid axis wins even when the entry also names a button. A sign other than -1 reads as the
    // positive direction.
    if (e.sdl_axis >= 0 && e.sdl_axis < kSdlAxisCount) {
        *is_axis = true;
        const auto dir = e.sign == -1 ? binding::AxisDirection::negative : binding::AxisDirection::positive;
        return PhysicalInput{source, binding::GamepadAxisInput{static_cast<uint32_t>(e.sdl_axis), dir}};
    }
    *is_axis = false;
    if (e.sdl_button >= 0 && static_cast<uint32_t>(e.sdl_button) < kSdlButtonCount) {
        return PhysicalInput{source, binding::GamepadButtonInput{static_cast<uint32_t>(e.sdl_button)}};
    }
    return std::nullopt;
}

std::optional<PhysicalInput> key_input(int32_t native, const PortBindingInputs& in) {
    if (native >= 0 && native <= 511) return PhysicalInput{in.keyboard_source, binding::KeyInput{static_cast<uint32_t>(native)}};
    // Mouse codes run downwards: -2 gives button 1 and -6 gives button 5, while -1 falls through
    // to no input.
    if (native <= -2 && native >= -6) {
        return PhysicalInput{in.mouse_source, binding::MouseButtonInput{static_cast<uint8_t>(-native - 1)}};
    }
    return std::nullopt;
}

int entry_of(uint16_t bit) {
    for (int i = 0; i < kPadButtonEntryCount; ++i) {
        if (kPadButtonEntryOrder[i] == bit) return i;
    }
    return -1;
}

// The sum is an int, so 65535 does not wrap. Settings from 32766 up give 1.0, and 0 gives 1/32767,
// which keeps the threshold above zero.
float trigger_threshold(uint16_t setting) {
    return std::clamp((setting + 1) / kFullTravel, 1.0f / kFullTravel, 1.0f);
}

// Dereferences the controller mapping at once; build_port_binding_set calls this only with a
// mapping and a non-zero gamepad source.
void add_controller_bindings(const PortBindingInputs& in, const PadActions& actions, std::vector<Binding>& out) {
    const PadControllerMapping& c = *in.controller;
    const uint64_t src = in.gamepad_source;
    bool l_has_button = false;
    bool r_has_button = false;
    for (const PadControllerButton& e : c.buttons) {
        const int entry = entry_of(e.pad_button);
        if (entry < 0 || e.sdl_button < 0 || static_cast<uint32_t>(e.sdl_button) >= kSdlButtonCount) continue;
        out.push_back(plain({src, binding::GamepadButtonInput{static_cast<uint32_t>(e.sdl_button)}},
                            actions.buttons[entry], 1.0f, 0.5f, 0.0f));
        // Set only after the range check, so an L or R entry without a usable SDL button leaves
        // trigger emulation free to act.
        l_has_button |= entry == kEntryL;
        r_has_button |= entry == kEntryR;
    }
    const PadControllerSettings& s = c.settings;
    // Settings are in raw axis units; 8192, for example, becomes about 0.25 of full travel.
    const float stick_deadzone[2] = {s.use_deadzones ? s.left_deadzone / kFullTravel : 0.0f,
                                     s.use_deadzones ? s.right_deadzone / kFullTravel : 0.0f};
    for (const PadControllerAxis& e : c.axes) {
        const PadAxisInfo* info = pad_axis_info(e.axis_id);
        bool is_axis = false;
        const std::optional<PhysicalInput> input = axis_entry_input(e, src, &is_axis);
        if (!info || !input) continue;
        // An entry driven by a button gets no dead zone. The test for below 2 also keeps the
        // trigger rows, whose slot is 2, from indexing past the two-element array.
        const float deadzone = is_axis && info->deadzone < 2 ? stick_deadzone[info->deadzone] : 0.0f;
        out.push_back(plain(*input, actions.axes[info->action], info->sign, 0.5f, deadzone));
    }
    if (s.emulate_triggers) {
        struct Emulated {
            bool has_button;
            uint16_t axis_id;
            int entry;
            uint16_t threshold;
        };
        // Axis ids 8 and 9 are triggers L and R. Their input gains a second binding here, to the
        // digital button, beside the analog one pushed above.
        for (const Emulated& t : {Emulated{l_has_button, 8, kEntryL, s.left_trigger_threshold},
                                  Emulated{r_has_button, 9, kEntryR, s.right_trigger_threshold}}) {
            if (t.has_button) continue;
            for (const PadControllerAxis& e : c.axes) {
                if (e.axis_id != t.axis_id) continue;
                bool is_axis = false;
                if (auto input = axis_entry_input(e, src, &is_axis)) {
                    out.push_back(plain(*input, actions.buttons[t.entry], 1.0f, trigger_threshold(t.threshold), 0.0f));
                }
                // Only the first entry with the trigger's id counts, even if it turned out to have
                // no input.
                break;
            }
        }
    }
    // These ignore the mapping tables, so an SDL button that the mapping also uses drives both its
    // pad button and its extension action.
    for (int i = 0; i < kPadExtActionCount; ++i) {
        out.push_back(plain({src, binding::GamepadButtonInput{kExtSdlButtons[i]}}, actions.ext[i], 1.0f, 0.5f, 0.0f));
    }
}

// Extra bindings name a kind of device; the port's own device of that kind is filled in.
bool place_on_port(PhysicalInput& input, const PortBindingInputs& in) {
    // Unbound keys take the mouse away along with the keyboard: either source becomes 0, and the
    // binding is then dropped.
    const bool keys = in.keys && in.keys->bound;
    if (std::holds_alternative<binding::KeyInput>(input.input)) input.source = keys ? in.keyboard_source : 0;
    else if (std::holds_alternative<binding::MouseButtonInput>(input.input)) input.source = keys ? in.mouse_source : 0;
    else input.source = in.gamepad_source;
    return input.source != 0;
}

}  // namespace

const PadActions& pad_actions() {
    static const PadActions actions = register_all();
    return actions;
}

// Matches one exact bit: 0x0100 finds A, but a combination such as 0x0300 finds nothing and gives
// 0.
ActionId action_for_button(uint16_t bit) {
    const int entry = entry_of(bit);
    return entry < 0 ? 0 : pad_actions().buttons[entry];
}

ActionId action_for_ext_button(uint32_t bit) {
    for (int i = 0; i < kPadExtActionCount; ++i) {
        if (bit == kFirstExtBit << i) return pad_actions().ext[i];
    }
    return 0;
}

uint32_t ext_sdl_button(int n) {
    return kExtSdlButtons[n];
}

const PadAxisInfo* pad_axis_info(uint32_t axis_id) {
    return axis_id < kPadAxisEntryCount ? &kAxisInfo[axis_id] : nullptr;
}

binding::BindingSet build_port_binding_set(const PortBindingInputs& in) {
    const PadActions& actions = pad_actions();
    binding::BindingSet set;
    if (in.gamepad_source != 0 && in.controller) add_controller_bindings(in, actions, set.bindings);
    if (in.keys && in.keys->bound) {
        for (const PadKeyButton& e : in.keys->buttons) {
            const int entry = entry_of(e.pad_button);
            const auto input = key_input(e.native, in);
            if (entry >= 0 && input) set.bindings.push_back(plain(*input, actions.buttons[entry], 1.0f, 0.5f, 0.0f));
        }
        for (const PadKeyAxis& e : in.keys->axes) {
            const PadAxisInfo* info = pad_axis_info(e.axis_id);
            const auto input = key_input(e.native, in);
            if (info && input) set.bindings.push_back(plain(*input, actions.axes[info->action], info->sign, 0.5f, 0.0f));
        }
    }
    if (in.extra) {
        // Works on a copy, because the sources filled in belong to this port and the given list
        // must stay generic.
        for (Binding b : *in.extra) {
            bool placed = place_on_port(b.input, in);
            // A binding needs all its inputs: one modifier without a device on this port drops the
            // whole binding.
            for (binding::Modifier& m : b.modifiers) placed = place_on_port(m.input, in) && placed;
            if (placed) set.bindings.push_back(std::move(b));
        }
    }
    return set;
}

}  // namespace platform::pad
