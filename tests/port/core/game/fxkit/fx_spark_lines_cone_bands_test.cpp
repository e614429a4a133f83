// The line sparks: one run under the first record's line width, reset after;
// the floor, the bounce and the gravity; the three points from ahead to behind.
// The cone bands: the radius envelope, the quads per quarter and their cap, the
// doubled quads, the scrolling texture, and quads queued behind the camera too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/fxkit/fx_cone_bands.h"
#include "port/core/src/game/fxkit/fx_spark_lines.h"
#include "tests/support/fx_timeline_host.h"

namespace {

struct Vertex {
    float x, y, z;
};

// Vertex k of a queued prim whose vertices are colour, u, v, x, y, z after the head
// (camera space: the host's view is the identity).
Vertex vertex(const test_support::TimelineQueued& q, int k) {
    constexpr size_t kHead = sizeof(GfxPrim), kStride = 24, kPosition = 12;
    Vertex v;
    std::memcpy(&v, q.bytes + kHead + kStride * k + kPosition, sizeof v);
    return v;
}
float tex_v(const test_support::TimelineQueued& q, int k) {
    float v;
    std::memcpy(&v, q.bytes + sizeof(GfxPrim) + 24 * k + 8, sizeof v);
    return v;
}

class FxSparkLines : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }
    FxSparkLine spark(uint8_t flags, float y, float vy) {
        FxSparkLine s{};
        s.life = s.life0 = 10;
        s.flags = flags;
        s.line_width = 20;
        s.gravity = 10;
        s.position = {1.0f, y, -100.0f};
        s.velocity = {0.5f, vy, 0.0f};
        return s;
    }
    test_support::TimelineHostState* state = nullptr;
    FxSparkLine sparks[3] = {};
};

TEST_F(FxSparkLines, OneRunUnderTheFirstRecordsWidth) {
    fx_spark_lines_tick(sparks, 3);
    EXPECT_EQ(state->lines, (std::vector<std::string>{"run", "width 0 5", "width -1 -1", "link 0"}))
        << "a free first record still gives the width";
    state->lines.clear();
    sparks[1] = spark(0, 5.0f, 0.0f);
    sparks[1].line_width = 20;
    sparks[2] = spark(0, 5.0f, 0.0f);
    sparks[0].line_width = 7;
    sparks[2].delay = 1;
    fx_spark_lines_tick(sparks, 3);
    EXPECT_EQ(state->lines, (std::vector<std::string>{"run", "width 7 5", "width -1 -1", "link 0"}));
    ASSERT_EQ(state->prims.size(), 1u) << "the delaying record waits";
    EXPECT_TRUE(state->prims[0].in_run);
    EXPECT_EQ(sparks[2].delay, 0);
    EXPECT_EQ(sparks[2].life, 10);
    EXPECT_EQ(sparks[1].life, 9);
}

TEST_F(FxSparkLines, FallsBouncesAndDrawsFromAheadToBehind) {
    struct Case {
        uint8_t flags;
        float y, vy;
        float want_y, want_vy;
    };
    // Gravity 10 takes 0.1 off the vertical speed before the move.
    const Case cases[] = {
        {0, 5.0f, 1.0f, 5.9f, 0.9f},
        {0, 0.5f, -0.9f, 0.0f, -1.0f},
        {kFxSparkBounce, 0.5f, -0.9f, 0.0f, 0.7f},
        {kFxSparkNoFloor | kFxSparkBounce, 0.5f, -0.9f, -0.5f, -1.0f},
    };
    for (const Case& c : cases) {
        state->prims.clear();
        sparks[0] = spark(c.flags, c.y, c.vy);
        fx_spark_lines_tick(sparks, 1);
        EXPECT_NEAR(sparks[0].position.y, c.want_y, 1e-5f) << int(c.flags) << " " << c.y;
        EXPECT_NEAR(sparks[0].velocity.y, c.want_vy, 1e-5f) << int(c.flags) << " " << c.y;
        ASSERT_EQ(state->prims.size(), 1u);
        const Vertex ahead = vertex(state->prims[0], 0), now = vertex(state->prims[0], 1),
                     behind = vertex(state->prims[0], 2);
        EXPECT_FLOAT_EQ(ahead.x, 2.0f);
        EXPECT_FLOAT_EQ(now.x, 1.5f);
        EXPECT_FLOAT_EQ(behind.x, 1.0f);
        EXPECT_NEAR(behind.y, c.y, 1e-5f);
    }
}

class FxConeBands : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }
    FxConeBand cone(uint8_t flags, uint8_t segments, uint8_t life) {
        FxConeBand c{};
        c.life = c.life0 = life;
        c.flags = flags | kFxConeStoredAxis;
        c.segments = segments;
        c.point_a = 2;  // at (2, 10, -100)
        c.mask = test_support::kTimelineHostOwner;
        c.radius_a = 4.0f;
        c.radius_b = 8.0f;
        c.height = 5.0f;
        c.scroll = 0.25f;
        c.axis = {0.0f, 1.0f, 0.0f};
        return c;
    }
    // Ring A's radius in the first quad of this tick: its first corner's distance from point 2.
    float tick_radius() {
        state->prims.clear();
        fx_cone_bands_tick(&band, 1);
        if (state->prims.empty()) return -1.0f;
        const Vertex a = vertex(state->prims[0], 0);
        return std::sqrt((a.x - 2.0f) * (a.x - 2.0f) + (a.y - 10.0f) * (a.y - 10.0f) + (a.z + 100.0f) * (a.z + 100.0f));
    }
    test_support::TimelineHostState* state = nullptr;
    FxConeBand band{};
};

TEST_F(FxConeBands, TheEnvelopeOpensAndCloses) {
    band = cone(kFxConeEnvelope, 1, 8);
    // Lives 7 to 0 after each step: a quarter more each of the first three, the full
    // radius, then a quarter less each of the last four.
    const float want[] = {1.0f, 2.0f, 3.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f};
    for (float r : want) EXPECT_NEAR(tick_radius(), r, 1e-5f);
    EXPECT_EQ(band.life, 0);
    EXPECT_EQ(tick_radius(), -1.0f) << "a free record draws nothing";
    band = cone(0, 1, 8);
    EXPECT_NEAR(tick_radius(), 4.0f, 1e-5f) << "no envelope";
}

TEST_F(FxConeBands, QuadsPerQuarterCappedDoubledAndScrolled) {
    struct Case {
        uint8_t flags, segments;
        size_t quads;
    };
    for (const Case& c : {Case{0, 3, 12}, Case{kFxConeTwice, 3, 24}, Case{0, 20, 36}, Case{0, 0, 0}}) {
        state->prims.clear();
        band = cone(c.flags, c.segments, 9);
        fx_cone_bands_tick(&band, 1);
        EXPECT_EQ(state->prims.size(), c.quads) << int(c.flags) << " " << int(c.segments);
    }
    band = cone(0, 1, 9);
    state->prims.clear();
    fx_cone_bands_tick(&band, 1);  // life 8: scrolled
    EXPECT_FLOAT_EQ(tex_v(state->prims[0], 2), 0.25f);
    EXPECT_FLOAT_EQ(tex_v(state->prims[0], 0), 1.25f);
    state->prims.clear();
    fx_cone_bands_tick(&band, 1);  // life 7
    EXPECT_FLOAT_EQ(tex_v(state->prims[0], 2), 0.0f);
}

TEST_F(FxConeBands, QuadsBehindTheCameraAreQueuedToo) {
    band = cone(0, 1, 9);
    band.axis = {0.0f, 0.0f, 1.0f};  // ring B 200 along +z, behind the camera at the origin
    band.height = 200.0f;
    fx_cone_bands_tick(&band, 1);
    EXPECT_EQ(state->prims.size(), 4u);
}

}  // namespace
