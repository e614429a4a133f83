#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/jobj.h"
#include "port/src/gamedata/sbl_archive.h"
#include "port/src/gamedata/sbl_types.h"
#include "tests/support/sbl_archive_writer.h"
#include "tests/support/sbl_heap.h"

namespace {

const SblTypeDesc* type_named(const char* name) {
    for (const SblTypeDesc* t : kSblTypes) {
        if (std::strcmp(t->name, name) == 0) return t;
    }
    return nullptr;
}

// A root joint with one child one unit along x, and an animation of the child's
// translate.x from 1 to 11 over ten frames, written as a disc archive holds them.
std::vector<uint8_t> model_archive() {
    SblArchiveWriter w;
    const uint32_t root = w.reserve(0x40);
    const uint32_t child = w.reserve(0x40);
    const uint32_t name = w.add_string("sbl_jobj");
    for (uint32_t j : {root, child}) {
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
        archive_translate(archive, type_named("SBL_Joint"), archive_find_public(archive, "model_joint")));
    const auto* anim = static_cast<const SBL_AnimJoint*>(
        archive_translate(archive, type_named("SBL_AnimJoint"), archive_find_public(archive, "model_anim")));
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(std::string(joint->class_name), "sbl_jobj");

    char message[200];
    ASSERT_TRUE(SBL_JObjCheckDesc(joint, "model.dat", message, sizeof(message))) << message;
    SBL_JObj* root = SBL_JObjLoadJoint(joint);
    ASSERT_NE(root, nullptr);
    SBL_JObjAddAnimAll(root, anim, nullptr, nullptr);
    SBL_JObjReqAnimAll(root, 0.0f);
    std::vector<float> x;
    for (int frame = 0; frame < 4; ++frame) {
        SBL_JObjAnimAll(root);
        SBL_JObjSetupMatrix(root->child);
        x.push_back(root->child->mtx[0][3]);
    }
    EXPECT_EQ(x, (std::vector<float>{1, 2, 3, 4}));
    SBL_JObjUnref(root);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
    archive_close(archive);
}

}  // namespace
