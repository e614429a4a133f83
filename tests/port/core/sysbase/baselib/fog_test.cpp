/*
 * Checks fog from the game's settings to GX: fog_set or fog_setup makes a fog current, and
 * fog_apply sends it with the current camera's near and far. The current fog is shared state, so
 * SetUp clears it before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/sbl/cobj.h"
#include "game/sbl/fog.h"
#include "game/sbl/video.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

class SblFogTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        fog_clear();
    }
};

TEST_F(SblFogTest, GameSettingsProgramGxFogThroughTheCurrentCamera) {
    const GXColor grey = {128, 128, 128, 255};
    // With no fog set, apply returns false and the missing camera does not matter; once a fog is
    // set, apply panics until a camera is current.
    EXPECT_FALSE(fog_apply());
    SBL_EXPECT_PANIC(
        {
            fog_set(1, &grey, 100, 500);
            fog_apply();
        },
        "You must specify CObj first");

    SBL_CObj* camera = SBL_CObjAlloc();
    SBL_CObjSetNear(camera, 1);
    SBL_CObjSetFar(camera, 1000);
    SBL_CObjSetProjectionPerspective(camera, 60, 1.333f);
    SBL_CObjSetViewportfx4(camera, 0, 640, 0, 480);
    SBL_SetupPass(3);
    SBL_CObjSetCurrent(camera);

    EXPECT_TRUE(fog_set(1, &grey, 100, 500));
    {
        SblGxLog log;
        EXPECT_TRUE(fog_apply());
        EXPECT_EQ(log.starting_with("GXSetFog"),
                  (std::vector<std::string>{"GXSetFog type 2 start 100 end 500 near 1 far 1000  80 80 80 ff"}));
    }
    SBL_Fog* kept = fog_current();
    // A refused call, here for type 6 or a null colour, leaves the current fog in place. Type 0
    // succeeds by removing it.
    EXPECT_FALSE(fog_set(6, &grey, 0, 0));
    EXPECT_FALSE(fog_set(1, nullptr, 0, 0));
    EXPECT_EQ(fog_current(), kept);
    EXPECT_TRUE(fog_set(0, &grey, 0, 0));
    EXPECT_EQ(fog_current(), nullptr);
    EXPECT_FALSE(fog_apply());
    SblGxLog log;
    fog_disable();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"GXSetFog type 0 start 0 end 0 near 0 far 0  00 00 00 00"}));
    SBL_CObjUnref(camera);
}

TEST_F(SblFogTest, TracksClampTheAdjustment) {
    const GXColor white = {255, 255, 255, 255};
    ASSERT_TRUE(fog_setup(2, &white, 0, 320, 10, 20));
    SBL_Fog* fog = fog_current();
    ASSERT_NE(fog->fogadj, nullptr);
    EXPECT_EQ(fog->type, 4u);
    struct Case {
        uint32_t track;
        float value;
        int center, width;
    };
    // The rows share one fog, so each also expects what earlier rows left: -500 stops at -320
    // while the width is still 320 from setup, and 12.7 is cut to 12.
    for (const Case& c : {Case{20, -500, -320, 320}, Case{21, 700, -320, 640}, Case{20, 12.7f, 12, 640},
                          Case{21, -3, 12, 0}}) {
        sblFog.update(fog, c.track, &c.value);
        EXPECT_EQ(fog->fogadj->center, c.center) << c.track << " " << c.value;
        EXPECT_EQ(fog->fogadj->width, c.width) << c.track << " " << c.value;
    }
    const float half = 0.5f;
    // 0.5 * 255 is 127.5, cut to 127.
    sblFog.update(fog, 6, &half);
    EXPECT_EQ(fog->color.g, 127);
}

}  // namespace
