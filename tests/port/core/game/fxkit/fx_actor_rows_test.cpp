// The special attacks' header start and their targets' centre: model rows in
// mask order, the binds of the actor's limb and of every target, and a centre
// taken once, on the first tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/core_fx_host_fakes.h"

namespace {

struct World {
    MonsterMask owner = 0, targets = 0;
    std::vector<std::string> binds;
    float target_x[2][3] = {};  // side, slot: each monster's point 0 lies at x
};
World g_world;

int32_t which(MonsterMask one) {
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t k = 0; k < 3; ++k)
            if (one == battle_mask_bit(s, k)) return 3 * s + k;
    return -1;
}

FxHost actor_rows_host() {
    FxHost h{};
    h.owner_mask = [] { return g_world.owner; };
    h.target_mask = [] { return g_world.targets; };
    h.mask_pop = test_support::fx_fake_mask_pop;
    h.unit_model = [](int32_t side, int32_t slot) { return 10 * side + slot; };
    h.bind_point = [](MonsterMask mask, int32_t point, int32_t joint) {
        g_world.binds.push_back(std::to_string(which(mask)) + " " + std::to_string(point) + " " +
                                std::to_string(joint));
        return 1;
    };
    h.trace_point_bind = [](int32_t, int32_t, int) {};
    h.trace_point_miss = [](int32_t, int) {};
    h.point_position = [](MonsterMask mask, int32_t, Vec* out) {
        const int32_t m = which(mask);
        if (m < 0) return 0;
        *out = {g_world.target_x[m / 3][m % 3], 0.0f, 0.0f};
        return 1;
    };
    return h;
}

class FxActorRows : public testing::Test {
protected:
    void SetUp() override {
        g_world = World{};
        before = fx_host_installed();
        host = actor_rows_host();
        fx_host_install(&host);
    }
    void TearDown() override { fx_host_install(before); }

    const FxHost* before = nullptr;
    FxHost host;
    EffectWorkHeader h;
};

TEST_F(FxActorRows, TheStartTakesRowsInMaskOrderAndBindsTheLimbAndEveryTarget) {
    // A joint attack's owner mask carries the starter again above bit 16; only bits 0 to 10 name monsters.
    g_world.owner = battle_mask_bit(0, 2) | battle_mask_bit(0, 1) | (battle_mask_bit(0, 1) << 16);
    g_world.targets = battle_mask_bit(1, 2) | battle_mask_bit(1, 0);
    fx_header_start_rows(&h, 71, 70);
    EXPECT_EQ(h.actor_rows[0], 1u);
    EXPECT_EQ(h.actor_rows[1], 2u);
    EXPECT_EQ(h.target_count, 2);
    EXPECT_EQ(h.target_rows[0], 10u);
    EXPECT_EQ(h.target_rows[1], 12u);
    EXPECT_EQ(g_world.binds, (std::vector<std::string>{"1 0 71", "1 1 70", "3 0 1", "5 0 1"}));
    EXPECT_EQ(h.frame, 0);
    EXPECT_EQ(h.root_scale.x, 1.0f);
}

TEST_F(FxActorRows, TheTargetsCentreIsTheirMeanTakenOnTheFirstTickOnly) {
    g_world.targets = battle_mask_bit(1, 0) | battle_mask_bit(1, 1);
    g_world.target_x[1][0] = 2.0f, g_world.target_x[1][1] = 6.0f;
    fx_header_start_rows(&h, 71, 70);
    Vec points[kEffectWorkRows] = {};
    fx_header_target_points(&h, points);
    EXPECT_EQ(points[1].x, 6.0f);
    EXPECT_EQ(h.target_point.x, 4.0f);
    // The targets move: a later tick keeps the first centre and points.
    g_world.target_x[1][0] = 100.0f;
    h.frame = 1;
    fx_header_target_points(&h, points);
    EXPECT_EQ(points[0].x, 2.0f);
    EXPECT_EQ(h.target_point.x, 4.0f);
}

TEST_F(FxActorRows, WithoutTargetsTheActorsPointStandsForTheCentre) {
    fx_header_start_rows(&h, 71, 70);
    EXPECT_EQ(h.target_count, 0);
    EXPECT_TRUE(g_world.binds.empty());
    h.actor_point = {1.0f, 2.0f, 3.0f};
    Vec points[kEffectWorkRows] = {};
    fx_header_target_points(&h, points);
    EXPECT_EQ(h.target_point.z, 3.0f);
}

}  // namespace
