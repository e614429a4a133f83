// z008 with its two monsters (models 553 and 11) present: frame 0 pictures each
// in its half of the screen, frame 8 stands them either side of the centre
// line, lifts the idle third monster away and starts the model camera named
// in the owner mask's upper half; frame 177 puts everyone back and releases
// the camera. A monster of another model is neither pictured nor moved.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/core_fx_host_fakes.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace z008_joint_strike_test {
namespace {

const int kFakeTexture = 0;
constexpr int32_t kRight = 553, kLeft = 11;

struct Shot {
    uint16_t scissor[4];
    int32_t row, animation;
    float frame;
};

struct World {
    MonsterMask owner = 0;
    float owner_z = -40.0f;  // where the owners stand: below 0 the attack faces +1
    std::map<int32_t, int32_t> ids;  // row -> model id
    std::map<int32_t, Vec> placed;   // row -> last position set
    std::vector<int32_t> animated;
    std::vector<int32_t> cameras_started;
    int32_t cameras_released = 0;
    std::vector<Shot> shots;
    uint16_t pushed[4] = {};
    int32_t copies = 0;
};
World* g_world = nullptr;

MonsterMask owner_mask() { return g_world->owner; }
MonsterMask target_mask() { return battle_mask_bit(1, 0); }
int point_position(MonsterMask, int32_t, Vec* out) {
    *out = {0.0f, 10.0f, 50.0f};
    return 1;
}
int mask_position(MonsterMask, Vec* out) {
    *out = {0.0f, 0.0f, g_world->owner_z};
    return 1;
}
void view_mtx(Mtx m) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
    m[2][3] = -200.0f;
}
int rotation_mtx(Mtx m) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
    return 1;
}
uint32_t take(int32_t) { return 7; }
const void* from_handle(uint32_t) { return &kFakeTexture; }
void prim_add(const void*, int32_t) {}
int light_set(int32_t, uint16_t, const GXColor*, const SblVec*, const SBL_LightPointDesc*) { return 1; }
int light_slot(int32_t) { return 1; }
int32_t unit_model(int32_t side, int32_t slot) { return 4 * side + slot; }
int32_t model_id(int32_t row) { return g_world->ids.count(row) != 0 ? g_world->ids[row] : 5; }
int model_position(int32_t row, Vec* out) {
    *out = {static_cast<float>(100 * row), 1.0f, 2.0f};
    return 1;
}
int set_position(int32_t row, const Vec* at) {
    g_world->placed[row] = *at;
    return 1;
}
int anim_play(int32_t row, int32_t) {
    g_world->animated.push_back(row);
    return 1;
}
int camera_start(int32_t row, int32_t, float, float) {
    g_world->cameras_started.push_back(row);
    return 1;
}
int camera_release() {
    g_world->cameras_released += 1;
    return 1;
}
int camera_push(const Vec*, const Vec*, const uint16_t* scissor, const int16_t*) {
    std::memcpy(g_world->pushed, scissor, sizeof g_world->pushed);
    return 1;
}
int camera_pop() { return 1; }
int render_posed(int32_t row, int32_t animation, float frame, int32_t) {
    Shot s = {{}, row, animation, frame};
    std::memcpy(s.scissor, g_world->pushed, sizeof s.scissor);
    g_world->shots.push_back(s);
    return 1;
}
void copy_and_clear() { g_world->copies += 1; }
float aspect(int32_t) { return 4.0f / 3.0f; }
float focal(int32_t) { return 633.0f; }

class Z008JointStrike : public testing::Test {
protected:
    void SetUp() override {
        host_.owner_mask = owner_mask, host_.target_mask = target_mask;
        host_.point_position = point_position, host_.mask_position = mask_position;
        host_.camera_view_mtx = view_mtx, host_.camera_rotation_mtx = rotation_mtx;
        host_.texture_take = take, host_.texture_lookup = take, host_.texture_from_handle = from_handle;
        host_.prim_add = prim_add;
        host_.light_set_point = light_set, host_.light_use = light_slot, host_.light_unuse = light_slot;
        host_.light_slot_clear = light_slot;
        host_.mask_pop = test_support::fx_fake_mask_pop, host_.unit_model = unit_model, host_.model_id = model_id;
        host_.model_position = model_position, host_.model_set_position = set_position;
        host_.model_anim_play = anim_play, host_.model_camera_start = camera_start;
        host_.model_camera_release = camera_release, host_.camera_push = camera_push, host_.camera_pop = camera_pop;
        host_.model_render_posed = render_posed, host_.screen_copy_and_clear = copy_and_clear;
        host_.camera_aspect = aspect, host_.camera_focal = focal;
        before_ = fx_host_installed();
        fx_host_install(&host_);
        g_world = &world_;
        work_ = std::make_unique<uint64_t[]>(kEffectSlotAreaBytes / sizeof(uint64_t));
    }
    void TearDown() override {
        fx_host_install(before_);
        g_world = nullptr;
    }

    // Starts the module and runs frames 0 to `last`; the answer of that tick.
    int32_t run_to(int32_t last) {
        EXPECT_EQ(z008_main(work_.get(), 0), 0);
        int32_t answer = 0;
        for (int32_t frame = 0; frame <= last; ++frame) answer = z008_main(work_.get(), -1);
        return answer;
    }

    FxHost host_ = {};
    const FxHost* before_ = nullptr;
    World world_;
    std::unique_ptr<uint64_t[]> work_;
};

// Slots 0 (model 553) and 1 (model 11) of side 0 act; slot 1 started the attack.
TEST_F(Z008JointStrike, PicturesEachModelInItsHalfThenStagesThePairUnderTheStartersCamera) {
    world_.ids = {{0, kRight}, {1, kLeft}};
    world_.owner = battle_mask_bit(0, 0) | battle_mask_bit(0, 1) | (battle_mask_bit(0, 1) << 16);
    run_to(0);
    ASSERT_EQ(world_.shots.size(), 2u);
    EXPECT_EQ(world_.shots[0].row, 0);
    EXPECT_EQ(world_.shots[0].animation, 3);
    EXPECT_FLOAT_EQ(world_.shots[0].frame, 109.0f);
    EXPECT_EQ(world_.shots[0].scissor[2], 0);    // the upper half
    EXPECT_EQ(world_.shots[0].scissor[3], 240);
    EXPECT_EQ(world_.shots[1].row, 1);
    EXPECT_FLOAT_EQ(world_.shots[1].frame, 66.0f);
    EXPECT_EQ(world_.shots[1].scissor[2], 240);  // the lower half
    EXPECT_EQ(world_.copies, 1);
    EXPECT_TRUE(world_.placed.empty());

    for (int32_t frame = 1; frame <= 8; ++frame) z008_main(work_.get(), -1);
    EXPECT_FLOAT_EQ(world_.placed[0].x, 10.0f);
    EXPECT_FLOAT_EQ(world_.placed[1].x, -10.0f);
    EXPECT_FLOAT_EQ(world_.placed[1].z, 2.0f);
    EXPECT_FLOAT_EQ(world_.placed[2].x, 200.0f);  // the idle monster, lifted away
    EXPECT_FLOAT_EQ(world_.placed[2].y, 800.0f);
    EXPECT_EQ(world_.animated, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(world_.cameras_started, std::vector<int32_t>{1});

    int32_t answer = 0;
    for (int32_t frame = 9; frame <= 177; ++frame) answer = z008_main(work_.get(), -1);
    EXPECT_EQ(answer, 3);  // the last frame of the hit window
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_FLOAT_EQ(world_.placed[row].x, static_cast<float>(100 * row)) << row;
        EXPECT_FLOAT_EQ(world_.placed[row].y, 1.0f) << row;
    }
    EXPECT_EQ(world_.cameras_released, 1);
    EXPECT_EQ(z008_main(work_.get(), -1), 0);
}

TEST_F(Z008JointStrike, StagesWithoutACameraWhenTheUpperHalfIsEmpty) {
    world_.ids = {{0, kRight}, {1, kLeft}};
    world_.owner = battle_mask_bit(0, 0) | battle_mask_bit(0, 1);
    run_to(8);
    EXPECT_TRUE(world_.cameras_started.empty());
    EXPECT_FLOAT_EQ(world_.placed[0].x, 10.0f);
    EXPECT_FLOAT_EQ(world_.placed[1].x, -10.0f);
}

// The pair stands ten units either side of the centre line, model 553 on the
// side the attack faces: an attack from the far side swaps them.
TEST_F(Z008JointStrike, StagesModel553OnTheSideItFaces) {
    struct Case {
        float owner_z;
        float x_553, x_11;
    };
    for (const Case& c : {Case{-40.0f, 10.0f, -10.0f}, Case{40.0f, -10.0f, 10.0f}}) {
        world_ = World{};
        world_.ids = {{0, kRight}, {1, kLeft}};
        world_.owner = battle_mask_bit(0, 0) | battle_mask_bit(0, 1);
        world_.owner_z = c.owner_z;
        run_to(8);
        EXPECT_FLOAT_EQ(world_.placed[0].x, c.x_553) << "owners at z " << c.owner_z;
        EXPECT_FLOAT_EQ(world_.placed[1].x, c.x_11) << "owners at z " << c.owner_z;
        EXPECT_FLOAT_EQ(world_.placed[0].z, 2.0f) << "owners at z " << c.owner_z;  // the depth stays home's
    }
}

TEST_F(Z008JointStrike, AMonsterOfAnotherModelIsNeitherPicturedNorMoved) {
    world_.ids = {{0, kRight}};  // slot 1 holds model 5
    world_.owner = battle_mask_bit(0, 0) | battle_mask_bit(0, 1);
    run_to(8);
    ASSERT_EQ(world_.shots.size(), 1u);
    EXPECT_EQ(world_.shots[0].row, 0);
    EXPECT_EQ(world_.copies, 1);
    EXPECT_EQ(world_.placed.count(1), 0u);
    EXPECT_EQ(world_.animated, std::vector<int32_t>{0});
}

}  // namespace
}  // namespace z008_joint_strike_test
