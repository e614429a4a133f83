#pragma once
// The table of opened SDL gamepads and which of them serves each pad port. A
// port's controller is the gamepad whose SDL player index is the port number.
// Main thread only: SDL events are pumped and the PAD layer runs there.
#include <SDL3/SDL_gamepad.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/input/controller_mapping.h"

namespace platform::gamepad {

struct Controller {
    SDL_Gamepad* gamepad;
    uint8_t is_gc_adapter;  // one port of a GameCube controller adapter
    int32_t instance;
    uint8_t has_rumble;
    uint16_t vendor;
    uint16_t product;
    int32_t sdl_type;
    // Buttons, axes, settings, rumble strengths and the loaded mark; the PAD
    // layer fills them from the model's mapping file.
    PadControllerMapping mapping;
    uint8_t led_color[3];
    uint8_t led_pending;  // the colour still has to be sent
    uint8_t has_rgb_led;
};

// The folder of the mapping files and of the port preferences; none before it is set.
void set_user_folder(const std::filesystem::path& folder);
const std::filesystem::path& user_folder();

// Opens and registers a gamepad; its instance id, or -1 when it could not be
// opened or is refused.
int32_t add_controller(int32_t instance_id);
void remove_controller(int32_t instance_id);

// The first controller in table order whose player index is the port; null for none.
Controller* controller_for_port(int port);
// 0 when the port has no controller.
int32_t instance_for_port(int port);
std::string controller_name(int32_t instance_id);
void rumble(int32_t instance_id, uint16_t low, uint16_t high, uint32_t duration_ms);
// What identifies the controller's model and port to its mapping file.
pad::ControllerIdentity mapping_identity(const Controller& controller);

// Enumeration in table order.
size_t controller_count();
Controller* controller_at(size_t index);

// Stops every rumble (program end).
void shutdown();

}  // namespace platform::gamepad
