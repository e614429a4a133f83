#pragma once
// The input module's settings (twenty key and pad slots, dead zones) and the stick
// clamp that scripted input uses. Main thread only.
#include <cstdint>

constexpr int kInputSlotCount = 20;
constexpr int kInputGroupButtons = 0;
constexpr int kInputGroupDpad = 1;
constexpr int kInputGroupMainStick = 2;
constexpr int kInputGroupCStick = 3;

// One row of the slot table: a slot has either a pad button or a pad axis id.
struct InputSlot {
    const char* id;
    const char* label;
    int group;
    const char* default_key;
    uint16_t pad_button;  // 0 for a stick slot
    int axis_id;          // -1 for a button slot
};

void input_register_settings();
// 1: scripted sticks go through the SDK's clamp (the default); 0: the port's own.
void input_set_scripted_clamp_sdk(int flag);
int input_scripted_clamp_sdk();

// Null above slot 19.
const InputSlot* input_slot_row(int slot);
// "input.key.<id>" and "input.pad.<id>"; null above slot 19 (and before registration).
const char* input_key_setting(int slot);
const char* input_pad_setting(int slot);
