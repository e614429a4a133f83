/*
 * Carries the stored key and controller bindings to the pad layer for port 0 and adjusts each pad
 * read before it is used. input_init starts the pad layer and applies the bindings;
 * input_refresh_bindings applies them again once the settings or the connected controllers differ
 * from the snapshot in g_input. Reads go through input_pad_read_hook, which relies on
 * input_on_event for Alt presses that fall between two reads. Rebinding, clearing and resetting
 * write only to the settings, so they reach the pad layer at the next refresh.
 */
#include "port/src/input/input.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_keycode.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/input/gamepad.h"
#include "platform/input/pad.h"
#include "platform/window/events.h"
#include "port/src/input/input_pad_clamp.h"
#include "port/src/input/mouse_play.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"

namespace {

// Longer binding texts are cut to this length before they are parsed.
constexpr size_t kPadTextChars = 39;
constexpr int kUnknownKeyNotices = 8;
constexpr uint16_t kGcStyleVendor = 0x057E;
constexpr uint16_t kGcStyleProduct = 0x2073;
// The GameCube adapter, which SDL 3.2 does not yet report as a GameCube gamepad.
constexpr uint16_t kGcAdapterProduct = 0x0337;
constexpr int kSdlTypeGameCube = 11;
// Slots name the triggers as buttons, while the controller axis table knows them by these ids;
// apply_controller_slot translates.
constexpr uint16_t kAxisTriggerL = 8;
constexpr uint16_t kAxisTriggerR = 9;
// Deadzone settings are fractions of the stick range: 0.25 becomes 8191 after truncation.
constexpr float kDeadzoneScale = 32767.0f;

struct InputState {
    bool applied = false;
    // With controllers and pad0_name, the snapshot of what the last input_apply_bindings saw.
    // Swapping one controller for another keeps the count, so the name is compared as well.
    uint32_t generation = 0;
    size_t controllers = 0;
    std::string pad0_name;
    bool blocked = false;
    int unknown_key_notices = 0;
    // When null, the hook returns the mask from PADRead unchanged.
    PadReadStep pad_read_step = nullptr;
    bool alt_since_read = false;  // a key went down with Alt held since the last pad read
};

InputState g_input;

// A gamepad binding text: an axis with a sign, or a button.
struct PadBinding {
    // Stays false for empty or unknown text, and the slot then keeps the controller's default
    // mapping.
    bool valid = false;
    bool is_axis = false;
    int32_t axis = -1;
    int32_t sign = 1;
    int32_t button = -1;
};

// An axis needs its sign: "lefttrigger+" gives that axis with sign 1, and a trailing '-' gives
// sign -1. Text without a sign is looked up as a button only.
PadBinding parse_pad_binding(const char* text) {
    PadBinding b;
    std::string t(text != nullptr ? text : "");
    if (t.size() > kPadTextChars) t.resize(kPadTextChars);
    if (t.size() >= 2 && (t.back() == '+' || t.back() == '-')) {
        const SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(t.substr(0, t.size() - 1).c_str());
        if (axis == SDL_GAMEPAD_AXIS_INVALID) return b;
        b.valid = b.is_axis = true;
        b.axis = axis;
        b.sign = t.back() == '-' ? -1 : 1;
        return b;
    }
    const SDL_GamepadButton button = SDL_GetGamepadButtonFromString(t.c_str());
    if (button == SDL_GAMEPAD_BUTTON_INVALID) return b;
    b.valid = true;
    b.button = button;
    return b;
}

bool iequals(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // True only if both strings ended together, so a prefix does not match.
    return *a == *b;
}

const char* key_text(int slot) { return settings_get_string(input_key_setting(slot)); }
const char* pad_text(int slot) { return settings_get_string(input_pad_setting(slot)); }

// Empty when port 0 has no controller. The snapshot and the later comparison both use this
// function, so the cut to 95 characters cannot make them differ.
std::string port0_controller_name() {
    const int32_t instance = platform::gamepad::instance_for_port(0);
    if (instance == 0) return {};
    std::string name = platform::gamepad::controller_name(instance);
    if (name.size() > 95) name.resize(95);
    return name;
}

// Replaces the default mapping of one slot on port 0. An axis slot accepts an axis or a button as
// its source, and -1 marks the source that is not used. A trigger slot has both a button entry and
// an axis entry, so both are rewritten; otherwise the default one would go on working beside the
// new binding.
void apply_controller_slot(const InputSlot& row, const PadBinding& b) {
    if (row.axis_id >= 0) {
        const PadControllerAxis entry = b.is_axis ? PadControllerAxis{b.axis, b.sign, -1, static_cast<uint16_t>(row.axis_id)}
                                                  : PadControllerAxis{-1, 1, b.button, static_cast<uint16_t>(row.axis_id)};
        PADSetControllerAxis(0, entry);
        return;
    }
    const bool trigger = row.pad_button == kPadTriggerL || row.pad_button == kPadTriggerR;
    const uint16_t trigger_id = row.pad_button == kPadTriggerL ? kAxisTriggerL : kAxisTriggerR;
    if (!b.is_axis) {
        PADSetControllerButton(0, {b.button, row.pad_button});
        // The button replaces the analog trigger, so the trigger no longer presses it too.
        if (trigger) PADSetControllerAxis(0, {-1, 1, -1, trigger_id});
        return;
    }
    // Removes the button source first, so the old button no longer presses this slot.
    PADSetControllerButton(0, {-1, row.pad_button});
    if (trigger) PADSetControllerAxis(0, {b.axis, b.sign, -1, trigger_id});
}

}  // namespace

// PADInit comes first because the bindings are stored through PAD calls.
void input_init() {
    PADInit();
    input_apply_bindings();
}

// The order matters. Start is masked before the mouse is merged, so the mask touches only what
// PADRead reported. The clamp check sees the merged values, and the installed step runs last with
// the resulting flags; its return value replaces the mask.
uint32_t input_pad_read_hook(PadStatus status[kPadPortCount]) {
    const uint32_t mask = PADRead(status);
    // Alt+Enter is the window's fullscreen toggle, not a pause; the read keeps an
    // Enter tapped since the last read, so Alt counts when it was down since then too.
    if ((SDL_GetModState() & SDL_KMOD_ALT) != 0 || g_input.alt_since_read)
        for (int port = 0; port < kPadPortCount; ++port) status[port].buttons &= static_cast<uint16_t>(~kPadButtonStart);
    // Cleared on each read, so an Alt press counts for one interval only, unless Alt is still
    // held.
    g_input.alt_since_read = false;
    PadStatus& p0 = status[0];
    // The mouse is merged only into a port 0 status that reports no error.
    if (p0.error == kPadErrNone)
        mouse_merge_into_pad(&p0.buttons, &p0.stick_x, &p0.stick_y, &p0.cstick_x, &p0.cstick_y, &p0.trigger_l,
                             &p0.trigger_r);
    input_scripted_clamp_check(status);
    if (g_input.pad_read_step == nullptr) return mask;
    return g_input.pad_read_step(status, mask, input_scripted_clamp_flags());
}

void input_set_pad_read_step(PadReadStep step) { g_input.pad_read_step = step; }

// Watches key presses only to remember Alt; it changes no bindings and consumes nothing.
void input_on_event(const PlatformEvent* event) {
    if (event == nullptr || event->type != kPlatformEventSDL) return;
    SDL_Event e;
    // Copied out of the payload, so the payload needs no particular alignment for an SDL_Event.
    std::memcpy(&e, event->payload, sizeof e);
    if (e.type != SDL_EVENT_KEY_DOWN) return;
    // The Alt key's own press counts too, without relying on the modifier state of that event.
    const bool alt = (e.key.mod & SDL_KMOD_ALT) != 0 || e.key.key == SDLK_LALT || e.key.key == SDLK_RALT;
    if (alt) g_input.alt_since_read = true;
}

// Maps a binding text to one number: "mouse1" to "mouse5" become -2 to -6, SDL key names become
// their positive scancode, and empty, "none" or unknown text becomes kPadNativeNone.
// input_key_label reverses this.
int32_t input_key_code(const char* text) {
    if (text == nullptr || text[0] == '\0' || iequals(text, "none")) return kPadNativeNone;
    if (std::strlen(text) == 6 && iequals(std::string(text, 5).c_str(), "mouse") && text[5] >= '1' && text[5] <= '5')
        return -2 - (text[5] - '1');
    const SDL_Scancode code = SDL_GetScancodeFromName(text);
    if (code != SDL_SCANCODE_UNKNOWN) return static_cast<int32_t>(code);
    // Labels and conflict searches parse the same texts repeatedly, so the notices stop after
    // eight.
    if (g_input.unknown_key_notices < kUnknownKeyNotices) {
        ++g_input.unknown_key_notices;
        std::fprintf(stderr, "[input] unknown key name '%s' (using none)\n", text);
    }
    return kPadNativeNone;
}

// Writes the keyboard table whole, then the controller slots that have a valid text, then the
// deadzones, and finally records the snapshot that input_refresh_bindings compares.
void input_apply_bindings() {
    PadKeyButton buttons[kPadButtonEntryCount];
    PadKeyAxis axes[kPadAxisEntryCount];
    // Axis entries are indexed by axis id and start unbound, so an axis without a slot has no key.
    for (int i = 0; i < kPadAxisEntryCount; ++i) axes[i] = {kPadNativeNone, static_cast<uint16_t>(i)};
    // Button entries are packed in slot order, so the slot table must not have more rows without
    // an axis than kPadButtonEntryCount.
    int button_entry = 0;
    for (int slot = 0; slot < kInputSlotCount; ++slot) {
        const InputSlot& row = *input_slot_row(slot);
        const int32_t code = input_key_code(key_text(slot));
        if (row.axis_id >= 0) axes[row.axis_id].native = code;
        else buttons[button_entry++] = {code, row.pad_button};
    }
    PADSetKeyButtons(0, buttons);
    PADSetKeyAxes(0, axes);
    PADSetKeyBound(0, true);

    if (platform::gamepad::controller_for_port(0) != nullptr) {
        // Back to defaults first: a slot whose text was emptied would otherwise keep its earlier
        // binding.
        PADResetControllerMapping(0);
        for (int slot = 0; slot < kInputSlotCount; ++slot) {
            const PadBinding b = parse_pad_binding(pad_text(slot));
            if (b.valid) apply_controller_slot(*input_slot_row(slot), b);
        }
    }
    input_apply_deadzones();
    g_input.generation = settings_generation();
    g_input.applied = true;
    g_input.pad0_name = port0_controller_name();
    g_input.controllers = platform::gamepad::controller_count();
}

// Cheap enough to call repeatedly: it rebinds only on a difference. Deadzones are handled before
// the early return because they cover each port, while the snapshot holds the name of port 0
// alone.
void input_refresh_bindings() {
    input_apply_deadzones();
    if (g_input.applied && g_input.generation == settings_generation() &&
        g_input.controllers == platform::gamepad::controller_count() && g_input.pad0_name == port0_controller_name())
        return;
    input_apply_bindings();
}

// Edits the settings structure of each connected controller in place, and only when a value
// differs. GameCube-style controllers take their own pair of settings.
void input_apply_deadzones() {
    for (uint32_t port = 0; port < kPadPortCount; ++port) {
        if (platform::gamepad::controller_for_port(static_cast<int>(port)) == nullptr) continue;
        PadControllerSettings* s = PADGetControllerSettings(port);
        if (s == nullptr) continue;
        const bool gc = input_pad_is_gc_style(port) != 0;
        const auto left = static_cast<uint16_t>(settings_get_float(gc ? "input.deadzone_gc" : "input.deadzone") * kDeadzoneScale);
        const auto right =
            static_cast<uint16_t>(settings_get_float(gc ? "input.deadzone_gc_c" : "input.deadzone_c") * kDeadzoneScale);
        if (s->use_deadzones == 1 && s->left_deadzone == left && s->right_deadzone == right) continue;
        s->use_deadzones = 1;
        s->left_deadzone = left;
        s->right_deadzone = right;
    }
}

// The pointer lasts only until the next input_apply_bindings assigns the name again.
const char* input_pad0_name() { return g_input.pad0_name.c_str(); }

// Mouse codes count down from -2, so -1 - code gives the button number: -2 prints "Mouse 1". Text
// that is not recognised is shown as "none".
void input_key_label(int slot, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    if (input_slot_row(slot) == nullptr) return;
    const int32_t code = input_key_code(key_text(slot));
    if (code == kPadNativeNone) std::snprintf(buffer, size, "none");
    else if (code < 0) std::snprintf(buffer, size, "Mouse %d", -1 - code);
    else std::snprintf(buffer, size, "%s", SDL_GetScancodeName(static_cast<SDL_Scancode>(code)));
}

// Returns true when a label was written. A stored text is shown as it stands; otherwise
// *is_default becomes true and the label comes from the controller's current mapping, which needs
// a controller on port 0. So false together with *is_default true means a default that cannot be
// named.
bool input_pad_binding_label(int slot, char* buffer, size_t size, bool* is_default) {
    if (is_default != nullptr) *is_default = false;
    if (buffer == nullptr || size == 0) return false;
    buffer[0] = '\0';
    const InputSlot* row = input_slot_row(slot);
    if (row == nullptr) return false;
    const char* text = pad_text(slot);
    if (text != nullptr && text[0] != '\0') {
        std::snprintf(buffer, size, "%s", text);
        return true;
    }
    if (is_default != nullptr) *is_default = true;
    if (platform::gamepad::controller_for_port(0) == nullptr) return false;
    if (row->axis_id < 0) {
        uint32_t count = 0;
        const PadControllerButton* entries = PADGetControllerButtons(0, &count);
        for (uint32_t i = 0; entries != nullptr && i < count; ++i) {
            if (entries[i].pad_button != row->pad_button) continue;
            const char* name = PADNativeButtonName(entries[i].sdl_button);
            if (name != nullptr) {
                std::snprintf(buffer, size, "%s", name);
                return true;
            }
        }
        // A trigger without a named button entry is driven by its analog axis; the label uses the
        // form parse_pad_binding reads.
        if (row->pad_button == kPadTriggerL) std::snprintf(buffer, size, "lefttrigger+");
        else if (row->pad_button == kPadTriggerR) std::snprintf(buffer, size, "righttrigger+");
        else return false;
        return true;
    }
    uint32_t count = 0;
    const PadControllerAxis* axes = PADGetControllerAxes(0, &count);
    for (uint32_t i = 0; axes != nullptr && i < count; ++i) {
        // The first entry for the axis decides; an axis name is preferred over a button name.
        if (axes[i].axis_id != row->axis_id) continue;
        if (const char* axis = PADNativeAxisName(axes[i].sdl_axis)) {
            std::snprintf(buffer, size, "%s%c", axis, axes[i].sign != -1 ? '+' : '-');
            return true;
        }
        if (const char* button = PADNativeButtonName(axes[i].sdl_button)) {
            std::snprintf(buffer, size, "%s", button);
            return true;
        }
        return false;
    }
    return false;
}

// Binds a slot and, if another slot already has that input, gives that slot the old binding. With
// slots on "a" and "b", binding the first to "b" moves the second to "a" and returns the second
// slot's label. An empty result means no swap took place, or that the slot does not exist.
std::string input_bind_slot(int slot, bool is_pad, const char* text) {
    if (input_slot_row(slot) == nullptr) return {};
    const std::string wanted = text != nullptr ? text : "";
    const char* key = is_pad ? input_pad_setting(slot) : input_key_setting(slot);
    std::string old = settings_get_string(key);
    char label[64];
    // A slot on its default has empty text. Its visible label is used instead, so the other slot
    // receives the real input in a swap and not its own default.
    if (is_pad && old.empty() && input_pad_binding_label(slot, label, sizeof label, nullptr)) old = label;

    int other = -1;
    // Keys are compared by code, so "Mouse1" and "mouse1" conflict; controller texts must match
    // exactly. kPadNativeNone never conflicts, which lets several slots stay unbound.
    const int32_t wanted_code = is_pad ? kPadNativeNone : input_key_code(wanted.c_str());
    for (int i = 0; i < kInputSlotCount && other < 0; ++i) {
        if (i == slot) continue;
        if (is_pad) {
            if (input_pad_binding_label(i, label, sizeof label, nullptr) && wanted == label) other = i;
        } else if (wanted_code != kPadNativeNone && input_key_code(key_text(i)) == wanted_code) {
            other = i;
        }
    }
    if (other < 0) {
        settings_set_string(key, wanted.c_str());
        return {};
    }
    settings_set_string(is_pad ? input_pad_setting(other) : input_key_setting(other), old.c_str());
    settings_set_string(key, wanted.c_str());
    return input_slot_row(other)->label;
}

// Empty text means different things: a key slot ends up with no key, a controller slot falls back
// to the default mapping.
void input_clear_slot(int slot, bool is_pad) {
    if (input_slot_row(slot) == nullptr) return;
    settings_set_string(is_pad ? input_pad_setting(slot) : input_key_setting(slot), "");
}

void input_reset_settings() {
    for (int slot = 0; slot < kInputSlotCount; ++slot) {
        settings_reset(input_key_setting(slot));
        settings_reset(input_pad_setting(slot));
    }
    for (const char* key : {"input.deadzone", "input.deadzone_c", "input.deadzone_gc", "input.deadzone_gc_c"})
        settings_reset(key);
}

// PADBlockInput is called only on a change, while the mouse is told each time.
void input_set_blocked(bool blocked) {
    if (blocked != g_input.blocked) PADBlockInput(blocked);
    g_input.blocked = blocked;
    mouse_set_blocked(blocked);
}

bool input_is_blocked() { return g_input.blocked; }

// Returns 2 for the one exact vendor and product pair, 1 for the adapter or a controller type of
// GameCube, and 0 otherwise. The exact pair is tested first, so it gives 2 whatever type is
// reported.
int input_pad_is_gc_style(uint32_t port) {
    uint16_t vendor = 0, product = 0;
    PADGetControllerIds(port, &vendor, &product);
    if (vendor == kGcStyleVendor && product == kGcStyleProduct) return 2;
    const bool adapter = vendor == kGcStyleVendor && product == kGcAdapterProduct;
    return adapter || PADGetControllerType(port) == kSdlTypeGameCube ? 1 : 0;
}

// Sticks are limited to -127..127 and triggers to 0..255 before narrowing, so a stick of 200
// becomes 127 and does not wrap to a negative value. Buttons keep their low 16 bits.
void input_set_pad_override(int32_t buttons, int32_t stick_x, int32_t stick_y, int32_t cstick_x, int32_t cstick_y,
                            int32_t trigger_l, int32_t trigger_r) {
    auto stick = [](int32_t v) { return static_cast<int8_t>(std::clamp(v, -127, 127)); };
    auto trigger = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    PadStatus image{};
    image.buttons = static_cast<uint16_t>(buttons);
    image.stick_x = stick(stick_x);
    image.stick_y = stick(stick_y);
    image.cstick_x = stick(cstick_x);
    image.cstick_y = stick(cstick_y);
    image.trigger_l = trigger(trigger_l);
    image.trigger_r = trigger(trigger_r);
    PADApplyOverride(0, &image);
    input_note_injected_pad(image);
}

// Undoes both steps of input_set_pad_override: the override on port 0 and the noted image.
void input_clear_pad_override() {
    PADClearOverride(0);
    input_clear_injected_pad();
}
