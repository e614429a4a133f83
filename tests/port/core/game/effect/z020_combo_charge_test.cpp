// z020's staging on the bench, whose one acting monster is monster A (model
// 774) on side 0 with no partner: its picture is taken on tick 0 under the
// cut-in camera, it is placed at the arena's centre with its bystander moved
// away on tick 30 and both are put back on tick 410; the overlay is raised from
// 35 to 324. With a partner (on a recording host), B's hand by its model, the
// placement by A's side, the bystander and the model camera's monster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/z020_combo.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_timeline_host.h"

namespace {

bool has(const test_support::FxBenchTick& t, const std::string& line) {
    return std::find(t.lines.begin(), t.lines.end(), line) != t.lines.end();
}

TEST(Z020ComboCharge, StagesItsMonstersAndPutsThemBack) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 20));
    ASSERT_EQ(run.ticks.size(), 429u);
    const test_support::FxBenchTick& first = run.ticks[0];
    EXPECT_EQ(first.prims, 0u);
    for (const char* line : {"camera push 0.5000 19.4000 4.5000 1.7000 20.3000 -8.8000 0 320 0 480 0 640 0 480",
                             "render posed 0 0 21.00 shade 4", "camera pop", "copy and clear"}) {
        EXPECT_TRUE(has(first, line)) << line;
    }
    // Row r stands at (r, 0, 10 r): A (row 0) goes to x = 20 on side 0, the
    // bystander (row 2, the side's member that does not act) up to 800.
    EXPECT_TRUE(has(run.ticks[30], "place 0 20.0000 0.0000 0.0000"));
    EXPECT_TRUE(has(run.ticks[30], "anim play 0 3"));
    EXPECT_TRUE(has(run.ticks[30], "place 2 2.0000 800.0000 20.0000"));
    EXPECT_TRUE(has(run.ticks[410], "place 0 0.0000 0.0000 0.0000"));
    EXPECT_TRUE(has(run.ticks[410], "place 2 2.0000 0.0000 20.0000"));
    EXPECT_TRUE(has(run.ticks[410], "model camera release"));
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const bool raised = t >= 35 && t <= 324;
        EXPECT_TRUE(has(run.ticks[t], raised ? "overlay 1" : "overlay 0")) << t;
    }
    // From tick 411 only the fading flash is drawn.
    for (size_t t = 411; t < 427; ++t) EXPECT_EQ(run.ticks[t].prims, 1u) << t;
    EXPECT_EQ(run.ticks[427].prims, 0u);
}

// A side-1 attack by A (model 774, slot 0) and the partner 721 (slot 1): the
// work area's part record shows who became B and C and where the charge forms.
class Z020Pair : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        host = fx_host();
        host.owner_mask = [] { return battle_mask_bit(1, 0) | battle_mask_bit(1, 1) | g_third | g_viewer; };
        host.target_mask = [] { return battle_mask_bit(0, 0); };
        host.unit_model = [](int32_t side, int32_t slot) { return 4 * side + slot; };
        host.model_id = [](int32_t row) { return row == 4 ? 774 : (row == 5 ? g_partner : (g_third != 0 ? 881 : 5)); };
        host.model_position = [](int32_t row, Vec* out) {
            *out = {static_cast<float>(row), 0.0f, 10.0f * static_cast<float>(row)};
            return 1;
        };
        host.model_set_position = [](int32_t row, const Vec* p) {
            g_placed.push_back({static_cast<float>(row), p->x, p->y});
            return 1;
        };
        host.model_anim_play = [](int32_t, int32_t) { return 1; };
        host.camera_push = [](const Vec*, const Vec*, const uint16_t*, const int16_t*) { return 1; };
        host.camera_pop = [] { return 1; };
        host.model_render_posed = [](int32_t row, int32_t, float frame, int32_t) {
            g_posed.push_back({static_cast<float>(row), frame, 0.0f});
            return 1;
        };
        host.model_camera_start = [](int32_t row, int32_t, float, float) {
            g_camera_row = row;
            return 1;
        };
        host.model_camera_release = [] { return 1; };
        host.camera_aspect = [](int32_t) { return 4.0f / 3.0f; };
        host.camera_focal = [](int32_t) { return 633.0f; };
        host.efb_copy = [](int32_t, int32_t) {};
        host.set_overlay_level = [](int32_t) {};
        host.texture_from_handle = [](uint32_t) -> const void* { return &g_texture; };
        fx_host_install(&host);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    const z020::ComboPart& run(int32_t ticks) {
        const EffectModuleDef& z020 = *effect_module_find(kEffectKindSpecial, 20);
        g_placed.clear(), g_posed.clear(), g_camera_row = -1;
        std::memset(work.data(), 0xCD, work.size());
        EXPECT_EQ(z020.main(work.data(), 0), 0);
        for (int32_t t = 0; t < ticks; ++t) z020.main(work.data(), kEffectCmdFrame);
        return *reinterpret_cast<const z020::ComboPart*>(work.data() + kEffectWorkHeaderBytes);
    }

    static inline GfxTexture g_texture{};
    static inline int32_t g_partner = 721;
    static inline MonsterMask g_viewer = 0;
    static inline MonsterMask g_third = 0;  // slot 2 acts too, as partner 881
    static inline std::vector<Vec> g_placed, g_posed;  // (row, x, y), (row, frame, 0)
    static inline int32_t g_camera_row = -1;
    test_support::TimelineHostState* state = nullptr;
    FxHost host{};
    std::vector<uint8_t> work = std::vector<uint8_t>(0x8000);
};

TEST_F(Z020Pair, APartnerBecomesBAndTheChargeFormsBetweenTheirHands) {
    // The partner's hand: point 2 for 721, point 1 for 34, point 3 for 881; the
    // timeline host puts point p at x = p, so the charge's x is (1 + p) / 2.
    const struct {
        int32_t partner;
        float gather_x;
        float frame;
    } cases[] = {{721, 1.5f, 76.0f}, {34, 1.0f, 28.0f}, {881, 2.0f, 28.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partner);
        g_partner = c.partner;
        const z020::ComboPart& p = run(31);
        EXPECT_EQ(p.model_a, 4);
        EXPECT_EQ(p.model_b, 5);
        EXPECT_EQ(p.id_b, c.partner);
        EXPECT_EQ(p.model_c, 6) << "the side's third member stands by";
        EXPECT_FLOAT_EQ(p.gather.x, c.gather_x);
        EXPECT_FLOAT_EQ(p.gather.y, 20.0f);
        // Pictures of A, then B under its own camera's frame.
        ASSERT_EQ(g_posed.size(), 2u);
        EXPECT_FLOAT_EQ(g_posed[0].y, 21.0f);
        EXPECT_FLOAT_EQ(g_posed[1].y, c.frame);
        // On side 1 A stands at x = -20, B at 0, C is lifted to 800.
        ASSERT_EQ(g_placed.size(), 3u);
        EXPECT_FLOAT_EQ(g_placed[0].y, -20.0f);
        EXPECT_FLOAT_EQ(g_placed[1].y, 0.0f);
        EXPECT_FLOAT_EQ(g_placed[2].z, 800.0f);
        EXPECT_EQ(g_camera_row, -1) << "no monster in the owner mask's upper half";
    }
}

TEST_F(Z020Pair, TheOwnerMasksUpperHalfNamesTheModelCamerasMonster) {
    g_partner = 721;
    g_viewer = battle_mask_bit(1, 1) << 16;
    run(31);
    g_viewer = 0;
    EXPECT_EQ(g_camera_row, 5);
}

TEST_F(Z020Pair, WhenAllThreeActTheSecondPartnerStandsBy) {
    g_partner = 34;
    g_third = battle_mask_bit(1, 2);
    const z020::ComboPart& p = run(1);
    g_third = 0;
    EXPECT_EQ(p.model_b, 5);
    EXPECT_EQ(p.model_c, 6);
    EXPECT_EQ(p.id_c, 881);
}

}  // namespace
