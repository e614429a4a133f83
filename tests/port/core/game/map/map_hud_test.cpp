// The map's HUD frame: the clock, the popups, the windows' motions and the input
// guard that each motion holds until it arrives.
#include <gtest/gtest.h>

#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_modes.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/game_pad_frames.h"

namespace {

constexpr uint16_t kA = 0x100, kB = 0x200, kY = 0x800, kZ = 0x10, kUp = 0x8;

class MapHud : public MapField {
public:
    void SetUp() override {
        MapField::SetUp();
        map_hud_setup();
    }
    // Presses the buttons for one frame, releases them, and runs the HUD until
    // the motions have arrived; the frames that took.
    int32_t press(uint16_t buttons) {
        pads.frame(buttons);
        map_mode_update();
        map_draw_hud();
        pads.frame(0);
        return settle();
    }
    int32_t settle() {
        int32_t frames = 0;
        while (state().hud_counter != 0 && frames < kSettleLimit) {
            map_mode_update();
            map_draw_hud();
            ++frames;
        }
        return frames;
    }
    static constexpr int32_t kSettleLimit = 400;
    test_support::GamePadFrames pads;
};

TEST_F(MapHud, TheClockRunsTwoSecondsATickAndHoldsInTheScriptsModes) {
    state().mode = kMapModeIdle;
    state().clock[0] = 0, state().clock[1] = 23, state().clock[2] = 59, state().clock[3] = 58;
    state().time_limit = 2;
    map_draw_hud();
    EXPECT_EQ(state().clock[0], 1) << "23:59:58 + 2 s is the next day";
    EXPECT_EQ(state().clock[1], 0);
    EXPECT_EQ(state().clock[2], 0);
    EXPECT_EQ(state().time_limit, 1u);
    for (int32_t i = 0; i < 30; ++i) map_draw_hud();
    EXPECT_EQ(state().clock[2], 1) << "30 ticks make a game minute";
    EXPECT_EQ(state().time_limit, 0u) << "the limit stops at 0";
    for (uint32_t mode : {kMapModeScript, kMapModeEnding, kMapModeEngage, kMapModeDebug}) {
        state().mode = mode;
        map_draw_hud();
        EXPECT_EQ(state().clock[2], 1) << "mode " << mode;
        EXPECT_EQ(state().clock[3], 0) << "mode " << mode;
    }
    state().mode = kMapModeIdle;
    state().flags |= kMapPaused;
    map_draw_hud();
    EXPECT_EQ(state().clock[3], 0) << "paused";
}

TEST_F(MapHud, ClosingTheNoticeUnpausesTheMap) {
    state().flags |= kMapPaused;
    state().notice_flags = kHudShown | (1u << 14);
    for (int32_t i = 0; i < 10; ++i) map_draw_hud();
    EXPECT_EQ(map_hud_fades().notice_alpha, 128);
    EXPECT_EQ(state().notice_flags, kHudShown) << "opened";
    state().notice_flags |= 1u << 15;
    for (int32_t i = 0; i < 10; ++i) map_draw_hud();
    EXPECT_EQ(state().notice_flags, 0u);
    EXPECT_EQ(state().flags & kMapPaused, 0u);
}

TEST_F(MapHud, ACursorBoxMoveTakesFiveSteps) {
    HudBox box{};
    hud_box_init(&box, 100, 100, 60, 44);
    box.target[0] = 150, box.target[1] = 50, box.target[2] = 120, box.target[3] = 24;
    int32_t calls = 1;
    while (hud_rect_anim_step(&box)) ++calls;
    EXPECT_EQ(calls, 6) << "five moving steps, then the arrival";
    EXPECT_FLOAT_EQ(box.pos[0], 150 - 320.0f);
    EXPECT_FLOAT_EQ(box.pos[1], 50 - 240.0f);
    EXPECT_FLOAT_EQ(box.size[0], 120.0f);
}

// Every window that opens and closes gives the guard back.
TEST_F(MapHud, EveryWindowMotionReleasesTheGuard) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    unit(0, 1, Vec{50, 0, 0}, 10);
    unit(1, 0, Vec{300, 0, 0}, 10);
    base(0, Vec{-300, 0, 0}, 4, 0);
    struct Step {
        uint16_t buttons;
        uint32_t mode, phase;
        const char* what;
    } steps[] = {
        {kZ, 1, 0, "Z opens the unit list"},
        {kY, 1, 10, "Y expands the status window"},
        {kB, 1, 0, "B shrinks it"},
        {kA, 1, 2, "A picks the row and a card flies on"},
        {kB, 1, 0, "B takes the card off"},
        {kZ, 0, 0, "Z closes the list with the mini-map shown"},
        {kZ, 1, 0, "Z opens it again"},
        {kY, 1, 10, "Y hides the mini-map"},
        {kZ, 0, 0, "Z closes the list to the left"},
    };
    for (const Step& s : steps) {
        const int32_t frames = press(s.buttons);
        EXPECT_LT(frames, kSettleLimit) << s.what;
        EXPECT_EQ(state().hud_counter, 0) << s.what;
        EXPECT_EQ(state().mode, s.mode) << s.what;
        EXPECT_EQ(state().phase, s.phase) << s.what;
    }
    EXPECT_EQ(map_unit_list().flags & kWinShown, 0u);
    EXPECT_EQ(map_status_window().flags & kWinShown, 0u);
    EXPECT_NE(map_minimap().flags & kWinShown, 0u) << "leaving to the left brings the mini-map back";
    EXPECT_EQ(map_unit_list().sel_count, 0);
    EXPECT_EQ(map_status_window().tile, 1);

    state().hover_count = 1, state().hover_kind = 1, state().hover_index = 0;
    press(kA);
    EXPECT_EQ(state().phase, 10u) << "A on an enemy opens the unit window";
    EXPECT_NE(map_unit_info().flags & kWinShown, 0u);
    press(kB);
    EXPECT_EQ(map_unit_info().flags & kWinShown, 0u);
    EXPECT_EQ(state().hud_counter, 0);
}

TEST_F(MapHud, TheListCursorStaysOnASideWithoutRows) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    press(kZ);
    map_unit_list().sel_side = 1;  // no enemy units
    map_draw_hud();
    press(kUp);
    EXPECT_EQ(map_unit_list().sel_unit, 0);
    press(kA);
    EXPECT_EQ(state().phase, 0u) << "nothing to order from an empty side";
    EXPECT_EQ(state().hud_counter, 0);
}

TEST_F(MapHud, AClosingMiniMapShrinksFromLargeToSmall) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    press(kZ);
    EXPECT_FLOAT_EQ(map_minimap().w, 270.0f);
    EXPECT_EQ(map_status_window().y, 302);
    press(kY);
    EXPECT_EQ(map_status_window().y, 16);
    EXPECT_EQ(map_status_window().h, 448);
    EXPECT_EQ(map_minimap().flags & kWinShown, 0u);
    press(kB);
    EXPECT_EQ(map_status_window().h, 162);
    EXPECT_NE(map_minimap().flags & kWinShown, 0u);
}

}  // namespace
