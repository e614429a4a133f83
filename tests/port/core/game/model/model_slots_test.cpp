// Model slots: requests become reads, completed reads become joint trees, and
// damaged archives leave the slot empty with a "[model]" line.
#include "port/core/src/game/model/model_slots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/sbl/class.h"
#include "game/sbl/cobj.h"
#include "game/sbl/jobj.h"
#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "tests/support/child_row.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_archive_writer.h"
#include "tests/support/sbl_model_fixture.h"
#include "tools/testdisc/monster_models.h"

namespace {

constexpr int32_t kModelCard = 0x123;

std::vector<uint8_t> member(const std::vector<uint8_t>& archive, size_t size) {
    std::vector<uint8_t> m(size, 0);
    std::memcpy(m.data(), archive.data(), archive.size());
    return m;
}

const uint32_t kStageOffsets[21] = {0, 31, 31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400,
                                    31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400,
                                    31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400, 31 + 0x400,
                                    31 + 0x400, 31 + 0x400};
std::vector<uint8_t> g_scene_buffer(1 << 20);
const uint32_t kNoOffsets[21] = {};

// Twenty copies of an archive, each on a 32-byte boundary, as the disc lays scenery out.
std::vector<uint8_t> walked_scene(const std::vector<uint8_t>& archive) {
    std::vector<uint8_t> scene;
    for (int i = 0; i < 20; ++i) {
        scene.insert(scene.end(), archive.begin(), archive.end());
        scene.resize((scene.size() + 31) / 32 * 32);
    }
    return scene;
}

class ModelSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        model_layer_forget();
        saved_card_ = monster_card_numbers[0];
        monster_card_numbers[0] = kModelCard;
        // Stage 1's scenery: member 0 is 31 bytes, member 1 a whole archive.
        std::vector<uint8_t> scene(31 + 0x400, 0);
        const std::vector<uint8_t> archive = model_scene_archive();
        ASSERT_LE(archive.size(), 0x400u);
        std::memcpy(scene.data() + 31, archive.data(), archive.size());
        // Stages 2 and 3 have no table: their members are found by their size words.
        std::vector<uint8_t> walked = walked_scene(archive);
        std::vector<uint8_t> cut = walked;
        cut.resize(walked.size() - 32);  // the last member runs past the file
        ASSERT_TRUE(model_test_disc(dir_.file("disc.gcm"), {{"Model/MONSTER.MRG", member(archive, 0x80000)},
                                                            {"Model/LOCAL01.MRG", scene},
                                                            {"Model/LOCAL02.MRG", walked},
                                                            {"Model/LOCAL03.MRG", cut},
                                                            {"Model/OWN.MRG", archive}}));
        port_.services.scene_buffer = [] { return g_scene_buffer.data(); };
        port_.services.stage_offsets = [](int32_t stage) { return stage == 1 ? kStageOffsets : kNoOffsets; };
        port_.services.arena_offsets = [](int32_t) -> const uint32_t* { return nullptr; };
    }
    void TearDown() override {
        for (int32_t i = 0; i < kModelSlots; ++i) model_slot_unload(i);
        monster_card_numbers[0] = saved_card_;
        dvd_shutdown();
        dvd_close_disc();
        model_layer_forget();  // the test's archives go with it: later tests must not take their memory for archives
    }
    test_support::TempDir dir_;
    test_support::FakePortServices port_;
    uint16_t saved_card_ = 0;
};

TEST_F(ModelSlotTest, AMemberPastTheArchivesEndLeavesTheSlotEmpty) {
    // Monster 1's member would start where the one-member archive ends; the slot's
    // window still holds monster 0's model, which must not come back as monster 1's.
    const uint16_t saved = monster_card_numbers[1];
    monster_card_numbers[1] = kModelCard + 1;
    ASSERT_EQ(model_slot_create(3), 1);
    ASSERT_EQ(model_load(3, kModelCard), 1);
    dvd_pump();
    ASSERT_EQ(model_is_loaded(3), 1);
    ASSERT_EQ(model_load(3, kModelCard + 1), 1);
    dvd_pump();
    EXPECT_EQ(model_is_loaded(3), 0);
    EXPECT_EQ(model_slot(3)->root, nullptr);
    monster_card_numbers[1] = saved;
}

// A monster from index 4096 on has its member past 2 GiB, beyond what a disc offset
// holds: it has no model, whatever the archive's first members are. (8192 would wrap
// to monster 0's member, which this archive holds.)
TEST_F(ModelSlotTest, AMonsterWhoseMemberLiesPastTwoGibibytesHasNoModel) {
    ASSERT_EQ(model_slot_create(3), 1);
    // 4095 is the last monster whose member a disc offset reaches: its read is asked
    // for, and finds the one-member archive too short.
    const struct {
        int32_t monster;
        bool read;
    } rows[] = {{4095, true}, {4096, false}, {8192, false}, {8193, false}, {9999, false}};
    for (const auto& row : rows) {
        const int32_t m = row.monster;
        const int32_t card = 7000 + m % 1000;
        const uint16_t saved_card = monster_card_numbers[m];
        const uint8_t saved_flags = monster_flags[m];
        monster_card_numbers[m] = static_cast<uint16_t>(card);
        monster_flags[m] |= kMonsterHasDef;
        EXPECT_EQ(model_monster_index(card), m);
        EXPECT_EQ(model_load(3, card), row.read ? 1 : 0) << m;
        EXPECT_EQ((model_slot(3)->flags & kModelPending) != 0, row.read) << m;
        EXPECT_EQ(dvd_request_find(-1, 0) != nullptr, row.read) << m;
        if (!row.read) {
            EXPECT_TRUE(model_slot(3)->flags & kModelAssigned) << m;
        }
        dvd_pump();
        EXPECT_EQ(model_is_loaded(3), 0) << m;
        EXPECT_EQ(model_slot_get_id(3), card) << m;
        EXPECT_EQ(model_slot_get_card_pos(3), m) << m;
        monster_card_numbers[m] = saved_card;
        monster_flags[m] = saved_flags;
    }
}

TEST_F(ModelSlotTest, ACharacterLoadsIntoItsWindowAndReloadsItsOwnId) {
    ASSERT_EQ(model_slot_create(2), 1);
    EXPECT_EQ(model_slot_create(2), 0);
    EXPECT_EQ(model_slot_create(40), 0);
    const ModelSlot* s = model_slot(2);
    EXPECT_EQ(s->flags, 0x6120);
    EXPECT_EQ(s->draw_flags, 0x64);

    ASSERT_EQ(model_load(2, kModelCard), 1);
    EXPECT_TRUE(s->flags & kModelPending);
    EXPECT_EQ(model_is_loaded(2), 0);
    dvd_pump();
    ASSERT_EQ(model_is_loaded(2), 1);
    EXPECT_EQ(s->ready, 2);
    EXPECT_FALSE(s->flags & kModelPending);
    EXPECT_EQ(model_slot_get_id(2), kModelCard);
    EXPECT_EQ(model_slot_get_card_pos(2), 0);
    EXPECT_EQ(s->joint_count, 3u);
    EXPECT_EQ(s->anim_frames[0], 10u);
    EXPECT_EQ(s->draw_flags & kModelNoAnim, 0);
    EXPECT_EQ(s->file, game_arena_base() + kModelWindowOffset + 2 * kModelWindowBytes);
    EXPECT_FALSE(s->flags & kModelOwnsBuffer);
    EXPECT_EQ(s->archive.file, s->file);
    ASSERT_NE(model_slot_joint(s, 2), nullptr);
    EXPECT_EQ(model_slot_joint(s, 2)->translate.y, 2.0f);
    EXPECT_EQ(model_slot_joint(s, 3), nullptr);

    // A reload of the recorded id replaces the slot's conversion.
    ASSERT_EQ(model_load(2, -1), 1);
    dvd_pump();
    EXPECT_EQ(model_is_loaded(2), 1);
    EXPECT_EQ(model_slot_get_id(2), kModelCard);
    int32_t converted = 0, alive = 0, released = 0;
    uint64_t bytes = 0;
    model_archive_stats(&converted, &alive, &released, &bytes);
    EXPECT_EQ(alive, 1);
    EXPECT_GT(bytes, 0u);
}

// A mod's new monster with a record and a model of its own loads that file whole; a
// monster index without a record only assigns.
// A load waits for the slot's read before it is made again; a read that no queue
// holds any more (the layer stopped, or its queue emptied) never comes, and the
// wait ends instead of lasting for good.
TEST_F(ModelSlotTest, ALoadAfterAReadThatNoQueueHoldsDoesNotWaitForGood) {
    ASSERT_EQ(model_slot_create(2), 1);
    ASSERT_EQ(model_load(2, kModelCard), 1);
    ASSERT_TRUE(model_slot(2)->flags & kModelPending);
    dvd_shutdown();  // its queue goes with it
    EXPECT_EQ(model_load(2, kModelCard), 0) << "no layer to read it";
    EXPECT_FALSE(model_slot(2)->flags & kModelPending);

    ASSERT_EQ(dvd_init(), 1);
    model_slot(2)->flags |= kModelPending;  // a read that the empty queue lost
    ASSERT_EQ(model_load(2, kModelCard), 1);
    dvd_pump();
    EXPECT_EQ(model_is_loaded(2), 1);
}

TEST_F(ModelSlotTest, ANewMonsterLoadsItsOwnModelAndOneWithoutARecordOnlyAssigns) {
    constexpr int32_t kNewMonster = kMonsterDiscCount + 5, kNoRecord = kMonsterDiscCount + 6;
    constexpr int32_t kNewCard = 4444, kNoRecordCard = 4445;
    const uint16_t saved_cards[2] = {monster_card_numbers[kNewMonster], monster_card_numbers[kNoRecord]};
    const uint8_t saved_flags[2] = {monster_flags[kNewMonster], monster_flags[kNoRecord]};
    monster_card_numbers[kNewMonster] = kNewCard;
    monster_card_numbers[kNoRecord] = kNoRecordCard;
    monster_flags[kNewMonster] |= kMonsterHasDef;
    monster_flags[kNoRecord] &= static_cast<uint8_t>(~kMonsterHasDef);
    port_.services.monster_model_path = [](int32_t m) -> const char* {
        return m == kNewMonster ? "Model/OWN.MRG" : nullptr;
    };
    ASSERT_EQ(model_slot_create(4), 1);
    ASSERT_EQ(model_slot_create(5), 1);
    EXPECT_EQ(model_load(4, kNewCard), 1);
    dvd_pump();
    EXPECT_EQ(model_is_loaded(4), 1);
    EXPECT_EQ(model_slot(4)->monster, kNewMonster);
    EXPECT_EQ(model_load(5, kNoRecordCard), 0);
    EXPECT_TRUE(model_slot(5)->flags & kModelAssigned);
    EXPECT_EQ(model_is_loaded(5), 0);
    monster_card_numbers[kNewMonster] = saved_cards[0];
    monster_card_numbers[kNoRecord] = saved_cards[1];
    monster_flags[kNewMonster] = saved_flags[0];
    monster_flags[kNoRecord] = saved_flags[1];
}

TEST_F(ModelSlotTest, RefusedRequestsOnlyAssign) {
    ASSERT_EQ(model_slot_create(25), 1);
    ASSERT_EQ(model_slot_create(3), 1);
    EXPECT_EQ(model_load(25, kModelCard), 0);  // scenery loads only with its scene
    EXPECT_EQ(model_slot_get_id(25), kModelIdNone);
    EXPECT_EQ(model_load(3, 9999), 0);
    EXPECT_TRUE(model_slot(3)->flags & kModelAssigned);
    EXPECT_EQ(model_load(3, 4000), 0);  // no monster has this card
    EXPECT_EQ(model_slot_get_card_pos(3), -1);
    EXPECT_EQ(model_load(39, kModelCard), 0);  // never created
    EXPECT_EQ(model_slot_get_id(41), -1);
}

TEST_F(ModelSlotTest, SceneryLoadsEveryMemberThatHoldsAnArchive) {
    for (int32_t i = 20; i < 40; ++i) ASSERT_EQ(model_slot_create(i), 1);
    for (int32_t i = 0; i < 20; ++i) game_stage_table.stage[1].place[i].model_id = static_cast<uint16_t>(100 + i);
    ASSERT_EQ(model_load_scene(1, 1, 0), 1);
    EXPECT_TRUE(model_slot(30)->flags & kModelPending);
    dvd_pump();
    EXPECT_EQ(model_is_loaded(20), 0);  // 31 bytes: no model
    EXPECT_EQ(model_is_loaded(21), 1);
    EXPECT_EQ(model_is_loaded(22), 0);  // empty members
    EXPECT_FALSE(model_slot(30)->flags & kModelPending);
    EXPECT_EQ(model_slot_get_id(20), 100);
    EXPECT_EQ(model_load_scene(1, 1, 0), 0);  // the same models are there
    EXPECT_EQ(model_load_scene(1, 1, 1), 1);
    dvd_pump();
    EXPECT_EQ(model_load_scene(1, 99, 1), 0);
    EXPECT_EQ(model_load_scene(2, 1, 1), 0);
}

TEST_F(ModelSlotTest, SceneryWithoutATableIsCutByItsMembersSizeWords) {
    for (int32_t i = 20; i < 40; ++i) ASSERT_EQ(model_slot_create(i), 1);
    for (int32_t i = 0; i < 20; ++i) game_stage_table.stage[2].place[i].model_id = static_cast<uint16_t>(200 + i);
    ASSERT_EQ(model_load_scene(kSceneKindStage, 2, 0), 1);
    dvd_pump();
    for (int32_t i = 20; i < 40; ++i) EXPECT_EQ(model_is_loaded(i), 1) << i;
    EXPECT_NE(model_slot(21)->file, model_slot(20)->file);

    // A member that runs past the file refuses the whole archive.
    testing::internal::CaptureStdout();
    ASSERT_EQ(model_load_scene(kSceneKindStage, 3, 1), 1);
    dvd_pump();
    const std::string out = testing::internal::GetCapturedStdout();
    for (int32_t i = 20; i < 40; ++i) EXPECT_EQ(model_is_loaded(i), 0) << i;
    EXPECT_NE(out.find("[model] Model/LOCAL03.MRG: member 19: archive says "), std::string::npos) << out;
    EXPECT_NE(out.find(" were read\n"), std::string::npos) << out;
}

TEST_F(ModelSlotTest, AModelWithoutAnimationsNeverAnimates) {
    ASSERT_EQ(model_slot_create(5), 1);
    std::vector<uint8_t> archive = model_scene_archive(0.0f);
    ASSERT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    const ModelSlot* s = model_slot(5);
    EXPECT_EQ(s->draw_flags & kModelNoAnim, kModelNoAnim);
    for (uint32_t f : s->anim_frames) EXPECT_EQ(f, 0u);
}

TEST_F(ModelSlotTest, DamagedArchivesAreRefusedWithTheirLine) {
    const std::vector<uint8_t> good = model_scene_archive();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t read;
        const char* line;
    };
    std::vector<uint8_t> long_claim = good;
    platform::store_be32(long_claim.data(), static_cast<uint32_t>(good.size() + 64));
    std::vector<uint8_t> tables_past = good;
    platform::store_be32(tables_past.data() + 4, 0x100000);  // data size beyond the file
    SblArchiveWriter empty;
    empty.add_public("other", empty.reserve(16));
    const std::vector<uint8_t> no_scene = empty.finish();
    std::vector<Case> cases = {
        {"short", std::vector<uint8_t>(20), 20, "[model] archive of 20 bytes is too small\n"},
        {"claims more", long_claim, static_cast<uint32_t>(good.size()), "[model] archive says"},
        {"tables past the end", tables_past, static_cast<uint32_t>(good.size()),
         "[model] archive header is not a big-endian SBL archive"},
        {"no scene_data", no_scene, static_cast<uint32_t>(no_scene.size()),
         "[model] archive has no usable scene_data"},
    };
    for (Case& c : cases) {
        ModelArchive record{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_archive_parse(&record, c.bytes.data(), c.read), -1) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(record.marker, 1u);
        EXPECT_EQ(model_archive_get_public(&record, "scene_data"), nullptr);
    }
}

// A model set without a joint whose animation tree (joint, material or shape) has a
// node that is its own child: refused as any looping tree is, not walked a million
// levels deep.
TEST_F(ModelSlotTest, AJointlessSetsLoopingAnimationTreeIsRefusedWithItsLine) {
    const struct {
        const char* kind;
        uint32_t list_at;  // the list's place in the model set
        uint32_t node_bytes;
    } cases[] = {{"joint", 0x04, 0x14}, {"material", 0x08, 0x0C}, {"shape", 0x0C, 0x0C}};
    ASSERT_EQ(model_slot_create(5), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SblArchiveWriter w;
        const uint32_t node = w.reserve(c.node_bytes);
        w.pointer(node + 0x00, node);  // child
        const uint32_t list = w.reserve(8);
        w.pointer(list, node);
        const uint32_t set = w.reserve(0x10);
        w.pointer(set + c.list_at, list);
        add_scene_data(w, set);
        std::vector<uint8_t> archive = w.finish();
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 0);
        EXPECT_NE(testing::internal::GetCapturedStdout().find(
                      "[model] the model archive of slot 5 holds an animation tree that loops or runs too deep.\n"),
                  std::string::npos);
        EXPECT_EQ(model_slot(5)->root, nullptr);
        model_slot_reset(5);
    }
}

// Where the parts of animated_set_archive's model set lie in the data section.
struct AnimatedSetParts {
    std::vector<uint32_t> joints;  // the top joint's children, siblings in order
    std::vector<uint32_t> anims;   // the animation nodes paired with them
    uint32_t set;                  // the ModelSetDesc
};
// A scene archive of one model set: a top joint over `children` sibling joints
// and animation 0, whose nodes pair with them, none animated until `change` says.
std::vector<uint8_t> animated_set_archive(uint32_t children,
                                          const std::function<void(SblArchiveWriter&, const AnimatedSetParts&)>& change) {
    SblArchiveWriter w;
    AnimatedSetParts p;
    const uint32_t name = w.add_string("sbl_jobj");
    auto joint = [&] {
        const uint32_t j = w.reserve(0x40);
        w.pointer(j + 0x00, name);
        for (uint32_t i = 0; i < 3; ++i) w.f32(j + 0x20 + 4 * i, 1.0f);  // scale
        return j;
    };
    const uint32_t top = joint(), anim_top = w.reserve(0x14);
    for (uint32_t i = 0; i < children; ++i) {
        p.joints.push_back(joint());
        p.anims.push_back(w.reserve(0x14));
        w.pointer(i == 0 ? top + 0x08 : p.joints[i - 1] + 0x0C, p.joints[i]);
        w.pointer(i == 0 ? anim_top + 0x00 : p.anims[i - 1] + 0x04, p.anims[i]);
    }
    const uint32_t anims = w.reserve(8);
    w.pointer(anims, anim_top);
    const uint32_t set = p.set = w.reserve(0x10);
    w.pointer(set + 0x00, top);
    w.pointer(set + 0x04, anims);
    add_scene_data(w, set);
    if (change) change(w, p);
    return w.finish();
}

// An animation of `curves` curves on track `track` (no keys), the first at the returned offset's +0x08.
uint32_t curves_anim(SblArchiveWriter& w, uint32_t curves, uint8_t track) {
    const uint32_t aobj = w.reserve(0x10);
    w.f32(aobj + 0x04, 10.0f);
    uint32_t link = aobj + 0x08;
    for (uint32_t i = 0; i < curves; ++i) {
        const uint32_t curve = w.reserve(0x14);
        w.u8(curve + 0x0C, track);
        w.pointer(link, curve);
        link = curve;
    }
    return aobj;
}

// The first joint made a path (a curve of `type` through `points` points, or
// with no points at all when `points` is 0) and the second following it.
void path_follower(SblArchiveWriter& w, const AnimatedSetParts& p, uint8_t type = 0, int16_t points = 2) {
    constexpr uint8_t kTrackPath = 4;
    const uint32_t spline = w.reserve(0x18);
    w.u8(spline + 0x00, type);
    w.u16(spline + 0x02, points == 0 ? 2 : static_cast<uint16_t>(points));
    // Room for the most points a kind reads: numcv + 2.
    if (points != 0) w.pointer(spline + 0x08, w.reserve(12 * (static_cast<uint32_t>(points) + 2)));
    w.u32(p.joints[0] + 0x04, JOBJ_PATH_SPLINE);
    w.pointer(p.joints[0] + 0x10, spline);
    const uint32_t aobj = curves_anim(w, 1, kTrackPath);
    w.pointer(aobj + 0x0C, p.joints[0]);
    w.pointer(p.anims[1] + 0x08, aobj);
}

// Each model set the library could not animate (the heap would be gone at its
// first play, or a joint would take its place from memory never written) is
// refused with its line; the intact set loads without one.
TEST_F(ModelSlotTest, AModelSetThatCannotAnimateIsRefusedWithItsLine) {
    using Change = std::function<void(SblArchiveWriter&, const AnimatedSetParts&)>;
    ASSERT_EQ(model_slot_create(5), 1);
    {
        std::vector<uint8_t> archive =
            animated_set_archive(65, [](SblArchiveWriter& w, const AnimatedSetParts& p) { path_follower(w, p); });
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        model_slot_unload(5);
        model_slot_reset(5);
    }
    const struct {
        const char* shape;
        Change change;
        const char* sentence;
    } cases[] = {
        // Each list is short; sixty-five joints that share one of 64 curves load 4160.
        {"joints that share more curves than an animation may load",
         [](SblArchiveWriter& w, const AnimatedSetParts& p) {
             const uint32_t shared = curves_anim(w, 64, 5);
             for (uint32_t i = 1; i < p.anims.size(); ++i) w.pointer(p.anims[i] + 0x08, shared);
             w.pointer(p.anims[0] + 0x08, curves_anim(w, 1, 5));
         },
         "holds a model animation of more than 4096 curves."},
        // Animation 0 plays both: 64 joints sharing 60 curves, and a material of 300.
        {"joint and material animations that together load more curves than an animation may",
         [](SblArchiveWriter& w, const AnimatedSetParts& p) {
             const uint32_t shared = curves_anim(w, 60, 5);
             for (uint32_t i = 1; i < p.anims.size(); ++i) w.pointer(p.anims[i] + 0x08, shared);
             const uint32_t mat = w.reserve(0x14), mobj = w.reserve(0x18), dobj = w.reserve(0x10);
             w.f32(mat + 0x0C, 1.0f);
             w.u32(mobj + 0x04, 1);
             w.pointer(mobj + 0x0C, mat);
             w.pointer(dobj + 0x08, mobj);
             w.pointer(p.joints[0] + 0x10, dobj);
             constexpr uint8_t kDiffuseRed = 4;
             const uint32_t matanim = w.reserve(0x10);
             w.pointer(matanim + 0x04, curves_anim(w, 300, kDiffuseRed));
             const uint32_t top_node = w.reserve(0x0C), node = w.reserve(0x0C), table = w.reserve(8);
             w.pointer(top_node + 0x00, node);
             w.pointer(node + 0x08, matanim);
             w.pointer(table, top_node);
             w.pointer(p.set + 0x08, table);
         },
         "holds a model animation of more than 4096 curves."},
        {"a path of one point",
         [](SblArchiveWriter& w, const AnimatedSetParts& p) { path_follower(w, p, 0, 1); },
         "holds a path animation on a curve that gives no point."},
        {"a path of unknown kind",
         [](SblArchiveWriter& w, const AnimatedSetParts& p) { path_follower(w, p, 4); },
         "holds a path animation on a curve that gives no point."},
        {"a path without its points",
         [](SblArchiveWriter& w, const AnimatedSetParts& p) { path_follower(w, p, 0, 0); },
         "holds a path animation on a curve that gives no point."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        std::vector<uint8_t> archive = animated_set_archive(65, c.change);
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("[model] the model archive of slot 5 ") + c.sentence + "\n");
        EXPECT_EQ(model_slot(5)->root, nullptr);
        model_slot_unload(5);
        model_slot_reset(5);
    }
}

// Each texture animation that would show a palette image with no palette in
// force (the draw's set-up would abort the program) is refused with its line;
// the intact one, whose palette track names its palette, loads without one.
TEST_F(ModelSlotTest, ATextureAnimationThatCannotShowItsImagesIsRefusedWithItsLine) {
    using Change = std::function<void(SblArchiveWriter&, const SblTexAnimParts&)>;
    constexpr uint8_t kTrackBlending = 9;
    ASSERT_EQ(model_slot_create(5), 1);
    {
        std::vector<uint8_t> archive = sbl_texture_anim_archive(true);
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(model_slot(5)->root, nullptr);
        model_slot_unload(5);
        model_slot_reset(5);
    }
    const struct {
        const char* shape;
        Change change;
        const char* sentence;
    } cases[] = {
        {"no palette anywhere",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) {
             w.u8(p.palette_curve + 0x0C, kTrackBlending);
             w.u16(p.texanim + 0x16, 0);
         },
         "holds a texture animation that shows a palette image with no palette."},
        {"palettes in the table but no palette track",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) { w.u8(p.palette_curve + 0x0C, kTrackBlending); },
         "holds a texture animation that shows a palette image with no palette."},
        {"a palette track past its table",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) { w.u8(p.palette_keys + 3, 1); },
         "holds a texture animation whose palette track names no palette of its table."},
        {"a linear palette track that goes on past its table after its last key",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) {
             // Palettes 0 and 0.5 (halves), five frames apart: at the end frame, 10, it gives 1.
             w.u8(p.palette_curve + 0x0D, 0x81);
             w.u8(p.palette_keys + 0, 0x12);
             w.u8(p.palette_keys + 3, 1);
         },
         "holds a texture animation whose palette track names no palette of its table."},
        {"a palette track whose table is empty",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) { w.u16(p.texanim + 0x16, 0); },
         "holds a texture animation whose palette track names no palette of its table."},
        {"a palette track of one stepped key, which gives nothing",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) { w.u8(p.palette_keys + 0, 0x01); },
         "holds a texture animation whose palette track gives no palette."},
        // Its keys read no bytes: key, wait 0, key, wait 5, then a key of unknown kind, which
        // stops the curve before it gives anything.
        {"a palette track that stops at a key of unknown kind",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) { w.u8(p.palette_curve + 0x0D, 0xA0); },
         "holds a texture animation whose palette track gives no palette."},
        {"an image track that starts before the palette track",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) { w.f32(p.image_curve + 0x08, 3.0f); },
         "holds a texture animation whose palette track starts after its image track."},
        // Rebound, the animation keeps the palette image it left while neither track runs yet.
        {"image and palette tracks that both start two frames late",
         [](SblArchiveWriter& w, const SblTexAnimParts& p) {
             w.f32(p.image_curve + 0x08, -2.0f);
             w.f32(p.palette_curve + 0x08, -2.0f);
         },
         "holds a texture animation that starts without a palette on a layer an animation leaves showing a palette "
         "image."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        std::vector<uint8_t> archive = sbl_texture_anim_archive(true, c.change);
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("[model] the model archive of slot 5 ") + c.sentence + "\n");
        EXPECT_EQ(model_slot(5)->root, nullptr);
        model_slot_unload(5);
        model_slot_reset(5);
    }
}

// Binding animation 1 puts the layer's own palette back in force and keeps the
// palette image animation 0 left: animation 1 must put a palette in force at
// its first step, or the draw after it has none.
TEST_F(ModelSlotTest, AnAnimationThatStartsWithoutThePaletteAnotherLeavesIsRefusedWithItsLine) {
    // Animation 1: the layer's image track alone over the I8 image, with a palette track when `palette`.
    auto second_animation = [](bool palette) {
        return [palette](SblArchiveWriter& w, const SblTexAnimParts& p) {
            auto curve = [&](uint8_t track, uint32_t keys) {
                const uint32_t c = w.reserve(0x14);
                w.u32(c + 0x04, 5);
                w.u8(c + 0x0C, track);
                w.u8(c + 0x0D, 0x80);
                w.pointer(c + 0x10, keys);
                return c;
            };
            const uint32_t images = curve(1, p.image_keys), aobj = w.reserve(0x10), table = w.reserve(4);
            w.f32(aobj + 0x04, 10.0f);
            w.pointer(aobj + 0x08, images);
            w.pointer(table, p.images[0]);
            const uint32_t texanim = w.reserve(0x18);
            w.pointer(texanim + 0x08, aobj);
            w.pointer(texanim + 0x0C, table);
            w.u16(texanim + 0x14, 1);
            if (palette) {
                w.pointer(images, curve(10, p.palette_keys));
                w.pointer(texanim + 0x10, p.palettes);
                w.u16(texanim + 0x16, 1);
            }
            const uint32_t matanim = w.reserve(0x10), node = w.reserve(0x0C);
            w.pointer(matanim + 0x08, texanim);
            w.pointer(node + 0x08, matanim);
            w.pointer(p.matanims + 4, node);
        };
    };
    ASSERT_EQ(model_slot_create(5), 1);
    const struct {
        bool palette;
        int loads;
        const char* line;
    } rows[] = {
        {true, 1, ""},
        {false, 0,
         "[model] the model archive of slot 5 holds a texture animation that starts without a palette on a layer an "
         "animation leaves showing a palette image.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.palette);
        std::vector<uint8_t> archive = sbl_texture_anim_archive(true, second_animation(row.palette));
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), row.loads);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line);
        model_slot_unload(5);
        model_slot_reset(5);
    }
}

// The test disc's showcase monster with one byte changed, the second image of its
// texture animation's table made a palette image (format 10): its layer's image is
// I8 and the animation holds no palette, so it is refused with its line.
TEST_F(ModelSlotTest, TheShowcaseWithAPaletteImageAndNoPaletteIsRefusedWithItsLine) {
    std::vector<uint8_t> archive = testdisc::build_monster_model(testdisc::kShowcaseMember, true);
    // The two 8 x 8 I8 image records without mipmaps: the dark image, then the light one.
    const uint8_t record[12] = {0, 8, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0};
    std::vector<size_t> found;
    for (size_t i = 0; i + 4 + sizeof record <= archive.size(); ++i) {
        if (std::memcmp(archive.data() + i + 4, record, sizeof record) == 0) found.push_back(i);
    }
    ASSERT_EQ(found.size(), 2u);
    ASSERT_EQ(model_slot_create(5), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    model_slot_unload(5);
    model_slot_reset(5);
    archive[found[1] + 0x0B] = 10;
    testing::internal::CaptureStdout();
    EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[model] the model archive of slot 5 holds a texture animation that shows a palette image with no "
              "palette.\n");
    EXPECT_EQ(model_slot(5)->root, nullptr);
    model_slot_unload(5);
    model_slot_reset(5);
}

// The row a panic of the library ends the test on, named for its output.
const char* g_drawn_row = nullptr;

// Each scene's animations play on the joint they were checked on, whatever sets
// without a joint and chains of sets lie around them: each row loads (leaving
// out with its line the animations that have no joint to play on) and draws its
// animations 0..8 at their start, middle and end without a line, or is refused
// with its line. A draw that reached an unchecked layer would end the program: each
// row runs in a process of its own.
TEST_F(ModelSlotTest, EachSetsAnimationsAreCheckedOnTheJointTheyPlayOn) {
    using J = SblSceneSet::Joint;
    using A = SblSceneSet::Anim;
    auto left_out = [](int set) {
        return "[model] model set " + std::to_string(set) +
               " of the model archive of slot 5 has animations but no joint to play them on. The model loads "
               "without them.\n";
    };
    const struct {
        const char* shape;
        std::vector<uint8_t> archive;
        int loads;
        std::string line;
        int animations;  // those with frames, each drawn three times
        size_t layers;   // drawn by each draw
    } rows[] = {
        {"a jointless first set with animations, then the layer without a palette",
         sbl_scene_sets_archive({{J::none, A::texture_without_palette}, {J::skinned, A::none}}, false), 1,
         left_out(0), 0, 1},
        {"a jointless set in the middle of a props group",
         sbl_scene_sets_archive(
             {{J::skinned, A::texture}, {J::none, A::texture_without_palette}, {J::skinned, A::texture}}, true),
         1, left_out(1), 1, 2},
        // The second set plays on the first child of the first set's joint, whose layer has no palette.
        {"a chain whose second set's texture animation shows only on its own joint's palette",
         sbl_scene_sets_archive(
             {{J::placement, A::none}, {J::own_palette, A::texture_without_palette}, {J::bare, A::none}}, false),
         0,
         "[model] the model archive of slot 5 holds a texture animation that shows a palette image with no "
         "palette.\n",
         0, 0},
        // Its animation 1 starts without a palette on that layer, where animation 0 leaves a palette image.
        {"a chain whose second set's animations switch safely only on its own joint's palette",
         sbl_scene_sets_archive(
             {{J::placement, A::none}, {J::own_palette, A::texture_then_image}, {J::bare, A::none}}, false),
         0,
         "[model] the model archive of slot 5 holds a texture animation that starts without a palette on a layer "
         "an animation leaves showing a palette image.\n",
         0, 0},
        {"the same set on its own joint in a props group",
         sbl_scene_sets_archive({{J::own_palette, A::texture_then_image}, {J::skinned, A::none}}, true), 1, "", 2,
         2},
        {"a chain whose second set's texture animation plays below the first set's joint",
         sbl_scene_sets_archive({{J::placement, A::none}, {J::skinned, A::texture}, {J::bare, A::none}}, false), 1,
         "", 1, 2},
        // What is left out is said only of a model that loads.
        {"a jointless set with animations before a set refused on its own joint",
         sbl_scene_sets_archive({{J::none, A::texture}, {J::skinned, A::texture_without_palette}}, false), 0,
         "[model] the model archive of slot 5 holds a texture animation that shows a palette image with no "
         "palette.\n",
         0, 0},
        {"a chain that ends before its second set",
         sbl_scene_sets_archive({{J::bare, A::none}, {J::skinned, A::texture}}, false), 1, left_out(1), 0, 1},
        {"a props group of three sets, each on its own joint",
         sbl_scene_sets_archive(
             {{J::skinned, A::texture}, {J::own_palette, A::texture_without_palette}, {J::skinned, A::texture}},
             true),
         1, "", 1, 3},
        {"the test disc's showcase", testdisc::build_monster_model(testdisc::kShowcaseMember, true), 1, "", 9, 1},
    };
    SBL_SetPanicHook([](const char*, int, const char*) {
        std::fprintf(stderr, "drawing \"%s\" ended the program\n", g_drawn_row);
    });
    SBL_CObj* camera = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(camera, &eye);
    SBL_CObjSetInterest(camera, &interest);
    ASSERT_TRUE(SBL_CObjSetCurrent(camera));
    ASSERT_EQ(model_slot_create(5), 1);
    // One row: its load, and its animations drawn at their start, middle and end.
    const auto draw_row = [](const auto& row) {
        std::vector<uint8_t> archive = row.archive;
        testing::internal::CaptureStdout();
        const int loaded = model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size()));
        EXPECT_EQ(loaded, row.loads);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line);
        if (loaded == 1) {
            ModelSlot* s = model_slot(5);
            s->ready = 5;
            model_set_visible(5, 1);
            model_set_cull(5, 0);
            SblGxLog log;
            testing::internal::CaptureStdout();
            int animations = 0;
            size_t draws = 1;
            EXPECT_EQ(model_animate(5), 1);
            EXPECT_EQ(model_draw_now(5, nullptr, nullptr, -1, nullptr, -1, nullptr, nullptr, nullptr, nullptr, 0, 0), 1);
            for (int32_t n = 0; n < kModelAnims; ++n) {
                const int32_t frames = model_anim_length(5, n);
                if (frames <= 0) continue;
                ++animations;
                for (const float at : {0.0f, 0.5f * static_cast<float>(frames), static_cast<float>(frames)}) {
                    ++draws;
                    EXPECT_EQ(model_anim_set(5, n), 1);
                    EXPECT_EQ(model_anim_seek(5, at), 1);
                    EXPECT_EQ(model_animate(5), 1);
                    EXPECT_EQ(model_draw_now(5, nullptr, nullptr, -1, nullptr, -1, nullptr, nullptr, nullptr, nullptr,
                                             0, 0),
                              1);
                }
            }
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(animations, row.animations);
            EXPECT_EQ(log.starting_with("GXLoadTexObj").size(), row.layers * draws);
        }
        EXPECT_EQ(model_slot(5)->root == nullptr, row.loads == 0);
        model_slot_unload(5);
        model_slot_reset(5);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shape);
        g_drawn_row = row.shape;
        // A panic ends the process: each row's own, so that it fails that row alone.
        test_support::run_row_in_child(row.shape, [&] { draw_row(row); });
    }
    SBL_SetPanicHook(nullptr);
    SBL_CObjEndCurrent();
    SBL_CObjUnref(camera);
}

// `n` references on the eye, the first the fixture's, all with `flags` and, when
// given, the union word pointing at `u`.
void eye_references(SblArchiveWriter& w, const SblCameraParts& p, uint32_t n, uint32_t flags, uint32_t u = 0) {
    uint32_t r = p.eye_robj;
    for (uint32_t i = 0; i < n; ++i) {
        if (i > 0) {
            const uint32_t next = w.reserve(0x0C);
            w.pointer(r, next);
            r = next;
        }
        w.u32(r + 4, flags);
        if (u != 0) w.pointer(r + 8, u);
    }
}

// Each camera the library could not start (it would abort, read wild memory or
// allocate until the heap is gone) is left out with its line, and the model loads.
TEST_F(ModelSlotTest, ACameraThatCannotStartIsLeftOutWithItsLine) {
    using Change = std::function<void(SblArchiveWriter&, const SblCameraParts&)>;
    const uint32_t kKind5 = 5u << 28, kKind6 = 6u << 28, kKind7 = 7u << 28, kConstraint = 1u << 28;
    const struct {
        const char* shape;
        Change change;
        const char* sentence;
    } cases[] = {
        {"projection type 7", [](SblArchiveWriter& w, const SblCameraParts& p) { w.u16(p.cobj + 0x06, 7); },
         "has a projection of unknown type 7."},
        {"projection type 0", [](SblArchiveWriter& w, const SblCameraParts& p) { w.u16(p.cobj + 0x06, 0); },
         "has a projection of unknown type 0."},
        {"eye reference of kind 5", [&](SblArchiveWriter& w, const SblCameraParts& p) { w.u32(p.eye_robj + 4, kKind5); },
         "holds a reference of unknown kind 5."},
        {"eye reference of kind 7", [&](SblArchiveWriter& w, const SblCameraParts& p) { w.u32(p.eye_robj + 4, kKind7); },
         "holds a reference of unknown kind 7."},
        {"interest reference of kind 6",
         [&](SblArchiveWriter& w, const SblCameraParts& p) { w.u32(p.interest_robj + 4, kKind6); },
         "holds a reference of unknown kind 6."},
        {"interest constrained to no joint of the model",
         [&](SblArchiveWriter& w, const SblCameraParts& p) {
             w.u32(p.interest_robj + 4, kConstraint | 1);
             w.pointer(p.interest_robj + 8, p.eye);
         },
         "holds a constraint whose target joint is not in the model."},
        {"camera's first curve is its own next",
         [](SblArchiveWriter& w, const SblCameraParts& p) { w.pointer(p.camera_curve, p.camera_curve); },
         "holds an animation whose curves do not end."},
        {"eye's first curve is its own next",
         [](SblArchiveWriter& w, const SblCameraParts& p) { w.pointer(p.eye_curve, p.eye_curve); },
         "holds an animation whose curves do not end."},
        {"interest's two curves in a cycle",
         [](SblArchiveWriter& w, const SblCameraParts& p) { w.pointer(p.interest_curves[1], p.interest_curves[0]); },
         "holds an animation whose curves do not end."},
        {"eye's target is no joint", [](SblArchiveWriter& w, const SblCameraParts& p) { w.pointer(p.eye_aobj + 0x0C, p.eye); },
         "holds an animation whose target joint is not part of the archive's models."},
        {"interest's target is no joint",
         [](SblArchiveWriter& w, const SblCameraParts& p) { w.pointer(p.interest_aobj + 0x0C, p.cobj); },
         "holds an animation whose target joint is not part of the archive's models."},
        {"eye's path on a joint without one",
         [](SblArchiveWriter& w, const SblCameraParts& p) { w.u8(p.eye_curve + 0x0C, 4); },
         "holds a path animation whose target is not a path joint."},
        {"eye's path on a curve of one point",
         [](SblArchiveWriter& w, const SblCameraParts& p) {
             const uint32_t points = w.reserve(3 * 12);
             const uint32_t spline = w.reserve(0x18);
             w.u16(spline + 0x02, 1);
             w.pointer(spline + 0x08, points);
             w.u32(p.joint + 0x04, JOBJ_PATH_SPLINE);
             w.pointer(p.joint + 0x10, spline);
             w.u8(p.eye_curve + 0x0C, 4);
         },
         "holds a path animation on a curve that gives no point."},
        {"scissor's right left of its left",
         [](SblArchiveWriter& w, const SblCameraParts& p) {
             w.u16(p.cobj + 0x10, 320);
             w.u16(p.cobj + 0x12, 319);
         },
         "has a scissor whose right or bottom edge lies before its left or top."},
        {"scissor's bottom above its top",
         [](SblArchiveWriter& w, const SblCameraParts& p) {
             w.u16(p.cobj + 0x14, 240);
             w.u16(p.cobj + 0x16, 0);
         },
         "has a scissor whose right or bottom edge lies before its left or top."},
        {"up vector of no direction",
         [](SblArchiveWriter& w, const SblCameraParts& p) {
             w.u16(p.cobj + 0x04, static_cast<uint16_t>(COBJ_UP_VECTOR));
             w.pointer(p.cobj + 0x24, w.reserve(12));
         },
         "has an up vector of no direction."},
        // Sixty-five references each animated by the same 64 curves: every one loads its own.
        {"eye's references share more curves than a start may load",
         [](SblArchiveWriter& w, const SblCameraParts& p) {
             eye_references(w, p, 65, (2u << 28) | 7);
             uint32_t anim = 0;
             for (uint32_t i = 0; i < 65; ++i) {
                 const uint32_t entry = w.reserve(0x08);
                 if (anim != 0) w.pointer(entry, anim);
                 w.pointer(entry + 4, p.eye_aobj);
                 anim = entry;
             }
             w.pointer(p.eye_anim + 4, anim);
             uint32_t curve = p.eye_curve;
             for (uint32_t i = 1; i < 64; ++i) {
                 const uint32_t next = w.reserve(0x14);
                 w.pointer(curve, next);
                 curve = next;
             }
         },
         "holds a camera animation of more than 4096 curves."},
        // Sixty-five expressions over one list of 64 joints: every one loads its own.
        {"eye's expressions share more joints than a list may name",
         [](SblArchiveWriter& w, const SblCameraParts& p) {
             const uint32_t child = w.reserve(0x40);  // at offset 0 a joint's pointer would end the list
             w.pointer(p.joint + 0x08, child);
             const uint32_t list = w.reserve(8 * 65);
             for (uint32_t i = 0; i < 64; ++i) w.pointer(list + 8 * i + 4, child);
             const uint32_t exp = w.reserve(0x08);
             w.pointer(exp + 4, list);
             eye_references(w, p, 65, 0, exp);
         },
         "holds expressions that name more than 4096 joints together."},
    };
    ASSERT_EQ(model_slot_create(5), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        std::vector<uint8_t> archive = sbl_camera_scene_archive(c.change);
        testing::internal::CaptureStdout();
        EXPECT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("[model] the camera of the model archive of slot 5 ") + c.sentence +
                      " The model loads without its camera.\n");
        ModelSlot* s = model_slot(5);
        EXPECT_NE(s->root, nullptr);
        EXPECT_EQ(model_slot_camera(s, 0, 0.0f, 1.0f), nullptr);
        model_slot_unload(5);
        model_slot_reset(5);
    }
}

// The intact camera loads with the model and plays: its own fov, the eye's x and
// the interest's y move, and the eye's target is the model's loaded joint.
TEST_F(ModelSlotTest, ACameraThatPassesItsChecksStartsItsAnimation) {
    std::vector<uint8_t> archive = sbl_camera_scene_archive();
    ASSERT_EQ(model_slot_create(5), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ModelSlot* s = model_slot(5);
    s->ready = 5;
    SBL_CObj* camera = model_slot_camera(s, 0, 0.0f, 1.0f);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->eyepos->aobj, nullptr);
    EXPECT_EQ(camera->eyepos->aobj->target, model_slot_joint(s, 0));
    for (int step = 0; step < 6; ++step) SBL_CObjAnim(camera);  // the first step plays frame 0
    Vec eye, interest;
    SBL_CObjGetEyePosition(camera, &eye);
    SBL_CObjGetInterest(camera, &interest);
    EXPECT_FLOAT_EQ(eye.x, 5.0f);
    EXPECT_FLOAT_EQ(eye.z, 10.0f);
    EXPECT_FLOAT_EQ(interest.y, 1.0f);
    EXPECT_FLOAT_EQ(interest.z, 1.0f);
    EXPECT_FLOAT_EQ(SBL_CObjGetFov(camera), 50.0f);
    // No animation past the table's end: the camera stays as it is.
    EXPECT_EQ(model_slot_camera(s, 1, 0.0f, 1.0f), camera);
}

// An eye on a path of two points follows it: the eye's track, 0 to 10 and held
// to 1, puts it at the path's end, carried by the path joint at the origin. It
// does so too when the path's points were met before as a path of one point (a
// child joint's, translated first): the shorter array is not handed to the eye.
TEST_F(ModelSlotTest, AnEyeOnAPathOfTwoPointsFollowsIt) {
    ASSERT_EQ(model_slot_create(5), 1);
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "its points met before as a path of one point" : "its points its own");
        std::vector<uint8_t> archive = sbl_camera_scene_archive([shared](SblArchiveWriter& w, const SblCameraParts& p) {
            const uint32_t points = w.reserve(2 * 12);
            w.f32(points + 12, 10.0f);
            const uint32_t spline = w.reserve(0x18);
            w.u16(spline + 0x02, 2);
            w.pointer(spline + 0x08, points);
            w.u32(p.joint + 0x04, JOBJ_PATH_SPLINE);
            w.pointer(p.joint + 0x10, spline);
            w.u8(p.eye_curve + 0x0C, 4);
            if (shared) {
                const uint32_t one = w.reserve(0x18);
                w.u16(one + 0x02, 1);
                w.pointer(one + 0x08, points);
                const uint32_t child = w.reserve(0x40);
                w.pointer(child, w.add_string("sbl_jobj"));
                for (uint32_t k = 0; k < 3; ++k) w.f32(child + 0x20 + 4 * k, 1.0f);
                w.u32(child + 0x04, JOBJ_PATH_SPLINE);
                w.pointer(child + 0x10, one);
                w.pointer(p.joint + 0x08, child);
            }
        });
        testing::internal::CaptureStdout();
        ASSERT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        SBL_CObj* camera = model_slot_camera(model_slot(5), 0, 0.0f, 1.0f);
        ASSERT_NE(camera, nullptr);
        for (int step = 0; step < 3; ++step) SBL_CObjAnim(camera);
        Vec eye;
        SBL_CObjGetEyePosition(camera, &eye);
        EXPECT_FLOAT_EQ(eye.x, 10.0f);
        EXPECT_FLOAT_EQ(eye.y, 0.0f);
        EXPECT_FLOAT_EQ(eye.z, 0.0f);
        model_slot_unload(5);
        model_slot_reset(5);
    }
}

// An eye's expression whose list of joints meets the data's end before the entry
// that ends it has no list: the camera starts, its expression naming no joint,
// instead of a reader walking on past the two entries it was given.
TEST_F(ModelSlotTest, AnExpressionListThatMeetsTheDataEndBeforeItsEndIsNone) {
    ASSERT_EQ(model_slot_create(5), 1);
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "the list ends" : "the list meets the data's end");
        std::vector<uint8_t> archive = sbl_camera_scene_archive([ended](SblArchiveWriter& w, const SblCameraParts& p) {
            const uint32_t exp = w.reserve(0x08);
            eye_references(w, p, 1, 0, exp);
            // Reserved last, so that it runs to the end of the data.
            const uint32_t list = w.reserve(ended ? 0x18 : 0x10);
            w.pointer(list + 0x04, p.joint);
            w.pointer(list + 0x0C, p.joint);
            w.pointer(exp + 0x04, list);
        });
        testing::internal::CaptureStdout();
        ASSERT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ModelSlot* s = model_slot(5);
        s->ready = 5;
        SBL_CObj* camera = model_slot_camera(s, 0, 0.0f, 1.0f);
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera->eyepos->robj, nullptr);
        uint32_t named = 0;
        for (const SBL_Rvalue* r = camera->eyepos->robj->u.exp.rvalue; r != nullptr; r = r->next) ++named;
        EXPECT_EQ(named, ended ? 2u : 0u);
        model_slot_unload(5);
        model_slot_reset(5);
    }
}

// A camera curve whose keys run on past its own archive, into the next one of the
// scene's read, is refused like keys that run past the file: the camera is left
// out with its line and the model loads.
TEST_F(ModelSlotTest, ACameraCurveWhoseKeysRunIntoTheNextArchiveIsLeftOut) {
    std::vector<uint8_t> both = sbl_camera_scene_archive([](SblArchiveWriter& w, const SblCameraParts& p) {
        w.u32(p.camera_curve + 0x04, 0x4000);
    });
    const size_t first_size = both.size();
    ASSERT_LT(first_size, 0x4000u);
    both.insert(both.end(), both.begin(), both.end());
    both.resize(first_size + 0x8000);
    ASSERT_EQ(model_slot_create(5), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(model_slot_setup(5, both.data(), static_cast<uint32_t>(both.size())), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[model] the camera of the model archive of slot 5 holds an animation curve whose keys run past the end "
              "of its file. The model loads without its camera.\n");
    EXPECT_NE(model_slot(5)->root, nullptr);
    EXPECT_EQ(model_slot_camera(model_slot(5), 0, 0.0f, 1.0f), nullptr);
}

// A test's memory made anew forgets the conversions with the slots, and closes
// them: the freed file of one is not taken for archive data, which would refuse
// a later camera whose descriptions are made in that memory.
TEST_F(ModelSlotTest, MemoryMadeAnewClosesTheForgottenConversions) {
    std::vector<uint8_t> archive = model_scene_archive();
    const SblArchive* before = archive_open_list();
    ASSERT_EQ(model_slot_create(5), 1);
    ASSERT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    ASSERT_EQ(archive_contains(archive.data() + 32), 1);
    model_slot_unload(5);
    model_test_memory_anew();
    EXPECT_EQ(archive_contains(archive.data() + 32), 0);
    EXPECT_EQ(archive_open_list(), before);
}

// Structures nested deeper than the translator goes are cut there; the model
// loads with what is above, and the modder is told.
TEST_F(ModelSlotTest, AModelCutAtTheTranslatorsDepthLoadsWithItsLine) {
    constexpr uint32_t kJoints = 600;
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    std::vector<uint32_t> joints;
    for (uint32_t i = 0; i < kJoints; ++i) {
        joints.push_back(w.reserve(0x40));
        w.pointer(joints.back(), name);
        for (uint32_t k = 0; k < 3; ++k) w.f32(joints.back() + 0x20 + 4 * k, 1.0f);
        if (i > 0) w.pointer(joints[i - 1] + 0x08, joints[i]);
    }
    const uint32_t set = w.reserve(0x10);
    w.pointer(set, joints[0]);
    add_scene_data(w, set);
    std::vector<uint8_t> archive = w.finish();
    ASSERT_EQ(model_slot_create(5), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(model_slot_setup(5, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[model] archive nests its structures deeper than 512 levels "
                                                          "(cut there 1 times), so the model loads with less than it "
                                                          "was made with\n"),
              std::string::npos);
    EXPECT_LT(model_slot(5)->joint_count, kJoints);

    // A model within the depth says nothing of it.
    model_slot_unload(5);
    model_slot_reset(5);
    std::vector<uint8_t> whole = model_scene_archive();
    testing::internal::CaptureStdout();
    ASSERT_EQ(model_slot_setup(5, whole.data(), static_cast<uint32_t>(whole.size())), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("nests its structures"), std::string::npos);
}

// A joint with a display object whose two materials carry a pixel-engine
// description and none: the first is forced to write colour and alpha, the
// second gets the built-in description its rendering mode selects.
TEST_F(ModelSlotTest, MaterialsGetTheirPixelEngineDescriptions) {
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    const uint32_t joint = w.reserve(0x40);
    w.pointer(joint, name);
    for (int i = 0; i < 3; ++i) w.f32(joint + 0x20 + 4 * i, 1.0f);
    const uint32_t pe = w.reserve(12);
    w.u8(pe, 0x01);
    const uint32_t with_pe = w.reserve(0x18), without = w.reserve(0x18);
    const uint32_t colours = w.reserve(0x14);
    w.f32(colours + 0x0C, 1.0f);  // alpha
    w.pointer(with_pe + 0x0C, colours);
    w.pointer(without + 0x0C, colours);
    w.pointer(with_pe + 0x14, pe);
    w.u32(without + 0x04, 0x2u | (1u << 30));
    const uint32_t dobj2 = w.reserve(0x10), dobj1 = w.reserve(0x10);
    w.pointer(dobj1 + 0x04, dobj2);
    w.pointer(dobj1 + 0x08, with_pe);
    w.pointer(dobj2 + 0x08, without);
    w.pointer(joint + 0x10, dobj1);
    const uint32_t set = w.reserve(0x10);
    w.pointer(set, joint);
    add_scene_data(w, set);
    std::vector<uint8_t> archive = w.finish();

    ASSERT_EQ(model_slot_create(6), 1);
    ASSERT_EQ(model_slot_setup(6, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    const SBL_DObjDesc* d = model_slot(6)->scene->models[0]->joint->u.dobjdesc;
    ASSERT_NE(d, nullptr);
    const SBL_PEDesc* first = d->mobjdesc->pedesc;
    EXPECT_EQ(first->flags, 0x47);  // 0x42, and 0x04 because rendermode lacks 0x2
    EXPECT_EQ(first->dst_alpha, 255);
    const SBL_PEDesc* second = d->next->mobjdesc->pedesc;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->flags, 0x73);  // built-in 3
    EXPECT_EQ(second->blend_type, 1);
    EXPECT_EQ(model_slot(6)->pobj_count, 0u);
}

TEST_F(ModelSlotTest, AnAnimCtrlStartsAtItsDefaults) {
    ModelAnimCtrl c{};
    EXPECT_EQ(model_anim_ctrl_init(nullptr), 0);
    ASSERT_EQ(model_anim_ctrl_init(&c), 1);
    EXPECT_EQ(c.speed, 0.5f);
    EXPECT_EQ(c.weight, 1.0f);
    EXPECT_EQ(c.prev_index, -1);
    EXPECT_EQ(c.direction, 1);
    EXPECT_EQ(c.blend_length, 10);
}

}  // namespace
