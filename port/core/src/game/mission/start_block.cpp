#include "port/core/src/game/mission/start_block.h"

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

constexpr uint8_t kOpNop15 = 15, kOpNop17 = 17;
constexpr uint8_t kOpGoto = 27;
constexpr uint8_t kOpReturn = 30;
constexpr uint8_t kOpRestart = 31;
constexpr uint8_t kOpHubFlagSet = 37, kOpHubFlagClear = 38;
constexpr uint8_t kOpMissionEnd = 39;
constexpr uint8_t kOpPlayerUnit = 42;
constexpr uint8_t kOpUnitPlace = 45;
constexpr uint8_t kOpIfUnitDefeated = 60;
constexpr uint8_t kEnemySide = 1;
// Far more states than any script's start block reaches; past them the walk gives up.
constexpr size_t kStatesMax = 1u << 16;

// Where the interpreter stands: its command, whether a marker may still switch the mode
// (only while the mode is the briefing's or the start block's), and its call stack.
struct Walker {
    int32_t pc;
    bool markers_count;
    int32_t sp;
    uint16_t stack[kScriptStackDepth];

    // The stack entries a return or a restart may still read: those below sp, and the
    // first, which both read when nothing is pushed.
    auto key() const {
        uint16_t live[kScriptStackDepth] = {};
        for (int32_t k = 0; k < kScriptStackDepth; ++k)
            if (k < sp || k == 0) live[k] = stack[k];
        return std::make_tuple(pc, markers_count, sp, live[0], live[1], live[2], live[3]);
    }
};

// A target the interpreter jumps to: any offset inside the script, taken to its command
// as the interpreter truncates it.
bool jump(Walker& w, uint32_t offset) {
    if (!script_offset_valid(int32_t(offset))) return false;
    w.pc = script_index_of(int32_t(offset));
    return true;
}

bool call(Walker& w, uint32_t offset) {
    if (w.sp >= kScriptStackDepth || !script_offset_valid(int32_t(offset))) return false;
    w.stack[w.sp++] = uint16_t(script_offset_of(w.pc + 1));
    return jump(w, offset);
}

// A command the map refuses for a reason of its own beyond the operand table.
bool refused_on_map(const HubCmd& cmd) {
    const uint8_t* a = cmd.arg.b;
    switch (cmd.op) {
        case kOpPlayerUnit: return a[0] > 1;
        case kOpUnitPlace: return a[2] == 0 && a[3] >= kMissionBases;
        case kOpIfUnitDefeated: return a[0] == kEnemySide && a[1] >= kUnitSlots;
        default: return false;
    }
}

}  // namespace

uint32_t mission_start_player_teams(const MissionScript& script, const ScriptCtx& from) {
    constexpr uint32_t kEveryTeam = (1u << kTeams) - 1;
    uint32_t teams = 0;
    if (from.mode == kScriptModeLoop) return teams;
    Walker first{from.pc, from.mode <= kScriptModeStart, from.sp, {}};
    for (int32_t k = 0; k < kScriptStackDepth; ++k) first.stack[k] = from.stack[k];
    std::set<decltype(first.key())> seen;
    std::vector<Walker> todo{first};
    while (!todo.empty()) {
        Walker w = todo.back();
        todo.pop_back();
        if (w.pc < 0 || w.pc >= kMissionScriptCommands || !seen.insert(w.key()).second) continue;
        if (seen.size() > kStatesMax) return kEveryTeam;  // the map decides
        const HubCmd& cmd = script.commands[w.pc];
        if (cmd.kind == kCmdMarker) {
            if (w.markers_count) {
                // The main loop begins: the start block is over.
                if (cmd.arg.w[0] == kScriptModeLoop) continue;
                w.markers_count = cmd.arg.w[0] <= kScriptModeStart;
            }
            ++w.pc;
            todo.push_back(w);
            continue;
        }
        if (cmd.kind == kCmdBlockEnd) {
            ++w.pc;  // outside the main loop a block end only steps on
            todo.push_back(w);
            continue;
        }
        if (cmd.kind != kCmdCommand) continue;  // a record of no kind holds the script there
        const uint8_t op = cmd.op;
        const MissionOpInfo* info = mission_script_op_info(op);
        if (info != nullptr && (w.pc + info->extra_records >= kMissionScriptCommands ||
                                script_operand_fault(&cmd, *info) != nullptr || refused_on_map(cmd)))
            continue;  // refused: the map holds there
        if (op == kOpPlayerUnit) {
            if (cmd.arg.b[2] < kTeams) teams |= 1u << cmd.arg.b[2];  // a team past the ten builds nothing
            ++w.pc;
            todo.push_back(w);
            continue;
        }
        switch (op) {
            case kOpGoto:
                if (jump(w, cmd.arg.w[0])) todo.push_back(w);
                continue;
            case kOpReturn:
                if (w.sp > 0) --w.sp;
                if (jump(w, w.stack[w.sp])) todo.push_back(w);
                continue;
            case kOpRestart:
                w.sp = 0;
                if (jump(w, w.stack[0])) todo.push_back(w);
                continue;
            case kOpMissionEnd:
            case kOpHubFlagSet:
            case kOpHubFlagClear:  // the hub's own commands, which the map does not run
                continue;
            default: break;
        }
        if (info == nullptr && (op < kOpNop15 || op > kOpNop17)) continue;  // held there for good
        // A test either takes one of its targets (none steps on, any other is called) or
        // steps on; every way is walked.
        bool tests = false, steps_on = false;
        if (info != nullptr) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&cmd);
            for (int32_t k = 0; k < info->operand_count; ++k) {
                const MissionOperand& o = info->operands[k];
                if (o.role != kMissionOperandBranch) continue;
                tests = true;
                const uint16_t target = uint16_t(bytes[o.offset] | bytes[o.offset + 1] << 8);
                if (script_branch_none(target)) {
                    steps_on = true;
                    continue;
                }
                Walker called = w;
                if (call(called, target)) todo.push_back(called);
            }
        }
        if (steps_on || !tests) {
            w.pc += 1 + (info != nullptr ? info->extra_records : 0);
            todo.push_back(w);
        }
    }
    return teams;
}
