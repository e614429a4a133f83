// The head burst: while charging a spark whose life runs out is born again at
// the actor and flies in again, once the charge ends it stops; unborn sparks
// follow the actor; only the impact sets the hit flag; a restart keeps the
// places but sets the lives anew, and queues the pieces whose texture is gone
// by then without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_head_burst.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/fx_bench_texture_loss.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace fx_head_burst_test {
namespace {

const int kFakeTexture = 0;

uint32_t take(int32_t) { return 7; }
const void* from_handle(uint32_t) { return &kFakeTexture; }
void add(const void*, int32_t) {}
void efb_copy(int32_t, int32_t) {}

constexpr FxHeadBurstSizes kSizes = {64.0f, 84.0f, 80.0f, 16.0f, 30.0f, 20.0f, 96.0f, 8.0f, 1.0f, 0.5f, 1.0f,
                                     160.0f, 0.6f, 2.0f};
// Spark 0's life: fourteen steps of 1152 take it past the wrap at 15232.
constexpr int32_t kSparkLifeUpdates = 14;

class FxHeadBurstTest : public testing::Test {
protected:
    void SetUp() override {
        host_.texture_take = take;
        host_.texture_from_handle = from_handle;
        host_.prim_add = add;
        host_.efb_copy = efb_copy;
        before_ = fx_host_installed();
        fx_host_install(&host_);
        reset();
    }
    void TearDown() override { fx_host_install(before_); }

    // A fresh burst before the actor and the head.
    void reset() {
        std::memset(&header_, 0, sizeof header_);
        std::memset(&burst_, 0, sizeof burst_);
        MtxSetIdentity(header_.view);
        header_.actor_point = {0.0f, 0.0f, -300.0f};
        header_.target_point0 = {50.0f, 0.0f, -400.0f};
        ASSERT_EQ(fx_head_burst_init(&burst_, kSizes), 1);
    }

    void run(int32_t updates) {
        for (int32_t u = 0; u < updates; ++u) {
            header_.hit = 0;
            fx_head_burst_update(&header_, &burst_, kSizes);
        }
    }

    FxHost host_{};
    const FxHost* before_ = nullptr;
    EffectWorkHeader header_;
    FxHeadBurst burst_;
};

TEST_F(FxHeadBurstTest, ASparkIsBornAgainWhileChargingAndStopsOnceTheChargeEnds) {
    run(kSparkLifeUpdates);
    EXPECT_EQ(burst_.spark_progress[0], 14 * 1152);
    header_.actor_point = {10.0f, 20.0f, -300.0f};
    run(1);
    EXPECT_EQ(burst_.spark_progress[0], 14 * 1152 - 15232);
    EXPECT_EQ(burst_.spark_pos[0].y, 20.0f);

    reset();
    burst_.phase = kFxBurstChargeEnding;
    run(kSparkLifeUpdates + 1);
    EXPECT_EQ(burst_.spark_progress[0], 0x4000);
    EXPECT_EQ(header_.hit, 0);
}

TEST_F(FxHeadBurstTest, UnbornSparksFollowTheActorAndOnlyTheImpactHits) {
    run(1);
    header_.actor_point = {-40.0f, 5.0f, -250.0f};
    run(1);
    EXPECT_LT(burst_.spark_progress[kFxBurstSparks - 1], 0);
    EXPECT_EQ(burst_.spark_pos[kFxBurstSparks - 1].x, -40.0f);
    EXPECT_EQ(header_.hit, 0);

    burst_.phase = kFxBurstImpact;
    run(1);
    EXPECT_EQ(header_.hit, 1);
    // From the impact on every piece is born at the head.
    EXPECT_EQ(burst_.ring_centre[kFxBurstRings - 1].x, 50.0f);

    burst_.phase = kFxBurstRunningOut;
    run(1);
    EXPECT_EQ(header_.hit, 0);
}

TEST_F(FxHeadBurstTest, ARestartSetsTheLivesAnewAndKeepsThePlaces) {
    run(5);
    const Vec kept = burst_.spark_pos[3];
    burst_.streamer_wraps[2] = 4;
    ASSERT_EQ(fx_head_burst_init(&burst_, kSizes), 1);
    EXPECT_EQ(burst_.spark_progress[3], -(0x4000 * 3 / kFxBurstSparks));
    EXPECT_EQ(burst_.streamer_wraps[2], 0);
    EXPECT_EQ(burst_.count, 0);
    EXPECT_EQ(burst_.spark_pos[3].x, kept.x);
}

// The restart at the impact (frame 148) takes the burst's textures again and
// does not check them: one gone by then leaves its sparks, motes or streamers
// without a texture, and they are queued all the same, as many a tick as with
// it.
TEST(FxHeadBurstRestart, PiecesWhoseTextureIsGoneAreQueuedWithoutIt) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
        int32_t from_tick;
    };
    const Case cases[] = {
        {164, {45, 40, 36}, 140},
        {182, {45, 40, 36}, 140},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "z" << c.module;
    }
}

}  // namespace
}  // namespace fx_head_burst_test
