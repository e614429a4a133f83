/*
 * Loads small hand-built shapes, draws them through sblPObj.disp and compares the logged GX calls
 * or the blended positions with values worked out by hand. Shapes that name joints do so by
 * descriptor address, so the joints are loaded first and the shape's references are resolved
 * before it is drawn. Drawing also depends on state shared between calls, such as the cached cull
 * mode, the last vertex list and the matrix load counter. The order of draws within a test is
 * therefore part of what it expects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/video.h"
#include "platform/base/byte_order.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

// One position attribute of three floats (12 bytes), stored directly in the display list. The
// GX_VA_NULL entry ends the list.
SBL_VtxDescList kDirect[] = {{GX_VA_POS, GX_DIRECT, 1, GX_F32, 0, 12, nullptr}, {GX_VA_NULL, 0, 0, 0, 0, 0, nullptr}};
// GX display lists come in blocks of 32 bytes, and zero bytes are no-ops, so a draw sets up state
// and matrices without emitting a primitive.
const uint8_t kEmptyList[32] = {};

class SblShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        MtxSetIdentity(identity_);
    }
    // The current joint is global to the library, so it is cleared here and does not carry over
    // into the next test.
    void TearDown() override { SBL_JObjSetCurrent(nullptr); }

    // A joint placed at x = `x`, loaded so shapes can name it.
    SBL_JObj* joint(SBL_Joint& desc, float x) {
        // The caller owns the descriptor and must keep it alive, because shapes find the loaded
        // joint by this address.
        desc = SBL_Joint{};
        // The reset above leaves a scale of zero, which would flatten the joint's matrix.
        desc.scale = {1, 1, 1};
        desc.position = {x, 0, 0};
        SBL_JObj* j = SBL_JObjLoadJoint(&desc);
        SBL_JObjSetupMatrix(j);
        return j;
    }

    std::vector<std::string> pos_loads(const SblGxLog& log) { return log.starting_with("GXLoadPosMtxImm"); }

    Mtx identity_;
};

TEST_F(SblShapeTest, CullingAndSkinMatrices) {
    // With both cull bits set nothing of the shape could be seen, so drawing returns before it
    // makes a GX call.
    SBL_PObjDesc hidden{nullptr, nullptr, kDirect, POBJ_CULL_MASK, 1, kEmptyList, {nullptr}};
    SBL_PObj* p = SBL_PObjLoadDesc(&hidden);
    SblGxLog log;
    sblPObj.disp(p, identity_, identity_, 0);
    EXPECT_TRUE(log.lines().empty());
    SBL_PObjRemove(p);

    SBL_Joint ref_desc;
    SBL_JObj* ref = joint(ref_desc, 5.0f);
    SBL_PObjDesc skin{nullptr, nullptr, kDirect, POBJ_CULL_BACK, 1, kEmptyList, {nullptr}};
    skin.u.joint = &ref_desc;
    // The plain shape links to the skinned one, so loading gives a list of two: plain first,
    // skinned second.
    SBL_PObjDesc plain{nullptr, &skin, kDirect, 0, 1, kEmptyList, {nullptr}};
    SBL_PObj* shapes = SBL_PObjLoadDesc(&plain);
    SBL_PObjResolveRefsAll(shapes, &plain);
    ASSERT_EQ(shapes->next->u.jobj, ref);
    log.clear();
    SBL_StateInvalidate(0x1);  // forget the cached cull mode
    // Only the shape without a reference joint counts its matrix load.
    const uint32_t counted = SBL_PerfMtxLoads();
    // Draws the list's head alone; the second shape needs its own call below.
    sblPObj.disp(shapes, identity_, identity_, 0);
    EXPECT_EQ(SBL_PerfMtxLoads(), counted + 1);
    sblPObj.disp(shapes->next, identity_, identity_, 0);
    EXPECT_EQ(SBL_PerfMtxLoads(), counted + 1);
    // 0 is no culling, from the plain shape, and 2 is back-face culling, from POBJ_CULL_BACK.
    EXPECT_EQ(log.starting_with("GXSetCullMode"), (std::vector<std::string>{"GXSetCullMode 0", "GXSetCullMode 2"}));
    // Both load position matrix 0; the one with a reference joint also its matrix and two texture matrices.
    const std::vector<std::string> loads = pos_loads(log);
    ASSERT_EQ(loads.size(), 3u);
    // Position matrix ids go up in threes, one for each matrix row, so id 3 is the second matrix.
    // Its x of 5 is the reference joint's position.
    EXPECT_EQ(loads[2], "GXLoadPosMtxImm id 3  [1 0 0 5 | 0 1 0 0 | 0 0 1 0]");
    std::vector<std::string> tex;
    for (const std::string& l : log.starting_with("GXLoadTexMtxImm")) tex.push_back(l.substr(0, l.find(" 3x4")));
    EXPECT_EQ(tex, (std::vector<std::string>{"GXLoadTexMtxImm id 30", "GXLoadTexMtxImm id 33"}));
    // The same vertex list is not set up twice in a row.
    EXPECT_EQ(log.starting_with("GXClearVtxDesc").size(), 1u);
    SBL_PObjRemoveAll(shapes);
    SBL_JObjUnref(ref);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

TEST_F(SblShapeTest, EnvelopeMatrices) {
    SBL_Joint a_desc, b_desc;
    SBL_JObj* a = joint(a_desc, 1.0f);
    SBL_JObj* b = joint(b_desc, 3.0f);
    // Identity bind and envelope matrices leave the joints' own matrices unchanged, so a blended
    // matrix is simply the weighted sum of the joint positions.
    floatx4 bind[3] = {{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 1, 0}}};
    a_desc.mtx = b_desc.mtx = bind;
    a->envelope_mtx = SBL_MtxAlloc();
    b->envelope_mtx = SBL_MtxAlloc();
    MtxSetIdentity(a->envelope_mtx);
    MtxSetIdentity(b->envelope_mtx);
    // Matrix 0: a alone (weight 1, the rest of its chain ignored); matrix 1: half a, half b.
    SBL_EnvelopeDesc single[] = {{&a_desc, 1.0f}, {&b_desc, 0.5f}, {nullptr, 0}};
    SBL_EnvelopeDesc blended[] = {{&a_desc, 0.5f}, {&b_desc, 0.5f}, {nullptr, 0}};
    // Eleven envelopes and a closing null: the first is the single one, the other ten are blended.
    std::vector<SBL_EnvelopeDesc*> outer(11, blended);
    outer[0] = single;
    outer.push_back(nullptr);
    SBL_PObjDesc desc{nullptr, nullptr, kDirect, POBJ_ENVELOPE, 1, kEmptyList, {nullptr}};
    // Taken after the last push_back, which may move the vector's storage.
    desc.u.envelope_p = outer.data();
    SBL_PObj* p = SBL_PObjLoadDesc(&desc);
    SBL_PObjResolveRefs(p, &desc);
    SblGxLog log;
    sblPObj.disp(p, identity_, identity_, 0);
    const std::vector<std::string> loads = pos_loads(log);
    ASSERT_EQ(loads.size(), 10u);  // the eleventh matrix is beyond the hardware's ten
    EXPECT_EQ(loads[0], "GXLoadPosMtxImm id 0  [1 0 0 1 | 0 1 0 0 | 0 0 1 0]");
    // Half of x = 1 plus half of x = 3 gives 2.
    EXPECT_EQ(loads[1], "GXLoadPosMtxImm id 3  [1 0 0 2 | 0 1 0 0 | 0 0 1 0]");
    // The tenth matrix has id 9 * 3 = 27; the 20 compared characters reach only its first digit.
    EXPECT_EQ(loads[9].substr(0, 20), "GXLoadPosMtxImm id 2");
    SBL_JObj* marked;
    uint32_t state;
    SBL_PObjGetMtxMark(1, &marked, &state);
    EXPECT_EQ(state, 2u);
    SBL_PObjRemove(p);
    SBL_JObjUnref(a);
    SBL_JObjUnref(b);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

// Three shapes of two vertices each; shape s has vertex v at (10 s + v, 0, 0).
struct ShapeSetFixture {
    // Three shapes of two vertices at 12 bytes each. Only x is written, so y and z stay zero.
    uint8_t positions[6 * 12] = {};
    // Shape s uses the position indices 2 s and 2 s + 1.
    uint8_t tables[3][2] = {{0, 1}, {2, 3}, {4, 5}};
    const uint8_t* table_list[3] = {tables[0], tables[1], tables[2]};
    SBL_VtxDescList vertex_desc = {GX_VA_POS, GX_INDEX8, 1, GX_F32, 0, 12, positions};
    SBL_ShapeSetDesc set = {SHAPESET_INTERPOLATED, 3, 2, &vertex_desc, table_list, 0, nullptr, nullptr};
    SBL_VtxDescList verts[2] = {{GX_VA_POS, GX_INDEX8, 1, GX_F32, 0, 12, positions}, {GX_VA_NULL, 0, 0, 0, 0, 0, nullptr}};
    uint8_t list[32] = {GX_TRIANGLES, 0, 0};  // no vertices: the blend alone is checked
    SBL_PObjDesc desc = {nullptr, nullptr, verts, POBJ_SHAPESET, 1, list, {nullptr}};
    ShapeSetFixture() {
        for (int s = 0; s < 3; ++s) {
            // Stored big-endian, as the library reads vertex data. Vertex 1 of shape 1, for
            // example, is at byte 12 * 3 = 36 and holds 11.
            for (int v = 0; v < 2; ++v) platform::store_be_f32(positions + 12 * (2 * s + v), 10.0f * s + v);
        }
        // The descriptors point into this object's own arrays, so a fixture must stay where it was
        // built and not be copied.
        desc.u.shape_set = &set;
    }
};

// Drawing is what computes the blend, so the position buffer is read only after the draw.
float blended_x(SBL_PObj* p, const Mtx m, uint32_t vertex) {
    sblPObj.disp(p, m, m, 0);
    return SBL_PObjBlendedPositions()[vertex].x;
}

TEST_F(SblShapeTest, ShapeSetsBlendOnTheCpu) {
    ShapeSetFixture f;
    SBL_PObj* p = SBL_PObjLoadDesc(&f.desc);
    struct Case {
        float blend;
        float x1;
    };
    // The whole part picks a shape and the fraction moves towards the next: 1.25 lies a quarter of
    // the way from 11 to 21, at 13.5. Values outside the range stop at the last or the first
    // shape.
    const Case cases[] = {{1.25f, 11 + 0.25f * 10}, {5.0f, 21}, {0.0f, 1}, {-3.0f, 1}};
    for (const Case& c : cases) {
        const float value = c.blend;
        sblPObj.update(p, 1, &value);
        EXPECT_FLOAT_EQ(blended_x(p, identity_, 1), c.x1) << c.blend;
    }
    SBL_PObjRemove(p);

    // The descriptor points at f.set, so the next load sees the new flags.
    f.set.flags = SHAPESET_WEIGHTED;
    p = SBL_PObjLoadDesc(&f.desc);
    const float half = 0.5f, negative = -2.0f, beyond = 9.0f;
    sblPObj.update(p, 2, &half);      // weight of shape 1
    sblPObj.update(p, 3, &negative);  // shape 2 is ignored
    sblPObj.update(p, 5, &beyond);    // no such weight: not written
    // A weighted shape adds its whole position, not its difference from shape 0: 1 + 0.5 * 11 =
    // 6.5. Had the weight of -2 counted, shape 2 would have taken off another 42.
    EXPECT_FLOAT_EQ(blended_x(p, identity_, 1), 1 + 0.5f * 11);
    SBL_PObjRemove(p);

    // Loading accepts the large count; it is drawing that compares it with the size of the blend
    // buffer.
    f.set.nb_vertex_index = 2001;
    p = SBL_PObjLoadDesc(&f.desc);
    SBL_EXPECT_PANIC(sblPObj.disp(p, identity_, identity_, 0), "vertex_buffer_size >= shape_set->nb_vertex_index");
}

TEST_F(SblShapeTest, UnknownKindStopsLoading) {
    SBL_PObjDesc desc{nullptr, nullptr, kDirect, POBJ_KIND_MASK, 1, kEmptyList, {nullptr}};
    SBL_EXPECT_PANIC(SBL_PObjLoadDesc(&desc), "pobj: unexected type");
    char message[200];
    // The loader stops the program on this descriptor, while the check returns false and a message
    // naming the archive, so a caller can refuse the data before loading it.
    EXPECT_FALSE(SBL_PObjCheckDesc(&desc, nullptr, nullptr, "mod.dat", message, sizeof(message)));
    EXPECT_STREQ(message, "mod.dat holds a shape of unknown kind.");
}

}  // namespace
