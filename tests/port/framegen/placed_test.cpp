// Draws whose vertices the game placed itself in the 3-D view: found in the stream
// under a perspective projection only, paired with the previous tick's by what they
// draw (alike ones by their motion), and their positions written part of the way
// at a present and back whole after it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/framegen/placed.h"
#include "port/src/framegen/stream_walk.h"
#include "port/src/selftest/framegen_stream.h"

namespace {

struct Vertex {
    float x, y, z;
};
struct Quad {
    Vertex corners[4];
    uint32_t colour;
    int rounds = 1;  // the corners drawn this many times over, in one draw
};

Quad quad_at(float x, float y, float z, uint32_t colour = 0x40FF40FF) {
    return {{{x - 1, y, z}, {x + 1, y, z}, {x + 1, y + 2, z}, {x - 1, y + 2, z}}, colour};
}

// A tick's stream: positions and a colour in each vertex, drawn as quads under a
// perspective projection, or an orthographic one as the HUD's; with `matrix`, that
// position matrix is loaded and drawn with.
FramegenTick tick_of(const std::vector<Quad>& quads, bool perspective = true, const float* matrix = nullptr) {
    static fgtest_stream s;
    fgtest_stream_reset(&s);
    fgtest_stream_cp(&s, 0x50, 0x00002200);  // position and colour 0, both in the vertex
    fgtest_stream_cp(&s, 0x70, 0x00016009);  // three floats; RGBA8
    if (matrix != nullptr) {
        fgtest_stream_u8(&s, 0x10);
        fgtest_stream_u32(&s, 0x000B0000);  // twelve values at position matrix 0
        for (int i = 0; i < 12; ++i) fgtest_stream_f32(&s, matrix[i]);
        fgtest_stream_cp(&s, 0x30, 0);  // the draws use position matrix 0
    }
    fgtest_stream_u8(&s, 0x10);
    fgtest_stream_u32(&s, 0x00061020);
    for (float p : {1.2f, 0.0f, 1.6f, 0.0f, -1.0f, -2.0f}) fgtest_stream_f32(&s, p);
    fgtest_stream_u32(&s, perspective ? 0 : 1);
    for (const Quad& q : quads) {
        fgtest_stream_u8(&s, 0x80);
        fgtest_stream_u16(&s, static_cast<uint16_t>(4 * q.rounds));
        for (int round = 0; round < q.rounds; ++round)
            for (const Vertex& v : q.corners) {
                fgtest_stream_f32(&s, v.x);
                fgtest_stream_f32(&s, v.y);
                fgtest_stream_f32(&s, v.z);
                fgtest_stream_u32(&s, q.colour);
            }
    }
    FramegenTick t{};
    t.camera.rotation[3] = 1;
    t.stream.assign(s.bytes, s.bytes + s.count);
    EXPECT_EQ(framegen_walk_stream(&t, t.stream.data(), t.stream.size()), 1);
    return t;
}

// The positions the stream now holds for placed draw `draw`.
std::vector<float> positions(const FramegenTick& t, size_t draw) {
    const FramegenPlacedDraw& d = t.placed[draw];
    std::vector<float> out;
    for (int v = 0; v < d.count; ++v)
        for (int c = 0; c < 3; ++c)
            out.push_back(platform::load_be_f32(t.stream.data() + d.data + size_t(v) * d.stride + d.position_at + 4 * c));
    return out;
}

std::vector<float> flat(const Quad& q) {
    std::vector<float> out;
    for (const Vertex& v : q.corners) out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

void expect_near(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
}

TEST(PlacedDraws, AMovedDrawIsWrittenPartOfTheWayAndWholeAgainAfter) {
    const Quad before = quad_at(0, 0, -20), after = quad_at(0.5f, 0.2f, -20);
    const FramegenTick previous = tick_of({before});
    FramegenTick later = tick_of({after});
    ASSERT_EQ(later.placed.size(), 1u);
    EXPECT_EQ(later.placed[0].stride, 16);
    framegen_pair_placed(&later, previous);
    ASSERT_EQ(later.placed_moving, std::vector<int32_t>{0});

    EXPECT_EQ(framegen_write_placed(&later, 0.25f), 1u);
    std::vector<float> quarter = flat(before);
    const std::vector<float> whole = flat(after);
    for (size_t i = 0; i < quarter.size(); ++i) quarter[i] += (whole[i] - quarter[i]) * 0.25f;
    expect_near(positions(later, 0), quarter);
    framegen_write_placed(&later, 1.0f);
    expect_near(positions(later, 0), whole);
}

// A depth-sorted table draws alike quads in another order as they turn: each is
// paired with the one it was, not with the one drawn at its place before.
TEST(PlacedDraws, AlikeDrawsInAnotherOrderArePairedByTheirMotion) {
    const Quad left = quad_at(-4, 0, -20), right = quad_at(4, 0, -20);
    const Quad left_moved = quad_at(-3.8f, 0, -20), right_moved = quad_at(4.2f, 0, -20);
    const FramegenTick previous = tick_of({left, right});
    FramegenTick later = tick_of({right_moved, left_moved});
    framegen_pair_placed(&later, previous);
    EXPECT_EQ(later.placed[0].partner, 1);
    EXPECT_EQ(later.placed[1].partner, 0);
    ASSERT_EQ(later.placed_moving.size(), 2u);
    framegen_write_placed(&later, 0.5f);
    expect_near(positions(later, 0), flat(quad_at(4.1f, 0, -20)));
    expect_near(positions(later, 1), flat(quad_at(-3.9f, 0, -20)));
}

TEST(PlacedDraws, WhatIsNotBlended) {
    Quad at_rest = quad_at(0, 0, -20);
    at_rest.rounds = 3;
    Quad fewer_vertices = quad_at(0.5f, 0, -20);
    fewer_vertices.rounds = 2;
    Quad moved = quad_at(0.5f, 0, -20);
    moved.rounds = 3;
    Quad jumped = quad_at(30, 0, -20);
    jumped.rounds = 3;
    Quad recoloured = quad_at(0.5f, 0, -20, 0xFF0000FF);
    recoloured.rounds = 3;
    const struct {
        const char* what;
        Quad later;
        bool perspective;
        bool paired;
    } cases[] = {
        {"a draw that stands still", at_rest, true, true},
        {"a draw that jumped across the view", jumped, true, true},
        {"a draw of another colour", recoloured, true, false},
        {"a draw of alike vertices but fewer of them (a trail that shrank)", fewer_vertices, true, false},
        {"the HUD, under an orthographic projection", moved, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FramegenTick previous = tick_of({at_rest}, c.perspective);
        FramegenTick later = tick_of({c.later}, c.perspective);
        EXPECT_EQ(later.placed.size(), c.perspective ? 1u : 0u);
        framegen_pair_placed(&later, previous);
        EXPECT_TRUE(later.placed_moving.empty());
        if (c.perspective) {
            EXPECT_EQ(later.placed[0].partner >= 0, c.paired);
        }
        const std::vector<uint8_t> recorded = later.stream;
        EXPECT_EQ(framegen_write_placed(&later, 0.5f), 0u);
        EXPECT_EQ(later.stream, recorded) << "the stream is drawn as recorded";
    }
}

// The camera's motion as the view's space sees it: a turn about the vertical, then a slide.
std::vector<float> moved_by_camera(const Quad& q, float turn, float slide) {
    std::vector<float> out;
    for (const Vertex& v : q.corners)
        out.insert(out.end(), {std::cos(turn) * v.x + std::sin(turn) * v.z + slide, v.y,
                               -std::sin(turn) * v.x + std::cos(turn) * v.z});
    return out;
}

Quad quad_from(const std::vector<float>& p, const Quad& like) {
    Quad q = like;
    for (int i = 0; i < 4; ++i) q.corners[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
    return q;
}

// While the camera moves, a draw whose positions the game gave in the view's space
// (under the identity) moves with the scenery between ticks, also where it stands in
// the world; one given in the world under the view's own matrix is carried by that
// matrix, and its positions stay as they are.
TEST(PlacedDraws, TheCameraIsPutBackOnlyIntoPositionsInTheViewsSpace) {
    static constexpr float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    static constexpr float kView[12] = {1, 0, 0, -30, 0, 1, 0, -5, 0, 0, 1, -120};
    constexpr float kTurn = 0.1f, kSlide = 2;
    const Quad in_world = quad_at(10, 0, 20), in_view = quad_at(-20, -5, -100);
    const struct {
        const char* what;
        const float* matrix;
        float turn, slide;
        Quad before, now;
        std::vector<float> at_half;
    } cases[] = {
        {"in the view's space, standing in the world", kIdentity, kTurn, kSlide, in_view,
         quad_from(moved_by_camera(in_view, kTurn, kSlide), in_view), moved_by_camera(in_view, kTurn / 2, kSlide / 2)},
        {"in the view's space, the camera only sliding", kIdentity, 0, kSlide, in_view,
         quad_from(moved_by_camera(in_view, 0, kSlide), in_view), moved_by_camera(in_view, 0, kSlide / 2)},
        {"not known to be otherwise: as in the view's space", nullptr, kTurn, kSlide, in_view,
         quad_from(moved_by_camera(in_view, kTurn, kSlide), in_view), moved_by_camera(in_view, kTurn / 2, kSlide / 2)},
        {"in the world under the view's matrix, standing", kView, kTurn, kSlide, in_world, in_world, flat(in_world)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FramegenTick previous = tick_of({c.before}, true, c.matrix);
        FramegenTick later = tick_of({c.now}, true, c.matrix);
        later.camera.moved = 1;
        later.camera.rotation[1] = std::sin(c.turn / 2);
        later.camera.rotation[3] = std::cos(c.turn / 2);
        later.camera.translation[0] = c.slide;
        framegen_pair_placed(&later, previous);
        ASSERT_EQ(later.placed[0].partner, 0);
        framegen_write_placed(&later, 0.5f);
        expect_near(positions(later, 0), c.at_half);
        framegen_write_placed(&later, 1.0f);
        expect_near(positions(later, 0), flat(c.now));
    }
}

}  // namespace

namespace {

// A cloud of very many alike particles is drawn as recorded between ticks: paired
// one by one, a cloud that swirls would be drawn as streaks across itself. A few
// dozen are still paired by their motion.
TEST(PlacedDraws, ACloudOfVeryManyAlikeDrawsIsDrawnAsRecorded) {
    for (const int particles : {64, 65}) {
        SCOPED_TRACE(particles);
        std::vector<Quad> before, after;
        for (int i = 0; i < particles; ++i) {
            before.push_back(quad_at(float(i % 8) * 3, float(i / 8) * 3, -40));
            after.push_back(quad_at(float(i % 8) * 3 + 0.2f, float(i / 8) * 3, -40));
        }
        const FramegenTick previous = tick_of(before);
        FramegenTick later = tick_of(after);
        ASSERT_EQ(later.placed.size(), size_t(particles));
        framegen_pair_placed(&later, previous);
        const std::vector<uint8_t> recorded = later.stream;
        if (particles > 64) {
            EXPECT_TRUE(later.placed_moving.empty());
            EXPECT_EQ(framegen_write_placed(&later, 0.5f), 0u);
            EXPECT_EQ(later.stream, recorded);
        } else {
            ASSERT_EQ(later.placed_moving.size(), size_t(particles));
            framegen_write_placed(&later, 0.5f);
            for (int i = 0; i < particles; ++i)
                expect_near(positions(later, size_t(i)), flat(quad_at(float(i % 8) * 3 + 0.1f, float(i / 8) * 3, -40)));
        }
    }
}

}  // namespace
