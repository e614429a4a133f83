#pragma once
// The table of opened SDL gamepads and which of them serves each pad port. A
// port's controller is the gamepad whose SDL player index is the port number;
// per-port preferences in controller_ports.dat place known gamepads on their
// ports whenever a gamepad comes or goes. Also the machine's own motion sensors.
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

enum class PortMode : uint8_t { automatic = 0, empty = 1, specific = 2 };

struct PortPreference {
    PortMode mode;
    std::string guid;    // SDL's GUID text, for `specific`
    std::string serial;  // normalised; may be empty
};

struct ControllerIdentity {
    std::string guid;
    std::string serial;
};

inline constexpr const char* kPortPreferenceFileName = "controller_ports.dat";
inline constexpr uint32_t kPortPreferenceMagic = 0x54525043;  // "CPRT" as little-endian bytes
inline constexpr uint32_t kPortPreferenceVersion = 3;
inline constexpr uint32_t kPortPreferenceTextMax = 256;
inline constexpr uint16_t kFallbackRumbleDefault = 0x8000;

// The folder of the mapping files and of the port preferences; none before it is set.
void set_user_folder(const std::filesystem::path& folder);
const std::filesystem::path& user_folder();

// Opens and registers a gamepad, then places the gamepads on their ports; its
// instance id, or -1 when it could not be opened or is refused.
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

// Port preferences. Ports above 3 are ignored. With a controller the port takes
// that controller whenever it is connected; with null the port stays empty. Saves
// the file; moves no player index (the caller does).
void set_port_preference(int port, const Controller* controller);
// Null above port 3; loads the file first.
const PortPreference* port_preference(int port);
void fallback_rumble(uint16_t* low, uint16_t* high);

// The controller's GUID text and normalised serial.
ControllerIdentity identity_of(const Controller& controller);
// Drops '-' and ':' and lowers A..Z.
std::string normalize_serial(const std::string& serial);
// 2 the same controller, 1 the same model with the same serial over another
// connection, 0 no match.
int rate_identity(const ControllerIdentity& controller, const ControllerIdentity& stored);

// The machine's gyroscope (SDL sensor type 2) and accelerometer (type 1).
bool device_has_sensor(int sensor_type);
bool device_sensor_data(int sensor_type, float* data, int count);
// Turns the first two values by the display's quarter turns k = current - natural.
void rotate_sensor_values(int quarter_turns, float* data, int count);

// Stops every rumble and closes the device sensors (program end).
void shutdown();

// Forgets the preferences so that the next use reads the file again (tests).
void reset_port_preferences_for_tests();

}  // namespace platform::gamepad
