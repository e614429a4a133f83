/*
 * Builds materials, texture layers and display objects from hand-written descriptors and checks
 * what loading, animating and drawing do to them. Loading turns a descriptor chain into live
 * objects, a material's mode into a list of TEV stages, and its blending flags into a display
 * object kind. Drawing is observed through a log of GX calls, which has to exist before the call
 * under test. The fixture resets the heap before a test starts, and a test that ends by expecting
 * a live count of zero must first remove what it loaded. The last test sets the descriptor check
 * beside a real load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tobj.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

class SblMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }

    // The second colour is the diffuse one: the drawing test expects 200, 100, 50 back as c8 64
    // 32. The 0.5 is the alpha, which reaches the register as 7f.
    SBL_Material mat_{{10, 20, 30, 255}, {200, 100, 50, 255}, {255, 255, 255, 255}, 0.5f, 8.0f};

    // Rewrites the one shared descriptor on each call, so a test that needs two different
    // descriptors at once has to declare its own. Being a member, the descriptor outlives the call
    // that loads from it.
    SBL_MObj* material(uint32_t rendermode) {
        desc_ = {nullptr, rendermode, nullptr, &mat_, nullptr, nullptr};
        return SBL_MObjLoadDesc(&desc_);
    }

    SBL_MObjDesc desc_{};
};

uint32_t count_stages(const SBL_TevDesc* d) {
    uint32_t n = 0;
    for (; d != nullptr; d = d->next) ++n;
    return n;
}

// TEV records a material's expression builder makes for its rendering mode.
uint32_t expression_stages(SBL_MObj* m) {
    SBL_TExp* list = nullptr;
    // Goes through the class table, as the library's own callers can, and receives the head of the
    // new expression list in list.
    sblMObj.make_texp(m, m->tobj, &list);
    uint32_t n = 0;
    // Records of other types are stepped over but not counted. The link is read through tev for
    // them too, so the walk depends on the record types sharing it.
    for (SBL_TExp* t = list; t != nullptr; t = t->tev.next) n += t->type == SBL_TE_TEV ? 1 : 0;
    // The list belongs to this function, so it is freed here, after the count has been taken.
    SBL_TExpFreeList(list, SBL_TE_ALL, true);
    return n;
}

// Compares two counts per mode: the records the builder makes, and the stages left on the loaded
// material. Compiling can merge records: lit with vertex alpha goes from 3 to 2, and lit with
// specular from 6 to 2.
TEST_F(SblMaterialTest, RenderingModesBuildTheirExpressions) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t expression;
        uint32_t compiled;
    };
    const Case cases[] = {
        {"mode 0: material colour and alpha", 0, 1, 1},
        {"unlit vertex colour and alpha", 2 | MOBJ_ALPHA_VTX, 1, 1},
        {"lit material colour", MOBJ_LIT | 1, 2, 1},
        {"lit with vertex alpha", MOBJ_LIT | 1 | MOBJ_ALPHA_VTX, 3, 2},
        // Three more for the specular term, and a last one joining colour and alpha.
        {"lit and specular", MOBJ_LIT | MOBJ_SPECULAR | 1, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBL_MObj* m = material(c.mode);
        // Loading adds MOBJ_TOON to whatever the descriptor asks for, so mode 0 does not stay 0.
        EXPECT_EQ(m->rendermode, c.mode | MOBJ_TOON);
        EXPECT_EQ(expression_stages(m), c.expression);
        EXPECT_EQ(count_stages(m->tevdesc), c.compiled);
        SBL_MObjRemove(m);
    }
    // The loop removes each material before loading the next, so a single leaked one shows up
    // here.
    EXPECT_EQ(sblMObj.base.head.nb_exist, 0u);
}

// Alpha 0.5 becomes 127.5 on the 0 to 255 scale and is cut to 127, hence the 7f at the end of the
// register value.
TEST_F(SblMaterialTest, DrawingProgramsConstantsStagesAndPixelEngine) {
    SBL_MObj* m = material(0);
    SblGxLog log;
    SBL_MObjSetup(m, 0);
    // The diffuse colour and alpha 0.5 land in one register the single stage reads.
    EXPECT_EQ(log.starting_with("GXSetTevColor reg 1"), (std::vector<std::string>{"GXSetTevColor reg 1  c8 64 32 7f"}));
    // 255 is the GX null id, so the stage takes no texture coordinate, texture map or rasterised
    // colour.
    EXPECT_EQ(log.starting_with("GXSetTevOrder"), (std::vector<std::string>{"GXSetTevOrder stage 0 coord 255 map 255 chan 255"}));
    EXPECT_EQ(log.starting_with("GXSetNumTevStages"), (std::vector<std::string>{"GXSetNumTevStages 1"}));
    SBL_MObjUnset(m, 0);
    SBL_MObjRemove(m);
}

// Feeds values to the update callback by track type. A colour value is multiplied by 255 and
// truncated, not rounded: 0.999 gives 254.745 and is stored as 254.
TEST_F(SblMaterialTest, AnimatedValues) {
    // The type 12 row writes through the material's pixel engine block, so the descriptor has to
    // supply one.
    SBL_PEDesc pe{};
    desc_ = {nullptr, 0, nullptr, &mat_, nullptr, &pe};
    SBL_MObj* m = SBL_MObjLoadDesc(&desc_);
    struct Case {
        uint32_t type;
        float value;
        // Points into the loaded material, which is why the table can only be built after loading
        // and is read after each update.
        const uint8_t* byte;
        uint8_t expected;
    };
    const Case cases[] = {
        {1, 1.0f, &m->mat->ambient.r, 255}, {1, 0.999f, &m->mat->ambient.r, 254},
        {5, 1.5f, &m->mat->diffuse.g, 126},  // 382 keeps its low eight bits
        {9, 0.5f, &m->mat->specular.b, 127}, {12, 0.5f, &m->pe->alpha_ref1, 127},
    };
    for (const Case& c : cases) {
        sblMObj.update(m, c.type, &c.value);
        EXPECT_EQ(*c.byte, c.expected) << "type " << c.type << " value " << c.value;
    }
    const float quarter = 0.25f;
    // Type 10 stores one minus the value, so a track value of 0.25 leaves alpha at 0.75.
    sblMObj.update(m, 10, &quarter);
    EXPECT_FLOAT_EQ(m->mat->alpha, 0.75f);
    SBL_MObjRemove(m);
}

TEST_F(SblMaterialTest, ShadowTextureList) {
    // One descriptor serves all three loads; the list is keyed on the loaded objects, which are
    // distinct.
    static const SBL_TObjDesc kLayer = {nullptr, nullptr, 1, 4, {}, {1, 1, 1}, {}, 0, 0, 1, 1, 0, 1.0f, 1,
                                        nullptr, nullptr, nullptr, nullptr};
    SBL_TObj* a = SBL_TObjLoadDesc(&kLayer);
    SBL_TObj* b = SBL_TObjLoadDesc(&kLayer);
    SBL_TObj* stranger = SBL_TObjLoadDesc(&kLayer);
    SBL_MObjAddShadowTexture(a);
    SBL_MObjAddShadowTexture(b);
    SBL_MObjAddShadowTexture(a);  // already listed
    // New entries go in at the head, so b precedes a. Adding a again neither moves it nor links it
    // to b, which would have closed a loop.
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, nullptr);
    // A texture that is not listed gives null and leaves the links as they were.
    EXPECT_EQ(SBL_MObjRemoveShadowTexture(stranger), nullptr);
    EXPECT_EQ(b->next, a);
    // Taking out the head returns what followed it and clears its own link, so b no longer leads
    // into the list.
    EXPECT_EQ(SBL_MObjRemoveShadowTexture(b), a);
    EXPECT_EQ(b->next, nullptr);
    // Layer a is still listed at this point, so this call comes before a itself is removed.
    SBL_MObjRemoveShadowTexture(nullptr);
    SBL_TObjRemove(a);
    SBL_TObjRemove(b);
    SBL_TObjRemove(stranger);
}

class SblDisplayObjectTest : public SblMaterialTest {};

TEST_F(SblDisplayObjectTest, LoadingClassifiesByBlending) {
    struct Case {
        uint32_t mode;
        uint32_t kind;
    };
    // Blending alone makes a cutout; it takes blending together with MOBJ_NO_ZWRITE to make a
    // translucent object.
    const Case cases[] = {{0, DOBJ_OPAQUE}, {MOBJ_BLEND, DOBJ_CUTOUT}, {MOBJ_BLEND | MOBJ_NO_ZWRITE, DOBJ_TRANSLUCENT}};
    for (const Case& c : cases) {
        SBL_MObjDesc m{nullptr, c.mode, nullptr, &mat_, nullptr, nullptr};
        SBL_DObjDesc d{nullptr, nullptr, &m, nullptr};
        SBL_DObj* dobj = SBL_DObjLoadDesc(&d);
        EXPECT_EQ(SBL_DObjGetFlags(dobj), c.kind) << std::hex << c.mode;
        SBL_DObjRemove(dobj);
    }
    SBL_DObjDesc bare{nullptr, nullptr, nullptr, nullptr};
    SBL_DObj* none = SBL_DObjLoadDesc(&bare);
    // With no material there is nothing to classify by, so none of the kind bits is set.
    EXPECT_EQ(SBL_DObjGetFlags(none), 0u);
    SBL_DObjRemove(none);

    // Switching off depth writes without blending fits none of the three kinds, and loading stops
    // with a panic.
    SBL_MObjDesc odd{nullptr, MOBJ_NO_ZWRITE, nullptr, &mat_, nullptr, nullptr};
    SBL_DObjDesc d{nullptr, nullptr, &odd, nullptr};
    SBL_EXPECT_PANIC(SBL_DObjLoadDesc(&d), "mobj has unexpected blending flags \\(0x20001000\\)\\.");
}

TEST_F(SblDisplayObjectTest, AChainLoadsInOrderAndAnimationsFanOutInStep) {
    SBL_MObjDesc m{nullptr, 0, nullptr, &mat_, nullptr, nullptr};
    // Only the terminator, so the geometry has no vertex attributes; this test never draws it.
    static SBL_VtxDescList kVerts[] = {{GX_VA_NULL, 0, 0, 0, 0, 0, nullptr}};
    SBL_PObjDesc p{nullptr, nullptr, kVerts, 0, 0, nullptr, {nullptr}};
    // Built from the tail forward, because each descriptor needs the address of the next one.
    SBL_DObjDesc d3{nullptr, nullptr, &m, &p};
    SBL_DObjDesc d2{nullptr, &d3, &m, &p};
    SBL_DObjDesc d1{nullptr, &d2, &m, &p};
    SBL_DObj* chain = SBL_DObjLoadDesc(&d1);
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->next, nullptr);
    ASSERT_NE(chain->next->next, nullptr);
    EXPECT_EQ(chain->next->next->next, nullptr);
    // The three objects share one material descriptor, yet loading makes a separate material for
    // each. Animating one therefore leaves the others alone.
    EXPECT_NE(chain->mobj, chain->next->mobj);

    SBL_AObjDesc aobj{0, 10.0f, nullptr, nullptr};
    // Two material animations against three objects, but three shape animations. The two lists
    // advance along the chain independently, so the third object gets a shape animation and no
    // material animation.
    SBL_MatAnim mat2{nullptr, &aobj, nullptr, nullptr};
    SBL_MatAnim mat1{&mat2, &aobj, nullptr, nullptr};
    SBL_ShapeAnim shape{nullptr, &aobj};
    SBL_ShapeAnimDObj s3{nullptr, &shape};
    SBL_ShapeAnimDObj s2{&s3, &shape};
    SBL_ShapeAnimDObj s1{&s2, &shape};
    SBL_DObjAddAnimAll(chain, &mat1, &s1);
    EXPECT_NE(chain->mobj->aobj, nullptr);
    EXPECT_NE(chain->next->mobj->aobj, nullptr);
    EXPECT_EQ(chain->next->next->mobj->aobj, nullptr);
    for (SBL_DObj* d = chain; d != nullptr; d = d->next) EXPECT_NE(d->pobj->aobj, nullptr);

    // Every animation below the chain, walked by kind: materials only, at rate 2.
    SBL_ForeachAnim(chain, 3, 0x80, reinterpret_cast<SBL_AnimFn>(SBL_AObjSetRate), 1, 2.0);
    // Mask 0x80 reached the materials and left the geometry's rate alone. The third material has
    // no animation, and the walk has to cope with that.
    EXPECT_EQ(chain->next->mobj->aobj->rate, 2.0f);
    EXPECT_NE(chain->pobj->aobj->rate, 2.0f);
    // The second argument says what kind of object the first one is. 3 works for a display object,
    // while 4 is not accepted and panics.
    SBL_EXPECT_PANIC(SBL_ForeachAnim(chain, 4, 0xFF, reinterpret_cast<SBL_AnimFn>(SBL_AObjSetRate), 1, 2.0),
                     "unexpected type of object");

    SBL_DObjReqAnimAllKinds(chain, 3.0f);
    // A request sets the frame at once, before any step has run.
    EXPECT_EQ(chain->mobj->aobj->frame, 3.0f);
    EXPECT_EQ(chain->next->next->pobj->aobj->frame, 3.0f);
    // 0x8 selects the geometry's animations in the same mask scheme, so the material's survives.
    SBL_DObjRemoveAnimAll(chain, 0x8);
    EXPECT_EQ(chain->pobj->aobj, nullptr);
    EXPECT_NE(chain->mobj->aobj, nullptr);
    SBL_DObjRemoveAll(chain);
    // Removing the chain also has to release the geometry hanging from it, which the second count
    // confirms.
    EXPECT_EQ(sblDObj.base.head.nb_exist, 0u);
    EXPECT_EQ(sblPObj.base.head.nb_exist, 0u);
}

// The class gives the display object's own animation no value callback: a step
// still runs it, so its frame advances and it stops at its end.
TEST_F(SblDisplayObjectTest, ItsOwnAnimationRunsWithoutAValueCallback) {
    SBL_DObj* d = SBL_DObjAlloc();
    // The premise of the test: if the class gained a callback, the steps below would no longer
    // exercise the case without one.
    ASSERT_EQ(sblDObj.update, nullptr);
    SBL_AObjDesc desc{0, 2.0f, nullptr, nullptr};
    d->aobj = SBL_AObjLoadDesc(&desc);
    SBL_AObjReqAnim(d->aobj, 0.0f);
    // A request for frame 0 makes the first step land on 0, not 1. The three steps therefore give
    // 0, 1 and 2, and 2 is the end frame in the descriptor.
    SBL_DObjAnim(d);  // the requested frame itself
    EXPECT_EQ(d->aobj->frame, 0.0f);
    SBL_DObjAnim(d);
    EXPECT_EQ(d->aobj->frame, 1.0f);
    EXPECT_FALSE(d->aobj->flags & AOBJ_STOPPED);
    SBL_DObjAnimAll(d);
    EXPECT_EQ(d->aobj->frame, 2.0f);
    EXPECT_TRUE(d->aobj->flags & AOBJ_STOPPED);
    SBL_DObjRemove(d);
}

TEST_F(SblDisplayObjectTest, PassesSelectKindsAndTheGeometryPassSkipsTheMaterial) {
    SBL_MObjDesc m{nullptr, 0, nullptr, &mat_, nullptr, nullptr};
    // One position per vertex, stored inline as three floats: 3 times 4 bytes gives the stride of
    // 12.
    static SBL_VtxDescList kVerts[] = {{GX_VA_POS, GX_DIRECT, 1, GX_F32, 0, 12, nullptr}, {GX_VA_NULL, 0, 0, 0, 0, 0, nullptr}};
    // GX display lists are sized in multiples of 32 bytes, and the geometry descriptor counts one
    // such block.
    static const uint8_t kList[32] = {};
    SBL_PObjDesc p{nullptr, nullptr, kVerts, 0, 1, kList, {nullptr}};
    SBL_DObjDesc d{nullptr, nullptr, &m, &p};
    SBL_DObj* dobj = SBL_DObjLoadDesc(&d);
    Mtx identity;
    MtxSetIdentity(identity);
    // Created after loading, so an empty log means that the pass itself issued nothing.
    SblGxLog log;
    SBL_DObjDispPass(dobj, identity, identity, 2, 0);  // translucent: not this object
    EXPECT_TRUE(log.lines().empty());
    SBL_DObjDispPass(dobj, identity, identity, 1, 0);
    EXPECT_FALSE(log.starting_with("GXSetNumTevStages").empty());
    EXPECT_EQ(log.starting_with("GXCallDisplayList").size(), 1u);
    log.clear();
    // The geometry is still submitted once, but no TEV state is sent, so whatever the caller set
    // up before stays in force.
    SBL_DObjDispPass(dobj, identity, identity, 1, SBL_DISP_GEOMETRY_ONLY);
    EXPECT_TRUE(log.starting_with("GXSetNumTevStages").empty());
    EXPECT_TRUE(log.starting_with("GXSetTevOrder").empty());
    EXPECT_EQ(log.starting_with("GXCallDisplayList").size(), 1u);
    log.clear();
    // Hidden wins over the pass selection: pass 1 drew this same object a moment ago.
    SBL_DObjSetFlags(dobj, DOBJ_HIDDEN);
    SBL_DObjDispPass(dobj, identity, identity, 1, 0);
    EXPECT_TRUE(log.lines().empty());
    SBL_DObjRemove(dobj);
}

}  // namespace

namespace {

TEST_F(SblDisplayObjectTest, CheckRefusesAMaterialThatWouldStopLoading) {
    SBL_MObjDesc odd{nullptr, MOBJ_NO_ZWRITE, nullptr, &mat_, nullptr, nullptr};
    // The bad material sits on the second object, so the check has to follow the chain beyond a
    // first object that is fine.
    SBL_DObjDesc second{nullptr, nullptr, &odd, nullptr};
    SBL_MObjDesc fine{nullptr, MOBJ_BLEND, nullptr, &mat_, nullptr, nullptr};
    SBL_DObjDesc first{nullptr, &second, &fine, nullptr};
    char message[200];
    EXPECT_FALSE(SBL_DObjCheckDesc(&first, nullptr, nullptr, "mod.dat", message, sizeof(message)));
    // The check reports the descriptor's raw flags. The panic on loading the same mode shows
    // 0x20001000, because it sees the mode after loading has added to it.
    EXPECT_STREQ(message, "mod.dat holds a material with unexpected blending flags (0x20000000).");
    odd.rendermode = MOBJ_NO_ZWRITE | MOBJ_BLEND;
    EXPECT_TRUE(SBL_DObjCheckDesc(&first, nullptr, nullptr, "mod.dat", message, sizeof(message))) << message;
    // A missing colour block is refused as well. It is put back right after, so that the stage
    // checks below can fail only for their own reason.
    odd.mat = nullptr;
    EXPECT_FALSE(SBL_DObjCheckDesc(&first, nullptr, nullptr, "mod.dat", message, sizeof(message)));
    odd.mat = &mat_;

    // Layers whose own TEV stages read both TEV colour registers through passing
    // stages: eight need more stages than the hardware has; seven load.
    static const uint8_t kTexels[64] = {};
    SBL_ImageDesc image{kTexels, 4, 4, 6, 0, 0, 0};
    SBL_TObjTevDesc tev{};
    tev.active = 0x40000000u;
    tev.color_clamp = 1;
    tev.color_a = 133;
    tev.color_b = 135;
    tev.color_c = tev.color_d = 15;
    std::vector<SBL_TObjDesc> layers(8, SBL_TObjDesc{nullptr, nullptr, 0, 4, {}, {1, 1, 1}, {}, 0, 0, 1, 1, 0, 1.0f, 1,
                                                     &image, nullptr, nullptr, &tev});
    // The links hold addresses of vector elements, so the vector must not grow after this loop.
    for (size_t i = 0; i + 1 < layers.size(); ++i) layers[i].next = &layers[i + 1];
    fine.texdesc = layers.data();
    EXPECT_FALSE(SBL_DObjCheckDesc(&first, nullptr, nullptr, "mod.dat", message, sizeof(message)));
    EXPECT_STREQ(message, "mod.dat holds a material with more TEV stages than the hardware has.");
    // Cuts the list after index 6, leaving seven layers.
    layers[6].next = nullptr;
    EXPECT_TRUE(SBL_DObjCheckDesc(&first, nullptr, nullptr, "mod.dat", message, sizeof(message))) << message;
    // Loads the very chain that the check accepted, so a check that is too lenient would show up
    // here.
    SBL_DObj* loaded = SBL_DObjLoadDesc(&first);
    EXPECT_LE(count_stages(loaded->mobj->tevdesc), SBL_TEXP_MAX_STAGES);
    SBL_DObjRemoveAll(loaded);
}

}  // namespace
