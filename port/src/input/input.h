#pragma once
// The port's input module between the game and the PAD module: the pad read hook
// the game's pad layer calls, the twenty input slots turned into port 0's key and
// controller mappings, binding labels and rebinding for the settings menu, input
// blocking, and injected pad images. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/pad_status.h"

struct PlatformEvent;

// PADInit, then the slot bindings. The start-up step that loads the bindings.
void input_init();
// The read the game's pad layer uses each frame; returns the rumble mask.
uint32_t input_pad_read_hook(PadStatus status[kPadPortCount]);
// The read's last step, which versus play installs at start-up: it may exchange or
// replace the pads (a lockstep, a replay) and answers the connected mask. Without
// one the pads stay as read.
using PadReadStep = uint32_t (*)(PadStatus status[kPadPortCount], uint32_t mask, int* scripted_clamp_flags);
void input_set_pad_read_step(PadReadStep step);
// The frame loop's event watcher: notes a key pressed with Alt held, which keeps
// START from the next read (Alt+Enter toggles fullscreen).
void input_on_event(const PlatformEvent* event);

void input_apply_bindings();
// Every frame: the dead zones, and the bindings again when settings, the number of
// controllers or port 0's controller changed since the last apply.
void input_refresh_bindings();
void input_apply_deadzones();

// Port 0's controller name at the last apply, or "".
const char* input_pad0_name();

// A key setting's text as a native code: -1 none, -2..-6 mouse buttons 1..5,
// else an SDL scancode.
int32_t input_key_code(const char* text);
void input_key_label(int slot, char* buffer, size_t size);
// False when the slot has no label (no text and no controller default).
bool input_pad_binding_label(int slot, char* buffer, size_t size, bool* is_default);
// Binds the text to the slot; when another slot held the same control it takes
// this slot's old binding, and its label comes back (else "").
std::string input_bind_slot(int slot, bool is_pad, const char* text);
void input_clear_slot(int slot, bool is_pad);
void input_reset_settings();

void input_set_blocked(bool blocked);
bool input_is_blocked();

// 2: a GameCube-style controller by its ids, 1: SDL's GameCube type, 0 other.
int input_pad_is_gc_style(uint32_t port);

// Automation's injection into port 0; sticks limited to -127..127, triggers to 0..255.
void input_set_pad_override(int32_t buttons, int32_t stick_x, int32_t stick_y, int32_t cstick_x, int32_t cstick_y,
                            int32_t trigger_l, int32_t trigger_r);
// Ends the injection: port 0 is the player's own pad and keyboard again.
void input_clear_pad_override();
