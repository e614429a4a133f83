#include "port/src/versus/versus_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/mtx.h"
#include "platform/input/pad_status.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_free_camera.h"
#include "tests/support/run_program.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"
#include "tests/support/model_fixture.h"
#include "tests/support/sbl_model_fixture.h"
#include "tests/support/versus_driver_record.h"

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
        vscam_pad_filter(nullptr);  // a held Z would outlive the battle's end
        test_support::capture_stdout([] { vsview_frame(); });
    }
    void tick(uint8_t phase) {
        battle_state().phase = phase;
        test_support::capture_stdout([] { vsview_frame(); });
    }
    test_support::FreshVersusDriver driver_;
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

// The game's models are culled by the view drawn: the turned view for the battle's
// main camera (its matrix, not a copy of it), the game's own for any other camera
// and outside the battle; the versus hooks hand it to the model layer's cull.
TEST_F(GuestBattle, ModelsAreCulledByTheTurnedView) {
    sbl_test_reset_memory();
    effect_camera_init();
    const Vec eye = {30, 40, 120}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    tick(5);
    ASSERT_TRUE(vsview_turned());
    SBL_CObj* camera = effect_camera_get(0);
    SBL_CObjGetInvViewingMtxPtr(camera);  // brings the view up to date
    VsMtx view, drawn;
    std::memcpy(view, camera->view_mtx, sizeof view);
    std::memcpy(drawn, vsview_drawn_matrix(view), sizeof drawn);
    auto is_drawn = [&drawn](const float (*m)[4]) { return std::memcmp(m, drawn, sizeof drawn) == 0; };
    EXPECT_TRUE(is_drawn(vsview_model_view(camera->view_mtx)));
    EXPECT_FALSE(is_drawn(camera->view_mtx)) << "the turned view differs from the game's";
    EXPECT_EQ(vsview_model_view(view), view) << "another camera's matrix is culled by as it is";

    versus_install_hooks(1);
    EXPECT_TRUE(is_drawn(model_drawn_view(camera->view_mtx))) << "the model layer culls by the turned view";
    versus_install_hooks(0);
    EXPECT_EQ(model_drawn_view(camera->view_mtx), camera->view_mtx);

    game_state().scene_cur = 0;  // the battle left: the game's own view again
    tick(5);
    EXPECT_EQ(vsview_model_view(camera->view_mtx), camera->view_mtx);
    SBL_CObjEndCurrent();
}

// A model the game's own view would leave out of the turned picture: behind the
// camera, so outside V, but in front of it once the arena is turned. The models
// are culled by the drawn view, so it is drawn; the check names it once a battle.
TEST_F(GuestBattle, TheCullingCheckNamesAModelTheGamesViewWouldHaveLeftOut) {
    sbl_test_reset_memory();
    model_test_memory_anew();
    effect_camera_init();
    const Vec eye = {0, 40, 120}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    SBL_CObjGetInvViewingMtxPtr(effect_camera_get(0));  // brings the view up to date
    struct Placed {
        int32_t row;
        Vec at;
    } placed[] = {{2, {0, 0, 0}}, {5, {0, 0, 180}}};  // at the centre; behind the eye
    for (const Placed& p : placed) {
        ASSERT_EQ(model_slot_create(p.row), 1);
        ModelSlot* s = model_slot(p.row);
        s->ready = 0;
        s->flags |= kModelVisible | kModelCull | kModelBoxBounds;
        s->bound_centre = p.at;
        s->box_min = {p.at.x - 5, p.at.y - 5, p.at.z - 5};
        s->box_max = {p.at.x + 5, p.at.y + 5, p.at.z + 5};
        s->state_flags |= kModelCentreValid;
    }
    versus_install_hooks(1);  // the models culled by the drawn view, as in a battle
    battle_state().phase = 5;
    const std::string first = test_support::capture_stdout([] { vsview_frame(); });
    ASSERT_TRUE(vsview_turned());
    EXPECT_NE(first.find("[vsview] culling: battle tick 1, model slot 5 is inside the drawn view but culled by the "
                         "game's\n"),
              std::string::npos)
        << first;
    EXPECT_EQ(first.find("model slot 2 "), std::string::npos) << first;
    const std::string second = test_support::capture_stdout([] { vsview_frame(); });
    EXPECT_EQ(second.find("[vsview] culling: battle tick"), std::string::npos) << "once a battle: " << second;
    game_state().scene_cur = 0;  // the battle ends: its report
    const std::string report = test_support::capture_stdout([] { vsview_frame(); });
    EXPECT_NE(report.find("[vsview] culling: on 2 ticks drawn turned or moved, 2 model-slot ticks culled by the "
                          "game's view though inside the drawn one, 0 drawn though outside it\n"),
              std::string::npos)
        << report;
    versus_install_hooks(0);
    model_layer_forget();
}

}  // namespace

namespace {

// The numbers of the GX matrix loads a drawing made, by slot, as the trace shows
// them right before the GX call.
struct LoadedMatrices {
    std::map<unsigned, std::array<float, 12>> pos;
    std::map<unsigned, std::array<float, 9>> nrm;
};

LoadedMatrices loaded(const SblGxLog& log) {
    LoadedMatrices out;
    for (const std::string& line : log.lines()) {
        unsigned id = 0;
        std::array<float, 12> p{};
        std::array<float, 9> n{};
        if (std::sscanf(line.c_str(), "GXLoadPosMtxImm id %u  [%f %f %f %f | %f %f %f %f | %f %f %f %f]", &id, &p[0],
                        &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], &p[9], &p[10], &p[11]) == 13)
            out.pos[id] = p;
        else if (std::sscanf(line.c_str(), "GXLoadNrmMtxImm id %u  [%f %f %f | %f %f %f | %f %f %f]", &id, &n[0],
                             &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8]) == 10)
            out.nrm[id] = n;
    }
    return out;
}

// A guest's battle (or the host's) drawn with the versus hooks in: a lit skinned
// model and a spot light under the battle's main camera.
class DrawnBattle : public GuestBattle {
protected:
    void SetUp() override {
        GuestBattle::SetUp();
        sbl_test_reset_memory();
        effect_camera_init();
        const Vec eye = {30, 40, 120}, interest = {0, 0, 0};
        ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
        ASSERT_EQ(effect_camera_select(0), 1);
        camera_ = effect_camera_get(0);
        SBL_CObjGetInvViewingMtxPtr(camera_);  // brings the view up to date
        std::memcpy(view_, camera_->view_mtx, sizeof view_);
        versus_install_hooks(1);
        std::string error;
        file_ = sbl_skinned_model_archive();
        ASSERT_TRUE(sbl_open_test_model(file_, &model_, &error)) << error;
        root_ = SBL_JObjLoadJoint(model_.joint);
        ASSERT_NE(root_, nullptr);
        root_->flags |= JOBJ_LIT;
        SBL_LObjRemoveChainFromCurrent(nullptr);
        spot_ = SBL_LObjNew();
        spot_->flags |= LOBJ_SPOT | LOBJ_DIFFUSE;
        const Vec at = {10, 50, -20}, aim = {0, 0, 0};
        SBL_LObjSetPosition(spot_, &at);
        SBL_LObjSetInterest(spot_, &aim);
        SBL_LObjAddToCurrent(spot_);
        SBL_LObjUnref(spot_);
    }
    void TearDown() override {
        SBL_LObjRemoveChainFromCurrent(nullptr);
        if (root_ != nullptr) SBL_JObjUnref(root_);
        sbl_close_test_model(&model_);
        versus_install_hooks(0);
        SBL_CObjEndCurrent();
        GuestBattle::TearDown();
    }
    // What reaches GX for the model and the light in one drawing.
    LoadedMatrices draw() {
        SblGxLog log;
        SBL_LObjSetupAll(camera_);
        SBL_JObjDisp(root_, view_, 1, 0);
        return loaded(log);
    }
    SBL_CObj* camera_ = nullptr;
    VsMtx view_ = {};
    std::vector<uint8_t> file_;
    SblTestModel model_;
    SBL_JObj* root_ = nullptr;
    SBL_LObj* spot_ = nullptr;
};

// The turn the guest must see, built from the camera alone: back to the world,
// half a turn about the world's vertical axis, into view space again.
void expected_turn(const VsMtx view, VsMtx out) {
    VsMtx inverse, flip = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}}, t;
    ASSERT_TRUE(MtxInvert34(view, inverse));
    vsview_concat(flip, inverse, t);
    vsview_concat(view, t, out);
}

void expect_matrix(const float* got, const VsMtx want, int columns, const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < columns; ++c)
            EXPECT_NEAR(got[r * columns + c], want[r][c], 1e-3f * (1 + std::fabs(want[r][c])))
                << what << " " << r << "," << c;
}

// The models, their normals and the lights of a guest's battle are drawn turned,
// by the same turn as the camera, so the arena is seen from the guest's end.
TEST_F(DrawnBattle, TheGuestsModelsNormalsAndLightsReachGxTurned) {
    versus_driver().guest = 0;
    tick(5);
    ASSERT_FALSE(vsview_active());
    const LoadedMatrices plain = draw();
    const GXLightObj plain_light = spot_->lightobj;
    ASSERT_FALSE(plain.pos.empty());
    ASSERT_FALSE(plain.nrm.empty()) << "a lit joint loads normal matrices";

    versus_driver().guest = 1;
    game_state().scene_cur = 0;  // the host's battle ends, the guest's begins
    tick(5);
    game_state().scene_cur = 3;
    tick(5);
    ASSERT_TRUE(vsview_turned());
    const LoadedMatrices turned = draw();
    VsMtx t;
    expected_turn(view_, t);
    ASSERT_EQ(turned.pos.size(), plain.pos.size());
    for (const auto& [slot, m] : plain.pos) {
        VsMtx game, want;
        std::memcpy(game, m.data(), sizeof game);
        vsview_concat(t, game, want);
        expect_matrix(turned.pos.at(slot).data(), want, 4, "position");
    }
    for (const auto& [slot, n] : plain.nrm) {
        VsMtx want = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) want[r][c] = t[r][0] * n[c] + t[r][1] * n[3 + c] + t[r][2] * n[6 + c];
        expect_matrix(turned.nrm.at(slot).data(), want, 3, "normal");
    }
    const GXLightObj& l = spot_->lightobj;
    const float p[3] = {plain_light.px, plain_light.py, plain_light.pz};
    const float d[3] = {plain_light.nx, plain_light.ny, plain_light.nz};
    float want_p[3], want_d[3];
    apply(t, p, want_p);
    for (int r = 0; r < 3; ++r) want_d[r] = t[r][0] * d[0] + t[r][1] * d[1] + t[r][2] * d[2];
    const float got_p[3] = {l.px, l.py, l.pz}, got_d[3] = {l.nx, l.ny, l.nz};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got_p[i], want_p[i], 1e-2f) << "light position " << i;
        EXPECT_NEAR(got_d[i], want_d[i], 1e-4f) << "light direction " << i;
    }
}

// Holding Z and swinging the C-stick moves the models with the camera the prims
// are drawn by, not the prims alone.
TEST_F(DrawnBattle, TheFreeCamerasOrbitMovesTheModelsAndLights) {
    versus_driver().guest = 0;
    tick(5);
    const LoadedMatrices plain = draw();
    const GXLightObj plain_light = spot_->lightobj;
    for (int i = 0; i < 10; ++i) {
        PadStatus pad{};
        pad.buttons = 0x0010;  // Z
        pad.cstick_x = 100;
        pad.cstick_y = 60;
        vsview_pad_filter(&pad);
        tick(5);
    }
    ASSERT_TRUE(vsview_active()) << "the orbit moved";
    ASSERT_FALSE(vsview_turned());
    // The drawn camera of the prims: W x V, so W = drawn x V^-1.
    VsMtx drawn, inverse, w;
    std::memcpy(drawn, vsview_drawn_matrix(view_), sizeof drawn);
    ASSERT_TRUE(MtxInvert34(view_, inverse));
    vsview_concat(drawn, inverse, w);
    ASSERT_GT(std::fabs(w[0][0] - 1) + std::fabs(w[0][3]), 1e-2f) << "the orbit is not the identity";
    const LoadedMatrices moved = draw();
    for (const auto& [slot, m] : plain.pos) {
        VsMtx game, want;
        std::memcpy(game, m.data(), sizeof game);
        vsview_concat(w, game, want);
        expect_matrix(moved.pos.at(slot).data(), want, 4, "position");
    }
    for (const auto& [slot, n] : plain.nrm) {
        VsMtx want = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) want[r][c] = w[r][0] * n[c] + w[r][1] * n[3 + c] + w[r][2] * n[6 + c];
        expect_matrix(moved.nrm.at(slot).data(), want, 3, "normal");
    }
    const float p[3] = {plain_light.px, plain_light.py, plain_light.pz};
    float want_p[3];
    apply(w, p, want_p);
    EXPECT_NEAR(spot_->lightobj.px, want_p[0], 1e-2f);
    EXPECT_NEAR(spot_->lightobj.py, want_p[1], 1e-2f);
    EXPECT_NEAR(spot_->lightobj.pz, want_p[2], 1e-2f);
}

}  // namespace
