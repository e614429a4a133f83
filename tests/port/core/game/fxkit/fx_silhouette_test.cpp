// The silhouette kit: the copy prim's three ways to the screen copy, and the
// ten echoes of a monster's render round a point.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_silhouette.h"
#include "tests/support/core_fx_host_fakes.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace fx_silhouette_test {
namespace {

struct Queued {
    FxQuadTexColours prim;
    int32_t bucket;
};

std::vector<Queued> g_queued;
int g_copies = 0;
int32_t g_rendered_row = -2;

int32_t unit_model(int32_t side, int32_t slot) { return 10 * side + slot; }
uint32_t render(int32_t row) {
    g_rendered_row = row;
    return 0x100010;
}
void copy_and_clear() { ++g_copies; }
void add(const void* prim, int32_t bucket) {
    Queued q;
    std::memcpy(&q.prim, prim, sizeof q.prim);
    q.bucket = bucket;
    g_queued.push_back(q);
}

// Only the calls the kit makes.
FxHost kit_host() {
    FxHost host{};
    host.prim_add = add;
    host.mask_pop = test_support::fx_fake_mask_pop;
    host.unit_model = unit_model;
    host.model_render = render;
    host.screen_copy_and_clear = copy_and_clear;
    return host;
}
const FxHost kHost = kit_host();

class FxSilhouette : public testing::Test {
protected:
    void SetUp() override {
        g_queued.clear();
        g_copies = 0;
        g_rendered_row = -2;
        before_ = fx_host_installed();
        fx_host_install(&kHost);
    }
    // The effect runtime's own host stays for a battle that an earlier test left running.
    void TearDown() override { fx_host_install(before_); }

    const FxHost* before_ = nullptr;
};

TEST_F(FxSilhouette, TheCopyPrimTakesItsRoadByTheFirstFlagSet) {
    struct Case {
        int32_t flags;
        bool copy_first;
        int copies_now;
    };
    // Flags 3 take the first road, as flags 1 do; the second clears the copy bit; with
    // neither the screen is copied at once and cleared, and the tag is left as it was.
    const Case cases[] = {{1, true, 0}, {3, true, 0}, {2, false, 0}, {0, true, 1}, {4, true, 1}};
    for (const Case& c : cases) {
        g_copies = 0;
        FxQuadTexColours q;
        fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, 0);
        q.head.tag |= kPrimCopyFirst;
        for (int n = 0; n < 4; ++n) q.v[n].u = 7.0f, q.v[n].v = 7.0f;
        fx_efb_copy_prim(&q, c.flags, 1);
        EXPECT_EQ((q.head.tag & kPrimCopyFirst) != 0, c.copy_first) << "flags " << c.flags;
        EXPECT_EQ(g_copies, c.copies_now) << "flags " << c.flags;
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(q.v[n].u, us[n]) << "flags " << c.flags;
            EXPECT_EQ(q.v[n].v, vs[n]) << "flags " << c.flags;
        }
    }
}

TEST_F(FxSilhouette, TenEchoesOfTheFirstMonsterWithLevelsClamped) {
    EffectWorkHeader h{};
    const Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(h.view, identity, sizeof identity);
    FxSilhouettePart p{};
    p.mask = battle_mask_bit(1, 2) | battle_mask_bit(1, 0);
    p.half_size[0] = 10.0f, p.half_size[1] = 20.0f;
    p.echo_grow[0] = 4.0f, p.echo_grow[1] = 2.0f;
    p.echo_color[0] = 1, p.echo_color[1] = 2, p.echo_color[2] = 3;
    const int32_t levels[kFxEchoes] = {-5, 0, 0x4000, 0x9000, 0x2000, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < kFxEchoes; ++i) p.echo_level[i] = levels[i], p.echo_depth[i] = i;
    // At camera depth 633 screen and camera units coincide.
    FxSilhouetteEchoes echoes{{0.0f, 0.0f, -633.0f}, {}};
    echoes.alpha[0] = 0;
    for (int32_t i = 1; i < kFxEchoes; ++i) echoes.alpha[i] = static_cast<uint8_t>(10 * i);

    fx_model_silhouette(&h, &p, echoes);
    EXPECT_EQ(p.side, 1);
    EXPECT_EQ(p.slot, 0);
    EXPECT_EQ(p.mask, battle_mask_bit(1, 2)) << "the first monster is taken out";
    EXPECT_EQ(g_rendered_row, 10);
    EXPECT_EQ(p.model_tex, 0x100010u);
    EXPECT_EQ(g_copies, 1) << "the render is copied at once";
    ASSERT_EQ(g_queued.size(), static_cast<size_t>(kFxEchoes)) << "an echo of alpha 0 is queued too";
    for (int32_t i = 0; i < kFxEchoes; ++i) EXPECT_EQ(g_queued[i].bucket, (633 + i) * 4);
    EXPECT_EQ(g_queued[0].prim.v[0].colour.a, 0);
    const auto corner0 = [](int32_t i) { return g_queued[i].prim.v[0]; };
    // Levels below 0 act as 0 and above 0x4000 as 0x4000: the base rectangle, or grown by the full growth.
    EXPECT_EQ(corner0(0).x, corner0(1).x);
    EXPECT_EQ(corner0(0).y, corner0(1).y);
    EXPECT_EQ(corner0(3).x, corner0(2).x);
    EXPECT_FLOAT_EQ(corner0(1).x, -10.0f);
    EXPECT_FLOAT_EQ(corner0(1).y, 20.0f);
    EXPECT_FLOAT_EQ(corner0(2).x, -14.0f);
    EXPECT_FLOAT_EQ(corner0(2).y, 22.0f);
    // Every echo shows the same region of the copy: the base rectangle's.
    for (int32_t i = 1; i < kFxEchoes; ++i) {
        EXPECT_EQ(g_queued[i].prim.v[0].u, g_queued[0].prim.v[0].u);
        EXPECT_EQ(g_queued[i].prim.v[2].v, g_queued[0].prim.v[2].v);
    }
}

}  // namespace
}  // namespace fx_silhouette_test
