// The streak sprays: five bytes a streak, the climb as a fraction of the full
// rate (raised by a half under the flag), the spray's own turn, and the aim.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"

namespace {

struct RisingSprayWork {
    FxRisingSpray spray;
    uint8_t bytes[256];
};

class FxSprays : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        reset();
    }
    void reset() {
        w = RisingSprayWork{};
        FxRisingSpray& s = w.spray;
        s.life = s.full_life = 20;
        s.count = 2;
        s.tail_frames = 4;
        s.reach = 1.0f;
        s.v_scale = 2.0f;
        s.head_color = {255, 255, 255, 255};
        s.pos = {0.0f, 0.0f, -100.0f};
        fx_rising_spray_link(&s, w.bytes);
        // Streak 0: +x, no climb of its own; streak 1 (bytes 5 to 9): -x, the full climb.
        w.bytes[0] = 255;
        w.bytes[6] = 255;
        w.bytes[9] = 255;
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The noses (vertex 1 of each streak's first kite) after one tick.
    std::vector<Vec> noses() {
        state->prims.clear();
        fx_rising_sprays_tick(&w.spray, 1);
        std::vector<Vec> out;
        for (size_t i = 0; i < state->prims.size(); i += 2) {
            FxQuadTexColours q;
            std::memcpy(&q, state->prims[i].bytes, sizeof q);
            out.push_back({q.v[1].x, q.v[1].y, q.v[1].z});
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    RisingSprayWork w;
};

TEST_F(FxSprays, StreaksClimbByAFractionOfTheFullRate) {
    struct Case {
        uint8_t flags;
        float rot_z;
        Vec first, second;  // the noses at age 1
    };
    const Case cases[] = {
        {0, 0.0f, {1.0f, 0.0f, -100.0f}, {-1.0f, 2.0f, -100.0f}},
        // Under the flag a climb below half the rate is raised by a half.
        {kFxRisingSprayHalfUp, 0.0f, {1.0f, 1.0f, -100.0f}, {-1.0f, 2.0f, -100.0f}},
        // A quarter turn about z takes +x to +y and +y to -x.
        {0, kHalfPi, {0.0f, 1.0f, -100.0f}, {-2.0f, -1.0f, -100.0f}},
    };
    for (const Case& c : cases) {
        reset();
        w.spray.flags = c.flags;
        w.spray.rot = {0.0f, 0.0f, c.rot_z};
        const std::vector<Vec> n = noses();
        ASSERT_EQ(n.size(), 2u);
        EXPECT_NEAR(n[0].x, c.first.x, 1e-5f) << int{c.flags};
        EXPECT_NEAR(n[0].y, c.first.y, 1e-5f) << int{c.flags};
        EXPECT_NEAR(n[0].z, c.first.z, 1e-4f) << int{c.flags};
        EXPECT_NEAR(n[1].x, c.second.x, 1e-5f) << int{c.flags};
        EXPECT_NEAR(n[1].y, c.second.y, 1e-5f) << int{c.flags};
    }
}

TEST_F(FxSprays, TheAimTurnsUpOntoTheDirection) {
    struct Case {
        Vec d;
        float pitch, heading;
    };
    const Case cases[] = {{{1.0f, 0.0f, 0.0f}, kHalfPi, kHalfPi},
                          {{-1.0f, 0.0f, 0.0f}, kHalfPi, -kHalfPi},
                          {{0.0f, 0.0f, 0.0f}, kHalfPi, kHalfPi},
                          {{0.0f, -1.0f, 1.0f}, 2.3561945f, 0.0f}};
    for (const Case& c : cases) {
        const Vec a = fx_aim_up_axis(c.d);
        EXPECT_NEAR(a.x, c.pitch, 1e-6f) << c.d.x << " " << c.d.y << " " << c.d.z;
        EXPECT_NEAR(a.y, c.heading, 1e-6f);
        EXPECT_EQ(a.z, 0.0f);
    }
}

}  // namespace
