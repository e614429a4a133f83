// The model group's tree walk on slots built in code: instance joints hide what
// is below them, and display lists and vertex arrays must lie in the slot's
// archive bytes with an extent the translation recorded.
#include "port/src/selftest/model_tree_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr int32_t kWalkSlot = 0x11;

class ModelTreeWalk : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        model_layer_forget();
        ASSERT_EQ(model_slot_create(kWalkSlot), 1);
        file_ = model_scene_archive(10.0f, 1, true);
        ASSERT_EQ(model_slot_setup(kWalkSlot, file_.data(), static_cast<uint32_t>(file_.size())), 1);
        slot_ = model_slot(kWalkSlot);
    }
    void TearDown() override { model_slot_unload(kWalkSlot); }

    ModelTreeStats walk(uint32_t raw_bytes) const {
        ModelTreeStats t{};
        t.raw = file_.data();
        t.raw_bytes = raw_bytes;
        model_tree_walk(slot_->root->child, t);
        return t;
    }
    SBL_PObj* shape() const { return SBL_JObjGetDObj(slot_->root->child->child)->pobj; }

    std::vector<uint8_t> file_;
    ModelSlot* slot_ = nullptr;
};

TEST_F(ModelTreeWalk, CountsAsTheGameDoesWithEveryArrayInTheArchive) {
    const ModelTreeStats t = walk(static_cast<uint32_t>(file_.size()));
    EXPECT_EQ(t.joints, slot_->joint_count);
    EXPECT_EQ(t.joints, 3u);
    EXPECT_EQ(t.dobjs, 1u);
    EXPECT_EQ(t.pobjs, slot_->pobj_count);
    EXPECT_EQ(t.arrays, 1u);
    EXPECT_EQ(t.arrays_with_extent, 1u);
    EXPECT_EQ(t.outside, 0u);
    EXPECT_EQ(t.bad_scales, 0u);
}

TEST_F(ModelTreeWalk, FindsWhatLiesOutsideLacksAnExtentOrHasNoFiniteScale) {
    // An archive cut to its header leaves the display list and the array outside.
    EXPECT_EQ(walk(32).outside, 2u);
    // An array moved to bytes of the archive that hold no array has no extent.
    SBL_VtxDescList* verts = shape()->verts;
    const uint8_t* array = verts->vertex;
    verts->vertex = file_.data() + 36;
    ModelTreeStats t = walk(static_cast<uint32_t>(file_.size()));
    EXPECT_EQ(t.outside, 0u);
    EXPECT_EQ(t.arrays_with_extent, 0u);
    verts->vertex = array;
    slot_->root->child->child->next->scale.y = std::numeric_limits<float>::infinity();
    EXPECT_EQ(walk(static_cast<uint32_t>(file_.size())).bad_scales, 1u);
}

TEST_F(ModelTreeWalk, AnInstanceJointHidesItsSubtree) {
    SBL_JObj* top = slot_->root->child;
    top->flags |= JOBJ_INSTANCE;
    const ModelTreeStats t = walk(static_cast<uint32_t>(file_.size()));
    EXPECT_EQ(t.joints, 1u);
    EXPECT_EQ(t.pobjs, 0u);
    top->flags &= ~JOBJ_INSTANCE;
}

}  // namespace
