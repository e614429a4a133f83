// The animated glints: the cell of each tick, the fade of the last ticks with
// and without blinking, and the ground's bounce.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_anim_sprites.h"
#include "tests/support/fx_timeline_host.h"

namespace {

// Drives one sprite at a time through fx_anim_sprites_tick on the fake timeline host and judges it
// by the single quad that tick queues and by the sprite's own fields. The fixture's tick empties
// the recorded prims first, so each reading belongs to its own tick.
FxAnimSprite glint_sprite(uint8_t life, uint8_t flags = 0) {
    FxAnimSprite s{};
    s.life = s.life_total = life;
    s.flags = flags;
    s.colour = {128, 128, 128, 0x80};
    s.size = 1.0f;
    s.position = {0.0f, 5.0f, -50.0f};
    return s;
}

struct DrawnSprite {
    float u0;
    int alpha;
};

class FxAnimSprites : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }
    DrawnSprite tick(FxAnimSprite* s) {
        state->prims.clear();
        fx_anim_sprites_tick(s, 1);
        EXPECT_EQ(state->prims.size(), 1u);
        GfxQuadTex q;
        std::memcpy(&q, state->prims[0].bytes, sizeof q);
        FxRgba c;
        std::memcpy(&c, &q.colour, sizeof c);
        return {q.corners[0].s, c.a};
    }
    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxAnimSprites, EachTickShowsTheNextCellAndTheLastThreeFade) {
    struct Case {
        uint8_t flags;
        std::vector<int> alphas;
    };
    // Life drops before the draw, so six ticks show lives 5 to 0. Plain alpha is 32 per life left,
    // capped at 128: life 3 gives 96. Blinking puts 64 on every odd life instead.
    for (const Case& c : {Case{0, {128, 128, 96, 64, 32, 0}}, Case{kFxAnimBlink, {64, 128, 64, 64, 64, 0}}}) {
        FxAnimSprite s = glint_sprite(6, c.flags);
        std::vector<float> cells;
        std::vector<int> alphas;
        for (int t = 0; t < 6; ++t) {
            const DrawnSprite d = tick(&s);
            cells.push_back(d.u0);
            alphas.push_back(d.alpha);
        }
        // The cell follows the ticks elapsed, modulo 4: the first tick shows 0.25, the fourth
        // wraps to 0.
        EXPECT_EQ(cells, (std::vector<float>{0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f}));
        EXPECT_EQ(alphas, c.alphas) << int(c.flags);
    }
}

TEST_F(FxAnimSprites, AGlintBouncesOffTheGroundOrEndsThere) {
    FxAnimSprite s = glint_sprite(10, kFxAnimBounce);
    s.position.y = 0.5f;
    s.velocity.y = -1.0f;
    tick(&s);
    // The step would reach -0.5, so y is held at 0 and the speed comes back reversed at 0.7 of its
    // size.
    EXPECT_EQ(s.position.y, 0.0f);
    EXPECT_FLOAT_EQ(s.velocity.y, 0.7f);

    FxAnimSprite k = glint_sprite(10, kFxAnimDieOnGround);
    k.position.y = 0.5f;
    k.velocity.y = -1.0f;
    // The ending tick still queues its quad, at alpha 0.
    EXPECT_EQ(tick(&k).alpha, 0);
    EXPECT_EQ(k.life, 0);
}

}  // namespace
