/*
 * Plays a mission's script inside the hub, one command at a time. hub_script_start picks the mode
 * and first position from the save flags; hub_script_run_frame then steps until a command yields.
 * Each step fetches a command, deals with markers and block ends itself, checks the operands and
 * passes the rest to run_op, which handles the hub's own commands and leaves the others to the
 * interpreter's common set.
 */
#include "port/core/src/game/mission/hub_script.h"

#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/mission/script_ops.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

// Set for the length of hub_script_run_frame, because the frame runner's callback takes no
// argument.
HubScriptHost* g_host = nullptr;

void set_save_flags(uint32_t bits) { save_set_flags(save_get_flags() | bits); }

// The block end: in a briefing it holds the script until the hub starts the
// mission, asking once for Diro Veza Du; at the story's ending it saves.
void block_end(ScriptCtx& c, HubScriptHost& host) {
    if (c.mode != kScriptModeBriefing) {
        ++c.pc;
    } else if (host.mission_is_ending) {
        // pc stays put in a briefing, so this block end is met again on later frames; repeating
        // the OR leaves the cleared set as it was. Story 3 adds bit value 8.
        host.state = kHubStateSaving;
        if (host.story >= 0 && host.story < 8) save_set_cleared(save_get_cleared() | (1 << host.story));
        host.flags |= kHubSave | kHubEnding;
    } else {
        if ((save_get_flags() & kSaveBriefingOver) == 0) {
            set_save_flags(kSaveBriefingOver);
            host.flags |= kHubWantsChallenge;
        }
        // Reached when a marker switched to briefing mode; when hub_script_start chose that mode,
        // the story bit was already set.
        if ((save_get_flags() & kSaveStoryMission) == 0) {
            set_save_flags(kSaveStoryMission | kSaveWaiting);
            c.wait = kBriefingEndWait;
        }
        // From kBriefingEndWait = 10, the tenth pass that counts reaches 0 and ends the wait.
        if (script_waiting() && --c.wait <= 0) script_set_waiting(false);
    }
    script_yield();
}

void run_op(int32_t op, ScriptCtx& c, HubScriptHost& host) {
    const HubCmd& cmd = *c.cmd;
    switch (op) {
        case 12:
            // An unfinished event keeps pc here, so the same command runs again.
            if (script_op_event(c)) ++c.pc;
            return;
        case 13: script_op_fade(c, host.overlay, 0); return;
        case 14: script_op_fade(c, host.overlay, kOverlayFull); return;
        case 27: c.pc = script_index_of(cmd.arg.w[0]); return;
        case 30:
            map_script_call(-1);
            return;
        case 31:
            // A return empties the whole stack and goes to its bottom entry, however deep sp was.
            c.sp = 0;
            if (script_offset_valid(c.stack[0])) c.pc = script_index_of(c.stack[0]);
            else script_refuse("a return to an offset outside the script");
            return;
        case 35:
            script_op_give(c);
            ++c.pc;
            return;
        case 37:
        case 38:
            // Shifting a 32-bit value by 32 or more is undefined, so the index is checked first;
            // icon 5 is bit value 32.
            if (cmd.arg.b[0] >= kHubIconBits) {
                script_refuse("a mission icon past the 32");
                return;
            }
            if (op == 37) host.icon_mask |= 1u << cmd.arg.b[0];
            else host.icon_mask &= ~(1u << cmd.arg.b[0]);
            ++c.pc;
            return;
        case 40:
            if (cmd.arg.b[0] != 0) evt_start(-1);
            else evt_stop();
            ++c.pc;
            return;
        default:
            if (!script_run_common_op(op, c)) script_hold("hub");
            return;
    }
}

void step_with_host() { hub_script_step(*g_host); }

}  // namespace

void hub_script_start() {
    ScriptCtx& c = *map_get_script_ctx();
    const MissionScript& s = *map_get_script();
    c.entry_a_pc = script_index_of(s.entry_a);
    c.loop_pc = script_index_of(s.entry_b);
    c.sp = 0;
    if (save_get_flags() & kSaveStoryMission) {
        c.mode = kScriptModeBriefing;
        c.pc = c.entry_a_pc;
    } else {
        c.mode = kScriptModeHub;
        c.pc = 0;
        set_save_flags(kSaveScriptStarted);
    }
}

void hub_script_step(HubScriptHost& host) {
    script_set_runner("hub");
    ScriptCtx& c = *map_get_script_ctx();
    const int32_t what = map_script_fetch(&c);
    if (c.cmd == nullptr) {
        script_refuse("no command at this position");
        return;
    }
    if (what == kFetchMarker) {
        // A marker does not yield here, so the following command can run in the new mode within
        // the same frame.
        c.mode = c.cmd->arg.w[0];
        ++c.pc;
        return;
    }
    if (what == kFetchBlockEnd) {
        block_end(c, host);
        return;
    }
    const MissionOpInfo* info = mission_script_op_info(what);
    if (info != nullptr) {
        if (const char* fault = script_operand_fault(c.cmd, *info)) {
            script_refuse(fault);
            return;
        }
    }
    run_op(what, c, host);
}

int32_t hub_script_run_frame(HubScriptHost& host) {
    g_host = &host;
    const int32_t steps = script_run_frame(step_with_host);
    g_host = nullptr;
    return steps;
}
