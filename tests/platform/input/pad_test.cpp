/*
 * Drives the whole pad layer through SDL: key and mouse events or a virtual gamepad go in, and the
 * status of each port comes out of PADRead. The pad state is global and outlives a single test, so
 * the fixture starts SDL once for the suite and cleans ports, overrides and devices after each
 * test. Reading is itself a step in the sequence: it picks up changed mappings and uses up taps
 * that have not been read, so where a test reads matters as much as what it checks.
 */
#include "platform/input/pad.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/input/gamepad.h"
#include "platform/input/pad_actions.h"
#include "tests/support/run_program.h"
#include "tests/support/virtual_input.h"

namespace {

namespace gp = platform::gamepad;

using test_support::pump_input;
using test_support::push_key;

struct Pads {
    PadStatus s[kPadPortCount];
    uint32_t mask;
};

// Stands for one game tick. It is not a passive look: a tap already let go shows up in one call
// and is gone in the next.
Pads read_pads() {
    Pads p{};
    // Zeroes the statuses first, so the checks see values PADRead wrote and not stack leftovers.
    p.mask = PADRead(p.s);
    return p;
}

class Pad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMEPAD)) << SDL_GetError();
        folder_ = new test_support::TempDir();
        // Points the pad layer at a temporary folder, so that PADSaveMappings writes there and not
        // into a real user's settings.
        gp::set_user_folder(folder_->path());
        PADInit();
    }
    static void TearDownTestSuite() {
        SDL_Quit();
        // Deleting a null pointer does nothing, so this also holds when SDL failed to start and
        // the folder was never made.
        delete folder_;
    }
    // Undoes what a test may leave in the global state. Of the key mappings only port 0 is reset,
    // so a test that binds keys on another port must reset them itself.
    void TearDown() override {
        PADClearAllOverrides();
        PADResetKeyPort(0);
        PADBlockInput(false);
        // The order counts: destroying the pad comes first, the pump then handles its removal, and
        // the closing read uses up any tap still waiting.
        pad_.reset();
        pump_input();
        read_pads();
    }

    // A virtual gamepad (standard unless the ids say otherwise), placed on `port`.
    void attach_gamepad(int port, const test_support::VirtualPadOptions& options = {}) {
        // The new pad is built before the assignment destroys an old one, so a test that attaches
        // several in turn resets pad_ in between. A failed ASSERT in this helper leaves the helper
        // only; the calling test goes on.
        pad_ = std::make_unique<test_support::VirtualPad>(options);
        ASSERT_TRUE(pad_->attached()) << SDL_GetError();
        ASSERT_NE(pad_->gamepad(), nullptr) << "the gamepad-added event did not open the gamepad";
        pad_->set_port(port);
        ASSERT_EQ(gp::instance_for_port(port), static_cast<int32_t>(pad_->id()));
    }
    void press(SDL_GamepadButton button, bool down) { pad_->press(button, down); }
    void tilt(SDL_GamepadAxis axis, int16_t value) { pad_->tilt(axis, value); }

    // Shared by the suite and created only after SDL has started, hence a pointer and not an
    // object.
    static test_support::TempDir* folder_;
    std::unique_ptr<test_support::VirtualPad> pad_;
};
test_support::TempDir* Pad::folder_ = nullptr;

// Gives a port three keys: X for A, Q for L and D for the stick to the right. The mapping takes
// effect at the next read, so a test must read once before it sends keys.
void bind_keys(uint32_t port) {
    PadKeyButton buttons[kPadButtonEntryCount];
    // Fills every entry with its id and no key, so that the two set below are the only buttons
    // that answer.
    for (int i = 0; i < kPadButtonEntryCount; ++i) buttons[i] = {kPadNativeNone, kPadButtonEntryOrder[i]};
    buttons[0].native = SDL_SCANCODE_X;  // A
    buttons[6].native = SDL_SCANCODE_Q;  // L
    ASSERT_TRUE(PADSetKeyButtons(port, buttons));
    ASSERT_TRUE(PADSetKeyAxis(port, {SDL_SCANCODE_D, 0}));  // left stick right
    PADSetKeyBound(port, true);
}

TEST_F(Pad, PortsWithoutControllerOrKeysReadAsAbsent) {
    const Pads p = read_pads();
    for (const PadStatus& s : p.s) {
        EXPECT_EQ(s.error, kPadErrNoController);
        EXPECT_EQ(s.buttons, 0);
    }
    EXPECT_EQ(p.mask, 0u);
}

TEST_F(Pad, KeyboardEventsReachPortZero) {
    bind_keys(0);
    Pads p = read_pads();
    // A bound port counts as connected before any key is pressed.
    EXPECT_EQ(p.s[0].error, kPadErrNone);
    EXPECT_EQ(p.s[0].buttons, 0);
    EXPECT_EQ(p.s[0].stick_x, 0);
    EXPECT_EQ(p.s[1].error, kPadErrNoController);

    push_key(SDL_SCANCODE_X, true);
    push_key(SDL_SCANCODE_Q, true);
    push_key(SDL_SCANCODE_D, true);
    pump_input();
    p = read_pads();
    EXPECT_EQ(p.s[0].buttons, kPadButtonA | kPadTriggerL);
    EXPECT_EQ(p.s[0].trigger_l, 180);  // a digital L reads as a firm press
    // A key has no travel, so it pushes the stick to its full value.
    EXPECT_EQ(p.s[0].stick_x, 127);

    push_key(SDL_SCANCODE_X, false);
    pump_input();
    p = read_pads();
    EXPECT_EQ(p.s[0].buttons, kPadTriggerL);
    // Lets the remaining keys go, so that no later test starts with them held.
    push_key(SDL_SCANCODE_Q, false);
    push_key(SDL_SCANCODE_D, false);
    pump_input();
}

TEST_F(Pad, BoundKeysWithoutAnyKeyStillConnectThePort) {
    PADSetKeyBound(2, true);
    EXPECT_EQ(read_pads().s[2].error, kPadErrNone);
    // Needed here because TearDown resets the keys of port 0 only.
    PADResetKeyPort(2);
    EXPECT_EQ(read_pads().s[2].error, kPadErrNoController);
}

TEST_F(Pad, VirtualGamepadReachesPortZeroWithTheStandardTable) {
    attach_gamepad(0);
    Pads p = read_pads();
    EXPECT_EQ(p.s[0].error, kPadErrNone);
    EXPECT_EQ(p.s[0].buttons, 0);
    // The top four bits belong to the ports, one each, so only the bits below them are required to
    // be clear.
    EXPECT_EQ(p.mask & 0x0FFFFFFFu, 0u);

    press(SDL_GAMEPAD_BUTTON_SOUTH, true);
    press(SDL_GAMEPAD_BUTTON_EAST, true);
    press(SDL_GAMEPAD_BUTTON_DPAD_UP, true);
    press(SDL_GAMEPAD_BUTTON_BACK, true);
    tilt(SDL_GAMEPAD_AXIS_LEFTX, 32767);
    tilt(SDL_GAMEPAD_AXIS_LEFTY, -32768);  // SDL's up is negative; the pad's is positive
    // A virtual joystick's trigger spans the whole raw range: 0 is half way.
    tilt(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 0);
    p = read_pads();
    EXPECT_EQ(p.s[0].buttons, kPadButtonA | kPadButtonB | kPadButtonUp);
    EXPECT_EQ(p.s[0].ext_buttons, 0x2000u);  // back
    EXPECT_EQ(p.s[0].stick_x, 127);
    EXPECT_EQ(p.s[0].stick_y, 127);
    // Raw 0 lies in the middle of -32768 to 32767, and half of 255 is about 128; the tolerance
    // allows for rounding.
    EXPECT_NEAR(p.s[0].trigger_r, 128, 1);  // half way, below the digital R threshold
    EXPECT_EQ(p.s[0].buttons & kPadTriggerR, 0);

    // Pressed far enough, the analog trigger makes the digital R as well.
    tilt(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    p = read_pads();
    EXPECT_TRUE(p.s[0].buttons & kPadTriggerR);
    // The digital R sets the analog value to 180, even though the trigger is fully pressed and
    // would otherwise read higher. The clamps take 180 as the top of the trigger range too.
    EXPECT_EQ(p.s[0].trigger_r, 180);

    press(SDL_GAMEPAD_BUTTON_SOUTH, false);
    p = read_pads();
    EXPECT_FALSE(p.s[0].buttons & kPadButtonA);
}

// The game reads its pads once a tick: a key or button pressed and let go between
// two reads reaches it at the next read, once, on every kind of pad; two taps in
// one tick are one press. A stick is a level: it reads where it is.
TEST_F(Pad, APressBetweenTwoReadsIsReadOnceOnEveryKindOfPad) {
    enum class Tap { key, mouse, button, axis };
    struct Row {
        const char* pad;
        bool gamepad;  // else the keyboard and mouse of port 0
        test_support::VirtualPadOptions options;
        Tap tap;
        // Read according to the kind of tap: a scancode, a mouse button, a gamepad button or a
        // gamepad axis.
        int code;
        uint16_t buttons;
        int stick_x, trigger_l, trigger_r;
    };
    // Same encoding as in the binding file: mouse button n is stored as -(n + 1).
    constexpr int32_t kNativeMouse1 = -2;  // mouse button 1 in a key mapping
    const test_support::VirtualPadOptions xbox360{.name = "Tap 360", .vendor = 0x045E, .product = 0x028E};
    const test_support::VirtualPadOptions adapter{.name = "Tap Adapter", .vendor = 0x057E, .product = 0x0337};
    const test_support::VirtualPadOptions ps4{.name = "Tap PS4", .vendor = 0x054C, .product = 0x05C4};
    // The two stick rows differ on purpose. A key on the stick is a press, so its tap is kept and
    // reads 127; the gamepad's stick has returned to the centre by the time of the read and gives
    // 0.
    const Row rows[] = {
        {"keyboard: a key on A", false, {}, Tap::key, SDL_SCANCODE_X, kPadButtonA, 0, 0, 0},
        {"keyboard: a key on L", false, {}, Tap::key, SDL_SCANCODE_Q, kPadTriggerL, 0, 180, 0},
        {"keyboard: a key on the stick", false, {}, Tap::key, SDL_SCANCODE_D, 0, 127, 0, 0},
        {"mouse: a button bound as a key", false, {}, Tap::mouse, SDL_BUTTON_LEFT, kPadButtonB, 0, 0, 0},
        {"standard pad: south", true, {}, Tap::button, SDL_GAMEPAD_BUTTON_SOUTH, kPadButtonA, 0, 0, 0},
        {"standard pad: the D-pad", true, {}, Tap::button, SDL_GAMEPAD_BUTTON_DPAD_LEFT, kPadButtonLeft, 0, 0, 0},
        {"standard pad: the trigger past R's threshold", true, {}, Tap::axis, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
         kPadTriggerR, 0, 0, 180},
        {"standard pad: the stick (a level)", true, {}, Tap::axis, SDL_GAMEPAD_AXIS_LEFTX, 0, 0, 0, 0},
        {"Xbox 360 pad: east is X", true, xbox360, Tap::button, SDL_GAMEPAD_BUTTON_EAST, kPadButtonX, 0, 0, 0},
        {"GameCube adapter: start", true, adapter, Tap::button, SDL_GAMEPAD_BUTTON_START, kPadButtonStart, 0, 0, 0},
        {"PlayStation 4 pad: the trigger past L's threshold", true, ps4, Tap::axis, SDL_GAMEPAD_AXIS_LEFT_TRIGGER,
         kPadTriggerL, 0, 180, 0},
        {"PlayStation 4 pad: north", true, ps4, Tap::button, SDL_GAMEPAD_BUTTON_NORTH, kPadButtonY, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pad);
        if (row.gamepad) {
            attach_gamepad(0, row.options);
            // Only the row with the adapter's product id may be reported as an adapter.
            EXPECT_EQ(PADIsAdapterPort(0), row.options.product == adapter.product);
        } else {
            bind_keys(0);
            // Adds the mouse button to the keys already bound, so the mouse row runs on the same
            // port and mapping as the keyboard rows.
            ASSERT_TRUE(PADSetKeyButton(0, {kNativeMouse1, kPadButtonB}));
        }
        // Sends one change, down or up, and pumps it at once, so press and release are handled one
        // after the other.
        auto tap = [&](bool down) {
            switch (row.tap) {
            case Tap::key: push_key(static_cast<SDL_Scancode>(row.code), down); break;
            case Tap::mouse: test_support::push_mouse_button(static_cast<uint8_t>(row.code), down); break;
            case Tap::button: press(static_cast<SDL_GamepadButton>(row.code), down); break;
            case Tap::axis: {
                // A virtual trigger spans the whole raw range: its rest is the lowest value.
                const bool trigger = row.code >= SDL_GAMEPAD_AXIS_LEFT_TRIGGER;
                // SDL numbers the two triggers after the stick axes, which is why one comparison
                // tells them apart. Resting a trigger at 0 would leave it half pressed.
                tilt(static_cast<SDL_GamepadAxis>(row.code), down ? 32767 : trigger ? -32768 : 0);
                break;
            }
            }
            pump_input();
        };
        // Brings the control to rest. The read after it takes up the new mapping and clears
        // anything pending, so the first counted tap starts from a known state.
        tap(false);
        read_pads();
        // The second round taps twice before reading and expects the same result as one tap:
        // presses within a tick are not counted or queued.
        for (int presses = 1; presses <= 2; ++presses) {
            for (int i = 0; i < presses; ++i) {
                tap(true);
                tap(false);
            }
            Pads p = read_pads();
            EXPECT_EQ(p.s[0].error, kPadErrNone);
            EXPECT_EQ(p.s[0].buttons, row.buttons) << presses << " presses inside one tick";
            EXPECT_EQ(p.s[0].stick_x, row.stick_x) << presses << " presses";
            EXPECT_EQ(p.s[0].trigger_l, row.trigger_l) << presses << " presses";
            EXPECT_EQ(p.s[0].trigger_r, row.trigger_r) << presses << " presses";
            p = read_pads();
            EXPECT_EQ(p.s[0].buttons, 0) << "read once: the next read has it up";
            EXPECT_EQ(p.s[0].stick_x, 0);
            EXPECT_EQ(p.s[0].trigger_r, 0);
        }
        // Takes the row's device away and resets the keys, in the order TearDown uses, so that the
        // next row does not inherit either.
        pad_.reset();
        pump_input();
        PADResetKeyPort(0);
        read_pads();
    }
}

// Input blocked (the settings menu open) or taken by a layer above drops a tap
// the game has not read yet: the game never sees it, not even once unblocked.
TEST_F(Pad, BlockingInputDropsATapNotYetRead) {
    bind_keys(0);
    // Makes the new keys active. Without this read the tap might be missed for that reason alone,
    // and the zeros below would prove nothing.
    read_pads();
    push_key(SDL_SCANCODE_X, true);
    push_key(SDL_SCANCODE_X, false);
    pump_input();
    PADBlockInput(true);
    EXPECT_EQ(read_pads().s[0].buttons, 0);
    PADBlockInput(false);
    // The block threw the tap away instead of holding it back, so nothing appears once input is
    // open again.
    EXPECT_EQ(read_pads().s[0].buttons, 0);
}

TEST_F(Pad, OverrideConnectsAPortAndClearingItDisconnects) {
    PadStatus o{};
    o.buttons = kPadButtonStart | kPadTriggerR;
    o.stick_x = -127;
    o.cstick_y = 64;
    o.trigger_l = 255;
    o.ext_buttons = 0x4000;
    PADApplyOverride(3, &o);
    // Port 4 is out of range and a null status holds nothing to apply. Both calls must be ignored
    // and leave the other ports alone, which the absent port 2 below confirms.
    PADApplyOverride(4, &o);
    PADApplyOverride(2, nullptr);
    Pads p = read_pads();
    EXPECT_EQ(p.s[2].error, kPadErrNoController);
    EXPECT_EQ(p.s[3].error, kPadErrNone);
    EXPECT_EQ(p.s[3].buttons, kPadButtonStart | kPadTriggerR);
    EXPECT_EQ(p.s[3].stick_x, -127);
    EXPECT_EQ(p.s[3].cstick_y, 64);
    // Without the digital L the given analog value passes unchanged. Trigger R is the opposite
    // case: its bit is set and its analog value left at 0, so it reads 180.
    EXPECT_EQ(p.s[3].trigger_l, 255);
    EXPECT_EQ(p.s[3].trigger_r, 180);
    EXPECT_EQ(p.s[3].ext_buttons, 0x4000u);

    // Blocking input cuts the override off and reports the interruption.
    PADBlockInput(true);
    p = read_pads();
    EXPECT_EQ(p.s[3].buttons, 0);
    // Taking the flag clears it, so the first call gives true and the second false.
    // PADPortInputTaken describes the present state and holds while input stays blocked.
    EXPECT_TRUE(PADPortTakeInterrupted(3));
    EXPECT_FALSE(PADPortTakeInterrupted(3));
    EXPECT_TRUE(PADPortInputTaken(3));
    PADBlockInput(false);

    PADClearOverride(3);
    EXPECT_EQ(read_pads().s[3].error, kPadErrNoController);
}

TEST_F(Pad, LightIsSentOnceAndOnlyToAController) {
    EXPECT_FALSE(PADSetLedColor(1, 1, 2, 3));
    attach_gamepad(1);
    ASSERT_TRUE(PADSetLedColor(1, 10, 20, 30));
    uint8_t r = 0, g = 0, b = 0;
    // The colour can be read back as soon as it is set, whether or not a controller ever shows it.
    ASSERT_TRUE(PADGetLedColor(1, &r, &g, &b));
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
    read_pads();
    // The virtual pad has no RGB light: the colour stays pending, never sent.
    EXPECT_EQ(gp::controller_for_port(1)->led_pending, 1);
}

TEST_F(Pad, MotorCommandsRumbleWithTheControllerStrengths) {
    PADMotorCommand(2, kPadMotorRumble);  // no controller: nothing to do
    attach_gamepad(2);
    // The result of PADRead has one bit per port from the top down: for port 2 that is 0x80000000
    // >> 2 = 0x20000000.
    EXPECT_EQ(read_pads().mask, 0x80000000u >> 2);
    PADMotorCommand(2, kPadMotorRumble);
    EXPECT_EQ(pad_->rumble_low, kPadDefaultRumbleStrength);
    EXPECT_EQ(pad_->rumble_high, kPadDefaultRumbleStrength);
    ASSERT_TRUE(PADSetRumbleStrength(2, 0x1000, 0x2000));
    PADMotorCommand(2, kPadMotorRumble);
    EXPECT_EQ(pad_->rumble_low, 0x1000);
    EXPECT_EQ(pad_->rumble_high, 0x2000);
    PADMotorCommand(2, kPadMotorStop);
    EXPECT_EQ(pad_->rumble_low, 0);
    EXPECT_EQ(pad_->rumble_high, 0);
    // Starts the motors again after the stop, with the strengths set earlier. The unknown command
    // must then leave them running, which a motor at rest could not show.
    PADMotorCommand(2, kPadMotorRumble);
    PADMotorCommand(2, 7);  // unknown commands change nothing
    EXPECT_EQ(pad_->rumble_low, 0x1000);
}

TEST_F(Pad, ChangedKeyMappingRebuildsAtTheNextRead) {
    bind_keys(0);
    // Builds the first set; the mapping alone does not, since changes are taken up at a read.
    read_pads();
    const auto before = PADGetBindingSet(0);
    read_pads();
    EXPECT_EQ(PADGetBindingSet(0), before);  // unchanged mapping keeps the set
    ASSERT_TRUE(PADSetKeyButton(0, {SDL_SCANCODE_Z, kPadButtonB}));
    read_pads();
    EXPECT_NE(PADGetBindingSet(0), before);
    // The old set is still used after the rebuild, so the caller's handle must keep it valid. The
    // one binding more is the new key on B.
    EXPECT_EQ(before->bindings.size() + 1, PADGetBindingSet(0)->bindings.size());
    // 0x8000 is no pad button and port 4 does not exist; both calls report failure.
    EXPECT_FALSE(PADSetKeyButton(0, {SDL_SCANCODE_Z, 0x8000}));
    EXPECT_FALSE(PADSetKeyButton(4, {SDL_SCANCODE_Z, kPadButtonB}));
}

}  // namespace

namespace {

TEST_F(Pad, SettingsPagesSeeNamesMappingsAndTheControlBeingMoved) {
    EXPECT_STREQ(PADButtonName(kPadButtonA), "A");
    EXPECT_STREQ(PADButtonName(kPadButtonStart), "Start");
    EXPECT_EQ(PADButtonName(0x8000), nullptr);
    EXPECT_STREQ(PADAxisName(2), "Left Y+");
    EXPECT_STREQ(PADAxisDirection(7), "Down");
    EXPECT_STREQ(PADAxisDirection(9), "N/A");
    EXPECT_EQ(PADAxisName(10), nullptr);
    EXPECT_STREQ(PADNativeAxisName(SDL_GAMEPAD_AXIS_LEFTY), "lefty");
    float percent = 0.0f;
    EXPECT_EQ(PADGetBattery(3, &percent), -1);
    // The variable started at 0, so -1 shows that the call wrote its own value for an absent
    // controller.
    EXPECT_EQ(percent, -1.0f);
    EXPECT_EQ(PADPressedNativeButton(0), -1) << "no controller";

    attach_gamepad(0);
    EXPECT_STREQ(PADControllerName(static_cast<uint32_t>(PADPortControllerIndex(0))), "Test Pad");
    EXPECT_FALSE(PADGetNativeRumbleFlag(0));
    EXPECT_FALSE(PADSetNativeRumbleFlag(0, true));
    press(SDL_GAMEPAD_BUTTON_DPAD_UP, true);
    press(SDL_GAMEPAD_BUTTON_EAST, true);
    // East was pressed second but has the lower SDL number (1 against 11 for D-pad up), so the
    // order of pressing does not matter.
    EXPECT_EQ(PADPressedNativeButton(0), SDL_GAMEPAD_BUTTON_EAST) << "the lowest held button";
    press(SDL_GAMEPAD_BUTTON_DPAD_UP, false);
    press(SDL_GAMEPAD_BUTTON_EAST, false);
    EXPECT_EQ(PADDeflectedNativeAxis(0).axis, -1);
    tilt(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    tilt(SDL_GAMEPAD_AXIS_LEFTY, -20000);
    // The stick wins although the trigger is pressed all the way: the kind of axis decides, not
    // how far it has moved.
    EXPECT_EQ(PADDeflectedNativeAxis(0).axis, SDL_GAMEPAD_AXIS_LEFTY) << "sticks before triggers";
    EXPECT_EQ(PADDeflectedNativeAxis(0).direction, -1);
    tilt(SDL_GAMEPAD_AXIS_LEFTY, 0);
    // With the stick centred, the trigger that was held all along is found.
    EXPECT_EQ(PADDeflectedNativeAxis(0).axis, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
    tilt(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -32768);

    // North presses A once mapped so; a reset brings the type's table back.
    PADSetControllerButton(0, {SDL_GAMEPAD_BUTTON_NORTH, kPadButtonA});
    press(SDL_GAMEPAD_BUTTON_NORTH, true);
    EXPECT_EQ(read_pads().s[0].buttons & kPadButtonA, kPadButtonA);
    press(SDL_GAMEPAD_BUTTON_NORTH, false);
    PADResetControllerMapping(0);
    uint32_t count = 0;
    // The first entry is A, and after the reset it reads from South again.
    EXPECT_EQ(PADGetControllerButtons(0, &count)[0].sdl_button, SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_EQ(count, 12u);

    // Writes both kinds of settings, one file for the controller and one for the keys, into the
    // suite's temporary folder.
    PADSaveMappings();
    const std::string file = folder_->file("Test Pad_0000_0000.controller");
    const std::string bytes = test_support::read_text_file(file);
    ASSERT_GE(bytes.size(), 32u + 266u + 5u) << file;
    // The length is given so that exactly five bytes are compared: four letters and a byte of
    // value 4.
    EXPECT_EQ(bytes.substr(0, 5), std::string("CTRL\x04", 5));
    // The same size that the binding file test expects from a complete save of four ports.
    EXPECT_EQ(test_support::read_text_file(folder_->file("keyboard_bindings.dat")).size(), 740u);
}

}  // namespace
