#include "platform/input/gamepad.h"

#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_properties.h>

#include <unordered_map>

#include "platform/core/log.h"

namespace platform::gamepad {

namespace {

const LogModule kLog{"platform::gamepad"};

// A device that presents itself as a gamepad but is not one.
constexpr uint16_t kRefusedVendor = 0x05AC;
constexpr uint16_t kRefusedProduct = 0x0003;

std::unordered_map<int32_t, Controller>& table() {
    static std::unordered_map<int32_t, Controller> controllers;
    return controllers;
}

std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

std::string name_or_unknown(SDL_Gamepad* gamepad) {
    const char* name = gamepad != nullptr ? SDL_GetGamepadName(gamepad) : nullptr;
    return name != nullptr ? name : "unknown";
}

}  // namespace

void set_user_folder(const std::filesystem::path& path) { folder() = path; }
const std::filesystem::path& user_folder() { return folder(); }

pad::ControllerIdentity mapping_identity(const Controller& c) {
    const char* name = SDL_GetGamepadName(c.gamepad);
    return {name != nullptr ? name : "", c.vendor, c.product, c.sdl_type, SDL_GetGamepadPlayerIndex(c.gamepad),
            c.is_gc_adapter != 0};
}

int32_t add_controller(int32_t instance_id) {
    SDL_Gamepad* gamepad = SDL_OpenGamepad(static_cast<SDL_JoystickID>(instance_id));
    if (gamepad == nullptr) return -1;
    Controller c{};
    c.gamepad = gamepad;
    c.vendor = SDL_GetGamepadVendor(gamepad);
    c.product = SDL_GetGamepadProduct(gamepad);
    if (c.vendor == kRefusedVendor && c.product == kRefusedProduct) {
        SDL_CloseGamepad(gamepad);
        return -1;
    }
    c.is_gc_adapter = c.vendor == pad::kGcAdapterVendor && c.product == pad::kGcAdapterProduct;
    c.sdl_type = SDL_GetGamepadType(gamepad);
    const SDL_PropertiesID props = SDL_GetGamepadProperties(gamepad);
    c.has_rumble = SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_RUMBLE_BOOLEAN, true);
    c.has_rgb_led = SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_RGB_LED_BOOLEAN, false);
    c.instance = static_cast<int32_t>(SDL_GetJoystickID(SDL_GetGamepadJoystick(gamepad)));
    // Usable defaults even without a user folder; the mapping file refines them.
    c.mapping = pad::default_controller_mapping(mapping_identity(c));
    c.led_color[0] = c.led_color[1] = c.led_color[2] = 255;
    c.led_pending = 1;
    kLog.info("Added controller '{}' (instance {}, vid {:04x}, pid {:04x}, type {})", name_or_unknown(gamepad),
              c.instance, c.vendor, c.product, c.sdl_type);
    table()[c.instance] = c;
    return c.instance;
}

void remove_controller(int32_t instance_id) {
    auto it = table().find(instance_id);
    if (it == table().end()) return;
    kLog.info("Removed controller '{}' (instance {})", name_or_unknown(it->second.gamepad), instance_id);
    SDL_CloseGamepad(it->second.gamepad);
    table().erase(it);
}

Controller* controller_for_port(int port) {
    if (port < 0 || port >= kPadPortCount) return nullptr;
    for (auto& [id, c] : table())
        if (SDL_GetGamepadPlayerIndex(c.gamepad) == port) return &c;
    return nullptr;
}

int32_t instance_for_port(int port) {
    const Controller* c = controller_for_port(port);
    return c != nullptr ? c->instance : 0;
}

std::string controller_name(int32_t instance_id) {
    auto it = table().find(instance_id);
    if (it == table().end()) return {};
    const char* name = SDL_GetGamepadName(it->second.gamepad);
    return name != nullptr ? name : "";
}

void rumble(int32_t instance_id, uint16_t low, uint16_t high, uint32_t duration_ms) {
    auto it = table().find(instance_id);
    if (it != table().end()) SDL_RumbleGamepad(it->second.gamepad, low, high, duration_ms);
}

size_t controller_count() { return table().size(); }

Controller* controller_at(size_t index) {
    for (auto& [id, c] : table())
        if (index-- == 0) return &c;
    return nullptr;
}

void shutdown() {
    for (auto& [id, c] : table())
        if (c.has_rumble) SDL_RumbleGamepad(c.gamepad, 0, 0, 0);
}

}  // namespace platform::gamepad
