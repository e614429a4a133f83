// The port's input module against real SDL events: the default key slots, a
// rebound slot, Alt masking START, gamepad slot bindings and dead zones on a
// virtual pad, and input-script playback through the pad hook.
#include "port/src/input/input.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/input/gamepad.h"
#include "platform/input/pad.h"
#include "platform/window/events.h"
#include "port/src/input/input_pad_clamp.h"
#include "port/src/input/input_script.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"
#include "tests/support/virtual_input.h"

namespace {

using test_support::push_key;
using test_support::pump_input;
using test_support::VirtualPad;

// The hook fills a status for each of the kPadPortCount ports; port 0's alone is handed back. Each
// call counts as one of the game's reads: a tap remembered since the previous read is reported and
// then gone, so an extra call between a tap and its check would swallow it.
PadStatus read_hook() {
    PadStatus s[kPadPortCount];
    input_pad_read_hook(s);
    return s[0];
}

// The read happens while the key is down, after a pump has carried the press on. The release is
// pumped before returning, so the key is up again for the next caller, but the status returned is
// still the one with the key held.
PadStatus key_read(SDL_Scancode key) {
    push_key(key, true);
    pump_input();
    const PadStatus s = read_hook();
    push_key(key, false);
    pump_input();
    return s;
}

class Input : public ::testing::Test {
protected:
    // The user folder is set and the settings are registered before input_init, which starts from
    // them. A failed SDL_Init leaves folder_ null, which the delete at the end of the suite
    // accepts.
    static void SetUpTestSuite() {
        ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMEPAD)) << SDL_GetError();
        folder_ = new test_support::TempDir();
        platform::gamepad::set_user_folder(folder_->path());
        settings_clear();
        input_register_settings();
        input_init();
    }
    static void TearDownTestSuite() {
        SDL_Quit();
        settings_clear();
        delete folder_;
    }
    void SetUp() override { input_refresh_bindings(); }
    // Undoes what a test may leave behind, because the input module lives for the whole suite: a
    // script, changed settings, a held Alt. The bindings are refreshed after the reset since a
    // changed setting has no effect before that, and the last read drops a tap the next test would
    // otherwise see as its own.
    void TearDown() override {
        char error[16];
        input_script_parse("", error, sizeof error);
        input_reset_settings();
        SDL_SetModState(SDL_KMOD_NONE);
        input_refresh_bindings();
        pump_input();
        read_hook();
    }
    static test_support::TempDir* folder_;
};
test_support::TempDir* Input::folder_ = nullptr;

TEST_F(Input, DefaultKeySlotsDriveThePadThroughTheHook) {
    const PadStatus idle = read_hook();
    EXPECT_EQ(idle.error, kPadErrNone) << "the keyboard connects port 0";
    EXPECT_EQ(idle.buttons, 0);

    const struct {
        SDL_Scancode key;
        uint16_t buttons;
    } buttons[] = {
        {SDL_SCANCODE_SPACE, kPadButtonA}, {SDL_SCANCODE_LSHIFT, kPadButtonB}, {SDL_SCANCODE_F, kPadButtonX},
        {SDL_SCANCODE_R, kPadButtonY},     {SDL_SCANCODE_TAB, kPadTriggerZ},   {SDL_SCANCODE_Q, kPadTriggerL},
        {SDL_SCANCODE_E, kPadTriggerR},    {SDL_SCANCODE_RETURN, kPadButtonStart}, {SDL_SCANCODE_UP, kPadButtonUp},
        {SDL_SCANCODE_DOWN, kPadButtonDown}, {SDL_SCANCODE_LEFT, kPadButtonLeft}, {SDL_SCANCODE_RIGHT, kPadButtonRight},
    };
    // The whole mask is compared, so a key that sets its button and another one as well fails too.
    for (const auto& c : buttons) EXPECT_EQ(key_read(c.key).buttons, c.buttons) << SDL_GetScancodeName(c.key);

    const struct {
        SDL_Scancode key;
        int8_t PadStatus::*axis;
        int value;
    } sticks[] = {
        {SDL_SCANCODE_W, &PadStatus::stick_y, 127},  {SDL_SCANCODE_S, &PadStatus::stick_y, -127},
        {SDL_SCANCODE_A, &PadStatus::stick_x, -127}, {SDL_SCANCODE_D, &PadStatus::stick_x, 127},
        {SDL_SCANCODE_I, &PadStatus::cstick_y, 127}, {SDL_SCANCODE_K, &PadStatus::cstick_y, -127},
        {SDL_SCANCODE_J, &PadStatus::cstick_x, -127}, {SDL_SCANCODE_L, &PadStatus::cstick_x, 127},
    };
    for (const auto& c : sticks) EXPECT_EQ(key_read(c.key).*c.axis, c.value) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(key_read(SDL_SCANCODE_Q).trigger_l, 180) << "a digital L reads as a firm analog press";
    EXPECT_EQ(read_hook().buttons, 0) << "all keys up";
}

TEST_F(Input, AltHidesStartFromTheGame) {
    push_key(SDL_SCANCODE_RETURN, true);
    pump_input();
    EXPECT_EQ(read_hook().buttons, kPadButtonStart);
    // Enter is still held and no event is pumped between the two reads, so START disappears
    // through SDL's modifier state as it stands at the read.
    SDL_SetModState(SDL_KMOD_LALT);
    EXPECT_EQ(read_hook().buttons, 0) << "Alt+Enter is the fullscreen toggle";
    SDL_SetModState(SDL_KMOD_NONE);
    push_key(SDL_SCANCODE_RETURN, false);
    pump_input();
}

// A key event as the frame loop's pump hands it on: to the router through SDL's
// queue, and to the event watchers (the input module's notes Alt).
void watched_key(SDL_Scancode code, SDL_Keymod mod, bool down) {
    // Both routes get the same event: SDL_PushEvent queues a copy for the pump, and input_on_event
    // receives the bytes in a PlatformEvent at once, before the pump runs. The payload must have
    // room for a whole SDL_Event.
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.timestamp = SDL_GetTicksNS();
    e.key.scancode = code;
    e.key.key = SDL_GetKeyFromScancode(code, SDL_KMOD_NONE, false);
    e.key.mod = mod;
    e.key.down = down;
    SDL_PushEvent(&e);
    PlatformEvent event{};
    event.type = kPlatformEventSDL;
    std::memcpy(event.payload, &e, sizeof e);
    input_on_event(&event);
    SDL_SetModState(mod);  // as SDL keeps it after the event
    pump_input();
}

// The game reads once a tick: Enter tapped between two reads is START at the next
// one, once; Alt+Enter tapped whole between two reads is the fullscreen toggle
// still, even with Alt up again at the read.
TEST_F(Input, ATapBetweenTwoReadsIsOnePressAndAltEnterNone) {
    read_hook();
    watched_key(SDL_SCANCODE_RETURN, SDL_KMOD_NONE, true);
    watched_key(SDL_SCANCODE_RETURN, SDL_KMOD_NONE, false);
    EXPECT_EQ(read_hook().buttons, kPadButtonStart);
    EXPECT_EQ(read_hook().buttons, 0) << "one tap, one read";

    // By the time of the read both keys are up and the modifier state is back to none. What holds
    // START back is the Alt noted from the events as they passed, not the state at the read.
    watched_key(SDL_SCANCODE_LALT, SDL_KMOD_LALT, true);
    watched_key(SDL_SCANCODE_RETURN, SDL_KMOD_LALT, true);
    watched_key(SDL_SCANCODE_RETURN, SDL_KMOD_LALT, false);
    watched_key(SDL_SCANCODE_LALT, SDL_KMOD_NONE, false);
    EXPECT_EQ(read_hook().buttons, 0) << "Alt+Enter is the fullscreen toggle";
    EXPECT_EQ(read_hook().buttons, 0);

    watched_key(SDL_SCANCODE_RETURN, SDL_KMOD_NONE, true);
    watched_key(SDL_SCANCODE_RETURN, SDL_KMOD_NONE, false);
    EXPECT_EQ(read_hook().buttons, kPadButtonStart) << "Alt is forgotten at the read after it";
}

TEST_F(Input, ARekeyedSlotTakesEffectAtTheNextRefresh) {
    // Writing the setting leaves the active bindings alone, so G still does nothing here. The
    // refresh then moves A to G and takes Space away from it, rather than keeping both.
    ASSERT_TRUE(settings_set_string("input.key.a", "G"));
    EXPECT_EQ(key_read(SDL_SCANCODE_G).buttons, 0) << "not before the frame's refresh";
    input_refresh_bindings();
    EXPECT_EQ(key_read(SDL_SCANCODE_G).buttons, kPadButtonA);
    EXPECT_EQ(key_read(SDL_SCANCODE_SPACE).buttons, 0);

    settings_set_string("input.key.b", "Mouse3");
    input_refresh_bindings();
    uint32_t count = 0;
    // The key table is indexed by slot, with B at 1. Mouse button n is stored as -(n + 1), so
    // Mouse3 gives -4; -1 is the code of an unbound slot.
    const PadKeyButton* keys = PADGetKeyButtons(0, &count);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys[1].native, -4) << "Mouse3 is mouse button 3";
}

TEST_F(Input, KeyNamesBecomeNativeCodes) {
    // Mouse1 to Mouse5 become -2 to -6. A higher number, an empty text, NONE and an unknown name
    // all give -1. The other names are SDL's scancode names, spaces included.
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {
        {"", -1}, {"NONE", -1}, {"mouse1", -2}, {"Mouse5", -6}, {"Mouse6", -1}, {"Mouse12", -1},
        {"Space", SDL_SCANCODE_SPACE}, {"Left Shift", SDL_SCANCODE_LSHIFT}, {"No Such Key", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(input_key_code(c.text), c.code) << c.text;
}

TEST_F(Input, BindingATakenKeySwapsItWithTheOtherSlot) {
    // The flag picks the table: false for keys, true for the pad. The result names the slot that
    // lost the input, or is empty when none did. Here B first swaps its own key for G; then A
    // takes G, and B receives Space, which A held until then.
    ASSERT_EQ(input_bind_slot(1, false, "G"), "") << "G was free";
    EXPECT_EQ(input_bind_slot(0, false, "G"), "B") << "the slot that gave G up";
    EXPECT_STREQ(settings_get_string("input.key.a"), "G");
    EXPECT_STREQ(settings_get_string("input.key.b"), "Space") << "B takes A's old key";

    char label[40];
    input_clear_slot(0, false);
    input_key_label(0, label, sizeof label);
    EXPECT_STREQ(label, "none");
    input_key_label(1, label, sizeof label);
    EXPECT_STREQ(label, "Space");
    // An index past the slots also returns an empty text, so the result alone does not tell a
    // refused binding from one without a conflict.
    EXPECT_EQ(input_bind_slot(20, false, "G"), "") << "no slot 20";
}

TEST_F(Input, PadSlotsRemapTheControllerOnPortZero) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    pad.set_port(0);
    input_refresh_bindings();

    char label[40];
    bool is_default = false;
    ASSERT_TRUE(input_pad_binding_label(0, label, sizeof label, &is_default));
    EXPECT_STREQ(label, "a");
    EXPECT_TRUE(is_default);
    ASSERT_TRUE(input_pad_binding_label(5, label, sizeof label, &is_default));
    EXPECT_STREQ(label, "lefttrigger+") << "L has no button of its own";
    // An axis label carries its direction as a sign. SDL's stick y axis grows downwards, so
    // pushing the main stick up reads as lefty-.
    ASSERT_TRUE(input_pad_binding_label(12, label, sizeof label, &is_default));
    EXPECT_STREQ(label, "lefty-") << "main stick up";

    settings_set_string("input.pad.a", "lefty-");  // an axis for a plain button: A ends unbound
    settings_set_string("input.pad.b", "a");
    settings_set_string("input.pad.l", "leftshoulder");
    input_refresh_bindings();
    // The south button is the one SDL names "a", which now belongs to B. The exact comparison also
    // shows that A no longer answers to it.
    pad.press(SDL_GAMEPAD_BUTTON_SOUTH, true);
    EXPECT_EQ(read_hook().buttons, kPadButtonB);
    pad.press(SDL_GAMEPAD_BUTTON_SOUTH, false);
    pad.press(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, true);
    EXPECT_EQ(read_hook().buttons, kPadTriggerL);
    pad.press(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, false);
    pad.tilt(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767);
    EXPECT_EQ(read_hook().trigger_l, 0) << "the shoulder button replaced the analog trigger";
    pad.tilt(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768);

    // The pad slot now holds "a"; binding "a" to X gives X's old default to B.
    EXPECT_EQ(input_bind_slot(2, true, "a"), "B");
    EXPECT_STREQ(settings_get_string("input.pad.b"), "x");
    input_clear_slot(2, true);
    ASSERT_TRUE(input_pad_binding_label(2, label, sizeof label, &is_default));
    EXPECT_TRUE(is_default) << "a cleared pad slot is the controller's default again";
}

TEST_F(Input, DeadZonesFollowTheControllerStyle) {
    {
        // The first two pads each live to the end of their block, so port 0 is free when the next
        // pad takes it.
        VirtualPad pad;
        pad.set_port(0);
        input_refresh_bindings();
        const PadControllerSettings* s = PADGetControllerSettings(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->left_deadzone, 7998);
        EXPECT_EQ(s->right_deadzone, 7998);
        EXPECT_EQ(input_pad_is_gc_style(0), 0);
        // The C stick has a dead zone setting of its own. 0.5 of 32767 is 16383.5, cut to 16383.
        // The pointer from before the refresh is read again, so this relies on the refresh writing
        // into the same settings object.
        settings_set_float("input.deadzone_c", 0.5f);
        input_refresh_bindings();
        EXPECT_EQ(s->right_deadzone, 16383);
    }
    {
        VirtualPad adapter({.name = "GC Adapter", .vendor = 0x057E, .product = 0x0337});
        adapter.set_port(0);
        input_refresh_bindings();
        EXPECT_EQ(input_pad_is_gc_style(0), 1) << "the adapter is a GameCube controller by its kind";
        EXPECT_EQ(PADGetControllerSettings(0)->left_deadzone, 4915);
    }
    VirtualPad gc({.name = "GC Pad", .vendor = 0x057E, .product = 0x2073});
    gc.set_port(0);
    input_refresh_bindings();
    EXPECT_EQ(input_pad_is_gc_style(0), 2);
    EXPECT_EQ(PADGetControllerSettings(0)->left_deadzone, 4915) << "0.15 of 32767";
}

TEST_F(Input, ScriptPlaysThroughTheHookFrameByFrame) {
    char error[160];
    // An event is a start frame, inputs joined by +, and a length in frames after the slash.
    // A+UP/3 from frame 5 covers 5, 6 and 7, and frame 8 is idle again. L sets both its button and
    // the analog 180, while TR=200 moves the right trigger without a button.
    ASSERT_EQ(input_script_parse("2:START/2,5:A+UP/3,9:LX=100+CY=-50/2,12:L+TR=200", error, sizeof error), 0)
        << error;
    struct Frame {
        int frame;
        uint16_t buttons;
        int stick_x, cstick_y, trigger_l, trigger_r;
    };
    const Frame frames[] = {
        {0, 0, 0, 0, 0, 0},       {2, kPadButtonStart, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0},
        {5, kPadButtonA | kPadButtonUp, 0, 0, 0, 0}, {7, kPadButtonA | kPadButtonUp, 0, 0, 0, 0},
        {8, 0, 0, 0, 0, 0},       {9, 0, 100, -50, 0, 0},           {11, 0, 0, 0, 0, 0},
        {12, kPadTriggerL, 0, 0, 180, 200},
    };
    for (const Frame& f : frames) {
        input_script_play_frame(f.frame);
        const PadStatus s = read_hook();
        EXPECT_EQ(s.error, kPadErrNone) << f.frame;
        EXPECT_EQ(s.buttons, f.buttons) << f.frame;
        EXPECT_EQ(s.stick_x, f.stick_x) << f.frame;
        EXPECT_EQ(s.cstick_y, f.cstick_y) << f.frame;
        EXPECT_EQ(s.trigger_l, f.trigger_l) << f.frame;
        EXPECT_EQ(s.trigger_r, f.trigger_r) << f.frame;
    }

    // A key held while the script plays: the script's image replaces port 0's pad.
    push_key(SDL_SCANCODE_SPACE, true);
    pump_input();
    // Frame 13 lies past the script's last event, so the A seen here comes from the held key.
    input_script_play_frame(13);
    EXPECT_EQ(read_hook().buttons & kPadButtonA, kPadButtonA) << "the override adds to the pad's own input";
    push_key(SDL_SCANCODE_SPACE, false);
    pump_input();
}

TEST_F(Input, EventsActiveTogetherSetOnlyWhatTheyName) {
    char error[160];
    ASSERT_EQ(input_script_parse("3:LX=50/5,4:LY=20+TL=90/5,5:CX=-7", error, sizeof error), 0) << error;
    // At frame 5 three events overlap: the first covers 3 to 7, the second 4 to 8, and the third
    // starts here. They name different axes, and none may reset what another has set.
    input_script_play_frame(5);
    const PadStatus s = read_hook();
    EXPECT_EQ(s.stick_x, 50);
    EXPECT_EQ(s.stick_y, 20);
    EXPECT_EQ(s.cstick_x, -7);
    EXPECT_EQ(s.trigger_l, 90);
}

TEST_F(Input, InjectedSticksTakeTheSdkClampThroughTheHook) {
    char error[160];
    ASSERT_EQ(input_script_parse("0:LX=106+LY=69+CX=-127+CY=83", error, sizeof error), 0) << error;
    input_script_play_frame(0);
    PadStatus four[kPadPortCount];
    input_pad_read_hook(four);
    EXPECT_EQ(four[0].stick_x, 106) << "the injected values arrive unchanged";
    // Both copies start from the same values, so the difference between 48 and 49 comes from a
    // mark kept outside the status. The first clamp after the read uses that mark up.
    PadStatus first = four[0], second = four[0];
    pad_clamp_one(&first);
    pad_clamp_one(&second);
    EXPECT_EQ(first.stick_x, 48);
    EXPECT_EQ(first.stick_y, 28);
    EXPECT_EQ(first.cstick_y, 23);
    EXPECT_EQ(second.stick_x, 49) << "only the first clamp after a read takes the SDK's";
}

TEST_F(Input, AScriptGivenAgainReplacesTheEarlierOverride) {
    char error[160];
    ASSERT_EQ(input_script_parse("0:A/100", error, sizeof error), 0);
    input_script_play_frame(1);
    EXPECT_EQ(read_hook().buttons, kPadButtonA);

    ASSERT_EQ(input_script_parse("50:B", error, sizeof error), 0);
    EXPECT_EQ(read_hook().buttons, 0) << "the old script's A is gone at once";
    // The old event would run from frame 0 to 99. Frame 2 lies inside it, so an idle pad shows
    // that nothing of the old script is left.
    input_script_play_frame(2);
    EXPECT_EQ(read_hook().buttons, 0) << "the new script is idle before its event";
    // Empties the flags set by the earlier scripted reads; otherwise the zero expected below could
    // not tell old flags from new ones.
    input_take_scripted_clamp_flags();

    ASSERT_EQ(input_script_parse("", error, sizeof error), 0);
    read_hook();
    EXPECT_EQ(input_take_scripted_clamp_flags(), 0) << "nothing injected any more";
    EXPECT_EQ(key_read(SDL_SCANCODE_SPACE).buttons, kPadButtonA) << "the keyboard reaches the game again";
}

TEST_F(Input, BlockingCutsTheKeyboardOffTheGame) {
    push_key(SDL_SCANCODE_SPACE, true);
    pump_input();
    EXPECT_EQ(read_hook().buttons, kPadButtonA);
    input_set_blocked(true);
    EXPECT_TRUE(input_is_blocked());
    EXPECT_EQ(read_hook().buttons, 0);
    // The release is pumped while input is blocked. It still has to be taken in, so that the key
    // does not count as held once the block is lifted.
    push_key(SDL_SCANCODE_SPACE, false);
    pump_input();
    input_set_blocked(false);
    EXPECT_EQ(key_read(SDL_SCANCODE_SPACE).buttons, kPadButtonA);
}

}  // namespace
