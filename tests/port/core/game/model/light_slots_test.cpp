// Light slots: the start lights, rebuilding by kind, shadows asked by flag bit
// 15, updates in place, and the shadow pass's choice of casters.
#include "port/core/src/game/model/light_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/shadow.h"
#include "platform/base/align.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"
#include "tests/support/sbl_gx_log.h"

namespace {

class LightSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory_anew();
    }
    void TearDown() override {
        for (int32_t i = 0; i < kLightSlots; ++i) light_slot_clear(i);
    }
    // The scene model, loaded into slot 2 as a visible, posed shadow caster.
    void load_caster() {
        archive_ = model_scene_archive();
        ASSERT_EQ(model_slot_create(2), 1);
        ASSERT_EQ(model_slot_setup(2, archive_.data(), static_cast<uint32_t>(archive_.size())), 1);
        model_slot(2)->ready = 2;
        model_set_visible(2, 1);
        model_set_caster(2, 1);
        model_animate(2);
    }
    std::vector<uint8_t> archive_;
};

TEST_F(LightSlotTest, TheStartLightsGoIntoTheCurrentSet) {
    const LightSlot* ambient = light_slot_get(0);
    const LightSlot* sun = light_slot_get(1);
    ASSERT_NE(ambient, nullptr);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(light_slot_get(2), nullptr);
    EXPECT_EQ(ambient->desc.flags, 4);
    EXPECT_EQ(sun->desc.flags, 0x800D);
    EXPECT_NE(sun->shadow, nullptr);
    EXPECT_EQ(ambient->shadow, nullptr);
    EXPECT_EQ(light_use(8), 1);
    EXPECT_EQ(SBL_LObjCountActive(), 1u);  // the infinite light; the ambient one has its own entry
    EXPECT_NE(SBL_LObjFindCurrentByKind(0), nullptr);
    EXPECT_EQ(light_unuse(1), 1);
    EXPECT_EQ(SBL_LObjCountActive(), 0u);
    light_unuse(8);
    EXPECT_EQ(SBL_LObjFindCurrentByKind(0), nullptr);
    // A cleared slot with no light must not empty the set when it is rebuilt.
    light_use(0);
    light_slot_clear(5);
    const GXColor c{10, 20, 30, 255};
    light_set_ambient(5, 4, &c);
    EXPECT_NE(SBL_LObjFindCurrentByKind(0), nullptr);
}

TEST_F(LightSlotTest, ShadowsFollowFlagBit15AndTheLightsColour) {
    const GXColor grey{128, 128, 128, 255};
    const SblVec pos{0, 100, 0};
    ASSERT_EQ(light_set_infinite(3, 0x800C, &grey, &pos), 1);
    const LightSlot* s = light_slot_get(3);
    ASSERT_NE(s->shadow, nullptr);
    uint16_t w = 0, h = 0;
    EXPECT_NE(SBL_ShadowImage(s->shadow, &w, &h), nullptr);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(s->shadow->camera->projection_type, SBL_PROJ_ORTHO);
    EXPECT_EQ(s->shadow->attached, 1);
    ASSERT_EQ(light_set_infinite(3, 0x000C, &grey, &pos), 1);
    EXPECT_EQ(light_slot_get(3)->shadow, nullptr);
    const SBL_LightPointDesc point{1.0f, 50.0f, 2};
    ASSERT_EQ(light_set_point(4, 0x8004, &grey, &pos, &point), 1);
    EXPECT_EQ(light_slot_get(4)->shadow->camera->projection_type, SBL_PROJ_FRUSTUM);
    ASSERT_EQ(light_set_ambient(4, 0x800C, &grey), 1);
    EXPECT_EQ(light_slot_get(4)->shadow, nullptr);
    EXPECT_EQ(light_slot_get(4)->desc.flags, 0x8004);  // an ambient light never keeps bit 3

    const GXColor white{255, 255, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(light_shadow_intensity(&white), 0);
    EXPECT_EQ(light_shadow_intensity(&black), 255);
    EXPECT_EQ(light_shadow_intensity(nullptr), 0);
    EXPECT_EQ(light_set_infinite(8, 0, &grey, &pos), 0);
    EXPECT_EQ(light_set_infinite(2, 0, nullptr, &pos), 0);
}

TEST_F(LightSlotTest, ADescriptionOfTheSameKindUpdatesInPlace) {
    const LightSlot* before = light_slot_get(1);
    SBL_LObj* lobj = before->lobj;
    SBL_Shadow* shadow = before->shadow;
    LightDesc d{};
    d.kind = kLightInfinite;
    d.desc.flags = 0x0004;  // bit 15 cleared: the shadow stays all the same
    d.desc.color = {1, 2, 3, 4};
    d.position_desc.pos = {5, 6, 7};
    ASSERT_EQ(light_set_from_desc(1, &d), 1);
    const LightSlot* after = light_slot_get(1);
    EXPECT_EQ(after->lobj, lobj);
    EXPECT_EQ(after->shadow, shadow);
    EXPECT_EQ(lobj->color.g, 2);
    Vec p{};
    SBL_LObjGetPosition(lobj, &p);
    EXPECT_EQ(p.z, 7.0f);
    d.kind = kLightPointAttn;
    d.params.attn = {1, 0, 0, 1, 0.5f, 0};
    ASSERT_EQ(light_set_from_desc(1, &d), 1);
    EXPECT_EQ(light_slot_get(1)->kind, kLightPointAttn);
    EXPECT_EQ(light_slot_get(1)->shadow, nullptr);
    EXPECT_EQ(light_slot_get(1)->desc.attnflags, 1);
    d.kind = 7;
    EXPECT_EQ(light_set_from_desc(1, &d), 0);
    d.kind = kLightNone;
    ASSERT_EQ(light_set_from_desc(1, &d), 1);
    EXPECT_EQ(light_slot_get(1), nullptr);
}

TEST_F(LightSlotTest, ShadowParametersAreClamped) {
    shadow_set_soft_passes(25);
    EXPECT_EQ(shadow_soft_passes(), 10);
    shadow_set_soft_spread(-1.0f);
    EXPECT_EQ(shadow_soft_spread(), 0.0f);
    shadow_params_reset();
    EXPECT_EQ(shadow_soft_spread(), 0.5f);
}

TEST_F(LightSlotTest, TheShadowPassRendersTheCastersInView) {
    effect_camera_init();
    const Vec eye{0, 50, 200}, interest{0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);

    SblGxLog log;
    light_shadow_pass();  // no casting rows
    EXPECT_EQ(shadow_rendered(), 0);
    EXPECT_TRUE(log.starting_with("GXCopyTex").empty());

    ASSERT_NO_FATAL_FAILURE(load_caster());
    light_shadow_pass();
    EXPECT_EQ(shadow_rendered(), 1);
    EXPECT_EQ(SBL_ShadowCasterCount(light_slot_get(1)->shadow), 1);
    const std::vector<std::string> copies = log.starting_with("GXCopyTex");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(log.starting_with("GXSetTexCopyDst 512 512 fmt 32").size(), 1u);
    // The shadow camera looks at the casters' centre from the sun's direction.
    Vec target{};
    SBL_CObjGetInterest(light_slot_get(1)->shadow->camera, &target);
    EXPECT_EQ(target.x, 1.0f);

    // Softening copies the picture back first (without clearing) and lays pulled-in copies over each caster.
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    auto* base = platform::align_up(arena.data(), 32);
    prim_layer_reset(base);
    gxstate_frame_reset(0);
    gx_hooks_install();
    shadow_set_soft_passes(2);
    shadow_set_soft_spread(0.5f);
    log.clear();
    uint32_t before = 0, after = 0;
    prim_stats(&before, nullptr);
    light_shadow_pass();
    prim_stats(&after, nullptr);
    EXPECT_EQ(shadow_rendered(), 1);
    EXPECT_EQ(after - before, 8u);  // one caster of radius 2.4: two passes of four copies
    const std::vector<std::string> soft = log.starting_with("GXCopyTex");
    ASSERT_EQ(soft.size(), 2u);
    EXPECT_NE(soft[0].find(" clear 0"), std::string::npos);
    EXPECT_NE(soft[1].find(" clear 1"), std::string::npos);
    shadow_params_reset();
    prim_arena_set(nullptr, nullptr);

    model_set_alpha(2, 0);
    light_shadow_pass();
    EXPECT_EQ(shadow_rendered(), 0);
}

std::vector<GfxRectTex>* g_soft_copies = nullptr;
void record_soft_copy(void* prim) {
    const auto* q = static_cast<const GfxRectTex*>(prim);
    if (g_soft_copies != nullptr && prim_kind(q->head.tag) == prim_kind(kRectTexTag)) g_soft_copies->push_back(*q);
}

// Each softening copy is laid over a quad pulled in towards one corner of the
// caster's square but shows the picture under the whole square, so the copies
// squeeze it towards the four corners and its edges blur; showing what lies under
// each quad itself would repaint the picture unchanged.
TEST_F(LightSlotTest, SofteningCopiesShowTheWholeSquareOverTheirPulledInQuads) {
    effect_camera_init();
    const Vec eye{0, 50, 200}, interest{0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_NO_FATAL_FAILURE(load_caster());
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    prim_layer_reset(platform::align_up(arena.data(), 32));
    gxstate_frame_reset(0);
    gx_hooks_install();
    shadow_set_soft_passes(2);
    shadow_set_soft_spread(0.5f);
    std::vector<GfxRectTex> copies;
    g_soft_copies = &copies;
    gxstate_set_tint_hook(record_soft_copy);
    light_shadow_pass();
    gxstate_set_tint_hook(nullptr);
    g_soft_copies = nullptr;
    shadow_params_reset();
    prim_arena_set(nullptr, nullptr);

    ASSERT_EQ(copies.size(), 8u);  // one caster: two passes of four copies
    // The caster's square is what the first pass's four copies cover together.
    float left = copies[0].x0, right = copies[0].x1, bottom = copies[0].y1, top = copies[0].y0;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, copies[i].x0), right = std::max(right, copies[i].x1);
        bottom = std::min(bottom, copies[i].y1), top = std::max(top, copies[i].y0);
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        const GfxRectTex& c = copies[i];
        EXPECT_EQ(c.s0, copies[0].s0) << i;
        EXPECT_EQ(c.t0, copies[0].t0) << i;
        EXPECT_EQ(c.s1, copies[0].s1) << i;
        EXPECT_EQ(c.t1, copies[0].t1) << i;
        // Pulled in on two adjacent edges, the other two on the square's.
        EXPECT_LT(c.x1 - c.x0, right - left) << i;
        EXPECT_LT(c.y0 - c.y1, top - bottom) << i;
        EXPECT_TRUE(c.x0 == left || c.x1 == right) << i;
        EXPECT_TRUE(c.y1 == bottom || c.y0 == top) << i;
    }
    EXPECT_LT(copies[4].x1 - copies[4].x0, copies[0].x1 - copies[0].x0);  // the second pass pulls in further
    EXPECT_LT(copies[0].s0, copies[0].s1);
    EXPECT_LT(copies[0].t0, copies[0].t1);
}

// The casters are the models of the picture drawn: with the game's camera looking
// away from the only caster nothing is cast, and drawn from a view that shows it
// (the versus guest's turned arena) its shadow is.
const float (*g_drawn)[4] = nullptr;
const float (*g_main_view)[4] = nullptr;
const float (*drawn_view(const float (*camera_view)[4]))[4] {
    return camera_view == g_main_view ? g_drawn : camera_view;
}

TEST_F(LightSlotTest, TheCastersAreTheModelsOfTheViewDrawn) {
    effect_camera_init();
    const Vec eye{0, 50, 200}, away{0, 50, 400}, interest{0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &away), 1);
    SBL_CObj* toward = SBL_CObjAlloc();
    SBL_CObjSetEyePosition(toward, &eye);
    SBL_CObjSetInterest(toward, &interest);
    g_main_view = SBL_CObjGetViewingMtxPtr(effect_camera_get(0));
    g_drawn = SBL_CObjGetViewingMtxPtr(toward);

    ASSERT_NO_FATAL_FAILURE(load_caster());
    light_shadow_pass();
    EXPECT_EQ(shadow_rendered(), 0) << "behind the game's camera";
    model_set_drawn_view_hook(drawn_view);
    light_shadow_pass();
    EXPECT_EQ(shadow_rendered(), 1) << "inside the picture drawn";
    model_set_drawn_view_hook(nullptr);
    SBL_CObjUnref(toward);
}

}  // namespace
