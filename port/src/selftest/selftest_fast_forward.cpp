// The fast forward group: its settings, the pattern of silent and shown ticks, what
// starts and stops it (the key, focus loss, a paused window, text fields, captures)
// rebinding its key and its gamepad button, the shortened retrace with the silenced
// sound, and which of its ticks frame generation records.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_keyboard.h>

#include <cstring>
#include <vector>

#include "platform/start/platform.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/src/audio/audio_output.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/framegen/framegen.h"
#include "port/src/menu/key_events.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_state.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"

namespace {

// A scancode names a physical key position, so this constant stays the same whatever the keyboard
// layout, while the ff.key setting holds the key's name as text.
constexpr SDL_Scancode kBacktick = SDL_SCANCODE_GRAVE;

// Plays one tick the way a frame loop does: ask for its kind, then report back whether it was
// shown. An ordinary or shown tick is reported with 1; a silent one passes shown_after_all,
// normally 0. Both calls are needed for each tick, because the position inside a group comes from
// ticks that were counted.
int32_t tick(int blocked = 0, int shown_after_all = 0) {
    int32_t kind = ff_tick_kind(blocked);
    ff_count_tick(kind, kind == kFrameKindSilent ? shown_after_all : 1);
    return kind;
}

std::vector<int32_t> ticks(int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(tick());
    return out;
}

// Wraps a key event in a PlatformEvent and hands it straight to ff_on_event(), past the platform's
// queue and the menu's capture. The new key state is therefore in place when the following tick()
// asks for its kind.
void event(SDL_Scancode code, bool down, bool repeat = false) {
    PlatformEvent e{};
    e.type = kPlatformEventSDL;
    SDL_Event sdl{};
    sdl.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    sdl.key.scancode = code;
    sdl.key.key = SDL_GetKeyFromScancode(code, SDL_KMOD_NONE, false);
    sdl.key.down = down;
    sdl.key.repeat = repeat;
    // The whole SDL_Event union is copied, not just its key part, so the payload must be at least
    // sizeof(SDL_Event) bytes.
    std::memcpy(e.payload, &sdl, sizeof sdl);
    ff_on_event(&e);
}

// Only the type is filled in; the window id and the other fields stay zero, so the handler has to
// act on the type alone.
void window_event(uint32_t type) {
    PlatformEvent e{};
    e.type = kPlatformEventSDL;
    SDL_Event sdl{};
    sdl.type = type;
    std::memcpy(e.payload, &sdl, sizeof sdl);
    ff_on_event(&e);
}

// Unlike event(), this goes through the pushed key events and a platform poll, the route on which
// a menu capture sees keys. Polling after each call keeps a press and its release in separate
// polls.
void sdl_key(SDL_Scancode code, bool down) {
    menu::key_event_push(code, down);
    platform_poll_events();
}

// The settings are reset first, so values saved by a user cannot decide the outcome of the default
// checks.
void defaults(SelftestReporter& r) {
    for (const char* k : {"ff.speed", "ff.key", "ff.pad", "ff.indicator"}) settings_reset(k);
    r.check(settings_get_int("ff.speed") == 4, "ff.speed defaults to 4");
    const SettingDesc* speed = settings_find_descriptor("ff.speed");
    r.check(speed && speed->int_min == 2 && speed->int_max == 8, "ff.speed is 2 to 8");
    r.check(std::strcmp(settings_get_string("ff.key"), "`") == 0 && ff_key_scancode() == kBacktick,
            "the default key is the backtick (Tab is the Z button by default) and resolves to its scancode");
    r.check(settings_get_string("ff.pad")[0] == '\0', "no gamepad button by default");
    r.check(settings_get_int("ff.indicator") == 1, "the indicator is on by default");
    settings_set_int("ff.speed", 100);
    r.check(settings_get_int("ff.speed") == 8, "a speed above 8 is clamped");
    settings_set_int("ff.speed", 1);
    r.check(settings_get_int("ff.speed") == 2, "a speed below 2 is clamped");
    // pattern() runs next and counts on speed 4, so the clamped value 2 must not stay behind.
    settings_reset("ff.speed");
}

// Drives the tick pattern with ff_force() in place of a real key, so it also runs without a
// window. Kinds are compared as numbers: 0 is ordinary, 1 silent, 2 the shown tick that ends a
// group. Each step starts from the state the previous one left, so the order of the checks
// matters.
void pattern(SelftestReporter& r) {
    ff_reset();
    r.check(!ff_is_active() && ff_speed() == 1, "nothing is held: not active, speed 1");
    r.check(ticks(2) == std::vector<int32_t>{0, 0}, "ticks are ordinary while the key is up");
    ff_force(1);
    r.check(ticks(9) == std::vector<int32_t>{1, 1, 1, 2, 1, 1, 1, 2, 1},
            "speed 4: three silent ticks, then one shown, over and over");
    r.check(ff_is_active() && ff_speed() == 4, "active at speed 4");
    FfStats stats{};
    ff_get_stats(&stats);
    // The nine ticks are 3 silent and 1 shown, the same again, then 1 silent: 7 silent and 2
    // shown. The ninth has already opened a third group, yet groups is 2, so only finished groups
    // count.
    r.check(stats.activations == 1 && stats.silent_ticks == 7 && stats.shown_ticks == 2 && stats.groups == 2,
            "statistics: 7 silent, 2 shown, 2 groups, 1 activation");
    ff_force(0);
    // The release comes one silent tick into a group. That group is abandoned, not played out to
    // its shown tick.
    r.check(tick() == 0 && !ff_is_active() && ff_speed() == 1, "releasing the key: the next tick is ordinary, speed back to 1");
    ff_force(1);
    r.check(tick() == 1, "pressing it again starts a new group with a silent tick");
    ff_force(-1);
    ff_reset();
    settings_set_int("ff.speed", 2);
    ff_force(1);
    r.check(ticks(4) == std::vector<int32_t>{1, 2, 1, 2}, "speed 2: one silent, one shown");
    r.check(tick() == 1, "a group of 2 begins");
    // The speed is fixed when a group begins. One tick of a group of 2 has been played here, so
    // the next is still its shown tick; only then does 8 apply, giving seven silent ticks and one
    // shown.
    settings_set_int("ff.speed", 8);
    r.check(ff_speed() == 2 && tick() == 2,
            "a speed changed in the middle of a group applies to the next group (this one stays at 2)");
    std::vector<int32_t> seven = ticks(7);
    r.check(seven == std::vector<int32_t>(7, 1) && ff_speed() == 8, "speed 8 in the next group: seven silent ticks");
    r.check(tick() == 2, "... then the shown one");
    settings_reset("ff.speed");
    ff_reset();
    ff_force(1);
    r.check(tick() == 1, "held: a silent tick");
    // Blocking wins over a key that is still held. The group in progress is dropped, so once the
    // block ends the count starts again at the first silent tick.
    r.check(tick(1) == 0 && !ff_is_active(), "blocked: an ordinary tick, not active");
    ff_get_stats(&stats);
    r.check(stats.blocked_ticks == 1, "the blocked tick is counted");
    r.check(tick() == 1 && ff_is_active(), "no longer blocked, key still held: a new group starts");
    r.check(tick() == 1, "second tick of the group");
    // The tick's kind is silent, but it is reported as shown. That closes the group early: at
    // speed 4 the fourth tick would have been 2, and the check below expects 1, the start of a new
    // group.
    r.check(tick(0, 1) == 1, "third tick (speed 4: still silent) is shown after all");
    ff_get_stats(&stats);
    r.check(stats.shown_after_all == 1, "counted as shown after all");
    r.check(tick() == 1 && ff_speed() == 4, "a new group starts after it");
    // The forced hold is still on at this point. keys() expects its first tick to be ordinary, so
    // it relies on the reset dropping the hold as well as the counters.
    ff_reset();
}

// Feeds events directly to the fast forward code and looks at the kind of the next tick. The key's
// state carries over from step to step, which is why releases are sent between the cases even
// where nothing is checked after them.
void keys(SelftestReporter& r) {
    ff_reset();
    r.check(tick() == 0, "no key: ordinary");
    event(SDL_SCANCODE_F5, true);
    r.check(tick() == 0, "another key does nothing");
    event(SDL_SCANCODE_F5, false);
    event(kBacktick, true);
    r.check(tick() == 1 && ff_is_active(), "the backtick down: fast forward on");
    event(kBacktick, true, true);
    r.check(tick() == 1, "key repeats change nothing");
    event(kBacktick, false);
    r.check(tick() == 0 && !ff_is_active(), "the backtick up: off at the next tick");
    event(kBacktick, true);
    r.check(tick() == 1, "held again");
    // The release of a key may go to another window once focus is gone. Without dropping the hold
    // here, fast forward would stay on until the key was pressed and released again.
    window_event(SDL_EVENT_WINDOW_FOCUS_LOST);
    r.check(tick() == 0, "focus lost: off");
    // No release was sent after the focus loss, so a fresh press has to count as a new hold by
    // itself.
    event(kBacktick, true);
    r.check(tick() == 1, "held again");
    PlatformEvent paused{};
    paused.type = kPlatformEventPaused;
    ff_on_event(&paused);
    r.check(tick() == 0, "Platform paused (minimised): off");
    // The key is released first, so that the press below is a new one made while the text field is
    // active.
    event(kBacktick, false);
    menu_test_set_text_input(true);
    event(kBacktick, true);
    r.check(tick() == 0, "typing in a menu field: the key does not start fast forward");
    menu_test_set_text_input(false);
    event(kBacktick, false);
    // The second argument selects a keyboard capture; false waits for a gamepad button, as
    // rebind() and gamepad() use it.
    menu_capture_start(0, true);
    event(kBacktick, true);
    r.check(tick() == 0, "while a rebind waits for a key: not started");
    menu_capture_cancel();
    event(kBacktick, false);
    settings_set_string("ff.key", "F7");
    r.check(ff_key_scancode() == SDL_SCANCODE_F7, "ff.key = F7 resolves");
    event(kBacktick, true);
    r.check(tick() == 0, "the old key no longer acts");
    event(kBacktick, false);
    event(SDL_SCANCODE_F7, true);
    r.check(tick() == 1, "the new key acts");
    // The binding is cleared while F7 is still down. Its release could no longer be matched to a
    // bound key, so the hold must end with the binding itself.
    settings_set_string("ff.key", "");
    r.check(ff_key_scancode() == 0 && tick() == 0,
            "an empty ff.key: no key, and a key held when it was cleared is dropped");
    event(SDL_SCANCODE_F7, false);
    settings_reset("ff.key");
    r.check(ff_key_scancode() == kBacktick, "reset to default: the backtick again");
    ff_reset();
}

// Runs the capture from end to end: start it, send a press and a release through the platform's
// poll, let menu_capture_poll() finish it, then read the setting and the scancode resolved from
// it.
void rebind(SelftestReporter& r) {
    settings_reset("ff.key");
    settings_reset("ff.pad");
    menu_capture_start(menu::kCaptureFastForward, true);
    r.check(menu_capture_active(), "the rebind of the fast-forward key starts");
    sdl_key(SDL_SCANCODE_F9, true);
    sdl_key(SDL_SCANCODE_F9, false);
    menu_capture_poll();
    r.check(!menu_capture_active() && std::strcmp(settings_get_string("ff.key"), "F9") == 0 &&
                ff_key_scancode() == SDL_SCANCODE_F9,
            "the captured key is ff.key");
    // F9 is still bound from the step before. Since it is not the default, a cancel that reset the
    // setting instead of keeping it would be noticed.
    menu_capture_start(menu::kCaptureFastForward, true);
    sdl_key(SDL_SCANCODE_ESCAPE, true);
    sdl_key(SDL_SCANCODE_ESCAPE, false);
    menu_capture_poll();
    r.check(!menu_capture_active() && std::strcmp(settings_get_string("ff.key"), "F9") == 0,
            "Esc cancels it and keeps the old key");
    menu_capture_start(menu::kCaptureFastForward, false);
    sdl_key(SDL_SCANCODE_G, true);
    sdl_key(SDL_SCANCODE_G, false);
    menu_capture_poll();
    r.check(menu_capture_active() && settings_get_string("ff.pad")[0] == '\0',
            "a key does not satisfy the gamepad rebind: it keeps waiting");
    // The gamepad capture is still waiting here and has to be ended, or it would swallow the input
    // of the next group of checks.
    menu_capture_cancel();
    settings_reset("ff.key");
}

// Used after a device is attached or detached: events queued while the first poll runs are picked
// up by the second.
void poll_twice() {
    platform_poll_events();
    platform_poll_events();
}

// SDL only stores the new state of a virtual button; it takes effect at the next joystick update.
// The poll must follow before a tick or a capture can see the change.
void pad_button(SDL_Joystick* joystick, int button, bool down) {
    SDL_SetJoystickVirtualButton(joystick, button, down);
    platform_poll_events();
}

// Attaches a virtual gamepad and plays button presses on it, first through the capture and then
// through ff.pad. SDL's gamepad button numbers serve directly as the button indexes of the virtual
// joystick, so kButtons must be larger than each of them.
void gamepad(SelftestReporter& r) {
    constexpr int kAxes = 6, kButtons = 26, kRightStick = SDL_GAMEPAD_BUTTON_RIGHT_STICK, kBack = SDL_GAMEPAD_BUTTON_BACK;
    // The window may not have the focus during a selftest, and gamepad input is otherwise ignored
    // in the background. Both ways out of this function switch it off again.
    platform_set_background_input(true);
    SDL_VirtualJoystickDesc desc;
    // Clears the description and records its size as the interface version, which SDL checks. It
    // has to come before the fields are set, or it would wipe them.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = kAxes;
    desc.nbuttons = kButtons;
    desc.name = "Port selftest gamepad (fast forward)";
    SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    SDL_Joystick* joystick = id ? SDL_OpenJoystick(id) : nullptr;
    poll_twice();
    if (!r.check(joystick != nullptr, "a virtual gamepad could be attached")) {
        // The id is 0 when attaching failed. When only the opening failed, the device exists and
        // must still be removed.
        if (id) SDL_DetachVirtualJoystick(id);
        platform_set_background_input(false);
        return;
    }
    ff_reset();
    menu_capture_start(menu::kCaptureFastForward, false);
    pad_button(joystick, kRightStick, true);
    pad_button(joystick, kRightStick, false);
    menu_capture_poll();
    r.check(!menu_capture_active() && std::strcmp(settings_get_string("ff.pad"), "rightstick") == 0,
            "the rebind captures the gamepad button: ff.pad = rightstick");
    settings_reset("ff.pad");
    pad_button(joystick, kRightStick, true);
    r.check(tick() == 0, "no gamepad button bound: holding the right stick click does nothing");
    // The button is already down when it is bound. The check expects fast forward to start without
    // a new press, so the held state counts and not just the moment of pressing.
    settings_set_string("ff.pad", "rightstick");
    r.check(tick() == 1 && ff_is_active(), "ff.pad = rightstick: the held button starts fast forward");
    pad_button(joystick, kRightStick, false);
    r.check(tick() == 0 && !ff_is_active(), "released: off at the next tick");
    pad_button(joystick, kBack, true);
    r.check(tick() == 0, "another button does nothing");
    pad_button(joystick, kBack, false);
    settings_set_string("ff.pad", "nonsense");
    pad_button(joystick, kRightStick, true);
    r.check(tick() == 0, "an unknown button name binds nothing");
    pad_button(joystick, kRightStick, false);
    settings_reset("ff.pad");
    // The joystick is closed before its device is detached, and the polls after that process the
    // removal while background input is still on.
    SDL_CloseJoystick(joystick);
    SDL_DetachVirtualJoystick(id);
    poll_twice();
    platform_set_background_input(false);
    ff_reset();
}

// A fast-forward retrace is a fraction of the console's, and the sound mixes nothing
// while it runs.
void pacing(SelftestReporter& r) {
    ff_reset();
    r.check(VIRetracePeriod() == kRetraceNs, "the virtual retrace is 1/60 s normally");
    ff_force(1);
    // The hold is taken up by a tick, not by ff_force() itself, so one tick has to run before the
    // period and the sound are looked at. The same goes for the release below.
    tick();
    r.check(VIRetracePeriod() == kRetraceNs / 4, "at speed 4 a retrace takes a quarter of that");
    r.check(audio_silent_run(), "the sound is switched to fast forward (nothing is mixed)");
    ff_force(0);
    tick();
    r.check(VIRetracePeriod() == kRetraceNs && !audio_silent_run(),
            "released: the normal period and the sound back at once");
    ff_reset();
}

// Which ticks frame generation records: a silent fast-forward tick is held back for
// the discard, the shown one of a group is drawn live and never interpolated.
void framegen(SelftestReporter& r) {
    constexpr int32_t kScene = 8, kRetracesPerTick = 2;
    // These are values of the graphics.fps setting, not frame rates: 0 selects 30 fps and 1 a rate
    // reached by generated frames.
    constexpr int32_t kFps30 = 0, kFpsGenerated = 1;
    // The user's choice is kept here and put back as the last step, since the checks switch the
    // setting several times.
    const int32_t fps = settings_get_int("graphics.fps");
    settings_set_int("graphics.fps", kFps30);
    ff_reset();
    // The kind must be set before the tick begins, because it decides the result: 1 means the
    // tick's commands are held back, 0 that they are drawn live.
    auto begin = [&](int32_t kind, int32_t n) {
        framegen_set_frame_kind(kind);
        return framegen_begin_tick(n, kScene, kRetracesPerTick);
    };
    auto live = [&](int32_t kind, int32_t n) { return begin(kind, n) == 0 && framegen_recording() == 0; };
    r.check(live(kFrameKindNormal, 0), "30 fps, an ordinary tick: live, as always");
    r.check(begin(kFrameKindSilent, 1) == 1 && framegen_recording(),
            "30 fps, a silent tick: held back (its commands can be taken out)");
    // Through the game's own load (which draws a pending HUD batch first), with the
    // game's matrix of slot 0 put back after it.
    Mtx identity, kept;
    MtxSetIdentity(identity);
    // The matrix is copied out before the identity is loaded, since the pointer gives access to
    // slot 0, which the next call overwrites.
    std::memcpy(kept, gxstate_get_pos_mtx(0), sizeof kept);
    gxstate_set_pos_mtx(0, identity, 1);
    gxstate_set_pos_mtx(0, kept, 0);
    r.check(platform_gx_fifo_pending_size() != 0,
            "its GX calls wrote commands into Platform's buffer (and nothing was published)");
    // A tick that was held back has to be dropped before the next one begins, otherwise its
    // commands would still be pending. The later held ticks are followed by the same call.
    framegen_drop_tick();
    r.check(!framegen_recording() && platform_gx_fifo_pending_size() == 0,
            "the discard takes them out and the buffer is empty");
    r.check(live(kFrameKindShown, 2), "the shown tick of a group is live");
    settings_set_int("graphics.fps", kFpsGenerated);
    r.check(begin(kFrameKindNormal, 3) == 1, "frame generation above 30 fps: an ordinary tick is held back as before");
    framegen_drop_tick();
    r.check(live(kFrameKindShown, 4), "... but the shown tick of a fast-forward group is live and not interpolated");
    r.check(begin(kFrameKindSilent, 5) == 1, "... and a silent one is held for the discard");
    framegen_drop_tick();
    settings_set_int("graphics.fps", kFps30);
    r.check(live(kFrameKindNormal, 6), "back to 30 fps: live again");
    settings_set_int("graphics.fps", fps);
}

}  // namespace

// Runs the groups in order on shared settings and fast forward state; defaults() comes first
// because the pattern needs the default speed. The key, rebinding and gamepad checks need the
// settings menu and are reported as skipped without it. The result is the number of failed checks.
int selftest_fast_forward() {
    SelftestReporter report;
    defaults(report);
    pattern(report);
    if (menu::menu_ready()) {
        keys(report);
        rebind(report);
        gamepad(report);
    } else {
        report.skip("the fast-forward key, its rebinding and its gamepad button (need the settings menu, which has "
                    "not started: no window)");
    }
    pacing(report);
    framegen(report);
    ff_reset();
    return report.failures();
}
