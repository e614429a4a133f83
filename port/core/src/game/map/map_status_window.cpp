/*
 * Draws the unit list's status window and moves it between its places on the screen.
 * map_hud_status_window is the way in: it refreshes the selected unit's battle figures, lets
 * motions advance whichever slide is flagged, stops there if the window is hidden, and then paints
 * frame, faint portrait, page and lower row in that order. What lasts from one call to the next
 * sits in the shared StatusWindow: float coordinates for the slides, integer copies for drawing,
 * and the fading alphas. The unit list supplies the selection, and the map phase decides between a
 * unit's page and one of its monsters.
 */
#include <cstring>
#include <initializer_list>

#include "port/core/src/game/map/map_status_window.h"

#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/hud/hud_labels.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/map/map_base_panel.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

constexpr float kLeftOut = -280.0f, kLeftStep = 29.6f;
// Ten steps make each slide: 480 to 302 is 178, or 10 * 17.8, and 302 to 16 is 286, or 10 * 28.6.
// Moving one of the positions means changing its step as well to keep that pace.
constexpr float kBottom = 480.0f, kCompactY = 302.0f, kExpandedY = 16.0f, kRiseStep = 17.8f, kGrowStep = 28.6f;
// The bottom edge stays fixed while the window grows: 464 - 302 gives the compact height 162, 464
// - 16 the expanded 448.
constexpr int32_t kBottomEdge = 464;
constexpr int32_t kFortressFlag = 32;
constexpr int32_t kStatusCommentY = 216;  // the base's comment, four pixels lower than in the base window
constexpr uint8_t kPortraitFull = 16, kPortraitStep = 4;
// Fifteen steps of 2 move the alpha by 30, so a pulse that starts at 128 turns back at 98, before
// it meets the low limit.
constexpr uint8_t kSwatchLow = 96, kSwatchHigh = 128, kSwatchStep = 2;
constexpr int32_t kStyleFrame = 1, kStyleCell = 2;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr uint8_t kAlphaFull = 128;
constexpr int32_t kSwatchTexture = 9;
constexpr float kSwatchSize = 48.0f;
// Only the middle 0.46233 of the picture's width is shown. The strip fills the expanded window
// with 5 left free on each side: 280 - 10 = 270 and 448 - 10 = 438.
constexpr float kPortraitU0 = 0.268835f, kPortraitU1 = 0.731165f, kPortraitW = 270.0f, kPortraitH = 438.0f;

constexpr int32_t kIconMoveClass = 68, kIconType = 11, kIconBattleArt = 54, kIconSpecial = 53;
constexpr int32_t kIconCardPlain = 65, kIconCardStatus = 67;
constexpr int32_t kMonsterNameText = 183, kAbilityText = 800, kBattleArtText = 427, kSpecialText = 614;
constexpr int32_t kCardNameText = 1362;
constexpr uint8_t kPageColour[3][4] = {{16, 128, 16, 128}, {128, 16, 16, 128}, {128, 96, 16, 128}};

// Copies the float rectangle, which keeps the fractions of the steps, to the integers used for
// drawing. The cast cuts toward zero: 16 - 29.6 = -13.6 is drawn at -13.
void follow(StatusWindow& s) {
    s.x = int32_t(s.fx), s.y = int32_t(s.fy), s.w = int32_t(s.fw), s.h = int32_t(s.fh);
}

// The unit's battle figures as it would fight where it stands, terrain and fortress included.
void rebuild_unit(int32_t side, int32_t slot) {
    MapUnit* u = map_unit(side, slot);
    if (u == nullptr || u->unit == nullptr) return;
    if (const Formation* f = formation_get(side, u->unit->side_team & 0x0F)) u->marshal = f->marshal;
    // The terrain is set before the build below, since the figures are to include it.
    battle_set_terrain(port_arena_like(u->terrain));
    if ((u->flags & (kUnitDefeated | kUnitOnMap)) == 0 && u->base < kMapBases) {
        const MapBase& b = *map_base_get(u->base);
        const int32_t fortress =
            (b.facility[0] == kFacilityFortress || b.facility[1] == kFacilityFortress) ? kFortressFlag : 0;
        // Three values share one number: the kind in the low bits, 16 for side 1, and 32 for a
        // fortress in either facility slot. Side 1 in a fortress of kind 3 gives 32 | 16 | 3 = 51.
        battle_set_terrain_owner(fortress | side * 16 | b.kind);
    }
    unit_build_from_formation(side, slot, -1, 0);
}

// Advances each flagged slide by one step. A block clears its own flag in the tick its step call
// reports no more movement, and calls map_guard_end with the name of that motion; without the
// clearing it would run again on the next tick.
void motions(StatusWindow& s) {
    if (s.flags & kStatusLeaveLeft) {
        const int moving = hud_step_down_f32(&s.fx, kLeftOut, kLeftStep);
        follow(s);
        if (!moving) {
            s.flags &= ~(kWinShown | kStatusLeaveLeft);
            map_get_state().guide_rebuild = 1;
            // Once off the left edge, the window is parked at y 480 with its compact size, which
            // is where the enter slide starts. That slide moves y alone.
            s.fx = 16.0f, s.fy = kBottom, s.fw = 280.0f, s.fh = 162.0f;
            follow(s);
            s.page = 0;
            s.tile = 1;
            // The mini-map slid out while the window was expanded: back in place, or it stays off screen.
            map_minimap_home();
            map_minimap().flags |= kWinShown | kMiniFadeIn;
            map_guard_end("status window leaves left");
        }
    }
    if (s.flags & kStatusEnter) {
        const int moving = hud_step_down_f32(&s.fy, kCompactY, kRiseStep);
        s.y = int32_t(s.fy);
        if (!moving) {
            s.flags &= ~kStatusEnter;
            map_guard_end("status window enters");
        }
    }
    if (s.flags & kStatusLeaveDown) {
        const int moving = hud_step_up_f32(&s.fy, kBottom, kRiseStep);
        s.y = int32_t(s.fy);
        if (!moving) {
            s.flags &= ~(kWinShown | kStatusLeaveDown);
            map_guard_end("status window leaves down");
        }
    }
    if (s.flags & kStatusExpand) {
        const int moving = hud_step_down_f32(&s.fy, kExpandedY, kGrowStep);
        s.y = int32_t(s.fy);
        // The height follows from y so that the bottom edge stays at 464: after the first step y
        // is 273.4, drawn at 273, and the height is 191.
        s.h = kBottomEdge - s.y;
        s.fh = float(s.h);
        if (!moving) {
            s.flags &= ~kStatusExpand;
            map_guard_end("status window expands");
        }
    }
    if (s.flags & kStatusShrink) {
        const int moving = hud_step_up_f32(&s.fy, kCompactY, kGrowStep);
        s.y = int32_t(s.fy);
        s.h = kBottomEdge - s.y;
        s.fh = float(s.h);
        if (!moving) {
            s.flags &= ~kStatusShrink;
            map_guard_end("status window shrinks");
        }
    }
}

// Draws a power as ten icons in two rows of five, the first from x0, y0 and the second from x1,
// y1. Power 7 lights the first row and two icons of the second, the rest being drawn at half
// brightness. A power above 10 lights all ten.
void pips(int32_t power, int32_t icon, int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint8_t alpha) {
    for (int32_t k = 1; k <= 10; ++k) {
        const uint8_t g = power >= k ? 128 : 64;
        const uint8_t c[4] = {g, g, g, alpha};
        const int32_t x = k <= 5 ? x0 + 20 * (k - 1) : x1 + 20 * (k - 6);
        icon_draw_color(icon, c, float(x), float(k <= 5 ? y0 : y1), 20.0f, 20.0f);
    }
}

// The colour swatch pulses with the HUD's frame counter: half a second dimming, half brightening.
void swatch_pulse(StatusWindow& s) {
    if (map_get_state().hud_frame % 30 < 15) hud_step_down_u8(&s.swatch_alpha, kSwatchLow, kSwatchStep);
    else hud_step_up_u8(&s.swatch_alpha, kSwatchHigh, kSwatchStep);
}

void swatch_draw(const StatusWindow& s, const uint8_t* colour, uint8_t alpha) {
    HudSprite swatch{};
    swatch.flags = kHudAtOnce;
    swatch.texture = draw_asset_image(kAssetSystem, 0, kSwatchTexture);
    if (swatch.texture == nullptr) return;
    swatch.uv1[0] = swatch.uv1[1] = 1.0f;
    std::memcpy(swatch.color, colour, 3);
    // The pulse is scaled by the page's alpha out of 128: a pulse of 96 at alpha 64 gives 48.
    swatch.color[3] = uint8_t(s.swatch_alpha * alpha / kAlphaFull);
    swatch.pos[0] = float(s.x + 204) - kHudHalfWidth, swatch.pos[1] = float(s.y + 168) - kHudHalfHeight;
    swatch.size[0] = swatch.size[1] = kSwatchSize;
    hud_draw_sprite(&swatch);
}

// The marshal's page. Its blocks appear one by one as the window grows, because the lower row
// hangs from the bottom edge and would share their place earlier. That row starts 118 above the
// bottom, so at height 264 it begins at y + 146, below the pips at y + 136. A new block needs a
// height threshold worked out in the same way.
void status_page_unit(StatusWindow& s, const MapUnit& u, uint8_t alpha) {
    swatch_pulse(s);
    const int32_t x = s.x, y = s.y, h = s.h;
    const uint8_t grey[4] = {128, 128, 128, alpha};
    for (int32_t line : {44, 80, 226, 229, 232}) map_panel_rule(x, y + line, grey);
    hud_draw_text_fit(float(x + 48), float(y + 12), 6, 24.0f, grey, 370 + u.marshal);
    icon_draw(68 + u.move_class, float(x + 24), float(y + 24), 32.0f, 32.0f, alpha);
    icon_draw(63, float(x + 220), float(y + 24), 40.0f, 24.0f, alpha);
    const BattleUnit* b = u.unit;
    if (b == nullptr) return;
    font_small_printf(0, alpha, "%d", float(x + 240), float(y + 16), 20.0f, 20.0f, 6.0f, b->marshal_stats.level);
    if (h > 185) {
        icon_draw(64, float(x + 52), float(y + 60), 48.0f, 24.0f, alpha);
        font_small_printf(0, alpha, "%d", float(x + 80), float(y + 52), 20.0f, 20.0f, 6.0f, b->marshal_stats.exp);
    }
    const MarshalEntry* e = b->marshal;
    if (h > 263 && e != nullptr) {
        font_small_printf(0, alpha, kLabelBattlePower, float(x + 20), float(y + 88), 18.0f, 18.0f, 4.0f);
        // Powers are packed four bits each: a life_action of 0x73 shows life 3 and action 7.
        pips(e->battle >> 4, 57, x + 32, x + 42, y + 116, y + 136, alpha);
        font_small_printf(0, alpha, kLabelLifePower, float(x + 150), float(y + 88), 18.0f, 18.0f, 4.0f);
        pips(e->life_action & 0x0F, 52, x + 162, x + 172, y + 116, y + 136, alpha);
    }
    if (h > 331 && e != nullptr) {
        font_small_printf(0, alpha, kLabelActionPower, float(x + 60), float(y + 156), 18.0f, 18.0f, 4.0f);
        pips(e->life_action >> 4, 56, x + 72, x + 82, y + 184, y + 204, alpha);
    }
    if (h > 357) swatch_draw(s, b->marshal_stats.aff, alpha);
    if (h > 356) font_small_printf(0, alpha, kLabelAbility, float(x + 89), float(y + 221), 18.0f, 18.0f, 4.0f);
    const MarshalDef* d = b->marshal_def;
    // An ability_level of 0 hides the name for good; otherwise it appears once the marshal has
    // reached that level.
    if (h > 385 && d != nullptr && d->ability_level != 0 && d->ability_level <= b->marshal_stats.level)
        hud_draw_text_fit(float(x + 8), float(y + 242), 11, 24.0f, grey, 41 + d->ability);
}

// One monster of the selected unit: its figures and one of three pages.
void status_page_monster(StatusWindow& s, const BattleUnitMonster* mon, uint8_t alpha) {
    const float x = float(s.x), y = float(s.y);
    const uint8_t grey[4] = {128, 128, 128, alpha};
    for (int32_t line : {44, 80}) map_panel_rule(s.x, s.y + line, grey);
    const uint8_t page = s.page < 3 ? s.page : 2;
    uint8_t lower[4];
    std::memcpy(lower, kPageColour[page], 4);
    lower[3] = alpha;
    for (int32_t line : {226, 229, 232}) map_panel_rule(s.x, s.y + line, lower);
    // An entry counts as present only with a real id. Without one st and def stay null, yet the
    // labels and icons are still drawn. A present monster may lack a def too, so the two are
    // tested separately below.
    const bool present = mon != nullptr && mon->id != kNoMonster;
    const MonsterStats* st = present ? &mon->stats : nullptr;
    const MonsterDef* def = present ? mon->def : nullptr;
    const int32_t id = present ? mon->id : 0;
    if (present) {
        icon_draw(kIconMoveClass + (st->move_speed & 0x0F), x + 24, y + 24, 32.0f, 32.0f, alpha);
        hud_draw_text_fit(x + 48, y + 12, 9, 24.0f, grey, monster_text_id(id, kMonsterNameText + id));
    }
    const auto reached = [&](uint8_t level) { return level != 0 && st != nullptr && level <= st->level; };
    if (page == 0) {
        font_small_printf(0, alpha, kLabelAbility, x + 89, y + 221, 18.0f, 18.0f, 4.0f);
        // Each id has three ability texts in a row: for id 2 they are 807, 808 and 809, passed
        // through monster_text_id. The lines stand at 242, 270 and 298.
        for (int32_t k = 1; k <= 3 && def != nullptr; ++k)
            if (reached(def->ability[k - 1].req_level))
                hud_draw_text_fit(x + 8, y + 214 + 28 * k, 11, 24.0f, grey,
                                  monster_text_id(id, kAbilityText + 3 * id + k));
    } else if (page == 1) {
        font_small_printf(0, alpha, kLabelBattleArts, x + 62, y + 221, 18.0f, 18.0f, 4.0f);
        icon_draw(kIconBattleArt, x + 20, y + 254, 24.0f, 24.0f, alpha);
        if (present) {
            const bool special = def != nullptr && reached(def->special.req_level);
            if (special) icon_draw(kIconSpecial, x + 20, y + 282, 24.0f, 24.0f, alpha);
            const uint8_t yellow[4] = {128, 128, 16, alpha};
            const bool art = def != nullptr && reached(def->battle_art.req_level);
            // The battle art is named in any case, grey until its level is reached and yellow
            // after that; the special is left out until then.
            hud_draw_text_fit(x + 32, y + 242, 10, 24.0f, art ? yellow : grey,
                              monster_text_id(id, kBattleArtText + id));
            if (special)
                hud_draw_text_fit(x + 32, y + 270, 10, 24.0f, grey, monster_text_id(id, kSpecialText + id));
        }
    } else {
        font_small_printf(0, alpha, kLabelItem, x + 116, y + 221, 18.0f, 18.0f, 4.0f);
        for (int32_t r = 0; r < 3 && present; ++r) {
            const CardSlot& card = st->card[r];
            if (card.skill == 255) continue;
            const int32_t icon = hud_card_icon(card.skill);
            icon_draw(icon, x + 20, y + 254 + 28 * r, 24.0f, 24.0f, alpha);
            if (icon == kIconCardPlain || icon == kIconCardStatus)
                font_small_printf(0, alpha, "%d", x + 32, y + 248 + 28 * r, 18.0f, 18.0f, 4.0f, card.uses);
            else
                font_small_printf(0, alpha, kLabelNoCount, x + 32, y + 248 + 28 * r, 18.0f, 18.0f, 4.0f);
            hud_draw_text_fit(x + 56, y + 242 + 28 * r, 9, 24.0f, grey, kCardNameText + card.skill);
        }
    }
    icon_draw(64, x + 52, y + 60, 48.0f, 24.0f, alpha);
    icon_draw(63, x + 200, y + 60, 40.0f, 24.0f, alpha);
    icon_draw(52, x + 52, y + 100, 24.0f, 24.0f, alpha);
    icon_draw(54, x + 32, y + 136, 24.0f, 24.0f, alpha);
    icon_draw(55, x + 32, y + 168, 24.0f, 24.0f, alpha);
    icon_draw(56, x + 32, y + 200, 24.0f, 24.0f, alpha);
    icon_draw(73, x + 164, y + 144, 32.0f, 32.0f, alpha);
    // Like the other figures' icons the type icon always shows; an empty entry has no
    // record (the unit's build clears it), so it reads as type 0.
    const int32_t type = def != nullptr ? def->class_growth & 0x0F : 0;
    icon_draw(kIconType + type, x + 172, y + 192, 32.0f, 32.0f, alpha);
    if (!present) return;
    font_small_printf(0, alpha, "%d", x + 80, y + 52, 20.0f, 20.0f, 6.0f, st->exp);
    font_small_printf(0, alpha, "%d", x + 220, y + 52, 20.0f, 20.0f, 6.0f, st->level);
    font_small_printf(0, alpha, kFormatHp, x + 68, y + 88, 24.0f, 24.0f, 6.0f, st->hp_now, st->hp);
    font_small_printf(0, alpha, "%4d", x + 48, y + 124, 24.0f, 24.0f, 6.0f, st->attack);
    font_small_printf(0, alpha, "%4d", x + 48, y + 156, 24.0f, 24.0f, 6.0f, st->defence);
    font_small_printf(0, alpha, "%2d", x + 48, y + 188, 24.0f, 24.0f, 6.0f, st->energy >> 4);
    font_small_printf(0, alpha, "%4d", x + 184, y + 132, 24.0f, 24.0f, 6.0f, st->power);
    swatch_draw(s, st->aff, alpha);
    swatch_pulse(s);
}

void status_lower_row(StatusWindow& s, const MapState& m, const UnitList& list, bool unit_row) {
    if (list.sel_side == kSideBases) {
        if (const MapBase* b = map_base_get(list.sel_unit))
            map_base_facility_row(*b, {s.x, s.y, s.h, kAlphaFull, false, true, 0});
    } else if (unit_row) {
        const MapUnit* u = map_unit(list.sel_side, list.sel_unit);
        const BattleUnitMonster* mons[3] = {};
        for (int32_t i = 0; i < 3; ++i) {
            // hud_toggle01 turns the tile into a monster entry just as map_hud_status_window does
            // for the monster page, so the outlined tile and the page show the same monster.
            const BattleUnitMonster* mon = u->unit != nullptr ? &u->unit->monster[hud_toggle01(i)] : nullptr;
            mons[i] = mon != nullptr && mon->id != kNoMonster ? mon : nullptr;
        }
        const uint8_t grey[4] = {128, 128, 128, kAlphaFull};
        for (int32_t i = 0; i < 3; ++i) {
            if (mons[i] == nullptr) continue;
            map_monster_picture(mons[i]->id, float(s.x + 17 + 87 * i), float(s.y + s.h - 114), grey);
            map_hp_bar(mons[i]->stats.hp_now, mons[i]->stats.hp, float(s.x + 13 + 87 * i + 4), float(s.y + s.h - 26));
        }
        for (int32_t i = 0; i < 3; ++i) {
            // Cells are 80 wide and 87 apart, at 13, 100 and 187. They end at 267, which makes the
            // marker's width 267 - 13 = 254.
            window_draw(kStyleCell, float(s.x + 13 + 87 * i), float(s.y + s.h - 118), 80.0f, 80.0f, kAlphaFull);
            window_draw(kStyleCell, float(s.x + 13 + 87 * i), float(s.y + s.h - 30), 80.0f, 16.0f, kAlphaFull);
        }
        for (int32_t i = 0; i < 3; ++i)
            if (mons[i] != nullptr)
                font_small_printf(0, kAlphaFull, "%2d", float(s.x + 63 + 87 * i), float(s.y + s.h - 58), 16.0f, 16.0f,
                                  6.0f, mons[i]->stats.level);
    }
    if (m.hud_counter != 0 || (m.phase != 11 && m.phase != 13)) return;
    hud_draw_marker_anchored(1, float(s.x + 13), float(s.y + s.h - 118), 254.0f, 80.0f, kAlphaFull);
    if (m.phase != 11) return;
    // The outline's record lives in the window, so its texture scrolls from tick to tick.
    const float left = float(31 + 87 * s.tile) - kHudHalfWidth;
    // These are screen positions for a window resting at x 16 with its bottom edge at 464, not
    // taken from s.x and s.y. The cells start at x 16 + 13 = 29 and y 464 - 118 = 346; the outline
    // lies 2 inside, from 31 and 348, and measures 76 by 76.
    hud_rect_outline_set(s.outline_points, left, left + 76.0f, 348.0f - kHudHalfHeight, 424.0f - kHudHalfHeight);
    s.outline.points = s.outline_points;
    s.outline.texture = draw_asset_image(kAssetSystem, 1, 4);
    std::memcpy(s.outline.color, kPageColour[list.sel_side < 3 ? list.sel_side : 2], 4);
    hud_draw_strip_2d(&s.outline);
}

// The large faint picture behind the expanded window: the marshal's, or the base's.
void portrait(const StatusWindow& s, const UnitList& list) {
    HudSprite p{};
    p.flags = kHudAtOnce;
    if (list.sel_side == kSideBases) {
        const MapBase* b = map_base_get(list.sel_unit);
        p.texture = b != nullptr ? draw_asset_image(kAssetBase, b->kind, 0) : nullptr;
    } else {
        const MapUnit* u = map_unit(list.sel_side, list.sel_unit);
        p.texture = u != nullptr ? draw_asset_image(kAssetGeneral, u->marshal, 0) : nullptr;
    }
    if (p.texture == nullptr) return;
    p.uv0[0] = kPortraitU0, p.uv1[0] = kPortraitU1, p.uv1[1] = 1.0f;
    p.color[0] = p.color[1] = p.color[2] = kAlphaFull;
    p.color[3] = s.portrait_alpha;
    p.pos[0] = float(s.x + 5) - kHudHalfWidth, p.pos[1] = float(s.y + 5) - kHudHalfHeight;
    p.size[0] = kPortraitW, p.size[1] = kPortraitH;
    hud_draw_sprite(&p);
}

}  // namespace

void map_hud_status_window() {
    const MapState& m = map_get_state();
    StatusWindow& s = map_status_window();
    const UnitList& list = map_unit_list();
    // True only for a unit row within its side's count. Further down the result of map_unit is
    // used without a null test on the strength of this.
    const bool unit_row = list.sel_side < kSideBases && list.sel_unit < m.unit_count[list.sel_side];
    if (unit_row) rebuild_unit(list.sel_side, list.sel_unit);
    // The motions run before the test on kWinShown, as a slide that ends in this tick may clear
    // that flag.
    motions(s);
    if ((s.flags & kWinShown) == 0) return;
    window_draw(kStyleFrame, float(s.x), float(s.y), float(s.w), float(s.h), 128);
    // The portrait brightens only while the window rests at y 16; from the first shrink step on it
    // fades by 4 a tick until it is gone.
    if (s.y == int32_t(kExpandedY)) hud_step_up_u8(&s.portrait_alpha, kPortraitFull, kPortraitStep);
    else hud_step_down_u8(&s.portrait_alpha, 0, kPortraitStep);
    if (s.portrait_alpha != 0) portrait(s, list);
    if (m.phase == 11 && unit_row) {
        const MapUnit* u = map_unit(list.sel_side, list.sel_unit);
        status_page_monster(s, u->unit != nullptr ? &u->unit->monster[hud_toggle01(s.tile)] : nullptr, kAlphaFull);
    } else if (list.sel_side == kSideBases) {
        if (const MapBase* b = map_base_get(list.sel_unit))
            map_base_panel_draw(*b, {s.x, s.y, s.h, kAlphaFull, false, true, kStatusCommentY});
    } else if (unit_row) {
        status_page_unit(s, *map_unit(list.sel_side, list.sel_unit), kAlphaFull);
    }
    status_lower_row(s, m, list, unit_row);
}
