#pragma once
// SDL3 events turned into router events, the router's gamepad sources kept in
// step with SDL's gamepad devices, and the mouse cursor mode the layers ask for.
// Called by the window event pump. Main thread only.
#include <SDL3/SDL_events.h>

#include <cstdint>

#include "platform/input/router.h"

namespace platform::input {

void translate_sdl_event(const SDL_Event& event);
SourceHandle on_gamepad_added(uint32_t instance_id);
void on_gamepad_removed(uint32_t instance_id);
void on_gamepad_remapped(uint32_t instance_id);
// Asks the layers for the cursor mode and applies it to the window.
void update_cursor();
// Raw SDL axis value to -1..1 for sticks, 0..1 for the triggers (axes 4 and 5).
float normalize_gamepad_axis(uint32_t axis, int16_t raw);
binding::DeviceState snapshot_gamepad(uint32_t instance_id);

}  // namespace platform::input
