/*
 * Keeps one copy of the map scene's state in plain values, so that readers need not know the
 * scene's own types. map_view_refresh() fills it, and the other functions return what the last
 * refresh left there.
 */
#include "port/core/src/game/map/map_events.h"

#include <cstring>

#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/mission_files.h"

namespace {

MapView g_map{};
// The current command as the view's short records give it.
MapScriptCmd g_current_cmd[kMapScriptCommands];

}  // namespace

MapView& map_view() { return g_map; }

MapScriptCmd map_view_cmd(uint32_t pc) {
    if (g_map.script == nullptr || pc >= kMapScriptCommands) return MapScriptCmd{};
    return g_map.script[pc];
}

int32_t map_time_of_day() { return g_map.time_of_day; }

void map_view_refresh() {
    const MapState& m = map_get_state();
    const ScriptCtx& c = *map_get_script_ctx();
    g_map.script_pc = uint32_t(c.pc);
    g_map.ctx_mode = c.mode;
    g_map.ctx_sp = c.sp;
    g_map.map_mode = int32_t(m.mode);
    g_map.map_phase = int32_t(m.phase);
    g_map.time_of_day = map_time_key();
    std::memcpy(g_map.clock, m.clock, sizeof g_map.clock);
    g_map.flags = m.flags;
    if (c.pc >= 0 && c.pc < int32_t(kMapScriptCommands)) {
        const HubCmd& cmd = *map_script_cmd(c.pc);
        // The current command is copied to its own position in the table and the rest is left
        // alone. map_view_cmd() therefore gives zeros for a position the script has not stood at
        // during some refresh.
        g_current_cmd[c.pc] = MapScriptCmd{cmd.kind, cmd.op, {cmd.arg.w[0], cmd.arg.w[1], cmd.arg.w[2]}};
        g_map.script = g_current_cmd;
    }
    for (int32_t side = 0; side < kMapSides; ++side) {
        for (int32_t slot = 0; slot < kMapUnitsPerSide; ++slot) {
            const MapUnit& u = *map_unit(side, slot);
            g_map.units[side][slot] = MapUnitState{u.unit != nullptr ? 1u : 0u, u.flags, u.base == kMapNone ? -1 : u.base,
                                                   {u.pos.x, u.pos.z}, {u.target.x, u.target.z}, {u.vel.x, u.vel.z}};
        }
    }
    MapMenuState& menu = g_map.menu;
    menu.mode = int32_t(m.mode);
    menu.phase = int32_t(m.phase);
    menu.hover_side = m.hover_kind;
    menu.hover_unit = m.hover_index;
    menu.hover_count = m.hover_count;
    // Side and slot are packed into one number, eight to a side: pick_kind 1 with pick_index 3
    // gives 11.
    menu.pick = m.pick_kind * kMapUnitsPerSide + m.pick_index;
    for (int32_t i = 0; i < kMapUnitsPerSide; ++i) menu.unit_flags[i] = map_unit(0, i)->flags;
}
