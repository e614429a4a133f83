// Ring bands of the special attacks: each piece joins points k and k + 1 of
// the inner ring to the same points of the outer one, in the two rings'
// colours, at the centre's depth, in the bucket the bias gives.
#include <gtest/gtest.h>

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_ring_band.h"
#include "tests/support/fx_timeline_host.h"

namespace {

TEST(FxRingBand, JoinsTheRingsPointByPointInTheirColours) {
    test_support::TimelineHostState& state = test_support::timeline_host_install();
    EffectWorkHeader header;
    std::memset(&header, 0, sizeof header);
    MtxSetIdentity(header.view);
    // Three pieces: ring 1 mirrored (a negative radius) still joins point k to point k.
    const float x0[4] = {0, 1, 2, 3}, y0[4] = {10, 11, 12, 13}, x1[4] = {-5, -6, -7, -8}, y1[4] = {20, 21, 22, 23};
    const FxRgba first = {1, 2, 3, 0}, second = {4, 5, 6, 0x80};
    for (const float bias : {0.0f, 0.25f}) {
        state.prims.clear();
        fx_ring_band_draw(&header, {{100.0f, 200.0f, -10.0f}, 3, {x0, x1}, {y0, y1}, first, second, bias});
        ASSERT_EQ(state.prims.size(), 3u);
        FxQuadColours q;
        std::memcpy(&q, state.prims[2].bytes, sizeof q);
        EXPECT_FLOAT_EQ(q.v[0].x, 102.0f);
        EXPECT_FLOAT_EQ(q.v[1].y, 213.0f);
        EXPECT_FLOAT_EQ(q.v[2].x, 92.0f);
        EXPECT_FLOAT_EQ(q.v[3].y, 222.0f);
        for (const auto& v : q.v) EXPECT_FLOAT_EQ(v.z, -10.0f);
        EXPECT_EQ(std::memcmp(&q.v[1].colour, &first, 4), 0);
        EXPECT_EQ(std::memcmp(&q.v[2].colour, &second, 4), 0);
        // Depth 10: bucket 40, or 39 one step nearer.
        EXPECT_EQ(state.prims[0].bucket, bias == 0.0f ? 40 : 39);
    }
    test_support::timeline_host_remove();
}

}  // namespace
