// "Win the current mission now": the mission script's own victory block, found by
// a search of the blocks its main loop can call, checked by a dry run under the
// game's current state, and called through the interpreter. Main thread only.
#include "port/src/menu/cheat_win.h"

#include <algorithm>
#include <cstring>

#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/script_walk.h"

namespace {

// A branch target that finds this stack full is dropped, so a huge script can hide a win from the
// search but cannot overrun the array.
constexpr int32_t kSearchStack = 4096;
// Bounds a script that loops under unchanging conditions: after 4096 steps win_dry_run gives up
// and answers no win.
constexpr int32_t kDryRunSteps = 4096;
constexpr int32_t kDryRunCalls = 4;
constexpr int32_t kSides = 3;
constexpr int32_t kClockAnyDay = 15;
constexpr uint8_t kRoleGoto = 2;
constexpr uint8_t kRoleBranch = 3;
constexpr int32_t kDebugMap = 1;
constexpr int32_t kEnemyUnitLast = 7;
constexpr uint8_t kBaseNone = 255;
constexpr uint32_t kPlayer = 0;

// What the dry run itself has done to a monster flag; while it is unset, the save data decides.
enum class Flag : int8_t { unset = -1, no = 0, yes = 1 };

// Tells a real script address from the two reserved target values, which mean "next command" and
// "return".
bool is_address(uint16_t v) { return v != kScriptTargetNext && v != kScriptTargetReturn; }

// Commands already walked by win_reachable. It is shared static storage, cleared at each start, so
// the search must not be nested or run from two threads.
bool mark[kScriptCommands];

// A won end (op 39 with a non-zero byte) reachable from command start.
bool win_reachable(const MissionScript& s, int32_t start) {
    std::memset(mark, 0, sizeof mark);
    static int32_t stack[kSearchStack];
    int32_t top = 0;
    stack[top++] = start;
    while (top > 0) {
        int32_t i = stack[--top];
        // Follows one straight run of commands until it ends or meets a marked one. The marks make
        // loops in the script finish, since no command is walked twice.
        while (i >= 0 && i < kScriptCommands && !mark[i]) {
            mark[i] = true;
            const HubCmd& cmd = s.commands[i];
            if (cmd.kind == kCmdMarker) {
                ++i;
                continue;
            }
            if (cmd.kind != kCmdCommand) break;
            const uint8_t op = cmd.op;
            // These ops end the path. A win that lies behind one of the Enter ops is therefore not
            // found, which is why cheat_win_refusal speaks of missions won through a battle or a
            // scene.
            if (op == kOpStop || op == kOpReturn || op == kOpBackToMap || op == kOpEnter32 || op == kOpEnter33 ||
                op == kOpEnter34)
                break;
            if (op == kOpNoEffect15 || op == kOpNoEffect16 || op == kOpNoEffect17) {
                ++i;
                continue;
            }
            if (op == kOpEnd) {
                // A zero byte ends this path without a win, but targets still on the stack are
                // searched.
                if (cmd.arg.b[0] != 0) return true;
                break;
            }
            if (op == kOpJump) {
                i = script_address_to_command(cmd.arg.w[0]);
                continue;
            }
            const MissionOpInfo* info = mission_script_op_info(op);
            if (info == nullptr) break;
            for (int32_t k = 0; k < info->operand_count; ++k) {
                const MissionOperand& o = info->operands[k];
                if (o.role != kRoleGoto && o.role != kRoleBranch) continue;
                // Operand offsets count from two bytes before the argument, in bytes, while w
                // holds 16-bit words: offset 2 is w[0], offset 4 is w[1].
                const int32_t n = script_address_to_command(cmd.arg.w[(o.offset - 2) / 2]);
                if (n >= 0 && top < kSearchStack) stack[top++] = n;
            }
            // The walk also goes on past a branch, so both outcomes of a condition are covered
            // whatever the game's state.
            i = script_after(i, cmd);
        }
    }
    return false;
}

// The dry run's private copy of what a script can change. Effects are recorded here, so trying a
// block leaves the game as it was.
struct DryRun {
    uint8_t vars[kScriptVars];
    bool known[kScriptVars];
    Flag monster[kScriptMonsterFlags];
    bool units_changed;
};

// A record whose kind is 255 counts as missing, like a null one.
const MapBase* base_at(int32_t n) {
    const MapBase* b = map_base_get(n);
    return b != nullptr && b->kind != kBaseNone ? b : nullptr;
}

// 1 holds, 0 does not, -1 unknown.
int32_t win_condition(const DryRun& run, const HubCmd& cmd) {
    const uint8_t* b = cmd.arg.b;
    const MapState& m = map_get_state();
    // Conditions read the live map and save, except where the run has recorded its own change.
    // Whatever it cannot settle is answered -1, which makes win_dry_run give up instead of
    // guessing.
    switch (cmd.op) {
        case 48: return m.clock[1] == 0 && m.clock[2] == 0 && m.clock[3] == 0;
        case 49: return m.clock[0] == m.end_time[0] && m.clock[1] == m.end_time[1] && m.clock[2] == m.end_time[2];
        case 50: {
            const MapBase* base = base_at(b[0]);
            return base == nullptr ? -1 : base->owner == b[1];
        }
        case 51: case 53: return 0;
        // A variable hit by kOpForget is unknown until a kOpSetVar in the same run gives it a
        // value again.
        case 52: return b[0] >= kScriptVars || !run.known[b[0]] ? -1 : run.vars[b[0]] == b[1];
        case 55: {
            const MapBase* base = base_at(b[2]);
            // Once an op of the run may have changed units, the live garrison no longer tells what
            // the script would see.
            if (base == nullptr || run.units_changed) return -1;
            if (base->owner != b[0]) return 0;
            for (uint8_t unit : base->garrison)
                if (unit == b[1]) return 1;
            return 0;
        }
        case 56: {
            // The game counts the map's first bases by its base count; one of them
            // without a record is a count this run cannot know.
            if (b[0] >= kSides) return -1;
            int32_t count = 0;
            for (int32_t n = 0; n < std::min<int32_t>(m.unit_count[kSideBases], kMapBases); ++n) {
                const MapBase* base = base_at(n);
                if (base == nullptr) return -1;
                if (base->owner == b[0]) ++count;
            }
            return count == b[1];
        }
        // A first byte of 15 matches any value of clock[0]: bytes 15, 6, 0 hold whenever clock[1]
        // is 6 and clock[2] is 0.
        case 57: return (b[0] == kClockAnyDay || b[0] == m.clock[0]) && b[1] == m.clock[1] && b[2] == m.clock[2];
        case 58: return marshal_is_owned(kPlayer, b[0]) ? 1 : 0;
        case 59: {
            const uint16_t id = cmd.arg.w[0];
            // A give or take earlier in this run overrides the save, which still shows the state
            // before the block.
            if (id < kScriptMonsterFlags && run.monster[id] != Flag::unset) return run.monster[id] == Flag::yes;
            return monster_is_owned(kPlayer, id) ? 1 : 0;
        }
        case 60: {
            if (run.units_changed || b[0] > 1) return -1;
            if (b[0] == 1) {
                if (b[1] > kEnemyUnitLast) return -1;
                return (map_unit(1, b[1])->flags & kUnitDefeated) != 0;
            }
            for (int32_t i = 0; i < m.unit_count[0] && i < kMapSlots; ++i) {
                const MapUnit* u = map_unit(0, i);
                // An empty slot makes the answer unknown, not "no"; a match in an earlier slot has
                // already returned 1.
                if (u->unit == nullptr) return -1;
                if ((u->flags & kUnitDefeated) && u->marshal == b[1]) return 1;
            }
            return 0;
        }
        case 62: return (m.flags & kMapWonBranch) != 0;
        case 63: return save_get_cleared() != 0;
        default: return -1;
    }
}

// The walk the script would take from the block now: true when it ends in a win.
bool win_dry_run(const MissionScript& s, int32_t start) {
    const ScriptCtx& ctx = *map_get_script_ctx();
    DryRun run{};
    // The run starts from the script's present variables, all known, with no monster given or
    // taken yet.
    std::memcpy(run.vars, ctx.vars, sizeof run.vars);
    for (bool& k : run.known) k = true;
    for (Flag& f : run.monster) f = Flag::unset;
    int32_t calls[kDryRunCalls];
    int32_t depth = 0;
    int32_t i = start;
    // Answers the next command index, or -1 when the run cannot go on. An address acts as a call:
    // a condition at command 10 whose target is command 50 stores 11 and goes to 50, and a later
    // return resumes at 11. A return with no open call, or a fifth nested call, gives -1.
    auto go_to = [&](uint16_t target, int32_t next) {
        if (target == kScriptTargetReturn) {
            if (depth == 0) return -1;
            return calls[--depth];
        }
        if (target == kScriptTargetNext) return next;
        const int32_t n = script_address_to_command(target);
        if (depth >= kDryRunCalls || n < 0) return -1;
        calls[depth++] = next;
        return n;
    };
    for (int32_t step = 0; step < kDryRunSteps; ++step) {
        // A -1 from go_to ends up here and counts as no win.
        if (i < 0 || i >= kScriptCommands) return false;
        const HubCmd& cmd = s.commands[i];
        if (cmd.kind == kCmdMarker) {
            ++i;
            continue;
        }
        if (cmd.kind != kCmdCommand) return false;
        const uint8_t* b = cmd.arg.b;
        const uint8_t op = cmd.op;
        uint16_t taken, not_taken;
        if (script_condition_targets(cmd, &taken, &not_taken)) {
            const int32_t holds = win_condition(run, cmd);
            if (holds < 0) return false;
            i = go_to(holds ? taken : not_taken, i + 1);
            continue;
        }
        switch (op) {
            // The run cannot follow the script past these ops, so a win beyond them is not
            // promised.
            case kOpStop: case kOpBackToMap: case kOpEnter32: case kOpEnter33: case kOpEnter34: case kOpArea:
            case kOpPlace: return false;
            case kOpNoEffect15: case kOpNoEffect16: case kOpNoEffect17: ++i; continue;
            case kOpForget:
                if (b[0] < kScriptVars) run.known[b[0]] = false;
                break;
            case kOpSetVar:
                if (b[0] < kScriptVars) run.vars[b[0]] = b[1], run.known[b[0]] = true;
                break;
            case kOpJump:
                // Unlike a condition's target, a jump stores no return point; the calls already
                // open stay open.
                i = script_address_to_command(cmd.arg.w[0]);
                if (i < 0) return false;
                continue;
            case kOpReturn:
                i = go_to(kScriptTargetReturn, i + 1);
                continue;
            case kOpGive:
                if (b[2] == 0 && cmd.arg.w[0] < kScriptMonsterFlags) run.monster[cmd.arg.w[0]] = Flag::yes;
                break;
            case kOpTake:
                if (b[0] != 0) run.monster[b[1]] = Flag::no;
                break;
            case kOpEnd: return b[0] != 0;
            default: break;
        }
        // Stays set to the end of the run, so later unit and garrison conditions are unknown. A
        // command's own change counts only for the commands after it.
        if (script_changes_units(op)) run.units_changed = true;
        // This test stands before script_after, so an op without a descriptor ends the run instead
        // of being stepped over.
        if (!script_has_descriptor(op)) return false;
        i = script_after(i, cmd);
    }
    return false;
}

// Mode 0 asks whether some path can win; any other mode asks whether the path taken under the
// present state does.
bool block_passes(const MissionScript& s, int32_t n, int32_t mode) {
    return mode == 0 ? win_reachable(s, n) : win_dry_run(s, n);
}

// Answers the first reason that applies, or null. The scene is checked before the map's state and
// script are read, and the strings are literals that the caller need not free.
const char* refusal_before_search() {
    if (!cheats_enabled()) return "Cheats are off: turn on \"Enable cheats\" first.";
    if (game_current_scene() != kSceneMap) return "Only on a mission's map.";
    if (game_is_paused()) return "Not while the game is paused.";
    const MapState& m = map_get_state();
    constexpr const char* kDebug = "Not on a debug or challenge map (no mission script to win).";
    if (m.map_kind & kDebugMap) return kDebug;
    if (m.mode != kMapModeIdle) {
        if (m.mode == kMapModeDebug) return kDebug;
        if (m.mode == kMapModeEnding) return "The mission is ending already.";
        return "Wait until the map is in play (no intro, battle start or ending).";
    }
    if (m.phase != 0 || (m.flags & kMapPaused) || (m.popup_flags & kHudShown) || (m.notice_flags & kHudShown))
        return "Close the open window or message first.";
    const ScriptCtx& ctx = *map_get_script_ctx();
    // The interpreter must stand at the top of its main loop with no call open. That is also the
    // command from which cheat_win_refusal starts its search.
    if (ctx.mode != kScriptModeLoop || ctx.sp != 0 || ctx.pc != ctx.loop_pc)
        return "The mission's script is busy (a scene or message is running): try again in a moment.";
    return nullptr;
}

}  // namespace

// Scans the commands in stored order up to the block end, without following branches, and tests
// each branch target as a possible win block. The first that passes is returned as its script
// address, not its command index, because map_script_call is given that value.
uint16_t cheat_find_win_block(const MissionScript* script, int32_t first, int32_t mode) {
    if (script == nullptr || first < 0 || first >= kScriptCommands) return 0;
    for (int32_t i = first; i < kScriptCommands;) {
        const HubCmd& cmd = script->commands[i];
        if (cmd.kind == kCmdBlockEnd) return 0;
        const MissionOpInfo* info = cmd.kind == kCmdCommand ? mission_script_op_info(cmd.op) : nullptr;
        // Targets named by the Enter ops are not candidates, though the scan continues behind
        // them.
        if (info != nullptr && cmd.op != kOpEnter32 && cmd.op != kOpEnter33 && cmd.op != kOpEnter34) {
            for (int32_t k = 0; k < info->operand_count; ++k) {
                const MissionOperand& o = info->operands[k];
                if (o.role != kRoleGoto && o.role != kRoleBranch) continue;
                const uint16_t v = cmd.arg.w[(o.offset - 2) / 2];
                const int32_t n = is_address(v) ? script_address_to_command(v) : -1;
                if (n >= 0 && block_passes(*script, n, mode)) return v;
            }
        }
        // A slot without a known op has no length to go by, so the scan moves on by one.
        i = info != nullptr ? script_after(i, cmd) : i + 1;
    }
    return 0;
}

// Needs no running mission, only a script. It answers 0 for a null script or an entry that maps to
// no command.
uint16_t cheat_win_entry_block(const MissionScript* script) {
    if (script == nullptr) return 0;
    const int32_t first = script_address_to_command(script->entry_b);
    return first < 0 ? 0 : cheat_find_win_block(script, first, 0);
}

// Searches twice so that the two refusals can differ: mode 0 finds no win block at all, mode 1
// finds none that would win now.
const char* cheat_win_refusal() {
    if (const char* refusal = refusal_before_search()) return refusal;
    const MissionScript* script = map_get_script();
    const int32_t loop = map_get_script_ctx()->loop_pc;
    if (script == nullptr || cheat_find_win_block(script, loop, 0) == 0)
        return "This mission has no win the script can start directly (it is won through a battle or a scene).";
    if (cheat_find_win_block(script, loop, 1) == 0)
        return "Not yet: this mission's victory depends on something that has not happened (its closing scene would "
               "end in a loss now).";
    return nullptr;
}

int32_t cheat_win_now() {
    if (const char* refusal = cheat_win_refusal()) {
        cheats_set_message("%s", refusal);
        return 0;
    }
    // The refusal check has just run this same search with success and nothing has run in between,
    // so the block is not 0.
    const uint16_t block = cheat_find_win_block(map_get_script(), map_get_script_ctx()->loop_pc, 1);
    map_script_call(block);
    cheats_count(kCheatCountWins, 1);
    cheats_set_message("The mission's own win sequence has started (script block at 0x%04X).", block);
    return 1;
}
