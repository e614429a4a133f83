#include "port/src/versus/versus_free_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/sbl/cobj.h"
#include "platform/input/pad_status.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/src/online/net_session.h"
#include "port/src/session/pad_hook.h"
#include "port/src/settings/settings.h"
#include "port/src/versus/versus_online.h"
#include "port/src/versus/versus_view.h"
#include "tests/support/model_camera_row.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"

namespace {

// A game camera 30 degrees above the point it looks at, 300 away: its view's up
// axis (the world's y in view space) is (0, cos 30, sin 30).
void camera_30_degrees_up(VsMtx v) {
    const float e = 0.5235988f;
    const float rows[3][4] = {{1, 0, 0, 0}, {0, std::cos(e), -std::sin(e), 0}, {0, std::sin(e), std::cos(e), -300}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) v[r][c] = rows[r][c];
}

// The inverse of a rigid matrix composed with it.
void expect_rigid(const VsMtx o) {
    VsMtx inv, product;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) inv[r][c] = o[c][r];
        inv[r][3] = -(o[0][r] * o[0][3] + o[1][r] * o[1][3] + o[2][r] * o[2][3]);
    }
    vsview_concat(inv, o, product);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product[r][c], r == c ? 1.0f : 0.0f, 1e-4);
}

// The camera's pad input outlives a battle (the pad is read before the tick that
// ends it), so each test lets the pad go and ends the battle when it is done.
class VersusFreeCamera : public ::testing::Test {
protected:
    void TearDown() override {
        vscam_pad_filter(nullptr);
        test_support::capture_stdout([] { vscam_frame(0); });
    }
};

TEST_F(VersusFreeCamera, AtRestTheOrbitIsNothing) {
    VsMtx v, o;
    camera_30_degrees_up(v);
    vscam_build_orbit(v, {.d0 = 300, .centre = {}, .radius = 0, .yaw = 0, .tilt = 0, .zoom = 0}, o, nullptr, nullptr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(o[r][c], r == c ? 1.0f : 0.0f, 1e-4);
    EXPECT_FALSE(vscam_moved());
    EXPECT_EQ(vscam_orbit(v, o), 0);
}

TEST_F(VersusFreeCamera, TheOrbitIsRigidAndKeepsThePivotAtTheCentre) {
    VsMtx v, o;
    camera_30_degrees_up(v);
    for (float yaw : {-3.0f, -0.5f, 1.2f})
        for (float tilt : {-0.3f, 0.2f})
            for (float zoom : {-1.0f, 0.0f, 0.6f}) {
                float distance = 0;
                vscam_build_orbit(v, {.d0 = 300, .centre = {}, .radius = 0, .yaw = yaw, .tilt = tilt, .zoom = zoom},
                                  o, nullptr, &distance);
                expect_rigid(o);
                // The pivot (0, 0, -300) lands straight ahead of the moved camera.
                const float px = o[0][2] * -300 + o[0][3], py = o[1][2] * -300 + o[1][3];
                const float pz = o[2][2] * -300 + o[2][3];
                EXPECT_NEAR(px, 0, 1e-2);
                EXPECT_NEAR(py, 0, 1e-2);
                EXPECT_NEAR(pz, -distance, 1e-2);
                EXPECT_GE(distance, 0.35f * 300 - 1e-3);
                EXPECT_LE(distance, 2.0f * 300 + 1e-3);
            }
}

TEST_F(VersusFreeCamera, TheTiltKeepsTheCameraBetween5And80DegreesUp) {
    VsMtx v, o;
    camera_30_degrees_up(v);
    float used = 0;
    vscam_build_orbit(v, {.d0 = 300, .centre = {}, .radius = 0, .yaw = 0, .tilt = 3, .zoom = 0}, o, &used, nullptr);
    EXPECT_NEAR(used, 1.3962634f - 0.5235988f, 1e-4);
    vscam_build_orbit(v, {.d0 = 300, .centre = {}, .radius = 0, .yaw = 0, .tilt = -3, .zoom = 0}, o, &used, nullptr);
    EXPECT_NEAR(used, 0.08726646f - 0.5235988f, 1e-4);
}

TEST_F(VersusFreeCamera, TheArenaRadiusBoundsTheCamera) {
    VsMtx v, o;
    camera_30_degrees_up(v);
    // The centre at the pivot: a radius of 100 keeps the camera within 100 of it (no nearer than 10).
    float distance = 0;
    vscam_build_orbit(v, {.d0 = 300, .centre = {0, 0, -300}, .radius = 100, .yaw = 0.5f, .tilt = 0, .zoom = 0.6f},
                      o, nullptr, &distance);
    EXPECT_NEAR(distance, 300, 1e-2) << "the game camera's own distance bounds it";
    vscam_build_orbit(v, {.d0 = 300, .centre = {0, 0, -300}, .radius = 400, .yaw = 0.5f, .tilt = 0, .zoom = 0.6f},
                      o, nullptr, &distance);
    EXPECT_NEAR(distance, 400, 1e-2);
}

TEST_F(VersusFreeCamera, OutsideAVersusBattleThePadReachesTheGameUnchanged) {
    vscam_frame(0);
    PadStatus pad{};
    pad.buttons = 0x0010 | 0x0040;
    pad.cstick_x = 100;
    pad.trigger_l = 200;
    vscam_pad_filter(&pad);
    EXPECT_EQ(pad.buttons, 0x0050);
    EXPECT_EQ(pad.cstick_x, 100);
    EXPECT_EQ(pad.trigger_l, 200);
}

// A model row with a camera of its own, started as an effect's cinematic starts it.
bool start_cinematic(test_support::ModelCameraRow& row_camera, int32_t row) {
    return row_camera.load(row) && effect_model_camera_start(row, 0, 0.0f, 1.0f) == 1;
}

TEST_F(VersusFreeCamera, AModelCameraTicksAreCountedAndTheOrbitWaits) {
    model_test_memory();
    model_layer_forget();
    effect_camera_init();
    effect_runtime_init();
    versus_view_register_settings();
    test_support::ModelCameraRow cinematic;
    ASSERT_TRUE(start_cinematic(cinematic, 6));
    const std::string out = test_support::capture_stdout([] {
        for (int tick = 0; tick < 3; ++tick) {
            PadStatus pad{};
            pad.buttons = 0x0010;  // Z held through the cinematic
            pad.cstick_x = 100;
            vscam_pad_filter(&pad);
            vscam_frame(1);
            EXPECT_EQ(vscam_moved(), 0) << tick;
        }
        vscam_frame(0);
    });
    EXPECT_NE(out.find(", 3 ticks of a model camera,"), std::string::npos) << out;
    effect_model_camera_release();
}

// A view swung before an effect's cinematic is the game's again on the
// cinematic's first tick, and only the cinematic's ticks are counted.
TEST_F(VersusFreeCamera, AModelCameraPutsAMovedViewBackAtOnce) {
    model_test_memory();
    model_layer_forget();
    effect_camera_init();
    effect_runtime_init();
    versus_view_register_settings();
    const Vec eye = {0, 150, 260}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    SBL_CObjGetInvViewingMtxPtr(effect_camera_get(0));  // brings the game camera's view up to date
    test_support::capture_stdout([] { vscam_frame(0); });
    const auto swing = [] {
        PadStatus pad{};
        pad.buttons = 0x0010;
        pad.cstick_x = 100;
        vscam_pad_filter(&pad);
        vscam_frame(1);
    };
    test_support::capture_stdout([&] {
        for (int tick = 0; tick < 3; ++tick) swing();
    });
    ASSERT_EQ(vscam_moved(), 1) << "Z and the C-stick swing the view";
    const uint32_t generation = vscam_generation();
    test_support::ModelCameraRow cinematic;
    ASSERT_TRUE(start_cinematic(cinematic, 6));
    const std::string first_tick = test_support::capture_stdout(swing);
    effect_model_camera_release();
    EXPECT_EQ(vscam_moved(), 0);
    EXPECT_NE(vscam_generation(), generation) << "the view's cache must see the change";
    EXPECT_EQ(first_tick, "[vscam] a model camera started: the view back to the game's\n");
    const std::string over = test_support::capture_stdout([] { vscam_frame(0); });
    EXPECT_NE(over.find(", 1 ticks of a model camera,"), std::string::npos) << over;
    SBL_CObjEndCurrent();
}

TEST_F(VersusFreeCamera, InAReplayTheViewStaysWhereItIsPut) {
    model_test_memory();
    effect_camera_init();
    effect_runtime_init();
    versus_view_register_settings();
    const Vec eye = {0, 150, 260}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    const VersusOnline before = versus_online();
    struct Case {
        int (*replay_playing)();
        const char* line;
    };
    const Case cases[] = {
        {[] { return 1; }, "the free camera is on (the view stays where it is put)"},
        {[] { return 0; }, "the free camera is on (the view eases back when Z is let go)"},
    };
    for (const Case& c : cases) {
        VersusOnline online = before;
        online.replay_playing = c.replay_playing;
        versus_set_online(online);
        test_support::capture_stdout([] { vscam_frame(0); });
        const std::string start = test_support::capture_stdout([] { vscam_frame(1); });
        test_support::capture_stdout([] { vscam_frame(0); });
        EXPECT_NE(start.find(c.line), std::string::npos) << start;
    }
    versus_set_online(before);
    SBL_CObjEndCurrent();
}

// Z is both the game's Special (at a command menu) and the camera's chord: while Z
// is held the game sees none of Z, L, R or the C-stick; Z let go with no camera
// input since it went down reaches the game as a press on that one read, and a Z
// that moved the camera never does.
TEST_F(VersusFreeCamera, ZLetGoWithoutCameraInputReachesTheGameAsAPress) {
    model_test_memory();
    effect_camera_init();
    effect_runtime_init();
    versus_view_register_settings();
    const Vec eye = {0, 150, 260}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    struct Read {
        uint16_t buttons;
        int8_t cstick_x;
        uint8_t trigger_l;
    };
    constexpr uint16_t kZ = 0x0010, kL = 0x0040, kA = 0x0100;
    struct Case {
        const char* what;
        std::vector<Read> reads;
        std::vector<uint16_t> game_sees;  // the buttons the game reads, read by read
    };
    const Case cases[] = {
        {"a tap", {{kZ, 0, 0}, {kZ, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, kZ, 0}},
        {"a long hold with nothing else", {{kZ, 0, 0}, {kZ, 0, 0}, {kZ, 0, 0}, {kZ, 0, 0}, {0, 0, 0}},
         {0, 0, 0, 0, kZ}},
        {"Z with A: A reaches the game at once", {{kZ | kA, 0, 0}, {0, 0, 0}}, {kA, kZ}},
        {"Z with the C-stick", {{kZ, 0, 0}, {kZ, 100, 0}, {kZ, 0, 0}, {0, 0, 0}}, {0, 0, 0, 0}},
        {"Z with L", {{kZ, 0, 0}, {kZ | kL, 0, 200}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0, 0}},
        {"Z with an analog L", {{kZ, 0, 0}, {kZ, 0, 120}, {0, 0, 0}}, {0, 0, 0}},
        {"a C-stick inside its dead zone is no camera input", {{kZ, 10, 0}, {0, 0, 0}}, {0, kZ}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.reads.size(), c.game_sees.size());
        test_support::capture_stdout([] {
            vscam_pad_filter(nullptr);
            vscam_frame(0);
        });
        std::vector<uint16_t> seen;
        const std::string out = test_support::capture_stdout([&] {
            vscam_frame(1);
            for (const Read& r : c.reads) {
                PadStatus pad{};
                pad.buttons = r.buttons;
                pad.cstick_x = r.cstick_x;
                pad.trigger_l = r.trigger_l;
                vscam_pad_filter(&pad);
                vscam_frame(1);
                seen.push_back(pad.buttons);
                if (r.buttons & kZ) {
                    EXPECT_EQ(pad.cstick_x, 0);
                    EXPECT_EQ(pad.trigger_l, 0);
                }
            }
        });
        EXPECT_EQ(seen, c.game_sees);
        const bool pressed = std::find(c.game_sees.begin(), c.game_sees.end(), kZ) != c.game_sees.end();
        EXPECT_EQ(out.find("[vscam] Z let go without moving the view: the game gets its press\n") != std::string::npos,
                  pressed)
            << out;
    }
    // With the free camera off Z is the game's alone.
    settings_set_int("versus.free_camera", 0);
    test_support::capture_stdout([] {
        vscam_frame(0);
        vscam_frame(1);
    });
    PadStatus pad{};
    pad.buttons = kZ;
    pad.cstick_x = 100;
    vscam_pad_filter(&pad);
    EXPECT_EQ(pad.buttons, kZ);
    EXPECT_EQ(pad.cstick_x, 100);
    settings_set_int("versus.free_camera", 1);
    SBL_CObjEndCurrent();
}

// In an online battle the Z that the free camera gives back to the game is in the
// pad sent to the other player: the lockstep plays it on both sides on one tick.
TEST_F(VersusFreeCamera, ZGivenBackToTheGameIsThePadTheOtherPlayerGets) {
    model_test_memory();
    effect_camera_init();
    effect_runtime_init();
    versus_view_register_settings();
    const Vec eye = {0, 150, 260}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    constexpr uint16_t kZ = 0x0010;
    online::Lockstep& lockstep = online::net_session().lockstep();
    std::vector<uint16_t> sent;
    test_support::capture_stdout([&] {
        vscam_pad_filter(nullptr);
        vscam_frame(0);
        vscam_frame(1);
        lockstep.start(0, 1);
        // Z down, Z let go, then nothing: the pad each tick sends is the one the game
        // reads a tick later, here and on the other side.
        for (const uint16_t buttons : {kZ, uint16_t{0}, uint16_t{0}}) {
            PadStatus status[4] = {};
            status[0].buttons = buttons;
            int clamp = 0;
            versus_pad_hook(status, 0xF0000000u, &clamp);
            vscam_frame(1);
            lockstep.end_tick();
            sent.push_back(versus_last_pad(0).buttons);
        }
        lockstep.stop();
        vscam_frame(0);
    });
    EXPECT_EQ(sent, (std::vector<uint16_t>{0, 0, kZ})) << "tick 2 plays the press sent on tick 1";
    SBL_CObjEndCurrent();
}

}  // namespace
