// The bolt ribbons grow one segment a live tick, three fins a segment meeting
// on the centre line, the last one ending in a point, and fade in and out by
// eighths; fragments rise and turn and keep their turn across a respawn; the
// cut-in's screen prims lie on the screen plane in the screen's matrix slot;
// the white flash fades out after its delay.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_bolt_ribbons.h"
#include "port/core/src/game/fxkit/fx_cutin.h"
#include "port/core/src/game/fxkit/fx_fragments.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "tests/support/fx_timeline_host.h"

namespace {

struct Bolt {
    FxBoltRibbon ribbon;
    float xs[5] = {0.0f, 10.0f, 20.0f, 30.0f, 40.0f};
    float zs[5] = {-50.0f, -50.0f, -50.0f, -50.0f, -50.0f};
};

class FxBoltRibbonsCutin : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    void arm(Bolt& b, uint8_t flags) {
        std::memset(&b.ribbon, 0, sizeof b.ribbon);
        b.ribbon.life = b.ribbon.life0 = 20;
        b.ribbon.flags = flags;
        b.ribbon.points = 5;
        b.ribbon.half_width = 1.0f;
        b.ribbon.edge = {0x80, 0x80, 0x80, 0x00};
        b.ribbon.core = {0x80, 0x80, 0x80, 0x40};
        fx_bolt_ribbon_link(&b.ribbon, b.xs, b.zs);
    }
    FxQuadTexColours quad(size_t i) {
        FxQuadTexColours q;
        std::memcpy(&q, state->prims.at(i).bytes, sizeof q);
        return q;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxBoltRibbonsCutin, AGrowingBoltAddsASegmentATickAndEndsInAPoint) {
    Bolt b;
    arm(b, kFxBoltGrows);
    for (size_t tick = 1; tick <= 5; ++tick) {
        state->prims.clear();
        fx_bolt_ribbons_tick(&b.ribbon, 1);
        const size_t segments = tick < 4 ? tick : 4;
        ASSERT_EQ(state->prims.size(), 3 * segments) << tick;
    }
    // The last segment's fins close on the centre line: vertex 3 on vertex 2.
    for (size_t fin = 9; fin < 12; ++fin) {
        const FxQuadTexColours q = quad(fin);
        EXPECT_EQ(q.v[3].x, q.v[2].x);
        EXPECT_EQ(q.v[3].y, q.v[2].y);
    }
    // An inner segment's fins reach out beside the centre line.
    const FxQuadTexColours inner = quad(0);
    EXPECT_NE(inner.v[3].x, inner.v[2].x);
    EXPECT_EQ(inner.v[1].colour.a, (0x40 >> 3) * 5);  // fading in by eighths on its fifth live tick
    EXPECT_EQ(inner.v[0].colour.a, 0);
}

TEST_F(FxBoltRibbonsCutin, ABoltThatDoesNotGrowDrawsWholeAndFadesOut) {
    Bolt b;
    arm(b, kFxBoltNoFade);
    b.ribbon.life = 1;
    fx_bolt_ribbons_tick(&b.ribbon, 1);
    ASSERT_EQ(state->prims.size(), 12u);
    EXPECT_EQ(quad(0).v[1].colour.a, 0x40);
    EXPECT_EQ(b.ribbon.life, 0);
    state->prims.clear();
    fx_bolt_ribbons_tick(&b.ribbon, 1);
    EXPECT_TRUE(state->prims.empty());

    arm(b, 0);
    b.ribbon.points = 1;  // a single point draws nothing
    fx_bolt_ribbons_tick(&b.ribbon, 1);
    EXPECT_TRUE(state->prims.empty());
}

TEST_F(FxBoltRibbonsCutin, AFragmentRisesTurnsAndKeepsItsTurnWhenRespawned) {
    FxFragment f{};
    f.life = f.life0 = 2;
    f.spin_deg[1] = 90;
    f.shape = 6;
    f.size = 2.0f;
    f.y_speed = 3.0f;
    f.position = {0.0f, 0.0f, -50.0f};
    fx_fragments_tick(&f, 1);
    fx_fragments_tick(&f, 1);
    EXPECT_EQ(f.life, 0);
    EXPECT_FLOAT_EQ(f.position.y, 6.0f);
    EXPECT_NEAR(f.rotation.y, 3.1415927f, 1e-5f);
    EXPECT_EQ(state->prims.size(), 2u);
    f.life = 1;  // a respawn writes life but not the turn
    fx_fragments_tick(&f, 1);
    EXPECT_NEAR(f.rotation.y, 1.5f * 3.1415927f, 1e-5f);
}

TEST_F(FxBoltRibbonsCutin, ScreenPrimsLieOnTheScreenPlaneInTheScreenSlot) {
    fx_screen_flash(0x40, 0);
    fx_screen_panel({-320.0f, -240.0f, 320.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f}, 0x80, 0);
    ASSERT_EQ(state->prims.size(), 2u);
    GfxRectTex r;
    std::memcpy(&r, state->prims[1].bytes, sizeof r);
    EXPECT_EQ(r.head.tag & 0xFFFFu, kRectTexTag & 0xFFFFu);
    EXPECT_NE(r.head.tag & kPrimTextured, 0u);
    EXPECT_NE(r.head.tag & kPrimCompareAlways, 0u);
    EXPECT_EQ(r.z0, 633.0f);
    EXPECT_EQ(r.t1, 0.5f);
    EXPECT_EQ(r.colour >> 24, 0x80u);
}

TEST_F(FxBoltRibbonsCutin, AWhiteFlashWaitsItsDelayThenFadesOutInEqualSteps) {
    struct Case {
        uint8_t ticks, delay;
        std::vector<int> alphas;  // one a tick, -1 for none
    } cases[] = {
        {4, 0, {96, 64, 32, 0, -1}},
        {4, 2, {-1, -1, 96, 64, 32, 0, -1}},
        {32, 0, {124, 120, 116}},  // 128 / 32 = 4 a step
        {3, 0, {84, 42, 0, -1}},   // 128 / 3 = 42 a step: never the full 128
    };
    for (const Case& c : cases) {
        FxFlashFade fade{};
        fx_flash_fade_start(&fade, c.ticks);
        fade.delay = c.delay;
        std::vector<int> alphas;
        for (size_t t = 0; t < c.alphas.size(); ++t) {
            state->prims.clear();
            fx_flash_fade_tick(&fade);
            int alpha = -1;
            if (!state->prims.empty()) {
                alpha = state->prims[0].bytes[16 + 3];  // the colour word's alpha byte
                EXPECT_EQ(state->prims[0].bucket, 0);
            }
            alphas.push_back(alpha);
        }
        EXPECT_EQ(alphas, c.alphas) << int(c.ticks) << " ticks, delay " << int(c.delay);
    }
    // A fade whose total was never set queues a clear flash rather than dividing by zero.
    FxFlashFade odd = {2, 0, 0, 0};
    state->prims.clear();
    fx_flash_fade_tick(&odd);
    ASSERT_EQ(state->prims.size(), 1u);
    EXPECT_EQ(state->prims[0].bytes[16 + 3], 0);
}

}  // namespace
