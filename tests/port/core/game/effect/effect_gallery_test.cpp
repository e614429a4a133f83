// The effect gallery: its list, its waits, its reports and its screenshots,
// driven frame by frame as the frame loop drives it, with the runner ticking
// the modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/env_switches.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_gallery.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/model/light_slots.h"
#include "tests/support/sbl_heap.h"

namespace {

constexpr int32_t kBattle = 3;
constexpr int32_t kMap = 6;
const char* const kVariables[] = {
    "PORT_FX_GALLERY",      "PORT_FX_GALLERY_MODS",   "PORT_FX_GALLERY_FIRST", "PORT_FX_GALLERY_ARGS",
    "PORT_FX_GALLERY_ARG",  "PORT_FX_GALLERY_MAX",    "PORT_FX_GALLERY_AFTER", "PORT_FX_GALLERY_SHOTS",
    "PORT_FX_GALLERY_HUDCAM", "PORT_FX_GALLERY_WARM", "PORT_FX_GALLERY_TOGETHER",
};

class EffectGallery : public testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVariables) unsetenv(v);
        sbl_test_reset_memory();
        // Lights an earlier test set lived in the heap just reset: forgotten, not released,
        // or the first module ended would release them from a heap that is gone.
        for (int32_t slot = 0; slot < kLightSlots; ++slot)
            if (LightSlot* s = light_slot_get(slot)) *s = LightSlot{};
        effect_camera_init();
        effect_module_init();
        fxgallery_reset_for_tests();
    }
    void TearDown() override {
        for (const char* v : kVariables) unsetenv(v);
        effect_module_unload(kEffectAny, kEffectAny);
        fxgallery_reset_for_tests();
        SBL_CObjEndCurrent();
    }

    // Frames [first, last] as the frame loop runs them; the screenshots asked for. The
    // frame loop asks first whether a shot is due (it then draws the tick), which must
    // neither take the shot nor disagree with it.
    std::vector<std::string> run(int32_t first, int32_t last, int32_t scene) {
        std::vector<std::string> shots;
        for (int32_t f = first; f <= last; ++f) {
            fxgallery_frame(f, scene);
            effect_module_tick(kEffectAny, kEffectAny);
            const bool due = fxgallery_screenshot_due(f);
            const char* path = fxgallery_screenshot(f);
            EXPECT_EQ(due, path != nullptr) << "frame " << f;
            if (path) shots.push_back(path);
        }
        return shots;
    }
};

TEST_F(EffectGallery, ShowsTheListedModulesInTableOrderWithTheirScreenshots) {
    setenv("PORT_FX_GALLERY", "/shots", 1);
    // z276 needs battle textures, of which this test has none; z310 needs none and never finishes.
    setenv("PORT_FX_GALLERY_MODS", "z310,z276", 1);
    setenv("PORT_FX_GALLERY_MAX", "30", 1);
    testing::internal::CaptureStdout();
    const std::vector<std::string> shots = run(100, 420, kBattle);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fxgallery] 2 modules, first 0, masks b=100 c=1, create argument 0, into /shots\n"
              "[fxgallery] z276: finished inside the start call (the create call returned 5)\n"
              "[fxgallery] z310: started in slot 3 at frame 341\n"
              "[fxgallery] z310: still running after 30 frames, stopped\n");
    EXPECT_EQ(shots, (std::vector<std::string>{"/shots/z310_1.png"}))
        << "a module that ends inside its start call has nothing to photograph";
    EXPECT_EQ(effect_camera_selected(), 0) << "modules start with the 3D camera selected";
}

TEST_F(EffectGallery, OptionsForMasksShotsAndTheFrameLimit) {
    setenv("PORT_FX_GALLERY", "out", 1);
    setenv("PORT_FX_GALLERY_MODS", "b007", 1);
    setenv("PORT_FX_GALLERY_ARGS", "200,2", 1);
    setenv("PORT_FX_GALLERY_ARG", "4", 1);
    setenv("PORT_FX_GALLERY_AFTER", "0", 1);
    setenv("PORT_FX_GALLERY_MAX", "10", 1);
    setenv("PORT_FX_GALLERY_SHOTS", "7,5,7", 1);
    testing::internal::CaptureStdout();
    const std::vector<std::string> shots = run(0, 20, kBattle);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said,
              "[fxgallery] 1 modules, first 0, masks b=200 c=2, create argument 4, into out\n"
              "[fxgallery] b007: started in slot 3 at frame 0\n"
              "[fxgallery] b007: still running after 10 frames, stopped\n");
    EXPECT_EQ(shots, (std::vector<std::string>{"out/b007_2.png", "out/b007_1.png"}))
        << "each listed frame once, numbered by its place in the list";
    EXPECT_EQ(effect_module_status(kEffectAny, kEffectAny), 0);
}

// Up to four modules start on one frame, each in its own slot; the group's
// screenshots carry all its names, and the next group waits for every slot.
TEST_F(EffectGallery, ModulesStartTogetherAndTheNextGroupWaitsForAllOfThem) {
    setenv("PORT_FX_GALLERY", "out", 1);
    setenv("PORT_FX_GALLERY_MODS", "b007,b102,b103,z276,z310", 1);
    setenv("PORT_FX_GALLERY_TOGETHER", "3", 1);
    setenv("PORT_FX_GALLERY_AFTER", "0", 1);
    setenv("PORT_FX_GALLERY_MAX", "10", 1);
    setenv("PORT_FX_GALLERY_SHOTS", "5", 1);
    testing::internal::CaptureStdout();
    const std::vector<std::string> shots = run(0, 30, kBattle);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fxgallery] 5 modules, first 0, masks b=100 c=1, create argument 0, into out\n"
              "[fxgallery] 3 modules start together\n"
              "[fxgallery] b007: started in slot 3 at frame 0\n"
              "[fxgallery] b102: started in slot 2 at frame 0\n"
              "[fxgallery] b103: started in slot 1 at frame 0\n"
              "[fxgallery] b007: still running after 10 frames, stopped\n"
              "[fxgallery] b102: still running after 10 frames, stopped\n"
              "[fxgallery] b103: still running after 10 frames, stopped\n"
              "[fxgallery] z276: finished inside the start call (the create call returned 5)\n"
              "[fxgallery] z310: started in slot 3 at frame 11\n"
              "[fxgallery] z310: still running after 10 frames, stopped\n");
    EXPECT_EQ(shots, (std::vector<std::string>{"out/b007+b102+b103_1.png", "out/z310_1.png"}));

    // More than the four effect slots is left out (the start says so): one at a time,
    // as without the variable.
    fxgallery_reset_for_tests();
    setenv("PORT_FX_GALLERY_TOGETHER", "5", 1);
    setenv("PORT_FX_GALLERY_MODS", "b007,b102", 1);
    testing::internal::CaptureStdout();
    run(100, 100, kBattle);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fxgallery] 2 modules, first 0, masks b=100 c=1, create argument 0, into out\n"
              "[fxgallery] b007: started in slot 3 at frame 100\n");
    // The table's limit is the effect slots there are.
    EXPECT_EQ(platform::env_switch_info(platform::EnvSwitch::FxGalleryTogether).range.high, kEffectSlots);
}

// The start argument is any int, below 0 too; a value of no switch's form (the start
// says each) leaves that option at its default.
TEST_F(EffectGallery, OptionsNotOfTheirFormKeepTheirDefaults) {
    const struct {
        const char* name;
        const char* value;
        const char* said;
    } cases[] = {
        {"PORT_FX_GALLERY_ARG", "-7", "masks b=100 c=1, create argument -7"},
        {"PORT_FX_GALLERY_ARG", "0x10", "masks b=100 c=1, create argument 16"},
        {"PORT_FX_GALLERY_ARG", "4x", "masks b=100 c=1, create argument 0"},
        {"PORT_FX_GALLERY_ARG", "2147483648", "masks b=100 c=1, create argument 0"},
        {"PORT_FX_GALLERY_ARGS", "ff,2", "masks b=FF c=2, create argument 0"},
        {"PORT_FX_GALLERY_ARGS", "zz,2", "masks b=100 c=1, create argument 0"},
        {"PORT_FX_GALLERY_ARGS", "200", "masks b=100 c=1, create argument 0"},
        {"PORT_FX_GALLERY_ARGS", "1,100000000", "masks b=100 c=1, create argument 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        setenv("PORT_FX_GALLERY", "out", 1);
        setenv("PORT_FX_GALLERY_FIRST", "233", 1);
        setenv(c.name, c.value, 1);
        testing::internal::CaptureStdout();
        run(0, 0, kBattle);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("[fxgallery] 233 modules, first 233, ") + c.said + ", into out\n");
        TearDown();
        SetUp();
    }
    // Screenshot frames not all whole numbers: the default frames, not the ones read
    // before the fault.
    setenv("PORT_FX_GALLERY", "out", 1);
    setenv("PORT_FX_GALLERY_MODS", "b007", 1);
    setenv("PORT_FX_GALLERY_AFTER", "0", 1);
    setenv("PORT_FX_GALLERY_MAX", "40", 1);
    setenv("PORT_FX_GALLERY_SHOTS", "5,x", 1);
    testing::internal::CaptureStdout();
    const std::vector<std::string> shots = run(0, 40, kBattle);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shots, (std::vector<std::string>{"out/b007_1.png", "out/b007_2.png"}));
}

TEST_F(EffectGallery, NothingStartsPastTheListOrWithoutTheFolder) {
    testing::internal::CaptureStdout();
    run(0, 300, kBattle);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no PORT_FX_GALLERY: off";

    fxgallery_reset_for_tests();
    setenv("PORT_FX_GALLERY", "out", 1);
    setenv("PORT_FX_GALLERY_FIRST", "233", 1);
    setenv("PORT_FX_GALLERY_AFTER", "0", 1);
    setenv("PORT_FX_GALLERY_SHOTS", "none", 1);
    testing::internal::CaptureStdout();
    run(0, 50, kBattle);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fxgallery] 233 modules, first 233, masks b=100 c=1, create argument 0, into out\n");
}

// A first index that is no whole number, or one past what an int holds, which would
// wrap to another index (4294967297 to 1), is left out as the start says: the list
// starts at its head.
TEST_F(EffectGallery, AFirstIndexNotOfItsFormIsLeftOutAndTheListStartsAtItsHead) {
    for (const char* first : {"-3", "4294967297"}) {
        SCOPED_TRACE(first);
        setenv("PORT_FX_GALLERY", "out", 1);
        setenv("PORT_FX_GALLERY_MODS", "b007", 1);
        setenv("PORT_FX_GALLERY_FIRST", first, 1);
        setenv("PORT_FX_GALLERY_AFTER", "0", 1);
        setenv("PORT_FX_GALLERY_SHOTS", "none", 1);
        testing::internal::CaptureStdout();
        run(0, 0, kBattle);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[fxgallery] 1 modules, first 0, masks b=100 c=1, create argument 0, into out\n"
                  "[fxgallery] b007: started in slot 3 at frame 0\n");
        TearDown();
        SetUp();
    }
}

TEST_F(EffectGallery, LeavingTheBattleForgetsTheRunningModuleOnce) {
    setenv("PORT_FX_GALLERY", "out", 1);
    setenv("PORT_FX_GALLERY_MODS", "b102,b103", 1);
    setenv("PORT_FX_GALLERY_AFTER", "5", 1);
    setenv("PORT_FX_GALLERY_SHOTS", "none", 1);
    run(0, 10, kBattle);
    testing::internal::CaptureStdout();
    run(11, 13, kMap);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[fxgallery] b102: the battle ended while it ran\n");
    effect_module_end_matching(kEffectAny, kEffectAny);  // the scene change ends every slot
    testing::internal::CaptureStdout();
    run(14, 19, kBattle);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[fxgallery] b103: started in slot 3 at frame 19\n")
        << "a new battle continues with the next module after its own wait";
}

}  // namespace
