// Sprite sets of the special attacks: only live timers draw, each sprite turns
// by the set's rule, a tiled set cycles its tiles and is queued nearer by the
// sprite's size. A set whose texture is missing is queued without it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"
#include "tests/support/fx_timeline_host.h"

namespace {

constexpr int32_t kCount = 6;

class FxSpriteSets : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        std::memset(&header, 0, sizeof header);
        MtxSetIdentity(header.view);
        for (int32_t i = 0; i < kCount; ++i) {
            positions[i] = {static_cast<float>(i), 0.0f, -10.0f};
            sizes[i] = 1.0f;
            alphas[i] = static_cast<uint8_t>(10 * i);
            timers[i] = 0x100;
        }
        set = {test_support::kTimelineHostTexture, {1, 2, 3}, 0, kCount, timers, positions, sizes, alphas, nullptr};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<GfxQuadTex> drawn() {
        state->prims.clear();
        fx_sprite_set_draw(&header, set);
        std::vector<GfxQuadTex> out;
        for (const auto& p : state->prims) {
            GfxQuadTex q;
            std::memcpy(&q, p.bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    EffectWorkHeader header;
    Vec positions[kCount];
    float sizes[kCount];
    uint8_t alphas[kCount];
    int32_t timers[kCount];
    FxSpriteSet set;
};

TEST_F(FxSpriteSets, OnlyLiveTimersDraw) {
    const int32_t cases[kCount] = {0, 1, 0x3FFF, 0x4000, -5, 0x2000};
    std::memcpy(timers, cases, sizeof cases);
    const std::vector<GfxQuadTex> q = drawn();
    ASSERT_EQ(q.size(), 3u);
    // Sprites 1, 2 and 5, each with its own alpha over the set's colour.
    const uint32_t alpha_of_5 = q[2].colour >> 24;
    EXPECT_EQ(alpha_of_5, 50u);
    EXPECT_EQ(q[0].colour & 0xFFFFFFu, 0x030201u);
}

TEST_F(FxSpriteSets, ASetWhoseTextureIsMissingIsQueuedUntextured) {
    timers[0] = 0;
    set.texture = 0;
    const std::vector<GfxQuadTex> q = drawn();
    ASSERT_EQ(q.size(), static_cast<size_t>(kCount - 1));
    for (const GfxQuadTex& p : q) EXPECT_EQ(p.head.tag & kPrimBound, 0u);
    EXPECT_EQ(q[0].colour >> 24, 10u);
}

TEST_F(FxSpriteSets, EachSpriteTurnsByItsIndexAndTiledSetsCycleTheirTiles) {
    EXPECT_EQ(fx_sprite_set_turn(0, 3), -0x2000 + 3 * 0x20A0 - 0x18F0);
    EXPECT_EQ(fx_sprite_set_turn(0x100, 1), 0x100 - 0x2000 + 0x20A0);
    const int16_t u[4] = {0, 32, 64, 96}, v[4] = {0, 0, 0, 32}, w[4] = {32, 32, 32, 32}, h[4] = {32, 32, 32, 32};
    const FxSpriteTiles tiles = {4, 128.0f, 64.0f, u, v, w, h};
    set.tiles = &tiles;
    const std::vector<GfxQuadTex> q = drawn();
    ASSERT_EQ(q.size(), static_cast<size_t>(kCount));
    const float lefts[kCount] = {0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.25f};
    for (int32_t i = 0; i < kCount; ++i) {
        EXPECT_FLOAT_EQ(q[i].corners[0].s, lefts[i]) << i;
        EXPECT_FLOAT_EQ(q[i].corners[2].s, lefts[i] + 0.25f) << i;
    }
    EXPECT_FLOAT_EQ(q[3].corners[0].t, 0.5f);
    // Queued by the depth less the size: one unit nearer than the whole-texture set.
    const int32_t tiled_bucket = state->prims[0].bucket;
    set.tiles = nullptr;
    drawn();
    const int32_t whole_bucket = state->prims[0].bucket;
    EXPECT_EQ(whole_bucket - tiled_bucket, 4);
    // A tiled set may be queued by its depth alone.
    set.tiles = &tiles;
    set.tiles_by_depth = true;
    drawn();
    EXPECT_EQ(state->prims[0].bucket, whole_bucket);
}

}  // namespace
