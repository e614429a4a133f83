#pragma once
// SDL input for tests without a window: pushed key events and SDL virtual
// gamepads, handed to the gamepad table and the router as the window's event
// pump does.
#include <SDL3/SDL.h>

#include <cstdint>
#include <string>

namespace test_support {

// Drains SDL's queue into the gamepad table and the input router.
void pump_input();
void push_key(SDL_Scancode scancode, bool down);
void push_mouse_button(uint8_t button, bool down);  // 1-based, as SDL numbers them

struct VirtualPadOptions {
    std::string name = "Test Pad";
    uint16_t vendor = 0;
    uint16_t product = 0;  // SDL derives the gamepad type from the two ids
};

// A virtual gamepad with every SDL button and axis; records the last rumble.
class VirtualPad {
public:
    explicit VirtualPad(const VirtualPadOptions& options = {});
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return joystick_ != nullptr; }
    SDL_JoystickID id() const { return id_; }
    SDL_Gamepad* gamepad() const { return SDL_GetGamepadFromID(id_); }
    int port() const;
    void set_port(int port);
    void press(SDL_GamepadButton button, bool down);
    void tilt(SDL_GamepadAxis axis, int16_t value);
    // Unplugs it; the destructor then does nothing.
    void detach();

    uint16_t rumble_low = 0xAAAA, rumble_high = 0xAAAA;
    int rumble_calls = 0;

private:
    static bool record_rumble(void* user, uint16_t low, uint16_t high);
    SDL_JoystickID id_ = 0;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace test_support
