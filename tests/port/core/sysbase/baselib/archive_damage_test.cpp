// Crafted and damaged model archives: what the load checks accept draws without
// a fatal, and what they refuse is named in one sentence with the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "port/src/gamedata/sbl_archive.h"
#include "port/src/gamedata/sbl_types.h"
#include "tests/support/sbl_archive_writer.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"
#include "tests/support/sbl_model_fixture.h"

namespace {

const SblTypeDesc* type_named(const char* name) {
    for (const SblTypeDesc* t : kSblTypes) {
        if (std::string(t->name) == name) return t;
    }
    return nullptr;
}

class SblArchiveDamage : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }
    void TearDown() override { sbl_close_test_model(&model_); }

    void open(const std::vector<uint8_t>& file) {
        file_ = file;
        std::string error;
        ASSERT_TRUE(sbl_open_test_model(file_, &model_, &error)) << error;
    }
    bool check() { return SBL_JObjCheckDesc(model_.joint, "model.dat", message_, sizeof(message_)); }
    // Loads, animates a few frames and draws the model; answers the GX lines.
    std::vector<std::string> draw(int frames = 3) {
        SBL_JObj* root = SBL_JObjLoadJoint(model_.joint);
        EXPECT_NE(root, nullptr);
        if (root == nullptr) return {};
        SBL_JObjAddAnimAll(root, model_.anim, nullptr, nullptr);
        SBL_JObjReqAnimAll(root, 0.0f);
        for (int i = 0; i < frames; ++i) SBL_JObjAnimAll(root);
        Mtx view;
        MtxSetIdentity(view);
        SblGxLog log;
        SBL_JObjDispAll(root, view, 1, 0);
        SBL_JObjUnref(root);
        return log.lines();
    }

    std::vector<uint8_t> file_;
    SblTestModel model_;
    char message_[256] = "";
};

TEST_F(SblArchiveDamage, AShapeSetFromAnArchivePassesTheChecksAndDrawsItsFirstShape) {
    open(sbl_shape_set_model_archive());
    ASSERT_TRUE(check()) << message_;
    const std::vector<std::string> lines = draw();
    std::vector<std::string> begins;
    for (const std::string& line : lines) {
        if (line.rfind("GXBegin", 0) == 0) begins.push_back(line);
    }
    EXPECT_EQ(begins, (std::vector<std::string>{"GXBegin 128 fmt 0 count 4"}));
    const Vec* pos = SBL_PObjBlendedPositions();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos[2].x, 1.0f);
    EXPECT_EQ(pos[2].y, 1.0f);

    // A table that names a vertex outside the positions is refused.
    model_.joint->u.dobjdesc->pobjdesc->u.shape_set->nb_vertex_index = 0;
    const_cast<uint8_t*>(model_.joint->u.dobjdesc->pobjdesc->u.shape_set->vertex_idx_list[1])[3] = 200;
    model_.joint->u.dobjdesc->pobjdesc->u.shape_set->nb_vertex_index = 4;
    EXPECT_FALSE(check());
    EXPECT_STREQ(message_, "model.dat holds a shape set whose vertex indexes leave their arrays.");
}

TEST(SblArchiveTables, ATableSharedByTwoCountsHoldsTheLargerOnesEntries) {
    SblArchiveWriter w;
    uint32_t images[3];
    for (uint32_t& image : images) {
        image = w.reserve(0x18);
        w.u16(image + 4, 4);
        w.u16(image + 6, 4);
    }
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
    const SblTypeDesc* type = type_named("SBL_TexAnim");
    const auto* a = static_cast<const SBL_TexAnim*>(archive_translate(archive, type, archive_find_public(archive, "one")));
    const auto* b =
        static_cast<const SBL_TexAnim*>(archive_translate(archive, type, archive_find_public(archive, "three")));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->imagetbl, nullptr);
    ASSERT_NE(b->imagetbl[2], nullptr);
    EXPECT_EQ(b->imagetbl[2]->width, 4);
    EXPECT_EQ(a->imagetbl[0], b->imagetbl[0]);
    archive_close(archive);
}

}  // namespace
