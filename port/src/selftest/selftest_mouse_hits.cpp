// The mouse group's hit tests: layouts put in place by writing the game's own
// state (button prompt rows, battle markers and the command menu, the hub's
// options window and world-map plates, the map's unit window and button plates),
// then what the pointer selects there and what a click presses, and the latch of
// the per-tick click decision. Every record written is put back.
#include <cstring>

#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/map/map_guide.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/src/input/input.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/input/mouse_map.h"
#include "port/src/input/mouse_play.h"
#include "port/src/selftest/selftest_mouse.h"

namespace {

// Both counters only grow, and they are shared by all callers of selftest_mouse_pointer_at, so a
// record from a later call always reads as newer. Passing one saved record twice instead shows the
// hit test a pointer that has not moved.
int32_t g_moves = 1000;
int32_t g_presses = 0;

}  // namespace

// Turns a picture pixel, counted from the top left corner, into the centred coordinates of a
// pointer record with y upwards. Pixel (500, 380) becomes (180, -140), which is the point latch()
// injects to reach the same prompt.
MousePointer selftest_mouse_pointer_at(float x, float y, bool click) {
    MousePointer p{};
    p.on = p.inside = p.on_picture = 1;
    p.game_x = x - 320.0f;
    p.game_y = 240.0f - y;
    p.scale = 1.0f;
    p.window_width = 640.0f;
    p.window_height = 480.0f;
    p.moved = 1;
    p.moves = ++g_moves;
    if (click) {
        // A click counts as a move of its own as well as a press.
        p.left_presses = ++g_presses;
        p.moves = ++g_moves;
        p.left_held = 1;
    } else {
        // Without a click the record repeats the last press count and leaves the button up, so a
        // hover after a click does not read as another press.
        p.left_presses = g_presses;
    }
    return p;
}

MouseHitResult selftest_mouse_hit_with(const MousePointer& p) {
    MouseHitResult r{};
    mouse_hit_test(&p, &r);
    return r;
}

MouseHitResult selftest_mouse_hit(float x, float y, bool click) {
    return selftest_mouse_hit_with(selftest_mouse_pointer_at(x, y, click));
}

// Takes the rectangle from the same layout function the card menu checks use, so a click follows
// the element if the layout moves. The inset keeps the point off the element's edge.
MouseHitResult selftest_mouse_click_card(MouseCardMenuKind kind, int32_t index, float inset) {
    float x = 0, y = 0, w = 0, h = 0;
    mouse_card_menu_rect(kind, index, &x, &y, &w, &h);
    return selftest_mouse_hit(x + inset, y + inset, true);
}

namespace {

MouseHitResult hit(float x, float y, bool click = false) { return selftest_mouse_hit(x, y, click); }

// Two numberings of the same buttons: the first set are bits of the pad's button word, the kCode
// values are the icon numbers that prompt rows and plates carry. The hit test turns one into the
// other, for instance icon 10 into bit 0x1000 for START.
constexpr int32_t kA = 0x0100, kB = 0x0200, kX = 0x0400, kY = 0x0800, kZ = 0x0010, kStart = 0x1000;
constexpr int32_t kCodeA = 0, kCodeB = 1, kCodeZ = 4, kCodeStart = 10;
constexpr int32_t kL = 0x0040, kR = 0x0020;
constexpr float kHorizonUnset = -1.0e9f;
constexpr float kWideShare = 0.75f;
constexpr uint8_t kGridSliding = 0x40;
constexpr int32_t kMonsterCount = 177;

bool near(float a, float b, float tolerance) { return a >= b - tolerance && a <= b + tolerance; }

// False when the layout has no such element, because the lookup's result is tested before the
// numbers. The comparison is exact, which holds for the whole-pixel rectangles checked here.
bool rect_is(MouseCardMenuKind kind, int32_t index, float x, float y, float w, float h) {
    float rx = 0, ry = 0, rw = 0, rh = 0;
    return mouse_card_menu_rect(kind, index, &rx, &ry, &rw, &rh) && rx == x && ry == y && rw == w && rh == h;
}

void card_menu(SelftestReporter& r) {
    // A share of 0.75 is 4:3 divided by 16:9. The 640 wide picture then sits in a view 640 / 0.75
    // = 853.3 wide, and half of the extra 213.3 is the 106.7 that an anchored window moves to its
    // side.
    r.check(near(mouse_layout_anchor_shift(1, kWideShare), -106.66666f, 0.001f) &&
                near(mouse_layout_anchor_shift(2, kWideShare), 106.66666f, 0.001f) &&
                mouse_layout_anchor_shift(0, kWideShare) == 0.0f && mouse_layout_anchor_shift(1, 1.0f) == 0.0f,
            "menu layouts: a left or right anchored window moves 106.7 units at 16:9 and none in the middle or at 4:3");
    r.check(display_hud_anchor_at(-300, -200, -200, -100) == 0, "with nothing anchored every window is in the middle");
    r.check(rect_is(kCardMenuMarshalTile, 0, 304, 184, 72, 56), "card menu: marshal tile 0 is (304, 184) 72 by 56");
    // Tiles fill a column of five before the next begins: tile 9 is column 1, row 4, so x = 304 +
    // 72 = 376 and y = 184 + 4 * 56 = 408.
    r.check(rect_is(kCardMenuMarshalTile, 9, 376, 408, 72, 56),
            "card menu: marshal tile 9 is the second column's fifth row (376, 408)");
    r.check(rect_is(kCardMenuSlotTile, 2, 203, 346, 80, 80), "card menu: slot tile 2 is (203, 346) 80 by 80");
    // Grid cells run along the rows, three to a row, so cell 4 is 1 * 3 + 1. The list's scroll
    // limits further down depend on the same three columns.
    r.check(rect_is(kCardMenuGridCell, 4, 116, 200, 80, 80), "card menu: grid cell 4 (column 1, row 1) is (116, 200)");
    r.check(rect_is(kCardMenuAbilityRow, 2, 22, 310, 268, 32), "card menu: ability row 2 is (22, 310) 268 by 32");
    float x = 0, y = 0, w = 0, h = 0;
    mouse_card_menu_rect(kCardMenuSkillSlot, 1, &x, &y, &w, &h);
    r.check(x == 317 && y == 168 && w == 254, "card menu: skill slot 1 of the right panel is (317, 168)");
    mouse_card_menu_rect(kCardMenuSkillListRow, 14, &x, &y, &w, &h);
    r.check(x == 29 && y == 407 && w == 254, "card menu: skill list row 14 is (29, 407)");

    TeamState& st = team_state();
    st = TeamState{};
    st.mode = kTeamFormation;
    st.readiness = kTeamReady;
    game_state().scene_cur = kSceneChallenge;
    mouse_hit_begin_frame(1);
    MouseHitResult h1 = hit(243, 386);
    // How the result reads throughout these checks: has_buttons means the click presses `buttons`;
    // known with no_item means it presses nothing; known with neither leaves it as A; busy holds
    // it for a later tick. With known unset the screen has no layout and the click stays A.
    r.check(!h1.busy && !h1.has_buttons && h1.known && !h1.no_item && st.slot_cursor == 2,
            "card menu, formation: the pointer over slot 2 selects it and a click is A");
    h1 = hit(320, 200, true);
    r.check(h1.no_item && h1.known && st.slot_cursor == 2,
            "card menu, formation: a click on no item does nothing and keeps the selection");
    hit(34, 350);
    r.check(st.slot_cursor == 0, "card menu, formation: and slot 0 is selected from its corner");
    st.readiness = kGridSliding;
    r.check(hit(100, 400, true).busy, "card menu: while a page is sliding in a click waits");
    st.readiness = kTeamReady;
    // The coordinates are left on the picture and only the flag is cleared, so the check shows
    // that on_picture alone decides this.
    MousePointer off = selftest_mouse_pointer_at(100, 400, true);
    off.on_picture = 0;
    h1 = selftest_mouse_hit_with(off);
    r.check(h1.no_item && h1.known, "card menu: a pointer on the bars of a 4:3 picture is on nothing");

    st.mode = kTeamMonsterList;
    st.list_count = kMonsterCount;
    st.list_top = 5;
    // Cells are 80 pixels square and the first starts at (36, 120), so (243, 400) is column 207 /
    // 80 = 2 and row 280 / 80 = 3, counted from the top of the visible page.
    h1 = hit(243, 400);
    r.check(st.list_col == 2 && st.list_row == 3 && h1.known && !h1.no_item, "card menu, grid: column 2, row 3 is selected");
    // Injected notches wait until the next hit test, which uses them up; that is why each
    // injection is followed by a hit. Negative notches turn the list towards its end.
    mouse_inject_wheel(-2);
    hit(243, 400);
    r.check(st.list_top == 7, "card menu, grid: the wheel turned down two notches scrolls two rows (first row 7)");
    mouse_inject_wheel(100);
    hit(243, 400);
    r.check(st.list_top == 0, "card menu, grid: and stops at the first row");
    mouse_inject_wheel(-64);
    hit(243, 400);
    mouse_inject_wheel(-64);
    hit(243, 400);
    // 177 monsters in three columns make 59 rows, of which four are visible, so the last possible
    // first row is 59 - 4 = 55.
    r.check(st.list_top == 55, "card menu, grid: and at the last (0x37)");
    h1 = hit(152, 446, true);
    // Half of the 55 scroll steps is 27.5; the range 26 to 29 leaves room for rounding and for the
    // exact ends of the bar.
    r.check(h1.known && h1.no_item && st.list_top >= 26 && st.list_top <= 29,
            "card menu, grid: a press in the middle of the scroll bar scrolls to the middle and is not A");
    hit(41, 446, true);
    r.check(st.list_top == 0, "card menu, grid: and at its left end to the first row");
    // A record with the button up separates the hold on the scroll bar from the click on a cell
    // that follows.
    hit(100, 446);
    h1 = hit(156, 160, true);
    r.check(!h1.no_item && st.list_row == 0 && st.list_col == 1, "card menu, grid: a click on a cell selects it and is A");
}

void menus(SelftestReporter& r) {
    card_menu(r);
    // Rows are collected first and take effect at the next mouse_hit_begin_frame. The last
    // argument is the row's alpha: 128 is fully shown, and the third row's 32 makes it too faint
    // to click.
    mouse_hit_add_row(0, 0, 0, 464, 368, 100, kCodeStart, 1, 128);
    mouse_hit_add_row(0, 0, 1, 464, 336, 100, kCodeA, 1, 128);
    mouse_hit_add_row(0, 0, 2, 464, 432, 100, kCodeB, 1, 32);
    mouse_hit_begin_frame(2);
    MouseHitResult h = hit(500, 380);
    r.check(h.buttons == kStart && h.has_buttons, "button prompts: a click on the row with the START icon presses START");
    h = hit(500, 350);
    r.check(h.buttons == kA && h.has_buttons, "button prompts: the row with the A icon presses A");
    h = hit(500, 444);
    r.check(h.buttons == 0 && !h.has_buttons, "button prompts: a row that is fading (alpha 0x20) is not clickable");
    // No row was added since the last call, so this swaps in an empty set. A prompt therefore has
    // to be added again for each frame in which it should be clickable.
    mouse_hit_begin_frame(3);
    h = hit(500, 380);
    r.check(!h.has_buttons, "button prompts: only the last drawn frame's rows count");

    game_state().scene_cur = kSceneBattle;
    battle_state().phase = 21;
    // Read as offsets from the picture's centre with y downwards, the markers are at pixels (420,
    // 220) and (170, 280). The clicks land beside those points, not exactly on them, so a marker
    // takes clicks over an area.
    mouse_hit_add_battle_unit(0, 1, 100, -20);
    mouse_hit_add_battle_unit(0, 2, -150, 40);
    mouse_hit_begin_frame(4);
    h = hit(425, 230);
    r.check(h.buttons == kY && h.has_buttons && h.known,
            "battle, target selection: a click on monster 1's marker presses Y");
    h = hit(190, 290);
    r.check(h.buttons == kX && h.has_buttons, "battle, target selection: monster 2's marker presses X");
    h = hit(320, 60);
    r.check(h.buttons == 0 && h.no_item && h.known,
            "battle, target selection: a click away from every marker does nothing (it would pick slot 0)");

    battle_state().phase = 5;
    mouse_hit_add_row(0, 0, 0, 464, 128, 100, kCodeZ, 1, 128);
    mouse_hit_begin_frame(5);
    h = hit(500, 140);
    r.check(h.buttons == kZ && h.known, "battle, command menu: the row with the Z icon presses Z");
    h = hit(100, 100, true);
    r.check(h.no_item && h.known, "battle, command menu: a click elsewhere does nothing (it would be Attack)");
    // Only the phase changes from the check before, yet the same click turns from nothing into A:
    // phase 5 has a layout in the hit test and phase 48 has none.
    battle_state().phase = 48;
    h = hit(100, 100, true);
    r.check(!h.no_item && !h.known, "battle, while an attack plays: a click is A as before");
    game_state().scene_cur = kSceneHub;
    const uint32_t flags = save_get_flags();
    save_set_flags(0);  // the hub's menu is not up
    h = hit(100, 100, true);
    r.check(!h.no_item && !h.known && !h.buttons && !h.has_buttons, "a scene without a layout takes a click as A");
    save_set_flags(flags);
    // Drops the battle prompts, and the line after it clears the army screen's state, so that
    // neither reaches the hub checks.
    mouse_hit_begin_frame(6);
    team_state() = TeamState{};
}

void hub(SelftestReporter& r) {
    game_state().scene_cur = kSceneHub;
    HubState& hub = hub_get_state();
    hub.host.state = kHubOptions;
    hub.options.rect[0] = 110, hub.options.rect[1] = 78, hub.options.rect[2] = 300;
    hub.options.row = 0;
    mouse_hit_begin_frame(10);
    MouseHitResult h = hit(300, 254);
    // Hovering writes the row into the game's own state although nothing is clicked. no_item then
    // keeps a click there from becoming A, unlike on the army screen's tiles.
    r.check(h.buttons == 0 && hub.options.row == 2 && h.no_item && h.known,
            "hub options: the pointer over the SE VOLUME row selects it and a click there is not A");
    hit(300, 384);
    r.check(hub.options.row == 3, "hub options: and the last row is SWAP MODE");
    h = hit(470, 275);
    r.check(h.buttons == kA && h.has_buttons, "hub options: the plate on the right at 275 is A (ENTER)");
    h = hit(470, 340);
    r.check(h.buttons == kB && h.has_buttons, "hub options: the plate at 340 is B (CANCEL)");

    hub.host.state = kHubMenu;
    // The hub's state alone does not make the menu: this save flag has to be set as well. The last
    // check of this function clears only the flag and the plates' layout is gone.
    save_set_flags(kSaveStoryMission);
    h = hit(484, 273);
    r.check(h.buttons == kY && h.has_buttons && h.known, "hub world map: the CONFIG plate is Y");
    h = hit(500, 372);
    r.check(h.buttons == kStart, "hub world map: the START BATTLE plate is START");
    h = hit(480, 245);
    r.check(h.buttons == kA, "hub world map: ASSEMBLE TEAM is A");
    h = hit(100, 100, true);
    r.check(h.no_item && h.known, "hub world map: a click on the map does nothing");
    save_set_flags(0);
    h = hit(100, 100, true);
    r.check(!h.no_item && !h.known, "hub: while the script runs (no menu) a click is A");
}

void base_menu(SelftestReporter& r) {
    game_state().scene_cur = kSceneMap;
    MapState& m = map_get_state();
    BaseWindow& base = map_base_window();
    MapBase& record = *map_base_get(0);
    record = MapBase{};
    // Three units make slots 0 to 2 selectable; the team list checks below rely on this count.
    record.garrison_count = 3;
    m.mode = kMapModeBase;
    m.phase = 0;
    m.hud_counter = 0;
    base.base = 0;
    base.kind = 0;
    base.cmd_x = 304, base.cmd_y = 100;
    base.cursor_flags = 0;
    mouse_hit_begin_frame(11);
    MouseHitResult h = hit(372, 206);
    r.check(base.kind == 3 && m.hud_counter == 1 && (base.cursor_flags & kBoxMoving) && h.known && !h.no_item,
            "map base menu: the pointer over command 3 selects it, raises the input guard and starts the cursor's move");
    h = hit(372, 150, true);
    // A choice has side effects in the game's state, and the raised hud_counter blocks the next
    // one. No game code runs here to count it down, so the tests set it to 0 by hand before each
    // new choice. They leave kBoxMoving set, so the counter is what holds the pointer back.
    r.check(h.busy && base.kind == 3, "map base menu: while the cursor travels the choice waits (and a click is held)");
    m.hud_counter = 0;
    hit(372, 150);
    r.check(base.kind == 1, "map base menu: and then the pointer over command 1 selects it");
    h = hit(100, 400, true);
    r.check(h.no_item && h.known, "map base menu: a click on no command does nothing");

    m.hud_counter = 0;
    m.phase = 10;
    base.x = base.y = 16;
    base.slot = 0;
    hit(115, 124);
    r.check(base.slot == 1, "map team list: the pointer over unit 1 selects it");
    // Cleared before the missing unit is tried, so that the garrison's size is what refuses it and
    // not the input guard.
    m.hud_counter = 0;
    hit(179, 172);
    r.check(base.slot == 1, "map team list: a unit that is not there (the garrison has three) is not selectable");
    m.hud_counter = 0;
    hit(179, 124);
    r.check(base.slot == 2, "map team list: unit 2 is");
}

void map(SelftestReporter& r) {
    base_menu(r);
    MapState& m = map_get_state();
    UnitInfo& info = map_unit_info();
    // The scene is still the map, as base_menu set it; map() does not set it again and depends on
    // that order.
    m.hud_counter = 0;
    m.mode = kMapModeIdle;
    m.phase = 11;
    info.x = info.y = 16;
    info.monster = 0;
    info.cursor_flags = 0;
    mouse_hit_begin_frame(11);
    hit(243, 388);
    r.check(info.monster == 2, "unit info: the pointer over monster tile 2 selects it");
    r.check(m.hud_counter == 1 && (info.cursor_flags & kBoxMoving),
            "unit info: the choice raises the input guard and starts the cursor's move");
    const MouseHitResult waiting = hit(74, 296, true);
    r.check(waiting.busy, "unit info: while the cursor travels a click waits");
    m.hud_counter = 0;
    // The phase picks which part of the window answers the pointer: the monster tiles in 11, the
    // skill rows in 12.
    m.phase = 12;
    hit(74, 296);
    r.check(info.row == 1, "unit info: the pointer over skill row 1 selects it");

    MapGuide& guide = map_guide();
    // The guide has two lists, and `shown` tells which is on the screen; flags and list must be
    // filled at that same index.
    guide.shown = 0;
    guide.flags[0] = 1;
    HudNoticeList& plate = guide.list[0];
    plate = HudNoticeList{};
    plate.x = 426, plate.y = 244;
    plate.color[3] = 128;
    // Rows 2 to 4 get a text length and an icon each. The clicks at y 318, 350 and 382 are 74, 106
    // and 138 pixels below the plate's top, which fits rows of 32 pixels.
    for (int32_t row = 2; row <= 4; ++row) plate.lengths[row] = 6;
    plate.icons[2] = kCodeA, plate.icons[3] = kCodeZ, plate.icons[4] = kCodeB;
    m.hud_counter = 0;
    m.phase = 10;
    MouseHitResult h = hit(470, 318);
    r.check(h.buttons == kA && h.has_buttons, "map plates: a click on the A plate (row 2) is A");
    h = hit(470, 382);
    r.check(h.buttons == kB, "map plates: the B plate (row 4) is B");
    m.phase = 0;
    h = hit(470, 318);
    r.check(!h.known && !h.has_buttons,
            "map plates: the A plate is not a click in the free cursor, where the mouse places the pointer (a click "
            "is A at the pointer)");
    h = hit(470, 350);
    r.check(h.buttons == kZ && h.has_buttons, "map plates: but the Z plate (ICON MODE) is, there as well");
    plate.color[3] = 64;
    h = hit(470, 350);
    r.check(h.busy && h.no_item, "map plates: a plate still fading in holds the click");
    // Bit 20 + row marks a row as solid, so row 3 is bit 23. It outranks the panel's alpha, which
    // is still 64 here.
    guide.flags[0] |= 1u << (20 + 3);
    h = hit(470, 350);
    r.check(h.buttons == kZ, "map plates: a row flagged solid is clickable although its panel fades");
    plate.color[3] = 128;
    m.mode = kMapModeBase;
    m.phase = 11;
    h = hit(470, 318);
    r.check(!h.has_buttons, "map plates: nor is it while a destination is chosen");
}

// Unlike the checks above, this goes through the whole mouse frame with injected input and looks
// at the pad the game would read. The three resets come first so that no earlier movement, press
// or block takes part.
void latch(SelftestReporter& r) {
    game_state().scene_cur = kSceneBattle;
    battle_state().phase = 5;
    mouse_reset();
    mouse_map_test_reset(kHorizonUnset);
    mouse_set_blocked(false);
    auto pad = [](int32_t frame) { return selftest_mouse_frame_read(frame).buttons; };
    mouse_hit_add_row(0, 0, 0, 464, 368, 100, kCodeStart, 1, 128);
    // Centred (180, -140) is pixel (500, 380), the point that hit the START row in menus().
    mouse_inject_move_game(180, -140);
    mouse_inject_button(1, 1);
    mouse_flush_input();
    uint16_t buttons = pad(200);
    r.check((buttons & kStart) && !(buttons & kA), "latch: a click on the START prompt presses START and not A");
    // The prompt row is added for one frame only. What the press decided stands while the button
    // stays down, so tick 201 still reads START.
    buttons = pad(201);
    r.check((buttons & kStart) && !(buttons & kA),
            "latch: the held button is still the same press (it does not turn into another button)");
    // The release needs a tick of its own; without it the next press would be part of the same
    // hold and keep its START.
    mouse_inject_button(1, 0);
    mouse_flush_input();
    pad(202);
    mouse_inject_move_game(0, 0);
    mouse_inject_button(1, 1);
    mouse_flush_input();
    buttons = pad(203);
    r.check(!(buttons & (kA | kStart)),
            "latch: a new click on no item presses nothing (the battle is waiting for a command)");
    mouse_inject_button(1, 0);
    mouse_flush_input();
    pad(204);
    // Leaves no held button, pointer position or map aim behind for the groups that follow.
    mouse_reset();
    mouse_map_test_reset(kHorizonUnset);
}

}  // namespace

// Takes copies of the records, runs the four groups and writes the copies back. The groups run in
// this order on one shared state, and each puts its own scene in force before it tests.
void selftest_mouse_hits(SelftestReporter& r) {
    const uint8_t scene = game_state().scene_cur;
    const uint32_t flags = save_get_flags();
    HubState& hub_record = hub_get_state();
    static HubState hub_copy;
    static MapState map_copy;
    static UnitInfo info_copy;
    static MapGuide guide_copy;
    static BaseWindow base_window_copy;
    static MapBase base_copy;
    std::memcpy(&base_window_copy, &map_base_window(), sizeof base_window_copy);
    // Base 0 is the only base record the groups write, so it is the only one copied. A test that
    // uses another base has to save that one too.
    std::memcpy(&base_copy, map_base_get(0), sizeof base_copy);
    std::memcpy(&hub_copy, &hub_record, sizeof hub_copy);
    std::memcpy(&map_copy, &map_get_state(), sizeof map_copy);
    std::memcpy(&info_copy, &map_unit_info(), sizeof info_copy);
    std::memcpy(&guide_copy, &map_guide(), sizeof guide_copy);
    mouse_hit_reset();
    menus(r);
    hub(r);
    map(r);
    latch(r);
    std::memcpy(&hub_record, &hub_copy, sizeof hub_copy);
    std::memcpy(&map_get_state(), &map_copy, sizeof map_copy);
    std::memcpy(&map_unit_info(), &info_copy, sizeof info_copy);
    std::memcpy(&map_guide(), &guide_copy, sizeof guide_copy);
    std::memcpy(&map_base_window(), &base_window_copy, sizeof base_window_copy);
    std::memcpy(map_base_get(0), &base_copy, sizeof base_copy);
    save_set_flags(flags);
    battle_state().phase = 0;
    game_state().scene_cur = scene;
    // Begins a frame with no rows added, so that the tests' prompts cannot be hit once the real
    // scene is back.
    mouse_hit_begin_frame(12);
}
