// The stream part's dip: a negative one takes the actor's height when the
// stream runs, and the stream's phase 2 moves on to 3 with it.
#include <gtest/gtest.h>

#include <cstring>

#include "port/core/src/game/fxkit/fx_stream_impact.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxStreamPartDip : public testing::Test {
protected:
    void SetUp() override { test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }
};

TEST_F(FxStreamPartDip, ANegativeDipTakesTheActorsHeightUpToPhaseTwo) {
    struct Case {
        int32_t phase;
        float dip;
        int32_t phase_after;
        float dip_after;
    };
    const Case cases[] = {
        {0, -1.0f, 0, 7.5f},  {1, -3.0f, 1, 7.5f},   {2, -1.0f, 3, 7.5f},
        {2, 10.0f, 2, 10.0f}, {3, -1.0f, 3, -1.0f},  {4, -1.0f, 4, -1.0f},
    };
    for (const Case& c : cases) {
        EffectWorkHeader h;
        std::memset(&h, 0, sizeof h);
        h.actor_point = {1.0f, 7.5f, -100.0f};
        h.target_point0 = {1.0f, 7.5f, -140.0f};
        FxStreamPart s;
        std::memset(&s, 0, sizeof s);
        s.phase = c.phase;
        s.arc = c.dip;
        fx_stream_tick(&h, &s);
        EXPECT_EQ(s.phase, c.phase_after) << c.phase << " " << c.dip;
        EXPECT_EQ(s.arc, c.dip_after) << c.phase << " " << c.dip;
    }
}

}  // namespace
