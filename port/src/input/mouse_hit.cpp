/*
 * Works out what the mouse pointer is over on the current screen: which pad buttons a press stands
 * for, and which of the game's selection variables should follow the pointer. Rows and markers are
 * reported one by one during a frame; mouse_hit_begin_frame moves them to the last frame's lists,
 * and mouse_hit_test, which must run after it, searches those. The test builds a Probe for the
 * pointer and hands it to the current scene's function, which fills the MouseHitResult. g_hit
 * carries the lists, drags and counters between frames. The title menus have their own hover path,
 * and the info functions at the end only report layout values.
 */
#include "port/src/input/mouse_hit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/hud/unit_panel.h"
#include "port/core/src/game/map/map_guide.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/game/title/title_state.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

// The picture is 640 by 480 units. The pointer arrives measured from the centre with y upward,
// while the rectangles here count from the top left with y downward.
constexpr float kHalfWidth = 320.0f;
constexpr float kHalfHeight = 240.0f;
constexpr float kRowHeight = 32.0f;
constexpr int32_t kRowOpacityMin = 96;
// How many ticks a resting pointer still selects after its last movement.
constexpr int32_t kSettleTicks = 3;
constexpr uint16_t kSoundHitCursor = 0x9006;
constexpr int32_t kPadA = 0x0100, kPadB = 0x0200, kPadX = 0x0400, kPadY = 0x0800, kPadZ = 0x0010;
constexpr int32_t kPadL = 0x0040, kPadR = 0x0020, kPadStart = 0x1000, kPadDUp = 0x0008, kPadDDown = 0x0004;
constexpr float kMarkerReach = 56.0f;
constexpr int32_t kMapListPitch = 48;
constexpr int32_t kMapListRowsMax = 8;
constexpr int32_t kPanelRows = 6;
constexpr int32_t kPanelOpacitySolid = 128;
constexpr int32_t kPanelOpacityMin = 111;
// Bit 0 of a panel's flags says it is shown; bits 20 and up, one per row, say that the row is
// solid.
constexpr uint32_t kPanelShown = 1u << 0;
constexpr int32_t kPanelSolidBit = 20;
constexpr float kTitleHalfW = 110.0f;
constexpr float kTitleHalfH = 24.0f;
constexpr uint8_t kTitleMenuUp = 128;
constexpr int32_t kVolumeMax = 127;
// The slider's zero lies 4 units inside its rectangle and full volume 242 units further right.
constexpr float kSliderInset = 4.0f;
constexpr float kSliderSpan = 242.0f;
constexpr int32_t kAnchorLeft = 1, kAnchorRight = 2;
constexpr float kShareMin = 0.01f;

enum BattleInfo : uint8_t { kBattleInfoTiles = 125, kBattleInfoRows = 126 };
// Monster tiles on the information screen, rows on its detail page.
constexpr int32_t kBattleInfoItems = 3;

// Top-left corner and size in picture units, before any anchor shift.
struct Rect {
    float x, y, w, h;
};

// The HUD anchor of a rectangle in screen units.
int32_t anchor_of(const Rect& r) {
    // Moves the origin to the picture's centre, as the lookup takes edges measured from there; y
    // still runs downward.
    return display_hud_anchor_at(r.x - kHalfWidth, r.y - kHalfHeight, r.x + r.w - kHalfWidth, r.y + r.h - kHalfHeight);
}

// Rows and markers exist twice: the set being collected in this frame and the complete set of the
// frame before, which the tests read. last_moves and title_moves are separate because the hit test
// and the title hover each compare the movement count on their own.
struct Memory {
    int32_t last_left = 0;
    int32_t last_moves = 0;
    int32_t settle = 0;
    int32_t screen_key = -1;
    int32_t hub_drag = 0;  // 0 none, else slider + 1
    bool bar_drag = false;  // the army screen's scroll bar
    int32_t title_moves = 0;
    uint32_t frame = 0;
    MouseHitRow rows[kMouseHitRows], last_rows[kMouseHitRows];
    int32_t row_count = 0, last_row_count = 0;
    MouseHitMarker markers[kMouseHitMarkers], last_markers[kMouseHitMarkers];
    int32_t marker_count = 0, last_marker_count = 0;
};

Memory g_hit;

bool tracing() { return trace_level(kTraceMouse) != 0; }

// One test's view of the pointer: the picture's scale for the anchor shifts.
struct Probe {
    // A reference to the caller's pointer, so a Probe must not outlive the test it was made for.
    const MousePointer& p;
    float gx, gy;
    bool on_picture;
    bool select;
    bool left_changed;
    int32_t steps;

    float shift(const Rect& r) const {
        // When the right anchor has no shift at this scale, no anchor has one, and the lookup for
        // the rectangle can be skipped.
        if (mouse_layout_anchor_shift(kAnchorRight, p.scale) == 0.0f) return 0.0f;
        return mouse_layout_anchor_shift(anchor_of(r), p.scale);
    }
    // The shift is taken off the pointer instead of being added to the rectangle, so the layout
    // numbers in the tests stay unshifted.
    float px(const Rect& r) const { return gx + kHalfWidth - shift(r); }
    float py() const { return kHalfHeight - gy; }
    bool in(const Rect& r) const {
        const float x = px(r), y = py();
        // The right and bottom edges are outside, so touching neighbours cannot both be hit, and a
        // rectangle of zero width is not hit at all.
        return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
    }
};

template <typename T>
void select_item(const Probe& probe, T& variable, int32_t item, const char* name) {
    // The variable is written and the sound played just when the item changes; a pointer moving
    // within one item stays silent.
    if (!probe.select || static_cast<int32_t>(variable) == item) return;
    variable = static_cast<T>(item);
    snd_play(kSoundHitCursor);
    if (tracing()) std::printf("[mouse] frame %u: %s item %d under the pointer\n", g_hit.frame, name, item);
}

// A number for the current screen and its step. mouse_hit_test compares it to notice that the
// screen changed under a resting pointer. The scenes handled here add a tag in bits 8 to 10 to
// keep their keys apart.
int32_t screen_key() {
    switch (game_current_scene()) {
        case kSceneTeam:
        case kSceneChallenge: return team_state().mode | 0x100;
        case kSceneBattle: return battle_state().phase << 12 | 0x300;
        case kSceneHub: return hub_get_state().host.state | 0x400;
        case kSceneMap: {
            // The mask drops bit 9 of the phase, because that bit is the map's tag 0x200.
            const MapState& m = map_get_state();
            return static_cast<int32_t>((m.mode << 12) + (m.phase & 0xDFF)) | 0x200;
        }
        default: return game_state().scene_cur;
    }
}

// The most opaque prompt row of the last drawn frame under the pointer.
bool prompt_row(const Probe& probe, MouseHitResult* r) {
    const MouseHitRow* best = nullptr;
    for (int32_t i = 0; i < g_hit.last_row_count; ++i) {
        const MouseHitRow& row = g_hit.last_rows[i];
        // Faint rows and rows whose icon stands for no button cannot be pressed.
        if (row.opacity < kRowOpacityMin || mouse_hit_button_mask(row.button) == 0) continue;
        if (!probe.in(Rect{row.x, row.y, row.width, row.height})) continue;
        // On equal opacity the row that was added first is kept.
        if (best == nullptr || row.opacity > best->opacity) best = &row;
    }
    if (best == nullptr) return false;
    r->known = 1;
    r->buttons = mouse_hit_button_mask(best->button);
    r->has_buttons = 1;
    return true;
}

void press(MouseHitResult* r, int32_t buttons) {
    r->buttons = buttons;
    r->has_buttons = 1;
}

constexpr int32_t kTeamMarshalTiles = 10;
constexpr int32_t kTeamSortKeys = 9;
constexpr int32_t kTeamListCells = 12;
constexpr int32_t kCardRowsShown = 15;
constexpr float kBarLeft = 45.0f;
constexpr float kBarSpan = 222.0f;
constexpr int32_t kCursorBoxesAll = -1;

// The wheel scrolls a list's first row within 0..last; a notch toward the user is one row on.
template <typename T>
void wheel_scroll(const Probe& probe, T& first, int32_t last) {
    if (!probe.select || probe.steps == 0) return;
    // Positive steps go toward the top of the list. At row 0 one more such step gives -1, is
    // clamped back to 0 and counts as no change, so there is no sound. Callers keep last at 0 or
    // more, which the clamp needs.
    const int32_t moved = std::clamp(static_cast<int32_t>(first) - probe.steps, 0, last);
    if (moved == static_cast<int32_t>(first)) return;
    first = static_cast<T>(moved);
    snd_play(kSoundHitCursor);
}

// The scroll bar under the list: a press on it starts a drag that sets the first row
// from the pointer while the button is held. True when the pointer is taken by it.
template <typename T>
bool scroll_bar(const Probe& probe, T& first, int32_t last) {
    const Rect bar{25, 432, 262, 28};
    const bool on = probe.in(bar);
    // Releasing the button ends the drag wherever the pointer is; until then it may leave the bar.
    if (!probe.p.left_held) g_hit.bar_drag = false;
    else if (on && (probe.left_changed || probe.p.left_held)) g_hit.bar_drag = true;
    if (g_hit.bar_drag) {
        if (last > 0) {
            // The usable part runs from 45 to 267, and beyond it the share stays at 0 or 1. With
            // last at 7, a pointer at 156 gives a share of 0.5, and 3.5 + 0.5 makes row 4.
            const float share = std::clamp((probe.px(bar) - kBarLeft) / kBarSpan, 0.0f, 1.0f);
            first = static_cast<T>(static_cast<int32_t>(last * share + 0.5f));
        }
        return true;
    }
    // Hovering over the bar also claims the pointer, so the caller tests no cell behind it.
    return on;
}

// An unknown kind leaves the rectangle empty, and an empty one cannot be hit.
Rect card_rect(MouseCardMenuKind kind, int32_t index) {
    Rect r{};
    mouse_card_menu_rect(kind, index, &r.x, &r.y, &r.w, &r.h);
    return r;
}

void team_test(const Probe& probe, MouseHitResult* r) {
    TeamState& st = team_state();
    constexpr uint8_t kNoLayout = kTeamChallenge | kTeamBackFromBattle;
    // Both flags must be set to leave here; one alone still has a layout. Leaving before known is
    // set makes a click count as A.
    if ((st.flags & kNoLayout) == kNoLayout || st.mode >= kTeamOpponent) return;
    r->known = 1;
    // While this is set, mouse_frame holds a press back, so it is judged against the settled
    // screen.
    r->busy = st.readiness < kTeamReady || cursor_box_is_moving(kCursorBoxesAll) ? 1 : 0;
    // Prompt rows come before the tiles and are tested even with the pointer off the picture.
    if (prompt_row(probe, r)) return;
    r->no_item = 1;
    if (!probe.on_picture) return;
    // found(0) marks an item without buttons of its own: it clears no_item, and the click is then
    // A on the selected item.
    auto found = [&](int32_t buttons) {
        r->no_item = 0;
        if (buttons) press(r, buttons);
    };
    switch (st.mode) {
        case kTeamSelect:
            for (int32_t i = 0; i < kTeamMarshalTiles; ++i) {
                const Formation* f = formation_get(st.side, i);
                // A tile that is not owned or has no usable formation is passed over, so a click
                // there presses nothing.
                if (!marshal_is_owned(st.side, i) || f == nullptr || f->marshal >= kTeamMarshalLast + 1) continue;
                if (!probe.in(card_rect(kCardMenuMarshalTile, i))) continue;
                select_item(probe, st.team_cursor, i, "marshal");
                return found(0);
            }
            return;
        case kTeamInfo: case kTeamLook: case kTeamFormation: case kTeamMonsterInfo:
            if (probe.in(card_rect(kCardMenuArrowLeft, 0))) return found(kPadL);
            if (probe.in(card_rect(kCardMenuArrowRight, 0))) return found(kPadR);
            for (int32_t i = 0; i < kTeamSlots; ++i) {
                // Two of these modes show the formation's tiles and move slot_cursor; the other
                // two show ability rows and move item_cursor.
                if (st.mode == kTeamInfo || st.mode == kTeamFormation) {
                    if (!probe.in(card_rect(kCardMenuSlotTile, i))) continue;
                    select_item(probe, st.slot_cursor, i, "formation slot");
                } else {
                    if (!probe.in(card_rect(kCardMenuAbilityRow, i))) continue;
                    select_item(probe, st.item_cursor, i, "ability row");
                }
                return found(0);
            }
            return;
        case kTeamMonsterList: {
            // Rounds up so that a partly filled last row counts: with n columns, n + 1 monsters
            // make two rows.
            const int32_t rows = (st.list_count + kTeamListColumns - 1) / kTeamListColumns;
            const int32_t last = std::max(rows - kTeamListRowsShown, 0);
            wheel_scroll(probe, st.list_top, last);
            if (probe.in(card_rect(kCardMenuHeaderL, 0))) return found(kPadL);
            if (probe.in(card_rect(kCardMenuHeaderR, 0))) return found(kPadR);
            for (int32_t i = 0; i < kTeamSortKeys; ++i) {
                if (!probe.in(card_rect(kCardMenuSortKey, i))) continue;
                // Sorting needs a new press, not just hovering, and a key that is not already
                // first. no_item stays set on this path, so the press does not also act as A.
                if (probe.left_changed && !r->busy && st.sort_keys[0] != i) {
                    st.sort_keys[0] = static_cast<uint8_t>(i);
                    team_sort_list();
                    snd_play(kSoundHitCursor);
                    if (tracing()) std::printf("[mouse] frame %u: monster list sorted by key %d\n", g_hit.frame, i);
                }
                return;
            }
            // Tested before the cells, so dragging the bar across the grid selects nothing.
            if (scroll_bar(probe, st.list_top, last)) return;
            for (int32_t i = 0; i < kTeamListCells; ++i) {
                if (!probe.in(card_rect(kCardMenuGridCell, i))) continue;
                // Cells count across rows of three: cell 7 is column 1, row 2.
                select_item(probe, st.list_col, i % 3, "grid column");
                select_item(probe, st.list_row, i / 3, "grid row");
                return found(0);
            }
            return;
        }
        case kTeamItemSlots:
            for (int32_t i = 0; i < kTeamSlots; ++i) {
                if (!probe.in(card_rect(kCardMenuSkillSlot, i))) continue;
                select_item(probe, st.item_cursor, i, "skill slot");
                return found(0);
            }
            return;
        case kTeamCardList: {
            const int32_t last = std::max(skill_card_count() - kCardRowsShown, 0);
            wheel_scroll(probe, st.card_top, last);
            if (scroll_bar(probe, st.card_top, last)) return;
            // card_row counts within the fifteen rows shown, not from the start of the whole list,
            // which card_top scrolls.
            for (int32_t i = 0; i < kCardRowsShown; ++i) {
                if (!probe.in(card_rect(kCardMenuSkillListRow, i))) continue;
                select_item(probe, st.card_row, i, "skill list row");
                return found(0);
            }
            return;
        }
        default: return;
    }
}

// Handles three groups of phases after the prompt rows: the information screens, choosing a target
// by its marker, and the command menus. Other phases are left unknown, so a click there is A.
void battle_test(const Probe& probe, MouseHitResult* r) {
    BattleState& b = battle_state();
    const bool target = b.phase >= kPhaseTargetOwn && b.phase <= kPhaseTargetOtherPick;
    const bool menu = b.phase == kPhaseCommand || b.phase == kPhaseCards;
    if (prompt_row(probe, r)) return;
    if (b.phase == kBattleInfoTiles || b.phase == kBattleInfoRows) {
        r->known = 1;
        r->no_item = 1;
        // The screen ignores the pad while its cursor box travels.
        r->busy = cursor_box_is_moving(kCursorBoxesAll) ? 1 : 0;
        if (!probe.on_picture) return;
        if (probe.in(Rect{4, 370, 26, 28})) return r->no_item = 0, press(r, kPadL);
        if (probe.in(Rect{282, 370, 26, 28})) return r->no_item = 0, press(r, kPadR);
        for (int32_t i = 0; i < kBattleInfoItems; ++i) {
            if (b.phase == kBattleInfoRows) {
                // Rows are 32 high but 28 apart, so neighbours share 4 units. The upper row is
                // tested first and gets them: 282 to 286 belongs to row 0.
                if (!probe.in(Rect{22, 254.0f + 28 * i, 268, 32})) continue;
                if (!r->busy) select_item(probe, b.info_row, i, "battle info row");
                // no_item stays set, so the pointer selects a detail row but a click on it presses
                // nothing.
                return;
            }
            if (!probe.in(Rect{29.0f + 87 * i, 346, 80, 80})) continue;
            r->no_item = 0;
            if (probe.select && !r->busy && b.mon != static_cast<uint32_t>(i)) {
                b.mon = static_cast<uint32_t>(i);
                snd_play(kSoundHitCursor);
                if (tracing()) std::printf("[mouse] frame %u: battle info monster %d under the pointer\n", g_hit.frame, i);
            }
            return;
        }
        return;
    }
    if (target) {
        r->known = 1;
        r->no_item = 1;
        if (!probe.on_picture) return;
        // Markers are placed without an anchor shift.
        const float x = probe.gx + kHalfWidth, y = probe.py();
        const MouseHitMarker* nearest = nullptr;
        float best = kMarkerReach;
        for (int32_t i = 0; i < g_hit.last_marker_count; ++i) {
            const MouseHitMarker& m = g_hit.last_markers[i];
            // Taking the larger of the two distances makes the reach a square. A marker 40 across
            // and 50 down from the pointer is 50 away and within the reach of 56.
            const float d = std::max(std::fabs(m.x - x), std::fabs(m.y - y));
            // A first marker may lie exactly at the limit; a later one must be strictly nearer, so
            // on a tie the earlier marker stays.
            if (d <= best && (nearest == nullptr || d < best)) nearest = &m, best = d;
        }
        constexpr int32_t kSlotButtons[] = {kPadA, kPadY, kPadX};
        // Slots 0, 1 and 2 answer with A, Y and X. A nearest marker with another slot number
        // counts as no item.
        if (nearest != nullptr && nearest->slot >= 0 && nearest->slot < 3) {
            r->no_item = 0;
            press(r, kSlotButtons[nearest->slot]);
        }
        return;
    }
    // The menus have no rectangles of their own here: what prompt_row did not match is empty
    // space, and a click there presses nothing.
    if (menu) r->known = 1, r->no_item = 1;
}

void hub_options(const Probe& probe, MouseHitResult* r) {
    HubOptions& o = hub_get_state().options;
    const float x = static_cast<float>(o.rect[0]), y = static_cast<float>(o.rect[1]);
    const float w = static_cast<float>(o.rect[2]);
    r->known = 1;
    r->no_item = 1;
    if (!probe.on_picture) return;
    if (probe.in(Rect{424, 260, 134, 34})) return r->no_item = 0, press(r, kPadA);
    if (probe.in(Rect{424, 323, 134, 34})) return r->no_item = 0, press(r, kPadB);
    if (!probe.p.left_held) g_hit.hub_drag = 0;
    const Rect sliders[2] = {{x + 25, y + 123, 250, 28}, {x + 25, y + 198, 250, 28}};
    auto set_volume = [&](int32_t slider) {
        const float px = probe.px(sliders[slider]);
        // A pointer 125 units into the slider gives (125 - 4) / 242 = 0.5, and 63.5 + 0.5 makes
        // volume 64. The setters are called only when the volume differs from the current one.
        const float share = std::clamp((px - sliders[slider].x - kSliderInset) / kSliderSpan, 0.0f, 1.0f);
        const int32_t volume = static_cast<int32_t>(share * kVolumeMax + 0.5f);
        if (slider == 0 && snd_get_music_volume() != volume) snd_set_music_volume(volume);
        if (slider == 1 && snd_get_se_volume() != volume) snd_set_se_volume(volume);
    };
    // A running drag follows the pointer even off its slider, and no row is selected meanwhile.
    if (g_hit.hub_drag > 0) {
        set_volume(g_hit.hub_drag - 1);
        return;
    }
    const Rect window{x, y, w, 316};
    const float px = probe.px(window), py = probe.py();
    // Only the sides are checked here; the row edges below take care of the height.
    if (px < x || px >= x + w) return;
    // Each row lies between two neighbouring edges, so this needs one entry more than there are
    // option rows. The sliders start 123 and 198 below the window's top, inside rows 1 and 2.
    constexpr float kRowEdges[] = {16, 88, 166, 241, 316};
    for (int32_t row = 0; row < kHubOptionRows; ++row) {
        if (py < y + kRowEdges[row] || py >= y + kRowEdges[row + 1]) continue;
        select_item(probe, o.row, row, "options row");
        // A click released within one tick still sets the volume it landed on.
        if ((row == 1 || row == 2) && probe.in(sliders[row - 1]) && (probe.left_changed || probe.p.left_held)) {
            // Rows 1 and 2 belong to sliders 0 and 1, so the row number is already the slider + 1
            // that hub_drag stores.
            g_hit.hub_drag = row;
            set_volume(row - 1);
        } else if ((row == 0 || row == 3) && probe.left_changed && probe.p.left_held) {
            // The halves of the window are the two settings: on row 0 the left half turns stereo
            // on and the right half turns it off.
            const int32_t right = px >= x + w / 2 ? 1 : 0;
            if (row == 0) snd_set_stereo(!right);
            else save_set_option_b(right);
        }
        // no_item is still set, so a click on a row changes its setting here and sends no button.
        return;
    }
}

void hub_test(const Probe& probe, MouseHitResult* r) {
    const HubState& h = hub_get_state();
    if (h.host.state == kHubOptions) return hub_options(probe, r);
    if (h.host.state != kHubMenu) return;
    const uint32_t flags = save_get_flags();
    // Without the mission flag, or while waiting, the menu is left unknown and a click is A.
    if (!(flags & kSaveStoryMission) || (flags & kSaveWaiting)) return;
    // While the script starts the mission the hub ignores its menu: a click is A.
    if (h.host.flags & kHubStartMission) return;
    r->known = 1;
    r->no_item = 1;
    if (!probe.on_picture) return;
    // The first three plates are 34 high but start 30 apart. Their order decides the shared strip:
    // y 258 to 262 belongs to the first.
    const struct {
        Rect rect;
        int32_t buttons;
    } plates[] = {
        {{424, 228, 204, 34}, kPadA}, {{424, 258, 132, 34}, kPadY},
        {{424, 288, 112, 34}, kPadZ}, {{424, 355, 204, 34}, kPadStart},
    };
    for (const auto& plate : plates)
        if (probe.in(plate.rect)) return r->no_item = 0, press(r, plate.buttons);
}

// The memory card's yes/no dialog over the title and the hub: the two answers sit
// under the message, and a long message widens and lowers the window.
bool card_dialog_up() {
    // The choice holds 1 or -1 while the question is open; other values, or no message, mean there
    // is nothing to answer.
    const CardWork& w = save_get_card_work();
    return (w.choice == 1 || w.choice == -1) && w.message != 0;
}

void card_dialog_test(const Probe& probe, MouseHitResult* r) {
    constexpr int32_t kMessageGlyphs = 300;
    constexpr float kGlyphUnits = 24.0f;
    constexpr float kTextRoomWidth = 504.0f, kTextRoomHeight = 96.0f, kAnswersY = 246.0f;
    CardWork& w = save_get_card_work();
    uint16_t codes[kMessageGlyphs];
    const int32_t count = text_get_message(kMessageGlyphs, codes, w.message);
    float width = 0.0f, height = 0.0f;
    text_measure(count, codes, &width, &height, kGlyphUnits, kGlyphUnits, 0.0f);
    // Each answer moves outward by half the extra width, and both move down by half the extra
    // height. A text 604 wide gives 50, so the answers start at 28 and 396; one 146 high puts them
    // at 271.
    const float c = width > kTextRoomWidth ? (width - kTextRoomWidth) / 2 : 0.0f;
    const float y = height > kTextRoomHeight ? (height - kTextRoomHeight) / 2 + kAnswersY : kAnswersY;
    r->known = 1;
    if (probe.on_picture) {
        // Leaves with no_item clear, so a click on an answer selects it and then counts as A.
        if (probe.in(Rect{78 - c, y, 240, 44})) return select_item(probe, w.choice, 1, "card answer");
        if (probe.in(Rect{346 + c, y, 240, 44})) return select_item(probe, w.choice, -1, "card answer");
    }
    r->no_item = 1;
}

// A map menu's item: its rectangle and the variable it selects.
struct MapItem {
    Rect rect;
    uint8_t* variable;
    int32_t value;
};

// A row is as wide as its text at 12 units a character plus 56: a length of 10 gives 176.
Rect panel_row_rect(const HudNoticeList& panel, int32_t n) {
    return Rect{static_cast<float>(panel.x), static_cast<float>(panel.y) + kRowHeight * n,
                12.0f * panel.lengths[n] + 56, kRowHeight};
}

int32_t panel_row_opacity(const MapGuide& guide, int32_t shown, int32_t n) {
    // A row marked solid has full opacity whatever the list's fading colour says.
    return (guide.flags[shown] & (1u << (kPanelSolidBit + n))) ? kPanelOpacitySolid : guide.list[shown].color[3];
}

bool map_panels(const Probe& probe, bool free_cursor, MouseHitResult* r) {
    const MapGuide& guide = map_guide();
    // There are two panels, and the low bit tells which one is showing.
    const int32_t shown = guide.shown & 1;
    const HudNoticeList& panel = guide.list[shown];
    if (!(guide.flags[shown] & kPanelShown) || !probe.on_picture) return false;
    for (int32_t n = 0; n < kPanelRows; ++n) {
        const int32_t length = panel.lengths[n];
        const int32_t mask = mouse_hit_button_mask(panel.icons[n]);
        if (length == 0 || mask == 0) continue;
        // With the free cursor on the map the A and Y rows are passed over, so a click there is
        // left to the tests that follow.
        if (free_cursor && (mask == kPadA || mask == kPadY)) continue;
        if (!probe.in(panel_row_rect(panel, n))) continue;
        const int32_t opacity = panel_row_opacity(guide, shown, n);
        r->known = 1;
        // A row still fading claims the pointer but reports busy, so mouse_frame holds the press
        // until the row is opaque enough or the hold runs out.
        if (opacity > kPanelOpacityMin) {
            press(r, mask);
        } else {
            r->no_item = 1;
            r->busy = 1;
        }
        return true;
    }
    return false;
}

void map_unit_list_test(const Probe& probe, MouseHitResult* r) {
    MapState& m = map_get_state();
    UnitList& list = map_unit_list();
    r->known = 1;
    const int32_t pitch = list.spacing;
    // Row and tab positions are computed from the spacing, so nothing is selected until it has
    // reached its final 48 and the counter is 0.
    if (m.hud_counter != 0 || pitch != kMapListPitch) r->busy = 1;
    if (r->busy || !probe.on_picture) return void(r->no_item = 1);
    const uint32_t phase = m.phase;
    if (phase <= 2 || phase == 10) {
        for (int32_t i = 0; i < kListSides; ++i) {
            if (!probe.in(Rect{378.0f + pitch * i, 72, 48, 48})) continue;
            if (probe.select && list.sel_side != i) {
                // The old row number may not exist under the other tab, so a new tab starts at its
                // first unit.
                list.sel_unit = 0;
                list.sel_side = static_cast<uint8_t>(i);
                snd_play(kSoundHitCursor);
                if (tracing()) std::printf("[mouse] frame %u: unit list tab %d under the pointer\n", g_hit.frame, i);
            }
            // Tabs change by selection alone; a click on one presses nothing.
            return void(r->no_item = 1);
        }
        // A side beyond the tabs falls back to the first, which keeps the index into unit_count in
        // range.
        const int32_t tab = list.sel_side < kListSides ? list.sel_side : 0;
        const int32_t rows = std::min<int32_t>(m.unit_count[tab], kMapListRowsMax);
        for (int32_t i = 0; i < rows; ++i) {
            if (!probe.in(Rect{302, 80.0f + pitch * i, 64, 48})) continue;
            select_item(probe, list.sel_unit, i, "unit list row");
            // In phase 10 the rows can still be selected, but a click on them presses nothing.
            if (phase == 10) r->no_item = 1;
            return;
        }
    } else if (phase == 11) {
        StatusWindow& s = map_status_window();
        for (int32_t i = 0; i < 3; ++i)
            if (probe.in(Rect{s.x + 15.0f + 87 * i, static_cast<float>(s.y + s.h - 116), 76, 76}))
                select_item(probe, s.tile, i, "unit list monster");
    }
    r->no_item = 1;
}

// Tries the guide panels first, then the unit list, then builds the item list of the open menu for
// its mode and phase and looks for the pointer in it. Combinations it does not handle return
// before known is set, and a click there is A.
void map_test(const Probe& probe, MouseHitResult* r) {
    MapState& m = map_get_state();
    // The same states as mouse_map_cursor_active, plus the debug mode.
    const bool free_cursor = (m.mode == kMapModeIdle && m.phase < 10) || (m.mode == kMapModeBase && m.phase == 11) ||
                             m.mode == kMapModeDebug;
    if (m.mode == kMapModeList && m.phase < 2) r->right_buttons = kPadZ;
    if (map_panels(probe, free_cursor, r)) return;
    if (m.mode == kMapModeList) return map_unit_list_test(probe, r);
    if (m.mode != kMapModeIdle && m.mode != kMapModeBase) return;
    UnitInfo& info = map_unit_info();
    BaseWindow& base = map_base_window();
    const bool base_menu = m.mode == kMapModeBase;
    // The unit info and base windows each have a cursor box; these references make the shared code
    // below move the one that belongs to the open menu.
    uint32_t& cursor_flags = base_menu ? base.cursor_flags : info.cursor_flags;
    HudBox& cursor = base_menu ? base.cursor : info.cursor;
    // Filled with one entry per item of the current phase, so no branch may add more than
    // kMapSlots.
    MapItem items[kMapSlots]{};
    int32_t count = 0;
    const char* name = nullptr;
    const Rect w1{static_cast<float>(base.cmd_x), static_cast<float>(base.cmd_y), static_cast<float>(base.cmd_w),
                  static_cast<float>(base.cmd_h)};
    const Rect w2{static_cast<float>(base.x), static_cast<float>(base.y), static_cast<float>(base.w),
                  static_cast<float>(base.h)};
    const MapBase* record = base_menu ? map_base_get(base.base) : nullptr;
    if (base_menu && (record == nullptr || record->kind == kMapNone)) return;
    if (!base_menu && (m.phase == 12 || m.phase == 21 || m.phase == 22)) {
        name = "unit info skill";
        for (int32_t i = 0; i < 3; ++i) items[count++] = {{info.x + 8.0f, info.y + 242.0f + 28 * i, 264, 28}, &info.row, i};
    } else if (!base_menu && (m.phase == 11 || m.phase == 13)) {
        // Phase 13 picks the target of an item: the cursor there follows the target tile.
        name = "unit info monster";
        uint8_t* variable = m.phase == 13 ? &info.target : &info.monster;
        for (int32_t i = 0; i < 3; ++i)
            items[count++] = {{info.x + 15.0f + 87 * i, info.y + 334.0f, 76, 76}, variable, i};
    } else if (base_menu && m.phase == 0) {
        // Another side's base shows its panel only: it has no commands.
        if (record->owner != 0) return;
        name = "base command";
        for (int32_t i = 0; i < 5; ++i) items[count++] = {{w1.x + 8, w1.y + 8 + 28.0f * i, 120, 28}, &base.kind, i};
    } else if (base_menu && (m.phase == 10 || m.phase == 30 || m.phase == 50)) {
        name = "garrison unit";
        // The record's count is limited to the size of items. Units stand four to a row: unit 5 is
        // in column 1, row 1, at 79 across and 146 down from the window's corner.
        const int32_t units = std::min<int32_t>(record->garrison_count, kMapSlots);
        for (int32_t i = 0; i < units; ++i)
            items[count++] = {{w2.x + 15 + 64.0f * (i % 4), w2.y + 98 + 48.0f * (i / 4), 60, 44}, &base.slot, i};
    } else if (base_menu && (m.phase == 20 || m.phase == 31 || m.phase == 51)) {
        name = "list tile";
        uint8_t* variable = m.phase == 20 ? &base.sub : &base.mmon;
        for (int32_t i = 0; i < (m.phase == 20 ? 2 : 3); ++i)
            items[count++] = {{w2.x + 15 + 87.0f * i, w2.y + w2.h - 116, 76, 76}, variable, i};
    } else if (base_menu && m.phase == 32) {
        name = "list row";
        for (int32_t i = 0; i < 3; ++i) items[count++] = {{w2.x + 8, w2.y + 214 + 28.0f * i, 264, 28}, &base.sub, i};
    } else if (base_menu && m.phase == 40) {
        name = "shop row";
        // An empty shop row gets width 0, and the search below skips it. It still takes its place
        // in the list, so the rows after it keep their values.
        constexpr uint8_t kNoItem = 255;
        for (int32_t i = 0; i < 3; ++i)
            items[count++] = {{w1.x + 8, w1.y + 69 + 28.0f * i, record->shop[i].card != kNoItem ? 304.0f : 0.0f, 28},
                              &base.sub, i};
    } else {
        return;
    }
    r->known = 1;
    // While the counter runs the menu reports busy and neither the pointer nor the wheel changes a
    // selection.
    const bool guard = m.hud_counter != 0;
    r->busy = guard ? 1 : 0;
    if (base_menu && m.phase == 20 && probe.on_picture) {
        if (probe.in(Rect{w1.x + 40, w1.y + 33, 32, 16})) return press(r, kPadDUp);
        if (probe.in(Rect{w1.x + 40, w1.y + 143, 32, 16})) return press(r, kPadDDown);
        if (probe.select && probe.steps != 0 && !guard) {
            constexpr int32_t kFacilities = 7;
            // The second remainder brings negative results back into 0 to 6: from slot 0 one
            // positive step gives -1, then 6. A negative step from slot 6 wraps to 0.
            base.slot = static_cast<uint8_t>(((base.slot - probe.steps) % kFacilities + kFacilities) % kFacilities);
            snd_play(kSoundHitCursor);
            map_box_move_start(cursor_flags, cursor, "a mouse wheel");
            if (tracing()) std::printf("[mouse] frame %u: facility %d under the wheel\n", g_hit.frame, base.slot);
        }
    }
    if (probe.on_picture)
        for (int32_t i = 0; i < count; ++i) {
            const MapItem& item = items[i];
            if (item.rect.w <= 0 || !probe.in(item.rect)) continue;
            if (probe.select && !guard && *item.variable != item.value) {
                snd_play(kSoundHitCursor);
                map_box_move_start(cursor_flags, cursor, "a mouse selection");
                *item.variable = static_cast<uint8_t>(item.value);
                if (tracing())
                    std::printf("[mouse] frame %u: map %s item %d under the pointer\n", g_hit.frame, name, item.value);
            }
            // Reached for a hit even if nothing was selected; with no_item clear the click is A.
            return;
        }
    if (tracing() && probe.p.left_held) {
        const Rect first = count > 0 ? items[0].rect : Rect{};
        const int32_t anchor = count > 0 ? anchor_of(first) : -1;
        std::printf("[mouse] frame %u: no item of the map's menu (mode %u phase %x, %d items, first %.0f,%.0f "
                    "%.0fx%.0f, anchor %d, pointer %.1f,%.1f, picture %d)\n",
                    g_hit.frame, m.mode, m.phase, count, first.x, first.y, first.w, first.h, anchor, probe.px(first),
                    probe.py(), probe.on_picture ? 1 : 0);
    }
    r->no_item = 1;
}

}  // namespace

// The share is the part of the window's width that the picture fills. At 0.75, 320 / 0.75 - 320 is
// about 107 units, so left-anchored parts move 107 to the left and right-anchored ones 107 to the
// right. A full share gives 0, and tiny shares are cut off before the division.
float mouse_layout_anchor_shift(int32_t anchor, float share) {
    if (share <= kShareMin) return 0.0f;
    const float a = kHalfWidth / share - kHalfWidth;
    return anchor == kAnchorLeft ? -a : anchor == kAnchorRight ? a : 0.0f;
}

// Looks up one element of a card menu: the kind is the position in the table, so the table's order
// must match MouseCardMenuKind. An unknown kind returns 0 and leaves the outputs untouched; the
// index is not checked.
int mouse_card_menu_rect(int32_t kind, int32_t index, float* x, float* y, float* width, float* height) {
    struct Layout {
        float x, y, w, h;
        float step_x, step_y;  // between neighbours
        int32_t column_length;  // elements down a column; 0: one row or one column
    };
    // Marshal tiles run down two columns of five; grid cells across rows of three.
    static constexpr Layout kLayouts[] = {
        {304, 184, 72, 56, 72, 56, 5},  {29, 346, 80, 80, 87, 0, 0},   {22, 254, 268, 32, 0, 28, 0},
        {317, 141, 254, 27, 0, 27, 0},  {29, 29, 254, 27, 0, 27, 0},   {29, 120, 80, 80, 87, 80, -3},
        {26, 52, 32, 32, 0, 0, 0},      {254, 52, 32, 32, 0, 0, 0},    {61.5f, 57.5f, 21, 21, 21, 0, 0},
        {4, 370, 26, 28, 0, 0, 0},      {282, 370, 26, 28, 0, 0, 0},
    };
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kLayouts))) return 0;
    const Layout& l = kLayouts[kind];
    // With a length of 0 both counters equal the index, and the step that is 0 cancels the one not
    // needed.
    int32_t column = index, row = index;
    if (l.column_length > 0) column = index / l.column_length, row = index % l.column_length;
    // A negative length counts the elements across a row. Grid cell 7 is column 1, row 2, at 29 +
    // 87 = 116 and 120 + 160 = 280.
    if (l.column_length < 0) column = index % -l.column_length, row = index / -l.column_length;
    *x = l.x + l.step_x * column;
    *y = l.y + l.step_y * row;
    *width = l.w;
    *height = l.h;
    return 1;
}

int32_t mouse_hit_button_mask(int32_t code) {
    // Codes 7 to 9 have no button and give 0, as does a code outside the table; callers take 0 as
    // not pressable.
    constexpr int32_t kMasks[] = {kPadA, kPadB, kPadX, kPadY, kPadZ, kPadL, kPadR, 0, 0, 0, kPadStart};
    return code >= 0 && code < static_cast<int32_t>(std::size(kMasks)) ? kMasks[code] : 0;
}

void mouse_hit_add_row(int32_t, int32_t, int32_t, int32_t x, int32_t y, int32_t width, int32_t button, int32_t solid,
                       int32_t opacity) {
    // Rows beyond the array's size are dropped for this frame.
    if (g_hit.row_count >= kMouseHitRows) return;
    g_hit.rows[g_hit.row_count++] = MouseHitRow{static_cast<float>(x), static_cast<float>(y),
                                                static_cast<float>(width), kRowHeight, button, solid, opacity};
}

void mouse_hit_add_battle_unit(int32_t side, int32_t slot, int32_t x, int32_t y) {
    // The marker just drawn follows its unit over the 3-D view, not the panels' anchors.
    constexpr float kMarkerHalf = 32.0f;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Done before the limit check, so a marker that no longer fits the list is still marked for
    // drawing.
    hud_mark_last_over_3d(fx - kMarkerHalf, fy - kMarkerHalf, fx + kMarkerHalf, fy + kMarkerHalf);
    if (g_hit.marker_count >= kMouseHitMarkers) return;
    g_hit.markers[g_hit.marker_count++] =
        MouseHitMarker{side, slot, static_cast<float>(x) + kHalfWidth, static_cast<float>(y) + kHalfHeight};
}

// Call it once per frame: a second call before new rows arrive would copy an empty list over the
// last frame's.
void mouse_hit_begin_frame(uint32_t frame) {
    g_hit.frame = frame;
    std::fill(std::begin(g_hit.last_rows), std::end(g_hit.last_rows), MouseHitRow{});
    std::copy(g_hit.rows, g_hit.rows + g_hit.row_count, g_hit.last_rows);
    g_hit.last_row_count = g_hit.row_count;
    std::copy(g_hit.markers, g_hit.markers + g_hit.marker_count, g_hit.last_markers);
    g_hit.last_marker_count = g_hit.marker_count;
    g_hit.row_count = g_hit.marker_count = 0;
}

void mouse_hit_test(const MousePointer* p, MouseHitResult* out) {
    *out = MouseHitResult{};
    // Taken before any early return, so wheel steps made with the pointer outside do not pile up
    // and scroll a list later.
    const int32_t steps = mouse_take_wheel_steps();
    if (!p->on || !p->inside) return;
    const bool left_changed = p->left_presses != g_hit.last_left;
    g_hit.last_left = p->left_presses;
    const bool moved = p->moves != g_hit.last_moves;
    if (moved) {
        g_hit.last_moves = p->moves;
        g_hit.settle = kSettleTicks;
        g_hit.screen_key = screen_key();
    } else if (g_hit.settle > 0 && screen_key() != g_hit.screen_key) {
        // A new screen ends the settling, so a resting pointer does not override the selection
        // that screen opens with.
        g_hit.settle = 0;
    }
    MouseSettings settings{};
    mouse_get_settings(&settings);
    const bool hover = settings.hover_select != 0;
    // Movement, the wheel or, with hovering on, the settling ticks allow a selection. With
    // hovering off a new press on this tick is needed as well.
    const bool select = (moved || steps != 0 || (g_hit.settle > 0 && hover)) && (hover || left_changed);
    // Counted down after its use above, so three still ticks follow a movement with selection
    // allowed.
    if (!moved && g_hit.settle > 0) --g_hit.settle;
    if (game_is_paused()) {
        out->known = 1;
        // While the game is paused a click anywhere is START, and no scene is tested.
        press(out, kPadStart);
        return;
    }
    const Probe probe{*p, p->game_x, p->game_y, p->on_picture != 0, select, left_changed, steps};
    const int32_t scene = game_current_scene();
    // The dialog covers the title or hub behind it, so it takes the pointer alone.
    if ((scene == kSceneTitle || scene == kSceneHub) && card_dialog_up()) return card_dialog_test(probe, out);
    switch (scene) {
        case kSceneTeam:
        case kSceneChallenge: team_test(probe, out); break;
        case kSceneBattle: battle_test(probe, out); break;
        case kSceneHub: hub_test(probe, out); break;
        case kSceneMap: map_test(probe, out); break;
        default: break;
    }
}

// Tells whether the pointer places the map cursor directly. mouse_frame uses it to hold presses
// during movement and to let the wheel zoom.
int mouse_map_cursor_active() {
    if (game_current_scene() != kSceneMap || game_is_paused()) return 0;
    const MapState& m = map_get_state();
    return (m.mode == kMapModeIdle && m.phase < 10) || (m.mode == kMapModeBase && m.phase == 11) ? 1 : 0;
}

void mouse_title_hover(uint32_t frame) {
    MousePointer p{};
    mouse_get_pointer(&p);
    mouse_title_hover_at(&p, frame);
}

void mouse_title_hover_at(const MousePointer* pointer, uint32_t frame) {
    const MousePointer& p = *pointer;
    MouseSettings settings{};
    mouse_get_settings(&settings);
    const bool moved = p.moves != g_hit.title_moves;
    // Stored before the checks, so movement made on another screen does not count once the title
    // appears.
    g_hit.title_moves = p.moves;
    if (!p.on || !p.inside || !moved || !settings.hover_select || game_current_scene() != kSceneTitle) return;
    TitleState& t = title_state();
    struct Point {
        float x, y;
    };
    // The level list fills one point per level, so kTitleLevels must not exceed this size.
    Point points[5];
    int32_t count = 0;
    uint8_t* variable = nullptr;
    const char* name = nullptr;
    // Each menu reacts only at its full opacity, so a fading menu ignores the pointer.
    if (t.state == 4 && t.main_alpha == kTitleMenuUp) {
        points[0] = {320, 160}, points[1] = {320, 320}, count = 2, variable = &t.main_choice, name = "title menu";
    } else if ((t.state == 5 || t.state == 8) && t.mode_alpha == kTitleMenuUp) {
        points[0] = {320, 160}, points[1] = {320, 320}, count = 2, variable = &t.mode_choice, name = "title second menu";
    } else if (t.state == 13 && t.level_alpha == kTitleMenuUp) {
        // The list is drawn from the second seventh of the screen down.
        for (count = 0; count < kTitleLevels; ++count) points[count] = {320, 480.0f / 7 * (count + 2)};
        variable = &t.level_choice, name = "title list";
    } else if (t.state == 14 && t.story_alpha == kTitleMenuUp) {
        points[0] = {495, 401}, points[1] = {145, 401}, count = 2;
        // The third choice needs both low bits of the cleared flags.
        if ((save_get_cleared() & 3) == 3) points[count++] = {320, 324};
        variable = &t.story_choice, name = "hero select";
    } else {
        return;
    }
    const float x = p.game_x + kHalfWidth, y = kHalfHeight - p.game_y;
    for (int32_t i = 0; i < count; ++i) {
        // Each point is the centre of a box 220 wide and 48 high, edges included: the one at 320,
        // 160 covers 210 to 430 and 136 to 184.
        if (std::fabs(x - points[i].x) > kTitleHalfW || std::fabs(y - points[i].y) > kTitleHalfH) continue;
        if (*variable != i) {
            *variable = static_cast<uint8_t>(i);
            snd_play(kSoundHitCursor);
            if (tracing()) std::printf("[mouse] frame %u: %s item %d under the pointer\n", frame, name, i);
        }
        return;
    }
}

// Reports the anchors found for the first slot tile, the first ability row and both arrows.
void mouse_hit_team_anchors(int32_t out[4]) {
    out[0] = anchor_of(card_rect(kCardMenuSlotTile, 0));
    out[1] = anchor_of(card_rect(kCardMenuAbilityRow, 0));
    out[2] = anchor_of(card_rect(kCardMenuArrowLeft, 0));
    out[3] = anchor_of(card_rect(kCardMenuArrowRight, 0));
}

void mouse_hit_map_anchors(int32_t out[6]) {
    const BaseWindow& base = map_base_window();
    const UnitInfo& info = map_unit_info();
    const Rect menu{static_cast<float>(base.cmd_x), static_cast<float>(base.cmd_y), static_cast<float>(base.cmd_w),
                    static_cast<float>(base.cmd_h)};
    const Rect list{static_cast<float>(base.x), static_cast<float>(base.y), static_cast<float>(base.w),
                    static_cast<float>(base.h)};
    out[0] = anchor_of(menu);
    out[1] = anchor_of(list);
    // The unit info window is the unit panel drawn at its place: the panel's size.
    out[2] = anchor_of(Rect{static_cast<float>(info.x), static_cast<float>(info.y), kUnitPanelWidth, kUnitPanelHeight});
    // These offsets repeat the arrows and the first garrison tile of map_test, so a change there
    // belongs here too.
    out[3] = anchor_of(Rect{menu.x + 40, menu.y + 33, 32, 16});
    out[4] = anchor_of(Rect{menu.x + 40, menu.y + 143, 32, 16});
    out[5] = anchor_of(Rect{list.x + 15, list.y + 98, 60, 44});
}

int mouse_hit_panel_row(int32_t n, int32_t out[6]) {
    const MapGuide& guide = map_guide();
    const int32_t shown = guide.shown & 1;
    const HudNoticeList& panel = guide.list[shown];
    // Returns 0 and leaves out untouched when the row is out of range, hidden or empty.
    if (n < 0 || n >= kPanelRows || !(guide.flags[shown] & kPanelShown) || panel.lengths[n] == 0) return 0;
    const Rect rect = panel_row_rect(panel, n);
    out[0] = panel.icons[n];
    out[1] = static_cast<int32_t>(rect.x);
    out[2] = static_cast<int32_t>(rect.y);
    out[3] = static_cast<int32_t>(rect.w);
    out[4] = anchor_of(rect);
    out[5] = panel_row_opacity(guide, shown, n);
    return 1;
}

void mouse_hit_list_info(int32_t out[5]) {
    const UnitList& list = map_unit_list();
    const StatusWindow& s = map_status_window();
    const int32_t pitch = list.spacing;
    const int32_t tab = list.sel_side < kListSides ? list.sel_side : 0;
    out[0] = pitch;
    out[1] = map_get_state().unit_count[tab];
    // Covers the tabs as one strip: the pitch times the gaps between them plus the last tab's 48
    // units.
    out[2] = anchor_of(Rect{378, 72, static_cast<float>(pitch * (kListSides - 1) + 48), 48});
    out[3] = anchor_of(Rect{302, 80, 64, 48});
    out[4] = anchor_of(Rect{static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.w),
                            static_cast<float>(s.h)});
}

// Reads the rows collected so far in this frame, not the set the hit test searches, so it finds
// none right after mouse_hit_begin_frame.
int mouse_hit_row_info(int32_t n, int32_t out[6]) {
    if (n < 0 || n >= g_hit.row_count) return 0;
    const MouseHitRow& row = g_hit.rows[n];
    out[0] = row.button;
    out[1] = static_cast<int32_t>(row.x);
    out[2] = static_cast<int32_t>(row.y);
    out[3] = static_cast<int32_t>(row.width);
    out[4] = row.opacity;
    out[5] = anchor_of(Rect{row.x, row.y, row.width, row.height});
    return 1;
}

int mouse_hit_marker_info(int32_t n, int32_t out[5]) {
    constexpr int32_t kAnchorOver3d = 4;
    if (n < 0 || n >= g_hit.marker_count) return 0;
    const MouseHitMarker& m = g_hit.markers[n];
    out[0] = m.side;
    out[1] = m.slot;
    out[2] = static_cast<int32_t>(m.x);
    out[3] = static_cast<int32_t>(m.y);
    // A fixed code instead of a lookup, because markers follow units in the 3-D view and get no
    // anchor shift.
    out[4] = kAnchorOver3d;
    return 1;
}

// The press and movement counts restart at 0 as well, so a pointer whose counts are not 0 looks
// moved and pressed at the next test.
void mouse_hit_reset() { g_hit = Memory{}; }

uint32_t mouse_hit_frame() { return g_hit.frame; }
