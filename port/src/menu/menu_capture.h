#pragma once
// Rebinding capture for the Controls page: the next key, mouse button or gamepad
// input is checked against the slot it is for and stored as that slot's setting.
// Main thread only.
#include <cstdint>

#include "platform/input/binding.h"

namespace menu {

inline constexpr int32_t kCaptureMenuKey = -2;
inline constexpr int32_t kCaptureFastForward = -3;
inline constexpr int32_t kPadSlots = 20;
inline constexpr uint64_t kCaptureTimeoutNs = 10'000'000'000;

// Whether a physical input suits the slot (0..19, the menu key, fast forward).
bool capture_suits(int32_t slot, bool keyboard, const platform::binding::PhysicalInput& input);
// The setting text of an input: a scancode name, "Mouse%d", a gamepad button or
// an axis with its sign.
void capture_input_name(const platform::binding::PhysicalInput& input, char* out, size_t size);

}  // namespace menu

void menu_capture_start(int32_t slot, bool keyboard);
void menu_capture_cancel();
bool menu_capture_active();
int32_t menu_capture_slot();
bool menu_capture_keyboard();
void menu_capture_poll();
// Delivers an input as the input layer would (the self tests' path).
void menu_capture_deliver(const platform::binding::PhysicalInput& input);
