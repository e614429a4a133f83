// The test disc's monster models load through the game's own path with the
// skeleton effects bind to: joint 1 at the body's centre, the highest joint an
// effect names, and nine animation sets of known lengths; the archive keeps its
// full length with every member where model_load reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tobj.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_state.h"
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

// A monster model read through the game's own path: a disc of its own holding
// the member, loaded into a slot under a card number of monster 0's.
class MonsterModelLoad : public testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        model_layer_forget();
        saved_card_ = monster_card_numbers[0];
        saved_elapsed_ = game_frames_elapsed();
        monster_card_numbers[0] = kMonsterModelCard;
    }
    void TearDown() override {
        model_slot_unload(kMonsterModelSlot);
        dvd_shutdown();
        dvd_close_disc();
        monster_card_numbers[0] = saved_card_;
        game_set_frames_elapsed(static_cast<int32_t>(saved_elapsed_));
    }
    // The loaded slot, or null (with a failure) when the member did not load.
    const ModelSlot* load(std::vector<uint8_t> member) {
        member.resize(kModelWindowBytes, 0);
        if (!model_test_disc(dir_.file("disc.gcm"), {{testdisc::kMonsterArchivePath, member}})) {
            ADD_FAILURE() << "the disc was not written";
            return nullptr;
        }
        if (model_slot(kMonsterModelSlot) == nullptr) {
            EXPECT_EQ(model_slot_create(kMonsterModelSlot), 1);
        }
        EXPECT_EQ(model_load(kMonsterModelSlot, kMonsterModelCard), 1);
        dvd_pump();
        EXPECT_EQ(model_is_loaded(kMonsterModelSlot), 1);
        return model_is_loaded(kMonsterModelSlot) == 1 ? model_slot(kMonsterModelSlot) : nullptr;
    }
    test_support::TempDir dir_;
    test_support::FakePortServices port_;
    uint16_t saved_card_ = 0;
    uint32_t saved_elapsed_ = 0;
};

TEST_F(MonsterModelLoad, EachShapeLoadsWithTheSkeletonAndAnimationsEffectsUse) {
    for (int shape = 0; shape < testdisc::kMonsterShapes; ++shape) {
        SCOPED_TRACE(shape);
        const ModelSlot* s = load(testdisc::build_monster_model(shape));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->joint_count, testdisc::kMonsterJoints);
        EXPECT_GT(s->pobj_count, 0u);
        const SBL_JObj* body = model_slot_joint(s, 1);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->translate.y, testdisc::kMonsterBodyHeight);
        EXPECT_NE(model_slot_joint(s, kHighestEffectJoint), nullptr);
        for (int set = 0; set < testdisc::kMonsterAnimSets; ++set)
            EXPECT_EQ(float(s->anim_frames[set]), testdisc::monster_anim_frames(set)) << "set " << set;
        model_slot_unload(kMonsterModelSlot);
    }
}

// The showcase member's looks run with its animation set 0: the panel's colour,
// the textured panel's image and the morphing panel's shape each follow their
// own loop, and the scene's camera sweeps its eye sideways.
TEST_F(MonsterModelLoad, TheShowcasesLooksAndCameraMove) {
    game_set_frames_elapsed(2);  // one animation frame per step at the default speed
    const ModelSlot* s = load(testdisc::build_monster_model(0, true));
    ASSERT_NE(s, nullptr);
    const SBL_JObj* joint = model_slot_joint(s, testdisc::kShowcaseJoint);
    ASSERT_NE(joint, nullptr);
    SBL_DObj* panel = joint->u.dobj;
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->next, nullptr);
    SBL_DObj* textured = panel->next;
    ASSERT_NE(textured->next, nullptr);
    SBL_PObj* morph = textured->next->pobj;
    ASSERT_EQ(morph->flags & 0x3000, 0x1000) << "a shape set";

    ASSERT_EQ(model_anim_set(kMonsterModelSlot, 0), 1);
    struct Look {
        uint8_t red, blue;
        const SBL_ImageDesc* image;
        float blend;
    };
    std::vector<Look> looks;
    for (int step = 0; step <= 12; ++step) {
        ASSERT_EQ(model_animate(kMonsterModelSlot), 1);
        if (step % 4 == 0)
            looks.push_back({panel->mobj->mat->diffuse.r, panel->mobj->mat->diffuse.b,
                             textured->mobj->tobj->imagedesc, morph->u.shape_set->u.blend});
    }
    // Frames 0, 4, 8 and 12 of a 16-frame loop.
    ASSERT_EQ(looks.size(), 4u);
    EXPECT_EQ(looks[0].red, 51) << "0.2 of full red";
    EXPECT_EQ(looks[0].blue, 255);
    EXPECT_GT(looks[3].red, 200);
    EXPECT_LT(looks[3].blue, 110);
    const SBL_TObj* layer = textured->mobj->tobj;
    ASSERT_NE(layer->imagetbl, nullptr);
    EXPECT_EQ(looks[1].image, layer->imagetbl[0]);
    EXPECT_EQ(looks[2].image, layer->imagetbl[1]);
    EXPECT_NE(layer->imagetbl[0], layer->imagetbl[1]);
    EXPECT_FLOAT_EQ(looks[0].blend, 0.0f);
    EXPECT_FLOAT_EQ(looks[2].blend, 0.5f);

    SBL_CObj* camera = model_camera(kMonsterModelSlot, 0, 0.0f, 1.0f);
    ASSERT_NE(camera, nullptr);
    std::vector<float> eye_x;
    for (int step = 0; step < 9; ++step) {
        SBL_CObjAnim(camera);
        Vec eye;
        SBL_CObjGetEyePosition(camera, &eye);
        if (step % 4 == 0) eye_x.push_back(eye.x);
    }
    EXPECT_EQ(eye_x, (std::vector<float>{-20.0f, -10.0f, 0.0f}));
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
        EXPECT_EQ(piece.bytes,
                  testdisc::build_monster_model(m % testdisc::kMonsterShapes, m == testdisc::kShowcaseMember))
            << m;
    }
}

}  // namespace
