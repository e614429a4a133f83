#include "port/core/src/game/mission/hub_walk.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "port/core/src/game/mission/hub_script.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

// The hub's commands beside the marker and the block end (hub_script.cpp and the common
// ones of script_ops.cpp): each steps on but for the jumps below.
constexpr uint8_t kOpGoto = 27, kOpReturn = 30, kOpRestart = 31, kOpIconSet = 37, kOpIconClear = 38;
constexpr uint8_t kSteppingOps[] = {12, 13, 14, 22, 25, 28, 35, 36, 40, 43, 64};
// Of those, the ones that end the hub's frame: an event, a fade, a talk, a wait.
constexpr uint8_t kWaitingOps[] = {12, 13, 14, 22, 25};
// Far more steps than any script's hub part takes; past them the hub is taken to get through.
constexpr int kStepsMax = 1 << 16;

bool one_of(uint8_t op, const uint8_t* ops, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (ops[i] == op) return true;
    return false;
}
bool steps_on(uint8_t op) { return one_of(op, kSteppingOps, std::size(kSteppingOps)); }
bool waits(uint8_t op) { return one_of(op, kWaitingOps, std::size(kWaitingOps)); }

// A return reads the call stack, which the hub does not set: what it held before the
// script started is not the script's, so the walk cannot follow it.
enum class Walk { through, held, unknown };

// From either start the hub's menu is there only once the briefing's block end is
// reached (it marks the story mission under way), so a stop on the way holds the hub
// for good, with its screen faded in or not.
Walk walk_from(const MissionScript& s, int32_t pc, int32_t mode, char* why, size_t size) {
    // Each command taken, in order, and whether it ends the hub's frame.
    std::map<std::pair<int32_t, int32_t>, size_t> seen;
    std::vector<bool> waited;
    for (int step = 0; step < kStepsMax; ++step) {
        if (pc < 0 || pc >= kMissionScriptCommands) {
            std::snprintf(why, size, "the hub's way through it leads to command %d, outside its %d commands", pc,
                          kMissionScriptCommands);
            return Walk::held;
        }
        // The hub's commands have no test to leave a round by: a round never reaches the
        // briefing's end. Without a wait in it, the hub refuses its frame every frame too.
        if (const auto [at, fresh] = seen.try_emplace({pc, mode}, waited.size()); !fresh) {
            bool waiting = false;
            for (size_t i = at->second; i < waited.size(); ++i) waiting = waiting || waited[i];
            if (waiting)
                std::snprintf(why, size, "its commands from %d on go round for good, never to the briefing's end", pc);
            else
                std::snprintf(why, size, "its commands from %d on go round without a wait, which the hub refuses", pc);
            return Walk::held;
        }
        const HubCmd& cmd = s.commands[pc];
        // A block end outside a briefing steps on, but it ends the frame as well.
        waited.push_back(cmd.kind == kCmdBlockEnd || (cmd.kind == kCmdCommand && waits(cmd.op)));
        if (cmd.kind == kCmdMarker) {
            mode = cmd.arg.w[0];
            ++pc;
            continue;
        }
        if (cmd.kind == kCmdBlockEnd) {
            // The briefing's end: the hub waits there for the player (or saves the ending).
            if (mode == kScriptModeBriefing) return Walk::through;
            ++pc;
            continue;
        }
        if (cmd.kind != kCmdCommand) {
            std::snprintf(why, size, "its command %d (kind 0x%02X) is no command the hub runs", pc, cmd.kind);
            return Walk::held;
        }
        const uint8_t op = cmd.op;
        if (const MissionOpInfo* info = mission_script_op_info(op)) {
            if (const char* fault = script_operand_fault(&cmd, *info)) {
                std::snprintf(why, size, "its command %d (opcode %u) names %s, which the hub refuses", pc, op, fault);
                return Walk::held;
            }
        }
        if (op == kOpGoto) {
            pc = script_index_of(cmd.arg.w[0]);
        } else if (op == kOpReturn || op == kOpRestart) {
            return Walk::unknown;
        } else if (op == kOpIconSet || op == kOpIconClear) {
            if (cmd.arg.b[0] >= kHubIconBits) {
                std::snprintf(why, size, "its command %d (opcode %u) names mission icon %u, past the hub's %d", pc,
                              op, cmd.arg.b[0], kHubIconBits);
                return Walk::held;
            }
            ++pc;
        } else if (steps_on(op)) {
            ++pc;
        } else {
            std::snprintf(why, size, "its command %d (opcode %u) is no command the hub runs", pc, op);
            return Walk::held;
        }
    }
    return Walk::through;
}

}  // namespace

bool hub_script_gets_through(const MissionScript& script, char* why, size_t size) {
    if (size > 0) why[0] = 0;
    // Without a story mission under way the hub runs the script from its top; with
    // one (back from Diro Veza Du, a save loaded), its briefing from entry_a.
    if (walk_from(script, 0, kScriptModeHub, why, size) == Walk::held) return false;
    return walk_from(script, script_index_of(script.entry_a), kScriptModeBriefing, why, size) != Walk::held;
}

bool hub_script_bytes_get_through(const void* bytes, char* why, size_t size) {
    return hub_script_gets_through(*static_cast<const MissionScript*>(bytes), why, size);
}
