// The versus screens' free-camera hint (which line is due on which tick, named by
// the keyboard's keys) and the win screen's pad-shot hook (its steps, their frame
// delays and the screenshot's name).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/start_config.h"
#include "platform/start/platform.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_versus_screens.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

constexpr const char* kHoldHint = "Free camera: hold Tab and press J I K L to look around, Q and E to zoom";
constexpr const char* kTapHint = "Free camera: tap Tab to go back to the game's view";

// Each test is a run from its start: the hint's battle count and the pad-shot
// hook's step live for the whole run.
class VersusScreens : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        menu::menu_versus_screens_forget();
        background_input_ = platform::config().backgroundInput != 0;
    }
    void TearDown() override {
        ::unsetenv("PORT_VS_WIN_PAD_SHOT");
        menu::menu_versus_screens_forget();
        platform_set_background_input(background_input_);  // the hook turns it on
        settings_clear();
    }
    bool background_input_ = false;
};

// One run's battles, in order: each frame's state and the line it must show.
TEST_F(VersusScreens, TheHoldHintShowsInTheFirstBattleOnlyAndTheTapHintWhenAMovedViewStays) {
    struct Frame {
        VersusFreeCameraState state;  // active, z held, moved, stays, ticks
        bool menu_open;
        const char* hint;
    };
    const Frame frames[] = {
        {{1, 0, 0, 0, 149}, false, ""},
        {{1, 0, 0, 0, 150}, false, kHoldHint},
        {{1, 0, 0, 0, 200}, true, ""},  // not over the open menu
        {{1, 1, 0, 0, 300}, false, kHoldHint},
        {{1, 0, 1, 0, 310}, false, ""},  // moved, and it comes back by itself
        {{1, 0, 0, 0, 359}, false, kHoldHint},
        {{1, 0, 0, 0, 360}, false, ""},
        {{0, 0, 0, 0, 0}, false, ""},  // between battles
        {{1, 0, 0, 0, 200}, false, ""},  // the second battle has no hold hint
        {{1, 0, 1, 1, 220}, false, kTapHint},
        {{1, 1, 1, 1, 230}, false, ""},  // Z held: moving, not going back
        {{0, 0, 1, 1, 240}, false, ""},
    };
    for (size_t i = 0; i < std::size(frames); ++i)
        EXPECT_EQ(menu::menu_free_camera_hint_step(frames[i].state, frames[i].menu_open), frames[i].hint)
            << "frame " << i << " tick " << frames[i].state.ticks;
}

TEST_F(VersusScreens, ThePadShotHookAttachesPressesAndShootsAfterItsFrameDelays) {
    test_support::TempDir dir;
    const std::string folder = dir.file("shots");
    ::unsetenv("PORT_VS_WIN_PAD_SHOT");
    EXPECT_EQ(test_support::capture_stdout([] { menu::menu_round_result_test_hook(1); }), "") << "the switch is off";
    ::setenv("PORT_VS_WIN_PAD_SHOT", folder.c_str(), 1);
    // Attach, 15 frames, press, 3 frames, release, 3 frames, the screenshot.
    constexpr int kStepsToShot = 1 + 15 + 1 + 3 + 1 + 3 + 1;
    const std::string before_shot = test_support::capture_stdout([] {
        for (int i = 0; i < kStepsToShot - 1; ++i) menu::menu_round_result_test_hook(1);
    });
    const std::string shot = test_support::capture_stdout([] { menu::menu_round_result_test_hook(1); });
    const std::string after = test_support::capture_stdout([] {
        for (int i = 0; i < kStepsToShot; ++i) menu::menu_round_result_test_hook(1);
    });
    ::unsetenv("PORT_VS_WIN_PAD_SHOT");
    EXPECT_TRUE(before_shot == "[vsview] win screen test gamepad attached\n" ||
                before_shot == "[vsview] win screen test gamepad could not be attached\n")
        << before_shot;
    // No presented frame in a unit test: the hook still names the guest's picture.
    EXPECT_EQ(shot, "[vsview] win screen screenshot " + folder + "/win_pad_prompt_guest.png: failed\n");
    EXPECT_EQ(after, "") << "the sequence runs once";
}

}  // namespace
