// z020's layouts and draws from a filled part record: the cut-in's queue order
// and panels, the tendrils' and lens rings' fades, the burst's shadows (also
// with a zero burst alpha), and the spark glints' tiles and depth test; the
// panel tint, sparks, glints and bursts queued without a texture that is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/z020_combo.h"
#include "tests/support/fx_bench_texture_loss.h"
#include "tests/support/fx_timeline_host.h"

namespace {

using z020::ComboPart;
using z020::ComboScratch;

constexpr uint32_t kTexture = test_support::kTimelineHostTexture;
constexpr uint32_t kMissing = 0;
constexpr uint32_t kDepthTestOff = 0x40000u << 12;

class Z020ComboDraws : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        std::memset(&header, 0, sizeof header);
        MtxSetIdentity(header.view);
        part = std::make_unique<ComboPart>();
        scratch = std::make_unique<ComboScratch>();
        std::memset(part.get(), 0, sizeof(ComboPart));
        std::memset(scratch.get(), 0, sizeof(ComboScratch));
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    template <typename Prim>
    Prim prim(size_t i) const {
        Prim p;
        std::memcpy(&p, state->prims.at(i).bytes, sizeof p);
        return p;
    }

    test_support::TimelineHostState* state = nullptr;
    EffectWorkHeader header;
    std::unique_ptr<ComboPart> part;
    std::unique_ptr<ComboScratch> scratch;
};

TEST_F(Z020ComboDraws, CutInQueuesFlashThenEachPanelsPictureAndTint) {
    part->flash_level = 0x2000, part->flash_alpha = 128;
    part->panel_level = 0x4000, part->panel_alpha = 128;
    part->panel_slide[0] = 0x2000, part->panel_slide[1] = 0x2000;
    part->tex_panel = kTexture;
    z020::fx_cut_in_draw(*part, 633.0f, 4.0f / 3.0f);
    ASSERT_EQ(state->prims.size(), 5u);
    const FxQuadColours flash = prim<FxQuadColours>(0);
    EXPECT_EQ(flash.v[0].colour.a, 64);
    EXPECT_FLOAT_EQ(flash.v[1].x, 320.0f);
    EXPECT_FLOAT_EQ(flash.v[1].z, -633.0f);
    // The left panel has slid half a screen up, the right one half down; the
    // right picture shows the copy's right half.
    const FxQuadTexColours left = prim<FxQuadTexColours>(1), right = prim<FxQuadTexColours>(3);
    EXPECT_FLOAT_EQ(left.v[0].y, 240.0f + 240.0f);
    EXPECT_FLOAT_EQ(right.v[0].y, -240.0f + 240.0f);
    EXPECT_FLOAT_EQ(right.v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(right.v[1].u, 1.0f);
    const FxQuadTexColours tint = prim<FxQuadTexColours>(2);
    EXPECT_EQ(tint.v[0].colour.r, 0x00);
    EXPECT_EQ(tint.v[1].colour.r, 0x60);
    for (const auto& p : state->prims) EXPECT_EQ(p.bucket, 0);

    // The panel's own texture is not required: without it each tint is queued
    // all the same, binding nothing.
    state->prims.clear();
    part->tex_panel = kMissing;
    part->flash_level = 0;
    z020::fx_cut_in_draw(*part, 633.0f, 4.0f / 3.0f);
    ASSERT_EQ(state->prims.size(), 4u);
    EXPECT_EQ(prim<FxQuadTexColours>(1).tex.tex, 0u) << "the left tint";
    EXPECT_EQ(prim<FxQuadTexColours>(1).v[1].colour.r, 0x60);
    EXPECT_EQ(prim<FxQuadTexColours>(3).tex.tex, 0u) << "the right tint";
    EXPECT_EQ(prim<FxQuadTexColours>(3).v[0].colour.r, 0x60);
}

TEST_F(Z020ComboDraws, TendrilsFadeOverTheirLastQuarterAndStartAtThePoint) {
    part->ripple_grow[0] = 0x4000;
    part->tendril_size = 40.0f, part->tendril_gap = 768;
    part->tendril_color = {0x80, 0x80, 0xFF, 0x80};
    const int32_t leads[4] = {0, 0x2FFF, 0x3800, 0x4000};
    const uint8_t alphas[4] = {0x80, 0x80, 0x40, 0};
    for (int32_t j = 0; j < 4; ++j) part->tendril_t[0][j] = leads[j];
    scratch->pos = {1.0f, 2.0f, 3.0f};
    z020::fx_tendril_layout(*part, scratch.get());
    for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(scratch->tendril_alpha[j], alphas[j]) << j;
    // A tendril that has not started lies on the point; one at full reach has its lead 40 away.
    for (int32_t n = 0; n < z020::kTendrilPoints; ++n) EXPECT_FLOAT_EQ(scratch->tendril_points[n].y, 2.0f);
    const Vec lead = scratch->tendril_points[3 * z020::kTendrilPoints];
    const float dx = lead.x - 1.0f, dy = lead.y - 2.0f, dz = lead.z - 3.0f;
    EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 1600.0f, 1.0f);
}

TEST_F(Z020ComboDraws, LensRingsFadeInAndOutAndGrowAtTheTargets) {
    part->lens_inner = {0xD0, 0x80, 0x80, 0x00};
    part->lens_outer = {0xFF, 0xD0, 0xD0, 0xFF};
    const int32_t ts[z020::kLenses] = {-2048, 0x800, 0x2000, 0x3800, 0x3FFF, 0x4000, 0x5000, 1};
    const uint8_t outer[z020::kLenses] = {0, 0x7F, 0xFF, 0x7F, 0, 0, 0, 0};
    std::memcpy(part->lens_t, ts, sizeof ts);
    header.target_point = {5.0f, 0.0f, -50.0f};
    z020::fx_lens_shapes_fill(part.get());
    z020::fx_lens_layout(&header, part.get(), scratch.get());
    for (int32_t k = 0; k < z020::kLenses; ++k) {
        EXPECT_EQ(scratch->lens_alpha[k][0], 0) << k;
        EXPECT_EQ(scratch->lens_alpha[k][1], outer[k]) << k;
    }
    EXPECT_FLOAT_EQ(part->lens_pos[0].x, 5.0f) << "a waiting ring waits at the targets";
    // Ring 2 is half grown: its drawn circle's points lie 48 and 58 from its centre.
    const Vec centre = {part->lens_mtx[2][0][3], part->lens_mtx[2][1][3], part->lens_mtx[2][2][3]};
    Vec at;
    float depth = 0.0f;
    point_view_transform(&part->lens_shape_in[3], part->lens_mtx[2], &at, &depth);
    const float dx = at.x - centre.x, dy = at.y - centre.y, dz = at.z - centre.z;
    EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 48.0f * 48.0f, 0.5f);
    // Rings 1 to 4 and 7 are alive (1 .. 0x3FFF): 24 quads each.
    part->depth = 10.0f;
    z020::fx_lens_draw(*part, *scratch);
    EXPECT_EQ(state->prims.size(), 5u * 24u);
    EXPECT_EQ(state->prims[0].bucket, 40);
}

TEST_F(Z020ComboDraws, BurstShadowsDarkenByTheSpritesShareAndSurviveAZeroAlpha) {
    part->tex_burst = kTexture;
    part->burst_timer[0] = 0x3000;
    part->burst_timer[1] = 0x4000;  // finished: not drawn
    part->burst_rgb[0] = 0x80;
    scratch->burst_alphas[0] = 0x18;
    scratch->burst_size[0] = 2.0f;
    scratch->burst_pos[0] = {0.0f, 0.0f, -10.0f};
    scratch->burst_shadow_pos[0] = {0.0f, 0.0f, -20.0f};
    for (const uint8_t full : {uint8_t{0x30}, uint8_t{0}}) {
        state->prims.clear();
        part->burst_alpha = full;
        z020::fx_burst_set_draw(&header, *part, *scratch);
        ASSERT_EQ(state->prims.size(), 2u);
        const GfxQuadTex shadow = prim<GfxQuadTex>(1);
        EXPECT_EQ(shadow.colour >> 24, full == 0 ? 0u : 0x40u);
        EXPECT_EQ(state->prims[0].bucket, 32);  // (10 - 2) x 4
        EXPECT_EQ(state->prims[1].bucket, 72);
    }
}

TEST_F(Z020ComboDraws, SparkGlintsCycleSixTilesAndTestDepthUnlikeTheSparks) {
    part->tex_spark = kTexture, part->tex_glint = kTexture;
    part->pass = 1;
    for (int32_t i = 0; i < 7; ++i) {
        part->spark_timer[1][i] = 0x1000;
        scratch->spark_alphas[i] = 0x80;
        scratch->spark_size[i] = 3.0f;
        scratch->spark_pos[i] = {0.0f, 0.0f, -10.0f};
    }
    z020::fx_spark_set_draw(&header, *part, *scratch);
    ASSERT_EQ(state->prims.size(), 14u);
    const GfxQuadTex spark = prim<GfxQuadTex>(0), glint0 = prim<GfxQuadTex>(7), glint6 = prim<GfxQuadTex>(13);
    EXPECT_EQ(spark.colour & 0xFFFFFFu, 0x802080u);
    EXPECT_NE(spark.head.tag & kDepthTestOff, 0u);
    EXPECT_EQ(glint0.head.tag & kDepthTestOff, 0u);
    EXPECT_FLOAT_EQ(glint6.corners[0].s, glint0.corners[0].s);
    EXPECT_FLOAT_EQ(glint0.corners[1].s, 0.25f);
    EXPECT_FLOAT_EQ(glint0.corners[0].t, 0.5f);
    EXPECT_FLOAT_EQ(prim<GfxQuadTex>(12).corners[0].t, 0.0f);  // tile 5 lies in the top row
    EXPECT_EQ(state->prims[7].bucket, state->prims[0].bucket) << "glints bucket by their spark's size";
}

// The panel tint's texture is not checked at the start; the others may go while the effect runs.
TEST(Z020ComboTextures, QuadsWhoseTextureIsMissingAreQueuedWithoutIt) {
    constexpr int32_t kPanelTint = 62, kSparks = 18, kGlints = 45, kBursts = 40, kSpokes = 37, kTendrils = 36;
    struct Case {
        std::set<int32_t> textures;
        int32_t from_tick;
    };
    const Case cases[] = {{{kPanelTint}, -1}, {{kSparks, kGlints, kBursts, kSpokes, kTendrils}, 100}};
    const EffectModuleDef& z020 = *effect_module_find(kEffectKindSpecial, 20);
    for (const Case& c : cases) {
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(z020, c.textures, c.from_tick)) << c.from_tick;
    }
}

}  // namespace
