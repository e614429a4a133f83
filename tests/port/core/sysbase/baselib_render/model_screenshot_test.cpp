// A model from an archive drawn by the base library through the whole GX path
// on lavapipe under a private Xvfb; the screen is read back and checked.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/sbl/jobj.h"
#include "platform/start/platform.h"
#include "platform/gx/gx.h"
#include "tests/support/gx_screen.h"
#include "tests/support/sbl_heap.h"
#include "tests/support/sbl_model_fixture.h"

namespace {

using test_support::Rgb;
using test_support::Screen;

class SblModelScreenshotTest : public test_support::GxScreenTest {
protected:
    SblModelScreenshotTest() : GxScreenTest({.app_name = "sbl model test"}) {}
};

TEST_F(SblModelScreenshotTest, TheSkinnedTexturedModelAppearsOnScreen) {
    start();

    sbl_test_reset_memory();
    const std::vector<uint8_t> file = sbl_skinned_model_archive();
    SblTestModel model;
    std::string error;
    ASSERT_TRUE(sbl_open_test_model(file, &model, &error)) << error;
    char message[200];
    ASSERT_TRUE(SBL_JObjCheckDesc(model.joint, "model.dat", message, sizeof(message))) << message;
    SBL_JObj* root = SBL_JObjLoadJoint(model.joint);
    SBL_JObjAddAnimAll(root, model.anim, nullptr, nullptr);
    SBL_JObjReqAnimAll(root, 0.0f);

    // Model units to pixels: 100 a unit, the origin at the middle, y up.
    const Mtx view = {{100, 0, 0, 320}, {0, -100, 0, 240}, {0, 0, 1, -0.5f}};
    const Rgb clear{40, 80, 120};
    const auto scene = [&] {
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
        Mtx44 projection;
        Mtx44Ortho(projection, 0, 480, 0, 640, 0, 1);
        GXSetProjection(projection, 1);
        GXSetEfbClearValues(GXColor{40, 80, 120, 255}, 0xFFFFFF);
        SBL_JObjAnimAll(root);
        SBL_JObjDispAll(root, view, 1, 0);
    };
    // Frames until the model shows, then past the animation's last key (frame
    // 10), when bone B has lifted the right edge by half its 0.5: 25 pixels.
    Screen screen;
    int settle = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.show_seconds);
    while (settle != 0 && std::chrono::steady_clock::now() < deadline) {
        this->frame(scene);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(xvfb_.read_screen(&screen)) << xvfb_.error();
        const bool shown = screen.width >= 640 && screen.height >= 480 && test_support::near(screen.at(100, 100), clear) &&
                           !test_support::near(screen.at(320, 240), clear, 10);
        if (settle > 0) --settle;
        if (shown && settle < 0) settle = 15;
    }
    ASSERT_EQ(settle, 0) << "the model never showed";
    const Rgb centre = screen.at(320, 240);
    // The texture layer's colour, sampled on the GPU.
    EXPECT_TRUE(test_support::near(centre, Rgb{0, 128, 255}, 6)) << centre.r << "," << centre.g << "," << centre.b;
    // Inside the quad: the model's colour, not the clear colour.
    for (const auto& [x, y] : {std::pair{230, 150}, std::pair{320, 240}, std::pair{230, 330}, std::pair{410, 300}, std::pair{410, 125}}) {
        EXPECT_FALSE(test_support::near(screen.at(x, y), clear, 10)) << x << "," << y;
        EXPECT_TRUE(test_support::near(screen.at(x, y), centre, 6)) << x << "," << y;
    }
    // Outside: the clear colour, also above the left edge, which bone A holds
    // still, and below the lifted right edge.
    for (const auto& [x, y] : {std::pair{100, 100}, std::pair{500, 240}, std::pair{230, 125}, std::pair{410, 330}}) {
        EXPECT_TRUE(test_support::near(screen.at(x, y), clear)) << x << "," << y;
    }

    SBL_JObjUnref(root);
    sbl_close_test_model(&model);
    shutdown();
}

}  // namespace
