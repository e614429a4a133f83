#include "port/src/online/pad_hook.h"

#include <gtest/gtest.h>

#include "platform/input/pad_status.h"
#include "port/src/replay/replay_recorder.h"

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

}  // namespace
