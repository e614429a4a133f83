/*
 * Feeds made-up keyboard, mouse and gamepad input through SDL's own queue into the gamepad table
 * and the input router. Pushed keys and mouse buttons only wait in the queue until the next pump.
 * A virtual pad pumps by itself after being plugged in, unplugged, pressed or tilted, and that
 * pump also delivers whatever was queued before.
 */
#include "tests/support/virtual_input.h"

#include "platform/input/gamepad.h"
#include "platform/input/sdl_input.h"

namespace test_support {

namespace gp = platform::gamepad;
namespace in = platform::input;

void pump_input() {
    // A virtual pad's new button and axis values take effect, and become events, only at a
    // joystick update.
    SDL_UpdateJoysticks();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_EVENT_GAMEPAD_ADDED) {
            const int32_t id = gp::add_controller(static_cast<int32_t>(e.gdevice.which));
            // A negative id means the table did not take the pad, so the router never hears of it.
            if (id >= 0) in::on_gamepad_added(static_cast<uint32_t>(id));
        } else if (e.type == SDL_EVENT_GAMEPAD_REMOVED) {
            // The reverse of adding: the router lets go while the table still has its entry.
            in::on_gamepad_removed(e.gdevice.which);
            gp::remove_controller(static_cast<int32_t>(e.gdevice.which));
        } else {
            in::translate_sdl_event(e);
        }
    }
    in::flush_deferred();
}

void push_key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.timestamp = SDL_GetTicksNS();
    e.key.scancode = scancode;
    // The key code follows from the scancode under the current layout, without modifiers.
    e.key.key = SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false);
    e.key.down = down;
    SDL_PushEvent(&e);
}

void push_mouse_button(uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.timestamp = SDL_GetTicksNS();
    e.button.button = button;
    e.button.down = down;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
}

VirtualPad::VirtualPad(const VirtualPadOptions& options) {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    // SDL hands this pointer back to record_rumble, so the pad must stay at one address while
    // attached.
    desc.userdata = this;
    desc.Rumble = record_rumble;
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.vendor_id = options.vendor;
    desc.product_id = options.product;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    // One bit per axis: with 6 axes, 1 << 6 is 64, less 1 is 63, the six lowest bits.
    desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    desc.name = options.name.c_str();
    id_ = SDL_AttachVirtualJoystick(&desc);
    // joystick_ stays null here, so attached() is false and detach() does nothing.
    if (id_ == 0) return;
    joystick_ = SDL_OpenJoystick(id_);
    pump_input();
}

VirtualPad::~VirtualPad() { detach(); }

void VirtualPad::detach() {
    if (joystick_ == nullptr) return;
    SDL_CloseJoystick(joystick_);
    SDL_DetachVirtualJoystick(id_);
    joystick_ = nullptr;
    // Delivers the removal before returning; id_ keeps its old value.
    pump_input();
}

int VirtualPad::port() const { return SDL_GetGamepadPlayerIndex(gamepad()); }

void VirtualPad::set_port(int port) { SDL_SetGamepadPlayerIndex(gamepad(), port); }

void VirtualPad::press(SDL_GamepadButton button, bool down) {
    SDL_SetJoystickVirtualButton(joystick_, button, down);
    pump_input();
}

void VirtualPad::tilt(SDL_GamepadAxis axis, int16_t value) {
    SDL_SetJoystickVirtualAxis(joystick_, axis, value);
    pump_input();
}

bool VirtualPad::record_rumble(void* user, uint16_t low, uint16_t high) {
    auto* pad = static_cast<VirtualPad*>(user);
    pad->rumble_low = low;
    pad->rumble_high = high;
    ++pad->rumble_calls;
    return true;
}

}  // namespace test_support
