// The map scene's groups of the autoplay state line: modes and clock, pointer and
// selections, windows and their anchors, the button panel, the script, and every
// unit and base.
#include <algorithm>
#include <cstdarg>

#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/menu/autoplay.h"
#include "port/src/menu/autoplay_groups.h"
#include "port/src/mods/enemy_routes.h"

namespace {

constexpr int32_t kSides = 2;
constexpr int32_t kMonstersPerUnit = 3;
constexpr int32_t kPanelRowsMax = 6;

// Lets the helpers write o("...", values) in place of the full autoplay_append call. It holds a
// pointer to the caller's cursor, so copies of it continue the same line.
struct Out {
    char* out;
    size_t size;
    size_t* at;
    // The format is argument 2 for the attribute because the hidden object pointer counts as
    // argument 1. The values go on as a va_list, since a variadic function cannot hand its "..."
    // to another one.
    void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        autoplay_vappend(out, size, at, format, args);
        va_end(args);
    }
};

// The cap keeps per_base from asking for a base beyond kMapBases.
int32_t base_count() { return std::min<int32_t>(map_get_state().unit_count[kSideBases], kMapBases); }

// " key=" then one item per unit of the side, joined by ",".
template <typename Item>
void per_unit(const Out& o, const char* key, int32_t side, Item item) {
    o(" %s%d=", key, side);
    // Every slot gets an item, whether or not its unit is in use, so the nth item of any of these
    // groups is slot n. The side number becomes part of the key: "uy" for side 1 prints " uy1=".
    for (int32_t slot = 0; slot < kMapSlots; ++slot) {
        if (slot) o(",");
        item(*map_unit(side, slot));
    }
}

template <typename Item>
void per_base(const Out& o, const char* key, Item item) {
    o(" %s=", key);
    for (int32_t b = 0; b < base_count(); ++b) {
        if (b) o(",");
        item(*map_base_get(b));
    }
}

// A base without a definition still takes its place in the groups; callers print a fixed value for
// it, 0.0 for the facilities and -1 for the owner.
bool has_definition(const MapBase& base) { return base.kind != kMapNone; }

// The groups written here have no condition of their own, so a map line has every one of these
// keys, if need be with an empty value as in " mpanel=".
void mode_and_pointer(const Out& o) {
    const MapState& m = map_get_state();
    const MapPointer& p = map_get_pointer();
    const UnitList& list = map_unit_list();
    const BaseWindow& base = map_base_window();
    const UnitInfo& info = map_unit_info();
    const StatusWindow& status = map_status_window();
    o(" map=%d,%d day=%d,%d,%d,%d left=%d mflags=%x,%x,%x", static_cast<int32_t>(m.mode), static_cast<int32_t>(m.phase),
      m.clock[0], m.clock[1], m.clock[2], m.clock[3], static_cast<int32_t>(m.time_limit), m.flags, m.events,
      p.ptr_terrain);
    o(" mgold=%d", m.gold);
    o(" hover=%d.%d.%d sel=%d,%d,%d ptr=%.1f,%.1f dest=%.1f,%.1f menu=%d,%d,%d selq=%d,%d,%d", m.hover_kind,
      m.hover_index, m.hover_count, m.engage_unit, m.engage_target, m.engage_base, p.ptr.x, p.ptr.z, m.dest.x,
      m.dest.z, base.base, base.slot, base.kind, list.sel_count, list.sel_side, list.sel_unit);
    o(" popup=%x,%x", m.popup_flags, m.notice_flags);
    o(" mwin=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", base.cmd_x, base.cmd_y, base.x, base.y, base.h, info.x, info.y,
      m.hud_counter, base.sub, base.mmon);
    o(" minfo=%d,%d,%d", info.monster, info.row, info.target);
    int32_t li[5];
    mouse_hit_list_info(li);
    // The list info is split: its first two numbers open the group and the last three close it,
    // with the unit counts and the status window between them.
    o(" mlist=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", li[0], li[1], m.unit_count[0], m.unit_count[1],
      m.unit_count[2], status.x, status.y, status.w, status.h, status.tile, li[2], li[3], li[4]);
    int32_t an[6];
    mouse_hit_map_anchors(an);
    o(" manch=%d,%d,%d,%d,%d,%d", an[0], an[1], an[2], an[3], an[4], an[5]);
    o(" mpanel=");
    bool first = true;
    for (int32_t n = 0; n < kPanelRowsMax; ++n) {
        int32_t r[6];
        // A row that is not there is skipped and does not end the loop, so the comma depends on
        // "first" and not on n. With rows 1 and 3 present, the text starts with row 1 and has one
        // comma.
        if (!mouse_hit_panel_row(n, r)) continue;
        o("%s%d:%d:%d:%d:%d:%d", first ? "" : ",", r[0], r[1], r[2], r[3], r[4], r[5]);
        first = false;
    }
    const ScriptCtx* script = map_get_script_ctx();
    o(" nodes=%d units=%d,%d mask=%x script=%d,%d,%d,%d", m.unit_count[2], m.unit_count[0], m.unit_count[1],
      m.bases_player, script->mode, script->pc, script->sp, script->wait);
    o(" stage=%d,%d arena=%d", m.stage, m.mission_stage, m.engage_terrain);
}

void units(const Out& o) {
    for (int32_t side = 0; side < kSides; ++side)
        per_unit(o, "uy", side, [&](const MapUnit& u) { o("%.1f", u.pos.y); });
    for (int32_t side = 0; side < kSides; ++side)
        per_unit(o, "u", side,
                 [&](const MapUnit& u) { o("%x:%.1f:%.1f:%d", u.flags, u.pos.x, u.pos.z, u.ai_state); });
    // Says whether an item has been written, which selects between the key and a comma. Units 0.2
    // and 1.0 on impassable ground give " uwall=0.2,1.0"; with no such unit the key is missing
    // too.
    bool wall = false;
    for (int32_t side = 0; side < kSides; ++side)
        for (int32_t slot = 0; slot < kMapSlots; ++slot) {
            const MapUnit& u = *map_unit(side, slot);
            // The flag test comes first so that the terrain of a unit that is not on the map does
            // not count.
            if (!(u.flags & kUnitOnMap) || u.terrain != kTerrainImpassable) continue;
            o("%s%d.%d", wall ? "," : " uwall=", side, slot);
            wall = true;
        }
    for (int32_t side = 0; side < kSides; ++side)
        per_unit(o, "um", side, [&](const MapUnit& u) { o("%d", u.ai_kind); });
    const BaseWindow& base = map_base_window();
    o(" mmon=%d,%d,%x,%d", base.sub, base.mmon, base.picks, base.gold_left);
    per_base(o, "nfac", [&](const MapBase& b) {
        if (has_definition(b)) o("%d.%d", b.facility[0], b.facility[1]);
        else o("0.0");
    });
    for (int32_t side = 0; side < kSides; ++side)
        per_unit(o, "urad", side, [&](const MapUnit& u) { o("%.0f", u.radius); });
    // Speed class here and the target in " ut0=" are given for side 0 alone.
    per_unit(o, "usp", 0, [&](const MapUnit& u) { o("%d", u.speed_class); });
    per_base(o, "gar", [&](const MapBase& b) {
        // The count is capped at kMapSlots before it bounds the read. A base with an empty
        // garrison leaves an empty item, as in "1.4,,2", so the bases after it keep their
        // positions.
        const int32_t count = std::min<int32_t>(b.garrison_count, kMapSlots);
        for (int32_t i = 0; i < count; ++i) o("%s%d", i ? "." : "", b.garrison[i]);
    });
    per_unit(o, "ut", 0, [&](const MapUnit& u) { o("%.1f:%.1f", u.target.x, u.target.z); });
}

void hit_points(const Out& o) {
    // One unit's hit points as three numbers joined by ":", or "-" for a slot without a unit
    // record. "full" selects hp in place of hp_now.
    const auto hp = [&](const MapUnit& u, bool full) {
        if (!u.unit) return o("-");
        for (int32_t k = 0; k < kMonstersPerUnit; ++k) {
            const MonsterStats& s = u.unit->monster[k].stats;
            o("%s%d", k ? ":" : "", full ? s.hp : s.hp_now);
        }
    };
    for (int32_t side = 0; side < kSides; ++side) per_unit(o, "hp", side, [&](const MapUnit& u) { hp(u, false); });
    // Side 0 alone gets the full values, in the same layout as " hp0=", so the two can be compared
    // item by item.
    o(" hpm0=");
    for (int32_t slot = 0; slot < kMapSlots; ++slot) {
        if (slot) o(",");
        hp(*map_unit(0, slot), true);
    }
}

void camera_and_screen(const Out& o) {
    const MapState& m = map_get_state();
    const MapPointer& p = map_get_pointer();
    o(" pscr=%.1f,%.1f cam=%.3f,%.3f,%.1f", p.ptr_screen[0], p.ptr_screen[1], m.camera_pitch, m.camera_yaw,
      m.camera_distance);
    // The pointer is also in " ptr=" with one decimal. The precise mode repeats it with four and
    // adds the camera's focus point.
    if (autoplay_precise())
        o(" camf=%.4f,%.4f ptrp=%.4f,%.4f", m.camera_focus.x, m.camera_focus.z, p.ptr.x, p.ptr.z);
    // Projects a world position through the HUD's own projection and prints the result rounded to
    // whole numbers.
    const auto screen = [&](const Vec& world) {
        Vec at{};
        hud_project_point(&world, &at);
        o("%.0f:%.0f", at.x, at.y);
    };
    for (int32_t side = 0; side < kSides; ++side)
        per_unit(o, "us", side, [&](const MapUnit& u) { screen(u.pos); });
    // These three groups walk the bases in the same order, so the nth items of ns, nodeown and
    // nodepos describe one base.
    per_base(o, "ns", [&](const MapBase& b) { screen(b.pos); });
    per_base(o, "nodeown", [&](const MapBase& b) { o("%d", has_definition(b) ? b.owner : -1); });
    per_base(o, "nodepos", [&](const MapBase& b) { o("%.1f:%.1f", b.pos.x, b.pos.z); });
}

}  // namespace

// The calls set the order of the groups in the line, with the routes last.
void autoplay_map_groups(char* out, size_t size, size_t* at) {
    const Out o{out, size, at};
    mode_and_pointer(o);
    units(o);
    hit_points(o);
    camera_and_screen(o);
    char routes[kRoutesStateTextBytes];
    // The key is left out when there is no route text, unlike the groups above that print an empty
    // value.
    if (routes_state_text(routes, sizeof routes) > 0) o(" routes=%s", routes);
}

// The full text takes two characters a cell and a terminator, which is kAutoplayTerrainBytes. In a
// smaller buffer autoplay_append cuts it short.
void autoplay_terrain_digits(char* out, size_t size) {
    size_t at = 0;
    out[0] = '\0';
    for (int32_t i = 0; i < kMapGridCells; ++i)
        for (int32_t j = 0; j < kMapGridCells; ++j) {
            // Cell centres of the map's grid, row by row in z.
            Vec point{kMapCellUnits * j - kMapHalfExtent + kMapCellUnits / 2, 0,
                      kMapCellUnits * i - kMapHalfExtent + kMapCellUnits / 2};
            // The mask holds each sample to two digits, so 0x105 prints 05. This gives cell (i, j)
            // a fixed place in the text, at character 2 * (i * kMapGridCells + j).
            autoplay_append(out, size, &at, "%02x", map_terrain_sample(&point) & 0xFF);
        }
}
