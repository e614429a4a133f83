// The map's HUD frame: the clock, the popups, the windows' motions and the input
// guard that each motion holds until it arrives.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/map/map_guide.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_modes.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB, test_support::pad_buttons::kY,
    test_support::pad_buttons::kZ, test_support::pad_buttons::kUp;

// Fixture for the tests below. Some go through press(), which runs input and drawing together;
// others call map_draw_hud() or the guide functions directly after writing the state by hand, so
// that no button handling comes between the setup and the result.
class MapHud : public MapField {
public:
    // The field of the base fixture is prepared first, and the HUD is then set up on top of it.
    void SetUp() override {
        MapField::SetUp();
        map_hud_setup();
    }
    // Presses the buttons for one frame, releases them, and runs the HUD until
    // the motions have arrived; the frames that took.
    int32_t press(uint16_t buttons) {
        // The buttons are down for a single map_mode_update(). The empty pad frame goes in before
        // settle(), so the updates run while waiting do not see the press again and start a second
        // motion.
        pads.frame(buttons);
        map_mode_update();
        map_draw_hud();
        pads.frame(0);
        return settle();
    }
    // Returns 0 when the press started no motion. A return of kSettleLimit means the wait was cut
    // off, which is why callers compare with less-than.
    int32_t settle() {
        int32_t frames = 0;
        // Without the frame cap, a motion that kept its hold on the counter would hang the test
        // instead of failing it.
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
    // Day, hour, minute, second. Starting two seconds before midnight makes one tick carry through
    // all four fields, and the minute that turns also takes one off the time limit, 2 to 1.
    state().clock[0] = 0, state().clock[1] = 23, state().clock[2] = 59, state().clock[3] = 58;
    state().time_limit = 2;
    map_draw_hud();
    EXPECT_EQ(state().clock[0], 1) << "23:59:58 + 2 s is the next day";
    EXPECT_EQ(state().clock[1], 0);
    EXPECT_EQ(state().clock[2], 0);
    EXPECT_EQ(state().time_limit, 1u);
    // The seconds stand at 0 here, so 30 ticks of 2 s end exactly on the next minute: minute 1,
    // second 0, and the limit falls from 1 to 0.
    for (int32_t i = 0; i < 30; ++i) map_draw_hud();
    EXPECT_EQ(state().clock[2], 1) << "30 ticks make a game minute";
    EXPECT_EQ(state().time_limit, 0u) << "the limit stops at 0";
    // The clock goes on from the loop above. One running tick would leave the seconds at 2, so the
    // check on clock[3] is the one that notices a clock that moved; the minute could not change
    // this soon.
    for (uint32_t mode : {kMapModeScript, kMapModeEnding, kMapModeEngage, kMapModeDebug}) {
        state().mode = mode;
        map_draw_hud();
        EXPECT_EQ(state().clock[2], 1) << "mode " << mode;
        EXPECT_EQ(state().clock[3], 0) << "mode " << mode;
    }
    // Back to the mode in which the clock ran, so that the pause flag alone can be what holds it.
    state().mode = kMapModeIdle;
    state().flags |= kMapPaused;
    map_draw_hud();
    EXPECT_EQ(state().clock[3], 0) << "paused";
}

TEST_F(MapHud, ClosingTheNoticeUnpausesTheMap) {
    state().flags |= kMapPaused;
    // Bit 14 asks for the opening and is dropped once the fade has arrived, leaving just the shown
    // bit.
    state().notice_flags = kHudShown | (1u << 14);
    for (int32_t i = 0; i < 10; ++i) map_draw_hud();
    EXPECT_EQ(map_hud_fades().notice_alpha, 128);
    EXPECT_EQ(state().notice_flags, kHudShown) << "opened";
    // Bit 15 asks for the closing. The shown bit stays set while the notice fades out; at the end
    // all the flags are cleared and the pause is lifted with them.
    state().notice_flags |= 1u << 15;
    for (int32_t i = 0; i < 10; ++i) map_draw_hud();
    EXPECT_EQ(state().notice_flags, 0u);
    EXPECT_EQ(state().flags & kMapPaused, 0u);
}

// Five moving steps, then the arrival, also for distances whose fifths the floats
// do not add up exactly: a monster tile (87) or a card row (28) away.
TEST_F(MapHud, ACursorBoxMoveTakesFiveSteps) {
    struct Case {
        int32_t x, y, w, h;
        int32_t to_x, to_y, to_w, to_h;
    } cases[] = {
        {100, 100, 60, 44, 150, 50, 120, 24},  {28, 350, 76, 76, 115, 350, 76, 76},  {202, 350, 76, 76, 115, 350, 76, 76},
        {24, 258, 264, 24, 24, 286, 264, 24}, {24, 314, 264, 24, 24, 258, 264, 24}, {31, 98, 60, 44, 95, 146, 60, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") to (" << c.to_x << ", " << c.to_y << ")");
        HudBox box{};
        hud_box_init(&box, c.x, c.y, c.w, c.h);
        // Targets are in screen pixels from the top left corner, while pos counts from the centre
        // of a 640 by 480 screen. A target of (150, 50) therefore arrives as pos (-170, -190);
        // sizes are not shifted.
        box.target[0] = c.to_x, box.target[1] = c.to_y, box.target[2] = c.to_w, box.target[3] = c.to_h;
        // Starts at 1 because the call that returns false ends the loop without being counted:
        // five true results and the final false make 6. The bound of 20 ends a box that does not
        // arrive.
        int32_t calls = 1;
        while (hud_rect_anim_step(&box) && calls < 20) ++calls;
        EXPECT_EQ(calls, 6) << "five moving steps, then the arrival";
        EXPECT_FLOAT_EQ(box.pos[0], float(c.to_x) - 320.0f);
        EXPECT_FLOAT_EQ(box.pos[1], float(c.to_y) - 240.0f);
        EXPECT_FLOAT_EQ(box.size[0], float(c.to_w));
        EXPECT_FLOAT_EQ(box.size[1], float(c.to_h));
    }
}

// Every window that opens and closes gives the guard back.
TEST_F(MapHud, EveryWindowMotionReleasesTheGuard) {
    // The first argument is the side, 0 for the player's own and 1 for the enemy, and the second
    // is the index within it.
    unit(0, 0, Vec{0, 0, 0}, 10);
    unit(0, 1, Vec{50, 0, 0}, 10);
    unit(1, 0, Vec{300, 0, 0}, 10);
    base(0, Vec{-300, 0, 0}, 4, 0);
    // The steps form one chain, each starting in the mode and phase the previous one left, so they
    // cannot be reordered or dropped singly. B, for instance, returns from phase 10 the first time
    // and from phase 2 the second.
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
        // Staying below the limit shows that the guard came back by itself and that the wait was
        // not cut off.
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

    // The hover is written by hand instead of steering the cursor onto the unit. Kind 1 with index
    // 0 is the enemy placed at x 300. The list must be closed by now, since A in mode 1 picks a
    // row instead.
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
    // Puts the selection straight onto a side whose row count is 0, so that moving up has no row
    // to land on.
    map_unit_list().sel_side = 1;  // no enemy units
    map_draw_hud();
    press(kUp);
    EXPECT_EQ(map_unit_list().sel_unit, 0);
    // With a row under the cursor, A would go on to phase 2, as in the window motion test.
    press(kA);
    EXPECT_EQ(state().phase, 0u) << "nothing to order from an empty side";
    EXPECT_EQ(state().hud_counter, 0);
}

TEST_F(MapHud, AClosingMiniMapShrinksFromLargeToSmall) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    press(kZ);
    EXPECT_FLOAT_EQ(map_minimap().w, 270.0f);
    // The status window sits below the mini-map, from 302 to 302 + 162 = 464. Expanded it runs
    // from 16 to 16 + 448 = 464, so the bottom edge stays put and the top moves into the room the
    // mini-map gave up.
    EXPECT_EQ(map_status_window().y, 302);
    press(kY);
    EXPECT_EQ(map_status_window().y, 16);
    EXPECT_EQ(map_status_window().h, 448);
    EXPECT_EQ(map_minimap().flags & kWinShown, 0u);
    press(kB);
    EXPECT_EQ(map_status_window().h, 162);
    EXPECT_NE(map_minimap().flags & kWinShown, 0u);
}

// Y slid the mini-map off the screen; leaving the list to the left must bring it
// back where it started, not show it off screen.
TEST_F(MapHud, LeavingTheExpandedListToTheLeftBringsTheMiniMapBackOnScreen) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    press(kZ);
    press(kY);
    // These two are preconditions, hence ASSERT: the last Z must start with the mini-map hidden
    // and the status window not yet leaving to the left, or the test would take another path.
    ASSERT_EQ(map_minimap().flags & kWinShown, 0u);
    ASSERT_EQ(map_status_window().flags & kStatusLeaveLeft, 0u);
    press(kZ);
    EXPECT_EQ(map_status_window().flags & kWinShown, 0u) << "the window left";
    const Minimap& mini = map_minimap();
    EXPECT_NE(mini.flags & kWinShown, 0u);
    EXPECT_EQ(mini.y, 16) << "at its starting place";
    EXPECT_EQ(mini.x, 16);
    // The float position is kept beside the integer x and y, so it is checked too: resetting one
    // without the other would leave the mini-map in the wrong place.
    EXPECT_FLOAT_EQ(mini.fx, -219.0f);
}

// The guide's entries by mode and phase: (row, icon, message) of the list in front.
TEST_F(MapHud, TheButtonGuideShowsWhatTheButtonsDo) {
    unit(0, 0, Vec{0, 0, 0}, 10);
    base(0, Vec{-300, 0, 0}, 4, 0);
    base(1, Vec{300, 0, 0}, 4, 1);
    map_base_get(1)->kind = 5;
    struct Entry {
        int32_t row, icon;
        uint16_t message;
    };
    // Hover kind 0 is an own unit and kind 2 a base. With a hover count of 2 the target is
    // ambiguous, and the guide falls back to the entry shown over empty ground.
    struct Case {
        uint32_t mode, phase;
        uint8_t hover_count, hover_kind, hover_index;
        std::vector<Entry> entries;
    } cases[] = {
        {0, 0, 0, 0, 0, {{4, 4, 108}}},
        {0, 0, 1, 2, 0, {{2, 0, 119}, {4, 4, 108}}},
        {0, 0, 1, 2, 1, {{2, 3, 120}, {4, 4, 108}}},
        {0, 0, 1, 0, 0, {{1, 0, 112}, {2, 3, 124}, {4, 4, 108}}},
        {0, 0, 2, 0, 0, {{4, 4, 108}}},
        {0, 13, 0, 0, 0, {{1, 0, 123}, {3, 1, 116}}},
        {1, 0, 0, 0, 0, {{1, 0, 112}, {2, 3, 128}, {3, 6, 132}, {4, 4, 107}}},
        {1, 7, 0, 0, 0, {{4, 4, 107}}},
        {2, 41, 0, 0, 0, {{2, 0, 114}, {4, 1, 116}}},
        {2, 59, 0, 0, 0, {{2, 0, 113}}},
        {3, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        state().mode = c.mode, state().phase = c.phase;
        state().hover_count = c.hover_count, state().hover_kind = c.hover_kind, state().hover_index = c.hover_index;
        map_guide_rebuild();
        // Looked up again after every rebuild, because the list in front can change from one to
        // the other.
        const HudNoticeList& list = map_guide().list[map_guide().shown];
        int32_t found = 0;
        for (int32_t row = 0; row < kHudNoticeEntries; ++row) {
            // Message 0 marks an empty row.
            if (list.messages[row] == 0) continue;
            ++found;
            bool listed = false;
            for (const Entry& e : c.entries)
                listed |= e.row == row && e.icon == list.icons[row] && e.message == list.messages[row];
            EXPECT_TRUE(listed) << "mode " << c.mode << " phase " << c.phase << " row " << row << " message "
                                << list.messages[row];
        }
        // The loop above rejects entries that were not expected; the count catches expected ones
        // that are missing. The two together require an exact match, and an empty case such as
        // mode 3 requires an empty list.
        EXPECT_EQ(found, int32_t(c.entries.size())) << "mode " << c.mode << " phase " << c.phase;
    }
    // The same state as the first case, which fills row 4 with message 108, so the pause alone
    // must empty it.
    state().mode = 0, state().phase = 0, state().flags |= kMapPaused;
    map_guide_rebuild();
    EXPECT_EQ(map_guide().list[map_guide().shown].messages[4], 0) << "nothing while paused";
}

TEST_F(MapHud, AGuideEntryInBothListsStaysSteady) {
    state().mode = 0, state().phase = 1;
    map_guide_rebuild();
    // Lets the first list finish fading in, so that the next rebuild starts from a steady list.
    for (int32_t i = 0; i < 10; ++i) map_guide_draw();
    state().phase = 10;  // (3, 1, 116) stays, row 1 goes, row 2 comes
    map_guide_rebuild();
    const uint32_t front = map_guide().flags[map_guide().shown];
    // Bit 20 + row marks a row that is the same in both lists. Row 3 carries it; row 2 is new in
    // the front list and has to fade in.
    EXPECT_NE(front & (1u << (20 + 3)), 0u);
    EXPECT_EQ(front & (1u << (20 + 2)), 0u);
    for (int32_t i = 0; i < 10; ++i) map_guide_draw();
    // The mask covers bits 20 to 25, the marks of rows 0 to 5.
    EXPECT_EQ(map_guide().flags[map_guide().shown] & (0x3Fu << 20), 0u) << "cleared once the fade arrives";
    EXPECT_EQ(map_guide().flags[map_guide().shown ^ 1] & 1u, 0u) << "the old list is hidden";
}

TEST_F(MapHud, TheTimeLimitGaugeShortensAndTurnsRed) {
    // The full gauge spans 74 to 236, which is 162 wide. At half the time the right edge is 74 +
    // 81 = 155, and red and green meet at 80, midway between 32 and 128.
    struct Case {
        uint32_t left, start;
        float right;
        uint8_t red, green;
    } cases[] = {{1000, 1000, 236.0f, 32, 128}, {500, 1000, 155.0f, 80, 80}, {0, 1000, 74.0f, 128, 32}};
    state().mode = kMapModeScript;  // the clock stands still
    for (const Case& c : cases) {
        state().time_limit = c.left, state().time_limit_start = c.start;
        map_draw_hud();
        const HudQuad& q = map_clock_gauge();
        // Corners 1 and 2 form the right edge and move together; corner 0 on the left stays at 74.
        EXPECT_FLOAT_EQ(q.corners[1].x, c.right) << c.left;
        EXPECT_FLOAT_EQ(q.corners[2].x, c.right) << c.left;
        EXPECT_EQ(q.colors[1][0], c.red) << c.left;
        EXPECT_EQ(q.colors[1][1], c.green) << c.left;
        EXPECT_FLOAT_EQ(q.corners[0].x, 74.0f);
    }
}

// Which way the HUD's fades move in each mode and phase: the three bottom hints
// (16 a frame, held while paused), the mini-map (32) and the clock (8). +1 up,
// -1 down, 0 held.
TEST_F(MapHud, TheHintsMiniMapAndClockFadeByModeAndPhase) {
    base(0, Vec{-300, 0, 0}, 4, 0);
    base(1, Vec{300, 0, 0}, 4, 1);
    // A clock that fades in need not be running: the ending shows it, though its time is held
    // there. The two base cases differ just in the base's side, and the third hint comes up for
    // the own base alone.
    struct Case {
        const char* name;
        uint32_t mode, phase;
        uint8_t base;  // the base window's base in mode 2
        bool paused;
        int hints[3], minimap, clock;
    } cases[] = {
        {"free cursor", 0, 0, 0, false, {1, 1, -1}, 1, 1},
        {"unit window opening", 0, 10, 0, false, {-1, -1, -1}, -1, 1},
        {"unit window", 0, 11, 0, false, {-1, -1, 1}, -1, 1},
        {"unit list", 1, 0, 0, false, {-1, -1, 1}, 1, 1},
        {"sortie target", 2, 11, 0, false, {1, 1, -1}, 1, 1},
        {"own base", 2, 0, 0, false, {-1, -1, 1}, -1, 1},
        {"enemy base", 2, 0, 1, false, {-1, -1, -1}, -1, 1},
        {"script", 3, 0, 0, false, {-1, -1, -1}, -1, -1},
        {"ending", 4, 0, 0, false, {-1, -1, -1}, -1, 1},
        {"mode 5", 5, 0, 0, false, {0, 0, 0}, 1, 1},
        {"engagement", 9, 0, 0, false, {-1, -1, -1}, -1, -1},
        {"debug map", 999, 0, 0, false, {-1, -1, -1}, 1, 1},
        {"paused", 0, 0, 0, true, {0, 0, 0}, 1, 1},
    };
    const auto sign = [](int32_t d) { return d > 0 ? 1 : d < 0 ? -1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().mode = c.mode, state().phase = c.phase;
        // State carries over between cases, so the pause is cleared as well as set; otherwise a
        // case placed after the paused one would be held too.
        if (c.paused) state().flags |= kMapPaused;
        else state().flags &= ~kMapPaused;
        map_base_window().base = c.base;
        MapHudFades& f = map_hud_fades();
        // 64 leaves room for the largest step, 32, in both directions, so that no change is cut
        // short at 0 or at the full 128.
        for (uint8_t& a : f.hint_alpha) a = 64;
        f.clock_alpha = 64;
        Minimap& mini = map_minimap();
        // Overwrites the flags instead of adding to them, so that nothing left by the previous
        // case affects this one.
        mini.flags = kWinShown;
        mini.alpha = 64;
        map_draw_hud();
        // First the size of the step, which must be exactly 16 or 0, then its direction. A hint
        // going from 64 to 72 would pass the second check and fail this one.
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(sign(f.hint_alpha[k] - 64) * 16, f.hint_alpha[k] - 64) << "hint " << k + 1;
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(sign(f.hint_alpha[k] - 64), c.hints[k]) << "hint " << k + 1;
        EXPECT_EQ(mini.alpha - 64, 32 * c.minimap) << "the mini-map";
        EXPECT_EQ(f.clock_alpha - 64, 8 * c.clock) << "the clock";
    }
}

}  // namespace
