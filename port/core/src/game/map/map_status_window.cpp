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
#include "port/core/src/game/hud/unit_panel.h"
#include "port/core/src/game/map/map_base_panel.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

constexpr float kLeftOut = -280.0f, kLeftStep = 29.6f;
constexpr float kBottom = 480.0f, kCompactY = 302.0f, kExpandedY = 16.0f, kRiseStep = 17.8f, kGrowStep = 28.6f;
constexpr int32_t kBottomEdge = 464;
constexpr int32_t kFortressFlag = 32;
constexpr uint8_t kPortraitFull = 16, kPortraitStep = 4;
constexpr uint8_t kSwatchLow = 96, kSwatchHigh = 128, kSwatchStep = 2;
constexpr int32_t kStyleFrame = 1, kStyleCell = 2;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr uint8_t kAlphaFull = 128;
constexpr int32_t kSwatchTexture = 9;
constexpr float kSwatchSize = 48.0f;
constexpr float kPortraitU0 = 0.268835f, kPortraitU1 = 0.731165f, kPortraitW = 270.0f, kPortraitH = 438.0f;

// The monster page's colour swatch.
HudSprite g_swatch;

void follow(StatusWindow& s) {
    s.x = int32_t(s.fx), s.y = int32_t(s.fy), s.w = int32_t(s.fw), s.h = int32_t(s.fh);
}

// The unit's battle figures as it would fight where it stands, terrain and fortress included.
void rebuild_unit(int32_t side, int32_t slot) {
    MapUnit* u = map_unit(side, slot);
    if (u == nullptr || u->unit == nullptr) return;
    if (const Formation* f = formation_get(side, u->unit->side_team & 0x0F)) u->marshal = f->marshal;
    battle_set_terrain(port_arena_like(u->terrain));
    if ((u->flags & (kUnitDefeated | kUnitOnMap)) == 0 && u->base < kMapBases) {
        const MapBase& b = *map_base_get(u->base);
        const int32_t fortress =
            (b.facility[0] == kFacilityFortress || b.facility[1] == kFacilityFortress) ? kFortressFlag : 0;
        battle_set_terrain_owner(fortress | side * 16 | b.kind);
    }
    unit_build_from_formation(side, slot, -1, 0);
}

void motions(StatusWindow& s) {
    if (s.flags & kStatusLeaveLeft) {
        const int moving = hud_step_down_f32(&s.fx, kLeftOut, kLeftStep);
        follow(s);
        if (!moving) {
            s.flags &= ~(kWinShown | kStatusLeaveLeft);
            map_get_state().guide_rebuild = 1;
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

void pips(int32_t power, int32_t icon, int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint8_t alpha) {
    for (int32_t k = 1; k <= 10; ++k) {
        const uint8_t g = power >= k ? 128 : 64;
        const uint8_t c[4] = {g, g, g, alpha};
        const int32_t x = k <= 5 ? x0 + 20 * (k - 1) : x1 + 20 * (k - 6);
        icon_draw_color(icon, c, float(x), float(k <= 5 ? y0 : y1), 20.0f, 20.0f);
    }
}

void status_page_unit(const StatusWindow& s, const MapUnit& u, uint8_t alpha) {
    const int32_t x = s.x, y = s.y, h = s.h;
    const uint8_t grey[4] = {128, 128, 128, alpha};
    for (int32_t line : {44, 80, 226, 229, 232}) map_panel_rule(x, y + line, grey);
    hud_draw_text_fit(float(x + 48), float(y + 12), 6, 24.0f, grey, 370 + u.marshal);
    icon_draw(68 + u.move_class, float(x + 24), float(y + 24), 32.0f, 32.0f, alpha);
    const BattleUnit* b = u.unit;
    if (b == nullptr) return;
    icon_draw(63, float(x + 220), float(y + 24), 40.0f, 24.0f, alpha);
    font_small_printf(0, alpha, "%d", float(x + 240), float(y + 16), 20.0f, 20.0f, 6.0f, b->marshal_stats.level);
    if (h > 185) {
        icon_draw(64, float(x + 52), float(y + 60), 48.0f, 24.0f, alpha);
        font_small_printf(0, alpha, "%d", float(x + 80), float(y + 52), 20.0f, 20.0f, 6.0f, b->marshal_stats.exp);
    }
    const MarshalEntry* e = b->marshal;
    if (h > 263 && e != nullptr) {
        font_small_printf(0, alpha, kLabelBattlePower, float(x + 20), float(y + 88), 18.0f, 18.0f, 4.0f);
        pips(e->battle >> 4, 57, x + 32, x + 42, y + 116, y + 136, alpha);
        font_small_printf(0, alpha, kLabelLifePower, float(x + 150), float(y + 88), 18.0f, 18.0f, 4.0f);
        pips(e->life_action & 0x0F, 52, x + 162, x + 172, y + 116, y + 136, alpha);
    }
    if (h > 331 && e != nullptr) {
        font_small_printf(0, alpha, kLabelActionPower, float(x + 60), float(y + 156), 18.0f, 18.0f, 4.0f);
        pips(e->life_action >> 4, 56, x + 72, x + 82, y + 184, y + 204, alpha);
    }
    if (h > 357) {
        HudSprite swatch{};
        swatch.flags = kHudAtOnce;
        swatch.texture = draw_asset_image(kAssetSystem, 0, kSwatchTexture);
        swatch.uv1[0] = swatch.uv1[1] = 1.0f;
        std::memcpy(swatch.color, b->marshal_stats.aff, 3);
        swatch.color[3] = uint8_t(s.swatch_alpha * alpha / kAlphaFull);
        swatch.pos[0] = float(x + 204) - kHudHalfWidth, swatch.pos[1] = float(y + 168) - kHudHalfHeight;
        swatch.size[0] = swatch.size[1] = kSwatchSize;
        if (swatch.texture != nullptr) hud_draw_sprite(&swatch);
    }
    if (h > 356) font_small_printf(0, alpha, kLabelAbility, float(x + 89), float(y + 221), 18.0f, 18.0f, 4.0f);
    const MarshalDef* d = b->marshal_def;
    if (h > 385 && d != nullptr && d->ability_level != 0 && d->ability_level <= b->marshal_stats.level)
        hud_draw_text_fit(float(x + 8), float(y + 242), 11, 24.0f, grey, 41 + d->ability);
}

void status_lower_row(const StatusWindow& s, const MapState& m, const UnitList& list, bool unit_row) {
    if (list.sel_side == kSideBases) {
        if (const MapBase* b = map_base_get(list.sel_unit)) map_base_facility_row(*b, {s.x, s.y, s.h, 128, false, true});
    } else if (unit_row) {
        const MapUnit* u = map_unit(list.sel_side, list.sel_unit);
        for (int32_t i = 0; i < 3; ++i) {
            const float left = float(s.x + 13 + 87 * i), top = float(s.y + s.h - 118);
            const BattleUnitMonster* mon = u->unit != nullptr ? &u->unit->monster[hud_toggle01(i)] : nullptr;
            const uint8_t grey[4] = {128, 128, 128, 128};
            if (mon != nullptr && mon->id != kNoMonster) {
                hud_draw_framed_picture(kStyleCell, 1, mon->id, left, top, 80.0f, 80.0f, grey);
                hud_draw_hp_bar(mon->stats, left + 4, float(s.y + s.h - 26), kAlphaFull);
                font_small_printf(0, 128, "%2d", left + 50, top + 60, 16.0f, 16.0f, 6.0f, mon->stats.level);
            } else {
                window_draw(kStyleCell, left, top, 80.0f, 80.0f, 128);
            }
            window_draw(kStyleCell, left, float(s.y + s.h - 30), 80.0f, 16.0f, 128);
        }
    }
    if (m.hud_counter != 0 || (m.phase != 11 && m.phase != 13)) return;
    hud_draw_marker_anchored(1, float(s.x + 13), float(s.y + s.h - 118), 254.0f, 80.0f, 128);
    if (m.phase != 11) return;
    static constexpr uint8_t kSide[3][4] = {{16, 128, 16, 128}, {128, 16, 16, 128}, {128, 96, 16, 128}};
    const float left = float(31 + 87 * s.tile) - kHudHalfWidth;
    map_outline_draw(left, left + 76.0f, 348.0f - kHudHalfHeight, 424.0f - kHudHalfHeight,
                     kSide[list.sel_side < 3 ? list.sel_side : 2]);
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
    const bool unit_row = list.sel_side < kSideBases && list.sel_unit < m.unit_count[list.sel_side];
    if (unit_row) rebuild_unit(list.sel_side, list.sel_unit);
    motions(s);
    if ((s.flags & kWinShown) == 0) return;
    window_draw(kStyleFrame, float(s.x), float(s.y), float(s.w), float(s.h), 128);
    if (s.y == int32_t(kExpandedY)) hud_step_up_u8(&s.portrait_alpha, kPortraitFull, kPortraitStep);
    else hud_step_down_u8(&s.portrait_alpha, 0, kPortraitStep);
    if (m.hud_frame % 30 < 15) hud_step_down_u8(&s.swatch_alpha, kSwatchLow, kSwatchStep);
    else hud_step_up_u8(&s.swatch_alpha, kSwatchHigh, kSwatchStep);
    if (s.portrait_alpha != 0) portrait(s, list);
    if (m.phase == 11 && unit_row) {
        const MapUnit* u = map_unit(list.sel_side, list.sel_unit);
        const uint8_t grey[4] = {128, 128, 128, kAlphaFull};
        static constexpr uint8_t kPageColour[3][4] = {{16, 128, 16, 128}, {128, 16, 16, 128}, {128, 96, 16, 128}};
        for (int32_t line : {44, 80}) map_panel_rule(s.x, s.y + line, grey);
        for (int32_t line : {226, 229, 232}) map_panel_rule(s.x, s.y + line, kPageColour[s.page < 3 ? s.page : 0]);
        if (u->unit != nullptr)
            hud_draw_unit_panel_monster(u->unit, float(s.x), float(s.y), hud_toggle01(s.tile), s.page, 128, &g_swatch);
    } else if (list.sel_side == kSideBases) {
        if (const MapBase* b = map_base_get(list.sel_unit)) map_base_panel_draw(*b, {s.x, s.y, s.h, 128, false, true});
    } else if (unit_row) {
        status_page_unit(s, *map_unit(list.sel_side, list.sel_unit), 128);
    }
    status_lower_row(s, m, list, unit_row);
}
