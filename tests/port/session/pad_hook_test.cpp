#include "port/src/session/pad_hook.h"

#include <gtest/gtest.h>

#include "platform/base/byte_order.h"
#include "platform/input/pad_status.h"
#include "port/src/online/net_session.h"
#include "port/src/replay/replay_recorder.h"
#include "tests/support/run_program.h"

namespace {

// While a replay plays, the game must read only the replay's two pads: a local
// pad 2 or 3, or the local clamp flags, would steer it away from the recording.
TEST(VersusPadHook, AReplaysPadsReplaceAllFourPortsAndTheClamp) {
    replay_recorder().set_playing();  // no replay started yet: both pads play as all zeros
    PadStatus status[4] = {};
    for (PadStatus& s : status) {
        s.buttons = 0x0100;
        s.stick_x = 40;
        s.ext_buttons = 7;
    }
    int clamp = 3;
    const uint32_t mask = versus_pad_hook(status, 0xF0000000u, &clamp);
    EXPECT_EQ(mask, 0xC0000000u);
    for (int port = 0; port < 2; ++port) {
        EXPECT_EQ(status[port].buttons, 0) << port;
        EXPECT_EQ(status[port].ext_buttons, 0u) << port;
        EXPECT_EQ(status[port].error, kPadErrNone) << port;
    }
    for (int port = 2; port < 4; ++port) {
        EXPECT_EQ(status[port].error, kPadErrNoController) << port;
        EXPECT_EQ(status[port].buttons, 0) << port;
        EXPECT_EQ(status[port].stick_x, 0) << port;
    }
    EXPECT_EQ(clamp, 0) << "the clamp is the played pad 0's";
}

// The tick log writes what the game read on each tick: the lockstep's pads (the
// other side's as port 1, never the local pad 1), and then a replay's.
TEST(VersusPadHook, TheTickLogKeepsThePadsTheGameRead) {
    online::Lockstep& lockstep = online::net_session().lockstep();
    test_support::capture_stdout([&] { lockstep.start(0, 1); });
    const auto local_pads = [](PadStatus status[4]) {
        for (int port = 0; port < 4; ++port) status[port] = PadStatus{};
        status[0].buttons = 0x0100;
        status[0].stick_x = 40;
        status[1].buttons = 0x0200;  // a second local pad, which the other side's replaces
    };
    PadStatus status[4];
    int clamp = 1;
    local_pads(status);
    versus_pad_hook(status, 0xF0000000u, &clamp);  // tick 0 runs on neutral input and sends this pad for tick 1
    lockstep.end_tick();
    online::LockstepPad other{};
    other.buttons = 0x0800;
    other.stick_y = -60;
    uint8_t input[1 + 4 + online::kLockstepPadBytes];
    input[0] = static_cast<uint8_t>(online::NetMessageType::Input);
    platform::store_le32(input + 1, 1);
    online::encode_pad(other, input + 5);
    lockstep.on_input(input, sizeof input);
    local_pads(status);
    versus_pad_hook(status, 0xF0000000u, &clamp);
    online::LockstepPad mine{};
    mine.buttons = 0x0100;
    mine.stick_x = 40;
    mine.clamp = 1;
    EXPECT_EQ(versus_last_pad(0), mine) << "tick 1's port 0 is the pad sent on tick 0";
    EXPECT_EQ(versus_last_pad(1), other);
    lockstep.stop();

    replay_recorder().set_playing();  // no replay started yet: both pads play as all zeros
    local_pads(status);
    versus_pad_hook(status, 0xF0000000u, &clamp);
    for (int port = 0; port < 2; ++port) EXPECT_EQ(versus_last_pad(port), online::LockstepPad{}) << port;
}

}  // namespace
