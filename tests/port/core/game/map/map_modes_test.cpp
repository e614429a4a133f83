// The map's input modes: the script's popup, the end of a mission, move orders
// from the free cursor, the button sequence and the input guard.
#include <gtest/gtest.h>

#include "port/core/src/game/map/map_modes.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB;

class MapModes : public MapField {
public:
    test_support::GamePadFrames pads;
};

TEST_F(MapModes, APressClosesTheScriptsPopupOnlyOnceItMay) {
    state().mode = kMapModeScript;
    state().popup_flags = kHudShown;
    map_get_script_ctx()->pc = 30;
    pads.frame(kA);
    map_mode_update();
    EXPECT_EQ(map_get_script_ctx()->pc, 30) << "the script has not allowed it yet";
    save_set_flags(kSavePopupClosable);
    pads.frame(0);
    pads.frame(kA);
    state().hud_counter = 1;
    map_mode_update();
    EXPECT_EQ(map_get_script_ctx()->pc, 30) << "a window still moves: the input guard holds";
    state().hud_counter = 0;
    map_mode_update();
    EXPECT_EQ(map_get_script_ctx()->pc, 31);
    EXPECT_NE(state().popup_flags & (1u << 15), 0u);
    EXPECT_EQ(save_get_flags() & kSavePopupClosable, 0u);
}

TEST_F(MapModes, TheEndOfAMissionFirstCompletesTheCountUp) {
    state().mode = kMapModeEnding;
    save_set_flags(kSavePopupClosable);
    state().popup_count = 20;
    pads.frame(kA);
    map_mode_update();
    EXPECT_EQ(state().popup_count, 80);
    EXPECT_EQ(state().flags & kMapMissionOver, 0u);
    state().popup_count = 81;
    map_mode_update();
    EXPECT_NE(state().flags & kMapMissionOver, 0u);
}

TEST_F(MapModes, APlayerUnitUnderThePointerTakesAMoveOrder) {
    MapUnit& u = unit(0, 2, Vec{0, 0, 0}, 10);
    u.flags |= kUnitMoving;
    state().hover_count = 2;
    state().hover_kind = 0;
    state().hover_index = 2;
    pads.frame(kA);
    map_mode_update();
    EXPECT_EQ(state().phase, 0u) << "two things under the pointer: nothing";
    state().hover_count = 1;
    map_mode_update();
    EXPECT_EQ(state().phase, 1u);
    EXPECT_EQ(u.flags & kUnitMoving, 0u) << "a moving unit stops when picked";
    state().dest = Vec{300, 0, -40};
    pads.frame(0);
    pads.frame(kA);
    map_mode_update();
    EXPECT_EQ(state().phase, 0u);
    EXPECT_NE(u.flags & kUnitMoving, 0u);
    EXPECT_FLOAT_EQ(u.target.x, 300.0f);
    EXPECT_EQ(u.target_kind, kMapNone);
    // B in the order phase cancels.
    state().phase = 1;
    pads.frame(0);
    pads.frame(kB);
    map_mode_update();
    EXPECT_EQ(state().phase, 0u);
}

TEST_F(MapModes, TheButtonSequencePays573) {
    const uint16_t up = 0x8, down = 0x4, left = 0x1, right = 0x2;
    const uint16_t presses[10] = {up, up, down, down, left, right, left, right, kB, kA};
    state().gold = 1000;
    state().hover_count = 0;
    for (uint16_t p : presses) {
        pads.frame(p);
        map_mode_update();
        pads.frame(0);
        map_mode_update();
    }
    EXPECT_EQ(state().gold, 1573);
    EXPECT_EQ(state().code_state, 0);
}

}  // namespace
