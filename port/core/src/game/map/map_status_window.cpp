#include "port/core/src/game/map/map_status_window.h"

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/hud/hud_values.h"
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
            Minimap& mini = map_minimap();
            mini.fx = -219.0f;
            mini.flags |= kWinShown | kMiniFadeIn;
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
    for (int32_t i = 0; i < 3; ++i) {
        window_draw(kStyleCell, float(s.x + 13 + 87 * i), float(s.y + s.h - 118), 80.0f, 80.0f, 128);
        window_draw(kStyleCell, float(s.x + 13 + 87 * i), float(s.y + s.h - 30), 80.0f, 16.0f, 128);
    }
}
