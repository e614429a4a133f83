// The sprite pool: waiting, ageing and the fade, the ground's bounce and death,
// blinking, the image's quarter turns and texture cells, and sprites behind the camera.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "tests/support/fx_timeline_host.h"

namespace {

// Ticks small pools of sprites and checks both the quads they queue and the state left in the
// records. This helper builds a live record at (0, 5, -100), and the fixture's tick clears the
// host's list first, so its result holds one tick's quads alone. Life, delay and motion carry over
// between ticks, so the order of calls within a test matters.
FxSprite sprite(uint8_t life, uint8_t flags = 0) {
    FxSprite s{};
    s.life = life;
    s.life0 = life;
    s.flags = flags;
    s.texture = test_support::kTimelineHostTexture;
    s.colour = {0x10, 0x20, 0x30, 0xFF};
    s.blend = 1;
    s.size = 2.0f;
    s.position = {0.0f, 5.0f, -100.0f};
    return s;
}

class FxSpritePool : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    // One tick over the pool; the prims it queued.
    std::vector<GfxQuadTex> tick(FxSprite* pool, int32_t count) {
        state->prims.clear();
        fx_sprite_pool_tick(pool, count);
        std::vector<GfxQuadTex> out;
        for (const auto& q : state->prims) {
            GfxQuadTex prim;
            std::memcpy(&prim, q.bytes, sizeof prim);
            out.push_back(prim);
        }
        return out;
    }
    static uint8_t alpha(const GfxQuadTex& q) { return static_cast<uint8_t>(q.colour >> 24); }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxSpritePool, ASpriteWaitsThenShinesFullThenFadesOverItsLastSixteenTicks) {
    FxSprite pool[1] = {sprite(20)};
    // The delay runs out before any life is spent: two ticks draw nothing, and the third shows
    // life 19.
    pool[0].delay = 2;
    EXPECT_TRUE(tick(pool, 1).empty());
    EXPECT_TRUE(tick(pool, 1).empty());
    std::vector<uint8_t> alphas;
    for (int t = 0; t < 21; ++t) {
        const auto prims = tick(pool, 1);
        if (!prims.empty()) alphas.push_back(alpha(prims[0]));
    }
    ASSERT_EQ(alphas.size(), 20u);  // lives 19 down to 0, the last drawn fully faded
    for (int i = 0; i < 4; ++i) EXPECT_EQ(alphas[i], 0xFF) << i;
    // Below life 16 alpha is life times 15, so 15 gives 225 and 1 gives 15.
    EXPECT_EQ(alphas[4], 0xE1);  // life 15
    EXPECT_EQ(alphas[18], 0x0F);  // life 1
    EXPECT_EQ(alphas[19], 0x00);
    EXPECT_EQ(pool[0].life, 0);
}

TEST_F(FxSpritePool, ASpriteOfOneLifeIsDrawnOnceFadedUnlessItMayNotFade) {
    for (uint8_t flags : {uint8_t{0}, kFxSpriteNoFade}) {
        FxSprite pool[1] = {sprite(1, flags)};
        const auto prims = tick(pool, 1);
        ASSERT_EQ(prims.size(), 1u);
        // Life is taken off before drawing, so the only picture is at life 0, where the fade gives
        // alpha 0.
        EXPECT_EQ(alpha(prims[0]), flags ? 0xFF : 0x00);
        EXPECT_TRUE(tick(pool, 1).empty());
    }
}

TEST_F(FxSpritePool, TheGroundBouncesOrEndsAFallingSprite) {
    FxSprite pool[3] = {sprite(30, kFxSpriteBounce), sprite(30, kFxSpriteDieOnGround), sprite(30)};
    for (FxSprite& s : pool) {
        s.position.y = 0.2f;
        s.velocity = {1.0f, -0.4f, 0.0f};
        s.gravity = -0.1f;
    }
    EXPECT_EQ(tick(pool, 3).size(), 3u);
    EXPECT_EQ(pool[0].position.y, 0.0f);
    // Gravity takes the fall from -0.4 to -0.5, which carries the height of 0.2 below the ground;
    // the bounce reverses that speed and keeps seven tenths of it.
    EXPECT_FLOAT_EQ(pool[0].velocity.y, 0.35f);
    EXPECT_EQ(pool[1].life, 0);  // drawn once more at the ground, then free
    EXPECT_EQ(pool[2].velocity.y, -0.5f);  // slides on
    EXPECT_EQ(pool[2].position.x, 1.0f);
    EXPECT_EQ(tick(pool, 3).size(), 2u);
}

TEST_F(FxSpritePool, ABlinkingSpriteShowsHalfItsAlphaOnOddLives) {
    FxSprite pool[1] = {sprite(10, kFxSpriteBlink)};
    // The blink halves the sprite's own 0xFF, not the faded value, which would give 67.
    EXPECT_EQ(alpha(tick(pool, 1)[0]), 0x7F);  // life 9, where the fade would give 0x87
    EXPECT_EQ(alpha(tick(pool, 1)[0]), 0x78);  // life 8 fades
}

TEST_F(FxSpritePool, QuarterTurnsMoveThePositionsAndKeepTheCoordinates) {
    FxSprite pool[4] = {sprite(5), sprite(5, 1 << kFxSpriteTurnShift), sprite(5, 2 << kFxSpriteTurnShift),
                        sprite(5, 3 << kFxSpriteTurnShift)};
    const auto prims = tick(pool, 4);
    ASSERT_EQ(prims.size(), 4u);
    const GfxQuadTex& plain = prims[0];
    EXPECT_EQ(plain.corners[0].x, -2.0f);
    EXPECT_EQ(plain.corners[0].y, 7.0f);
    EXPECT_EQ(prims[0].corners[0].z, -100.0f);
    for (int q = 1; q < 4; ++q)
        for (int i = 0; i < 4; ++i) {
            // Corner i of a sprite turned q times stands where the plain one has corner i - q.
            // Adding 4 keeps the remainder from going negative: q = 1, i = 0 gives 3.
            const int from = (i - q + 4) % 4;
            EXPECT_EQ(prims[q].corners[i].x, plain.corners[from].x) << q << " " << i;
            EXPECT_EQ(prims[q].corners[i].y, plain.corners[from].y) << q << " " << i;
            EXPECT_EQ(prims[q].corners[i].s, plain.corners[i].s);
        }
    // Depth 100 lands in bucket 400, four buckets to a unit; the size of 2 does not bring it
    // nearer.
    EXPECT_EQ(state->prims[0].bucket, 400);
}

TEST_F(FxSpritePool, CellsAndTheMirroredTextureChooseTheCoordinates) {
    struct Case {
        uint8_t cell;
        uint8_t flags;
        float u0, u1, v0, v1;
    };
    // Cell 0 is the whole texture, or 0 to 2 when mirrored. Cells 1 to 8 are an eighth wide and a
    // quarter high, four to a row, so cell 8 ends the second row. Cells from 9 on are a quarter
    // wide and half high, with 14 at the lower right. A nonzero cell ignores the mirror.
    const Case cases[] = {{0, 0, 0, 1, 0, 1},          {1, 0, 0, 0.125f, 0, 0.25f}, {8, 0, 0.375f, 0.5f, 0.25f, 0.5f},
                          {9, 0, 0.5f, 0.75f, 0, 0.5f}, {14, 0, 0.75f, 1, 0.5f, 1},  {0, kFxSpriteMirror, 0, 2, 0, 2},
                          {11, kFxSpriteMirror, 0, 0.25f, 0.5f, 1}};
    for (const Case& c : cases) {
        FxSprite pool[1] = {sprite(5, c.flags)};
        pool[0].cell = c.cell;
        const GfxQuadTex q = tick(pool, 1).at(0);
        const float u[4] = {c.u0, c.u1, c.u1, c.u0}, v[4] = {c.v0, c.v0, c.v1, c.v1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q.corners[i].s, u[i]) << int(c.cell) << " " << i;
            EXPECT_EQ(q.corners[i].t, v[i]) << int(c.cell) << " " << i;
        }
        EXPECT_NE(q.head.tag & kPrimBound, 0u);
    }
}

TEST_F(FxSpritePool, ASpriteBehindTheCameraOrWithoutTextureStillMoves) {
    FxSprite pool[2] = {sprite(5), sprite(5)};
    pool[0].position.z = 10.0f;
    pool[0].velocity.z = -1.0f;
    pool[1].texture = 0;
    const auto prims = tick(pool, 2);
    // The single quad belongs to pool[1]. The first sprite has moved but is still at z = 9, behind
    // a camera that looks along -z, so it queues nothing.
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(pool[0].position.z, 9.0f);
    EXPECT_EQ(prims[0].head.tag & kPrimBound, 0u);  // queued untextured
}

}  // namespace
