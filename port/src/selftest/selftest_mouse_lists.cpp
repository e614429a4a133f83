// The mouse group's lists and windows: the map's unit list with its tabs and
// phases, the pause screen, plates that fade in and the click latch on them, the
// map's build window, and the army screen's header icons, arrows and 3-D preview.
// Layouts are put in place by writing the game's own state; every record written
// is put back.
#include <cstring>

#include "platform/input/pad.h"
#include "port/core/src/game/map/map_guide.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/src/input/input.h"
#include "port/src/input/mouse_map.h"
#include "port/src/input/mouse_play.h"
#include "port/src/selftest/selftest_mouse.h"

namespace {

constexpr int32_t kA = 0x0100, kB = 0x0200, kY = 0x0800, kZ = 0x0010, kL = 0x0040, kR = 0x0020, kStart = 0x1000;
constexpr int32_t kDUp = 0x0008, kDDown = 0x0004;
constexpr int32_t kCodeZ = 4, kCodeB = 1;
constexpr int32_t kLeftButton = 1, kMiddleButton = 2;
// The distance between two rows of the unit list once they have slid in. The test points at y 100,
// 148, 196 and 244 are rows 0 to 3 at this spacing.
constexpr int32_t kListAtRest = 48;
constexpr int32_t kFadingIn = 32, kFadedIn = 128;
// Bit 0 marks the plate as shown and bit 22, which is 20 + row 2, marks that row as solid whatever
// the panel's alpha is.
constexpr uint32_t kPlateShownRow2Solid = 0x400001;
constexpr float kHorizonUnset = -1.0e9f;
constexpr uint8_t kGridReady = 0x80;
constexpr int32_t kMonsterCount = 177;
constexpr int8_t kPreviewTurn = 53;

MouseHitResult hit(float x, float y, bool click = false) { return selftest_mouse_hit(x, y, click); }

// Drives the unit list by writing mode, phase, guard and selection and then reading the selection
// back. It also puts the map scene in force, which the pause, plate and build window checks after
// it rely on.
void unit_list(SelftestReporter& r) {
    MapState& m = map_get_state();
    UnitList& list = map_unit_list();
    StatusWindow& status = map_status_window();
    game_state().scene_cur = kSceneMap;
    m.flags = 0;
    m.mode = kMapModeList;
    m.phase = 0;
    m.hud_counter = 0;
    list.spacing = kListAtRest;
    // The three sides get different counts, so the end of the list shows which side's count is
    // used: row 2 is refused for the player's two units, and row 3 is accepted for the four bases.
    m.unit_count[0] = 2, m.unit_count[1] = 3, m.unit_count[2] = 4;
    list.sel_side = list.sel_unit = 0;
    status.tile = 1;
    status.x = status.y = 16;
    status.w = 280, status.h = 448;
    mouse_hit_begin_frame(20);
    MouseHitResult h = hit(450, 96);
    r.check(list.sel_side == 1 && list.sel_unit == 0 && h.known && h.no_item,
            "unit list: the pointer over the E tab selects the enemy units");
    h = hit(498, 96, true);
    r.check(list.sel_side == 2 && !h.has_buttons && h.no_item && h.known,
            "unit list: a click on the C tab selects it and presses nothing");
    hit(402, 96);
    r.check(list.sel_side == 0, "unit list: and the P tab");
    h = hit(332, 148);
    r.check(list.sel_unit == 1 && !h.no_item && h.known, "unit list: the pointer over row 1 selects the unit and a click there is A");
    h = hit(332, 196);
    r.check(list.sel_unit == 1 && h.no_item,
            "unit list: a row past the last unit (the player has two) is not selectable and takes no click");

    // Written directly, not by the pointer, so that the row check does not depend on the tabs
    // working.
    list.sel_side = 2;
    hit(332, 244);
    r.check(list.sel_unit == 3, "unit list: the bases' tab has four rows");
    // One record serves several phases. Since it holds neither a new move nor a new press after
    // the first use, only the phase can change right_buttons. A value of 0 there leaves the right
    // click as its usual B.
    const MousePointer behind = selftest_mouse_pointer_at(100, 300, true);
    h = selftest_mouse_hit_with(behind);
    r.check(list.sel_unit == 3 && h.no_item && h.known, "unit list: a click on the map behind does nothing");
    r.check(h.right_buttons == kZ, "unit list: a right click leaves the list with Z (B does nothing in the list)");
    m.phase = 1;
    r.check(selftest_mouse_hit_with(behind).right_buttons == kZ, "(also with a unit queued, phase 1)");
    m.phase = 2;
    r.check(selftest_mouse_hit_with(behind).right_buttons == 0, "but while a destination is chosen a right click is B (cancel)");
    list.sel_side = 0;
    hit(450, 96);
    r.check(list.sel_side == 1, "unit list, destination: the tabs follow the pointer too");

    m.phase = 10;
    list.sel_side = list.sel_unit = 0;
    h = hit(332, 148, true);
    r.check(h.right_buttons == 0 && list.sel_unit == 1 && h.no_item && h.known,
            "unit list, status window: the list still follows the pointer, a click presses nothing, B closes the window");
    // In this phase the pointer works on the status window's tiles, and a selection goes to
    // status.tile instead of the list.
    m.phase = 11;
    h = hit(243, 386);
    r.check(h.no_item && status.tile == 2, "unit list, monsters: the pointer over monster tile 2 selects it");
    hit(69, 386);
    r.check(status.tile == 0, "unit list, monsters: and tile 0");
    // The selection is set away from row 0 before the pointer goes there, so a list that still
    // followed would show itself by changing to 0.
    list.sel_unit = 1;
    hit(332, 100);
    r.check(list.sel_unit == 1, "unit list, monsters: the list is frozen (up and down do nothing there)");

    m.phase = 0;
    m.hud_counter = 1;
    const MousePointer top_row = selftest_mouse_pointer_at(332, 100, true);
    h = selftest_mouse_hit_with(top_row);
    r.check(list.sel_unit == 1 && h.busy, "unit list: while its animation runs (the input guard) the selection waits and a click is held");
    m.hud_counter = 0;
    // A spacing of 0 stands for rows that have not spread out yet. The guard is down at this
    // point, so the spacing alone has to make the click wait.
    list.spacing = 0;
    r.check(selftest_mouse_hit_with(top_row).busy, "unit list: and while the rows slide in");
    list.spacing = kListAtRest;
    // A phase without a case of its own is treated as known with no item, so the click is dropped
    // and does not fall back to A.
    m.phase = 29;
    h = selftest_mouse_hit_with(top_row);
    r.check(h.no_item && h.known, "unit list: a phase it does not know takes no click");

    m.mode = kMapModeList;
    m.phase = 0;
    list.spacing = kListAtRest;
    list.sel_side = 0;
    list.sel_unit = 1;
    m.hud_counter = 1;
    // A choice that the guard blocked is tried again on later ticks without a new move. The calls
    // share this one record: the first is blocked, the second selects row 0, the third and fourth
    // use up the other retries, and the fifth must leave the selection alone.
    const MousePointer travel = selftest_mouse_pointer_at(332, 100);
    selftest_mouse_hit_with(travel);
    r.check(list.sel_unit == 1, "retry: while the cursor travels the pointer over row 0 selects nothing");
    m.hud_counter = 0;
    selftest_mouse_hit_with(travel);
    r.check(list.sel_unit == 0, "retry: and the same pointer, not moved, selects it on the next tick");
    selftest_mouse_hit_with(travel);
    selftest_mouse_hit_with(travel);
    // Stands in for a D-pad step. If the retries had no end, a mouse lying still over row 0 would
    // keep pulling the selection back.
    list.sel_unit = 1;
    selftest_mouse_hit_with(travel);
    r.check(list.sel_unit == 1, "retry: for three ticks only, so a D-pad step later is not taken back");
}

void pause_and_plates(SelftestReporter& r) {
    MapState& m = map_get_state();
    m.mode = kMapModeIdle;
    // Pausing comes before any layout of the map, so a point with no item under it still gives
    // START. It is cleared again straight away because the remaining checks need the map's own
    // layout.
    game_set_paused(1);
    MouseHitResult h = hit(100, 100, true);
    r.check(h.buttons == kStart && !h.no_item && h.known, "pause: a click anywhere on the pause screen is START");
    game_set_paused(0);
    r.check(hit(100, 100, true).buttons == 0, "(and not once the game runs again)");

    m.phase = 10;
    MapGuide& guide = map_guide();
    // The same index has to be used for the list and its flags, since only the shown one of the
    // two is tested.
    HudNoticeList& plate = guide.list[guide.shown & 1];
    guide.flags[guide.shown & 1] = kPlateShownRow2Solid;
    plate.color[3] = kFadingIn;
    plate.x = 426, plate.y = 244;
    // Row 2 is flagged solid and row 3 is not, so one panel at alpha 32 gives both cases: a click
    // at y 318 presses Z at once and one at y 350 has to wait.
    plate.lengths[2] = plate.lengths[3] = 6;
    plate.icons[2] = kCodeZ, plate.icons[3] = kCodeB;
    h = hit(470, 318, true);
    r.check(!h.busy && h.buttons == kZ && !h.no_item,
            "map plates: a row that is flagged solid is clickable although the panel is fading in");
    const MousePointer fading = selftest_mouse_pointer_at(470, 350, true);
    h = selftest_mouse_hit_with(fading);
    r.check(h.no_item && h.busy && !h.has_buttons,
            "map plates: a row that is still fading in holds the click (it presses nothing yet and is not A)");
    // Only the alpha changes between the two tests of the same record, so the fade is what held
    // the click back.
    plate.color[3] = kFadedIn;
    h = selftest_mouse_hit_with(fading);
    r.check(!h.busy && h.buttons == kB && !h.no_item, "map plates: and it is clickable once it has faded in");

    plate.color[3] = kFadingIn;
    mouse_reset();
    mouse_map_test_reset(kHorizonUnset);
    mouse_set_blocked(false);
    auto pad = [](int32_t frame) { return selftest_mouse_frame_read(frame).buttons; };
    // Centred (150, -110) is pixel (470, 350), the fading B row tested above. The button goes down
    // once and stays down through the loop, so a B can only come from the press that was held
    // back.
    mouse_inject_move_game(150, -110);
    mouse_inject_button(kLeftButton, 1);
    uint16_t buttons = pad(400);
    r.check(!(buttons & (kA | kB)), "latch: a click on a plate that is fading in is held back");
    plate.color[3] = kFadedIn;
    bool a_seen = false;
    int32_t b_first = 0;
    // Looks at up to four ticks and stops at the first B. a_seen gathers every tick on the way, so
    // a single A before the B fails the check; if B never comes, b_first stays 0 and fails it too.
    for (int32_t n = 1; n <= 4 && b_first == 0; ++n) {
        buttons = pad(400 + n);
        a_seen = a_seen || (buttons & kA);
        if (buttons & kB) b_first = n;
    }
    // The plate is solid from tick 401 on, so b_first 3 is tick 403, two ticks later. A change in
    // how far the anchors lag behind the drawing will show up here.
    r.check(!a_seen && b_first == 3,
            "latch: and presses the plate's button (B), not A, two ticks after the plate is there (the HUD's anchors lag "
            "a frame)");
    mouse_inject_button(kLeftButton, 0);
    mouse_frame(402);
    mouse_reset();
    mouse_map_test_reset(kHorizonUnset);
}

void build_window(SelftestReporter& r) {
    MapState& m = map_get_state();
    BaseWindow& base = map_base_window();
    *map_base_get(0) = MapBase{};
    MapGuide& guide = map_guide();
    // Empties both plates, since the step before left one on the map's guide that could take
    // clicks here as well.
    guide.list[0] = guide.list[1] = HudNoticeList{};
    guide.flags[0] = guide.flags[1] = 0;
    m.mode = kMapModeBase;
    m.phase = 20;
    base.base = 0;
    base.cmd_x = 304, base.cmd_y = 88;
    base.x = base.y = 16;
    base.h = 448;
    m.hud_counter = 0;
    // `slot` counts facilities in this phase, while the team list uses the same field for the
    // selected unit.
    base.slot = 3;  // the facility shown
    base.cursor_flags = 0;
    mouse_hit_begin_frame(22);
    MouseHitResult h = hit(360, 129);
    r.check(h.buttons == kDUp && !h.no_item && h.known, "build window: the arrow above the picture presses D-pad up");
    h = hit(360, 239);
    r.check(h.buttons == kDDown && !h.no_item, "build window: and the one below D-pad down");
    // The points at y 129 and 239 are the arrows; y 184 lies midway between them, on the picture,
    // so the wheel is tested with no arrow under the pointer. A notch down raises the facility
    // number.
    mouse_inject_wheel(-1);
    hit(360, 184);
    r.check(m.hud_counter == 1 && base.slot == 4 && (base.cursor_flags & kBoxMoving),
            "build window: a wheel notch down shows the next facility, snaps the cursor and raises the input guard");
    // Nothing counts the guard down during the test, so it is cleared by hand after each step;
    // otherwise the next wheel turn would be held back.
    m.hud_counter = 0;
    mouse_inject_wheel(2);
    hit(360, 184);
    r.check(base.slot == 2, "build window: two notches up go two back");
    m.hud_counter = 0;
    // There are seven facilities, 0 to 6, so one step on from 6 has to give 0 and not 7.
    base.slot = 6;
    mouse_inject_wheel(-1);
    hit(360, 184);
    r.check(base.slot == 0, "build window: the facilities wrap round (6 to 0)");
    m.hud_counter = 0;
    // x 156 is the tile between those at 69 and 243 in the status window, which stands at the same
    // x 16. Here the choice goes to base.sub and leaves the facility in base.slot alone.
    h = hit(156, 386);
    r.check(!h.no_item && base.sub == 1 && h.known,
            "build window: the pointer over the second slot tile selects it and a click there is A");
}

void card_menu(SelftestReporter& r) {
    TeamState& st = team_state();
    game_state().scene_cur = kSceneChallenge;
    // Starts from an empty record, so the page, cursor and sort keys are at zero and a changed
    // field can only come from the click being tested.
    st = TeamState{};
    st.list_count = kMonsterCount;
    st.readiness = kGridReady;
    st.mode = kTeamMonsterList;
    mouse_hit_begin_frame(23);
    MouseHitResult h = selftest_mouse_click_card(kCardMenuHeaderL, 0, 5);
    r.check(h.buttons == kL && !h.no_item && h.known, "card menu, grid: a click on the header's L icon presses L");
    h = selftest_mouse_click_card(kCardMenuHeaderR, 0, 5);
    r.check(h.buttons == kR, "card menu, grid: and the R icon R");
    // The icon does its work by writing the sort key itself, so the click must not press a button
    // as well; hence no_item with no buttons.
    h = selftest_mouse_click_card(kCardMenuSortKey, 5, 5);
    r.check(!h.has_buttons && st.sort_keys[0] == 5 && h.no_item && h.known,
            "card menu, grid: a click on a sort key's icon selects the key (5) and presses nothing");
    // The same sort icon is used again, this time as a hover without a press, so that only the
    // wheel can move the list.
    float x = 0, y = 0, w = 0, hh = 0;
    mouse_card_menu_rect(kCardMenuSortKey, 5, &x, &y, &w, &hh);
    st.list_top = 3;
    mouse_inject_wheel(-2);
    hit(x + 5, y + 5);
    r.check(st.list_top == 5, "card menu, grid: the wheel scrolls the list over the header too");
    // A first row of 300 does not fit in a byte: cut to 8 bits, 302 would come back as 46. The
    // long list is needed because 177 monsters only allow first rows up to 55.
    st.list_count = 9986;
    st.list_top = 300;
    mouse_inject_wheel(-2);
    hit(x + 5, y + 5);
    r.check(st.list_top == 302, "card menu, grid of 9,986: the wheel scrolls from first row 300 to 302 (no 8-bit wrap)");

    st.list_count = kMonsterCount;
    st.mode = kTeamFormation;
    h = selftest_mouse_click_card(kCardMenuArrowLeft, 0, 12);
    r.check(h.buttons == kL && !h.no_item, "card menu, formation: the left orange arrow is L (the detail page)");
    h = selftest_mouse_click_card(kCardMenuArrowRight, 0, 12);
    r.check(h.buttons == kR, "card menu, formation: and the right one R");
    // The same pixel as the left arrow before, with only the mode changed, so a layout that
    // ignored the mode would still press L.
    st.mode = kTeamSelect;
    h = selftest_mouse_click_card(kCardMenuArrowLeft, 0, 12);
    r.check(!h.has_buttons, "card menu, marshal list: there are no arrows (L and R do nothing there)");

    mouse_reset();
    mouse_map_test_reset(kHorizonUnset);
    mouse_set_blocked(false);
    st.mode = kTeamFormation;
    auto pad = [](int32_t frame) { return selftest_mouse_frame_read(frame); };
    // The press is read at x 300 in tick 500 and the move to 310 in tick 501, so the drag has a
    // starting point to be measured from. In one tick there would be no such earlier position.
    mouse_inject_move_window(300, 300);
    mouse_inject_button(kMiddleButton, 1);
    pad(500);
    mouse_inject_move_window(310, 300);
    PadStatus s = pad(501);
    r.check(!(s.buttons & kY) && s.cstick_x == kPreviewTurn,
            "card menu, formation: a middle drag of 10 pixels is the C stick (turns the 3D preview)");
    mouse_inject_button(kMiddleButton, 0);
    // On a page with a preview the middle button may be a Y press or the start of a drag, and the
    // movement decides. After a drag the release must therefore stay silent.
    r.check(!(pad(502).buttons & kY), "(and a drag is not a Y press when the button is released)");
    mouse_frame(503);
    st.mode = kTeamSelect;
    // No drag is possible in this mode, so there is nothing to wait for and Y is expected in the
    // very tick of the press.
    mouse_inject_button(kMiddleButton, 1);
    r.check(pad(504).buttons & kY, "in the marshal list the middle button is Y at once (no preview to turn)");
    mouse_inject_button(kMiddleButton, 0);
    mouse_frame(505);
    mouse_reset();
    mouse_map_test_reset(kHorizonUnset);
}

}  // namespace

// Saves each record the four steps write, runs them, and writes the copies back. The copies are
// taken before the guide is cleared below, so the real plates return afterwards and not the
// emptied ones.
void selftest_mouse_hits_lists(SelftestReporter& r) {
    const uint8_t scene = game_state().scene_cur;
    static MapState map_copy;
    static UnitList list_copy;
    static StatusWindow status_copy;
    static BaseWindow base_window_copy;
    static MapBase base_copy;
    static MapGuide guide_copy;
    static TeamState team_copy;
    std::memcpy(&map_copy, &map_get_state(), sizeof map_copy);
    std::memcpy(&list_copy, &map_unit_list(), sizeof list_copy);
    std::memcpy(&status_copy, &map_status_window(), sizeof status_copy);
    std::memcpy(&base_window_copy, &map_base_window(), sizeof base_window_copy);
    std::memcpy(&base_copy, map_base_get(0), sizeof base_copy);
    std::memcpy(&guide_copy, &map_guide(), sizeof guide_copy);
    std::memcpy(&team_copy, &team_state(), sizeof team_copy);
    MapGuide& guide = map_guide();
    // Both plates go, whichever was shown, so that no prompt of the running game lies over the
    // test points.
    guide.list[0] = guide.list[1] = HudNoticeList{};
    guide.flags[0] = guide.flags[1] = 0;
    guide.shown = 0;

    unit_list(r);
    pause_and_plates(r);
    build_window(r);
    card_menu(r);

    std::memcpy(&team_state(), &team_copy, sizeof team_copy);
    std::memcpy(&map_get_state(), &map_copy, sizeof map_copy);
    std::memcpy(&map_unit_list(), &list_copy, sizeof list_copy);
    std::memcpy(&map_status_window(), &status_copy, sizeof status_copy);
    std::memcpy(&map_base_window(), &base_window_copy, sizeof base_window_copy);
    std::memcpy(map_base_get(0), &base_copy, sizeof base_copy);
    std::memcpy(&map_guide(), &guide_copy, sizeof guide_copy);
    game_state().scene_cur = scene;
    // Begins a new hit test frame after the records are back, so that what the steps had on the
    // screen does not stay clickable.
    mouse_hit_begin_frame(21);
}
