// The settings keys group: the settings file with command-line overrides kept out of
// it, the restart mark, volume gains, keyboard bindings, rebinding by capture and
// the menu's toggle key with the blocking of the game's pad, virtual gamepads with
// their deadzones, menu scripts, the trace switches and the memory card's folder.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/base/trace_channels.h"
#include "platform/input/pad.h"
#include "port/core/src/sound/snd_internal.h"
#include "port/src/audio/audio_output.h"
#include "port/src/card/card_folder.h"
#include "port/src/input/input.h"
#include "port/src/input/input_script.h"
#include "port/src/menu/key_events.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_script.h"
#include "port/src/menu/menu_state.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_file_lines.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_settings_card.h"
#include "port/src/selftest/selftest_settings_pads.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/system/file_helpers.h"

namespace {

// Bits of the button word that PADRead fills in. The checks compare the whole word, so a second
// button left down by an earlier step would fail them too.
constexpr uint16_t kButtonA = 0x0100;
constexpr uint16_t kButtonB = 0x0200;
constexpr uint16_t kButtonStart = 0x1000;

// The event is queued and polled at once, so the next read_pad0 already sees it. The key then
// stays down until a matching call with false.
void key(SDL_Scancode code, bool down) {
    menu::key_event_push(code, down);
    platform_poll_events();
}

// Builds the left button's event by hand and sends it through SDL's queue, the way a real click
// arrives. Without a window the event carries window ID 0.
void mouse_button(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.timestamp = SDL_GetTicksNS();
    SDL_Window* window = platform_get_window();
    e.button.windowID = window ? SDL_GetWindowID(window) : 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = down;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
    platform_poll_events();
}

// PADRead gets an array with room for each port, although only port 0's buttons are used.
uint16_t read_pad0() {
    PadStatus status[kPadPortCount]{};
    PADRead(status);
    return status[0].buttons;
}

// The buttons while the key is held.
uint16_t press(SDL_Scancode code) {
    // The key goes down, the pad is read, and the key is released before returning, so that one
    // check's key is not still held in the next.
    key(code, true);
    uint16_t buttons = read_pad0();
    key(code, false);
    return buttons;
}

// Called after a binding has changed and before the pad is read, so that the change has a frame in
// which to take effect.
void frame_step() { input_script_play_frame(0); }

// Makes an event to hand straight to menu_on_key_event. It does not pass through the queue, so it
// leaves the pad's keys alone: a test that needs both the menu and the pad to see a key must also
// call key().
PlatformEvent menu_key_event(SDL_Scancode code, bool repeat) {
    PlatformEvent event{};
    event.type = kPlatformEventSDL;
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = code;
    e.key.key = SDL_GetKeyFromScancode(code, SDL_KMOD_NONE, false);
    e.key.down = true;
    e.key.repeat = repeat;
    // The payload holds the SDL event as raw bytes, so it must have room for a whole SDL_Event.
    std::memcpy(event.payload, &e, sizeof e);
    return event;
}

// Compares text, not addresses. An unbound input is tested by comparing with the empty text.
bool same(const char* key_name, const char* text) { return std::strcmp(settings_get_string(key_name), text) == 0; }

// Saves known values, looks for them as text, spoils some in memory and loads them back, then
// repeats the save with an override in force. The path must be the file that settings_save
// currently writes, which the caller has arranged.
void file_round_trip(SelftestReporter& report, const char* path) {
    settings_set_int("audio.master", 70);
    settings_set_int("audio.music", 35);
    settings_set_int("audio.sfx", 20);
    settings_set_int("audio.mute", 1);
    settings_set_int("graphics.resolution", 2);
    settings_set_int("graphics.msaa", 2);
    settings_set_float("input.deadzone", 0.3f);
    settings_set_string("menu.toggle_key", "F2");
    settings_set_string("input.key.a", "G");
    settings_set_string("input.pad.a", "x");
    bool saved = settings_save() == 1;
    // The file holds readable words rather than the stored numbers: resolution 2 is written as 2x,
    // msaa 2 as 4x and mute 1 as true. A change to those words breaks the lines listed here.
    bool lines = true;
    for (const char* line : {"audio.music = 35", "audio.sfx = 20", "audio.mute = true", "graphics.resolution = 2x",
                             "graphics.msaa = 4x", "menu.toggle_key = F2", "input.key.a = G", "input.pad.a = x",
                             "input.deadzone = 0.3"}) {
        // The loop goes on after a missing line, so one run names all of them before the single
        // check fails.
        if (selftest_file_has_line(path, line)) continue;
        report.detail("missing line: %s", line);
        lines = false;
    }
    report.check(saved && lines,
                 "menu settings (audio, graphics, deadzone, menu key, key and pad bindings) are written to the "
                 "settings file");
    // Three values are changed in memory only, so a load that did nothing would be noticed: music
    // has to go from 99 back to 35. Mute is not changed here, so its part of the check shows that
    // loading leaves it at 1.
    settings_set_int("audio.music", 99);
    settings_set_string("input.key.a", "Space");
    settings_set_int("graphics.resolution", 0);
    bool loaded = settings_load() == 1;
    report.check(loaded && settings_get_int("audio.music") == 35 && same("input.key.a", "G") &&
                     settings_get_int("graphics.resolution") == 2 && settings_get_int("audio.mute") == 1,
                 "reading the file back restores every value");
    // The player's own value is 0 (4:3), and the command-line value put over it is 1 (wide). The
    // setting now has a value in force and a different one to save.
    settings_set_int("display.aspect", 0);
    char error[160];
    bool taken = settings_set_from_text("display.aspect", "wide", SettingSource::CommandLine, error, sizeof error);
    report.check(taken && settings_is_run_only("display.aspect") && settings_get_int("display.aspect") == 1,
                 "a command-line value is in force and reported as an override");
    // Saved while the override is still in force: reading the setting gives 1, yet the file must
    // say 4:3. Both lines are looked for, since a file without any aspect line would pass the
    // first test alone.
    saved = settings_save() == 1;
    report.check(saved && !selftest_file_has_line(path, "display.aspect = wide") && selftest_file_has_line(path, "display.aspect = 4:3"),
                 "the file keeps the saved value, not the command-line one");
    // This writes the same 0 that was already the saved value, so it is the act of setting, not a
    // difference from the saved value, that must end the override.
    settings_set_int("display.aspect", 0);
    report.check(!settings_is_run_only("display.aspect"), "the user changing it takes the override away");
    const SettingDesc* msaa = settings_find_descriptor("graphics.msaa");
    // Bit 0 of the restart field is the mark; other bits are ignored here.
    report.check(msaa && (msaa->restart & 1), "MSAA is marked as needing a restart");
    // Everything this step set goes back to its default, because the later steps read volumes,
    // keys and the deadzone from the same settings.
    for (const char* k : {"audio.master", "audio.music", "audio.sfx", "audio.mute", "graphics.resolution",
                          "graphics.msaa", "input.deadzone", "menu.toggle_key", "input.key.a", "input.pad.a",
                          "display.aspect"})
        settings_reset(k);
}

// Percentages are divided down to gains, 70 becoming 0.7. That and 0.2 have no exact float, so
// they are tested within 0.001, while 0.5 is exact and can be compared directly.
void gains(SelftestReporter& report) {
    settings_set_int("audio.master", 70);
    settings_set_int("audio.music", 50);
    settings_set_int("audio.sfx", 20);
    float master = audio_master_gain(), sfx = audio_sfx_gain();
    report.check(master > 0.699f && master < 0.701f && audio_music_gain() == 0.5f && sfx > 0.199f && sfx < 0.201f,
                 "the volume settings become gains (70 percent, 50 percent, 20 percent)");
    settings_set_int("audio.mute", 1);
    report.check(audio_master_gain() == 0.0f, "mute makes the master gain 0");
    for (const char* k : {"audio.master", "audio.music", "audio.sfx", "audio.mute"}) settings_reset(k);
    report.check(audio_master_gain() == 1.0f && audio_music_gain() == 1.0f && audio_sfx_gain() == 1.0f,
                 "the defaults are gains of exactly 1.0 (the mix is unchanged)");
}

// One chain of bindings in which each check starts from what the last one left. A and B begin as
// Space and Left Shift; A takes G; A takes Left Shift, which gives G to B; A takes Mouse1 and is
// then cleared; at last B takes H. Moving a step changes the expected result of those after it.
void bindings(SelftestReporter& report, const char* path) {
    const int slot_a = selftest_keys_slot("a"), slot_b = selftest_keys_slot("b");
    input_reset_settings();
    frame_step();
    report.check(press(SDL_SCANCODE_SPACE) == kButtonA, "default: Space is A");
    // The second argument picks the device, false for the keyboard and true for a gamepad. The
    // answer is the label of the input that lost its key, or empty when the key was free, as G is
    // here.
    std::string other = input_bind_slot(slot_a, false, "G");
    report.check(other.empty() && same("input.key.a", "G"), "binding G to A is stored in the settings");
    frame_step();
    report.check(press(SDL_SCANCODE_G) == kButtonA, "a new binding is applied: G is A");
    report.check(press(SDL_SCANCODE_SPACE) == 0, "the old key no longer does anything");
    // Left Shift is still B's default key, so B is named in the answer and receives A's old key G
    // instead of being left with nothing.
    other = input_bind_slot(slot_a, false, "Left Shift");
    report.check(other == "B" && same("input.key.b", "G") && same("input.key.a", "Left Shift"),
                 "taking a key that another input has swaps the two bindings");
    frame_step();
    report.check(press(SDL_SCANCODE_LSHIFT) == kButtonA, "after the swap Left Shift is A");
    report.check(press(SDL_SCANCODE_G) == kButtonB, "after the swap G is B");
    input_bind_slot(slot_a, false, "Mouse1");
    frame_step();
    // Held across the read and released afterwards, as press() does for keys.
    mouse_button(true);
    report.check(read_pad0() == kButtonA, "a mouse button can be bound (Mouse1 = A)");
    mouse_button(false);
    input_clear_slot(slot_a, false);
    report.check(same("input.key.a", ""), "clearing a keyboard binding leaves it empty (none)");
    frame_step();
    // Left Shift stopped being A's key when Mouse1 replaced it, and B holds G since the swap, so
    // no input answers to it.
    report.check(press(SDL_SCANCODE_LSHIFT) == 0, "an unbound input does nothing");
    input_bind_slot(slot_b, false, "H");
    // Saved by hand so that the file can be read at once. The cleared A must still have a line of
    // its own, with nothing after the equals sign; B's new key H shows that an ordinary binding is
    // written beside it.
    settings_save();
    report.check(selftest_file_has_line(path, "input.key.b = H") && selftest_file_has_line(path, "input.key.a = "),
                 "bindings (and an empty one) are saved in the settings file");
    input_reset_settings();
    frame_step();
    report.check(press(SDL_SCANCODE_SPACE) == kButtonA, "reset to defaults: Space is A again");
    report.check(press(SDL_SCANCODE_LSHIFT) == kButtonB, "reset to defaults: Left Shift is B again");
    // 8000/32767 is about 0.2441, so the range from 0.24 to 0.25 accepts the default without
    // asking for an exact float.
    float deadzone = settings_get_float("input.deadzone");
    report.check(deadzone > 0.24f && deadzone < 0.25f, "reset to defaults: the deadzone is Platform's 8000/32767");
}

// Each round starts a capture, sends a press and release through the real event queue, and calls
// menu_capture_poll before looking at the result. The second argument of menu_capture_start is
// true for the keyboard, the opposite sense to the one in input_bind_slot.
void capture(SelftestReporter& report) {
    const int slot_a = selftest_keys_slot("a"), slot_b = selftest_keys_slot("b");
    input_reset_settings();
    frame_step();
    menu_capture_start(slot_b, true);
    report.check(menu_capture_active(), "capture starts");
    // Space is A's default key, so a zero pad here proves that the waiting capture keeps the press
    // back and not that the key is unbound.
    key(SDL_SCANCODE_SPACE, true);
    report.check(read_pad0() == 0, "while a rebind waits, the press does not reach the game");
    key(SDL_SCANCODE_SPACE, false);
    menu_capture_poll();
    report.check(!menu_capture_active() && same("input.key.b", "Space") && same("input.key.a", "Left Shift"),
                 "the captured key is bound (and A, which had it, got B's old key)");
    // A holds Left Shift since the swap just tested. The same value after Esc shows both that
    // nothing was stored and that Esc itself was not taken as the new key.
    menu_capture_start(slot_a, true);
    key(SDL_SCANCODE_ESCAPE, true);
    key(SDL_SCANCODE_ESCAPE, false);
    menu_capture_poll();
    report.check(!menu_capture_active() && same("input.key.a", "Left Shift"), "Esc cancels the rebind");
    // Here false asks for a gamepad button. The G press must neither end the capture nor be
    // written to A's pad binding.
    menu_capture_start(slot_a, false);
    key(SDL_SCANCODE_G, true);
    key(SDL_SCANCODE_G, false);
    menu_capture_poll();
    report.check(menu_capture_active() && same("input.pad.a", ""),
                 "a key does not satisfy a gamepad rebind: it keeps waiting");
    // The gamepad capture is still waiting at this point, so it has to be ended by hand before
    // another one starts.
    menu_capture_cancel();
    report.check(!menu_capture_active(), "capture can be cancelled");
    // This value stands where a slot number would and sends the result to menu.toggle_key. Besides
    // the stored name, the check asks which scancode the menu now listens for, so a name that
    // could not be turned back into a key would fail.
    menu_capture_start(menu::kCaptureMenuKey, true);
    key(SDL_SCANCODE_F5, true);
    key(SDL_SCANCODE_F5, false);
    menu_capture_poll();
    report.check(same("menu.toggle_key", "F5") && menu_test_toggle_scancode() == SDL_SCANCODE_F5,
                 "the menu key can be rebound by pressing it");
    // The menu's toggle key is reset on its own, beside the reset of the input settings.
    settings_reset("menu.toggle_key");
    input_reset_settings();
    frame_step();
}

// Walks the menu through opening, closing, typing and rebinding, reading the pad at each stage.
// The menu must be closed on entry, because each F1 event is expected to flip it from a known
// state.
void menu_key(SelftestReporter& report) {
    PlatformEvent f1 = menu_key_event(SDL_SCANCODE_F1, false);
    PlatformEvent f1_repeat = menu_key_event(SDL_SCANCODE_F1, true);
    PlatformEvent f2 = menu_key_event(SDL_SCANCODE_F2, false);
    input_reset_settings();
    frame_step();
    report.check(!menu::menu_is_open() && !input_is_blocked(), "the menu starts closed and the pad is not paused");
    menu_on_key_event(&f1);
    report.check(menu::menu_is_open() && input_is_blocked(), "F1 opens the menu and pauses the game's pad");
    report.check(press(SDL_SCANCODE_SPACE) == 0, "with the menu open the game does not see Space");
    menu_on_key_event(&f1_repeat);
    report.check(menu::menu_is_open(), "a key repeat does not toggle");
    menu_on_key_event(&f1);
    report.check(!menu::menu_is_open() && !input_is_blocked(), "F1 closes it again and the pad is back");
    report.check(press(SDL_SCANCODE_SPACE) == kButtonA, "with the menu closed Space is A again");
    // With blocking off, an open menu no longer pauses the pad. The menu is opened directly here,
    // so the result does not depend on the toggle key.
    settings_set_int("menu.block_input", 0);
    menu::menu_set_open(true);
    key(SDL_SCANCODE_SPACE, true);
    report.check(!input_is_blocked() && read_pad0() == kButtonA,
                 "with menu.block_input off the pad stays with the game");
    key(SDL_SCANCODE_SPACE, false);
    menu::menu_set_open(false);
    settings_reset("menu.block_input");
    // Stands in for a text field that has the focus. Return stays down through the F1 check and is
    // let go before the flag is cleared, so the START seen afterwards comes from a fresh press.
    menu_test_set_text_input(true);
    key(SDL_SCANCODE_RETURN, true);
    report.check(read_pad0() == 0, "while a text field has the keyboard, Enter does not reach the game as START");
    menu_on_key_event(&f1);
    report.check(!menu::menu_is_open(), "and the menu key does not toggle while typing");
    key(SDL_SCANCODE_RETURN, false);
    menu_test_set_text_input(false);
    key(SDL_SCANCODE_RETURN, true);
    report.check(read_pad0() == kButtonStart, "with the field gone, Enter is START again");
    key(SDL_SCANCODE_RETURN, false);
    // The two keys are tried in this order because F1 must leave the menu closed before F2 can be
    // seen to open it. The last F2 closes it again for the loop below.
    settings_set_string("menu.toggle_key", "F2");
    menu_on_key_event(&f1);
    report.check(!menu::menu_is_open(), "after rebinding to F2, F1 does nothing");
    menu_on_key_event(&f2);
    report.check(menu::menu_is_open(), "and F2 opens the menu");
    menu_on_key_event(&f2);
    settings_reset("menu.toggle_key");
    // A game key that is also the menu key does what the capture's word says: with the
    // pad paused behind the menu the menu takes it, opening and closing, and the game
    // never sees A; with the pad left to the game it presses A as well.
    settings_set_string("menu.toggle_key", "Space");
    PlatformEvent space = menu_key_event(SDL_SCANCODE_SPACE, false);
    // The first round pauses the pad behind the menu and expects 0, the second leaves it to the
    // game and expects A's bit.
    for (const int paused : {1, 0}) {
        settings_set_int("menu.block_input", paused);
        const uint16_t expected = paused ? 0 : kButtonA;
        uint16_t seen[2][2] = {};
        bool toggled[2] = {};
        // Pass 0 must open the menu and pass 1 close it, so toggled compares the open state with
        // pass == 0.
        for (int pass = 0; pass < 2; ++pass) {
            // Space has to reach both sides: key() makes it held for the pad, and the event after
            // it toggles the menu.
            key(SDL_SCANCODE_SPACE, true);
            menu_on_key_event(&space);
            toggled[pass] = menu::menu_is_open() == (pass == 0);
            seen[pass][0] = read_pad0();
            // The pad is read again a frame later with Space still down. On the closing pass the
            // pad is no longer paused by then, so a key the menu had already used could otherwise
            // show up as A.
            frame_step();
            seen[pass][1] = read_pad0();
            // Released and followed by a frame, so that the next pass begins with Space up.
            key(SDL_SCANCODE_SPACE, false);
            frame_step();
        }
        // After a failed toggle the menu may still be open, and the next round counts on starting
        // with it closed.
        if (menu::menu_is_open()) menu::menu_set_open(false);
        report.check(toggled[0] && toggled[1], paused ? "Space as the menu key and A's key opens and closes the menu"
                                                      : "with the pad left to the game Space still opens and closes "
                                                        "the menu");
        report.check(seen[0][0] == expected && seen[0][1] == expected && seen[1][0] == expected &&
                         seen[1][1] == expected,
                     paused ? "and the game never sees A from it, opening or closing"
                            : "and the game sees A from it, opening and closing");
    }
    settings_reset("menu.block_input");
    settings_reset("menu.toggle_key");
}

// Tests the parser, which answers 0 for a good script and -1 for a refused one, and then the
// timing of the Back shortcut on made-up frames, without waiting in real time.
void menu_script(SelftestReporter& report) {
    char error[200];
    report.check(menu_script_parse("10:open,20:tab=audio,40:key=F1,45:key=Down:up,50:capture=a:kb,55:cancel,70:close",
                                   error, sizeof error) == 0,
                 "a menu script with open, tab, key, capture and close parses");
    // Each text is wrong in one respect: 10:tab=nothing, for example, has a valid frame and op, so
    // only the tab's name can be the cause of the refusal.
    const struct {
        const char* text;
        const char* check;
    } refused[] = {
        {"10:tab=nothing", "an unknown tab is refused"},
        {"10:bogus", "an unknown op is refused"},
        {"open", "an item without FRAME: is refused"},
        {"10:capture=zz:kb", "an unknown binding slot is refused"},
        {"10:key=NoSuchKey", "an unknown key name is refused"},
    };
    for (const auto& c : refused) report.check(menu_script_parse(c.text, error, sizeof error) == -1, c.check);
    menu_script_parse("", error, sizeof error);

    // Eighty steps of 1/30 s: Back is held for steps 0 to 34 (35 steps, about 1.17 s), up for 35
    // to 39, and held again for 40 to 79 (40 steps, about 1.33 s). Both holds are long enough to
    // fire, which gives the expected 2.
    constexpr double kTick = 1.0 / 30;
    bool held[80];
    double steps[80];
    for (int i = 0; i < 80; ++i) {
        held[i] = i < 35 || i > 39;
        steps[i] = kTick;
    }
    // One array serves both lengths: 36 steps are 1.2 s and 28 steps about 0.93 s, so the hold
    // time must lie between those. The longer run also shows that holding on does not fire again.
    bool all_held[36];
    std::fill(std::begin(all_held), std::end(all_held), true);
    report.check(menu_back_hold_replay(all_held, steps, 36) == 1, "holding Back for 1.2 s fires the shortcut once");
    report.check(menu_back_hold_replay(all_held, steps, 28) == 0, "holding it for 0.93 s does not");
    report.check(menu_back_hold_replay(held, steps, 80) == 2, "release and hold again: it fires a second time");
}

// Switches are changed while running and read back. The sound level is also read through
// snd_trace_level, which shows that the sound code follows the same switch. Both channels are left
// at 0.
void trace_switches(SelftestReporter& report) {
    trace_set_level(kTraceUi, 1);
    report.check(trace_level(kTraceUi) == 1, "a trace switch can be turned on while running");
    trace_set_level(kTraceUi, 0);
    trace_set_level(kTraceSnd, 2);
    report.check(trace_level(kTraceSnd) == 2 && snd_trace_level() == 2,
                 "an integer trace switch takes its level and the sound host sees it");
    trace_set_level(kTraceSnd, 0);
    report.check(snd_trace_level() == 0, "and turns off again");
    // These are only looked up, not switched, since they take effect at a restart.
    report.check(trace_channel_info(kTraceHudAnchor) != nullptr && !platform::env_switch_table().empty(),
                 "the restart-only switches are listed");
}

}  // namespace

// Only a player who set card.dir has a folder to compare; both sides with '/' separators.
// The folder must go on below card.dir, not merely begin with its text ("cards" is not "cards-old").
void selftest_settings_card_folder(SelftestReporter& report) {
    // Leaving here for an empty setting also guarantees that dir.back() below has a character to
    // look at.
    if (card_dir_setting()[0] == '\0') return;
    std::string dir = card_dir_setting();
    char slot_a[kCardFolderBytes] = {};
    card_slot_a_folder(slot_a, sizeof slot_a);
    std::string folder = slot_a;
    // Both sides are changed, because a path may come with backslashes and the comparison is by
    // plain text, letter case included.
    std::replace(dir.begin(), dir.end(), '\\', '/');
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // For "cards", the folder "cards/a" has '/' at index 5 and passes, while "cards-old/a" has '-'
    // there and fails. A setting that already ends in '/' needs only the prefix test. The size is
    // compared before indexing, so the equal folder is accepted without reading past its end.
    const bool below = folder.rfind(dir, 0) == 0 &&
                       (dir.back() == '/' || folder.size() == dir.size() || folder[dir.size()] == '/');
    report.check(below, "the memory card is inside card.dir (not Platform's default folder)");
}

// Answers the number of failed checks. The settings file is pointed at a scratch file before the
// first step can save, and pointed back after the last one, so a step that returns early must not
// skip the end of this function.
int selftest_settings_keys() {
    SelftestReporter report;
    const std::string file = selftest_scratch_path("menu.ini");
    // Without it the settings would be saved over the player's own file.
    if (file.empty()) {
        report.check(false, "settings: the self test has no folder of its own to write its settings file in");
        return report.failures();
    }
    const char* path = file.c_str();
    // Kept as a string of its own, since the path it came from is about to be replaced.
    const std::string previous = settings_file_path();
    settings_set_file_path(path);
    file_round_trip(report, path);
    gains(report);
    // Keys, pads and the menu's own input reach the game only through the settings menu.
    if (menu::menu_ready()) {
        bindings(report, path);
        capture(report);
        menu_key(report);
        selftest_settings_gamepad(report);
        selftest_settings_deadzones(report);
        menu_script(report);
    } else {
        report.skip("key bindings, capture, the menu key, gamepads, deadzones and menu scripts (need the settings "
                    "menu, which has not started: no window)");
    }
    // These two need neither window nor menu, so they run even when the block above was skipped.
    trace_switches(report);
    selftest_settings_card_folder(report);
    // The old path goes back first and the scratch file is deleted second, so no save in between
    // can create that file again.
    settings_set_file_path(previous.c_str());
    std::remove(path);
    return report.failures();
}
