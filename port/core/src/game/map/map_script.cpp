#include "port/core/src/game/map/map_script.h"

#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/map/map_script_ops.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/gamedata/file_convert.h"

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
        if (c.mode <= kScriptModeStart) c.mode = c.cmd->arg.w[0];
        ++c.pc;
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
