// The game's host table as the modules meet it: a posed portrait is drawn in the
// shade the module asks for, so that a status tint shows where a module keeps
// the row's own shade and is left out where it asks for none.
#include "port/core/src/game/effect/effect_fx_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/sbl/cobj.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr int32_t kRow = 4;
constexpr uint32_t kRowShade = 1;  // a status tint
constexpr uint32_t kNoShade = 4;

uint32_t applied_shade(const ModelSlot* s) { return (s->flags >> kModelAppliedShadeShift) & 7u; }

class EffectFxHost : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        model_layer_forget();
        saved_card_ = monster_card_numbers[0];
        monster_card_numbers[0] = 77;
        gx_hooks_install();
        camera_ = SBL_CObjAlloc();
        const Vec eye{0, 0, 100}, interest{0, 0, 0};
        SBL_CObjSetEyePosition(camera_, &eye);
        SBL_CObjSetInterest(camera_, &interest);
        ASSERT_TRUE(SBL_CObjSetCurrent(camera_));
    }
    void TearDown() override {
        model_set_shade(kRow, kNoShade, nullptr);
        monster_card_numbers[0] = saved_card_;
        SBL_CObjEndCurrent();
        SBL_CObjUnref(camera_);
        model_layer_forget();  // the archive goes with this test
    }
    // A ready row whose model has one lit quad.
    ModelSlot* load() {
        archive_ = model_scene_archive(10.0f, 1, true);
        EXPECT_EQ(model_slot_create(kRow), 1);
        ModelSlot* s = model_slot(kRow);
        s->model_id = 77;
        s->monster = 0;
        EXPECT_EQ(model_slot_setup(kRow, archive_.data(), static_cast<uint32_t>(archive_.size())), 1);
        s->ready = static_cast<int16_t>(kRow);
        model_set_visible(kRow, 1);
        model_set_cull(kRow, 0);
        return s;
    }

    SBL_CObj* camera_ = nullptr;
    std::vector<uint8_t> archive_;
    uint16_t saved_card_ = 0;
};

TEST_F(EffectFxHost, APosedPortraitIsDrawnInTheShadeTheModuleAsksFor) {
    ModelSlot* s = load();
    const uint8_t red[4] = {64, 0, 0, 0};
    model_set_shade(kRow, kRowShade, red);
    struct Case {
        const char* name;
        int32_t asked;
        uint32_t drawn;
    };
    const Case cases[] = {
        {"the row's own shade", kFxShadeOwn, kRowShade},
        {"no shade", kFxShadeNone, kNoShade},
        {"the row's own shade again", kFxShadeOwn, kRowShade},
    };
    const FxHost& host = effect_fx_host();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.model_render_posed(kRow, 0, 0.0f, c.asked);
        EXPECT_EQ(applied_shade(s), c.drawn);
    }
}

// The game's host hands a module the model render and the end of its screen copy
// apart, so that a module can end the copy only when the render drew (b179's
// lens); its plain model render ends the copy itself.
TEST_F(EffectFxHost, TheRenderThatKeepsItsCopyOpenLeavesTheEndToTheModule) {
    load();
    gxstate_frame_reset(0);
    ASSERT_TRUE(gxstate_copy_targets_create());
    const FxHost& host = effect_fx_host();
    struct Case {
        const char* name;
        int32_t row;
        uint32_t (*render)(int32_t row);
        uint32_t ends;
    };
    const Case cases[] = {
        {"the open render of a drawn row", kRow, host.model_render_open, 0},
        {"the open render of an empty row", kRow + 1, host.model_render_open, 0},
        {"the plain render of a drawn row", kRow, host.model_render, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = model_screen_copy_end_count();
        const uint32_t handle = c.render(c.row);
        EXPECT_EQ(handle != 0, c.row == kRow);
        EXPECT_EQ(model_screen_copy_end_count() - before, c.ends);
    }
    const uint32_t before = model_screen_copy_end_count();
    host.model_copy_end();
    EXPECT_EQ(model_screen_copy_end_count() - before, 1u);
    gxstate_copy_targets_free();
}

}  // namespace
