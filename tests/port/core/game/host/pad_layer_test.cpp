// The pad layer: repeat timing, the read queue, errors, stick directions and clamps.
#include <gtest/gtest.h>

#include "port/core/src/game/host/game_pad.h"
#include "tests/support/game_pad_frames.h"

namespace {

class PadLayer : public ::testing::Test {
protected:
    void SetUp() override { pad_set_repeat(10, 2); }

    // One frame in which every pad reports the given buttons (or error).
    void frame(uint16_t buttons, int8_t error = 0, int8_t stick_x = 0, int8_t stick_y = 0) {
        PadSettings& s = pad_settings();
        PadQueueEntry& entry = s.queue[s.write_index];
        entry = PadQueueEntry{};
        for (PadStatus& status : entry.status) {
            status.buttons = buttons;
            status.error = error;
            status.stick_x = stick_x;
            status.stick_y = stick_y;
        }
        s.write_index = static_cast<uint8_t>((s.write_index + 1) % s.queue_length);
        ++s.count;
        pad_take_queued();
        pad_state_renew();
    }

    // The queue the frames go through; it gives the pad layer back as it found it.
    test_support::GamePadFrames pads_;
};

TEST_F(PadLayer, HeldButtonRepeatsAfterTheDelayThenEverySecondFrame) {
    constexpr uint32_t kA = 0x100;
    std::vector<int> repeats;
    for (int n = 1; n <= 18; ++n) {
        frame(kA);
        if (n == 1) EXPECT_EQ(pad_get_pressed(0), kA);
        else EXPECT_EQ(pad_get_pressed(0), 0u) << n;
        if (pad_get_repeat(0) & kA) repeats.push_back(n);
    }
    EXPECT_EQ(repeats, (std::vector<int>{1, 11, 13, 15, 17}));
    frame(0);
    EXPECT_EQ(pad_get_released(0), kA);
    EXPECT_EQ(pad_get_held(0), 0u);
}

TEST_F(PadLayer, AFullMergeQueueKeepsThePressesOfTheDroppedRead) {
    PadSettings& s = pad_settings();
    s.queue_mode = 0;
    for (int i = 0; i < kPadQueueLength; ++i) {
        s.queue[i] = PadQueueEntry{};
        s.queue[i].status[0].buttons = static_cast<uint16_t>(i == 0 ? 0x200 : 0);
    }
    s.count = kPadQueueLength;
    s.read_index = 0;
    s.write_index = 0;
    pad_read_queue();  // full: the oldest goes, its presses move into the next
    EXPECT_EQ(s.count, kPadQueueLength);
    EXPECT_EQ(s.read_index, 1);
    EXPECT_NE(s.queue[1].status[0].buttons & 0x200, 0);
    pad_take_queued();
    pad_state_renew();
    EXPECT_EQ(pad_get_pressed(0), 0x200u);
}

TEST_F(PadLayer, ErrorsClearOrKeepTheState) {
    frame(0x100, 0, 40, 0);
    EXPECT_EQ(pad_state(1).held, 0x100u | kPadStickRight);
    frame(0x100, -3);  // not ready: the previous state stays, no new presses
    EXPECT_EQ(pad_state(1).held, 0x100u | kPadStickRight);
    EXPECT_EQ(pad_state(1).pressed, 0u);
    EXPECT_EQ(pad_state(1).stick_x, 40);
    frame(0x100, -1);  // no controller: everything is zero
    const PadState& pad = pad_state(1);
    EXPECT_EQ(pad.held, 0u);
    EXPECT_EQ(pad.stick_x, 0);
    EXPECT_EQ(pad.stick[0], 0.0f);
    EXPECT_EQ(pad.error, -1);
    EXPECT_EQ(pad.released, 0x100u | kPadStickRight);
}

TEST_F(PadLayer, StickDirections) {
    struct Case {
        int32_t x, y;
        uint32_t bits;  // up 1, down 2, left 4, right 8
    } cases[] = {
        {0, 29, 0},  {0, 30, 1},  {-30, 0, 4}, {40, -10, 8}, {0, -40, 2},
        {30, 30, 1}, {30, -30, 2}, {-30, -30, 4}, {-30, 30, 4}, {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pad_stick_directions(c.x, c.y, 30, 0.0f), c.bits) << c.x << ", " << c.y;
    // With an overlap the diagonal lies in both windows.
    EXPECT_EQ(pad_stick_directions(30, 30, 30, 0.2f), 1u | 8u);
}

TEST_F(PadLayer, DpadRules) {
    constexpr uint16_t kUp = 0x8, kLeft = 0x1;
    pad_settings().dpad_rule = 1;
    frame(kUp | kLeft);
    EXPECT_EQ(pad_get_held(0), kUp);
    pad_settings().dpad_rule = 2;
    frame(kUp | kLeft);
    EXPECT_EQ(pad_get_held(0), kLeft);
    pad_settings().dpad_rule = 3;
    frame(kLeft);  // horizontal pressed alone first
    frame(kUp | kLeft);
    EXPECT_EQ(pad_get_held(0), kLeft);
}

TEST_F(PadLayer, FinalClampReexpandsInModeOne) {
    // Mode 1 adds 15 back to what the console's clamp gives for a stick byte.
    for (int8_t x : {72, -72}) {
        pad_set_clamp_mode(2);
        frame(0, 0, x, 0);
        pad_clamp();
        const int8_t clamped = pad_state(0).stick_x;
        ASSERT_NE(clamped, 0);
        pad_set_clamp_mode(1);
        frame(0, 0, x, 0);
        pad_clamp();
        EXPECT_EQ(pad_state(0).stick_x, clamped + (x > 0 ? 15 : -15)) << int(x);
    }
    EXPECT_EQ(pad_state(0).trigger_l, 0);
}

TEST_F(PadLayer, RefusedArguments) {
    EXPECT_EQ(pad_button(4, 0, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(pad_button(0, 5, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(pad_set_clamp_mode(3), 0);
    frame(0x100);
    EXPECT_EQ(pad_button_any(5, 0, 0xFFFFFFFFu), 0x100u);
    EXPECT_EQ(pad_get_held(256), 0x100u);  // the pad number is taken modulo 256
}

}  // namespace
