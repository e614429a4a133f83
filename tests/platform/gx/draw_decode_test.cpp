// Draws written by the GX API, decoded into draw records: vertex data,
// triangle-list indices, instance counts, merging of consecutive draws, the
// sized and indexed draws, vertex arrays and the per-frame caches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "decode_fixture.h"

namespace gx = platform::gx;
using namespace gx_test;

namespace {

using Indices = std::vector<uint16_t>;

// Each vertex carries a running number as its x, so a test can tell from a record's bytes which
// vertices it holds and in what order. Tests call sync() between writing draws and reading
// renderer_ or decoded().
class DrawTest : public DecodeTest {
protected:
    void SetUp() override {
        DecodeTest::SetUp();
        GXClearVtxDesc();  // position direct
        GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);  // 12 bytes a vertex
        GXSetVtxAttrFmt(1, GX_VA_POS, 0, GX_F32, 0);  // 8 bytes a vertex
        GXFlushAndWait();
    }

    // Draws n vertices of format 0 whose x runs from `first`.
    static void draw(uint8_t primitive, uint16_t n, float first = 0, bool sized = false) {
        // With GX_AUTO the call gets no vertex count; n then only sets how many vertices are
        // written, and the decoder has to work the count out from their bytes.
        GXBegin(primitive, 0, sized ? GX_AUTO : n);
        for (uint16_t i = 0; i < n; ++i) GXWriteVtx3F32(first + i, 0, 0);
        GXEnd();
    }

    // Reads back the x of each vertex in a record. The stored vertices keep the stream's
    // big-endian floats and the stride is fixed at 12, so this suits only direct positions of
    // format 0: vertex 2 is read 24 bytes past the record's offset.
    std::vector<float> xs(const gx::DrawRecord& d) const {
        std::vector<float> out;
        for (uint32_t v = 0; v < d.vertex_count; ++v) {
            const uint8_t* at = renderer_.vertex.data() + d.vertices.offset + 12 * v;
            out.push_back(std::bit_cast<float>(platform::load_be32(at)));
        }
        return out;
    }
};

// Triangles already are a triangle list, so their record needs no indices and grows by appending
// vertices: 3 + 6 give 9 vertices, or 108 bytes, with one merge counted.
TEST_F(DrawTest, TrianglesAfterTrianglesGrowOneRecordWithoutIndices) {
    draw(GX_TRIANGLES, 3, 0);
    draw(GX_TRIANGLES, 6, 3);
    sync();
    ASSERT_EQ(renderer_.draws.size(), 1u);
    const gx::DrawRecord& d = renderer_.draws[0];
    EXPECT_EQ(d.vertex_count, 9u);
    EXPECT_EQ(d.vertices.size, 9u * 12);
    EXPECT_EQ(d.index_count, 0u);
    EXPECT_TRUE(d.indices.empty());
    EXPECT_EQ(d.instance_count, 1u);
    EXPECT_EQ(xs(d), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(renderer_.merged, 1);
}

TEST_F(DrawTest, PrimitivesBecomeTriangleListIndicesAndMergeAcrossKinds) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint16_t>> draws;
        Indices indices;
    };
    // Quads turn into 0 1 2, 2 3 0, and every second triangle of a strip swaps its first two
    // corners (2 1 3) to keep the winding. A merged draw counts from the vertices before it: after
    // 3 triangle vertices the quad becomes 3 4 5, 5 6 3, and the triangles, which alone had no
    // indices, now get 0 1 2. The partial quad adds no indices, yet all 6 vertices stay in the
    // vertex count.
    const Case cases[] = {
        {"triangles then a quad", {{GX_TRIANGLES, 3}, {GX_QUADS, 4}}, {0, 1, 2, 3, 4, 5, 5, 6, 3}},
        {"strip of 5", {{GX_TRIANGLESTRIP, 5}}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"fan of 5", {{GX_TRIANGLEFAN, 5}}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"quads with a partial quad", {{GX_QUADS, 6}}, {0, 1, 2, 2, 3, 0}},
        {"quad then strip", {{GX_QUADS, 4}, {GX_TRIANGLESTRIP, 4}}, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 5, 7}},
        {"empty triangles then a quad", {{GX_TRIANGLES, 0}, {GX_QUADS, 4}}, {0, 1, 2, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        renderer_ = RecordingRenderer{};
        uint32_t vertices = 0;
        float first = 0;
        for (auto [primitive, n] : c.draws) {
            draw(primitive, n, first);
            first += n;
            vertices += n;
        }
        sync();
        ASSERT_EQ(renderer_.draws.size(), 1u) << c.name;
        const gx::DrawRecord& d = renderer_.draws[0];
        EXPECT_EQ(d.vertex_count, vertices) << c.name;
        EXPECT_EQ(d.index_count, c.indices.size()) << c.name;
        EXPECT_EQ(renderer_.indices_of(d), c.indices) << c.name;
        EXPECT_EQ(d.indices.offset % 4, 0u) << c.name;
        EXPECT_EQ(xs(d).back(), first - 1) << c.name;
    }
}

// Two strip vertices, three quad vertices and no points make nothing to draw. The first two
// triangle draws that follow merge to 3 + 4 = 7 vertices. Appending the last draw there would join
// its vertices to the odd one left over, as 23, 30, 31, so it must start a record.
TEST_F(DrawTest, DrawsThatFormNoPrimitiveAddNoRecord) {
    draw(GX_TRIANGLESTRIP, 2);
    draw(GX_QUADS, 3);
    draw(GX_POINTS, 0);
    draw(GX_TRIANGLES, 3, 10);
    draw(GX_TRIANGLES, 4, 20);  // 7 vertices: no longer whole triangles
    draw(GX_TRIANGLES, 3, 30);
    sync();
    ASSERT_EQ(renderer_.draws.size(), 2u);
    EXPECT_EQ(xs(renderer_.draws[0]), (std::vector<float>{10, 11, 12, 20, 21, 22, 23}));
    EXPECT_EQ(xs(renderer_.draws[1]), (std::vector<float>{30, 31, 32}));
}

TEST_F(DrawTest, ChangedStateSplitsDrawsAndUnchangedStateDoesNot) {
    draw(GX_TRIANGLES, 3);
    GXSetBlendMode(0, 4, 5, 0);  // as it is: no change
    draw(GX_TRIANGLES, 3);
    GXSetBlendMode(1, 4, 5, 0);
    draw(GX_TRIANGLES, 3);
    draw(GX_TRIANGLES, 3);
    GXBegin(GX_TRIANGLES, 1, 3);  // another vertex format
    for (int i = 0; i < 3; ++i) GXWriteVtx2F32(0, 0);
    GXEnd();
    sync();
    ASSERT_EQ(renderer_.draws.size(), 3u);
    EXPECT_EQ(renderer_.draws[0].vertex_count, 6u);
    EXPECT_EQ(renderer_.draws[1].vertex_count, 6u);
    EXPECT_EQ(renderer_.draws[2].vertex_count, 3u);
    EXPECT_NE(renderer_.draws[2].pipeline_id, renderer_.draws[1].pipeline_id);
    EXPECT_EQ(renderer_.pipeline_calls, 3);
}

TEST_F(DrawTest, LinesAndPointsAreInstancedQuadsAndNeverMerge) {
    draw(GX_POINTS, 10);
    draw(GX_POINTS, 10);
    draw(GX_LINESTRIP, 4);
    draw(GX_LINES, 6);
    draw(GX_TRIANGLES, 3);
    draw(GX_TRIANGLES, 3);
    sync();
    ASSERT_EQ(renderer_.draws.size(), 5u);
    // Each point or line segment is one instance of this quad, two triangles that share the edge
    // 0-3. Ten points give 10 instances, a strip of 4 vertices gives 3 segments, and 6 separate
    // line vertices give 3 as well.
    const Indices quad{0, 1, 3, 3, 2, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(renderer_.indices_of(renderer_.draws[i]), quad) << i;
    EXPECT_EQ(renderer_.draws[0].instance_count, 10u);
    EXPECT_EQ(renderer_.draws[2].instance_count, 3u);
    EXPECT_EQ(renderer_.draws[3].instance_count, 3u);
    // A triangle draw after points starts its own record (the class changed).
    EXPECT_EQ(renderer_.draws[4].vertex_count, 6u);
}

TEST_F(DrawTest, SizedDrawsTakeTheirCountFromTheByteCount) {
    draw(GX_TRIANGLES, 0, 0, true);
    sync();
    EXPECT_TRUE(renderer_.draws.empty());
    draw(GX_TRIANGLESTRIP, 3, 0, true);  // 36 bytes of a 12-byte format
    sync();
    ASSERT_EQ(renderer_.draws.size(), 1u);
    EXPECT_EQ(renderer_.draws[0].vertex_count, 3u);
    EXPECT_EQ(renderer_.indices_of(renderer_.draws[0]), (Indices{0, 1, 2}));
}

TEST_F(DrawTest, IndexedDrawsCarryTheirHostOrderIndicesAndAreNotMergedIntoTheLast) {
    const uint16_t indices[6] = {2, 1, 0, 0, 2, 3};
    draw(GX_TRIANGLES, 3);
    // The caller's indices count from this draw's first vertex, and the draw gets a new record.
    // Plain triangles may still join it afterwards: their indices start after its 4 vertices, as 4
    // 5 6, which makes 7 vertices and 9 indices.
    GXBeginIndexed(0, 4, indices, 6);
    for (int i = 0; i < 4; ++i) GXWriteVtx3F32(10.0f + i, 0, 0);
    GXEnd();
    draw(GX_TRIANGLES, 3);  // extends the indexed record, after its vertices
    sync();
    ASSERT_EQ(renderer_.draws.size(), 2u);
    EXPECT_EQ(renderer_.draws[0].vertex_count, 3u);
    const gx::DrawRecord& d = renderer_.draws[1];
    EXPECT_EQ(d.vertex_count, 7u);
    EXPECT_EQ(d.index_count, 9u);
    EXPECT_EQ(renderer_.indices_of(d), (Indices{2, 1, 0, 0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(xs(d), (std::vector<float>{10, 11, 12, 13, 0, 1, 2}));
    EXPECT_EQ(renderer_.merged, 1);

    // An indexed draw without indices pushes its data and records nothing.
    renderer_ = RecordingRenderer{};
    const std::vector<uint8_t> stream = {0x50, 0x00, 0x41, 0x90, 0x00, 0x01, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    gx::write_bytes(stream.data(), static_cast<uint32_t>(stream.size()));
    sync();
    EXPECT_TRUE(renderer_.draws.empty());
    EXPECT_EQ(renderer_.vertex.size(), 12u);
}

TEST_F(DrawTest, DrawRecordCarriesStateArraysAndUniformRanges) {
    static const float positions[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    // The array is 4 positions of 12 bytes, although the first draw uses only indices 0 to 2. With
    // GX_INDEX8 the vertex data itself is one byte a vertex, hence the size of 3 below.
    GXSetArray(GX_VA_POS, positions, sizeof positions, 12, 1);
    GXSetCurrentMtx(9);
    GXSetConstantDstAlpha(1, 0x40);
    renderer_.bind_group = 0xB1;
    GXBegin(GX_TRIANGLES, 0, 3);
    for (uint8_t i = 0; i < 3; ++i) GXWriteVtxIndex8(i);
    GXEnd();
    GXInvalidateVertexCache();
    GXBegin(GX_TRIANGLES, 0, 3);
    for (uint8_t i = 1; i < 4; ++i) GXWriteVtxIndex8(i);
    GXEnd();
    sync();
    ASSERT_EQ(renderer_.draws.size(), 2u);
    const gx::DrawRecord& d = renderer_.draws[0];
    EXPECT_EQ(d.draw_data[0], d.vertices.offset);
    EXPECT_EQ(d.draw_data[1], 3u);
    EXPECT_EQ(d.pipeline_id, uint64_t{GX_TRIANGLES} << 8);
    EXPECT_EQ(d.texture_bind_group, 0xB1u);
    EXPECT_EQ(d.dst_alpha, 0x40u);
    EXPECT_EQ(d.uniforms.size, 16u);
    EXPECT_EQ(d.vertices.size, 3u);
    // The array went whole into the storage buffer, where the draw finds it.
    EXPECT_EQ(std::memcmp(renderer_.storage.data() + d.draw_data[4], positions, sizeof positions), 0);
    // The vertex-cache invalidate pushes the array again, and splits the draws.
    EXPECT_EQ(renderer_.storage_pushes, 2);
    EXPECT_NE(renderer_.draws[1].draw_data[4], d.draw_data[4]);

    // Unchanged state and the same generation: the uniforms and the array are kept.
    GXBegin(GX_TRIANGLES, 0, 3);
    for (uint8_t i = 0; i < 3; ++i) GXWriteVtxIndex8(i);
    GXEnd();
    GXSetBlendMode(1, 4, 5, 0);
    GXBegin(GX_TRIANGLES, 0, 3);
    for (uint8_t i = 0; i < 3; ++i) GXWriteVtxIndex8(i);
    GXEnd();
    sync();
    // These are totals over the whole test. The array was pushed for the first draw and once more
    // after the invalidate; the blend change starts another record but leaves that copy in use.
    EXPECT_EQ(renderer_.storage_pushes, 2);
    EXPECT_EQ(renderer_.uniform_pushes, 2);
}

TEST_F(DrawTest, TheFirstDrawOfAFramePushesUniformsAndArraysAgain) {
    static const float positions[3][3] = {};
    draw(GX_TRIANGLES, 3);
    sync();
    EXPECT_EQ(renderer_.uniform_pushes, 1);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetArray(GX_VA_POS, positions, sizeof positions, 12, 1);
    GXBegin(GX_TRIANGLES, 0, 3);
    for (uint8_t i = 0; i < 3; ++i) GXWriteVtxIndex8(i);
    GXEnd();
    sync();
    EXPECT_EQ(renderer_.storage_pushes, 1);

    // No GX state changes across the frame boundary, so the further uniform and array pushes come
    // from the new frame alone: storage goes from 1 push to 2. Clearing the draws leaves no old
    // record for the new draw to grow.
    platform::gx::fifo::end_frame();
    renderer_.draws.clear();
    platform::gx::fifo::begin_frame();
    GXBegin(GX_TRIANGLES, 0, 3);
    for (uint8_t i = 0; i < 3; ++i) GXWriteVtxIndex8(i);
    GXEnd();
    sync();
    EXPECT_EQ(renderer_.uniform_pushes, 3);
    EXPECT_EQ(renderer_.storage_pushes, 2);
    EXPECT_EQ(renderer_.pipeline_calls, 2);  // the pipeline itself is kept
}

TEST_F(DrawTest, TexturesRebindOnTheirDirtyBitOrANewGeneration) {
    draw(GX_TRIANGLES, 3);
    sync();
    EXPECT_EQ(renderer_.bind_group_calls, 1);
    // Each draw below starts a pass of its own, so that it is submitted.
    renderer_.draws.clear();
    // No texture is loaded here: the changed generation alone makes the decoder ask for the bind
    // group again and take over the value 5.
    renderer_.generation = 2;
    renderer_.bind_group = 5;
    draw(GX_TRIANGLES, 3);
    sync();
    EXPECT_EQ(renderer_.bind_group_calls, 2);
    ASSERT_EQ(renderer_.draws.size(), 1u);
    EXPECT_EQ(renderer_.draws[0].texture_bind_group, 5u);
    EXPECT_EQ(renderer_.uniform_pushes, 2);  // a new bind group needs new uniforms
    renderer_.draws.clear();
    draw(GX_TRIANGLES, 3);
    static uint8_t texels[32];
    GXTexObj obj;
    GXSetupTexObj(&obj, texels, 4, 4, 1, 0, 0, 0);
    GXLoadTexObj(&obj, 0);
    draw(GX_TRIANGLES, 3);
    sync();
    EXPECT_EQ(renderer_.bind_group_calls, 3);  // only the draw after the load
    EXPECT_EQ(renderer_.draws.size(), 2u);
}

TEST_F(DrawTest, FullBuffersLeaveTheDrawOutAndTheNextOneChecksAgain) {
    draw(GX_TRIANGLES, 3);
    sync();
    // A draw that finds no room is dropped whole and adds nothing to the record before it. The
    // vertex-array bit stays dirty, so the next draw asks for room again instead of relying on the
    // budget.
    renderer_.room = false;
    draw(GX_TRIANGLES, 3);
    sync();
    EXPECT_EQ(renderer_.draws.size(), 1u);
    EXPECT_EQ(renderer_.draws[0].vertex_count, 3u);
    EXPECT_TRUE(decoded().dirty & gx::kDirtyVertexArrays);
    renderer_.room = true;
    draw(GX_TRIANGLES, 3);
    sync();
    ASSERT_EQ(renderer_.draws.size(), 2u);

    // While nothing is dirty, the running budget answers without the recorder.
    const int calls = renderer_.reserve_calls;
    renderer_.budget = 1000;
    draw(GX_TRIANGLES, 3);
    sync();
    EXPECT_EQ(renderer_.reserve_calls, calls);
    EXPECT_EQ(renderer_.budget, 1000u - 36 - 8);
}

TEST_F(DrawTest, IndexedMergesStopWhereSixteenBitIndicesEnd) {
    // 16-bit indices reach only 65,536 vertices. Two quad draws would make 80,000 and quads with
    // triangles 70,000, so both pairs split. The triangle draws need no indices and join, first to
    // 60,000 and later to 90,000.
    draw(GX_QUADS, 40000);
    draw(GX_QUADS, 40000);
    draw(GX_TRIANGLES, 30000);
    draw(GX_TRIANGLES, 30000);
    sync();
    ASSERT_EQ(renderer_.draws.size(), 3u);
    EXPECT_EQ(renderer_.draws[0].vertex_count, 40000u);
    EXPECT_EQ(renderer_.draws[1].vertex_count, 40000u);
    // Two non-indexed triangle draws may grow past 65,536 vertices.
    draw(GX_TRIANGLES, 30000);
    sync();
    ASSERT_EQ(renderer_.draws.size(), 3u);
    EXPECT_EQ(renderer_.draws[2].vertex_count, 90000u);
}

TEST_F(DrawTest, FogRangeTablesArePushedOncePerRecord) {
    const uint16_t factors[10] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
    GXSetFogRangeAdjust(1, 320, factors);
    renderer_.target_width = 4;
    draw(GX_TRIANGLES, 3);
    GXSetBlendMode(1, 4, 5, 0);
    draw(GX_TRIANGLES, 3);
    sync();
    ASSERT_EQ(renderer_.draws.size(), 2u);
    EXPECT_EQ(renderer_.storage_pushes, 1);
    // The draw data give the table's place in floats, so times 4 makes it bytes. The blend change
    // starts a second record, but the fog is the same and both records point to one table.
    const uint32_t offset = renderer_.draws[0].draw_data[2] * 4;
    EXPECT_EQ(renderer_.draws[1].draw_data[2] * 4, offset);
    float table[4];
    std::memcpy(table, renderer_.storage.data() + offset, sizeof table);
    // Centre: 2 * (320 - 0) / 640 - 1 = 0; every factor 1: value = sqrt(x² + 1).
    for (int i = 0; i < 4; ++i) {
        const float x = ((i + 0.5f) / 640.0f) * 2 - 1;
        EXPECT_FLOAT_EQ(table[i], std::sqrt(x * x + 1.0f)) << i;
    }
}

// A viewport from a display list may hold any float; the range-fog table is
// still indexed inside its factors, and a centre that is not a number reads
// as the screen's middle.
TEST_F(DrawTest, FogRangeTableOfAViewportThatIsNotANumber) {
    const uint16_t factors[10] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
    GXSetFogRangeAdjust(1, 320, factors);
    renderer_.target_width = 4;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const gx::Viewport cases[] = {
        {nan, 0, 640, 480, 0, 1},
        {inf, 0, 640, 480, 0, 1},
        {0, 0, nan, 480, 0, 1},
        {-inf, 0, inf, 480, 0, 1},
    };
    for (const gx::Viewport& viewport : cases) {
        SCOPED_TRACE(viewport.left);
        // The viewport below is written straight into the decoder's state, so the commands already
        // in the stream are finished first.
        sync();
        decoded().logical_viewport = viewport;
        const size_t first = renderer_.draws.size();
        // The record count runs 0, 1, 2, 3, so the blend mode alternates 0, 1, 0, 1 and no draw
        // can join the record before it.
        GXSetBlendMode(renderer_.draws.size() % 2, 4, 5, 0);  // a new record each time
        draw(GX_TRIANGLES, 3);
        sync();
        ASSERT_EQ(renderer_.draws.size(), first + 1);
        float table[4];
        std::memcpy(table, renderer_.storage.data() + renderer_.draws.back().draw_data[2] * 4, sizeof table);
        for (int i = 0; i < 4; ++i) {
            const float x = ((i + 0.5f) / 640.0f) * 2 - 1;
            EXPECT_FLOAT_EQ(table[i], std::sqrt(x * x + 1.0f)) << i;
        }
    }
}

// process() over a range stops after a draw-done token; the rest is decoded
// by the next call.
TEST_F(DrawTest, DrawDoneTokenEndsTheRangeWithItsPosition) {
    const std::vector<uint8_t> stream = {0x00, 0x61, 0x45, 0x00, 0x00, 0x02, 0x48, 0x00};
    const uint64_t first = gx::command_processor::process(stream.data(), stream.size());
    // One no-op byte and a 5-byte BP load make 6. The result carries this count and the draw-done
    // flag together, so a caller has to separate them before moving on. The second call counts
    // from its own start and returns a plain 2, and an empty range gives 0.
    EXPECT_EQ(first, 6u | platform::gx::fifo::kProcessedDrawDone);
    EXPECT_EQ(gx::command_processor::process(stream.data() + 6, 2), 2u);
    EXPECT_EQ(gx::command_processor::process(stream.data(), 0), 0u);
}

}  // namespace
