// The ray bursts: rays read from the random bytes with wrapping indices, their
// directions and growth, the centre's fade, a pair ticked as two bursts, and
// the tinted form's blends and fades, and arming a record again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"

namespace {

// Arms ray burst records by hand, ticks them and reads the geometry back from the primitives
// queued in the host. Each ray gives two triangles, so ray n starts at index 2n; vertices 0 and 1
// are its tip and vertex 2 is the centre. A tick lowers the life first and draws with the lowered
// value, which is the life the expected fades and lengths are worked out from. The plain, tinted
// and no-spin forms have their own tick calls, and the last two tests cover arming through a
// description and from a pool.
constexpr Vec kCentre = {5.0f, 2.0f, -100.0f};

struct Work {
    FxRayBurst bursts[2];
    uint8_t random[256];
};

class FxRayBursts : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        work = Work{};
        // A byte less its right neighbour is -37, or 219 where the sequence wraps past 255, so the
        // expected ray parts take just these two values over 255.
        for (int i = 0; i < 256; ++i) work.random[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // Starts from a blank record, so nothing is left of an earlier run in the same slot. The reset
    // also wipes whatever the link stored, so the link has to come after it.
    FxRayBurst& arm(int k, uint8_t life, uint8_t hold, uint8_t rays, uint8_t first, uint8_t flags = 0) {
        FxRayBurst& b = work.bursts[k];
        b = FxRayBurst{};
        b.life = life, b.life0 = life, b.hold = hold, b.rays = rays, b.first_byte = first, b.flags = flags;
        b.tip = {0xFF, 0xFF, 0xFF, 0xFF};
        b.centre = {0xFF, 0xC0, 0x80, 0xFF};
        b.reach = 1.0f;
        b.position = kCentre;
        fx_ray_burst_link(&b, work.random);
        return b;
    }
    // Clears the host's list first, so the result holds this tick's triangles alone. Records at
    // life 0 add none, which lets a test arm slot 1 and tick both.
    std::vector<FxTriColours> tick(int count = 1) {
        state->prims.clear();
        fx_ray_burst_tick(work.bursts, count);
        std::vector<FxTriColours> out;
        for (const auto& q : state->prims) {
            FxTriColours t;
            std::memcpy(&t, q.bytes, sizeof t);
            out.push_back(t);
        }
        return out;
    }
    // The tip of a ray's first triangle less the centre, for a zero half width.
    static Vec tip(const FxTriColours& t) { return {t.v[0].x - kCentre.x, t.v[0].y - kCentre.y, t.v[0].z - kCentre.z}; }
    // Wraps like the burst's own index, so b(256) is b(0).
    float b(int i) const { return work.random[i & 0xFF]; }

    test_support::TimelineHostState* state = nullptr;
    Work work;
};

TEST_F(FxRayBursts, RaysFollowTheirBytesWithWrappingIndices) {
    arm(0, 10, 0, 2, 254);
    const auto tris = tick();  // G = 1
    ASSERT_EQ(tris.size(), 4u);
    // A ray takes six bytes, as pairs for x, z and y in that order. From 254 the x pair is 254 and
    // 255, then z reads 0 and 1, and y reads 2 and 3.
    const Vec ray0 = {(b(254) - b(255)) / 255.0f, (b(2) - b(3)) / 255.0f, (b(0) - b(1)) / 255.0f};
    // Bytes 4 to 9 give (-37, -37, 219) / 255: the larger z shows that the second pair goes to z
    // and not to y.
    const Vec ray1 = {(b(4) - b(5)) / 255.0f, (b(8) - b(9)) / 255.0f, (b(6) - b(7)) / 255.0f};
    const Vec got0 = tip(tris[0]), got1 = tip(tris[2]);
    EXPECT_NEAR(got0.x, ray0.x, 1e-4f);
    EXPECT_NEAR(got0.y, ray0.y, 1e-4f);
    EXPECT_NEAR(got0.z, ray0.z, 1e-4f);
    EXPECT_NEAR(got1.x, ray1.x, 1e-4f);
    EXPECT_NEAR(got1.y, ray1.y, 1e-4f);
    EXPECT_NEAR(got1.z, ray1.z, 1e-4f);
    EXPECT_EQ(tris[0].v[2].x, kCentre.x);
    // arm() gave the tip an alpha of 0xFF, but the plain form draws it with 0.
    EXPECT_EQ(tris[0].v[0].colour.a, 0);
}

TEST_F(FxRayBursts, RaysGrowUntilTheHoldAndTheCentreFadesOverSixteenTicks) {
    arm(0, 20, 10, 1, 0);
    std::vector<float> lengths;
    std::vector<int> alphas;
    // One tick more than the life: the 20th still draws, at life 0, and the 21st gives nothing and
    // is skipped.
    for (int t = 0; t < 21; ++t) {
        const auto tris = tick();
        if (tris.empty()) continue;
        const Vec v = tip(tris[0]);
        lengths.push_back(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        alphas.push_back(tris[0].v[2].colour.a);
    }
    ASSERT_EQ(lengths.size(), 20u);
    for (int g = 1; g <= 10; ++g) EXPECT_NEAR(lengths[g - 1], lengths[0] * g, 1e-3f) << g;
    // The growth is the initial life less the larger of life and hold, so it stops at 20 - 10 = 10
    // steps and the last tick is as long as the tenth.
    EXPECT_NEAR(lengths[19], lengths[9], 1e-3f);
    EXPECT_EQ(alphas[3], 0xFF);    // life 16
    // Below life 16 the alpha is (255 >> 4) * life, so it drops from 255 straight to 225.
    EXPECT_EQ(alphas[4], 15 * 15);  // life 15
    EXPECT_EQ(alphas[19], 0);

    arm(1, 8, 8, 3, 0);  // hold at the initial life: the rays never grow
    // Slot 0 ran out in the loop above, so these triangles come from slot 1 alone. Its growth is 8
    // - 8 = 0, which puts the tips on the centre.
    for (const FxTriColours& t : tick(2)) EXPECT_EQ(t.v[0].x, t.v[2].x);
}

TEST_F(FxRayBursts, UpwardRaysStayAboveTheCentre) {
    arm(0, 5, 0, 40, 17, kFxRaysUpward);
    const auto tris = tick();
    ASSERT_EQ(tris.size(), 80u);
    for (const FxTriColours& t : tris) EXPECT_GE(t.v[0].y, kCentre.y - 1e-4f);
    // Ray 1 starts five bytes on.
    EXPECT_NEAR(tip(tris[2]).y, b(26) / 255.0f, 1e-4f);
}

TEST_F(FxRayBursts, APairTicksEachRecordAsABurstAlone) {
    arm(1, 6, 0, 4, 30);
    const auto second_alone = tick(2);
    EXPECT_EQ(second_alone.size(), 8u);
    arm(0, 6, 0, 4, 30);
    arm(1, 6, 0, 4, 30);
    const auto both = tick(2);
    ASSERT_EQ(both.size(), 16u);
    // The whole triangles are compared, header included, so the second burst must not depend on
    // the first in any way.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(std::memcmp(&both[i], &both[8 + i], sizeof(FxTriColours)), 0) << i;
    arm(1, 6, 0, 4, 30).delay = 1;
    // Slot 0 is still live from the tick before and gives these 8. A waiting record loses delay,
    // not life.
    EXPECT_EQ(tick(2).size(), 8u);  // the second waits out its delay
    EXPECT_EQ(work.bursts[1].life, 6);
}

struct TintCase {
    uint8_t life;  // at the tick, before its decrement
    uint8_t flags;
    int32_t blend;
    FxRgba tip, centre;
};

TEST_F(FxRayBursts, TheTintedFormSubtractsOrBlendsAndFadesItsOwnWay) {
    const FxRgba tip = {0x40, 0x80, 0xC0, 0xF0}, centre = {0x11, 0x22, 0x33, 0xA0};
    // Life 11 is drawn as 10, so a faded byte is 10/16 of itself: 0x40 gives 40 and 0xF0 gives
    // 150. Life 17 is drawn as 16, where the fade has not begun. The faded bytes are multiples of
    // 16, so rounding plays no part.
    const TintCase cases[] = {
        // Subtracting: over the last sixteen lives all four tip bytes fade, the centre stays whole.
        {11, 0, 2, {40, 80, 120, 150}, centre},
        {17, 0, 2, tip, centre},
        {11, kFxRaysNoFade, 2, tip, centre},
        // Blending: the two alphas fade.
        {11, kFxRaysAlphaBlend, 0, {0x40, 0x80, 0xC0, 150}, {0x11, 0x22, 0x33, 100}},
        {1, kFxRaysAlphaBlend, 0, {0x40, 0x80, 0xC0, 0}, {0x11, 0x22, 0x33, 0}},
    };
    for (const TintCase& c : cases) {
        FxRayBurst& b = arm(0, c.life, 0, 1, 0, c.flags);
        // Set after arm(), which writes its own colours.
        b.tip = tip, b.centre = centre;
        state->prims.clear();
        fx_ray_burst_tint_tick(work.bursts, 1);
        ASSERT_EQ(state->prims.size(), 2u) << int(c.life);
        FxTriColours t;
        std::memcpy(&t, state->prims[0].bytes, sizeof t);
        // The expected blend word is built with the same helper on a blank triangle, so the test
        // names a blend mode and not its encoding.
        FxTriColours expected_blend{};
        expected_blend.head.tag = kFxTriColoursTag;
        prim_set_blend(&expected_blend, c.blend);
        EXPECT_EQ(t.blend, expected_blend.blend) << int(c.flags);
        for (int v = 0; v < 2; ++v) EXPECT_EQ(std::memcmp(&t.v[v].colour, &c.tip, 4), 0) << int(c.life) << " " << int(c.flags);
        EXPECT_EQ(std::memcmp(&t.v[2].colour, &c.centre, 4), 0) << int(c.life) << " " << int(c.flags);
    }
}

TEST_F(FxRayBursts, ANoSpinBurstScalesItsLevelPartsAndLeavesItsTurn) {
    struct NoSpinWork {
        FxRayBurstNoSpin bursts[2];
        uint8_t random[256];
    } ns{};
    std::memcpy(ns.random, work.random, sizeof ns.random);
    for (int k = 0; k < 2; ++k) {
        FxRayBurstNoSpin& b = ns.bursts[k];
        b.life = b.life0 = 10;
        b.rays = 1;
        b.first_byte = 40;
        b.reach = 1.0f;
        b.xz_scale = k == 0 ? 0.0f : 2.0f;  // 0 counts as 1
        b.position = kCentre;
        b.rotation = {0.1f, 0.0f, 0.0f};
        fx_ray_burst_nospin_link(&b, ns.random);
    }
    fx_ray_burst_nospin_tick(ns.bursts, 2);
    ASSERT_EQ(state->prims.size(), 4u);
    FxTriColours plain, wide;
    std::memcpy(&plain, state->prims[0].bytes, sizeof plain);
    // One ray a burst makes two triangles, so index 2 is the first of the second burst.
    std::memcpy(&wide, state->prims[2].bytes, sizeof wide);
    // Turned by the same 0.1 about x: the tips' x parts double, the rest follows the turn.
    EXPECT_NEAR(tip(wide).x, 2.0f * tip(plain).x, 1e-4f);
    // The no-spin tick leaves the rotation exactly as it was set.
    EXPECT_EQ(ns.bursts[1].rotation.x, 0.1f);
    EXPECT_EQ(wide.v[0].colour.a, 0);
}

TEST_F(FxRayBursts, ArmingAgainClearsTheLastRunButKeepsTheTurnAndSpinWhenAsked) {
    struct Case {
        bool keep_turn, keep_spin;
    };
    // The middle case shows that the two flags work apart: the turn stays at 0.3 while the spin is
    // replaced by 0.01.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "keep_turn " << c.keep_turn << " keep_spin " << c.keep_spin);
        FxRayBurst& b = work.bursts[0];
        b = FxRayBurst{};
        b.hold = 9;
        b.rise = 4.0f;
        b.rotation = {0.1f, 0.2f, 0.3f};
        b.spin = {0.0f, 0.05f, 0.0f};
        fx_ray_burst_arm(&b,
                         {.life = 12,
                          .delay = 3,
                          .tip = {0xFF, 0, 0, 0},
                          .centre = {0xFF, 0xFF, 0xFF, 0xFF},
                          .rays = 8,
                          .reach = 2.0f,
                          .half_width = 0.5f,
                          .spin = {0.0f, 0.01f, 0.0f},
                          .keep_turn = c.keep_turn,
                          .keep_spin = c.keep_spin},
                         work.random, kCentre);
        EXPECT_EQ(b.life0, 12);
        EXPECT_EQ(b.delay, 3);
        // The description names neither hold nor rise, so the 9 and the 4 of the last run must go
        // back to 0.
        EXPECT_EQ(b.hold, 0);
        EXPECT_EQ(b.rise, 0.0f);
        EXPECT_EQ(b.rotation.z, c.keep_turn ? 0.3f : 0.0f);
        EXPECT_EQ(b.spin.y, c.keep_spin ? 0.05f : 0.01f);
    }
}

TEST_F(FxRayBursts, PoolArmingHandsBackTheRecordItTookOrNoneWhenAllAreBusy) {
    const FxRayBurstArm star = {.life = 5, .tip = {}, .centre = {}, .rays = 4, .reach = 1.0f, .half_width = 0.1f};
    // A life other than 0 marks the record as busy, so the pool has to pass over slot 0.
    work.bursts[0].life = 7;
    EXPECT_EQ(fx_ray_burst_pool_arm(work.bursts, 2, star, work.random, kCentre), &work.bursts[1]);
    EXPECT_EQ(work.bursts[1].life, 5);
    // The call above took the last free record; a full pool returns null and leaves the running
    // bursts alone.
    EXPECT_EQ(fx_ray_burst_pool_arm(work.bursts, 2, star, work.random, kCentre), nullptr);
    EXPECT_EQ(work.bursts[0].life, 7);
}

}  // namespace
