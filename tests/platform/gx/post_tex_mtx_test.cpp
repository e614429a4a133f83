/*
 * Checks that handing out the camera's inverse view arms a one-shot: the next matrix load is
 * reported to the sink if it is a 3x4 post-transform matrix, and any load disarms it. The sink and
 * the camera hook are process-wide, so the fixture installs and clears them around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gx/post_tex_mtx.h"

namespace {

// The sink takes no context argument, so its results land in globals that SetUp must reset.
std::vector<float> g_noted;
int g_notes = 0;

void note(const float m[12]) {
    ++g_notes;
    g_noted.assign(m, m + 12);
}

const float kFree[3][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}};
int free_camera(float out[3][4]) {
    std::memcpy(out, kFree, sizeof kFree);
    return 1;
}
int no_free_camera(float[3][4]) { return 0; }

struct PostTexMtxTest : ::testing::Test {
    void SetUp() override {
        g_notes = 0;
        platform::gx::set_post_tex_mtx_sink(note);
        gx_record_post_tex_mtx(nullptr, 0, 1);  // disarm whatever an earlier test left
    }
    void TearDown() override {
        platform::gx::set_post_tex_mtx_sink(nullptr);
        platform::gx::set_free_camera_inverse_view(nullptr);
    }
};

TEST_F(PostTexMtxTest, OnlyTheLoadRightAfterTheCameraIsNotedOnce) {
    const float camera[3][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    float m[12];
    for (int i = 0; i < 12; ++i) m[i] = static_cast<float>(i);
    EXPECT_EQ(gx_texgen_camera_inv_view(camera), camera);
    gx_record_post_tex_mtx(m, 64, 0);
    EXPECT_EQ(g_notes, 1);
    EXPECT_EQ(g_noted[11], 11.0f);
    // The first load used up the arming, so an identical second one goes unreported.
    gx_record_post_tex_mtx(m, 64, 0);
    EXPECT_EQ(g_notes, 1);
}

TEST_F(PostTexMtxTest, TwoRowLoadsAndOrdinaryTextureMatricesAreNotNotedButDisarm) {
    const float camera[3][4] = {};
    const float m[12] = {};
    struct Case {
        uint32_t id, type;
    } cases[] = {{64, 1}, {63, 0}, {30, 0}};
    for (const Case& c : cases) {
        gx_texgen_camera_inv_view(camera);
        gx_record_post_tex_mtx(m, c.id, c.type);
        // This load would be noted if the unsuitable one before it had left the arming in place.
        gx_record_post_tex_mtx(m, 64, 0);
    }
    EXPECT_EQ(g_notes, 0);
}

TEST_F(PostTexMtxTest, TheFreeCameraReplacesTheCameraWhileItSuppliesAView) {
    const float camera[3][4] = {};
    platform::gx::set_free_camera_inverse_view(free_camera);
    const float(*got)[4] = gx_texgen_camera_inv_view(camera);
    EXPECT_NE(got, camera);
    EXPECT_EQ(got[1][3], 6.0f);
    platform::gx::set_free_camera_inverse_view(no_free_camera);
    EXPECT_EQ(gx_texgen_camera_inv_view(camera), camera);
}

}  // namespace
