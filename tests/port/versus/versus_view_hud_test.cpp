// The guest's battle HUD over its turned picture: the target markers and the
// pop-ups are drawn in the HUD pass, under the HUD camera, and must stand over
// the monsters the 3D pass drew turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/battle/battle_windows.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_view.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/versus_driver_record.h"

namespace {

struct Monster {
    int32_t side, slot, row;
    Vec at;
};
// Two of the far side's monsters and one of the near side's, off the centre line.
const Monster kMonsters[] = {{1, 0, 6, {30, 0, -60}}, {1, 2, 7, {-45, 10, -40}}, {0, 1, 8, {20, 0, 55}}};
constexpr uint8_t kPhaseTarget = 0x14;
constexpr int32_t kPopupNumber = 4, kPopupHeal = 6;

struct ScreenPoint {
    float x, y;
};
// What the HUD pass placed: a cursor for each candidate in mask order, then the
// first glyph of the number and of the heal pop-up.
struct Placed {
    std::vector<ScreenPoint> cursors;
    ScreenPoint number{}, heal{};
};

class GuestHud : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        versus_view_register_settings();
        kept_scene_ = game_state().scene_cur;
        textbank_install();
        text_init();
        ASSERT_EQ(textbank_set_text(73, "HP", nullptr, 0), 1);
        battle_state() = {};
        battle_side(0) = {};
        battle_side(1) = {};
        battle_popups_free_all();
        model_test_memory_anew();
        effect_camera_init();
        const Vec eye = {40, 60, 200}, interest = {0, 0, 0};
        ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
        VersusDriver& d = versus_driver();
        d.state = VersusState::RoundRunning;
        d.local = 0;
        versus_install_hooks(1);
    }
    void TearDown() override {
        versus_install_hooks(0);
        versus_driver().state = VersusState::None;
        game_state().scene_cur = kept_scene_;
        test_support::capture_stdout([] { vsview_frame(); });
        battle_popups_free_all();
        battle_state() = {};
        battle_side(0) = {};
        battle_side(1) = {};
        model_layer_forget();
        textbank_install();
        DrawTest::TearDown();
    }
    // One battle of this side, its monsters where `mirrored` puts them, and its HUD
    // pass drawn as the frame loop draws it: the 3D pass under the main camera
    // first, then the HUD under the HUD camera.
    Placed draw(int guest, bool mirrored) {
        versus_driver().guest = guest;
        game_state().scene_cur = 0;  // a battle of its own: the turn is decided on its first tick
        test_support::capture_stdout([] { vsview_frame(); });
        game_state().scene_cur = 3;
        model_layer_forget();
        model_test_memory_anew();
        battle_popups_free_all();
        BattleState& b = battle_state();
        b.phase = kPhaseTarget;
        b.pulse = 100;
        b.cmd_side = 0;
        for (const Monster& m : kMonsters) {
            battle_side(m.side).model_row[m.slot] = static_cast<uint8_t>(m.row);
            EXPECT_EQ(model_slot_create(m.row), 1);
            ModelSlot* s = model_slot(m.row);
            s->bound_centre = mirrored ? Vec{-m.at.x, m.at.y, -m.at.z} : m.at;
            s->state_flags |= kModelCentreValid;
            b.cmd_side |= battle_mask_bit(m.side, m.slot);
        }
        start_popup(kPopupNumber, kMonsters[0].row, 250);
        start_popup(kPopupHeal, kMonsters[2].row, 42);
        test_support::capture_stdout([] { vsview_frame(); });
        EXPECT_EQ(vsview_turned(), guest);

        Placed out;
        EXPECT_EQ(effect_camera_select(0), 1);
        effect_camera_end();
        EXPECT_EQ(effect_camera_select(1), 1);
        {
            PrimRecorder recorder;
            AssetRequests assets;
            std::vector<PrimRecorder::Prim>& prims = PrimRecorder::prims();
            battle_windows_draw();
            for (const auto& r : assets.requests())
                if (r.kind == 0 && r.sub == 0 && r.index == 8) {
                    const PrimRecorder::Prim& p = prims[r.prims_before];
                    out.cursors.push_back({p.x0 + 32, p.y0 + 32});
                }
            prims.clear();
            battle_popups_draw();
            out.number = first_glyph(prims, 0x80, 0x80, 0x80);
            out.heal = first_glyph(prims, 0x00, 0x80, 0x00);
        }
        effect_camera_end();
        return out;
    }
    static void start_popup(int32_t kind, int32_t row, int32_t target) {
        ASSERT_EQ(battle_popup_start(kind, row, target, 1, 10, 1, 4), 1);
        for (BattlePopup& p : battle_state().popups)
            if (p.kind == kind && p.row == row) {
                p.value = p.target;  // fully risen and counted up
                p.frame = p.frames;
            }
    }
    static ScreenPoint first_glyph(const std::vector<PrimRecorder::Prim>& prims, uint8_t r, uint8_t g, uint8_t b) {
        ScreenPoint at{1e9f, 1e9f};
        for (const auto& p : prims)
            if (p.colour[0] == r && p.colour[1] == g && p.colour[2] == b && p.x0 < at.x) at = {p.x0, p.y0};
        return at;
    }
    test_support::FreshVersusDriver driver_;
    uint8_t kept_scene_ = 0;
};

// The guest sees the host's picture turned: each monster where its opposite
// number stands on the host's screen, and its marker and pop-up with it.
TEST_F(GuestHud, TheGuestsMarkersAndPopupsStandOverTheirMonsters) {
    const Placed host = draw(0, true);
    const Placed guest = draw(1, false);
    ASSERT_EQ(host.cursors.size(), 3u);
    ASSERT_EQ(guest.cursors.size(), host.cursors.size());
    constexpr float kPixels = 3;
    for (size_t i = 0; i < host.cursors.size(); ++i) {
        EXPECT_NEAR(guest.cursors[i].x, host.cursors[i].x, kPixels) << "cursor " << i;
        EXPECT_NEAR(guest.cursors[i].y, host.cursors[i].y, kPixels) << "cursor " << i;
    }
    ASSERT_LT(host.number.x, 1e8f) << "the number pop-up is drawn";
    ASSERT_LT(host.heal.x, 1e8f) << "the heal pop-up is drawn";
    EXPECT_NEAR(guest.number.x, host.number.x, kPixels);
    EXPECT_NEAR(guest.number.y, host.number.y, kPixels);
    EXPECT_NEAR(guest.heal.x, host.heal.x, kPixels);
    EXPECT_NEAR(guest.heal.y, host.heal.y, kPixels);
}

}  // namespace
