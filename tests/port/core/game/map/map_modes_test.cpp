// The map's input modes: the script's popup, the end of a mission, move orders
// from the free cursor, the button sequence and the input guard.
#include <gtest/gtest.h>

#include "port/core/src/game/map/map_modes.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/game_rules.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB;

// Drives map_mode_update one step at a time: a test puts the mode, phase and hover fields into the
// shared map state, gives the pad a frame and reads back what the update changed. A button acts as
// a press only when the pad frame before it had the button up, so repeated presses need a frame(0)
// between them. The press then stays pending until the next pad frame, so several updates may see
// the same one. X is the exception, read as held.
class MapModes : public MapField {
public:
    test_support::GamePadFrames pads;
};

// Closing the popup takes three things at once: kSavePopupClosable set, hud_counter at 0 and a new
// press of A. The script's pc moves from 30 to 31 only when all three hold.
TEST_F(MapModes, APressClosesTheScriptsPopupOnlyOnceItMay) {
    state().mode = kMapModeScript;
    state().popup_flags = kHudShown;
    map_get_script_ctx()->pc = 30;
    pads.frame(kA);
    map_mode_update();
    EXPECT_EQ(map_get_script_ctx()->pc, 30) << "the script has not allowed it yet";
    save_set_flags(kSavePopupClosable);
    // The released frame makes the next A a new press; without it A would merely be held from the
    // first attempt.
    pads.frame(0);
    pads.frame(kA);
    state().hud_counter = 1;
    map_mode_update();
    EXPECT_EQ(map_get_script_ctx()->pc, 30) << "a window still moves: the input guard holds";
    state().hud_counter = 0;
    // No new pad frame is given here: the press that the guard held back still counts once
    // hud_counter is 0.
    map_mode_update();
    EXPECT_EQ(map_get_script_ctx()->pc, 31);
    EXPECT_NE(state().popup_flags & (1u << 15), 0u);
    // Closing uses up the permission, so a later press closes nothing until the flag is set again.
    EXPECT_EQ(save_get_flags() & kSavePopupClosable, 0u);
}

// One press of A serves both updates. With the count at 20 it only jumps to 80 and the mission
// goes on; with the count past 80, here 81, it sets kMapMissionOver.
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

// Walks one order through its two phases: the first A picks the unit and moves phase 0 to 1, the
// second gives it the destination and returns to phase 0.
TEST_F(MapModes, APlayerUnitUnderThePointerTakesAMoveOrder) {
    MapUnit& u = unit(0, 2, Vec{0, 0, 0}, 10);
    u.flags |= kUnitMoving;
    state().hover_count = 2;
    // Kind 0 and index 2 name the unit placed above with unit(0, 2, ...). The hover fields are set
    // by hand because the hover update does not run in this test.
    state().hover_kind = 0;
    state().hover_index = 2;
    pads.frame(kA);
    map_mode_update();
    EXPECT_EQ(state().phase, 0u) << "two things under the pointer: nothing";
    state().hover_count = 1;
    map_mode_update();
    EXPECT_EQ(state().phase, 1u);
    EXPECT_EQ(u.flags & kUnitMoving, 0u) << "a moving unit stops when picked";
    // The destination is also written directly; the second A copies it into the unit's target and
    // sets the unit moving again.
    state().dest = Vec{300, 0, -40};
    pads.frame(0);
    pads.frame(kA);
    map_mode_update();
    EXPECT_EQ(state().phase, 0u);
    EXPECT_NE(u.flags & kUnitMoving, 0u);
    EXPECT_FLOAT_EQ(u.target.x, 300.0f);
    // The hover fields still name a unit at this point, yet the order is for a bare place on the
    // ground.
    EXPECT_EQ(u.target_kind, kMapNone);
    // B in the order phase cancels.
    state().phase = 1;
    pads.frame(0);
    pads.frame(kB);
    map_mode_update();
    EXPECT_EQ(state().phase, 0u);
}

// Each case ends in one of four ways for the map's pad: copied from the controller, copied without
// the main stick, cleared to zero, or left as it was.
TEST_F(MapModes, TheSticksAndTriggersReachTheMapOnlyWhereThePlayerSteers) {
    using test_support::pad_buttons::kZ;
    // The old values are neither zero nor equal to the controller's, so a pad left alone can't be
    // mistaken for a cleared or a copied one.
    const MapPad before{5, 5, 5, 5, 5, 5};
    const MapPad copied{60, -50, 40, -30, 20, 10};
    // The main stick keeps its old 5, 5 while the C-stick and the triggers take the new values.
    const MapPad analog_only{5, 5, 40, -30, 20, 10};
    const MapPad cleared{};
    struct Case {
        const char* name;
        uint32_t mode, phase;
        uint16_t press;
        MapPad want;
        uint32_t mode_after;
    };
    // The last three rows start in states that would copy the sticks, as the rows with the same
    // mode and phase and no press show. The press leaves that state, and the pad is cleared in the
    // same update.
    const Case cases[] = {
        {"the free cursor", kMapModeIdle, 0, 0, copied, kMapModeIdle},
        {"a move order", kMapModeIdle, 1, 0, copied, kMapModeIdle},
        {"the unit window keeps what it had", kMapModeIdle, 10, 0, before, kMapModeIdle},
        {"the unit list keeps what it had", kMapModeList, 0, 0, before, kMapModeList},
        {"the base menu keeps what it had", kMapModeBase, 0, 0, before, kMapModeBase},
        {"a sortie's target", kMapModeBase, 11, 0, copied, kMapModeBase},
        {"the debug map turns the camera, its pointer follows", kMapModeDebug, 0, 0, analog_only, kMapModeDebug},
        {"an event holds them at rest", kMapModeScript, 0, 0, cleared, kMapModeScript},
        {"a battle's run-up holds them at rest", kMapModeEngage, 0, 0, cleared, kMapModeEngage},
        {"the mission's end keeps what it had", kMapModeEnding, 0, 0, before, kMapModeEnding},
        {"Z opens the unit list with them at rest", kMapModeIdle, 0, kZ, cleared, kMapModeList},
        {"B leaves the sortie's target with them at rest", kMapModeBase, 11, kB, cleared, kMapModeBase},
        {"A orders the sortie with them at rest", kMapModeBase, 11, kA, cleared, kMapModeBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up again for each case, since the one before may have changed the
        // mode, phase or pad.
        SetUp();
        state().mode = c.mode;
        state().phase = c.phase;
        map_get_pointer().pad = before;
        PadStatus held{};
        held.stick_x = copied.stick_x;
        held.stick_y = copied.stick_y;
        held.cstick_x = copied.substick_x;
        held.cstick_y = copied.substick_y;
        held.trigger_l = copied.trigger_l;
        held.trigger_r = copied.trigger_r;
        // The sticks are held for a frame before the button joins them, so the button arrives as a
        // new press while the sticks stay steady.
        pads.frame(held);
        held.buttons = c.press;
        pads.frame(held);
        map_mode_update();
        const MapPad& got = map_get_pointer().pad;
        EXPECT_EQ(state().mode, c.mode_after);
        EXPECT_EQ(got.stick_x, c.want.stick_x);
        EXPECT_EQ(got.stick_y, c.want.stick_y);
        EXPECT_EQ(got.substick_x, c.want.substick_x);
        EXPECT_EQ(got.substick_y, c.want.substick_y);
        EXPECT_EQ(got.trigger_l, c.want.trigger_l);
        EXPECT_EQ(got.trigger_r, c.want.trigger_r);
    }
}

// Ten presses in the right order add 573 to the gold: 1000 becomes 1573.
TEST_F(MapModes, TheButtonSequencePays573) {
    const uint16_t up = 0x8, down = 0x4, left = 0x1, right = 0x2;
    const uint16_t presses[10] = {up, up, down, down, left, right, left, right, kB, kA};
    state().gold = 1000;
    // With nothing under the pointer, the closing B and A can't pick a unit or a base and change
    // the mode halfway.
    state().hover_count = 0;
    for (uint16_t p : presses) {
        pads.frame(p);
        map_mode_update();
        // The release between presses is what makes the doubled up and down count as two presses
        // each.
        pads.frame(0);
        map_mode_update();
    }
    EXPECT_EQ(state().gold, 1573);
    // The progress is back at 0 after the payment, so another payment would need the whole
    // sequence again.
    EXPECT_EQ(state().code_state, 0);
}

}  // namespace

namespace {

// Holding X on the free cursor swings the pointer circle from 4 up to 60 by 4 a
// frame and back down; it leaves the order phase alone, and A still acts in a
// frame that holds X.
TEST_F(MapModes, HoldingXSwingsThePointerCircleBetween4And60) {
    using test_support::pad_buttons::kX;
    // Sets the radius to 4, which the steps below count from.
    map_pointer_init();
    MapPointer& p = map_get_pointer();
    ASSERT_FLOAT_EQ(p.ptr_radius, 4.0f);
    struct Step {
        int32_t frames;
        float radius;
        bool shrinking;
    };
    // Each row carries on from the one before: 4 + 4 = 8, then 8 + 13 * 4 = 60. The next step
    // would give 64, so a frame is spent at 60 turning round; the same happens at 4 on the way
    // down.
    const Step steps[] = {
        {1, 8.0f, false},    // grows from the smallest circle
        {13, 60.0f, false},  // reaches 60 exactly
        {1, 60.0f, true},    // past 60: held at 60, now shrinking
        {1, 56.0f, true},
        {13, 4.0f, true},    // down to 4 exactly
        {1, 4.0f, false},    // below 4: held at 4, growing again
        {1, 8.0f, false},
    };
    for (const Step& s : steps) {
        for (int32_t f = 0; f < s.frames; ++f) {
            // X stays down through all the frames with no release, so the swing follows the held
            // button, not a new press.
            pads.frame(kX);
            map_mode_update();
        }
        EXPECT_FLOAT_EQ(p.ptr_radius, s.radius);
        EXPECT_EQ((state().pointer_flags & kPointerShrinking) != 0, s.shrinking) << "radius " << s.radius;
    }
    // In the order phase X held does nothing.
    state().phase = 1;
    // The radius was left at 8 by the last step and must still be 8.
    pads.frame(kX);
    map_mode_update();
    EXPECT_FLOAT_EQ(p.ptr_radius, 8.0f);
    // A pressed while X is held still picks the base under the pointer.
    state().phase = 0;
    map_windows_init();
    base(0, Vec{0, 0, 0}, 4, 0);
    state().hover_count = 1, state().hover_kind = kHoverBase, state().hover_index = 0;
    // Lets go of X and A, so that the A below is a new press.
    pads.frame(0);
    pads.frame(kX | test_support::pad_buttons::kA);
    map_mode_update();
    // The swing was growing when it stopped, so this frame adds 4 to 8 as well as opening the
    // window.
    EXPECT_FLOAT_EQ(p.ptr_radius, 12.0f);
    EXPECT_EQ(state().mode, 2u) << "the base window opens in the same frame";
}

}  // namespace

namespace {

// On the debug map A sets a standing player unit walking at the speed of its lead
// monster: the first of its three entries that holds a monster in use.
TEST_F(MapModes, ADebugMapUnitWalksAtItsLeadMonstersSpeed) {
    using test_support::pad_buttons::kA;
    constexpr uint16_t kUnused = 1000, kLead = 7;
    // monster_flags is global and outlives the test, so both entries are kept here and put back at
    // the end. The checks in between are EXPECTs, which don't leave the test on failure, so the
    // restore still runs.
    const uint8_t saved[2] = {monster_flags[kUnused], monster_flags[kLead]};
    monster_flags[kUnused] &= uint8_t(~kMonsterHasRoster);
    monster_flags[kLead] |= kMonsterHasRoster;
    state().mode = kMapModeDebug;
    MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 10);
    u.unit->monster[0].id = kUnused;
    // The two speeds differ so that the result tells which entry was used: 0x30 in entry 1 gives
    // class 3.
    u.unit->monster[0].stats.move_speed = 0x10;
    u.unit->monster[1].id = kLead;
    u.unit->monster[1].stats.move_speed = 0x30;
    state().hover_count = 1, state().hover_kind = kHoverPlayer, state().hover_index = 0;
    pads.frame(kA);
    map_mode_update();
    EXPECT_NE(u.flags & kUnitMoving, 0u);
    EXPECT_EQ(u.speed_class, 3) << "entry 1 leads: entry 0 holds no monster in use";
    // The walk's target is checked only by its range, from -1280 up to but not including 1280.
    EXPECT_GE(u.target.x, -1280.0f);
    EXPECT_LT(u.target.x, 1280.0f);
    monster_flags[kUnused] = saved[0];
    monster_flags[kLead] = saved[1];
}

}  // namespace
