// Crafted and damaged model archives: what the load checks accept draws without
// a fatal, and what they refuse is named in one sentence with the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/robj.h"
#include "game/sbl/tobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "tests/support/core_sbl_descs.h"
#include "tests/support/sbl_archive_writer.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"
#include "tests/support/sbl_model_fixture.h"

namespace {

// Holds one opened model and the buffers its checks write to. Most tests open a good archive, see
// the checks pass, edit the translated descriptors in place and expect a refusal with one exact
// sentence. The members are public because the damage functions in the case tables reach them
// through an SblArchiveDamage reference, which protected access would not allow from a test's own
// class.
class SblArchiveDamage : public ::testing::Test {
public:
    void SetUp() override { sbl_test_reset_memory(); }
    void TearDown() override { sbl_close_test_model(&model_); }

    // Keeps its own copy of the bytes, so a caller may pass a temporary and the data stays in
    // place while the model is open. A failed assertion here ends only this helper, not the test
    // that called it.
    void open(const std::vector<uint8_t>& file) {
        file_ = file;
        std::string error;
        ASSERT_TRUE(sbl_open_test_model(file_, &model_, &error)) << error;
    }
    // The name given here is the one each refusal starts with; the sentence lands in message_.
    bool check() { return SBL_JObjCheckDesc(model_.joint, "model.dat", message_, sizeof(message_)); }
    // Checks the joint animation against the joints, and the material animation too once a test
    // has set matanim_.
    bool check_anim() {
        return SBL_JObjCheckAnimDesc(model_.joint, model_.anim, matanim_, nullptr, "model.dat", message_,
                                     sizeof(message_));
    }
    // The skinned fixture's parts, writable: the translated records live in the translator's memory.
    SBL_Joint* bone(int n) { return n == 0 ? model_.joint->child : model_.joint->child->next; }
    // The animation tree runs parallel to the joint tree: this node, the root's child's next, is
    // the one that drives bone(1).
    SBL_AnimJoint* bone_anim() { return const_cast<SBL_AnimJoint*>(model_.anim->child->next); }
    SBL_FObjDesc* curve() { return bone_anim()->aobjdesc->fobjdesc; }
    SBL_TObjDesc* layer() { return model_.joint->u.dobjdesc->mobjdesc->texdesc; }
    // Lists one more attribute after the fixture shape's three.
    void add_attribute(const SBL_VtxDescList& extra) {
        SBL_PObjDesc* shape = model_.joint->u.dobjdesc->pobjdesc;
        for (int i = 0; i < 3; ++i) longer_verts_[i] = shape->verts[i];
        longer_verts_[3] = extra;
        longer_verts_[4] = shape->verts[3];
        shape->verts = longer_verts_;
    }
    // Loads, animates a few frames and draws the model; answers the GX lines.
    std::vector<std::string> draw(int frames = 3) {
        SBL_JObj* root = SBL_JObjLoadJoint(model_.joint);
        EXPECT_NE(root, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so a failed load is
        // reported above and ends the draw here with no lines.
        if (root == nullptr) return {};
        SBL_JObjAddAnimAll(root, model_.anim, nullptr, nullptr);
        // Comes after the animations are attached, as it sets the attached ones to frame 0; each
        // SBL_JObjAnimAll below then takes one step.
        SBL_JObjReqAnimAll(root, 0.0f);
        for (int i = 0; i < frames; ++i) SBL_JObjAnimAll(root);
        Mtx view;
        MtxSetIdentity(view);
        // Made only after loading and animating, so that the lines come from the drawing and not
        // from the set-up.
        SblGxLog log;
        SBL_JObjDispAll(root, view, 1, 0);
        SBL_JObjUnref(root);
        return log.lines();
    }

    std::vector<uint8_t> file_;
    SblTestModel model_;
    const SBL_MatAnimJoint* matanim_ = nullptr;  // checked with the joints' animation when set
    char message_[256] = "";
    SBL_VtxDescList longer_verts_[5] = {};
};

TEST_F(SblArchiveDamage, AShapeSetFromAnArchivePassesTheChecksAndDrawsItsFirstShape) {
    open(sbl_shape_set_model_archive());
    ASSERT_TRUE(check()) << message_;
    const std::vector<std::string> lines = draw();
    std::vector<std::string> begins;
    for (const std::string& line : lines) {
        if (line.rfind("GXBegin", 0) == 0) begins.push_back(line);
    }
    // 128 is GX_QUADS: one quad of four vertices in vertex format 0.
    EXPECT_EQ(begins, (std::vector<std::string>{"GXBegin 128 fmt 0 count 4"}));
    const Vec* pos = SBL_PObjBlendedPositions();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos[2].x, 1.0f);
    EXPECT_EQ(pos[2].y, 1.0f);

    // The format follows what the stream writes (three floats a position), whatever the list says.
    model_.joint->u.dobjdesc->pobjdesc->verts[0].comp_cnt = 0;
    const std::vector<std::string> xy = draw();
    // Attribute 9 is the position and component count 0 means x and y only. That is what the
    // edited list asks for, so this line would show the format taken from the list and not from
    // the stream.
    EXPECT_EQ(std::count(xy.begin(), xy.end(), "GXSetVtxAttrFmt fmt 0 attr 9 cnt 0 type 4 frac 0"), 0);

    // The vertices are streamed in the one format set up; a byte that starts no primitive ends the list.
    auto* list = const_cast<uint8_t*>(model_.joint->u.dobjdesc->pobjdesc->display);
    // The low three bits of a draw command choose the vertex format, here 6. The draw must still
    // begin in format 0, the one that was set up.
    list[0] = GX_QUADS | 6;
    // Offset 7 is where the next command would start: one command byte, two of count and four
    // one-byte indexes come before it. 0x68 has its top bit clear, so it is no draw command, and
    // the list must end there without a second GXBegin.
    list[7] = 0x68;
    list[8] = 0x65;
    list[9] = 0x24;
    begins.clear();
    for (const std::string& line : draw()) {
        if (line.rfind("GXBegin", 0) == 0) begins.push_back(line);
    }
    EXPECT_EQ(begins, (std::vector<std::string>{"GXBegin 128 fmt 0 count 4"}));

    // Coordinates given directly cannot be streamed: the stream writes their indexes.
    SBL_PObjDesc* shape = model_.joint->u.dobjdesc->pobjdesc;
    SBL_VtxDescList* verts = shape->verts;
    SBL_VtxDescList direct[3] = {{GX_VA_TEX0, GX_DIRECT, 1, GX_F32, 0, 8, nullptr}, verts[0], verts[1]};
    shape->verts = direct;
    EXPECT_FALSE(check());
    EXPECT_STREQ(message_, "model.dat holds a shape set whose vertex attributes cannot be streamed.");
    // The shape gets its own list back, and the check that passes next shows that the direct
    // coordinates alone caused the refusal.
    shape->verts = verts;
    ASSERT_TRUE(check()) << message_;

    // A table that names a vertex outside the positions is refused.
    model_.joint->u.dobjdesc->pobjdesc->u.shape_set->nb_vertex_index = 0;
    // The bad index goes into table 1, not table 0, so a check that looked only at the first shape
    // would miss it.
    const_cast<uint8_t*>(model_.joint->u.dobjdesc->pobjdesc->u.shape_set->vertex_idx_list[1])[3] = 200;
    model_.joint->u.dobjdesc->pobjdesc->u.shape_set->nb_vertex_index = 4;
    EXPECT_FALSE(check());
    EXPECT_STREQ(message_, "model.dat holds a shape set whose vertex indexes leave their arrays.");
}

// Each damage to the skinned fixture, and the sentence that refuses it.
TEST_F(SblArchiveDamage, AnimationsTheJointsCannotTakeAreRefused) {
    struct Case {
        const char* name;
        // A plain function pointer, so the damage lambdas cannot capture. What they hang into the
        // model is static because it has to outlive the call, and is reset on each use because a
        // static keeps its old contents.
        void (*damage)(SblArchiveDamage& t);
        const char* sentence;
    };
    const Case cases[] = {
        {"a curve that is its own next", [](SblArchiveDamage& t) { t.curve()->next = t.curve(); },
         "model.dat holds an animation whose curves do not end."},
        {"keys past the file", [](SblArchiveDamage& t) { t.curve()->length = 1u << 20; },
         "model.dat holds an animation curve whose keys run past the end of its file."},
        {"an animation tree that loops",
         [](SblArchiveDamage& t) { t.bone_anim()->child = const_cast<SBL_AnimJoint*>(t.model_.anim); },
         "model.dat holds an animation tree that loops or runs too deep."},
        {"angles of a quaternion joint",
         [](SblArchiveDamage& t) {
             // The refusal is about the pair: a track of angles on a joint flagged to hold its
             // rotation as a quaternion.
             t.curve()->type = 2;
             t.bone(1)->flags |= JOBJ_USE_QUATERNION;
         },
         "model.dat holds a joint animation with a track its joint cannot take."},
        {"a path position without its path", [](SblArchiveDamage& t) { t.curve()->type = 4; },
         "model.dat holds a joint animation with a track its joint cannot take."},
        {"a matrix column from one value", [](SblArchiveDamage& t) { t.curve()->type = 51; },
         "model.dat holds a joint animation with a track its joint cannot take."},
        {"a target outside the model, which would load unchecked",
         [](SblArchiveDamage& t) {
             static SBL_Joint stray;
             stray = {};
             // The stray joint is its own child, so a loader that followed it would not come to an
             // end. The check has to refuse it for not belonging to the model.
             stray.child = &stray;
             t.bone_anim()->aobjdesc->obj_id = &stray;
         },
         "model.dat holds an animation whose target joint is not part of the archive's models."},
        // Each layer takes the first texture animation of its id: eight layers of
        // one id load its 600 curves eight times.
        {"layers of one id that share a texture animation's curves",
         [](SblArchiveDamage& t) {
             // 8 layers times 600 curves is 4800, over the limit of 4096, while the 600 curves
             // counted once would pass. The check therefore has to count what loading makes, not
             // what the file holds.
             static SBL_TObjDesc layers[8];
             static SBL_FObjDesc curves[600];
             static SBL_AObjDesc aobj;
             static SBL_TexAnim texanim;
             static SBL_MatAnim mat;
             static SBL_MatAnimJoint node;
             for (int i = 0; i < 8; ++i) {
                 // Each layer is a copy of the fixture's, so all eight carry the same id and all
                 // match the single texture animation below.
                 layers[i] = *t.layer();
                 layers[i].next = i < 7 ? &layers[i + 1] : nullptr;
             }
             t.model_.joint->u.dobjdesc->mobjdesc->texdesc = layers;
             for (size_t i = 0; i < 600; ++i) {
                 curves[i] = {};
                 curves[i].next = i + 1 < 600 ? &curves[i + 1] : nullptr;
             }
             aobj = {};
             aobj.fobjdesc = curves;
             texanim = {};
             texanim.id = layers[0].id;
             texanim.aobjdesc = &aobj;
             mat = {};
             mat.texanim = &texanim;
             node = {};
             node.matanim = &mat;
             // Makes check_anim() pass this tree along; without it the material animation would
             // not be looked at.
             t.matanim_ = &node;
         },
         "model.dat holds a model animation of more than 4096 curves."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Close, reset, open, in this order, gives each case an undamaged model. The first round
        // closes a model that was not opened yet, which the call has to accept.
        sbl_close_test_model(&model_);
        sbl_test_reset_memory();
        open(sbl_skinned_model_archive());
        // Set back because a case may have left it on its own static tree, which would then be
        // checked against the fresh model.
        matanim_ = nullptr;
        // Both checks pass before the damage, so the refusal after it can only come from the
        // damage.
        ASSERT_TRUE(check()) << message_;
        ASSERT_TRUE(check_anim()) << message_;
        c.damage(*this);
        EXPECT_FALSE(check_anim());
        EXPECT_STREQ(message_, c.sentence);
    }
}

// Archives read together lie side by side, as a scene's members do: keys, an
// image or a display list that start in one and run on into the next one's data
// leave their own file all the same.
TEST_F(SblArchiveDamage, DataThatRunsIntoTheNextArchiveIsRefused) {
    struct Case {
        const char* name;
        // Makes the data start at or before `last`, the first archive's last byte, and end at `next`.
        void (*damage)(SblArchiveDamage& t, const uint8_t* last, const uint8_t* next);
        // A member pointer, because the damage to the keys shows in the animation check and the
        // other two in the joint check.
        bool (SblArchiveDamage::*check)();
        const char* sentence;
    };
    const Case cases[] = {
        {"a curve's keys",
         [](SblArchiveDamage& t, const uint8_t*, const uint8_t* next) {
             // Counts from the first key byte up to and including the byte at next: keys at offset
             // 100 with next at 1000 get a length of 901.
             t.curve()->length = static_cast<uint32_t>(next - t.curve()->ad) + 1;
         },
         &SblArchiveDamage::check_anim, "model.dat holds an animation curve whose keys run past the end of its file."},
        {"a layer's image",
         [](SblArchiveDamage& t, const uint8_t* last, const uint8_t* next) {
             // An 8-bit intensity image (format 1), tiles of 8 by 4 texels: one byte a texel.
             SBL_ImageDesc* image = t.layer()->imagedesc;
             image->format = 1;
             // Without mipmaps the size is that of the one image, which the height and address
             // below rely on.
             image->mipmap = 0;
             image->width = 8;
             // The bytes from last to next, both included, are rounded up to whole tiles of 32
             // bytes, and each tile adds 4 rows. With next 33 bytes after last, 34 bytes take 2
             // tiles: height 8, 64 bytes.
             image->height = static_cast<uint16_t>((next - last + 1 + 31) / 32 * 4);
             // Set back from the end, so that the final byte is the one at next. In the example
             // the image starts 63 bytes before next, which is still ahead of last.
             image->image_ptr = next + 1 - 8u * image->height;
         },
         &SblArchiveDamage::check, "model.dat holds a texture layer whose image runs past the end of its file."},
        {"a shape's display list",
         [](SblArchiveDamage& t, const uint8_t* last, const uint8_t* next) {
             SBL_PObjDesc* shape = t.model_.joint->u.dobjdesc->pobjdesc;
             // n_display counts blocks of 32 bytes, so the span is rounded up as for the image: 34
             // bytes take 2 blocks, and the list again ends on the byte at next.
             shape->n_display = static_cast<uint16_t>((next - last + 1 + 31) / 32);
             shape->display = next + 1 - 32u * shape->n_display;
         },
         &SblArchiveDamage::check, "model.dat holds a shape whose display list lies outside its file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sbl_close_test_model(&model_);
        sbl_test_reset_memory();
        std::vector<uint8_t> both = sbl_skinned_model_archive();
        const size_t first_size = both.size();
        both.insert(both.end(), both.begin(), both.end());
        open(both);
        // Opened from file_, the copy that open() keeps, and not from the local vector: the damage
        // functions subtract addresses of the two archives, which have to lie in one buffer.
        SblArchive* next = archive_open(file_.data() + first_size, first_size);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE((this->*c.check)()) << message_;
        // The last byte of the first archive's data. What follows the data in that archive lies
        // between it and next, so the two need not be neighbours.
        const uint8_t* last = archive_data(model_.archive) + archive_data_size(model_.archive) - 1;
        c.damage(*this, last, archive_data(next));
        EXPECT_FALSE((this->*c.check)());
        EXPECT_STREQ(message_, c.sentence);
        archive_close(next);
    }
}

TEST_F(SblArchiveDamage, JointTreesAndLayersTheDrawingCannotTakeAreRefused) {
    struct Case {
        const char* name;
        void (*damage)(SblArchiveDamage& t);
        const char* sentence;
    };
    static SBL_RObjDesc path_constraint;
    const Case cases[] = {
        {"a constraint on the path position",
         [](SblArchiveDamage& t) {
             path_constraint = {};
             // The 4 names the driven track, the same number as the path position in the animation
             // cases above; bone(1) has no path for it to move along.
             path_constraint.flags = ROBJ_ACTIVE | REFTYPE_EXP | 4;
             t.bone(1)->robjdesc = &path_constraint;
         },
         "model.dat holds a constraint that drives a track its joint cannot take."},
        {"positions of component type 6",
         [](SblArchiveDamage& t) { t.model_.joint->u.dobjdesc->pobjdesc->verts[1].comp_type = 6; },
         "model.dat holds a shape with a bad vertex attribute list."},
        {"a component count the vertex format has no field for",
         [](SblArchiveDamage& t) { t.model_.joint->u.dobjdesc->pobjdesc->verts[1].comp_cnt = 0x9E000000; },
         "model.dat holds a shape with a bad vertex attribute list."},
        {"a shape without positions",
         [](SblArchiveDamage& t) { t.model_.joint->u.dobjdesc->pobjdesc->verts[1].attr = GX_VA_CLR0; },
         "model.dat holds a shape with a bad vertex attribute list."},
        {"positions listed again without their data, which would leave the draw without them",
         [](SblArchiveDamage& t) { t.add_attribute({GX_VA_POS, GX_NONE, 0, GX_F32, 0, 0, nullptr}); },
         "model.dat holds a shape with a bad vertex attribute list."},
        {"a logic operation blending cannot express",
         [](SblArchiveDamage& t) {
             static SBL_PEDesc and_op;
             and_op = {};
             // Blend type 2 is GX's logic mode and operation 1 its AND; the operation's number is
             // the one in the sentence's parentheses.
             and_op.blend_type = 2;
             and_op.blend_logic_op = 1;
             const_cast<SBL_MObjDesc*>(t.model_.joint->u.dobjdesc->mobjdesc)->pedesc = &and_op;
         },
         "model.dat holds a material with a logic operation that cannot be drawn (1)."},
        {"coordinates the shape does not send", [](SblArchiveDamage& t) { t.layer()->src = 5; },
         "model.dat holds a texture layer whose texture coordinates its shape does not send."},
        {"coordinate source 21", [](SblArchiveDamage& t) { t.layer()->src = 21; },
         "model.dat holds a texture layer whose texture coordinates come from an unknown source."},
        {"a bump map on reflection coordinates",
         [](SblArchiveDamage& t) { t.layer()->blend_flags |= TOBJ_BUMP | TOBJ_COORD_REFLECTION; },
         "model.dat holds a texture layer whose bump map is on reflection, highlight or shadow coordinates."},
        {"binormals from a normal attribute without its NBT count",
         [](SblArchiveDamage& t) {
             // Component count 0 is a normal alone, although the attribute is GX_VA_NBT. The check
             // has to go by the count, not by the attribute's name; the next case asks for
             // binormals with the shape's own list.
             t.add_attribute({GX_VA_NBT, GX_DIRECT, 0, GX_F32, 0, 0, nullptr});
             t.layer()->src = 2;
         },
         "model.dat holds a texture layer that needs binormals and tangents its shape does not send."},
        {"binormals without NBT normals", [](SblArchiveDamage& t) { t.layer()->src = 2; },
         "model.dat holds a texture layer that needs binormals and tangents its shape does not send."},
        {"an envelope shape under no skeleton",
         [](SblArchiveDamage& t) {
             // The flag goes from the root and from both bones, since a skeleton joint left above
             // the shape could still serve it.
             const_cast<SBL_Joint*>(t.model_.joint)->flags &= ~JOBJ_SKELETON_ROOT;
             t.bone(0)->flags &= ~JOBJ_SKELETON;
             t.bone(1)->flags &= ~JOBJ_SKELETON;
         },
         "model.dat holds an envelope shape under no skeleton joint."},
        {"an image 0 texels wide", [](SblArchiveDamage& t) { t.layer()->imagedesc->width = 0; },
         "model.dat holds a texture layer with an image 0 texels wide or high."},
        {"a bump layer past the stage limit",
         [](SblArchiveDamage& t) {
             // Lit and specular with eight layers take 15 stages; the bump layer's two more do not fit.
             static SBL_TObjDesc chain[8];
             SBL_MObjDesc* m = t.model_.joint->u.dobjdesc->mobjdesc;
             for (int i = 0; i < 8; ++i) {
                 chain[i] = *t.layer();
                 chain[i].next = i < 7 ? &chain[i + 1] : nullptr;
             }
             // 15 + 2 makes 17 stages, one more than the 16 that GX has.
             chain[7].blend_flags |= TOBJ_BUMP;
             m->texdesc = chain;
             m->rendermode |= MOBJ_LIT | MOBJ_SPECULAR;
         },
         "model.dat holds a material with more TEV stages than the hardware has."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sbl_close_test_model(&model_);
        sbl_test_reset_memory();
        open(sbl_skinned_model_archive());
        ASSERT_TRUE(check()) << message_;
        c.damage(*this);
        EXPECT_FALSE(check());
        EXPECT_STREQ(message_, c.sentence);
    }
}

// Loading recurses on children and siblings: a chain of either, past the limit, is refused.
TEST_F(SblArchiveDamage, AJointTreeNestedDeeperThanTheLoaderGoesIsRefused) {
    // The same chain is built once through child and once through next, since both count towards
    // the depth.
    for (SBL_Joint* SBL_Joint::*link : {&SBL_Joint::child, &SBL_Joint::next}) {
        std::vector<SBL_Joint> chain(4100);
        // The last joint's link stays null, so the chain is finite and is refused for its length,
        // not as a loop.
        for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i].*link = &chain[i + 1];
        EXPECT_FALSE(SBL_JObjCheckDesc(chain.data(), "deep.dat", message_, sizeof(message_)));
        EXPECT_STREQ(message_, "deep.dat holds a joint tree nested more than 4096 joints deep (children and siblings).");
        // Cuts the chain after index 4095, which leaves 4096 joints: exactly the limit, and
        // accepted.
        chain[4095].*link = nullptr;
        EXPECT_TRUE(SBL_JObjCheckDesc(chain.data(), "deep.dat", message_, sizeof(message_))) << message_;
    }
}

// The texture animation the checks accept plays: the layer shows the I8 image,
// then the C8 image with the palette its palette track put in force.
TEST_F(SblArchiveDamage, ATextureAnimationThatPassesSwitchesToAPaletteImageWithItsPalette) {
    open(sbl_texture_anim_archive(false));
    const SBL_MatAnimJoint* matanim = model_.matanim;
    ASSERT_NE(matanim, nullptr);
    matanim_ = matanim;
    ASSERT_TRUE(check()) << message_;
    ASSERT_TRUE(check_anim()) << message_;
    const struct {
        int frames;
        // The space at the end matters: without it "fmt 1" would also match formats 10 and 14.
        const char* format;
        size_t palettes;
    } rows[] = {{1, "fmt 1 ", 0}, {5, "fmt 1 ", 0}, {7, "fmt 9 ", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frames);
        // Each row loads a new tree, so its frame count starts from 0 and does not add to the row
        // before.
        SBL_JObj* root = SBL_JObjLoadJoint(model_.joint);
        ASSERT_NE(root, nullptr);
        SBL_JObjAddAnimAll(root, model_.anim, matanim, nullptr);
        SBL_JObjReqAnimAll(root, 0.0f);
        for (int i = 0; i < row.frames; ++i) SBL_JObjAnimAll(root);
        Mtx view;
        MtxSetIdentity(view);
        SblGxLog log;
        SBL_JObjDispAll(root, view, 1, 0);
        SBL_JObjUnref(root);
        const std::vector<std::string> textures = log.starting_with("GXLoadTexObj");
        // Stops the test here on a wrong count, since textures[0] is read next.
        ASSERT_EQ(textures.size(), 1u);
        EXPECT_NE(textures[0].find(row.format), std::string::npos) << textures[0];
        EXPECT_EQ(log.starting_with("GXInitTlutObj").size(), row.palettes);
        if (row.palettes > 0) {
            // The palette has to arrive with its own format and all 16 entries, not just be
            // present.
            EXPECT_NE(log.starting_with("GXInitTlutObj")[0].find("fmt 1 entries 16"), std::string::npos);
        }
    }
}

// Two joint trees of one model may reach one layer (a set's joint and the joint
// below it that a chained set plays on): an animation of one that starts without
// a palette, on the layer the other's leaves showing a palette image, is refused
// though each place alone passes.
TEST_F(SblArchiveDamage, AnimationSwitchesAreCheckedAcrossEveryPlaceThatReachesALayer) {
    open(sbl_texture_anim_archive(false));
    ASSERT_NE(model_.matanim, nullptr);
    // The layer's image track alone, over the I8 image: it puts no palette in force.
    const SBL_TexAnim& shown = *model_.matanim->matanim->texanim;
    // Copies are cut down instead of the archive's own records, because places[0] below still
    // needs the whole animation with its palette track.
    SBL_FObjDesc image_track = *shown.aobjdesc->fobjdesc;
    image_track.next = nullptr;
    SBL_AObjDesc aobj = *shown.aobjdesc;
    aobj.fobjdesc = &image_track;
    SBL_TexAnim texanim = shown;
    texanim.aobjdesc = &aobj;
    // Only the first entry of the image table stays in use, the I8 image, which needs no palette.
    texanim.n_imagetbl = 1;
    texanim.tluttbl = nullptr;
    texanim.n_tluttbl = 0;
    SBL_MatAnim matanim{nullptr, nullptr, &texanim, nullptr};
    SBL_MatAnimJoint node{nullptr, nullptr, &matanim};
    const SBL_MatAnimJoint* palette_image[1] = {model_.matanim};
    const SBL_MatAnimJoint* no_palette[1] = {&node};
    // Both places name the same joint tree and so reach the same layer; they differ only in the
    // animation they bring.
    const SBL_MatAnimPlace places[2] = {{model_.joint, palette_image, 1}, {model_.joint, no_palette, 1}};
    EXPECT_TRUE(SBL_JObjCheckAnimSwitches(&places[0], 1, "model.dat", message_, sizeof(message_))) << message_;
    EXPECT_TRUE(SBL_JObjCheckAnimSwitches(&places[1], 1, "model.dat", message_, sizeof(message_))) << message_;
    // The first place can leave the layer on the palette image, and the second then starts on it
    // without a palette. Neither call above can see this, as each is given one place.
    EXPECT_FALSE(SBL_JObjCheckAnimSwitches(places, 2, "model.dat", message_, sizeof(message_)));
    EXPECT_STREQ(message_,
                 "model.dat holds a texture animation that starts without a palette on a layer an animation leaves "
                 "showing a palette image.");
}

TEST_F(SblArchiveDamage, TextureAnimationImagesAreCheckedLikeLayerImages) {
    open(sbl_skinned_model_archive());
    // A copy, so the edits below leave the layer alone; its image_ptr still points at the
    // archive's image, against which the size is checked.
    SBL_ImageDesc image = *layer()->imagedesc;
    SBL_ImageDesc* table[2] = {&image, nullptr};
    SBL_TexAnim anim{};
    anim.imagetbl = table;
    anim.n_imagetbl = 1;
    EXPECT_TRUE(SBL_TObjCheckTexAnim(&anim, "model.dat", message_, sizeof(message_))) << message_;
    // GX has no texture format 7: its plain formats run from 0 to 6 and go on at 8.
    image.format = 7;
    EXPECT_FALSE(SBL_TObjCheckTexAnim(&anim, "model.dat", message_, sizeof(message_)));
    EXPECT_STREQ(message_, "model.dat holds a texture animation with an unknown image format.");
    image.format = 6;
    // Format 6 is RGBA8, tiles of 4 by 4 texels and 64 bytes: at a width of 512 each row of tiles
    // takes 128 * 64 = 8192 bytes.
    image.width = 512;
    EXPECT_FALSE(SBL_TObjCheckTexAnim(&anim, "model.dat", message_, sizeof(message_)));
    EXPECT_STREQ(message_, "model.dat holds a texture animation whose image runs past the end of its file.");
    anim.next = &anim;
    // Narrow again, so that the image fits and the chain's loop is what gets refused.
    image.width = 4;
    EXPECT_FALSE(SBL_TObjCheckTexAnim(&anim, "model.dat", message_, sizeof(message_)));
    EXPECT_STREQ(message_, "model.dat holds a texture animation chain that loops.");
}

TEST(SblArchiveTables, ATableSharedByTwoCountsHoldsTheLargerOnesEntries) {
    SblArchiveWriter w;
    uint32_t images[3];
    for (uint32_t& image : images) {
        image = w.reserve(0x18);
        w.u16(image + 4, 4);
        w.u16(image + 6, 4);
    }
    // Three pointers of 4 bytes. Both records below point at this one table, the first with a
    // count of 1, the second with 3.
    const uint32_t table = w.reserve(12);
    for (uint32_t i = 0; i < 3; ++i) w.pointer(table + 4 * i, images[i]);
    const uint32_t one = w.reserve(0x18);
    w.pointer(one + 0x0C, table);
    w.u16(one + 0x14, 1);
    const uint32_t three = w.reserve(0x18);
    w.pointer(three + 0x0C, table);
    w.u16(three + 0x14, 3);
    w.add_public("one", one);
    w.add_public("three", three);
    const std::vector<uint8_t> file = w.finish();
    SblArchive* archive = archive_open(file.data(), file.size());
    ASSERT_NE(archive, nullptr);
    const SblTypeDesc* type = sbl_test_type_named("SBL_TexAnim");
    // The record with the smaller count is translated first, so the table is met with one entry
    // before the second record asks for three.
    const auto* a = static_cast<const SBL_TexAnim*>(archive_translate(archive, type, archive_find_public(archive, "one")));
    const auto* b =
        static_cast<const SBL_TexAnim*>(archive_translate(archive, type, archive_find_public(archive, "three")));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->imagetbl, nullptr);
    // Entry 2 lies past the first record's count; it would be lost if the table kept the length of
    // its first use.
    ASSERT_NE(b->imagetbl[2], nullptr);
    EXPECT_EQ(b->imagetbl[2]->width, 4);
    // An image reached through both records is one translated object, not two equal ones.
    EXPECT_EQ(a->imagetbl[0], b->imagetbl[0]);
    archive_close(archive);
}

}  // namespace
