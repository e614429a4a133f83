// The aura part: its streaks set out one after another, it ends by clearing the
// hit of its tick, and it keeps following the actor only until it fades; and
// z257's glow steps from frame 25 to the tick its fade runs out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_aura_gather.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace fx_aura_gather_test {
namespace {

const int kFakeTexture = 0;

struct Queued {
    uint32_t tag;
    int32_t bucket;
};
std::vector<Queued> g_prims;

uint32_t take(int32_t) { return 7; }
const void* from_handle(uint32_t) { return &kFakeTexture; }
void add(const void* prim, int32_t bucket) {
    GfxPrim head;
    std::memcpy(&head, prim, sizeof head);
    g_prims.push_back({head.tag, bucket});
}
void efb_copy(int32_t, int32_t) {}

class FxAuraGather : public testing::Test {
protected:
    void SetUp() override {
        host_.texture_take = take;
        host_.texture_from_handle = from_handle;
        host_.prim_add = add;
        host_.efb_copy = efb_copy;
        before_ = fx_host_installed();
        fx_host_install(&host_);
        std::memset(&header_, 0, sizeof header_);
        MtxSetIdentity(header_.view);
        header_.actor_point = {0.0f, 0.0f, -300.0f};
        ASSERT_EQ(fx_aura_init(&aura_), 1);
        g_prims.clear();
    }
    void TearDown() override { fx_host_install(before_); }

    // The streak halves queued: textured quads with colours per vertex at bucket 0.
    static int32_t streak_prims() {
        int32_t n = 0;
        for (const Queued& q : g_prims) {
            const bool per_vertex = (q.tag & kPrimTextured) != 0 && (q.tag & kPrimPerVertexColour) != 0;
            n += per_vertex && q.bucket == 0 ? 1 : 0;
        }
        return n;
    }

    FxHost host_{};
    const FxHost* before_ = nullptr;
    EffectWorkHeader header_;
    FxAuraPart aura_;
};

TEST_F(FxAuraGather, StreaksSetOutOneAfterAnother) {
    // Streak c shows from the update after its (3c + 1)-th advance: update 3c + 2.
    for (int32_t update = 1; update <= 12; ++update) {
        g_prims.clear();
        fx_aura_update(&header_, &aura_);
        int32_t showing = 0;
        for (int32_t c = 0; c < kFxAuraStreaks; ++c) showing += 3 * c + 2 <= update ? 1 : 0;
        EXPECT_EQ(streak_prims(), 20 * showing) << "update " << update;
    }
}

TEST_F(FxAuraGather, TheFadeEndsThePartAndClearsTheHitOfItsTick) {
    aura_.phase = kEffectPhaseFadeLast;
    aura_.fade = 2 * 768;
    header_.hit = 1;
    fx_aura_update(&header_, &aura_);
    EXPECT_EQ(aura_.phase, kEffectPhaseFadeLast);
    EXPECT_EQ(header_.hit, 1);
    fx_aura_update(&header_, &aura_);
    EXPECT_EQ(aura_.phase, kEffectPhaseEnded);
    EXPECT_EQ(header_.hit, 0);
}

TEST_F(FxAuraGather, FollowsTheActorUntilItFades) {
    fx_aura_update(&header_, &aura_);
    header_.actor_point = {5.0f, 0.0f, -300.0f};
    aura_.phase = kEffectPhaseFadeLast;
    fx_aura_update(&header_, &aura_);
    EXPECT_FLOAT_EQ(aura_.aura_centre.x, 0.0f) << "frozen once fading";
}

TEST_F(FxAuraGather, ScheduleRaisesThePhaseAndLeavesAnEndedAura) {
    struct Case {
        int32_t frame, before, after;
    };
    const Case cases[] = {{24, 0, 0},        {25, 0, 1},      {80, 1, 0xFFFE},       {80, 0, 0xFFFE},
                          {99, 0xFFFE, 0xFFFE}, {100, 1, 0xFFFF}, {120, 0x10000, 0x10000}};
    for (const Case& c : cases) {
        aura_.phase = c.before;
        fx_aura_schedule(&aura_, c.frame);
        EXPECT_EQ(aura_.phase, c.after) << "frame " << c.frame << " from " << c.before;
    }
}

TEST(Z257GatheringAura, GlowStepsFromFrame25UntilItsFadeRunsOutOnFrame132) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 257));
    ASSERT_EQ(run.ticks.size(), 133u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        int32_t renders = 0;
        for (const std::string& l : run.ticks[t].lines) renders += l.rfind("render ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(renders, t >= 25 ? 1 : 0) << "frame " << t;
    }
}

TEST(FxAuraGatherSphere, TheSphereWhoseTextureGoesWhileItRunsIsQueuedWithoutIt) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
    };
    // Both refuse a missing texture at their start, so it goes only after it.
    const Case cases[] = {
        {257, {58}},
        {299, {58}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 1)) << "z" << c.module;
    }
}

}  // namespace
}  // namespace fx_aura_gather_test
