// z171 with its two monsters present: on frame 30 the pair stands side by side
// (the first monster on its own side of the centre), the third monster of the
// side is lifted away and the model camera named in the owner mask's upper
// half starts; on frame 239 everyone goes home and the camera is released. The
// frame-0 portraits keep each monster's own shade. The header's actor point
// comes from whoever holds actor row 0. Sparks, wisps, bursts and rays whose
// textures go while it runs are queued without them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/core_fx_host_fakes.h"
#include "tests/support/fx_bench_texture_loss.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace z171_pair_orbs_test {
namespace {

const int kFakeTexture = 0;
constexpr int32_t kFirst = 874, kSecond = 875;

struct World {
    MonsterMask owner = 0;
    std::map<int32_t, int32_t> ids;            // row -> model id
    std::map<int32_t, Vec> placed;             // row -> last position set
    std::vector<int32_t> cameras_started;
    int32_t cameras_released = 0;
    std::vector<MonsterMask> points_read;
    std::vector<std::vector<int32_t>> portraits;  // row, animation, shade of each posed draw
};
World* g_world = nullptr;

int32_t row_of(int32_t side, int32_t slot) { return 4 * side + slot; }
MonsterMask owner_mask() { return g_world->owner; }
MonsterMask target_mask() { return battle_mask_bit(0, 0); }
int bind_point(MonsterMask, int32_t, int32_t) { return 1; }
int point_position(MonsterMask mask, int32_t point, Vec* out) {
    if (point == 0) g_world->points_read.push_back(mask);
    *out = {10.0f, 20.0f, -300.0f};
    return 1;
}
void trace_bind(int32_t, int32_t, int) {}
void trace_miss(int32_t, int) {}
void view_mtx(Mtx m) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}
int rotation_mtx(Mtx m) {
    view_mtx(m);
    return 1;
}
uint32_t take(int32_t) { return 7; }
const void* from_handle(uint32_t) { return &kFakeTexture; }
void prim_add(const void*, int32_t) {}
void efb_copy(int32_t, int32_t) {}
int light_set(int32_t, uint16_t, const GXColor*, const SblVec*, const SBL_LightPointDesc*) { return 1; }
int light_slot(int32_t) { return 1; }
void overlay(int32_t) {}
int32_t unit_model(int32_t side, int32_t slot) { return row_of(side, slot); }
int32_t model_id(int32_t row) { return g_world->ids.count(row) != 0 ? g_world->ids[row] : 5; }
int model_position(int32_t row, Vec* out) {
    *out = {static_cast<float>(100 * row), 1.0f, 2.0f};
    return 1;
}
int set_position(int32_t row, const Vec* at) {
    g_world->placed[row] = *at;
    return 1;
}
int anim_play(int32_t, int32_t) { return 1; }
int camera_start(int32_t row, int32_t, float, float) {
    g_world->cameras_started.push_back(row);
    return 1;
}
int camera_release() {
    g_world->cameras_released += 1;
    return 1;
}
int camera_push(const Vec*, const Vec*, const uint16_t*, const int16_t*) { return 1; }
int camera_pop() { return 1; }
int render_posed(int32_t row, int32_t animation, float, int32_t shade) {
    g_world->portraits.push_back({row, animation, shade});
    return 1;
}
void copy_and_clear() {}

class Z171PairOrbs : public testing::Test {
protected:
    void SetUp() override {
        host_.owner_mask = owner_mask, host_.target_mask = target_mask;
        host_.bind_point = bind_point, host_.point_position = point_position;
        host_.trace_point_bind = trace_bind, host_.trace_point_miss = trace_miss;
        host_.camera_view_mtx = view_mtx, host_.camera_rotation_mtx = rotation_mtx;
        host_.texture_take = take, host_.texture_from_handle = from_handle;
        host_.prim_add = prim_add, host_.efb_copy = efb_copy;
        host_.light_set_point = light_set, host_.light_use = light_slot, host_.light_unuse = light_slot;
        host_.light_slot_clear = light_slot, host_.set_overlay_level = overlay;
        host_.mask_pop = test_support::fx_fake_mask_pop, host_.unit_model = unit_model, host_.model_id = model_id;
        host_.model_position = model_position, host_.model_set_position = set_position;
        host_.model_anim_play = anim_play, host_.model_camera_start = camera_start;
        host_.model_camera_release = camera_release, host_.camera_push = camera_push, host_.camera_pop = camera_pop;
        host_.model_render_posed = render_posed, host_.screen_copy_and_clear = copy_and_clear;
        before_ = fx_host_installed();
        fx_host_install(&host_);
        g_world = &world_;
        work_ = std::make_unique<uint64_t[]>(kEffectSlotAreaBytes / sizeof(uint64_t));
    }
    void TearDown() override {
        fx_host_install(before_);
        g_world = nullptr;
    }

    // Runs the module from its start to frame `last`; the answer of that tick.
    int32_t run_to(int32_t last) {
        EXPECT_EQ(z171_main(work_.get(), 0), 0);
        int32_t answer = 0;
        for (int32_t frame = 0; frame <= last; ++frame) answer = z171_main(work_.get(), -1);
        return answer;
    }

    FxHost host_{};
    const FxHost* before_ = nullptr;
    World world_;
    std::unique_ptr<uint64_t[]> work_;
};

TEST_F(Z171PairOrbs, ThePairStandsOnItsSideAndTheThirdMonsterIsLiftedAway) {
    struct Case {
        int32_t side;
        float first_x;
        bool viewer;
    };
    for (const Case c : {Case{1, 8.0f, true}, Case{0, -8.0f, false}}) {
        world_ = World{};
        const MonsterMask first = battle_mask_bit(c.side, 1), second = battle_mask_bit(c.side, 2);
        world_.owner = first | second | (c.viewer ? first << 16 : 0);
        world_.ids[row_of(c.side, 1)] = kFirst;
        world_.ids[row_of(c.side, 2)] = kSecond;
        run_to(30);
        EXPECT_EQ(world_.placed[row_of(c.side, 1)].x, c.first_x) << "side " << c.side;
        EXPECT_EQ(world_.placed[row_of(c.side, 2)].x, -c.first_x) << "side " << c.side;
        EXPECT_EQ(world_.placed[row_of(c.side, 0)].y, 800.0f) << "side " << c.side;
        EXPECT_EQ(world_.cameras_started, c.viewer ? std::vector<int32_t>{row_of(c.side, 1)} : std::vector<int32_t>{});
        // Slot 0's monster took the first actor row: the actor point is its.
        ASSERT_FALSE(world_.points_read.empty());
        EXPECT_EQ(world_.points_read.front(), battle_mask_bit(c.side, 0));
    }
}

// A monster under a status tint keeps it in its portrait: each is drawn in its
// model's own shade, not in the plain mode of the other cut-ins.
TEST_F(Z171PairOrbs, EachPortraitIsDrawnInItsModelsOwnShade) {
    const MonsterMask first = battle_mask_bit(0, 0), second = battle_mask_bit(0, 1);
    world_.owner = first | second;
    world_.ids[row_of(0, 0)] = kFirst;
    world_.ids[row_of(0, 1)] = kSecond;
    run_to(0);
    EXPECT_EQ(world_.portraits, (std::vector<std::vector<int32_t>>{{row_of(0, 0), 3, kFxShadeOwn},
                                                                   {row_of(0, 1), 4, kFxShadeOwn}}));
}

TEST_F(Z171PairOrbs, EveryoneGoesHomeOnFrame239AndTheEndComesOnFrame259) {
    const MonsterMask first = battle_mask_bit(1, 0), second = battle_mask_bit(1, 1);
    world_.owner = first | second | first << 16;
    world_.ids[row_of(1, 0)] = kFirst;
    world_.ids[row_of(1, 1)] = kSecond;
    EXPECT_EQ(run_to(238), 3);
    EXPECT_EQ(world_.cameras_released, 0);
    EXPECT_EQ(z171_main(work_.get(), -1), 3);  // frame 239, the last hit
    EXPECT_EQ(world_.cameras_released, 1);
    for (int32_t row : {row_of(1, 0), row_of(1, 1), row_of(1, 2)}) {
        EXPECT_EQ(world_.placed[row].x, 100.0f * row) << "row " << row;
        EXPECT_EQ(world_.placed[row].y, 1.0f) << "row " << row;
    }
    int32_t answer = 0, frame = 239;  // the frame of the last tick run
    while (answer == 0 && frame < 300) answer = z171_main(work_.get(), -1), ++frame;
    EXPECT_EQ(answer, 5);
    EXPECT_EQ(frame, 259);
}

TEST(Z171PairOrbTextures, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 171);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {45, 40, 37, 36, 63}, 60));
}

}  // namespace
}  // namespace z171_pair_orbs_test
