// The bloom: a spark that lands exactly on a full run starts again at once, a
// glow waits for the next step; sparks take their homes in turn from the
// part's points; in the fade the part ends once every sprite has run out; its
// sprites are queued without a texture gone while z111 runs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_bloom.h"
#include "tests/support/fx_bench_texture_loss.h"
#include "tests/support/fx_timeline_host.h"

namespace {

constexpr FxBloomLook kLook = {
    .spark = {768, 0, 16, 12.0f, 3.0f, 6.0f, {128, 128, 128, 128}},
    .glow = {768, 0, 0, 12.0f, 3.0f, 3.0f, {64, 96, 128, 128}},
    .flicker = false,
    .cell_w = 128.0f,
    .cell_h = 32.0f,
    .cell_left = 64,
    .cell_top = 0,
    .cell_width = 32,
    .cell_height = 32,
    .spark_texture = 5,
    .glow_texture = 5,
};

class FxBloom : public testing::Test {
public:
    void SetUp() override {
        test_support::timeline_host_install();
        std::memset(&header, 0, sizeof header);
        MtxSetIdentity(header.view);
        part = std::make_unique<FxBloomPart>();
        ASSERT_TRUE(fx_bloom_start(&header, part.get(), kLook, 2));
        part->homes[0] = {1.0f, 0.0f, -50.0f};
        part->homes[1] = {-1.0f, 0.0f, -50.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }
    EffectWorkHeader header;
    std::unique_ptr<FxBloomPart> part;
};

TEST_F(FxBloom, ASparkRestartsOnAFullRunAndAGlowOnlyPastIt) {
    part->spark.counter[3] = 0x4000 - 768;
    part->glow.counter[3] = 0x4000 - 768;
    fx_bloom_update(&header, part.get());
    EXPECT_EQ(part->spark.counter[3], 0);
    EXPECT_EQ(part->spark.restarts[3], 1u);
    EXPECT_EQ(part->glow.counter[3], 0x4000);
    EXPECT_EQ(part->glow.restarts[3], 0u);
    fx_bloom_update(&header, part.get());
    EXPECT_EQ(part->glow.counter[3], 768);
    // Odd sparks start from the second point.
    EXPECT_FLOAT_EQ(part->spark.home[3].x, -1.0f);
}

TEST_F(FxBloom, TheFadeEndsThePartOnceEverySpriteHasRunOut) {
    for (int u = 0; u < 10; ++u) fx_bloom_update(&header, part.get());
    part->phase = kEffectPhaseFadeLast;
    int updates = 0;
    while (part->phase != kEffectPhaseEnded && updates < 100) {
        fx_bloom_update(&header, part.get());
        ++updates;
    }
    EXPECT_EQ(part->phase, kEffectPhaseEnded);
    // The longest run left is a full one at 768 a step, plus the update that counts the glows held at once.
    EXPECT_LE(updates, 23);
    EXPECT_GE(updates, 2);
}

// z111 refuses to start without either layer's texture, so they go only after
// the start, here from the first tick, while the bloom is at its fullest.
TEST(FxBloomTextureLoss, SparksAndGlowsAreQueuedWithoutATextureGoneWhileTheyRun) {
    constexpr int32_t kSparkTexture = 44, kGlowTexture = 20;
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindSpecial, 111),
                                                         {kSparkTexture, kGlowTexture}, 0));
}

}  // namespace
