// The part-based modules' frame: the answer of a tick, the schedule's floors,
// the start on leftover bytes and the transform block.
#include <gtest/gtest.h>

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

TEST(FxFrame, TheAnswerOfATick) {
    struct Case {
        FxCap rule;
        int32_t frame_before;
        int32_t hit;
        uint32_t end_state;
        int32_t answer;
    };
    const Case cases[] = {
        {FxCap::above, 180, 1, 0, kFxFinished},   // passing the cap beats a hit
        {FxCap::above, 179, 1, kEffectEndStateEnded, kFxHit},  // a hit beats the end
        {FxCap::above, 179, 0, kEffectEndStateEnded, kFxFinished},
        {FxCap::above, 179, 0, 0, kFxGoOn},
        {FxCap::at_least, 179, 0, 0, kFxFinished},
        {FxCap::exactly, 179, 0, 0, kFxFinished},
        {FxCap::exactly, 180, 0, 0, kFxGoOn},
        {FxCap::none, 5000, 0, 0, kFxGoOn},
    };
    for (const Case& c : cases) {
        EffectWorkHeader h{};
        h.frame = c.frame_before;
        h.hit = c.hit;
        h.end_state = c.end_state;
        EXPECT_EQ(fx_frame_tick_end(&h, {180, c.rule, kFxHit}), c.answer) << c.frame_before;
        EXPECT_EQ(h.frame, c.frame_before + 1);
    }
    EffectWorkHeader wrap{};
    wrap.frame = kEffectFrameModulo - 1;
    fx_frame_tick_end(&wrap, {0, FxCap::none, kFxHit});
    EXPECT_EQ(wrap.frame, 0);
}

TEST(FxFrame, AScheduleFloorNeverLowersAPhase) {
    int32_t phase = 5;
    EXPECT_EQ(fx_phase_floor(&phase, 2), 0);
    EXPECT_EQ(phase, 5);
    EXPECT_EQ(fx_phase_floor(&phase, kEffectPhaseFadeFirst), 1);
    EXPECT_EQ(phase, kEffectPhaseFadeFirst);
}

TEST(FxFrame, TheStartLeavesNothingOfTheBytesBefore) {
    EffectWorkHeader h;
    std::memset(&h, 0xCD, sizeof h);
    fx_frame_start(&h);
    EffectWorkHeader want{};
    want.root_scale = {1, 1, 1};
    EXPECT_EQ(std::memcmp(&h, &want, sizeof h), 0);
}

TEST(FxFrame, TheTransformBlockBuildsTheModelViewAndClearsItsFlags) {
    EffectWorkHeader h{};
    const Mtx view = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}};
    std::memcpy(h.view, view, sizeof view);
    h.root_position = {1, 2, 3};
    h.root_scale = {2, 2, 2};
    h.root_rotation[1] = 0x4000;  // a quarter turn about y
    fx_transform(&h);
    Vec out;
    const Vec unit_x = {1, 0, 0};
    mtx_mult_vec(h.root_modelview, &unit_x, &out);
    // x scaled by 2, turned onto -z, moved by the root and the view.
    EXPECT_NEAR(out.x, 6.0f, 1e-5f);
    EXPECT_NEAR(out.y, 8.0f, 1e-5f);
    EXPECT_NEAR(out.z, 8.0f, 1e-5f);
    EXPECT_EQ(h.root_flags, 0);

    const Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(h.facing, identity, sizeof identity);
    h.root_flags = kEffectRootFaceCamera | kEffectRootScale | kEffectRootRollZ;
    h.root_rotation[2] = 0x4000;
    fx_transform(&h);
    mtx_mult_vec(h.root_modelview, &unit_x, &out);
    // Rolled a quarter turn onto +y, scaled, moved.
    EXPECT_NEAR(out.x, 6.0f, 1e-5f);
    EXPECT_NEAR(out.y, 10.0f, 1e-5f);
    EXPECT_NEAR(out.z, 10.0f, 1e-5f);
    EXPECT_EQ(h.root_flags, 0);
}

}  // namespace
