/*
 * Chooses and draws the button hints for what the player can do at the moment. map_guide_rebuild()
 * clears the hidden one of two lists, lets the function for the current mode fill it through
 * map_guide_add(), and then swaps the two. map_guide_draw() fades the new list in and the old one
 * out, one step per call, so it has to run once a frame. Rows that are equal in both lists are
 * marked while the new list is filled, which is why the swap comes last.
 */
#include <initializer_list>

#include "port/core/src/game/map/map_guide.h"

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"

namespace {

constexpr int32_t kGuideX = 426, kGuideY = 244;
constexpr uint32_t kSteadyFirst = 20;
// Six bits from bit 20 on, one per row: row 2 is marked by bit 22.
constexpr uint32_t kSteadyMask = 0x3Fu << kSteadyFirst;
constexpr uint8_t kAlphaFull = 128, kFadeStep = 16;
constexpr uint8_t kHoverPlayer = 0, kHoverEnemy = 1, kHoverBase = 2;
constexpr uint8_t kBaseKindSmall = 3;

MapGuide g_guide;

// The list that is not in front; the exclusive or turns 0 into 1 and 1 into 0. After the swap in
// map_guide_rebuild() the same call names the other list.
HudNoticeList& building() { return g_guide.list[g_guide.shown ^ 1]; }

// A base row is not treated as defeated, while a row without a unit record is, so no action is
// offered for it.
bool list_row_defeated(const UnitList& list) {
    if (list.sel_side >= kSideBases) return false;
    const MapUnit* u = map_unit(list.sel_side, list.sel_unit);
    return u == nullptr || (u->flags & kUnitDefeated) != 0;
}

void free_cursor_entries(const MapState& m) {
    // Hints for the thing under the pointer need exactly one candidate. With none or several, just
    // the row 4 hint added at the end remains.
    if (m.hover_count == 1) {
        if (m.hover_kind == kHoverBase) {
            const MapBase* b = map_base_get(m.hover_index);
            if (b != nullptr && b->owner == 0) map_guide_add(2, 0, 119);
            else map_guide_add(2, 3, b != nullptr && b->kind > kBaseKindSmall ? 120 : 115);
        } else if (m.hover_kind == kHoverEnemy) {
            map_guide_add(2, 3, 124);
        } else if (m.hover_kind == kHoverPlayer) {
            map_guide_add(1, 0, 112);
            map_guide_add(2, 3, 124);
        }
    }
    map_guide_add(4, 4, 108);
}

void unit_window_entries(const MapState& m) {
    const UnitInfo& info = map_unit_info();
    switch (m.phase) {
        case 0: free_cursor_entries(m); break;
        case 1: map_guide_add(1, 0, 118), map_guide_add(3, 1, 116); break;
        case 10: map_guide_add(2, 3, 131), map_guide_add(3, 1, 116); break;
        case 11: {
            static constexpr uint16_t kA[3] = {129, 129, 109}, kY[3] = {126, 109, 111};
            // A page number past the table falls back to page 0, which keeps the lookups below in
            // range.
            const uint8_t page = info.page < 3 ? info.page : 0;
            if (m.hover_kind == kHoverPlayer) map_guide_add(1, 0, kA[page]);
            map_guide_add(2, 6, kY[page]);
            map_guide_add(3, 1, 116);
            break;
        }
        case 12: map_guide_add(1, 0, 125), map_guide_add(3, 1, 116); break;
        case 13: map_guide_add(1, 0, 123), map_guide_add(3, 1, 116); break;
        case 21: case 22: map_guide_add(3, 1, 130); break;
        default: break;
    }
}

void unit_list_entries(const MapState& m) {
    const UnitList& list = map_unit_list();
    const bool defeated = list_row_defeated(list);
    switch (m.phase) {
        case 0: {
            if (list.sel_side == 0 && !defeated) map_guide_add(1, 0, 112);
            uint16_t look = 128;
            if (list.sel_side == kSideBases) {
                const MapBase* b = map_base_get(list.sel_unit);
                look = b != nullptr && b->kind > kBaseKindSmall ? 120 : 115;
            }
            map_guide_add(2, 3, look);
            if (!defeated) map_guide_add(3, 6, 132);
            break;
        }
        case 1:
            if (list.sel_side == 0) map_guide_add(1, 0, 112);
            map_guide_add(2, 3, 128);
            break;
        case 2: map_guide_add(1, 0, 118), map_guide_add(2, 3, 128), map_guide_add(3, 1, 116); break;
        case 10:
            if (list.sel_side != kSideBases) map_guide_add(2, 3, 131);
            map_guide_add(3, 1, 116);
            break;
        case 11: {
            static constexpr uint16_t kPage[3] = {126, 109, 111};
            const uint8_t page = map_status_window().page;
            map_guide_add(2, 6, kPage[page < 3 ? page : 0]);
            map_guide_add(3, 1, 116);
            break;
        }
        default: break;
    }
    map_guide_add(4, 4, 107);
}

void base_window_entries(const MapState& m) {
    const BaseWindow& w = map_base_window();
    const MapBase* b = map_base_get(w.base);
    const uint32_t p = m.phase;
    if (p == 0) {
        if (b != nullptr && b->owner == 0) map_guide_add(2, 0, 117);
        map_guide_add(4, 1, 130);
    } else if (p == 10 || p == 11) {
        map_guide_add(2, 0, p == 10 ? 121 : 118);
        map_guide_add(4, 1, 130);
    } else if ((p >= 30 && p <= 32) || p == 40 || (p >= 50 && p <= 52)) {
        map_guide_add(2, 0, 117);
        map_guide_add(4, 1, 130);
    } else if (p == 20 || p == 22 || p == 33 || p == 41) {
        map_guide_add(2, 0, p == 20 ? 117 : p == 22 ? 122 : p == 33 ? 127 : 114);
        map_guide_add(4, 1, 116);
    } else if (p == 29 || p == 39 || p == 49 || p == 59) {
        map_guide_add(2, 0, 113);
    }
}

}  // namespace

MapGuide& map_guide() { return g_guide; }

// List 0 starts in front at full alpha and list 1 hidden at alpha 0. This agrees with shown, which
// the reset has set to 0.
void map_guide_init() {
    g_guide = MapGuide{};
    hud_notice_list_init(&g_guide.list[0], kGuideX, kGuideY, kAlphaFull);
    hud_notice_list_init(&g_guide.list[1], kGuideX, kGuideY, 0);
    g_guide.flags[0] = kWinShown;
}

void map_guide_clear() {
    HudNoticeList& list = building();
    for (int32_t i = 0; i < kHudNoticeEntries; ++i) list.icons[i] = 0, list.lengths[i] = 0, list.messages[i] = 0;
}

// Writes a row of the hidden list and compares it with the same row in front. On a match the
// steady bit goes into the flags of both lists, because they trade places after the rebuild and
// the drawing looks at both. A row out of range is ignored.
void map_guide_add(int32_t row, int32_t icon, uint16_t message) {
    if (row < 0 || row >= kHudNoticeEntries) return;
    HudNoticeList& list = building();
    const HudNoticeList& front = g_guide.list[g_guide.shown];
    hud_notice_list_set(&list, row, icon, message);
    if (list.icons[row] == front.icons[row] && list.lengths[row] == front.lengths[row] &&
        list.messages[row] == front.messages[row]) {
        g_guide.flags[0] |= 1u << (kSteadyFirst + uint32_t(row));
        g_guide.flags[1] |= 1u << (kSteadyFirst + uint32_t(row));
    }
}

void map_guide_rebuild() {
    const MapState& m = map_get_state();
    map_guide_clear();
    // While the map is paused nothing is added, so an empty list comes to the front and the old
    // hints fade out.
    if ((m.flags & kMapPaused) == 0) {
        if (m.mode == kMapModeIdle) unit_window_entries(m);
        else if (m.mode == kMapModeList) unit_list_entries(m);
        else if (m.mode == kMapModeBase) base_window_entries(m);
    }
    g_guide.shown ^= 1;
    g_guide.flags[g_guide.shown] |= kWinShown;
}

void map_guide_draw() {
    const uint8_t front = g_guide.shown, back = front ^ 1;
    HudNoticeList& shown = g_guide.list[front];
    HudNoticeList& fading = g_guide.list[back];
    // The steady bits matter during the cross-fade alone, so each list drops its own when its fade
    // arrives. From 0 to 128 in steps of 16 that takes 8 calls. The list that has faded out also
    // loses kWinShown and is skipped from then on.
    if (!hud_step_up_u8(&shown.color[3], kAlphaFull, kFadeStep)) g_guide.flags[front] &= ~kSteadyMask;
    if (!hud_step_down_u8(&fading.color[3], 0, kFadeStep)) g_guide.flags[back] &= ~(kSteadyMask | kWinShown);
    for (const uint8_t k : {back, front}) {
        if (k == back && (g_guide.flags[back] & kWinShown) == 0) continue;
        HudNoticeList& list = g_guide.list[k];
        for (int32_t i = 0; i < kHudNoticeEntries; ++i) {
            if (list.lengths[i] == 0) continue;
            const bool steady = (g_guide.flags[k] & (1u << (kSteadyFirst + uint32_t(i)))) != 0;
            // A steady row is drawn once, at full alpha, from the front list. Drawing it from both
            // as they fade would make an unchanged hint flicker.
            if (steady && k == back) continue;
            const uint8_t alpha = steady ? kAlphaFull : list.color[3];
            // Centre of the row, 32 units per row: row 2 has its centre at 80 and its window from
            // 64. The window's width follows the text, so a length of 5 gives 116.
            const float c = 16.0f + 32.0f * float(i);
            window_draw(0, float(list.x), float(list.y) + c - 16.0f, float(12 * list.lengths[i] + 56), 32.0f, alpha);
            const uint8_t colour[4] = {list.color[0], list.color[1], list.color[2], alpha};
            hud_draw_text_fit(float(list.x + 40), float(list.y) + c - 12.0f, 6, 24.0f, colour, list.messages[i]);
            icon_draw(list.icons[i], float(list.x + 16), float(list.y) + c, 32.0f, 32.0f, alpha);
        }
    }
}
