/*
 * Polls one SDL gamepad into Dear ImGui key events, and looks up the ImGui key for an SDL button
 * or axis. The feed and the button lookup share kButtons, so a pair added there reaches both. No
 * state is kept between calls: the pad is searched for anew and its readings are queued again each
 * time. Call the feed before ImGui::NewFrame for its events to count in that frame.
 */
#include "port/src/menu/menu_gamepad.h"

#include <SDL3/SDL_gamepad.h>

#include <algorithm>

#include "imgui.h"
#include "port/src/settings/settings.h"

namespace menu {
namespace {

constexpr float kAxisMax = 32767.0f;
// Stick travel below this is rest; the navigation reads the rest as a press.
constexpr float kStickDeadZone = 8000.0f;
constexpr float kTriggerDeadZone = 8000.0f;

struct ButtonKey {
    SDL_GamepadButton button;
    ImGuiKey key;
};

const ButtonKey kButtons[] = {
    {SDL_GAMEPAD_BUTTON_START, ImGuiKey_GamepadStart},
    {SDL_GAMEPAD_BUTTON_BACK, ImGuiKey_GamepadBack},
    {SDL_GAMEPAD_BUTTON_WEST, ImGuiKey_GamepadFaceLeft},
    {SDL_GAMEPAD_BUTTON_EAST, ImGuiKey_GamepadFaceRight},
    {SDL_GAMEPAD_BUTTON_NORTH, ImGuiKey_GamepadFaceUp},
    {SDL_GAMEPAD_BUTTON_SOUTH, ImGuiKey_GamepadFaceDown},
    {SDL_GAMEPAD_BUTTON_DPAD_LEFT, ImGuiKey_GamepadDpadLeft},
    {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, ImGuiKey_GamepadDpadRight},
    {SDL_GAMEPAD_BUTTON_DPAD_UP, ImGuiKey_GamepadDpadUp},
    {SDL_GAMEPAD_BUTTON_DPAD_DOWN, ImGuiKey_GamepadDpadDown},
    {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, ImGuiKey_GamepadL1},
    {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, ImGuiKey_GamepadR1},
    {SDL_GAMEPAD_BUTTON_LEFT_STICK, ImGuiKey_GamepadL3},
    {SDL_GAMEPAD_BUTTON_RIGHT_STICK, ImGuiKey_GamepadR3},
};

// Rescales the travel past the dead zone to 0..1: 8000 gives 0, 32767 gives 1. Negative values
// clamp to 0, so a stick axis and its negation can feed opposite keys.
float share(float value, float dead_zone) {
    return std::clamp((value - dead_zone) / (kAxisMax - dead_zone), 0.0f, 1.0f);
}

void analog(ImGuiIO& io, ImGuiKey key, float value, float dead_zone) {
    float v = share(value, dead_zone);
    // Down above a tenth of the rescaled travel: about 10477 raw with a dead zone of 8000.
    io.AddKeyAnalogEvent(key, v > 0.1f, v);
}

SDL_Gamepad* first_gamepad() {
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    SDL_Gamepad* pad = nullptr;
    // SDL returns null for a pad that is connected but not opened, so the search passes over it.
    for (int i = 0; ids && i < count && !pad; ++i) pad = SDL_GetGamepadFromID(ids[i]);
    SDL_free(ids);
    return pad;
}

}  // namespace

void menu_gamepad_feed() {
    ImGuiIO& io = ImGui::GetIO();
    SDL_Gamepad* pad = settings_get_int("menu.gamepad_open") ? first_gamepad() : nullptr;
    if (!pad) {
        // Without this flag ImGui clears its gamepad keys, so one held as the pad goes away does
        // not stay down.
        io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
        return;
    }
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    for (const ButtonKey& b : kButtons) io.AddKeyEvent(b.key, SDL_GetGamepadButton(pad, b.button));
    analog(io, ImGuiKey_GamepadL2, SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER), kTriggerDeadZone);
    analog(io, ImGuiKey_GamepadR2, SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER), kTriggerDeadZone);
    // SDL's Y axis grows downwards, hence -ly for up. Both directions are sent each time, which
    // releases the one let go.
    float lx = SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFTX), ly = SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFTY);
    analog(io, ImGuiKey_GamepadLStickLeft, -lx, kStickDeadZone);
    analog(io, ImGuiKey_GamepadLStickRight, lx, kStickDeadZone);
    analog(io, ImGuiKey_GamepadLStickUp, -ly, kStickDeadZone);
    analog(io, ImGuiKey_GamepadLStickDown, ly, kStickDeadZone);
}

ImGuiKey menu_gamepad_button_key(uint32_t sdl_button) {
    for (const ButtonKey& b : kButtons)
        if (static_cast<uint32_t>(b.button) == sdl_button) return b.key;
    return ImGuiKey_None;
}

ImGuiKey menu_gamepad_axis_key(uint32_t sdl_axis, bool negative) {
    switch (sdl_axis) {
        case SDL_GAMEPAD_AXIS_LEFTX: return negative ? ImGuiKey_GamepadLStickLeft : ImGuiKey_GamepadLStickRight;
        case SDL_GAMEPAD_AXIS_LEFTY: return negative ? ImGuiKey_GamepadLStickUp : ImGuiKey_GamepadLStickDown;
        case SDL_GAMEPAD_AXIS_RIGHTX: return negative ? ImGuiKey_GamepadRStickLeft : ImGuiKey_GamepadRStickRight;
        case SDL_GAMEPAD_AXIS_RIGHTY: return negative ? ImGuiKey_GamepadRStickUp : ImGuiKey_GamepadRStickDown;
        // A trigger moves one way only, so negative is ignored.
        case SDL_GAMEPAD_AXIS_LEFT_TRIGGER: return ImGuiKey_GamepadL2;
        case SDL_GAMEPAD_AXIS_RIGHT_TRIGGER: return ImGuiKey_GamepadR2;
        default: return ImGuiKey_None;
    }
}

}  // namespace menu
