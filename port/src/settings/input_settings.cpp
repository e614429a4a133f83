/*
 * Turns one table of twenty input slots into forty text settings, a keyboard and a gamepad binding
 * for each, and adds the stick deadzones. The names, labels and help texts are composed once into
 * static buffers, on the first call that needs them, and the descriptors point into those buffers.
 * Lookups use the same slot number as the table. The clamp choice for scripted sticks is a
 * separate flag kept outside the registry.
 */
#include "port/src/settings/input_settings.h"

#include <cstdio>

#include "port/src/settings/settings.h"

namespace {

// The row number is the slot number used by every lookup here, so moving a row renumbers slots for
// callers. Axis id 0 is a real axis (main stick right), which is why buttons carry -1; stick rows
// carry button 0 instead.
constexpr InputSlot kSlots[kInputSlotCount] = {
    {"a", "A", 0, "Space", 0x0100, -1},
    {"b", "B", 0, "Left Shift", 0x0200, -1},
    {"x", "X", 0, "F", 0x0400, -1},
    {"y", "Y", 0, "R", 0x0800, -1},
    {"z", "Z", 0, "Tab", 0x0010, -1},
    {"l", "L", 0, "Q", 0x0040, -1},
    {"r", "R", 0, "E", 0x0020, -1},
    {"start", "START", 0, "Return", 0x1000, -1},
    {"dpad_up", "D-pad up", 1, "Up", 0x0008, -1},
    {"dpad_down", "D-pad down", 1, "Down", 0x0004, -1},
    {"dpad_left", "D-pad left", 1, "Left", 0x0001, -1},
    {"dpad_right", "D-pad right", 1, "Right", 0x0002, -1},
    {"lstick_up", "Main stick up", 2, "W", 0, 2},
    {"lstick_down", "Main stick down", 2, "S", 0, 3},
    {"lstick_left", "Main stick left", 2, "A", 0, 1},
    {"lstick_right", "Main stick right", 2, "D", 0, 0},
    {"cstick_up", "C-stick up", 3, "I", 0, 6},
    {"cstick_down", "C-stick down", 3, "K", 0, 7},
    {"cstick_left", "C-stick left", 3, "J", 0, 5},
    {"cstick_right", "C-stick right", 3, "L", 0, 4},
};
constexpr size_t kSlotCount = kInputSlotCount;

// Built at run time from the slot table; descriptors must outlive the registry.
struct SlotTexts {
    // Room for the longest case: "input.key." with "cstick_right" takes 22 characters and the
    // closing zero.
    char key_setting[40];
    char pad_setting[40];
    char key_label[40];
    char pad_label[40];
    char key_help[128];
    char pad_help[160];
};
SlotTexts g_texts[kSlotCount];
// Two descriptors for each slot, the key at twice the slot number and the pad right after it: slot
// 3 uses entries 6 and 7.
SettingDesc g_slot_settings[kSlotCount * 2];

const SettingDesc kDeadzoneSettings[] = {
    {.key = "input.deadzone", .type = SettingType::Float, .section = "Gamepad", .label = "Main stick deadzone",
     .float_default = 0.2441f, .float_min = 0.0f, .float_max = 0.6f,
     .help = "how far the main stick must move before the game sees it (a fraction of full travel); 0.24 is "
             "the game's own default"},
    {.key = "input.deadzone_c", .type = SettingType::Float, .section = "Gamepad", .label = "C-stick deadzone",
     .float_default = 0.2441f, .float_min = 0.0f, .float_max = 0.6f, .help = "the same for the C-stick"},
    {.key = "input.deadzone_gc", .type = SettingType::Float, .section = "Gamepad",
     .label = "GameCube main stick deadzone", .float_default = 0.15f, .float_min = 0.0f, .float_max = 0.6f,
     .help = "the main stick deadzone for a GameCube controller through an adapter; 0.15 is the console's own"},
    {.key = "input.deadzone_gc_c", .type = SettingType::Float, .section = "Gamepad",
     .label = "GameCube C-stick deadzone", .float_default = 0.15f, .float_min = 0.0f, .float_max = 0.6f,
     .help = "the same for the GameCube controller's C-stick"},
};

int g_scripted_clamp_sdk = 1;

void fill_slot_texts() {
    // The first text doubles as the "already built" mark, since no setting name is empty. Later
    // calls return here, so pointers already handed out keep their contents.
    if (g_texts[0].key_setting[0] != '\0') return;
    for (size_t i = 0; i < kSlotCount; ++i) {
        SlotTexts& t = g_texts[i];
        std::snprintf(t.key_setting, sizeof t.key_setting, "input.key.%s", kSlots[i].id);
        std::snprintf(t.pad_setting, sizeof t.pad_setting, "input.pad.%s", kSlots[i].id);
        std::snprintf(t.key_label, sizeof t.key_label, "Keyboard: %s", kSlots[i].label);
        std::snprintf(t.pad_label, sizeof t.pad_label, "Gamepad: %s", kSlots[i].label);
        // Each binding says which pad input it is: forty lines of one text would not.
        std::snprintf(t.key_help, sizeof t.key_help,
                      "the key for %s: an SDL key name (Space, Left Shift, ...), Mouse1..Mouse5 or empty for none",
                      kSlots[i].label);
        std::snprintf(t.pad_help, sizeof t.pad_help,
                      "the gamepad input for %s: an SDL gamepad button, or an axis with a sign (lefty-); empty = the "
                      "controller's default",
                      kSlots[i].label);
    }
}

}  // namespace

void input_register_settings() {
    // Must come first, as the descriptors below take pointers to these texts.
    fill_slot_texts();
    for (size_t i = 0; i < kSlotCount; ++i) {
        SlotTexts& t = g_texts[i];
        g_slot_settings[i * 2] = SettingDesc{
            .key = t.key_setting, .type = SettingType::Text, .section = "Keyboard", .label = t.key_label,
            .text_default = kSlots[i].default_key, .help = t.key_help};
        // No default text is given, unlike the key setting: an empty pad binding means the
        // controller's default.
        g_slot_settings[i * 2 + 1] = SettingDesc{
            .key = t.pad_setting, .type = SettingType::Text, .section = "Gamepad", .label = t.pad_label,
            .help = t.pad_help};
        settings_register(&g_slot_settings[i * 2]);
        settings_register(&g_slot_settings[i * 2 + 1]);
    }
    for (const auto& desc : kDeadzoneSettings) settings_register(&desc);
}

void input_set_scripted_clamp_sdk(int flag) {
    // Any nonzero flag is stored as 1, so the getter answers 0 or 1 only.
    g_scripted_clamp_sdk = flag ? 1 : 0;
}

int input_scripted_clamp_sdk() {
    return g_scripted_clamp_sdk;
}

const InputSlot* input_slot_row(int slot) {
    // Negative slots give null as well as those from 20 up.
    return slot >= 0 && slot < kInputSlotCount ? &kSlots[slot] : nullptr;
}

// Builds the texts if needed, so a name can be had before the settings are registered. The pointer
// leads into static storage and must not be freed.
const char* input_key_setting(int slot) {
    fill_slot_texts();
    return slot >= 0 && slot < kInputSlotCount ? g_texts[slot].key_setting : nullptr;
}

// Works like input_key_setting, with the same range check: slot 0 gives "input.pad.a", slot 20
// null.
const char* input_pad_setting(int slot) {
    fill_slot_texts();
    return slot >= 0 && slot < kInputSlotCount ? g_texts[slot].pad_setting : nullptr;
}
