/*
 * Builds small big-endian model archives in memory and runs them through opening, translation,
 * description checks, loading, animation and drawing. The tests look descriptions up by public
 * symbol, check them before building live joints, and compare the results with matrices or logged
 * GX calls worked out by hand. Each test begins by resetting the shared test memory, because the
 * class-wide live-object counts read at the end must reflect that test alone. Live objects are
 * released before the archive or model they were built from is closed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <cctype>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tobj.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "tests/support/core_sbl_descs.h"
#include "tests/support/sbl_archive_writer.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"
#include "tests/support/sbl_model_fixture.h"

namespace {

// A root joint with one child one unit along x, and an animation of the child's
// translate.x from 1 to 11 over ten frames, written as a disc archive holds them.
std::vector<uint8_t> model_archive() {
    SblArchiveWriter w;
    const uint32_t root = w.reserve(0x40);
    const uint32_t child = w.reserve(0x40);
    const uint32_t name = w.add_string("sbl_jobj");
    for (uint32_t j : {root, child}) {
        // Both joints point at one shared name string; the pointer is written through the
        // relocating call because it is an offset into the file's data.
        w.pointer(j + 0x00, name);
        for (int i = 0; i < 3; ++i) w.f32(j + 0x20 + 4 * i, 1.0f);  // scale
    }
    w.u32(root + 0x04, JOBJ_SUB_OPA);
    w.pointer(root + 0x08, child);
    w.f32(child + 0x2C, 1.0f);  // position.x
    // Key stream: two linear keys, values 1 and 11 as floats (low byte first), waits of 10.
    const uint8_t keys[] = {0x12, 0x00, 0x00, 0x80, 0x3F, 10, 0x00, 0x00, 0x30, 0x41, 10};
    const uint32_t stream = w.add_bytes(keys, sizeof(keys));
    const uint32_t fobj = w.reserve(0x14);
    w.u32(fobj + 0x04, sizeof(keys));
    w.u8(fobj + 0x0C, 5);  // translate.x
    w.pointer(fobj + 0x10, stream);
    const uint32_t aobj = w.reserve(0x10);
    w.f32(aobj + 0x04, 100.0f);
    w.pointer(aobj + 0x08, fobj);
    const uint32_t anim_root = w.reserve(0x14);
    const uint32_t anim_child = w.reserve(0x14);
    // The animation tree mirrors the joint tree: the root entry carries no curve and just leads to
    // the child's entry, so the curve lands on the child joint.
    w.pointer(anim_root + 0x00, anim_child);
    w.pointer(anim_child + 0x08, aobj);
    w.add_public("model_joint", root);
    w.add_public("model_anim", anim_root);
    return w.finish();
}

TEST(SblArchiveModelTest, AJointTreeFromAnArchiveLoadsAndAnimates) {
    sbl_test_reset_memory();
    const std::vector<uint8_t> file = model_archive();
    SblArchive* archive = archive_open(file.data(), file.size());
    ASSERT_NE(archive, nullptr);
    const auto* joint = static_cast<const SBL_Joint*>(
        archive_translate(archive, sbl_test_type_named("SBL_Joint"), archive_find_public(archive, "model_joint")));
    const auto* anim = static_cast<const SBL_AnimJoint*>(
        archive_translate(archive, sbl_test_type_named("SBL_AnimJoint"), archive_find_public(archive, "model_anim")));
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(std::string(joint->class_name), "sbl_jobj");

    // The description is checked before loading, and the message buffer explains a refusal if the
    // assertion fails.
    char message[200];
    ASSERT_TRUE(SBL_JObjCheckDesc(joint, "model.dat", message, sizeof(message))) << message;
    SBL_JObj* root = SBL_JObjLoadJoint(joint);
    ASSERT_NE(root, nullptr);
    SBL_JObjAddAnimAll(root, anim, nullptr, nullptr);
    // Requesting frame 0 makes the first step below evaluate frame 0 itself, so the first sample
    // is 1 rather than 2.
    SBL_JObjReqAnimAll(root, 0.0f);
    std::vector<float> x;
    for (int frame = 0; frame < 4; ++frame) {
        SBL_JObjAnimAll(root);
        // The matrix is rebuilt from the animated translate before it is read. The root adds no
        // offset and has unit scale, so the child's x translation equals the curve's value.
        SBL_JObjSetupMatrix(root->child);
        x.push_back(root->child->mtx[0][3]);
    }
    // The curve climbs (11 - 1) / 10 = 1 per frame, giving 1, 2, 3, 4 for frames 0 to 3.
    EXPECT_EQ(x, (std::vector<float>{1, 2, 3, 4}));
    // Dropping the root's reference must free the child as well, which the zero count confirms.
    SBL_JObjUnref(root);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
    archive_close(archive);
}

}  // namespace

namespace {

// Replaces each "0x" and the hex digits after it with "@", so that log lines holding run-dependent
// pointers can be compared exactly. "GXCallDisplayList 0x7f10 size 32" becomes "GXCallDisplayList
// @ size 32"; a hash printed without "0x" is kept and still compared.
std::vector<std::string> without_addresses(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (std::string line : lines) {
        // The search resumes at the replaced spot, which now holds "@", so it moves on and also
        // finds later addresses in the same line.
        for (size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at)) {
            // The cast matters because isxdigit is undefined for negative char values.
            size_t end = at + 2;
            while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
            line.replace(at, end - at, "@");
        }
        out.push_back(line);
    }
    return out;
}

TEST(SblArchiveModelTest, ASkinnedTexturedModelLoadsAnimatesAndDraws) {
    sbl_test_reset_memory();
    const std::vector<uint8_t> file = sbl_skinned_model_archive();
    SblTestModel model;
    std::string error;
    ASSERT_TRUE(sbl_open_test_model(file, &model, &error)) << error;
    char message[200];
    ASSERT_TRUE(SBL_JObjCheckDesc(model.joint, "model.dat", message, sizeof(message))) << message;
    SBL_JObj* root = SBL_JObjLoadJoint(model.joint);
    ASSERT_NE(root, nullptr);
    SBL_DObj* dobj = SBL_JObjGetDObj(root);
    ASSERT_NE(dobj, nullptr);
    EXPECT_EQ(SBL_DObjGetFlags(dobj), DOBJ_OPAQUE);
    ASSERT_NE(dobj->mobj->tobj, nullptr);
    EXPECT_EQ(dobj->pobj->flags & POBJ_KIND_MASK, POBJ_ENVELOPE);

    SBL_JObjAddAnimAll(root, model.anim, nullptr, nullptr);
    SBL_JObjReqAnimAll(root, 0.0f);
    // Four calls evaluate frames 0 to 3, so the pose drawn is three steps past the start.
    for (int frame = 0; frame < 4; ++frame) SBL_JObjAnimAll(root);
    Mtx view;
    MtxSetIdentity(view);
    SblGxLog log;
    SBL_JObjDispAll(root, view, 1, 0);
    // A TEV stage computes d + (1 - c) * a + c * b. With a and d zero (15), b the texture colour
    // (8) and c register C0 (2), colour reduces to texture times C0; in alpha, zeros (7)
    // everywhere but d leave the register's alpha.
    const std::vector<std::string> expected = {
        // One stage: texture colour times the diffuse colour held in register 1 (C0),
        // alpha the material's 1.0 from the same register.
        "GXSetTevColor reg 1  ff 80 ff ff",
        "GXSetTevOrder stage 0 coord 0 map 0 chan 255",
        "GXSetTevColorOp stage 0  op 0 bias 0 scale 0 clamp 1 out 0",
        "GXSetTevColorIn stage 0  a 15 b 8 c 2 d 15",
        "GXSetTevAlphaOp stage 0  op 0 bias 0 scale 0 clamp 1 out 0",
        "GXSetTevAlphaIn stage 0  a 7 b 7 c 7 d 1",
    };
    std::vector<std::string> tev;
    for (const std::string& line : log.lines()) {
        // The bare "GXSetTevColor" prefix also catches the ColorOp and ColorIn calls, while the
        // trailing space after "GXSetTevKColor" keeps out longer names that start the same way.
        // Log order is preserved, so an extra or reordered stage setup fails the comparison.
        if (line.rfind("GXSetTevColor", 0) == 0 || line.rfind("GXSetTevKColor ", 0) == 0 ||
            line.rfind("GXSetTevOrder", 0) == 0 || line.rfind("GXSetTevAlpha", 0) == 0)
            tev.push_back(line);
    }
    EXPECT_EQ(tev, expected);
    EXPECT_EQ(without_addresses(log.starting_with("GXLoadTexObj")),
              (std::vector<std::string>{"GXLoadTexObj @ map 0  data @ (hash64 e508fde5) 4x4 fmt 6 wrap 0/0 tlut 0"}));
    EXPECT_EQ(log.starting_with("GXSetTexCoordGen2"),
              (std::vector<std::string>{"GXSetTexCoordGen2 coord 0 type 1 src 4 mtx 60 norm 0 post 64"}));
    // Bone A alone; half of bone B's lift after three steps (0.05 a frame).
    const std::vector<std::string> pos = log.starting_with("GXLoadPosMtxImm");
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_EQ(pos[0], "GXLoadPosMtxImm id 0  [1 0 0 -1 | 0 1 0 0 | 0 0 1 0]");
    // The 38-character prefix ends just before the y translation, which is parsed as a number and
    // compared with a tolerance: 3 * 0.05 / 2 = 0.075. The second matrix has id 3 because each
    // position matrix takes three rows of matrix memory.
    EXPECT_EQ(pos[1].substr(0, 38), "GXLoadPosMtxImm id 3  [1 0 0 0 | 0 1 0");
    EXPECT_NEAR(std::stof(pos[1].substr(38)), 0.075f, 1e-6f);
    // Attribute 0, the position matrix index, is sent directly with each vertex and picks between
    // the two matrices; position (9) and texture coordinate (13) are 8-bit indices.
    EXPECT_EQ(log.starting_with("GXSetVtxDesc"),
              (std::vector<std::string>{"GXSetVtxDesc attr 0 type 1", "GXSetVtxDesc attr 9 type 2",
                                        "GXSetVtxDesc attr 13 type 2"}));
    EXPECT_EQ(without_addresses(log.starting_with("GXCallDisplayList")),
              (std::vector<std::string>{"GXCallDisplayList @ size 32"}));

    SBL_JObjUnref(root);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
    EXPECT_EQ(sblDObj.base.head.nb_exist, 0u);
    EXPECT_EQ(sblTObj.base.head.nb_exist, 0u);

    // An image larger than the file holds is refused before anything reads it.
    SBL_ImageDesc* image = model.joint->u.dobjdesc->mobjdesc->texdesc->imagedesc;
    image->width = 1024;
    EXPECT_FALSE(SBL_JObjCheckDesc(model.joint, "model.dat", message, sizeof(message)));
    EXPECT_STREQ(message, "model.dat holds a texture layer whose image runs past the end of its file.");
    sbl_close_test_model(&model);
}

}  // namespace

namespace {

// An animation whose target is a block of the file that nothing translates as a
// joint, beside one whose target is the translated model.
std::vector<uint8_t> targeted_animation_archive() {
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    const uint32_t joint = w.reserve(0x40);
    w.pointer(joint + 0x00, name);
    const uint32_t stray = w.reserve(0x40);
    // The first word, where a joint has its name pointer, is written as a plain unrelocated value,
    // so the block cannot pass for a joint. The pointer to the block is itself a proper relocated
    // offset, so the refusal concerns what the target is, not where it lies.
    w.u32(stray + 0x00, 0xDEADBEEF);
    const uint32_t to_stray = w.reserve(0x10);
    w.pointer(to_stray + 0x0C, stray);
    const uint32_t to_joint = w.reserve(0x10);
    w.pointer(to_joint + 0x0C, joint);
    w.add_public("joint", joint);
    w.add_public("to_stray", to_stray);
    w.add_public("to_joint", to_joint);
    return w.finish();
}

TEST(SblArchiveModelTest, AnAnimationTargetOutsideTheTranslatedJointsIsRefused) {
    sbl_test_reset_memory();
    const std::vector<uint8_t> file = targeted_animation_archive();
    SblArchive* archive = archive_open(file.data(), file.size());
    ASSERT_NE(archive, nullptr);
    const auto* joint = static_cast<const SBL_Joint*>(
        archive_translate(archive, sbl_test_type_named("SBL_Joint"), archive_find_public(archive, "joint")));
    const auto* to_joint = static_cast<const SBL_AObjDesc*>(
        archive_translate(archive, sbl_test_type_named("SBL_AObjDesc"), archive_find_public(archive, "to_joint")));
    const auto* to_stray = static_cast<const SBL_AObjDesc*>(
        archive_translate(archive, sbl_test_type_named("SBL_AObjDesc"), archive_find_public(archive, "to_stray")));
    ASSERT_NE(to_joint, nullptr);
    ASSERT_NE(to_stray, nullptr);
    // Comparing addresses shows that the animation's target resolves to the very joint translated
    // above, not to a second copy.
    EXPECT_EQ(to_joint->obj_id, joint);
    char message[200] = "";
    EXPECT_TRUE(SBL_AObjCheckDesc(to_joint, "anim.dat", message, sizeof(message))) << message;
    EXPECT_FALSE(SBL_AObjCheckDesc(to_stray, "anim.dat", message, sizeof(message)));
    EXPECT_STREQ(message, "anim.dat holds an animation whose target joint is not part of the archive's models.");
    // Loading the refused description still yields an animation object, but with a null target and
    // no joint created for the stray block.
    SBL_AObj* aobj = SBL_AObjLoadDesc(to_stray);
    EXPECT_EQ(aobj->target, nullptr);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
    SBL_AObjRemove(aobj);
    archive_close(archive);
}

}  // namespace
