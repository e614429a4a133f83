/*
 * Keeps one writable set of default mappings, button tables by controller type and a single axis
 * table, and copies them into controller records. default_controller_mapping builds a full record
 * by calling the other default functions. Replacing or restoring the tables affects only later
 * copies; records already filled keep their values.
 */
#include "platform/input/controller_mapping.h"

#include <array>
#include <cstring>

namespace platform::pad {
namespace {

using ButtonTable = std::array<PadControllerButton, kPadButtonEntryCount>;
using AxisTable = std::array<PadControllerAxis, kPadAxisEntryCount>;

constexpr int32_t kNone = kPadNativeNone;

// SDL3 button numbers in the entry order A, B, X, Y, Start, Z, L, R, Up, Down, Left, Right.
constexpr ButtonTable make_table(std::array<int32_t, kPadButtonEntryCount> sdl) {
    ButtonTable t{};
    for (int i = 0; i < kPadButtonEntryCount; ++i) t[i] = {sdl[i], kPadButtonEntryOrder[i]};
    return t;
}

// L and R have no button here; emulate_triggers can still derive them from the analog triggers.
constexpr ButtonTable kStandard = make_table({0, 1, 2, 3, 6, 10, kNone, kNone, 11, 12, 13, 14});
// East and west swapped.
constexpr ButtonTable kSwapped = make_table({0, 2, 1, 3, 6, 10, kNone, kNone, 11, 12, 13, 14});
constexpr ButtonTable kType11 = make_table({0, 2, 1, 3, 6, 10, 22, 23, 11, 12, 13, 14});
constexpr ButtonTable kType7Special = make_table({0, 2, 1, 3, 6, 4, 9, 10, 11, 12, 13, 14});

// Each entry turns one direction of an SDL axis into one axis id. SDL's vertical axes grow
// downward, so {1, -1, kNone, 2} sends a stick pushed up to id 2.
constexpr AxisTable kAxes = {{
    {0, +1, kNone, 0}, {0, -1, kNone, 1}, {1, -1, kNone, 2}, {1, +1, kNone, 3}, {2, +1, kNone, 4},
    {2, -1, kNone, 5}, {3, -1, kNone, 6}, {3, +1, kNone, 7}, {4, +1, kNone, 8}, {5, +1, kNone, 9},
}};

// Index 0 standard, 1..11 by SDL type (1 and 10 unused: they read the standard table),
// 12 the type-7 controller with the special product.
struct Tables {
    std::array<ButtonTable, 13> buttons;
    AxisTable axes;
};

Tables builtin_tables() {
    Tables t{};
    // Every slot starts as the standard table, so a type without a table of its own, such as 4,
    // still reads valid entries.
    t.buttons.fill(kStandard);
    t.buttons[2] = kSwapped;
    t.buttons[3] = kSwapped;
    t.buttons[11] = kType11;
    t.buttons[12] = kType7Special;
    t.axes = kAxes;
    return t;
}

Tables g_tables = builtin_tables();

int table_index(int32_t sdl_type, uint16_t product) {
    // Has to come before the range test, which would return 7 for this controller too.
    if (sdl_type == kSdlTypeSpecial && product == kType7SpecialProduct) return 12;
    if (sdl_type >= 2 && sdl_type <= 11 && sdl_type != 10) return sdl_type;
    return 0;
}

}  // namespace

void default_controller_buttons(int32_t sdl_type, uint16_t product, PadControllerButton out[kPadButtonEntryCount]) {
    const ButtonTable& t = g_tables.buttons[table_index(sdl_type, product)];
    std::memcpy(out, t.data(), sizeof(t));
}

void default_controller_axes(PadControllerAxis out[kPadAxisEntryCount]) {
    std::memcpy(out, g_tables.axes.data(), sizeof(g_tables.axes));
}

PadControllerSettings default_controller_settings(const ControllerIdentity& identity) {
    const bool special = identity.sdl_type == kSdlTypeSpecial && identity.product == kType7SpecialProduct;
    const uint8_t emulate = identity.is_gc_adapter || special ? 0 : 1;
    // Of 32767, the deadzones are about 24% and the trigger thresholds about 95%.
    return {emulate, 1, 8000, 8000, 31150, 31150};
}

PadControllerMapping default_controller_mapping(const ControllerIdentity& identity) {
    // Zeroing leaves mapping_loaded at 0, so ensure_controller_mapping_loaded still does its work
    // on the new record.
    PadControllerMapping m{};
    default_controller_buttons(identity.sdl_type, identity.product, m.buttons);
    default_controller_axes(m.axes);
    m.settings = default_controller_settings(identity);
    m.rumble_low = kPadDefaultRumbleStrength;
    m.rumble_high = kPadDefaultRumbleStrength;
    return m;
}

void replace_default_mapping(const PadControllerButton buttons[kPadButtonEntryCount],
                             const PadControllerAxis axes[kPadAxisEntryCount], int type) {
    // Type 1 goes to index 0, because slot 1 is not read. Type 7 changes slot 7 but not the
    // special product's slot 12. Type 10 leaves the index at -1, so just the axes change.
    int index = -1;
    if (type == kDefaultTableStandard) index = 0;
    else if (type >= 2 && type <= 11 && type != 10) index = type;
    else if (type == kDefaultTableType7Special) index = 12;
    if (index >= 0) std::memcpy(g_tables.buttons[index].data(), buttons, sizeof(ButtonTable));
    std::memcpy(g_tables.axes.data(), axes, sizeof(AxisTable));
}

void restore_builtin_default_mappings() {
    g_tables = builtin_tables();
}

}  // namespace platform::pad
