#pragma once
// A controller model's mapping: SDL gamepad buttons and axes to pad buttons and
// axis directions, its settings block and rumble strengths, with the built-in
// defaults by SDL gamepad type. Main thread only.
#include <cstdint>
#include <string>

#include "platform/input/pad_mapping.h"

struct PadControllerButton {
    int32_t sdl_button;  // 0..25, else unbound
    uint16_t pad_button;
};

// An analog input from the SDL axis (0..5) in the sign's direction, or, when the
// axis is not 0..5, from the SDL button (0..25).
struct PadControllerAxis {
    int32_t sdl_axis;
    int32_t sign;  // +1 or -1
    int32_t sdl_button;
    uint16_t axis_id;
};

struct PadControllerSettings {
    uint8_t emulate_triggers;  // digital L and R from the analog triggers without buttons of their own
    uint8_t use_deadzones;
    uint16_t left_deadzone;  // of 32767
    uint16_t right_deadzone;
    uint16_t left_trigger_threshold;  // of 32767
    uint16_t right_trigger_threshold;
};
static_assert(sizeof(PadControllerSettings) == 10);

inline constexpr uint16_t kPadDefaultRumbleStrength = 0x7FFF;

// The mapping part of a connected controller's record.
struct PadControllerMapping {
    PadControllerButton buttons[kPadButtonEntryCount];
    PadControllerAxis axes[kPadAxisEntryCount];
    PadControllerSettings settings;
    uint16_t rumble_low;
    uint16_t rumble_high;
    uint8_t native_rumble;
    uint8_t mapping_loaded;  // set before the file is read, so a bad file is not retried
};

namespace platform::pad {

// What identifies a controller model and its port for its mapping file.
struct ControllerIdentity {
    std::string name;  // SDL's gamepad name
    uint16_t vendor;
    uint16_t product;
    int32_t sdl_type;      // SDL_GamepadType
    int32_t player_index;  // the pad port, -1 without one
    bool is_gc_adapter;    // one port of a GameCube adapter: one record per port in its file
};

inline constexpr uint16_t kGcAdapterVendor = 0x057E;
inline constexpr uint16_t kGcAdapterProduct = 0x0337;
// An SDL type-7 controller with this product has a table of its own.
inline constexpr uint16_t kType7SpecialProduct = 0x2073;
inline constexpr int32_t kSdlTypeSpecial = 7;

// Table selectors of replace_default_mapping: 1 the standard table, 2..9 and 11
// the table of that SDL type, 12 the type-7 controller with product 0x2073.
inline constexpr int kDefaultTableStandard = 1;
inline constexpr int kDefaultTableType7Special = 12;

void default_controller_buttons(int32_t sdl_type, uint16_t product, PadControllerButton out[kPadButtonEntryCount]);
void default_controller_axes(PadControllerAxis out[kPadAxisEntryCount]);
PadControllerSettings default_controller_settings(const ControllerIdentity& identity);
// Fresh record of a newly connected controller: defaults, full rumble, not loaded.
PadControllerMapping default_controller_mapping(const ControllerIdentity& identity);

// Replaces the button table chosen by `type` (none for 10 and unknown types) and,
// for every type, the axis table.
void replace_default_mapping(const PadControllerButton buttons[kPadButtonEntryCount],
                             const PadControllerAxis axes[kPadAxisEntryCount], int type);
// Back to the built-in tables (program start; tests).
void restore_builtin_default_mappings();

}  // namespace platform::pad
