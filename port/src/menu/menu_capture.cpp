/*
 * Turns the next key press, button press or stick push into a stored binding. A start asks the
 * input layer for one input, delivery merely records it in the shared capture state, and the
 * regular poll later judges it, writes the settings and tells the player, so no setting is changed
 * from inside the input callback. An input that does not suit is dropped and another is asked for,
 * until one fits, Escape cancels or the time runs out. After a binding is written, the other users
 * of the same key or button are looked up, and each clash found is told in a message of its own.
 */
#include "port/src/menu/menu_capture.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/input/capture.h"
#include "port/src/menu/menu_gamepad.h"
#include "port/src/input/input.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"

namespace menu {
namespace {

using platform::binding::GamepadAxisInput;
using platform::binding::GamepadButtonInput;
using platform::binding::KeyInput;
using platform::binding::MouseButtonInput;
using platform::binding::PhysicalInput;

// Escape ends a capture before its suitability is judged, so it cannot be bound from here.
constexpr uint32_t kEscapeScancode = SDL_SCANCODE_ESCAPE;
// The longest setting text kept, without its terminator: apply's buffer is one byte larger, 48.
constexpr size_t kNameChars = 47;
// The slot groups that take an axis as well as a button; the L and R slots below do so too, by
// their own numbers.
constexpr int kStickGroupMain = 2;
constexpr int kStickGroupC = 3;
constexpr int32_t kSlotL = 5;
constexpr int32_t kSlotR = 6;

// The one capture there can be at a time. The input field means something only while got_input is
// set, and keyboard false means the gamepad. started_ns is written at the start and not when the
// capture is armed again.
struct Capture {
    bool active = false;
    int32_t slot = 0;
    bool keyboard = true;
    uint64_t started_ns = 0;
    bool got_input = false;
    PhysicalInput input{};
};

Capture g_capture;

// Asks for one input only, so poll must call this again after each one it refuses. The callback
// goes through menu_capture_deliver, the same way in that the self tests use.
void arm() {
    g_capture.got_input = false;
    platform::input::capture_next([](const PhysicalInput& input) { menu_capture_deliver(input); });
}

// What a key does in play besides what it was just bound to, as the end of a sentence.
constexpr const char* kOpensMenu = "opens and closes this menu";
constexpr const char* kFastForwards = "fast-forwards while held";

// An unset or empty setting matches no name. The comparison is exact, capitals included, which
// works because the names come from capture_input_name, the same text that the captures store.
bool key_setting_is(const char* key, const char* name) {
    const char* value = settings_get_string(key);
    return value != nullptr && *value != '\0' && std::strcmp(value, name) == 0;
}

// While the menu pauses the pad, the menu key opens and closes it before the game reads
// the key, so the game button on the same key is never pressed by it.
bool menu_takes_its_key() { return settings_get_int("menu.block_input") != 0; }

// Two questions choose among four messages: whether the menu key or the game slot was the one just
// bound, which decides how the sentence starts, and whether the menu takes its key before the
// game, which decides whether the game button is pressed as well.
void say_menu_and_game(const char* name, const char* label, bool menu_key_captured) {
    const bool taken = menu_takes_its_key();
    if (menu_key_captured && taken)
        menu_toast("%s is also bound to %s in the game, but the menu takes it first: in play it %s and never presses "
                   "%s.", name, label, kOpensMenu, label);
    else if (menu_key_captured)
        menu_toast("%s is also bound to %s in the game, so in play it %s and presses %s too.", name, label, kOpensMenu,
                   label);
    else if (taken)
        menu_toast("%s is also the menu key, which takes it first: in play it %s and never presses %s.", name,
                   kOpensMenu, label);
    else
        menu_toast("%s is also the menu key, so in play it %s and presses %s too.", name, kOpensMenu, label);
}

// The game slots that have a key (or a button) just bound to the menu or to fast forward.
void game_slots_check(const char* name, bool pad, bool menu_key) {
    // The loop does not stop at the first match: a key found on two slots gives two messages.
    for (int slot = 0; slot < kPadSlots; ++slot) {
        const char* key = pad ? input_pad_setting(slot) : input_key_setting(slot);
        // A slot without a setting for this device is passed over.
        if (key == nullptr || !key_setting_is(key, name)) continue;
        const char* label = input_slot_row(slot)->label;
        if (menu_key) say_menu_and_game(name, label, true);
        else
            menu_toast("%s is also bound to %s in the game, so in play it %s and presses %s too.", name, label,
                       kFastForwards, label);
    }
}

// Writes the new binding first and looks for clashes afterwards, since the checks compare the name
// with the settings as they now stand. The slot number decides the branch: -3 is fast forward, -2
// the menu key, and the rest are game slots, for which input_slot_row must have a row.
void apply(const PhysicalInput& input) {
    char name[kNameChars + 1];
    capture_input_name(input, name, sizeof name);
    int32_t slot = g_capture.slot;
    if (slot == kCaptureFastForward) {
        settings_set_string(g_capture.keyboard ? "ff.key" : "ff.pad", name);
        menu_toast("Fast forward %s: %s", g_capture.keyboard ? "key" : "button", name);
        game_slots_check(name, !g_capture.keyboard, false);
        // The menu key is a keyboard setting, so a gamepad button just given to fast forward is
        // not compared with it.
        if (g_capture.keyboard && key_setting_is("menu.toggle_key", name))
            menu_toast("%s is also the menu key, so in play it %s and %s too.", name, kOpensMenu, kFastForwards);
    } else if (slot == kCaptureMenuKey) {
        settings_set_string("menu.toggle_key", name);
        menu_toast("Menu key: %s", name);
        game_slots_check(name, false, true);
        if (key_setting_is("ff.key", name))
            menu_toast("%s is also the fast-forward key, so in play it %s and %s too.", name, kOpensMenu,
                       kFastForwards);
    } else {
        // The returned text names the slot that held this input before and has now received the
        // old binding in exchange; empty means no other slot had it.
        std::string other = input_bind_slot(slot, !g_capture.keyboard, name);
        const char* label = input_slot_row(slot)->label;
        if (other.empty()) menu_toast("%s: %s", label, name);
        else menu_toast("%s: %s (it was on %s, which now has the old binding)", label, name, other.c_str());
        // The gamepad's own checks end with the return: the two after this block compare against
        // keyboard settings.
        if (!g_capture.keyboard) {
            // Held for a second, the pad's Back shows or hides the menu; until then it is the game's.
            if (settings_get_int("menu.gamepad_open") != 0 &&
                std::strcmp(name, SDL_GetGamepadStringForButton(SDL_GAMEPAD_BUTTON_BACK)) == 0)
                menu_toast("%s also shows this menu: in play it presses %s, and held for a second it %s.", name, label,
                           kOpensMenu);
            if (key_setting_is("ff.pad", name))
                menu_toast("%s is also the fast-forward button, so in play it %s and presses %s too.", name,
                           kFastForwards, label);
            return;
        }
        if (key_setting_is("menu.toggle_key", name)) say_menu_and_game(name, label, false);
        if (key_setting_is("ff.key", name))
            menu_toast("%s is also the fast-forward key, so in play it %s and presses %s too.", name, kFastForwards,
                       label);
    }
}

// The menu library reads the gamepad a frame after the capture took its input: that
// press or push belongs to the capture and must not also select, go back or move in
// the menu, so the library's key stays locked until it is released.
void keep_from_menu(const PhysicalInput& input) {
    // Without a menu context there are no library keys to lock, and the call below needs one.
    if (ImGui::GetCurrentContext() == nullptr) return;
    ImGuiKey key = ImGuiKey_None;
    // A key or mouse button matches neither branch and leaves the key at none, so nothing is
    // locked for it.
    if (auto* b = std::get_if<GamepadButtonInput>(&input.input)) key = menu_gamepad_button_key(b->button);
    else if (auto* a = std::get_if<GamepadAxisInput>(&input.input))
        key = menu_gamepad_axis_key(a->axis, a->direction == platform::binding::AxisDirection::negative);
    if (key != ImGuiKey_None) ImGui::SetKeyOwner(key, ImHashStr("##menu_capture"), ImGuiInputFlags_LockUntilRelease);
}

}  // namespace

// The menu key is judged before the keyboard flag matters and takes a key alone. Fast forward
// takes a key or a gamepad button, but no mouse button or axis. A game slot takes a key or mouse
// button on the keyboard side; on the gamepad side any button suits, while an axis suits the two
// stick groups and slots 5 and 6.
bool capture_suits(int32_t slot, bool keyboard, const PhysicalInput& input) {
    bool key = std::holds_alternative<KeyInput>(input.input);
    bool mouse = std::holds_alternative<MouseButtonInput>(input.input);
    bool button = std::holds_alternative<GamepadButtonInput>(input.input);
    bool axis = std::holds_alternative<GamepadAxisInput>(input.input);
    if (slot == kCaptureMenuKey) return key;
    if (slot == kCaptureFastForward) return keyboard ? key : button;
    if (keyboard) return key || mouse;
    if (button) return true;
    const InputSlot* row = input_slot_row(slot);
    bool stick = row && (row->group == kStickGroupMain || row->group == kStickGroupC);
    return axis && (stick || slot == kSlotL || slot == kSlotR);
}

// The kind of input decides the text: mouse button 3 becomes "Mouse3", and the left stick pushed
// left becomes "leftx-". Text over 47 characters is cut, and a smaller buffer cuts it further,
// with the terminator kept.
void capture_input_name(const PhysicalInput& input, char* out, size_t size) {
    std::string name;
    if (auto* k = std::get_if<KeyInput>(&input.input)) {
        name = SDL_GetScancodeName(static_cast<SDL_Scancode>(k->scancode));
    } else if (auto* m = std::get_if<MouseButtonInput>(&input.input)) {
        name = "Mouse" + std::to_string(m->button);
    } else if (auto* b = std::get_if<GamepadButtonInput>(&input.input)) {
        const char* text = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(b->button));
        // SDL returns null for a button it has no name for, and a std::string must not be built
        // from null.
        name = text ? text : "";
    } else if (auto* a = std::get_if<GamepadAxisInput>(&input.input)) {
        const char* text = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(a->axis));
        name = std::string(text ? text : "") +
               (a->direction == platform::binding::AxisDirection::negative ? "-" : "+");
    }
    if (name.size() > kNameChars) name.resize(kNameChars);
    std::snprintf(out, size, "%s", name.c_str());
}

}  // namespace menu

using namespace menu;

void menu_capture_start(int32_t slot, bool keyboard) {
    // Any other number, -1 or 20 for example, returns before the cancel below, so a capture
    // already running goes on.
    if ((slot < 0 || slot >= kPadSlots) && slot != kCaptureMenuKey && slot != kCaptureFastForward) return;
    // Withdraws the request of a capture still running, so that two are not waiting at once.
    menu_capture_cancel();
    g_capture.active = true;
    g_capture.slot = slot;
    // The menu key is captured from the keyboard whatever the caller asked for.
    g_capture.keyboard = keyboard || slot == kCaptureMenuKey;
    g_capture.started_ns = SDL_GetTicksNS();
    arm();
}

// May be called with no capture running: the input layer is then left alone. The slot and device
// keep their last values, so their getters mean something only while a capture is active.
void menu_capture_cancel() {
    if (g_capture.active) platform::input::cancel_capture();
    g_capture.active = false;
    g_capture.got_input = false;
}

bool menu_capture_active() { return g_capture.active; }
int32_t menu_capture_slot() { return g_capture.slot; }
bool menu_capture_keyboard() { return g_capture.keyboard; }

// Only records, for the next poll to act on. An input that comes with no capture running is
// dropped, and of two that come before a poll the later one counts.
void menu_capture_deliver(const PhysicalInput& input) {
    if (!g_capture.active) return;
    g_capture.input = input;
    g_capture.got_input = true;
}

// A delivered input is dealt with before the clock is looked at, so a suitable one is still bound
// if the time ran out since the last poll.
void menu_capture_poll() {
    if (!g_capture.active) return;
    if (g_capture.got_input) {
        g_capture.got_input = false;
        const PhysicalInput& input = g_capture.input;
        // Done before the verdict, because a refused press must not act in the menu either.
        keep_from_menu(input);
        auto* key = std::get_if<KeyInput>(&input.input);
        // Tested before capture_suits, which would accept Escape like any other key for a keyboard
        // slot.
        if (key && key->scancode == kEscapeScancode) {
            menu_capture_cancel();
            menu_toast("%s", "Rebinding cancelled");
            return;
        }
        if (capture_suits(g_capture.slot, g_capture.keyboard, input)) {
            // apply reads the slot and the device from the capture, so the capture is ended after
            // it.
            apply(input);
            g_capture.active = false;
            return;
        }
        // Arming again leaves the start time alone: after a wrong input at 9 seconds, 1 second of
        // the 10 is left.
        arm();
    }
    if (SDL_GetTicksNS() - g_capture.started_ns > kCaptureTimeoutNs) {
        menu_capture_cancel();
        menu_toast("%s", "Rebinding timed out");
    }
}

int menu_rebinding_active() { return g_capture.active ? 1 : 0; }
