// The joint group's pieces on models built in code: the draw-order walk over
// instance joints, the PORT_DUMP_JOINTS list, and the dump files' layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/sbl/jobj.h"
#include "platform/base/byte_order.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/src/selftest/joint_draw_order.h"
#include "port/src/selftest/joint_dump.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/sbl_archive_writer.h"

namespace {

constexpr int32_t kSlot = 0x13;
constexpr uint32_t kDrawnOpaque = 1u << 28;

// A joint description: flags, scale 1, a position.
uint32_t joint(SblArchiveWriter& w, uint32_t name, uint32_t flags, float x, float y, float z) {
    const uint32_t j = w.reserve(0x40);
    w.pointer(j + 0x00, name);
    w.u32(j + 0x04, flags);
    for (int i = 0; i < 3; ++i) w.f32(j + 0x20 + 4 * i, 1.0f);
    w.f32(j + 0x2C, x);
    w.f32(j + 0x30, y);
    w.f32(j + 0x34, z);
    return j;
}

// Top joint T with the children A (a hidden instance of E), C (an instance of E
// at x = 10), E (at y = 2, with child F at z = 3) and G.
std::vector<uint8_t> instance_archive() {
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    const uint32_t t = joint(w, name, kDrawnOpaque, 0, 0, 0);
    const uint32_t a = joint(w, name, kDrawnOpaque | JOBJ_INSTANCE | JOBJ_INVISIBLE, 0, 0, 0);
    const uint32_t c = joint(w, name, kDrawnOpaque | JOBJ_INSTANCE, 10, 0, 0);
    const uint32_t e = joint(w, name, kDrawnOpaque, 0, 2, 0);
    const uint32_t f = joint(w, name, kDrawnOpaque, 0, 0, 3);
    const uint32_t g = joint(w, name, kDrawnOpaque, 0, 0, 0);
    w.pointer(t + 0x08, a);
    w.pointer(a + 0x0C, c);
    w.pointer(c + 0x0C, e);
    w.pointer(e + 0x0C, g);
    w.pointer(a + 0x08, e);
    w.pointer(c + 0x08, e);
    w.pointer(e + 0x08, f);
    const uint32_t set = w.reserve(0x10);
    w.pointer(set, t);
    const uint32_t models = w.reserve(8);
    w.pointer(models, set);
    const uint32_t scene = w.reserve(0x10);
    w.pointer(scene, models);
    w.add_public("scene_data", scene);
    return w.finish();
}

class JointChecks : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        model_layer_forget();
        ASSERT_EQ(model_slot_create(kSlot), 1);
    }
    void TearDown() override { model_slot_unload(kSlot); }

    ModelSlot* set_up_slot(std::vector<uint8_t>& file) {
        if (model_slot_setup(kSlot, file.data(), static_cast<uint32_t>(file.size())) != 1) return nullptr;
        return model_slot(kSlot);
    }
};

TEST_F(JointChecks, InstancesDrawTheirChildAloneAndHiddenOnesNothing) {
    std::vector<uint8_t> file = instance_archive();
    ModelSlot* s = set_up_slot(file);
    ASSERT_NE(s, nullptr);
    std::vector<JointDrawEntry> order;
    joint_draw_order(s->root, order);
    // Root, T, A (hidden: not its child), C, E and F under C, then E, F and G themselves.
    ASSERT_EQ(order.size(), 9u);
    SBL_JObj* t = s->root->child;
    SBL_JObj* a = t->child;
    SBL_JObj* c = a->next;
    SBL_JObj* e = c->next;
    SBL_JObj* g = e->next;
    const std::vector<SBL_JObj*> joints = {s->root, t, a, c, e, e->child, e, e->child, g};
    const std::vector<int32_t> parents = {-1, 0, 1, 1, 3, 4, 1, 6, 1};
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(order[i].joint, joints[i]);
        EXPECT_EQ(order[i].parent, parents[i]);
    }
    // The copies stand where the instance joint puts them; their descriptions are not looked up.
    const Vec expected[] = {{10, 0, 0}, {10, 0, 3}, {0, 2, 0}, {0, 2, 3}};
    for (size_t i = 0; i < 4; ++i) {
        const Vec p = joint_draw_position(order[4 + i]);
        EXPECT_NEAR(p.x, expected[i].x, 1e-5f);
        EXPECT_NEAR(p.y, expected[i].y, 1e-5f);
        EXPECT_NEAR(p.z, expected[i].z, 1e-5f);
    }
    EXPECT_EQ(order[4].desc, nullptr);
    EXPECT_EQ(order[6].desc, e->desc);
    EXPECT_EQ(joint_draw_index(order, e), 4);
    EXPECT_EQ(joint_draw_index(order, nullptr), -1);
}

// Monster numbers parted by commas or blanks; a list with anything else in it is left
// out whole (the start says so), not read up to its fault.
TEST(JointDumpNumbers, ReadsTheWholeListOrNone) {
    struct Case {
        const char* text;
        std::vector<int32_t> numbers;
    };
    const Case cases[] = {
        {"24, 3", {24, 3}}, {"24 3\t7", {24, 3, 7}}, {"030", {30}}, {"none", {}}, {"", {}}, {nullptr, {}},
        {"24x", {}},        {"24 x 3", {}},           {"0x18", {}},  {"-3 4", {}}, {"24,,3", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text ? k.text : "(null)");
        if (k.text != nullptr)
            setenv("PORT_DUMP_JOINTS", k.text, 1);
        else
            unsetenv("PORT_DUMP_JOINTS");
        EXPECT_EQ(joint_dump_numbers(), k.numbers);
    }
    unsetenv("PORT_DUMP_JOINTS");
}

TEST_F(JointChecks, TheDumpHoldsThePoseAndEveryFrameOfEverySet) {
    // Animations of 10 and 20 frames: 1 + 11 + 21 records of the 4 joints.
    std::vector<uint8_t> file = model_scene_archive(10.0f, 2);
    ModelSlot* s = set_up_slot(file);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->anim_frames[0], 10u);
    ASSERT_EQ(s->anim_frames[1], 20u);
    test_support::TempDir dir;
    ASSERT_TRUE(joint_dump_write(s, dir.path().c_str(), 7));

    const std::string bin = test_support::read_text_file(dir.file("joints_monster_007.bin"));
    constexpr uint32_t kJoints = 4, kRecords = 33;
    constexpr size_t kRecordBytes = 8 + kJoints * kJointDumpMatrixBytes;
    ASSERT_EQ(bin.size(), sizeof(JointDumpHeader) + kRecords * kRecordBytes);
    const auto* b = reinterpret_cast<const uint8_t*>(bin.data());
    EXPECT_EQ(bin.substr(0, 4), "QZJ1");
    EXPECT_EQ(platform::load_le32(b + 4), kJoints);
    EXPECT_EQ(platform::load_le32(b + 8), kRecords);
    EXPECT_EQ(platform::load_le32(b + 12), 0u);
    // Set and frame of a record, and the x of the first child (joint 2), which the animation moves.
    auto record = [&](size_t n) { return b + sizeof(JointDumpHeader) + n * kRecordBytes; };
    auto child_x = [&](size_t n) { return platform::load_le_f32(record(n) + 8 + 2 * kJointDumpMatrixBytes + 12); };
    struct Row {
        size_t record;
        int32_t set, frame;
        float x;
    };
    const Row rows[] = {{0, -1, 0, 1.0f}, {1, 0, 0, 1.0f}, {11, 0, 10, 11.0f}, {12, 1, 0, 21.0f}, {22, 1, 10, 31.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.record);
        EXPECT_EQ(static_cast<int32_t>(platform::load_le32(record(r.record))), r.set);
        EXPECT_EQ(static_cast<int32_t>(platform::load_le32(record(r.record) + 4)), r.frame);
        EXPECT_NEAR(child_x(r.record), r.x, 1e-4f);
    }

    EXPECT_EQ(static_cast<int32_t>(platform::load_le32(record(kRecords - 1))), 1);
    EXPECT_EQ(static_cast<int32_t>(platform::load_le32(record(kRecords - 1) + 4)), 20);

    const std::string text = test_support::read_text_file(dir.file("joints_monster_007.txt"));
    EXPECT_EQ(text.rfind("0 -1 ", 0), 0u) << text;
    EXPECT_NE(text.find("\n1 0 10000000 -1 0 d0,0,0/0,0,0/1,1,1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n3 1 10000000 -1 0 d0,2,0/0,0,0/1,1,1\n"), std::string::npos) << text;
}

TEST_F(JointChecks, ADumpThatCannotBeWrittenSaysSo) {
    std::vector<uint8_t> file = model_scene_archive(10.0f, 1);
    ModelSlot* s = set_up_slot(file);
    ASSERT_NE(s, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(joint_dump_write(s, "/nonexistent/folder", 3));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[joints] cannot write /nonexistent/folder/joints_monster_003.bin"), std::string::npos) << out;
}

}  // namespace
