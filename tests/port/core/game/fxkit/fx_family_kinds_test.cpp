// The swarm family's strand swarm: one builder serves 64 and 96 strands, and a
// strand's path depends only on its own progress, lap and index. Strands,
// ribbons and ray bursts whose texture is gone are queued without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

template <int32_t N>
FxStrandBundlePart<N> bundle(int32_t progress_step, int32_t laps) {
    FxStrandBundlePart<N> p{};
    for (int32_t k = 0; k < N; ++k) p.progress[k] = 0x800 + progress_step * k, p.laps[k] = laps + k % 3;
    p.speed = 1152, p.spacing = 768, p.radius = 35.0f, p.width = 0.6f;
    p.rgb[0] = p.rgb[1] = p.rgb[2] = 128, p.alpha_max = 96;
    return p;
}

TEST(FxSwarmBuild, NinetySixStrandsFollowTheSixtyFourStrandPaths) {
    const Vec to = {70, 15, -20};
    const FxSwarmPart small = bundle<kFxSwarmStrands>(197, 2);
    const FxWideSwarmPart wide = bundle<kFxWideSwarmStrands>(197, 2);
    FxSwarmGeom a;
    FxWideSwarmGeom b;
    fx_swarm_build(small, to, &a);
    fx_swarm_build(wide, to, &b);
    for (int32_t k = 0; k < kFxSwarmStrands; ++k) {
        EXPECT_EQ(a.alpha[k], b.alpha[k]) << k;
        for (int32_t i = 0; i < kFxStrandPoints; ++i) {
            EXPECT_EQ(a.points[k][i].x, b.points[k][i].x) << k << " " << i;
            EXPECT_EQ(a.points[k][i].y, b.points[k][i].y) << k << " " << i;
            EXPECT_EQ(a.points[k][i].z, b.points[k][i].z) << k << " " << i;
        }
    }
    // The extra strands take paths of their own, inside the swarm's sphere.
    EXPECT_NE(b.points[95][0].x, b.points[31][0].x);
    for (int32_t k = kFxSwarmStrands; k < kFxWideSwarmStrands; ++k) {
        const Vec& p = b.points[k][0];
        const float dx = p.x - to.x, dy = p.y - to.y, dz = p.z - to.z;
        EXPECT_LE(dx * dx + dy * dy + dz * dz, 35.0f * 35.0f * 1.001f) << k;
    }
}

TEST(FxSwarmBuild, StrandsFadeOverTheirLastQuarterAndStartOnTheTarget) {
    struct Case {
        int32_t progress;
        uint8_t alpha;
    };
    const Vec to = {1, 2, 3};
    for (const Case& c : {Case{-512, 96}, Case{0x2FFF, 96}, Case{0x3000, 96}, Case{0x3800, 48}, Case{0x4000, 0}}) {
        FxWideSwarmPart p = bundle<kFxWideSwarmStrands>(0, 0);
        for (int32_t& progress : p.progress) progress = c.progress;
        FxWideSwarmGeom g;
        fx_swarm_build(p, to, &g);
        EXPECT_EQ(g.alpha[0], c.alpha) << c.progress;
        EXPECT_EQ(g.alpha[kFxWideSwarmStrands - 1], c.alpha) << c.progress;
        if (c.progress <= 0) {
            // Not started: every point sits on the target, so the strand draws as zero-length quads.
            for (const Vec& point : g.points[7]) EXPECT_TRUE(point.x == to.x && point.y == to.y && point.z == to.z);
        }
    }
}

// The swarm beam draws all three kinds. Every module that draws them refuses
// to start without their textures, so they go after the start.
TEST(FxFamilyKinds, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
    };
    const Case cases[] = {
        {8, {1, 37, 36, 23}},
        {156, {1, 37, 65, 23}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 0)) << "b" << c.module;
    }
}

}  // namespace
