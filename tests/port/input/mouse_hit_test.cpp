// Hit testing of the game's screens: the items under the pointer on the battle's
// targets and prompt rows, the hub's plates and options, the map's unit list, the
// pause screen and screens without a layout.
#include "port/src/input/mouse_hit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/map/map_guide.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/game/title/title_state.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/gamedata/textbank.h"
#include "platform/input/router.h"
#include "port/src/input/mouse_play.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

constexpr int32_t kA = 0x0100, kY = 0x0800, kL = 0x0040, kZ = 0x0010, kStart = 0x1000;

// The tests write the game's global state directly (scene, phase, windows) and ask what lies under
// a pointer. That state outlives a test; the fixture resets the settings, the pause, the mouse
// module and the scene, so other changes carry over unless the test undoes them.
class MouseHit : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        input_register_settings();
        mouse_register_settings();
        settings_set_int("mouse.enabled", 1);
        mouse_register_source();
        mouse_reset();
        mouse_hit_reset();
        game_set_paused(0);
        moves_ = 0;
    }
    void TearDown() override {
        game_state().scene_cur = 255;
        mouse_unregister_source();
        platform::input::flush_deferred();
        settings_clear();
    }
    // A pointer at screen point (x, y) of the 4:3 picture; each call is a move.
    MousePointer at(float x, float y, int32_t left_presses = 0, int32_t left_held = 0) {
        // Screen points run right and down from the top left; game coordinates start at the centre
        // with y upwards, so (420, 250) becomes (100, -10). left_presses is a running total: a
        // press is new when the number has grown since the last test, and repeating the number
        // means the button was not pressed again.
        MousePointer p{};
        p.on = p.inside = p.on_picture = 1;
        p.game_x = x - 320.0f;
        p.game_y = 240.0f - y;
        p.scale = 1.0f;
        p.moved = 1;
        p.moves = ++moves_;
        p.left_presses = left_presses;
        p.left_held = left_held;
        return p;
    }
    MouseHitResult test(const MousePointer& p) {
        MouseHitResult r{};
        mouse_hit_test(&p, &r);
        return r;
    }
    int32_t moves_ = 0;
};

TEST_F(MouseHit, BattleTargetsAreTheLastDrawnFramesMarkers) {
    game_state().scene_cur = kSceneBattle;
    battle_state().phase = 20;
    mouse_hit_add_battle_unit(1, 0, -100, 0);  // screen (220, 240)
    mouse_hit_add_battle_unit(1, 1, 100, 0);   // screen (420, 240)
    MouseHitResult r = test(at(420, 250));
    EXPECT_EQ(r.known, 1);
    EXPECT_EQ(r.no_item, 1) << "markers drawn in this frame are tested in the next tick";
    // Starting a frame turns the markers collected so far into the ones tested and begins a new,
    // empty collection. The second call below, with nothing drawn in between, therefore leaves no
    // markers.
    mouse_hit_begin_frame(1);
    // The pointer is 40 units off the second marker in x and in y. The point tested next, (320,
    // 240), is 100 from either marker and hits neither.
    r = test(at(460, 280));
    EXPECT_EQ(r.buttons, kY) << "slot 1 within 56 units";
    EXPECT_EQ(r.no_item, 0);
    r = test(at(320, 240));
    EXPECT_EQ(r.buttons, 0);
    EXPECT_EQ(r.no_item, 1) << "away from every marker a click does nothing";
    mouse_hit_begin_frame(2);
    r = test(at(220, 240));
    EXPECT_EQ(r.buttons, 0) << "the markers lived one tick";
}

TEST_F(MouseHit, PromptRowsNeedOpacityAndTheMostOpaqueWins) {
    game_state().scene_cur = kSceneBattle;
    battle_state().phase = 5;
    // From the fourth argument on come left, top, width and button code, and the last one is the
    // opacity. The Y row is added after the A row over the same area and still loses, so opacity
    // decides and not the order of drawing.
    mouse_hit_add_row(0, 0, 0, 100, 100, 200, 5, 0, 60);   // L, fading in
    mouse_hit_add_row(0, 0, 1, 100, 300, 200, 0, 0, 128);  // A
    mouse_hit_add_row(0, 0, 2, 100, 300, 200, 3, 0, 100);  // Y under the same point, less opaque
    mouse_hit_add_row(0, 0, 3, 100, 200, 200, 8, 0, 128);  // no button
    mouse_hit_begin_frame(1);
    const struct {
        float x, y;
        int32_t buttons, no_item;
    } cases[] = {
        {150, 110, 0, 1},   // too faint: the command menu takes it as no item
        {150, 310, kA, 0},  // the most opaque of two
        {150, 210, 0, 1},   // a code without a button
        {10, 10, 0, 1},
    };
    for (const auto& c : cases) {
        const MouseHitResult r = test(at(c.x, c.y));
        EXPECT_EQ(r.buttons, c.buttons) << c.x << "," << c.y;
        EXPECT_EQ(r.no_item, c.no_item) << c.x << "," << c.y;
        EXPECT_EQ(r.known, 1);
    }
}

TEST_F(MouseHit, PauseIsStartAndScreensWithoutALayoutAreLeftToTheButton) {
    game_state().scene_cur = kSceneTitle;
    MouseHitResult r = test(at(100, 100));
    EXPECT_EQ(r.known, 0);
    EXPECT_EQ(r.buttons, 0);
    // The same point that had no layout on the title now gives START, so the pause takes
    // precedence over the scene.
    game_set_paused(1);
    r = test(at(100, 100));
    EXPECT_EQ(r.buttons, kStart);
    game_set_paused(0);

    game_state().scene_cur = kSceneBattle;
    battle_state().phase = 40;  // an attack plays
    EXPECT_EQ(test(at(100, 100)).known, 0);
    battle_state().phase = 126;
    r = test(at(10, 380));
    EXPECT_EQ(r.buttons, kL) << "the information screen's left arrow";
}

// The battle's information screens: a monster tile (state 125) or a row (state 126)
// under the pointer is selected as the pad would, but not while the cursor box is
// still travelling; a tile takes a click, a row does not.
TEST_F(MouseHit, BattleInformationTilesAndRowsSelectOnceTheCursorBoxRests) {
    game_state().scene_cur = kSceneBattle;
    trace_set_level(kTraceMouse, 1);
    BattleState& b = battle_state();
    const struct {
        uint8_t state;
        // Tiles start at x 29 and repeat every 87 units, so x 208 is 5 units into tile 2. Rows
        // start at y 254 with a step of 28 and are 32 high; row 1 ends at 314, so y 320 lies in
        // row 2 alone.
        float x, y;  // screen point of item 2 (tile or row)
        int32_t no_item;
        const char* trace;
    } cases[] = {
        {125, 29 + 87 * 2 + 5, 350, 0, "battle info monster 2 under the pointer"},
        {126, 30, 254 + 28 * 2 + 10, 1, "battle info row item 2 under the pointer"},  // rows overlap by 4
    };
    for (const auto& c : cases) {
        for (const bool moving : {true, false}) {
            // Both passes start with no boxes and selection 0, so a cursor box left from the pass
            // before cannot make the resting one busy.
            cursor_box_clear_all();
            if (moving) cursor_box_move(0, 0, 0, 10, 10, 100, 100, 10, 10, 0xFFFFFFFF);
            b.phase = c.state;
            b.mon = 0;
            b.info_row = 0;
            MouseHitResult r{};
            // The trace goes to stdout, so the hit test runs inside the capture. Its line is
            // expected exactly when the selection changes; a hover held back by the moving box
            // must not print it.
            const std::string out = test_support::capture_stdout([&] { r = test(at(c.x, c.y)); });
            const int32_t selected = c.state == 125 ? static_cast<int32_t>(b.mon) : b.info_row;
            const std::string what = std::to_string(c.state) + (moving ? " while the box moves" : " at rest");
            EXPECT_EQ(r.known, 1) << what;
            EXPECT_EQ(r.busy, moving ? 1 : 0) << what;
            EXPECT_EQ(r.no_item, c.no_item) << what;
            EXPECT_EQ(selected, moving ? 0 : 2) << what;
            EXPECT_EQ(out.find(c.trace) != std::string::npos, !moving) << what << ": " << out;
        }
    }
    cursor_box_clear_all();
    trace_set_level(kTraceMouse, 0);
}

TEST_F(MouseHit, HubPlatesAndTheOptionsRowsAndSliders) {
    game_state().scene_cur = kSceneHub;
    HubState& h = hub_get_state();
    h.host.state = kHubMenu;
    save_set_flags(kSaveStoryMission);
    EXPECT_EQ(test(at(430, 360)).buttons, kStart);
    EXPECT_EQ(test(at(430, 300)).buttons, kZ);
    EXPECT_EQ(test(at(100, 100)).no_item, 1) << "the map itself does nothing";
    save_set_flags(kSaveStoryMission | kSaveWaiting);
    EXPECT_EQ(test(at(430, 360)).known, 0) << "while the script waits a click is A";

    h.host.state = kHubOptions;
    // The rectangle is left, top, width, height: the panel spans x 100 to 400, so the halves of
    // the swap row meet at x 250. The points at 360 and 150 fall on either side.
    h.options.rect[0] = 100, h.options.rect[1] = 50, h.options.rect[2] = 300, h.options.rect[3] = 320;
    h.options.row = 0;
    MouseHitResult r = test(at(150, 50 + 170));
    EXPECT_EQ(h.options.row, 2) << "hover selects the effects row";
    EXPECT_EQ(r.no_item, 1) << "a row is not A";
    test(at(360, 50 + 280, 1, 1));
    EXPECT_EQ(save_get_option_b(), 1) << "a press on the right half of the swap row";
    // The press total stays at 1 in these two calls, so keeping the button down while moving to
    // the left half changes nothing. The total of 2 below is a new press, and there the option
    // goes to 0.
    test(at(360, 50 + 280, 1, 1));
    test(at(150, 50 + 280, 1, 1));
    EXPECT_EQ(save_get_option_b(), 1) << "only a new press sets it";
    test(at(150, 50 + 280, 2, 1));
    EXPECT_EQ(save_get_option_b(), 0);
}

TEST_F(MouseHit, MapUnitListRowsStopAtTheTabsUnits) {
    game_state().scene_cur = kSceneMap;
    MapState& m = map_get_state();
    m.mode = kMapModeList;
    m.phase = 0;
    m.hud_counter = 0;
    m.unit_count[0] = 2;
    UnitList& list = map_unit_list();
    list.spacing = 48;
    list.sel_side = 0;
    list.sel_unit = 0;
    // Rows are 48 apart from y 80, so y 138 is in row 1 and y 186 would be in row 2. With two
    // units on this side that row does not exist, and the selection stays.
    MouseHitResult r = test(at(310, 80 + 48 + 10));
    EXPECT_EQ(list.sel_unit, 1);
    EXPECT_EQ(r.no_item, 0) << "a row is a press";
    EXPECT_EQ(r.right_buttons, kZ);
    r = test(at(310, 80 + 2 * 48 + 10));
    EXPECT_EQ(list.sel_unit, 1) << "no row past the last unit";
    EXPECT_EQ(r.no_item, 1);
    // The second tab begins at x 378 + 48 = 426. Changing the side puts the unit back to 0, since
    // an index from one side's list need not exist in the other's.
    r = test(at(378 + 48 + 10, 80));
    EXPECT_EQ(list.sel_side, 1);
    EXPECT_EQ(list.sel_unit, 0);
    EXPECT_EQ(r.no_item, 1) << "a tab is never a press";
    list.spacing = 40;
    r = test(at(310, 90));
    EXPECT_EQ(r.busy, 1) << "rows still spreading hold the click";
}

TEST_F(MouseHit, ArmyScreenFormationSlotsAndTheMonsterGrid) {
    game_state().scene_cur = kSceneTeam;
    TeamState& st = team_state();
    st = TeamState{};
    st.mode = kTeamFormation;
    st.readiness = kTeamReady;
    st.slot_cursor = 1;
    // The slot is 80 wide and its right edge is not part of it: x 29 hits, x 109 misses. The miss
    // does not select slot 1 either, so there is a gap between the slots.
    test(at(29, 346));
    EXPECT_EQ(st.slot_cursor, 0) << "slot 0 from its top-left corner";
    MouseHitResult r = test(at(109, 346, 1, 1));
    EXPECT_EQ(r.no_item, 1) << "just past its right edge";
    EXPECT_EQ(st.slot_cursor, 0);
    r = test(at(240, 380, 2, 1));
    EXPECT_EQ(r.no_item, 0) << "over slot 2 a click is A";
    EXPECT_EQ(st.slot_cursor, 2);
    st.readiness = 64;
    EXPECT_EQ(test(at(240, 380)).busy, 1) << "while the page slides in a click waits";

    st.readiness = kTeamReady;
    st.mode = kTeamMonsterList;
    st.list_count = 30;  // ten rows: the first row runs 0..6
    st.list_top = 5;
    // The injected wheel is deferred input and must be flushed before the hit test can see it.
    // From row 5 two notches would lead to 7, but the top row stops at 6.
    mouse_inject_wheel(-2.0f);
    platform::input::flush_deferred();
    MousePointer p = at(200, 200);
    // Marks the pointer as resting, so the change of list_top is the wheel's work and not the
    // hover's.
    p.moved = 0;
    p.moves = moves_;
    r = test(p);
    EXPECT_EQ(st.list_top, 6) << "a wheel turned toward the user scrolls on, and stops at the last row";
    // The bar's length stands for the top rows 0 to 6, so its middle gives 3. The bar uses up the
    // press, which is why no item is reported.
    r = test(at(156, 446, 3, 1));
    EXPECT_EQ(r.no_item, 1) << "a press on the scroll bar is not A";
    EXPECT_EQ(st.list_top, 3) << "the middle of the bar";
    r = test(at(156, 160, 4, 0));
    EXPECT_EQ(r.no_item, 0);
    EXPECT_EQ(st.list_col, 1);
    EXPECT_EQ(st.list_row, 0);
}

TEST_F(MouseHit, MapBaseMenuCommandsAndGarrison) {
    game_state().scene_cur = kSceneMap;
    MapState& m = map_get_state();
    BaseWindow& w = map_base_window();
    MapBase& base = *map_base_get(0);
    base.kind = 0;
    base.garrison_count = 3;
    w = BaseWindow{};
    w.base = 0;
    w.cmd_x = 304, w.cmd_y = 100;
    m.mode = kMapModeBase;
    m.phase = 0;
    m.hud_counter = 0;
    // A hover that changes the command writes w.kind, raises hud_counter and sets the cursor box
    // moving. The next hover, with the counter still up, selects nothing; the test then clears the
    // counter by hand wherever a hover has to count.
    MouseHitResult r = test(at(372, 206));
    EXPECT_EQ(w.kind, 3) << "the pointer over command 3 selects it";
    EXPECT_EQ(m.hud_counter, 1) << "and raises the input guard";
    EXPECT_NE(w.cursor_flags & kBoxMoving, 0u) << "and starts the cursor's move";
    EXPECT_EQ(r.no_item, 0);
    r = test(at(372, 150, 1, 1));
    EXPECT_EQ(r.busy, 1) << "while the cursor travels a click waits";
    EXPECT_EQ(w.kind, 3);
    m.hud_counter = 0;
    test(at(372, 150));
    EXPECT_EQ(w.kind, 1);
    m.hud_counter = 0;
    EXPECT_EQ(test(at(100, 400, 2, 1)).no_item, 1) << "a click on no command does nothing";

    m.phase = 10;
    w.x = w.y = 16;
    m.hud_counter = 0;
    // In the garrison grid slots 1 and 2 are 64 apart, and the point tested next, 48 lower,
    // belongs to the row below. With a garrison of 3 the slots end at 2, so that point leaves the
    // selection alone.
    test(at(115, 124));
    EXPECT_EQ(w.slot, 1);
    m.hud_counter = 0;
    test(at(179, 172));
    EXPECT_EQ(w.slot, 1) << "a unit the garrison does not have";
    m.hud_counter = 0;
    test(at(179, 124));
    EXPECT_EQ(w.slot, 2);
    m.hud_counter = 0;
    m.mode = kMapModeIdle;
}

TEST_F(MouseHit, CardDialogAnswersFollowTheMessagesSize) {
    constexpr int32_t kShort = 5000, kLong = 5001;
    uint16_t codes[35] = {};
    // Five breaks make six lines, and 6 × 24 is the height of 144. The short message takes the
    // first three codes of the same array: one line, 72 wide.
    std::fill(codes, codes + 30, uint16_t{5});  // 30 glyphs of 24 units, then five line breaks (glyph 0)
    ASSERT_EQ(textbank_set(kLong, nullptr, codes, 35, 0), 1);
    ASSERT_EQ(textbank_set(kShort, nullptr, codes, 3, 0), 1);
    CardWork& w = save_get_card_work();
    const int32_t kept_message = w.message, kept_choice = w.choice;
    game_state().scene_cur = kSceneHub;
    hub_get_state().host.state = kHubMenu;
    w.message = kShort;
    // The choice is 1 for the left answer and -1 for the right; 0 means that no question is open.
    // Starting on the left makes the hover over the right answer visible as a change.
    w.choice = 1;
    MouseHitResult r = test(at(400, 260));
    EXPECT_EQ(w.choice, -1) << "the right answer under the pointer";
    EXPECT_EQ(r.known, 1);
    EXPECT_EQ(r.no_item, 0) << "a click on an answer is A";
    EXPECT_EQ(test(at(100, 280)).no_item, 0);
    EXPECT_EQ(w.choice, 1);
    r = test(at(330, 260, 1, 1));
    EXPECT_EQ(r.no_item, 1) << "between the answers a click presses nothing";
    EXPECT_EQ(r.has_buttons, 0) << "nor the hub's plate under it";

    // 720 units wide and 144 high: the answers move 108 out and 24 down.
    w.message = kLong;
    // The left answer has moved out far enough to cover x 20, but y 260 is now above it; the same
    // x at y 300 hits.
    EXPECT_EQ(test(at(20, 260)).no_item, 1) << "above the lowered answers";
    test(at(600, 300));
    EXPECT_EQ(w.choice, -1);
    test(at(20, 300));
    EXPECT_EQ(w.choice, 1);

    // The message stays set, so it is the choice of 0 that ends the dialog. The title then has no
    // layout to offer, and the result is unknown.
    w.choice = 0;
    game_state().scene_cur = kSceneTitle;
    EXPECT_EQ(test(at(100, 280)).known, 0) << "without a question there is no dialog";
    w.message = kept_message, w.choice = kept_choice;
}

TEST_F(MouseHit, UnitInfoTilesSelectThePhasesOwnTile) {
    game_state().scene_cur = kSceneMap;
    MapState& m = map_get_state();
    UnitInfo& info = map_unit_info();
    info = UnitInfo{};
    m.mode = kMapModeIdle;
    m.hud_counter = 0;
    // The phase decides which field a hover writes: in phase 11 the tile index goes to
    // info.monster, in phase 13 to info.target, and the other field keeps its value. The guard is
    // cleared in between so that it cannot hold back the second hover.
    m.phase = 11;
    test(at(130, 370));  // tile 1 of the window at (0, 0)
    EXPECT_EQ(info.monster, 1);
    EXPECT_EQ(info.target, 0);
    m.phase = 13;
    m.hud_counter = 0;
    test(at(210, 370));
    EXPECT_EQ(info.target, 2) << "choosing an item's target moves the target tile";
    EXPECT_EQ(info.monster, 1);
    m.hud_counter = 0;
}

// The map's button rows are buttons, not items: the pointer over one moves no
// cursor, even over an item drawn under it, and a click presses the row's own
// button. On the open map the A and Y rows are not buttons (a click there is A at
// the pointer); a row still fading in holds the click, unless it is drawn solid.
TEST_F(MouseHit, MapButtonRowsPressTheirOwnButtonAndMoveNoCursor) {
    constexpr int32_t kCodeA = 0, kCodeY = 3, kCodeZ = 4;
    game_state().scene_cur = kSceneMap;
    MapState& m = map_get_state();
    UnitInfo& info = map_unit_info();
    map_guide_init();
    MapGuide& guide = map_guide();
    guide.shown = 0;
    HudNoticeList& panel = guide.list[0];
    panel.x = 100;
    panel.y = 330;  // over the unit window's monster tiles, which start at y 334
    // Rows are 32 high, so these three lie at y 330, 362 and 394, and the points 340, 370 and 400
    // fall on Y, Z and A in turn. A row needs a length other than 0 to be there.
    const int32_t codes[] = {kCodeY, kCodeZ, kCodeA};
    for (int32_t n = 0; n < 3; ++n) panel.icons[n] = codes[n], panel.lengths[n] = 4;
    const struct {
        const char* what;
        uint32_t phase;
        uint8_t opacity;
        uint32_t solid_rows;
        float y;
        int32_t known, buttons, no_item, busy;
    } cases[] = {
        {"the Z row", 11, 128, 0, 370, 1, kZ, 0, 0},
        {"the Y row", 11, 128, 0, 340, 1, kY, 0, 0},
        {"the A row", 11, 128, 0, 400, 1, kA, 0, 0},
        {"a row fading in", 11, 100, 0, 370, 1, 0, 1, 1},
        {"a solid row of a fading panel", 11, 100, 1u << 21, 370, 1, kZ, 0, 0},
        {"the open map's Y row", 0, 128, 0, 340, 0, 0, 0, 0},
        {"the open map's Z row", 0, 128, 0, 370, 1, kZ, 0, 0},
    };
    for (const auto& c : cases) {
        info = UnitInfo{};
        m.mode = kMapModeIdle;
        m.phase = c.phase;
        m.hud_counter = 0;
        panel.color[3] = c.opacity;
        // Bit 0 shows the panel. Bit 21 marks row 1 as solid, which lets it take a click although
        // the panel's opacity is 100.
        guide.flags[0] = 1u | c.solid_rows;
        // At y 370 this x is also over tile 1 of the unit window. info.monster was cleared just
        // above, so it would turn to 1 if the hover got through the row.
        const MouseHitResult r = test(at(130, c.y));
        EXPECT_EQ(r.known, c.known) << c.what;
        EXPECT_EQ(r.buttons, c.buttons) << c.what;
        EXPECT_EQ(r.has_buttons, c.buttons != 0 ? 1 : 0) << c.what;
        EXPECT_EQ(r.no_item, c.no_item) << c.what;
        EXPECT_EQ(r.busy, c.busy) << c.what;
        EXPECT_EQ(info.monster, 0) << c.what << ": the tile under the row was not selected";
    }
    guide.flags[0] = 0;  // hidden, the tile under the pointer is an item again
    m.phase = 11;
    test(at(130, 370));
    EXPECT_EQ(info.monster, 1);
    map_guide_init();
    info = UnitInfo{};
    m.mode = kMapModeIdle;
    m.phase = 0;
    m.hud_counter = 0;
}

}  // namespace

namespace {

// The autoplay read-outs report the frame being drawn, not the one the tests use.
// The unit info window's anchor is the one of the HUD drawn over the window's whole
// extent, its lowest rows too: the unit panel is 280 x 448.
TEST_F(MouseHit, TheUnitWindowsAnchorCoversTheWholePanel) {
    display_apply_widescreen(0, 1, 1, 1280, 720);
    display_set_hud_scene(kSceneMap);
    UnitInfo& info = map_unit_info();
    const UnitInfo kept = info;
    // With its corner at (16, 16) the panel reaches x 296 and y 464. The item below spans that
    // width from y 440 to 460, so an anchor taken from a shorter extent would miss it. Its
    // coordinates count from the screen's centre, hence the 320 and 240.
    info.x = 16, info.y = 16;
    // Something drawn at the left edge only in the panel's last 28 rows (screen y 436..464).
    HudItem low{};
    low.x0 = 16 - 320, low.x1 = 296 - 320, low.y0 = 440 - 240, low.y1 = 460 - 240;
    low.kind = kPrimRect;
    low.vertex_count = 2;
    int32_t anchor = -9;
    for (int pass = 0; pass < 2; ++pass) {  // the anchors read the last frame's groups
        display_hud_pass(3);
        hud_place_batch(&low, 1, &anchor);
        display_hud_pass(0);
    }
    // The check on the window's anchor means nothing unless the item itself was placed at the
    // left, so the test stops here if it was not.
    ASSERT_EQ(anchor, kAnchorLeft);
    int32_t anchors[6];
    mouse_hit_map_anchors(anchors);
    EXPECT_EQ(anchors[2], kAnchorLeft);
    info = kept;
    // The HUD anchors and the display layer are global; without the resets this test's widescreen
    // picture would carry over into later ones.
    hud_anchor_reset();
    display_layer_reset();
}

TEST_F(MouseHit, ReadOutsListTheFrameBeingDrawn) {
    mouse_hit_add_row(0, 0, 0, 40, 400, 120, 0, 1, 128);
    mouse_hit_add_battle_unit(1, 2, -100, 20);
    int32_t row[6], marker[5];
    // Row and marker can be read before mouse_hit_begin_frame: the read-outs look at the
    // collection being filled, while the hit test uses the one finished before it. A row reads as
    // code, left, top, width, opacity.
    ASSERT_EQ(mouse_hit_row_info(0, row), 1);
    EXPECT_EQ(std::vector<int32_t>(row, row + 5), (std::vector<int32_t>{0, 40, 400, 120, 128}));
    EXPECT_EQ(mouse_hit_row_info(1, row), 0);
    EXPECT_EQ(mouse_hit_row_info(-1, row), 0);
    // The marker's y counts downwards from the centre, unlike the pointer's: 20 gives 240 + 20 =
    // 260, and x -100 gives 220.
    ASSERT_EQ(mouse_hit_marker_info(0, marker), 1);
    EXPECT_EQ(std::vector<int32_t>(marker, marker + 5), (std::vector<int32_t>{1, 2, 220, 260, 4}));
    EXPECT_EQ(mouse_hit_marker_info(1, marker), 0);
    mouse_hit_begin_frame(2);  // a new frame starts with no items of its own
    EXPECT_EQ(mouse_hit_row_info(0, row), 0);
    EXPECT_EQ(mouse_hit_marker_info(0, marker), 0);

    int32_t panel[6];
    map_guide_init();
    EXPECT_EQ(mouse_hit_panel_row(0, panel), 0) << "hidden panel";
    MapGuide& guide = map_guide();
    guide.shown = 0;
    guide.flags[0] = 1u | 1u << 21;
    guide.list[0].x = 20;
    guide.list[0].y = 100;
    guide.list[0].lengths[1] = 4;
    guide.list[0].icons[1] = 3;
    guide.list[0].color[3] = 90;
    EXPECT_EQ(mouse_hit_panel_row(0, panel), 0) << "empty row";
    // The empty row 0 keeps its place, so this row is still index 1 and lies 32 below the panel's
    // top, at 132. Its width is 12 × 4 + 56 = 104, and its opacity reads 128 instead of the
    // panel's 90 because bit 21 marks it solid.
    ASSERT_EQ(mouse_hit_panel_row(1, panel), 1);
    EXPECT_EQ(panel[0], 3);
    EXPECT_EQ(panel[2], 132);
    EXPECT_EQ(panel[3], 12 * 4 + 56);
    EXPECT_EQ(panel[5], 128) << "a row steady in both lists is solid";
    EXPECT_EQ(mouse_hit_panel_row(6, panel), 0);
    map_guide_init();
}

// The title's menus follow a moving pointer: each item is a box of 220 x 48 around
// its centre; the level list's five entries are drawn at 2/7 .. 6/7 of the height.
TEST_F(MouseHit, TitleHoverSelectsTheEntryDrawnUnderThePointer) {
    game_state().scene_cur = kSceneTitle;
    TitleState& t = title_state();
    const TitleState kept = t;
    // Entry 4 is centred at 480 × 6/7, about 411, and its box ends near 435: y 430 hits and 440
    // misses. A box centred on x 320 ends at 430, so 431 is past its side.
    const struct {
        const char* what;
        uint8_t state;
        uint8_t TitleState::*alpha;
        uint8_t TitleState::*choice;
        float x, y;
        int32_t expected;  // -1: the selection stays
    } cases[] = {
        {"list entry 0", 13, &TitleState::level_alpha, &TitleState::level_choice, 320, 137, 0},
        {"list entry 2", 13, &TitleState::level_alpha, &TitleState::level_choice, 400, 274, 2},
        {"list entry 4", 13, &TitleState::level_alpha, &TitleState::level_choice, 320, 430, 4},
        {"above the list", 13, &TitleState::level_alpha, &TitleState::level_choice, 320, 69, -1},
        {"below the list", 13, &TitleState::level_alpha, &TitleState::level_choice, 320, 440, -1},
        {"main menu lower item", 4, &TitleState::main_alpha, &TitleState::main_choice, 320, 330, 1},
        {"second menu upper item", 8, &TitleState::mode_alpha, &TitleState::mode_choice, 211, 140, 0},
        {"past the box's side", 4, &TitleState::main_alpha, &TitleState::main_choice, 431, 160, -1},
        {"hero select left", 14, &TitleState::story_alpha, &TitleState::story_choice, 145, 401, 1},
    };
    for (const auto& c : cases) {
        t = TitleState{};
        t.state = c.state;
        t.*c.alpha = 128;
        // No case expects 3 as a hit, so a hover that does nothing cannot pass for one that
        // selects.
        t.*c.choice = 3;
        const MousePointer p = at(c.x, c.y);
        mouse_title_hover_at(&p, 1);
        EXPECT_EQ(t.*c.choice, c.expected < 0 ? 3 : c.expected) << c.what;
    }
    t = TitleState{};
    t.state = 13;
    t.level_choice = 3;
    const MousePointer p = at(320, 137);
    // The pointer is on the centre of entry 0, so the opacity of 60 is what keeps the choice at 3;
    // the cases above were hovered at 128.
    t.level_alpha = 60;
    mouse_title_hover_at(&p, 1);
    EXPECT_EQ(t.level_choice, 3) << "a list still fading in is not hovered";
    t = kept;
}

TEST_F(MouseHit, HubScriptStartAndSlidersTakeAQuickClick) {
    game_state().scene_cur = kSceneHub;
    HubState& h = hub_get_state();
    h.host.state = kHubMenu;
    save_set_flags(kSaveStoryMission);
    h.host.flags = kHubStartMission;
    EXPECT_EQ(test(at(430, 360)).known, 0) << "while the script starts the mission a click is A";
    h.host.flags = 0;
    EXPECT_EQ(test(at(430, 360)).buttons, kStart);

    h.host.state = kHubOptions;
    h.options.rect[0] = 100, h.options.rect[1] = 50, h.options.rect[2] = 300, h.options.rect[3] = 320;
    snd_init();  // the volumes live in the sound driver
    snd_set_music_volume(0);
    snd_set_se_volume(0);
    // Slider 1 spans x 125..375 at y 173; 4 in and 242 across: the middle is 127 × 0.5.
    test(at(125 + 4 + 121, 180, 1, 0));
    EXPECT_EQ(snd_get_music_volume(), 64) << "a press released within the tick sets the volume";
    test(at(125 + 4 + 242, 255, 2, 0));
    EXPECT_EQ(snd_get_se_volume(), 127);
    // The press total is still 2, so this is a mere hover at the slider's left end, where a new
    // press would set 0.
    test(at(125 + 4, 255, 2, 0));
    EXPECT_EQ(snd_get_se_volume(), 127) << "hovering a slider sets nothing";
    snd_quit();
    h.host.state = kHubMenu;
}

// Another side's base shows its panel only: its command rows are not there to hover.
TEST_F(MouseHit, AnotherSidesBaseHasNoCommandsAndAnEmptyLayoutTracesNoItems) {
    game_state().scene_cur = kSceneMap;
    MapState& m = map_get_state();
    BaseWindow& w = map_base_window();
    MapBase& base = *map_base_get(0);
    const MapBase kept = base;
    base.kind = 0;
    base.owner = 1;
    base.garrison_count = 0;
    w = BaseWindow{};
    w.base = 0;
    w.cmd_x = 304, w.cmd_y = 100;
    m.mode = kMapModeBase;
    m.phase = 0;
    m.hud_counter = 0;
    // The same window position and point select command 3 in the base menu's own test. Here
    // neither w.kind nor the guard may change, and the result is unknown rather than a known
    // layout without an item.
    MouseHitResult r = test(at(372, 206));
    EXPECT_EQ(w.kind, 0) << "no command is selected";
    EXPECT_EQ(m.hud_counter, 0);
    EXPECT_EQ(r.known, 0) << "a click is A";

    base.owner = 0;
    m.phase = 10;  // a garrison of nobody: a known layout without items
    trace_set_level(kTraceMouse, 1);
    testing::internal::CaptureStdout();
    r = test(at(200, 200, 1, 1));
    const std::string out = testing::internal::GetCapturedStdout();
    trace_set_level(kTraceMouse, 0);
    EXPECT_EQ(r.no_item, 1);
    // An empty layout still prints its line, with the first item as 0,0 0x0 and the anchor as -1,
    // so the trace must not read an item that is not there.
    EXPECT_NE(out.find("0 items, first 0,0 0x0, anchor -1, pointer 200.0,200.0, picture 1"), std::string::npos)
        << out;
    // The base is global map data: left with no garrison, it would change what later tests find in
    // it.
    base = kept;
    m.mode = kMapModeIdle;
}

}  // namespace
