#include "port/core/src/game/map/map_script.h"

#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/map/map_script_ops.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/start_block.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

// A unit of the player's stands: a row of the player's holds one of the player's own unit
// records (a deployed team's, or one a command built; not an enemy's that a command put
// in the player's row), not defeated. Where it waits (on the map, in a base, or for a
// command of the main loop to place it) is the script's to say.
bool player_unit_stands() {
    const MapUnit* units = map_units();
    for (int32_t i = 0; i < kMapSlots; ++i) {
        const MapUnit& u = units[i];
        if (u.unit == nullptr || u.unit != unit_get(0, i) || map_unit_formation(0, i) == nullptr) continue;
        if ((u.flags & kUnitDefeated) == 0) return true;
    }
    return false;
}

// A story map whose start block is over with no unit of the player's on it could never
// end: nothing of the player's can engage, take a base or fall. It ends as a lost
// mission does, back to the hub, which says why.
bool ended_without_unit(MapState& m) {
    if ((save_get_flags() & kSaveStoryMission) == 0 || player_unit_stands()) return false;
    std::fprintf(stderr, "[map] %s: the start block is over and no unit of the player's stands on the map, so the "
                         "mission ends as a lost one and the army goes back to the hub\n",
                 map_script_name());
    m.mode = kMapModeEnding;
    m.flags |= kMapMissionOver;
    mission_start_note_no_unit();
    script_yield();
    return true;
}

}  // namespace

void map_script_step() {
    script_set_runner("map");
    ScriptCtx& c = *map_get_script_ctx();
    MapState& m = map_get_state();
    const int32_t what = map_script_fetch(&c);
    if (c.cmd == nullptr) {
        script_refuse("no command at this position");
        return;
    }
    if (trace_level(kTraceMap) >= 2)
        std::fprintf(stderr, "[map] script %s: pc %d kind %d op %d mode %d sp %d\n", map_script_name(), c.pc, c.cmd->kind,
                     c.cmd->op, c.mode, c.sp);
    if (what == kFetchMarker) {
        const bool loop_begins = c.mode <= kScriptModeStart && c.cmd->arg.w[0] == kScriptModeLoop;
        if (c.mode <= kScriptModeStart) c.mode = c.cmd->arg.w[0];
        ++c.pc;
        if (loop_begins) ended_without_unit(m);
        return;
    }
    if (what == kFetchBlockEnd) {
        c.pc = c.mode == kScriptModeLoop ? c.loop_pc : c.pc + 1;
        m.flags &= ~kMapWonBranch;
        script_yield();
        return;
    }
    const MissionOpInfo* info = mission_script_op_info(what);
    if (info != nullptr) {
        if (info->extra_records > 0 && c.pc + info->extra_records >= kMissionScriptCommands) {
            script_refuse("its data record past the script's end");
            return;
        }
        if (const char* fault = script_operand_fault(c.cmd, *info)) {
            script_refuse(fault);
            return;
        }
    }
    if (!map_script_run_op(what, c, m)) script_hold("map");
}

int32_t map_script_run_frame() { return script_run_frame(map_script_step); }
