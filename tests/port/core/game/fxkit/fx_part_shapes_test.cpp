// Strips, discs and beam fans of the special attacks: how many pieces each
// queues, their colours and texture rows, their buckets, and every piece still
// queued, unbound, when its texture is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_part_shapes.h"
#include "tests/support/fx_bench_texture_loss.h"
#include "tests/support/fx_timeline_host.h"

namespace {

constexpr uint32_t kMissingTexture = 0;

class FxPartShapes : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        std::memset(&header, 0, sizeof header);
        MtxSetIdentity(header.view);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    template <typename Prim>
    Prim prim(size_t i) const {
        Prim p;
        std::memcpy(&p, state->prims.at(i).bytes, sizeof p);
        return p;
    }
    int32_t bucket(size_t i) const { return state->prims.at(i).bucket; }

    test_support::TimelineHostState* state = nullptr;
    EffectWorkHeader header;
};

TEST_F(FxPartShapes, StripsRepeatTheirTextureAndBucketByTheNearerEndOrNotAtAll) {
    // Two strips of two pieces, the second strip farther away.
    const Vec points[6] = {{0, 0, -10}, {0, 1, -12}, {0, 2, -14}, {1, 0, -20}, {1, 1, -20}, {1, 2, -20}};
    const uint8_t alphas[2] = {0x60, 0x10};
    FxStripSet set = {test_support::kTimelineHostTexture, {1, 2, 3}, 0.5f, 2, 2, points, alphas, true};
    fx_strip_set_draw(&header, set);
    ASSERT_EQ(state->prims.size(), 4u);
    const GfxQuadTex second_piece = prim<GfxQuadTex>(1);
    EXPECT_FLOAT_EQ(second_piece.corners[0].t, 0.25f);
    EXPECT_FLOAT_EQ(second_piece.corners[2].t, 0.5f);
    EXPECT_EQ(prim<GfxQuadTex>(3).colour, 0x10030201u);
    EXPECT_LT(bucket(0), bucket(1));  // the first piece's nearer end is nearer than the second's
    EXPECT_EQ(bucket(2), bucket(3));

    state->prims.clear();
    set.by_depth = false;
    fx_strip_set_draw(&header, set);
    for (const auto& p : state->prims) EXPECT_EQ(p.bucket, 0);

    state->prims.clear();
    set.texture = kMissingTexture;
    fx_strip_set_draw(&header, set);
    ASSERT_EQ(state->prims.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(prim<GfxQuadTex>(i).head.tag & kPrimBound, 0u) << i;
}

TEST_F(FxPartShapes, DiscsFillFromTheCentreAndFadeTheirRim) {
    FxRingOutline o;
    const float radius[kFxOutlineRings] = {2.0f, 4.0f};
    fx_ring_outline_fill(0, radius, &o);
    const Vec centre = {0.0f, 0.0f, -10.0f};
    const FxRgba core = {0xFF, 0xEF, 0xDF, 0x80}, rim = {0xFF, 0xFF, 0x40, 0x80};
    for (const bool keeps : {true, false}) {
        state->prims.clear();
        fx_disc_draw(&header, {core, rim, keeps}, centre, o, 4.9f);
        ASSERT_EQ(state->prims.size(), 24u);
        const FxQuadColours body = prim<FxQuadColours>(1);
        EXPECT_EQ(std::memcmp(&body.v[0].colour, &core, 4), 0);
        EXPECT_FLOAT_EQ(body.v[1].x, o.x[0][2]);  // body quad 1 spans ring 0 points 2 to 4
        EXPECT_FLOAT_EQ(body.v[3].y, o.y[0][4]);
        const FxQuadColours edge = prim<FxQuadColours>(8);
        EXPECT_FLOAT_EQ(edge.v[2].x, o.x[1][1]);
        const FxRgba outer = keeps ? FxRgba{0xFF, 0xFF, 0x40, 0} : FxRgba{0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(&edge.v[3].colour, &outer, 4), 0) << keeps;
    }
    // The bias is taken whole: 4.9 counts as 4, one bucket step of four per unit.
    const int32_t biased = bucket(0);
    state->prims.clear();
    fx_disc_draw(&header, {core, rim, true}, centre, o, 0.0f);
    const int32_t unbiased = bucket(0);
    EXPECT_EQ(unbiased - biased, 16);
    // A darkening disc: subtracted, its bias taken as it is: (10 - 4.9) x 4 is bucket 20.
    state->prims.clear();
    fx_disc_draw(&header, {core, rim, false, 2, false}, centre, o, 4.9f);
    EXPECT_EQ(unbiased - bucket(0), 20);
    FxQuadColours subtracted;
    fx_quad_colours_prepare(&subtracted, kFxCameraSpace, 2);
    EXPECT_EQ(prim<FxQuadColours>(0).blend, subtracted.blend);
}

TEST_F(FxPartShapes, BeamFansFadeFromTheCentreAndUseTheirTextureRows) {
    const Vec ends[3] = {{5, 0, -10}, {0, 5, -30}, {-5, 0, -10}};
    FxSpokeFan fan = {test_support::kTimelineHostTexture, {0, 0, -20}, ends, 3, 0.5f, 1.0f,
                      {0x80, 0x80, 0x70}, {0xFF, 0xFF, 0x40}, 0xFF, 0.5f, 0.5f};
    fx_spoke_fan_draw(&header, fan);
    ASSERT_EQ(state->prims.size(), 3u);
    const FxQuadTexColours q = prim<FxQuadTexColours>(0);
    const FxRgba near = {0x80, 0x80, 0x70, 0xFF}, far = {0xFF, 0xFF, 0x40, 0};
    EXPECT_EQ(std::memcmp(&q.v[1].colour, &near, 4), 0);
    EXPECT_EQ(std::memcmp(&q.v[2].colour, &far, 4), 0);
    EXPECT_FLOAT_EQ(q.v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(q.v[3].v, 0.5f);
    // Beams 0 and 2 end nearer than the centre, beam 1 farther: each takes its nearer end.
    EXPECT_EQ(bucket(0), bucket(2));
    EXPECT_GT(bucket(1), bucket(0));

    state->prims.clear();
    fan.texture = kMissingTexture;
    fx_spoke_fan_draw(&header, fan);
    ASSERT_EQ(state->prims.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(prim<FxQuadTexColours>(i).head.tag & kPrimBound, 0u) << i;
}

// z010 and z020 refuse to start without their strips' and fans' textures, so
// those go only after the start; each tick then queues as many prims as with
// them.
TEST(FxPartShapesTextureLoss, StripsAndFansAreQueuedWithoutATextureGoneWhileTheyRun) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;  // the fans' and the strips'
        int32_t from_tick;
    };
    const Case cases[] = {
        {10, {37, 36}, 10},
        {20, {37, 36}, 100},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "z" << c.module;
    }
}

}  // namespace
