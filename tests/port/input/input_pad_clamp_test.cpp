/*
 * Checks which of two clamps a pad's sticks get when their values were injected by a script. A
 * test notes an injected image, passes a read of four pads to the check, and then clamps pads one
 * at a time. The check leaves flags for the main stick and the C-stick of port 0, and the first
 * clamp after it uses them; the next falls back to the standard clamp. This state outlives a test,
 * so the fixture resets it.
 */
#include "port/src/input/input_pad_clamp.h"

#include <gtest/gtest.h>

#include "port/src/settings/input_settings.h"

namespace {

// The left trigger is fixed at 200, above the clamp's top of 150, so it reads 150 in both modes.
PadStatus pad(int8_t sx, int8_t sy, int8_t cx, int8_t cy) {
    PadStatus s{};
    s.stick_x = sx;
    s.stick_y = sy;
    s.cstick_x = cx;
    s.cstick_y = cy;
    s.trigger_l = 200;
    return s;
}

class ScriptedClamp : public ::testing::Test {
protected:
    // Taking the flags also clears them, so a test starts with none pending.
    void SetUp() override {
        input_set_scripted_clamp_sdk(1);
        input_clear_injected_pad();
        input_take_scripted_clamp_flags();
    }
    void TearDown() override { SetUp(); }

    // One read of four pads with port 0 as given, then the injected-input check.
    void read(const PadStatus& port0) {
        PadStatus four[kPadPortCount] = {port0, {}, {}, {}};
        input_scripted_clamp_check(four);
    }
};

TEST_F(ScriptedClamp, InjectedSticksTakeTheSdkClampOnlyForTheFirstPad) {
    // (106, 69) reads (48, 28) under the SDK clamp and (49, 28) under the standard one;
    // C-stick (-127, 83) reads (-38, 23) and (-38, 22).
    struct Case {
        const char* name;
        bool sdk_mode;
        bool injected;
        PadStatus image;
        int8_t want_x, want_cy;
    };
    const Case cases[] = {
        {"both pairs injected", true, true, pad(106, 69, -127, 83), 48, 23},
        {"main stick only", true, true, pad(106, 69, 0, 0), 48, 22},
        {"C-stick only", true, true, pad(0, 0, -127, 83), 49, 23},
        {"nothing injected", true, false, pad(106, 69, -127, 83), 49, 22},
        {"platform mode", false, true, pad(106, 69, -127, 83), 49, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input_set_scripted_clamp_sdk(c.sdk_mode ? 1 : 0);
        if (c.injected) input_note_injected_pad(c.image);
        else input_clear_injected_pad();
        read(pad(106, 69, -127, 83));

        PadStatus first = pad(106, 69, -127, 83);
        pad_clamp_one(&first);
        EXPECT_EQ(first.stick_x, c.want_x);
        EXPECT_EQ(first.cstick_y, c.want_cy);
        EXPECT_EQ(first.trigger_l, 150);

        // No new check runs before this second clamp, so it must give the standard values even
        // when the first pad took the SDK clamp.
        PadStatus second = pad(106, 69, -127, 83);
        pad_clamp_one(&second);
        EXPECT_EQ(second.stick_x, 49);
        EXPECT_EQ(second.cstick_y, 22);
    }
}

TEST_F(ScriptedClamp, PortWithoutControllerNotesNoFlags) {
    input_note_injected_pad(pad(106, 69, -127, 83));
    PadStatus missing = pad(106, 69, -127, 83);
    missing.error = kPadErrNoController;
    // The sticks equal the injected image, so the error alone keeps the flags at 0. The injection
    // survives this read, and the next one sets both flags.
    read(missing);
    EXPECT_EQ(input_take_scripted_clamp_flags(), 0);
    read(pad(106, 69, -127, 83));
    EXPECT_EQ(input_take_scripted_clamp_flags(), kScriptedClampMainStick | kScriptedClampCStick);
    EXPECT_EQ(input_take_scripted_clamp_flags(), 0);
}

}  // namespace
