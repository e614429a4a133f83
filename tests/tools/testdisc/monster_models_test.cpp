// The test disc's monster models load through the game's own path with the
// skeleton effects bind to: joint 1 at the body's centre, the highest joint an
// effect names, and nine animation sets of known lengths; the archive keeps its
// full length with every member where model_load reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/sbl/jobj.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "platform/dvd/dvd_disc.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/monster_models.h"
#include "tools/testdisc/test_disc.h"

namespace {

constexpr int32_t kMonsterModelCard = 0x124;
constexpr int32_t kMonsterModelSlot = 4;
constexpr uint32_t kHighestEffectJoint = 113;  // the highest joint an effect module binds

TEST(MonsterModels, EachShapeLoadsWithTheSkeletonAndAnimationsEffectsUse) {
    test_support::TempDir dir;
    test_support::FakePortServices port;
    model_test_memory();
    model_layer_forget();
    const uint16_t saved_card = monster_card_numbers[0];
    monster_card_numbers[0] = kMonsterModelCard;
    for (int shape = 0; shape < testdisc::kMonsterShapes; ++shape) {
        SCOPED_TRACE(shape);
        std::vector<uint8_t> member = testdisc::build_monster_model(shape);
        member.resize(kModelWindowBytes, 0);
        ASSERT_TRUE(model_test_disc(dir.file("disc.gcm"), {{testdisc::kMonsterArchivePath, member}}));
        ASSERT_EQ(model_slot(kMonsterModelSlot) != nullptr || model_slot_create(kMonsterModelSlot) == 1, true);
        ASSERT_EQ(model_load(kMonsterModelSlot, kMonsterModelCard), 1);
        dvd_pump();
        ASSERT_EQ(model_is_loaded(kMonsterModelSlot), 1);
        const ModelSlot* s = model_slot(kMonsterModelSlot);
        EXPECT_EQ(s->joint_count, testdisc::kMonsterJoints);
        EXPECT_GT(s->pobj_count, 0u);
        const SBL_JObj* body = model_slot_joint(s, 1);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->translate.y, testdisc::kMonsterBodyHeight);
        EXPECT_NE(model_slot_joint(s, kHighestEffectJoint), nullptr);
        for (int set = 0; set < testdisc::kMonsterAnimSets; ++set)
            EXPECT_EQ(float(s->anim_frames[set]), testdisc::monster_anim_frames(set)) << "set " << set;
        model_slot_unload(kMonsterModelSlot);
        dvd_shutdown();
        dvd_close_disc();
    }
    monster_card_numbers[0] = saved_card;
}

TEST(MonsterModels, TheArchiveHasItsFullLengthWithAModelAtEveryMember) {
    const platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
    const auto archive = std::find_if(content.files.begin(), content.files.end(), [](const auto& file) {
        return file.path == testdisc::kMonsterArchivePath;
    });
    ASSERT_NE(archive, content.files.end());
    EXPECT_EQ(archive->size(), uint64_t{testdisc::kMonsterMemberBytes} * testdisc::kMonsterModels);
    ASSERT_EQ(archive->pieces.size(), size_t(testdisc::kMonsterModels));
    for (int m = 0; m < testdisc::kMonsterModels; ++m) {
        const auto& piece = archive->pieces[size_t(m)];
        EXPECT_EQ(piece.offset, uint64_t{testdisc::kMonsterMemberBytes} * uint64_t(m));
        EXPECT_LE(piece.bytes.size(), testdisc::kMonsterMemberBytes);
        EXPECT_EQ(piece.bytes, testdisc::build_monster_model(m % testdisc::kMonsterShapes)) << m;
    }
}

}  // namespace
