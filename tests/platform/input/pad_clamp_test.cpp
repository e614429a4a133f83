/*
 * Checks three ways of clamping raw pad values in place: standard, SDK and circle. Each test fills
 * a four-entry status array, runs a clamp through a common function pointer type and compares the
 * results with fixed numbers. The stick cases are parameterised; separate tests cover the C stick
 * and triggers, and the rule that a status without a controller is left alone.
 */
#include "platform/input/pad_clamp.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Clamp = void (*)(PadStatus*);

PadStatus live(int8_t sx, int8_t sy, int8_t cx, int8_t cy, uint8_t tl, uint8_t tr) {
    PadStatus s{};
    s.stick_x = sx;
    s.stick_y = sy;
    s.cstick_x = cx;
    s.cstick_y = cy;
    s.trigger_l = tl;
    s.trigger_r = tr;
    return s;
}

struct StickCase {
    const char* name;
    Clamp clamp;
    int8_t in_x, in_y;
    int8_t main_x, main_y;  // expected when the pair is the main stick
};

class StickClamp : public ::testing::TestWithParam<StickCase> {};

TEST_P(StickClamp, MainStickReadsAsTheConsoleGives) {
    const StickCase& c = GetParam();
    // The clamps get the whole array, not one status: the later tests see them change entries 1
    // and 2.
    std::array<PadStatus, 4> pads{};
    pads[0] = live(c.in_x, c.in_y, 0, 0, 0, 0);
    c.clamp(pads.data());
    EXPECT_EQ(pads[0].stick_x, c.main_x);
    EXPECT_EQ(pads[0].stick_y, c.main_y);
}

// The circle rows can be followed by hand. The dead zone of 15 comes off each axis, so (30, -40)
// gives (15, -25). For (100, 100) the remaining (85, 85) is about 120 long, and scaling it to the
// radius of 56 gives 39.6 per axis, cut to 39. The lambda names each case, and googletest needs
// those names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StickClamp,
    ::testing::Values(
        StickCase{"sdk_diagonal", pad_clamp_sdk, 106, 69, 48, 28},
        StickCase{"standard_diagonal", pad_clamp_standard, 106, 69, 49, 28},
        StickCase{"sdk_full_right", pad_clamp_sdk, 127, 0, 72, 0},
        StickCase{"standard_full_right", pad_clamp_standard, 127, 0, 72, 0},
        StickCase{"sdk_inside_deadzone", pad_clamp_sdk, 15, 15, 0, 0},
        StickCase{"standard_inside_deadzone", pad_clamp_standard, 15, 15, 0, 0},
        StickCase{"sdk_just_past_deadzone", pad_clamp_sdk, 16, 0, 1, 0},
        StickCase{"standard_just_past_deadzone", pad_clamp_standard, 16, 0, 0, 0},
        StickCase{"sdk_full_left_is_magnitude_128", pad_clamp_sdk, -128, 0, -72, 0},
        StickCase{"standard_full_left_down", pad_clamp_standard, -128, -128, -40, -40},
        StickCase{"sdk_negative_diagonal", pad_clamp_sdk, -106, -69, -48, -28},
        StickCase{"circle_beyond_radius", pad_clamp_circle, 127, 0, 56, 0},
        StickCase{"circle_inside_deadzone", pad_clamp_circle, 14, -14, 0, 0},
        StickCase{"circle_inside_radius", pad_clamp_circle, 30, -40, 15, -25},
        StickCase{"circle_diagonal", pad_clamp_circle, 100, 100, 39, 39}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PadClamp, CStickAndTriggersUseTheirOwnParameters) {
    struct Case {
        Clamp clamp;
        int8_t cx, cy;
        uint8_t trigger;
        int8_t want_cx, want_cy;
        uint8_t want_trigger;
    };
    // Triggers are capped at 180 and then lose 30: 200 gives 150, 31 gives 1, and 30 or less gives
    // 0 instead of wrapping below zero.
    const Case cases[] = {
        {pad_clamp_sdk, -127, 83, 200, -38, 23, 150},
        {pad_clamp_standard, -127, 83, 200, -38, 22, 150},
        {pad_clamp_sdk, 0, 0, 15, 0, 0, 0},
        {pad_clamp_sdk, 0, 0, 30, 0, 0, 0},
        {pad_clamp_sdk, 0, 0, 31, 0, 0, 1},
        {pad_clamp_standard, 0, 0, 180, 0, 0, 150},
        {pad_clamp_circle, 127, 0, 255, 44, 0, 150},
    };
    for (const Case& c : cases) {
        std::array<PadStatus, 4> pads{};
        // Uses entry 1, so a clamp that handled only the first status would fail.
        pads[1] = live(0, 0, c.cx, c.cy, c.trigger, c.trigger);
        c.clamp(pads.data());
        EXPECT_EQ(pads[1].cstick_x, c.want_cx);
        EXPECT_EQ(pads[1].cstick_y, c.want_cy);
        EXPECT_EQ(pads[1].trigger_l, c.want_trigger);
        EXPECT_EQ(pads[1].trigger_r, c.want_trigger);
    }
}

TEST(PadClamp, StatusWithoutControllerPassesEveryClampUnchanged) {
    for (Clamp clamp : {pad_clamp_standard, pad_clamp_sdk, pad_clamp_circle}) {
        std::array<PadStatus, 4> pads{};
        for (PadStatus& p : pads) {
            p = live(127, -128, 100, 100, 255, 200);
            p.error = kPadErrNoController;
        }
        // One connected entry among three absent ones proves that the clamp did run and that it
        // decides entry by entry.
        pads[2].error = kPadErrNone;
        clamp(pads.data());
        for (int i : {0, 1, 3}) {
            EXPECT_EQ(pads[i].stick_x, 127);
            EXPECT_EQ(pads[i].stick_y, -128);
            EXPECT_EQ(pads[i].trigger_l, 255);
        }
        EXPECT_NE(pads[2].stick_x, 127);
    }
}

}  // namespace
