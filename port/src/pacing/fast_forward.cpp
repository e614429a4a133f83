/*
 * Decides for each game tick whether its picture is shown, so that a held key or button runs
 * several ticks per frame. Events set the held flag, ff_tick_kind turns it into a start, a stop or
 * a place in the current group, and ff_count_tick then moves that place, so the two are called in
 * turn for each tick. All of it works on one state record, whose settings are looked up again only
 * when the settings generation changes.
 */
#include "port/src/pacing/fast_forward.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>

#include <cstring>

#include "platform/start/platform.h"
#include "port/src/audio/audio_output.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/settings/settings.h"

namespace {

const SettingDesc kFastForwardSettings[] = {
    {.key = "ff.speed", .type = SettingType::Int, .section = "Fast forward", .label = "Fast-forward speed",
     .int_default = 4, .int_min = 2, .int_max = 8,
     .help = "game ticks run for every frame shown while the fast-forward key is held (2 = twice as fast, 8 = "
             "eight times); the game's own logic is unchanged, the sound is off while it runs"},
    {.key = "ff.key", .type = SettingType::Text, .section = "Fast forward", .label = "Fast-forward key",
     .text_default = "`",
     .help = "hold this key to fast forward (an SDL key name, such as ` or F2; empty = none). It is a key of its "
             "own: Tab is the Z button by default"},
    {.key = "ff.pad", .type = SettingType::Text, .section = "Fast forward", .label = "Fast-forward gamepad button",
     .help = "hold this gamepad button to fast forward (an SDL gamepad button name, such as rightstick or back; "
             "empty = none)"},
    {.key = "ff.indicator", .type = SettingType::Bool, .section = "Fast forward", .label = "Show an indicator",
     .int_default = 1, .help = "shows \"Fast forward\" and the speed in a corner of the picture while it is on"},
};

struct FastForwardState {
    bool cache_valid = false;
    uint32_t generation = 0;
    int32_t scancode = 0;   // 0: no key
    int32_t pad_button = -1;
    int32_t speed = 4;
    int32_t key_held = 0;
    // -1: the key and the button decide; 0 or 1 overrides them both.
    int32_t force = -1;
    int32_t active = 0;
    // Silent ticks already run in the current group.
    int32_t group_position = 0;
    // Taken at the start of a group, so that a changed setting waits for the next group.
    int32_t speed_in_force = 1;
    FfStats stats{};
};

FastForwardState g_ff;

int32_t clamp_speed(int32_t speed) {
    if (speed < kFastForwardMinSpeed) return kFastForwardMinSpeed;
    if (speed > kFastForwardMaxSpeed) return kFastForwardMaxSpeed;
    return speed;
}

void refresh_cache() {
    uint32_t generation = settings_generation();
    if (g_ff.cache_valid && generation == g_ff.generation) return;
    g_ff.cache_valid = true;
    g_ff.generation = generation;
    const char* key = settings_get_string("ff.key");
    // SDL answers 0 for a name it does not know, so a misspelt key counts as no key.
    int32_t scancode = (key && key[0]) ? static_cast<int32_t>(SDL_GetScancodeFromName(key)) : 0;
    // With another key bound, the release of the old one would no longer match and the hold would
    // never end.
    if (scancode != g_ff.scancode) g_ff.key_held = 0;
    g_ff.scancode = scancode;
    const char* pad = settings_get_string("ff.pad");
    g_ff.pad_button = (pad && pad[0]) ? static_cast<int32_t>(SDL_GetGamepadButtonFromString(pad)) : -1;
    g_ff.speed = clamp_speed(settings_get_int("ff.speed"));
}

bool pad_button_held(int32_t button) {
    if (button < 0) return false;
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    bool held = false;
    for (int i = 0; ids && i < count && !held; ++i) {
        // SDL finds only gamepads that are already open; for the others this is null and they are
        // passed over.
        SDL_Gamepad* pad = SDL_GetGamepadFromID(ids[i]);
        held = pad && SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(button));
    }
    SDL_free(ids);
    return held;
}

void stop() {
    g_ff.active = 0;
    g_ff.group_position = 0;
    audio_set_silent_run(0);
}

}  // namespace

void ff_register_settings() {
    for (const auto& desc : kFastForwardSettings) settings_register(&desc);
}

void ff_on_event(const PlatformEvent* event) {
    refresh_cache();
    if (event->type == kPlatformEventPaused) {
        // The release may not be seen while the game is paused or another window has the focus, so
        // the hold is dropped in both cases.
        g_ff.key_held = 0;
        return;
    }
    if (event->type != kPlatformEventSDL) return;
    SDL_Event sdl;
    std::memcpy(&sdl, event->payload, sizeof sdl);
    if (sdl.type == SDL_EVENT_WINDOW_FOCUS_LOST) {
        g_ff.key_held = 0;
    } else if (sdl.type == SDL_EVENT_KEY_UP) {
        // Unlike a press, a release counts even while a control is being bound or text is typed,
        // so that a hold cannot get stuck.
        if (g_ff.scancode != 0 && static_cast<int32_t>(sdl.key.scancode) == g_ff.scancode) g_ff.key_held = 0;
    } else if (sdl.type == SDL_EVENT_KEY_DOWN && !sdl.key.repeat && g_ff.scancode != 0 &&
               static_cast<int32_t>(sdl.key.scancode) == g_ff.scancode && !menu_calls().rebinding_active() &&
               !menu_calls().ui_wants_text_input()) {
        // Key repeats do not get here: after a pause or a loss of focus the key must be let go and
        // pressed again.
        g_ff.key_held = 1;
    }
}

int32_t ff_tick_kind(int blocked) {
    refresh_cache();
    bool wanted = g_ff.force >= 0 ? g_ff.force != 0 : (g_ff.key_held != 0 || pad_button_held(g_ff.pad_button));
    if (wanted && blocked) {
        ++g_ff.stats.blocked_ticks;
        if (g_ff.active) stop();
    } else if (!wanted && g_ff.active) {
        stop();
    } else if (wanted && !g_ff.active) {
        g_ff.active = 1;
        g_ff.group_position = 0;
        ++g_ff.stats.activations;
        audio_set_silent_run(1);
    }
    if (!g_ff.active) return kFrameKindNormal;
    if (g_ff.group_position == 0) g_ff.speed_in_force = g_ff.speed;
    // At speed 4 the positions 0, 1 and 2 are silent and 3 is shown, which makes four ticks for
    // one picture.
    return g_ff.group_position >= g_ff.speed_in_force - 1 ? kFrameKindShown : kFrameKindSilent;
}

// Normal ticks match none of the cases and change nothing.
void ff_count_tick(int32_t kind, int shown_after_all) {
    if (kind == kFrameKindShown) {
        ++g_ff.stats.groups;
        ++g_ff.stats.shown_ticks;
        g_ff.group_position = 0;
    } else if (kind == kFrameKindSilent && shown_after_all) {
        ++g_ff.stats.shown_after_all;
        g_ff.group_position = 0;
    } else if (kind == kFrameKindSilent) {
        ++g_ff.stats.silent_ticks;
        ++g_ff.group_position;
    }
}

int ff_is_active() { return g_ff.active; }

int32_t ff_speed() { return g_ff.active ? g_ff.speed_in_force : 1; }

void ff_force(int value) { g_ff.force = value < 0 ? -1 : (value == 0 ? 0 : 1); }

int32_t ff_key_scancode() {
    refresh_cache();
    return g_ff.scancode;
}

void ff_get_stats(FfStats* out) { *out = g_ff.stats; }

void ff_reset() {
    // The sound must be released before the state is cleared, as nothing would remember afterwards
    // that it was silenced.
    if (g_ff.active) audio_set_silent_run(0);
    g_ff = FastForwardState{};
}
