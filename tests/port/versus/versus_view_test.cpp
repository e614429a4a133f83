#include "port/src/versus/versus_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/sbl/cobj.h"
#include "platform/input/pad_status.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/src/versus/versus_driver_state.h"
#include "tests/support/run_program.h"
#include "tests/support/sbl_heap.h"

namespace {

// A camera at (x, y, z) looking at the arena's centre, with the world's up as its up.
void look_at_centre(float x, float y, float z, VsMtx out) {
    const float f[3] = {-x, -y, -z};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    const float back[3] = {-f[0] / fl, -f[1] / fl, -f[2] / fl};  // the camera's z axis
    float right[3] = {back[2], 0, -back[0]};                    // up x back
    const float rl = std::sqrt(right[0] * right[0] + right[2] * right[2]);
    right[0] /= rl, right[2] /= rl;
    const float up[3] = {back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
                         back[0] * right[1] - back[1] * right[0]};
    const float* rows[3] = {right, up, back};
    const float eye[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r][c] = rows[r][c];
        out[r][3] = -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
    }
}

void apply(const VsMtx m, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
}

TEST(VersusView, TheHalfTurnIsItsOwnInverseAndMirrorsTheSidesThroughTheCentre) {
    VsMtx v, t, tt, drawn;
    look_at_centre(120, 80, 300, v);
    vsview_half_turn(v, t);
    vsview_concat(t, t, tt);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(tt[r][c], r == c ? 1.0f : 0.0f, 1e-4) << r << "," << c;
    vsview_concat(t, v, drawn);
    const float monster[3] = {40, 5, -70};
    const float opposite[3] = {-40, 5, 70};
    float a[3], b[3];
    apply(drawn, monster, a);
    apply(v, opposite, b);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-3) << i;
}

TEST(VersusView, NothingIsTurnedOutsideASession) {
    vsview_frame();
    EXPECT_FALSE(vsview_turned());
    EXPECT_FALSE(vsview_bottom_side());
    EXPECT_FALSE(vsview_active());
    VsMtx m = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}};
    VsMtx out;
    EXPECT_EQ(vsview_pos_mtx_hook(m, out, 0), 0);
    EXPECT_EQ(vsview_drawn_matrix(m), m);
    VsMtx inverse = {};
    EXPECT_EQ(versus_free_camera_inv_view(inverse), 0) << "texture matrices keep the game's camera";
    PadStatus pad{};
    pad.buttons = 1;
    pad.stick_x = 50;
    vsview_pad_filter(&pad);
    EXPECT_EQ(pad.buttons, 1);
    EXPECT_EQ(pad.stick_x, 50);
}

// An online guest's battle with the default settings (the arena turned for the guest).
class GuestBattle : public ::testing::Test {
protected:
    void SetUp() override {
        versus_view_register_settings();
        kept_scene_ = game_state().scene_cur;
        kept_phase_ = battle_state().phase;
        VersusDriver& d = versus_driver();
        d.state = VersusState::RoundRunning;
        d.local = 0;
        d.guest = 1;
        game_state().scene_cur = 3;
    }
    void TearDown() override {
        versus_driver().state = VersusState::None;
        versus_driver().guest = 0;
        game_state().scene_cur = kept_scene_;
        battle_state().phase = kept_phase_;
        test_support::capture_stdout([] { vsview_frame(); });
    }
    void tick(uint8_t phase) {
        battle_state().phase = phase;
        test_support::capture_stdout([] { vsview_frame(); });
    }
    uint8_t kept_scene_ = 0, kept_phase_ = 0;
};

TEST_F(GuestBattle, TheSwapExchangesLeftAndRightOnTheFieldOnly) {
    tick(5);
    EXPECT_TRUE(vsview_turned());
    EXPECT_TRUE(vsview_bottom_side());
    struct Case {
        uint16_t buttons;
        int8_t x;
        uint16_t want_buttons;
        int8_t want_x;
    };
    const uint16_t a = 0x0100, left = 1, right = 2, up = 8, down = 4;
    const Case cases[] = {
        {uint16_t(a | left), -128, uint16_t(a | right), 127},
        {uint16_t(right | up), 50, uint16_t(left | up), -50},
        {down, 0, down, 0},
        {a, 0, a, 0},
    };
    for (const Case& c : cases) {
        PadStatus pad{};
        pad.buttons = c.buttons;
        pad.stick_x = c.x;
        pad.cstick_x = 33;
        vsview_pad_filter(&pad);
        EXPECT_EQ(pad.buttons, c.want_buttons);
        EXPECT_EQ(pad.stick_x, c.want_x);
        EXPECT_EQ(pad.cstick_x, 33);
    }
    for (uint8_t phase : {8, 0x16}) {
        tick(phase);
        PadStatus pad{};
        pad.buttons = left;
        vsview_pad_filter(&pad);
        EXPECT_EQ(pad.buttons, right) << int(phase);
    }
    for (uint8_t phase : {9, 0x7D, 0x7E, 26}) {
        tick(phase);
        PadStatus pad{};
        pad.buttons = left;
        vsview_pad_filter(&pad);
        EXPECT_EQ(pad.buttons, left) << int(phase);
    }
}

TEST_F(GuestBattle, TheHostNeverSeesATurnedView) {
    versus_driver().guest = 0;
    tick(5);
    EXPECT_FALSE(vsview_turned());
    EXPECT_FALSE(vsview_bottom_side());
}

// Texture matrices built from the camera (environment maps, shadows) follow the
// drawn view: the inverse the SDK layer is handed undoes the turned view exactly.
TEST_F(GuestBattle, TextureMatricesGetTheInverseOfTheTurnedView) {
    sbl_test_reset_memory();
    effect_camera_init();
    const Vec eye = {30, 40, 120}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    tick(5);
    ASSERT_TRUE(vsview_turned());
    SBL_CObj* camera = effect_camera_get(0);
    SBL_CObjGetInvViewingMtxPtr(camera);  // brings the view up to date
    VsMtx view;
    std::memcpy(view, camera->view_mtx, sizeof view);
    float (*drawn)[4] = vsview_drawn_matrix(view);
    ASSERT_NE(drawn, view) << "the drawn view differs from the game's";
    VsMtx drawn_view;
    std::memcpy(drawn_view, drawn, sizeof drawn_view);
    VsMtx inverse;
    ASSERT_EQ(versus_free_camera_inv_view(inverse), 1);
    const float points[][3] = {{1, 2, 3}, {-50, 7, 0}};
    for (const auto& q : points) {
        float world[3], back[3];
        apply(inverse, q, world);
        apply(drawn_view, world, back);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], q[i], 1e-3f) << i;
    }
    SBL_CObjEndCurrent();
}

}  // namespace
