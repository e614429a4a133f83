// Model rows: the animation step with its remapping, wrapping and holding, the
// points and bounds after a step, the view test, after-images and a draw with
// the scene's lights.
#include "port/core/src/game/model/model_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/cobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/robj.h"
#include "game/sbl/tobj.h"
#include "platform/base/align.h"
#include "port/core/src/game/model/model_materials.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "tests/support/model_fixture.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_model_fixture.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

constexpr int32_t kRow = 4;

class ModelObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        model_layer_forget();
        saved_def_ = game_monster_defs[0];
        saved_card_ = monster_card_numbers[0];
        monster_card_numbers[0] = 77;
        game_set_frames_elapsed(2);
    }
    void TearDown() override {
        model_set_drawn_view_hook(nullptr);
        game_monster_defs[0] = saved_def_;
        monster_card_numbers[0] = saved_card_;
        SBL_CObjEndCurrent();
        model_layer_forget();  // the archives go with this test
    }
    // A ready row with `anims` animations of 10, 20, ... frames.
    ModelSlot* load(int32_t anims, int32_t row = kRow, bool with_shape = false) {
        return load_archive(model_scene_archive(10.0f, anims, with_shape), row);
    }
    ModelSlot* load_archive(std::vector<uint8_t> archive, int32_t row = kRow) {
        archive_.push_back(std::move(archive));
        std::vector<uint8_t>& a = archive_.back();
        EXPECT_EQ(model_slot_create(row), 1);
        ModelSlot* s = model_slot(row);
        s->model_id = 77;
        s->monster = 0;
        EXPECT_EQ(model_slot_setup(row, a.data(), static_cast<uint32_t>(a.size())), 1);
        s->ready = static_cast<int16_t>(row);
        return s;
    }
    float joint_x(int32_t row) {
        Vec p{};
        EXPECT_EQ(model_get_joint_pos(row, 1, &p), 1);
        return p.x;
    }
    std::vector<std::vector<uint8_t>> archive_;
    MonsterDef saved_def_{};
    uint16_t saved_card_ = 0;
};

// Binding gives each model set's tree that set's animations: in a props group the
// next set's tree is the next sibling, otherwise the first child (here none, so
// the second set's animations are left out with their line). The first set's
// animation tree has a sibling of its own, which reaches no joint.
TEST_F(ModelObjectTest, EachPropSetsTreeTakesOnlyItsOwnAnimations) {
    for (const bool props : {true, false}) {
        const int32_t row = props ? kRow : kRow + 1;
        testing::internal::CaptureStdout();
        ModelSlot* s = load_archive(model_props_archive(props), row);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  props ? ""
                        : "[model] model set 1 of the model archive of slot 5 has animations but no joint to play "
                          "them on. The model loads without them.\n");
        ASSERT_NE(s->root, nullptr);
        SBL_JObj* first = s->root->child;
        ASSERT_NE(first, nullptr);
        SBL_JObj* second = first->next;
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(model_anim_set(row, 0), 1) << props;
        ASSERT_EQ(model_animate(row), 1);
        ASSERT_NE(first->aobj, nullptr) << props;
        EXPECT_FLOAT_EQ(first->translate.x, 1.0f) << props;
        EXPECT_EQ(second->aobj != nullptr, props);
        EXPECT_FLOAT_EQ(second->translate.x, props ? 51.0f : 0.0f) << props;
    }
}

// The bind takes the load's walk: a set without a joint takes none (its
// animations are left out with their line) and moves the walk on by nothing, so
// the set after it plays on its own joint in a props group, and in a chain on the
// first child of the joint before, as the load checked it.
TEST_F(ModelObjectTest, TheBindGivesEachSetsAnimationsTheJointTheLoadCheckedThemOn) {
    using J = SblSceneSet::Joint;
    using A = SblSceneSet::Anim;
    // Whether the layer of the joint's display object plays a texture animation.
    auto layer_plays = [](const SBL_JObj* j) {
        const SBL_DObj* d = j != nullptr ? SBL_JObjGetDObj(const_cast<SBL_JObj*>(j)) : nullptr;
        return d != nullptr && d->mobj != nullptr && d->mobj->tobj != nullptr && d->mobj->tobj->aobj != nullptr;
    };
    const struct {
        const char* shape;
        std::vector<uint8_t> archive;
        bool props;
        // The joints whose layers play: the trees of the sets with a joint are the root's children.
        std::vector<const SBL_JObj*> (*layers)(const SBL_JObj* root);
    } rows[] = {
        {"a jointless set between two sets of a props group",
         sbl_scene_sets_archive({{J::skinned, A::texture}, {J::none, A::texture}, {J::skinned, A::texture}}, true),
         true, [](const SBL_JObj* root) { return std::vector<const SBL_JObj*>{root->child, root->child->next}; }},
        {"a jointless set in a chain below a placement joint",
         sbl_scene_sets_archive({{J::placement, A::none}, {J::none, A::texture}, {J::bare, A::texture}}, false),
         false, [](const SBL_JObj* root) { return std::vector<const SBL_JObj*>{root->child->child}; }},
    };
    int32_t row = kRow;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shape);
        testing::internal::CaptureStdout();
        ModelSlot* s = load_archive(r.archive, row);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[model] model set 1 of the model archive of slot " + std::to_string(row) +
                      " has animations but no joint to play them on. The model loads without them.\n");
        ASSERT_NE(s->root, nullptr);
        ASSERT_NE(s->root->child, nullptr);
        ASSERT_NE(s->root->child->next, nullptr);
        for (const SBL_JObj* j : r.layers(s->root)) EXPECT_FALSE(layer_plays(j));
        ASSERT_EQ(model_anim_set(row, 0), 1);
        ASSERT_EQ(model_animate(row), 1);
        for (const SBL_JObj* j : r.layers(s->root)) EXPECT_TRUE(layer_plays(j));
        ++row;
    }
}

TEST_F(ModelObjectTest, AnimationsThreeAndFourFallBackByTheMonstersRecord) {
    ModelSlot* s = load(5);
    constexpr int32_t kNewMonster = kMonsterDiscCount + 3;  // a mod's, with a record
    constexpr int32_t kNoDef = kMonsterDiscCount + 4;
    const MonsterDef saved_defs[2] = {game_monster_defs[kNewMonster], game_monster_defs[kNoDef]};
    const uint8_t saved_flags[3] = {monster_flags[0], monster_flags[kNewMonster], monster_flags[kNoDef]};
    monster_flags[0] |= kMonsterHasDef;
    monster_flags[kNewMonster] |= kMonsterHasDef;
    monster_flags[kNoDef] &= static_cast<uint8_t>(~kMonsterHasDef);
    struct Case {
        int32_t monster;
        uint8_t bits;
        int32_t asked;
        int32_t played;
    };
    const Case cases[] = {{0, 0, 3, 1},           {0, 0, 4, 0},           {0, 2, 3, 3},
                          {0, 1, 4, 4},           {0, 0, 2, 2},           {kNewMonster, 0, 3, 1},
                          {kNewMonster, 0, 4, 0}, {kNewMonster, 3, 3, 3}, {kNewMonster, 3, 4, 4},
                          {kNoDef, 0, 3, 3},      {kNoDef, 0, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "monster " << c.monster << " bits " << int(c.bits) << " asked "
                                        << c.asked);
        s->monster = static_cast<int16_t>(c.monster);
        game_monster_defs[c.monster].slot_energy = c.bits;
        EXPECT_EQ(model_anim_play(kRow, c.asked), 1);  // no ASSERT: the monster tables are put back below
        EXPECT_EQ(model_anim_current(kRow), c.played);
    }
    game_monster_defs[kNewMonster] = saved_defs[0];
    game_monster_defs[kNoDef] = saved_defs[1];
    monster_flags[0] = saved_flags[0];
    monster_flags[kNewMonster] = saved_flags[1];
    monster_flags[kNoDef] = saved_flags[2];
    s->monster = 0;
    EXPECT_EQ(model_anim_play(kRow, 7), 0);  // no animation 7
    EXPECT_EQ(model_anim_play(kRow, 9), 0);
    EXPECT_EQ(model_anim_get(kRow, 3), -1);
    EXPECT_EQ(model_anim_length(kRow, 1), 20);
    EXPECT_EQ(model_anim_length(kRow, 9), -1);
}

TEST_F(ModelObjectTest, StepsAdvanceTheFrameAndThePose) {
    load(1);
    ASSERT_EQ(model_anim_set(kRow, 0), 1);
    std::vector<float> frames, xs;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(model_animate(kRow), 1);
        frames.push_back(model_anim_frame(kRow));
        xs.push_back(joint_x(kRow));
    }
    // The first step binds and sets the advance bit; then one frame per step (speed 0.5, two retraces),
    // and the joint follows its curve: x = 1 + frame.
    EXPECT_EQ(frames, (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4}));

    // Frozen rows keep their frame; the root takes the row's transform.
    model_set_frozen(kRow, 1);
    const Vec pos{0, 0, 5};
    model_set_pos(kRow, &pos);
    model_animate(kRow);
    EXPECT_EQ(model_anim_frame(kRow), 3.0f);
    Vec p{};
    model_get_joint_pos(kRow, 1, &p);
    EXPECT_EQ(p.z, 5.0f);
}

// Binding, stepping and seeking reach every animation object of the tree, not
// only the joints': the material's colour follows its own curve in step, and a
// reference object's animation is started with them.
TEST_F(ModelObjectTest, TheMaterialsAnimationRunsWithTheJoints) {
    load_archive(model_material_anim_archive());
    ASSERT_EQ(model_anim_set(kRow, 0), 1);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(model_animate(kRow), 1);
    SBL_JObj* joint = model_get_joint(kRow, 1);
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(joint->u.dobj, nullptr);
    SBL_MObj* material = joint->u.dobj->mobj;
    ASSERT_NE(material->aobj, nullptr);
    ASSERT_NE(joint->aobj, nullptr);
    EXPECT_EQ(joint->aobj->frame, 3.0f);
    EXPECT_EQ(material->aobj->frame, 3.0f);
    EXPECT_FALSE(material->aobj->flags & AOBJ_STOPPED);
    EXPECT_EQ(material->mat->diffuse.r, 76) << "0.3 of full red";

    // A reference object of the joint with an animation of its own, stopped as it is made.
    ASSERT_EQ(joint->robj, nullptr);
    const SBL_RObjDesc limit{nullptr, REFTYPE_LIMIT | 1, {}};
    joint->robj = SBL_RObjLoadDesc(&limit);
    SBL_AObjDesc still{0, 20.0f, nullptr, nullptr};
    const SBL_RObjAnimJoint robj_anim{nullptr, &still};
    SBL_RObjAddAnimAll(joint->robj, &robj_anim);
    ASSERT_NE(joint->robj->aobj, nullptr);

    // A seek rebinds the animation already bound: the material and the reference object go there too.
    ASSERT_EQ(model_anim_seek(kRow, 7.0f), 1);
    ASSERT_EQ(model_animate(kRow), 1);
    EXPECT_EQ(material->aobj->frame, 7.0f);
    EXPECT_EQ(material->mat->diffuse.r, 178) << "0.7 of full red";
    EXPECT_EQ(joint->robj->aobj->frame, 7.0f);
    EXPECT_FALSE(joint->robj->aobj->flags & AOBJ_STOPPED);
}

TEST_F(ModelObjectTest, TurningBackwardsWithoutARestartKeepsMoving) {
    load(1);
    ASSERT_EQ(model_anim_set(kRow, 0), 1);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(model_animate(kRow), 1);
    ASSERT_EQ(model_anim_frame(kRow), 3.0f);
    model_anim_set_dir(kRow, -1);  // as an event's "queue only" turn does: no new animation
    std::vector<float> frames;
    for (int i = 0; i < 2; ++i) {
        model_animate(kRow);
        frames.push_back(model_anim_frame(kRow));
    }
    EXPECT_EQ(frames, (std::vector<float>{2, 1}));

    // A restart while backwards shows the last frame and waits for a forward step.
    ASSERT_EQ(model_anim_set(kRow, 0), 1);
    const float last = model_anim_frame(kRow);
    model_animate(kRow);
    model_animate(kRow);
    EXPECT_EQ(model_anim_frame(kRow), last);
}

TEST_F(ModelObjectTest, AModelKeptAcrossASceneChangeStartsAnimationZeroAfresh) {
    load(2);
    ASSERT_EQ(model_anim_set(kRow, 1), 1);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(model_animate(kRow), 1);
    EXPECT_EQ(joint_x(kRow), 24.0f);  // animation 1 at frame 3

    model_rows_reset();
    EXPECT_EQ(model_anim_current(kRow), 0);
    EXPECT_EQ(model_anim_frame(kRow), 0.0f);
    EXPECT_EQ(model_anim_get(kRow, 1), -1) << "no blend from the old scene's pose";
    ASSERT_EQ(model_animate(kRow), 1);
    EXPECT_EQ(model_anim_frame(kRow), 0.0f);
    EXPECT_EQ(joint_x(kRow), 1.0f);  // animation 0 bound at its start
}

TEST_F(ModelObjectTest, WrappingSwitchesToTheQueuedAnimationAndEightStops) {
    load(9);
    ASSERT_EQ(model_anim_set(kRow, 0), 1);
    ASSERT_EQ(model_anim_queue(kRow, 2), 1);
    model_animate(kRow);
    model_anim_seek(kRow, 9.5f);
    model_slot(kRow)->draw_flags |= kModelAdvance;
    model_slot(kRow)->draw_flags &= static_cast<uint8_t>(~kModelRebind);
    model_animate(kRow);
    EXPECT_EQ(model_anim_current(kRow), 2);
    EXPECT_FLOAT_EQ(model_anim_frame(kRow), 0.5f);

    // Backwards, the queued animation starts at its own last frame.
    model_anim_set_dir(kRow, -1);
    ASSERT_EQ(model_anim_set(kRow, 0), 1);  // shows animation 0 at its last frame
    EXPECT_EQ(model_anim_frame(kRow), 10.0f);
    model_anim_queue(kRow, 1);
    model_slot(kRow)->anim.frame = 0.5f;
    model_slot(kRow)->draw_flags |= kModelAdvance;
    model_animate(kRow);
    EXPECT_EQ(model_anim_current(kRow), 1);
    EXPECT_EQ(model_anim_frame(kRow), 20.0f);

    model_anim_set_dir(kRow, 1);
    ASSERT_EQ(model_anim_set(kRow, 8), 1);
    model_animate(kRow);
    model_slot(kRow)->anim.frame = 90.0f;
    model_animate(kRow);
    EXPECT_EQ(model_anim_get_dir(kRow), 0);
    EXPECT_EQ(model_anim_frame(kRow), 90.0f);
}

TEST_F(ModelObjectTest, ABlendMovesFromThePreviousPoseToTheNewOne) {
    load(2);
    ASSERT_EQ(model_anim_set(kRow, 0), 1);
    model_animate(kRow);
    model_animate(kRow);
    EXPECT_EQ(joint_x(kRow), 2.0f);  // animation 0 at frame 1
    ASSERT_EQ(model_anim_blend(kRow, 1, 4), 1);
    EXPECT_EQ(model_anim_get(kRow, 1), 0);
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        model_animate(kRow);
        xs.push_back(joint_x(kRow));
    }
    // Own pose (21 + frame) weighted counter / 4 against the previous one (1 + frame); the step
    // whose counter reaches the length ends the blend, and the new animation alone moves the joint.
    EXPECT_EQ(xs[0], 2.0f);
    EXPECT_EQ(xs[1], 3.0f);
    EXPECT_FLOAT_EQ(xs[2], 23.0f * 0.25f + 4.0f * 0.75f);
    EXPECT_FLOAT_EQ(xs[3], 24.0f * 0.5f + 5.0f * 0.5f);
    EXPECT_EQ(xs[4], 25.0f);
    EXPECT_EQ(xs[5], 26.0f);
    EXPECT_EQ(model_anim_get(kRow, 1), -1);
    // The reverse blend swaps back and counts the steps already taken.
    EXPECT_EQ(model_anim_reverse(kRow), 0);  // no blend source left
}

// A blended rotation is a binary angle of 16 bits: an angle whose turn count runs
// past 32 bits wraps to the same angle (a quarter turn here, blended at a quarter
// against the other tree's 0), and one with no value blends as none.
TEST_F(ModelObjectTest, ABlendWrapsAnAngleOfAnyTurnCount) {
    constexpr double kTurnUnit = 3.14159265358979323846 / 32768.0;
    constexpr double kQuarter = 3.14159265358979323846 / 2.0;
    const struct {
        const char* what;
        float angle;
        double blended;
    } cases[] = {
        {"a quarter turn past 2^31 units", static_cast<float>((2147483648.0 + 16384.0) * kTurnUnit), kQuarter / 4},
        // -16384 is 49152, shifted to meet 0 from above: 49152 / 4 + 65536 * 3 / 4.
        {"a quarter turn back past -2^31 units", static_cast<float>(-(2147483648.0 + 16384.0) * kTurnUnit),
         61440.0 * kTurnUnit},
        {"an infinity", std::numeric_limits<float>::infinity(), 0.0},
        {"a NaN", std::numeric_limits<float>::quiet_NaN(), 0.0},
    };
    int32_t row = kRow;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelSlot* s = load(2, ++row);
        ASSERT_EQ(model_anim_set(row, 0), 1);
        model_animate(row);
        ASSERT_EQ(model_anim_blend(row, 1, 4), 1);
        // The third step weighs the own pose a quarter.
        for (int i = 0; i < 3; ++i) {
            s->root->child->rotate[0] = c.angle;
            model_animate(row);
        }
        // Within the float's rounding of so large a turn count (256 units).
        EXPECT_NEAR(s->root->child->rotate[0], c.blended, 300.0 * kTurnUnit);
    }
}

TEST_F(ModelObjectTest, PointsAndBoundsComeFromTheLastStep) {
    ModelSlot* s = load(1);
    ASSERT_EQ(model_set_point(kRow, 3, 2), 1);
    EXPECT_EQ(model_set_point(kRow, 16, 2), 0);
    Vec p{};
    EXPECT_EQ(model_get_point_pos(kRow, 3, &p), 0);
    model_animate(kRow);
    ASSERT_EQ(model_get_point_pos(kRow, 3, &p), 1);
    EXPECT_EQ(p.y, 2.0f);
    Vec c{};
    ASSERT_EQ(model_get_bound_center(kRow, &c), 1);
    EXPECT_EQ(c.x, 1.0f);
    // The box spans joints 1 and 2: x 0..1, y 0..2; the radius is the farthest face, at least 1.
    float box[6];
    ASSERT_EQ(model_get_bound_box(kRow, box), 1);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{0, 0, 0, 1, 2, 0}));
    EXPECT_EQ(model_get_bound_radius(kRow), 2.0f);
    // A degenerate scale leaves no centre and no resolved points.
    const Vec flat{1, 0, 1};
    model_set_scale(kRow, &flat);
    model_animate(kRow);
    EXPECT_EQ(model_get_bound_center(kRow, &c), 0);
    EXPECT_EQ(model_get_point_pos(kRow, 3, &p), 0);
    EXPECT_FALSE(s->state_flags & kModelCentreValid);
}

// Without a joint box the sphere and the box come from the monster's size times the
// row's scale, for a mod's new monster as for a disc monster; a monster without a
// definition has neither.
TEST_F(ModelObjectTest, BoundsWithoutABoxComeFromTheMonstersSize) {
    constexpr int32_t kNewMonster = kMonsterDiscCount + 3;
    constexpr int32_t kNoDef = kMonsterDiscCount + 4;
    const MonsterDef saved_new = game_monster_defs[kNewMonster];
    const uint8_t saved_flags[2] = {monster_flags[kNewMonster], monster_flags[kNoDef]};
    monster_flags[kNewMonster] |= kMonsterHasDef;
    monster_flags[kNoDef] &= static_cast<uint8_t>(~kMonsterHasDef);
    struct Case {
        int32_t id;
        uint16_t size[3];  // tenths
        float radius;      // by hand: the largest half size times scale, at least 1
        float box[6];      // by hand: centre (1, 2, 3) -/+ half the size times scale (2, 1, 1)
    } cases[] = {
        {0, {100, 40, 60}, 10.0f, {-9, 0, 0, 11, 4, 6}},
        {kNewMonster, {40, 300, 10}, 15.0f, {-3, -13, 2.5f, 5, 17, 3.5f}},
        {kNewMonster, {4, 6, 8}, 1.0f, {0.6f, 1.7f, 2.6f, 1.4f, 2.3f, 3.4f}},
    };
    ModelSlot* s = load(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        game_monster_defs[c.id].size_x = c.size[0];
        game_monster_defs[c.id].size_y = c.size[1];
        game_monster_defs[c.id].size_z = c.size[2];
        s->monster = static_cast<int16_t>(c.id);
        s->flags = static_cast<uint16_t>(s->flags & ~kModelBoxBounds);
        s->state_flags |= kModelCentreValid;
        s->bound_centre = {1, 2, 3};
        s->transform.scale = {2, 1, 1};
        EXPECT_FLOAT_EQ(model_get_bound_radius(kRow), c.radius);
        float box[6] = {};
        EXPECT_EQ(model_get_bound_box(kRow, box), 1);  // no ASSERT: the monster tables are put back below
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(box[i], c.box[i]) << "corner value " << i;
    }
    s->monster = static_cast<int16_t>(kNoDef);
    float box[6];
    EXPECT_EQ(model_get_bound_radius(kRow), -1.0f);
    EXPECT_EQ(model_get_bound_box(kRow, box), 0);
    game_monster_defs[kNewMonster] = saved_new;
    monster_flags[kNewMonster] = saved_flags[0];
    monster_flags[kNoDef] = saved_flags[1];
}

TEST_F(ModelObjectTest, TheViewTestKeepsWhatTheCameraSees) {
    load(1);
    model_set_visible(kRow, 1);
    model_animate(kRow);  // centre at (1, 0, 0), radius 2
    SBL_CObj* cam = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(cam, &eye);
    SBL_CObjSetInterest(cam, &interest);
    const float (*view)[4] = SBL_CObjGetViewingMtxPtr(cam);
    struct Case {
        const char* name;
        Vec offset;
        float divisor;
        int visible;
    };
    const Case cases[] = {
        {"in front", {0, 0, 0}, 1, 1},
        {"behind the eye", {0, 0, 200}, 1, 0},
        {"beyond the far plane", {0, 0, -17000}, 1, 0},
        {"far to the side", {80, 0, 0}, 1, 0},
        {"at the edge, the radius reaching in", {50, 0, 0}, 1, 1},
        {"at the edge, the radius divided", {50, 0, 0}, 8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_project_bounds(kRow, &c.offset, view, c.divisor), c.visible) << c.name;
    }
    // Widescreen correction squeezes the view to its 4:3 share: a model just off a 4:3 edge comes in.
    const Vec side{55, 0, 0};
    EXPECT_EQ(model_project_bounds(kRow, &side, view, 1), 0);
    display_state().correction = 1;
    display_state().share = 0.75f;
    EXPECT_EQ(model_project_bounds(kRow, &side, view, 1), 1);
    display_layer_reset();
    model_set_cull(kRow, 0);
    const Vec far{80, 0, 0};
    EXPECT_EQ(model_project_bounds(kRow, &far, view, 1), 1);
    model_set_visible(kRow, 0);
    EXPECT_EQ(model_project_bounds(kRow, nullptr, view, 1), 0);
    SBL_CObjUnref(cam);
}

TEST_F(ModelObjectTest, AfterimagesAgeEvenWhenTheModelIsNotDrawn) {
    load(1);
    model_set_visible(kRow, 1);
    model_set_cull(kRow, 0);
    model_animate(kRow);
    ASSERT_EQ(model_add_afterimage(kRow, 0, -1, nullptr, nullptr, nullptr, 0), 1);
    ASSERT_EQ(model_add_afterimage(kRow, 3, 2, nullptr, nullptr, nullptr, 1), 1);
    const ModelAfterimage* a = model_afterimage(0);
    EXPECT_EQ(a->duration, 1);
    EXPECT_EQ(a->row, kRow);
    EXPECT_EQ(a->from[3], 128);
    EXPECT_EQ(a->to[3], 0);
    EXPECT_EQ(model_afterimage(1)->bits, 0x08 | 2);
    model_set_alpha(kRow, 0);
    EXPECT_EQ(model_draw(kRow, 0), 1);  // not drawn, but its own after-images age
    EXPECT_EQ(model_afterimage(0)->row, -1);
    EXPECT_EQ(model_afterimage(1)->row, kRow);  // independent ones wait for their own flush
    model_flush_afterimages(-1);
    EXPECT_EQ(model_afterimage(1)->counter, 1);
    EXPECT_EQ(model_add_afterimage(25, 3, -1, nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(ModelObjectTest, ADrawRunsUnderTheSlotsLights) {
    gx_hooks_install();
    load(1, kRow, true);
    model_set_visible(kRow, 1);
    model_set_cull(kRow, 0);
    lights_init();
    SBL_CObj* cam = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(cam, &eye);
    SBL_CObjSetInterest(cam, &interest);
    SblGxLog log;
    ASSERT_TRUE(SBL_CObjSetCurrent(cam));
    EXPECT_EQ(light_use(8), 1);
    model_animate(kRow);
    const Vec pos{0, 0, 5};
    model_set_pos(kRow, &pos);
    EXPECT_EQ(model_draw(kRow, 1), 1);
    // The grey infinite light goes to GX with its colour.
    bool grey = false;
    for (const std::string& line : log.starting_with("GXInitLightColor")) {
        grey = grey || line.find("80 80 80 ff") != std::string::npos;
    }
    EXPECT_TRUE(grey);
    // The quad's joint is drawn at the row's position, its positions given with their recorded size,
    // its display list called once.
    const std::vector<std::string> arrays = log.starting_with("GXSetArray attr 9 ");
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_NE(arrays[0].find("extent 48"), std::string::npos) << arrays[0];
    EXPECT_NE(arrays[0].find("first bytes bf800000 3f800000 00000000 3f800000"), std::string::npos) << arrays[0];
    const std::vector<std::string> lists = log.starting_with("GXCallDisplayList ");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].find(" 32 bytes hash "), std::string::npos) << lists[0];
    bool placed = false;
    for (const std::string& line : log.starting_with("GXLoadPosMtxImm")) {
        placed = placed || line.find("1 0 0 1 | 0 1 0 0 | 0 0 1 -95]") != std::string::npos;
    }
    EXPECT_TRUE(placed);
    uint32_t missing = 1;
    gx_array_stats(nullptr, &missing);
    EXPECT_EQ(missing, 0u);
    // A faded draw needs the prim layer's copy targets: without them it is not drawn.
    const uint8_t half[4] = {128, 128, 128, 64};
    EXPECT_EQ(model_draw_now(kRow, nullptr, nullptr, 0, half, -1, nullptr, nullptr, nullptr, nullptr, 0, 0), 0);
    light_unuse(8);
    SBL_CObjEndCurrent();
    SBL_CObjUnref(cam);
}

// A picture drawn from a view other than the camera's own (the versus guest's
// turned arena) culls by that view: a model behind the camera but inside the
// drawn picture is drawn, and without the hook it is left out.
const float (*g_seen_from)[4] = nullptr;   // the view the hook hands back
const float (*g_camera_view)[4] = nullptr;  // for this camera's matrix only
const float (*drawn_from(const float (*camera_view)[4]))[4] {
    return camera_view == g_camera_view ? g_seen_from : camera_view;
}

TEST_F(ModelObjectTest, WithoutAViewGivenModelsAreCulledByTheViewDrawn) {
    gx_hooks_install();
    load(1, kRow, true);
    model_set_visible(kRow, 1);
    model_set_cull(kRow, 1);
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    // The game's camera looks away from the model at the origin; the picture is drawn looking at it.
    SBL_CObj* away = SBL_CObjAlloc();
    SBL_CObj* toward = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, ahead{0, 0, 200}, origin{0, 0, 0};
    SBL_CObjSetEyePosition(away, &eye);
    SBL_CObjSetInterest(away, &ahead);
    SBL_CObjSetEyePosition(toward, &eye);
    SBL_CObjSetInterest(toward, &origin);
    g_camera_view = SBL_CObjGetViewingMtxPtr(away);
    g_seen_from = SBL_CObjGetViewingMtxPtr(toward);
    ASSERT_TRUE(SBL_CObjSetCurrent(away));
    // A frame: the model is posed (its bounds made again), then drawn from a fresh ordering table.
    auto drawn = [&arena] {
        prim_layer_reset(platform::align_up(arena.data(), 32));
        gxstate_frame_reset(0);
        model_animate(kRow);
        SblGxLog log;
        EXPECT_EQ(model_draw(kRow, 1), 1);
        prim_draw_main_table(1);
        return log.starting_with("GXCallDisplayList ").size();
    };
    EXPECT_EQ(drawn(), 0u) << "behind the camera's own view";
    EXPECT_EQ(model_drawn_view(g_camera_view), g_camera_view);
    model_set_drawn_view_hook(drawn_from);
    EXPECT_EQ(model_drawn_view(g_camera_view), g_seen_from);
    EXPECT_EQ(model_drawn_view(g_seen_from), g_seen_from) << "another camera's view is its own";
    EXPECT_EQ(drawn(), 1u) << "inside the view drawn";
    model_set_drawn_view_hook(nullptr);
    EXPECT_EQ(drawn(), 0u);
    SBL_CObjEndCurrent();
    SBL_CObjUnref(away);
    SBL_CObjUnref(toward);
    prim_arena_set(nullptr, nullptr);
}

TEST_F(ModelObjectTest, DrawsWaitInTheMainOrderingTable) {
    gx_hooks_install();
    load(1, kRow, true);
    model_set_visible(kRow, 1);
    model_set_cull(kRow, 0);
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    auto* base = platform::align_up(arena.data(), 32);
    prim_layer_reset(base);
    gxstate_frame_reset(0);
    SBL_CObj* cam = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(cam, &eye);
    SBL_CObjSetInterest(cam, &interest);
    ASSERT_TRUE(SBL_CObjSetCurrent(cam));
    model_animate(kRow);
    SblGxLog log;
    EXPECT_EQ(model_draw(kRow, 1), 1);
    EXPECT_TRUE(log.starting_with("GXCallDisplayList ").empty());
    prim_draw_main_table(1);
    EXPECT_EQ(log.starting_with("GXCallDisplayList ").size(), 1u);
    SBL_CObjEndCurrent();
    SBL_CObjUnref(cam);
    prim_arena_set(nullptr, nullptr);
}

TEST_F(ModelObjectTest, ABlobShadowIsAFanUnderTheBoundBox) {
    load(1);
    model_set_box_bounds(kRow, 1);
    model_animate(kRow);  // box x 0..1, z 0..0
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    auto* base = platform::align_up(arena.data(), 32);
    prim_layer_reset(base);
    uint8_t* before = prim_arena_get_cursor();
    EXPECT_EQ(model_draw_shadow(kRow), 0);  // blob shadows are off
    model_set_shadow(kRow, 1);
    ASSERT_EQ(model_draw_shadow(kRow), 1);
    EXPECT_EQ(prim_arena_get_cursor() - before, 32 * 72);
    // The first triangle: the dark centre, then the rim at angles 0 and 2048.
    float v[3][4];
    for (int i = 0; i < 3; ++i) std::memcpy(v[i], before + 16 + 16 * i, 16);
    uint8_t centre[4];
    std::memcpy(centre, before + 16, 4);
    EXPECT_EQ(centre[3], 0x80);
    EXPECT_EQ(v[0][1], 0.5f);  // centre x
    EXPECT_EQ(v[0][2], 0.0f);  // on the ground
    EXPECT_EQ(v[1][1], 1.0f);  // rim at angle 0: centre + radius
    EXPECT_LT(v[2][1], 1.0f);
    prim_arena_set(nullptr, nullptr);
}

TEST_F(ModelObjectTest, FadedDrawsAreCompositedThroughTheCopyTargets) {
    gx_hooks_install();
    load(1, kRow, true);
    model_set_visible(kRow, 1);
    model_set_cull(kRow, 0);
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    auto* base = platform::align_up(arena.data(), 32);
    prim_layer_reset(base);
    gxstate_frame_reset(0);
    ASSERT_TRUE(gxstate_copy_targets_create());
    SBL_CObj* cam = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(cam, &eye);
    SBL_CObjSetInterest(cam, &interest);
    ASSERT_TRUE(SBL_CObjSetCurrent(cam));
    model_animate(kRow);
    SblGxLog log;
    const uint8_t half[4] = {128, 128, 128, 64};
    EXPECT_EQ(model_draw_now(kRow, nullptr, nullptr, 0, half, -1, nullptr, nullptr, nullptr, nullptr, 1, 0), 1);
    // The scene's colour is saved and cleared, the model drawn against the scene's
    // depth, copied alone, and both laid back; the depth is neither cleared nor
    // overwritten, so later geometry keeps its occlusion.
    EXPECT_EQ(log.starting_with("GXCopyTex").size(), 2u);
    EXPECT_EQ(log.starting_with("GXCallDisplayList ").size(), 1u);
    bool depth_update = true;
    for (const std::string& line : log.lines()) {
        if (line.rfind("GXSetZMode", 0) == 0) depth_update = line.find("update 0") == std::string::npos;
        if (line.rfind("GXCopyTex", 0) == 0) {
            EXPECT_FALSE(depth_update) << "a copy that clears the scene's depth";
        }
    }
    model_screen_copy_end();
    EXPECT_EQ(model_render_to_texture_simple(kRow, 1), gxstate_copy_target_get(3));
    EXPECT_EQ(model_render_to_texture_simple(39, 1), nullptr);
    SBL_CObjEndCurrent();
    SBL_CObjUnref(cam);
    gxstate_copy_targets_free();
    prim_arena_set(nullptr, nullptr);
}

// What the composite lays over the scene, prim by prim: the saved scene (copy
// target 1) over the whole screen at the far depth, then the model alone (copy
// target 3) with the draw's blend mode and colour, on a quad at the model's depth.
TEST_F(ModelObjectTest, TheCompositeLaysTheSceneBackAndTheModelOverItAtItsDepth) {
    gx_hooks_install();
    load(1, kRow, true);
    model_set_visible(kRow, 1);
    model_set_cull(kRow, 0);
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    prim_layer_reset(platform::align_up(arena.data(), 32));
    gxstate_frame_reset(0);
    ASSERT_TRUE(gxstate_copy_targets_create());
    SBL_CObj* cam = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(cam, &eye);
    SBL_CObjSetInterest(cam, &interest);
    ASSERT_TRUE(SBL_CObjSetCurrent(cam));
    model_animate(kRow);
    Vec joint{};
    ASSERT_EQ(model_get_joint_pos(kRow, 1, &joint), 1);
    const float(*view)[4] = SBL_CObjGetViewingMtxPtr(cam);
    const float z = -(view[2][0] * joint.x + view[2][1] * joint.y + view[2][2] * joint.z + view[2][3]);

    const uint8_t half[4] = {128, 128, 128, 64};
    PrimRecorder recorder;
    EXPECT_EQ(model_draw_now(kRow, nullptr, nullptr, 2, half, -1, nullptr, nullptr, nullptr, nullptr, 1, 0), 1);
    const std::vector<PrimRecorder::Prim>& prims = PrimRecorder::prims();
    ASSERT_EQ(prims.size(), 2u);
    struct Expected {
        uint32_t tag;
        uint8_t colour[4];
        int32_t target;
        float half_x, half_y, z;
    };
    const Expected expected[2] = {
        {0x40807148, {0x7F, 0x7F, 0x7F, 0x80}, 1, 8282.59f, 6211.94f, 16383.999f},
        {0x41807148, {128, 128, 128, 64}, 3, 320.0f * z / 633.0f, 240.0f * z / 633.0f, z},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PrimRecorder::Prim& p = prims[i];
        const Expected& e = expected[i];
        EXPECT_EQ(p.tag, e.tag | (2u << 16));  // matrix slot 2
        EXPECT_EQ(std::memcmp(p.colour, e.colour, 4), 0);
        const GfxRectTex rect = p.as<GfxRectTex>();
        EXPECT_EQ(gxstate_tex_ref_deref(rect.tex.tex),
                  reinterpret_cast<const GfxTexture*>(gxstate_copy_target_get(e.target)));
        EXPECT_NEAR(p.x0, -e.half_x, 0.01f);
        EXPECT_NEAR(p.x1, e.half_x, 0.01f);
        EXPECT_NEAR(p.y0, -e.half_y, 0.01f);
        EXPECT_NEAR(p.y1, e.half_y, 0.01f);
        EXPECT_FLOAT_EQ(p.z0, e.z);
        EXPECT_FLOAT_EQ(p.z1, e.z);
    }
    EXPECT_EQ(prims[1].as<GfxRectTex>().tex.blend, prim_blend_word(2));
    model_screen_copy_end();
    SBL_CObjEndCurrent();
    SBL_CObjUnref(cam);
    gxstate_copy_targets_free();
    prim_arena_set(nullptr, nullptr);
}

// A draw's depth comes from the view drawn too: drawn from further back (the versus
// guest's turned arena), a faded model's composite quad lies at its depth in that
// picture, not at its depth from the game's camera.
TEST_F(ModelObjectTest, AFadedModelLiesAtItsDepthInTheViewDrawn) {
    gx_hooks_install();
    load(1, kRow, true);
    model_set_visible(kRow, 1);
    model_set_cull(kRow, 0);
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    ASSERT_TRUE(gxstate_copy_targets_create());
    SBL_CObj* cam = SBL_CObjAlloc();
    SBL_CObj* back = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, far_eye{0, 0, 300}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(cam, &eye);
    SBL_CObjSetInterest(cam, &interest);
    SBL_CObjSetEyePosition(back, &far_eye);
    SBL_CObjSetInterest(back, &interest);
    g_camera_view = SBL_CObjGetViewingMtxPtr(cam);
    g_seen_from = SBL_CObjGetViewingMtxPtr(back);
    ASSERT_TRUE(SBL_CObjSetCurrent(cam));
    model_animate(kRow);
    Vec joint{};
    ASSERT_EQ(model_get_joint_pos(kRow, 1, &joint), 1);
    auto depth_in = [&joint](const float (*view)[4]) {
        return -(view[2][0] * joint.x + view[2][1] * joint.y + view[2][2] * joint.z + view[2][3]);
    };
    const uint8_t half[4] = {128, 128, 128, 64};
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "drawn from further back" : "drawn from the camera");
        model_set_drawn_view_hook(turned ? drawn_from : nullptr);
        prim_layer_reset(platform::align_up(arena.data(), 32));
        gxstate_frame_reset(0);
        PrimRecorder recorder;
        EXPECT_EQ(model_draw_now(kRow, nullptr, nullptr, 2, half, -1, nullptr, nullptr, nullptr, nullptr, 1, 0), 1);
        const std::vector<PrimRecorder::Prim>& prims = PrimRecorder::prims();
        ASSERT_EQ(prims.size(), 2u);
        EXPECT_FLOAT_EQ(prims[1].z0, depth_in(turned ? g_seen_from : g_camera_view));
        model_screen_copy_end();
    }
    EXPECT_GT(depth_in(g_seen_from), depth_in(g_camera_view) + 100.0f) << "the two pictures differ";
    model_set_drawn_view_hook(nullptr);
    SBL_CObjEndCurrent();
    SBL_CObjUnref(cam);
    SBL_CObjUnref(back);
    gxstate_copy_targets_free();
    prim_arena_set(nullptr, nullptr);
}

// The compiled stages' inputs, operations and constant selections.
std::vector<int> stages(const SBL_MObj* m) {
    std::vector<int> out;
    for (const SBL_TevDesc* t = m->tevdesc; t != nullptr; t = t->next) {
        out.insert(out.end(), {t->color_op, t->color_a, t->color_b, t->color_c, t->color_d, t->kcsel, t->alpha_d});
    }
    return out;
}

TEST_F(ModelObjectTest, MaterialsCarryTheSlotsShadeAndMasksHideShapes) {
    gx_hooks_install();
    ModelSlot* s = load(1, kRow, true);
    EXPECT_EQ(s->pobj_count, 1u);
    SBL_JObj* quad = model_get_joint(kRow, 1);
    ASSERT_NE(quad, nullptr);
    SBL_DObj* d = SBL_JObjGetDObj(quad);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(SBL_ObjIsInstanceOf(d->mobj, &customMObj1.base));
    EXPECT_EQ(model_mobj_slot(d->mobj), s);
    const std::vector<int> plain = stages(d->mobj);

    model_set_visible(kRow, 1);
    model_set_cull(kRow, 0);
    SBL_CObj* cam = SBL_CObjAlloc();
    const Vec eye{0, 0, 100}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(cam, &eye);
    SBL_CObjSetInterest(cam, &interest);
    ASSERT_TRUE(SBL_CObjSetCurrent(cam));
    const uint8_t red[4] = {64, 0, 0, 0};
    model_set_shade(kRow, 1, red);
    model_animate(kRow);
    SblGxLog log;
    model_draw(kRow, 0);
    EXPECT_NE(stages(d->mobj), plain);  // C + S behind the material's colour
    EXPECT_EQ(s->applied_shade_colour[0], 64);
    EXPECT_EQ(log.starting_with("GXCallDisplayList ").size(), 1u);

    // The mask hides shape 0 for the draw and gives the shape its own culling back.
    uint8_t mask[32] = {1};
    model_set_mask(kRow, mask);
    log.clear();
    model_draw(kRow, 0);
    EXPECT_TRUE(log.starting_with("GXCallDisplayList ").empty());
    EXPECT_EQ(d->pobj->flags & POBJ_CULL_MASK, 0);
    model_set_mask(kRow, nullptr);
    model_set_shade(kRow, 4, nullptr);
    log.clear();
    model_draw(kRow, 0);
    EXPECT_EQ(stages(d->mobj), plain);
    EXPECT_EQ(log.starting_with("GXCallDisplayList ").size(), 1u);
    SBL_CObjEndCurrent();
    SBL_CObjUnref(cam);
}

}  // namespace
