// b016's impact: the squares of its strands, and the glows over every third of
// them, lie a quarter turn back from the turn their strand and point give them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kStrandTexture = 40;
constexpr int32_t kSquareBlend = 1, kGlowBlend = 2;

// The 16-bit turn of a square from its corners: corner 0 lies at
// (sin t, cos t) times the half-diagonal from the centre.
int32_t square_turn(const GfxQuadTex& q) {
    float cx = 0.0f, cy = 0.0f;
    for (const auto& c : q.corners) cx += c.x / 4.0f, cy += c.y / 4.0f;
    const double radians = std::atan2(q.corners[0].x - cx, q.corners[0].y - cy);
    return static_cast<int32_t>(std::lround(radians * 32768.0 / M_PI)) & 0xFFFF;
}

TEST(B016EmberStream, StrandSquaresAndTheirGlowsLieAQuarterTurnBack) {
    test_support::FxBenchOptions options;
    options.keep_prims = true;
    options.max_ticks = 70;
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 16), options);
    // The impact starts on frame 65; on frame 66, its second update, only strand
    // 0 lives: its glows are those of points 0, 3, 6 and 9, each queued right
    // after the point's own square.
    constexpr size_t kFrame = 66;
    ASSERT_GT(run.ticks.size(), kFrame);
    const std::vector<test_support::FxBenchPrim>& queued = run.ticks[kFrame].queued;
    struct Seen {
        int32_t square, glow;
    };
    std::vector<Seen> seen;
    auto as_quad = [](const test_support::FxBenchPrim& p, GfxQuadTex* q) {
        if (p.texture != kStrandTexture || p.bytes.size() != sizeof *q) return false;
        std::memcpy(q, p.bytes.data(), sizeof *q);
        return true;
    };
    for (size_t i = 1; i < queued.size(); ++i) {
        GfxQuadTex glow, square;
        if (!as_quad(queued[i], &glow) || glow.tex.blend != prim_blend_word(kGlowBlend)) continue;
        ASSERT_TRUE(as_quad(queued[i - 1], &square));
        EXPECT_EQ(square.tex.blend, prim_blend_word(kSquareBlend));
        seen.push_back({square_turn(square), square_turn(glow)});
    }
    ASSERT_EQ(seen.size(), 4u);
    constexpr int32_t kRoll = 128, kCounter = 1;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t point = 3 * i;
        const int32_t want = (kRoll * kCounter + 0x54232 + 0x6856 * point - 0x4000) & 0xFFFF;
        // Within a sine table step; a quarter turn off is 0x4000.
        for (const int32_t turn : {seen[i].square, seen[i].glow}) {
            const int32_t off = (turn - want + 0x18000) % 0x10000 - 0x8000;
            EXPECT_LE(std::abs(off), 0x40) << "point " << point << ": turn 0x" << std::hex << turn << ", wanted 0x"
                                           << want;
        }
    }
}

}  // namespace
