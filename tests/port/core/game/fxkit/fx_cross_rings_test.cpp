// The cross rings: each chord's band starts where the previous one ended, the
// last chord closes the seam at the first point, and the chords per quarter
// turn are capped at nine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_cross_rings.h"
#include "tests/support/fx_timeline_host.h"

namespace {

// Ticks a single ring and checks the geometry and alpha of the quads it queues. The fixture's
// tick() empties the host's record, advances the ring once and copies the prims out in queue
// order, four strips to a chord, so strip s of chord k is q[4 * k + s]. The tests lean on that
// order to compare neighbouring chords.
class FxCrossRings : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        r = FxCrossRing{};
        r.life = r.life_total = 20;
        r.segments = 1;
        r.radius = 10.0f;
        r.half_width = 1.0f;
        r.colour_edge = {255, 0, 0, 255};
        r.colour_centre = {255, 255, 255, 128};
        r.position = {0.0f, 0.0f, -100.0f};
        r.rotation = {0.3f, 0.2f, 0.0f};  // tilted so that every strip faces the camera a little
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadColours> tick() {
        state->prims.clear();
        fx_cross_ring_tick(&r, 1);
        std::vector<FxQuadColours> out;
        for (const auto& p : state->prims) {
            FxQuadColours q;
            std::memcpy(&q, p.bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxCrossRing r;
};

void expect_same(const FxQuadColours::Vertex& a, const FxQuadColours::Vertex& b, int chord) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << chord;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << chord;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << chord;
}

TEST_F(FxCrossRings, TheBandRunsOnFromChordToChordAndClosesItsSeam) {
    const auto q = tick();
    ASSERT_EQ(q.size(), 5u * 4u) << "five chords of four strips";
    for (int k = 1; k < 5; ++k) {
        for (int s = 0; s < 4; ++s) {
            // Vertices 0 and 1 run along a strip's edge, 3 and 2 along the centre line; the start
            // pair of one chord must match the end pair of the one before, or the band would show
            // a gap.
            expect_same(q[4 * k + s].v[0], q[4 * (k - 1) + s].v[1], k);  // edge
            expect_same(q[4 * k + s].v[3], q[4 * (k - 1) + s].v[2], k);  // centre line
        }
    }
    // Chord 4, the last, begins at index 16; its end pair has to land on chord 0's start pair.
    for (int s = 0; s < 4; ++s) {
        expect_same(q[16 + s].v[1], q[s].v[0], 5);
        expect_same(q[16 + s].v[2], q[s].v[3], 5);
    }
    EXPECT_EQ(r.radius, 10.0f);
}

TEST_F(FxCrossRings, SegmentsAreCappedAndTheBandFades) {
    const struct {
        int32_t segments;
        size_t quads;
    } cases[] = {{0, 0}, {-3, 0}, {9, 37 * 4}, {20, 37 * 4}};
    for (const auto& c : cases) {
        // Running SetUp again gives each case a fresh ring, since the previous tick aged it.
        SetUp();
        r.segments = c.segments;
        EXPECT_EQ(tick().size(), c.quads) << c.segments;
    }
    SetUp();
    r.life = 16;
    const auto q = tick();  // life 15
    // Alpha is the life left times a sixteenth of the colour's own, shifted first: 15 * 15 = 225
    // at the edge, 15 * 8 = 120 on the centre line.
    EXPECT_EQ(q[0].v[0].colour.a, 15 * (255 >> 4));
    EXPECT_EQ(q[0].v[2].colour.a, 15 * (128 >> 4));
}

}  // namespace
