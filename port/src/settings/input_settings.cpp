#include "port/src/settings/input_settings.h"

#include <cstdio>

#include "port/src/settings/settings.h"

namespace {

struct InputSlot {
    const char* id;
    const char* label;
    const char* default_key;
};

constexpr InputSlot kSlots[] = {
    {"a", "A", "Space"},
    {"b", "B", "Left Shift"},
    {"x", "X", "F"},
    {"y", "Y", "R"},
    {"z", "Z", "Tab"},
    {"l", "L", "Q"},
    {"r", "R", "E"},
    {"start", "START", "Return"},
    {"dpad_up", "D-pad up", "Up"},
    {"dpad_down", "D-pad down", "Down"},
    {"dpad_left", "D-pad left", "Left"},
    {"dpad_right", "D-pad right", "Right"},
    {"lstick_up", "Main stick up", "W"},
    {"lstick_down", "Main stick down", "S"},
    {"lstick_left", "Main stick left", "A"},
    {"lstick_right", "Main stick right", "D"},
    {"cstick_up", "C-stick up", "I"},
    {"cstick_down", "C-stick down", "K"},
    {"cstick_left", "C-stick left", "J"},
    {"cstick_right", "C-stick right", "L"},
};
constexpr size_t kSlotCount = sizeof kSlots / sizeof kSlots[0];

// Built at run time from the slot table; descriptors must outlive the registry.
struct SlotTexts {
    char key_setting[40];
    char pad_setting[40];
    char key_label[40];
    char pad_label[40];
};
SlotTexts g_texts[kSlotCount];
SettingDesc g_slot_settings[kSlotCount * 2];

const SettingDesc kDeadzoneSettings[] = {
    {.key = "input.deadzone", .type = SettingType::Float, .section = "Gamepad", .label = "Main stick deadzone",
     .float_default = 0.2441f, .float_min = 0.0f, .float_max = 0.6f,
     .help = "how far the main stick must move before the game sees it (a fraction of full travel); 0.24 is "
             "Platform's own default"},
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

}  // namespace

void input_register_settings() {
    for (size_t i = 0; i < kSlotCount; ++i) {
        SlotTexts& t = g_texts[i];
        std::snprintf(t.key_setting, sizeof t.key_setting, "input.key.%s", kSlots[i].id);
        std::snprintf(t.pad_setting, sizeof t.pad_setting, "input.pad.%s", kSlots[i].id);
        std::snprintf(t.key_label, sizeof t.key_label, "Keyboard: %s", kSlots[i].label);
        std::snprintf(t.pad_label, sizeof t.pad_label, "Gamepad: %s", kSlots[i].label);
        g_slot_settings[i * 2] = SettingDesc{
            .key = t.key_setting, .type = SettingType::Text, .section = "Keyboard", .label = t.key_label,
            .text_default = kSlots[i].default_key,
            .help = "SDL key name (Space, Left Shift, ...), Mouse1..Mouse5 or empty for none"};
        g_slot_settings[i * 2 + 1] = SettingDesc{
            .key = t.pad_setting, .type = SettingType::Text, .section = "Gamepad", .label = t.pad_label,
            .help = "SDL gamepad button, or axis with a sign (lefty-); empty = the controller's default"};
        settings_register(&g_slot_settings[i * 2]);
        settings_register(&g_slot_settings[i * 2 + 1]);
    }
    for (const auto& desc : kDeadzoneSettings) settings_register(&desc);
}

void input_set_scripted_clamp_sdk(int flag) {
    g_scripted_clamp_sdk = flag ? 1 : 0;
}

int input_scripted_clamp_sdk() {
    return g_scripted_clamp_sdk;
}
