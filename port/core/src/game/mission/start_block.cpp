#include "port/core/src/game/mission/start_block.h"

#include <cstdint>

#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

constexpr uint8_t kOpGoto = 27;
constexpr uint8_t kOpReturn = 30;
constexpr uint8_t kOpRestart = 31;
constexpr uint8_t kOpMissionEnd = 39;
constexpr uint8_t kOpPlayerUnit = 42;
constexpr uint8_t kOpNop15 = 15, kOpNop17 = 17;

int32_t command_at(uint32_t offset) {
    if (offset < uint32_t(kScriptFirstOffset) || (offset - kScriptFirstOffset) % kScriptCmdBytes != 0) return -1;
    const int32_t n = script_index_of(int32_t(offset));
    return n < kMissionScriptCommands ? n : -1;
}

}  // namespace

bool mission_start_gives_player_unit(const MissionScript& script, int32_t first) {
    bool seen[kMissionScriptCommands] = {};
    int32_t todo[kMissionScriptCommands];
    int32_t count = 0;
    const auto push = [&](int32_t n) {
        if (n >= 0 && n < kMissionScriptCommands && !seen[n]) {
            seen[n] = true;
            todo[count++] = n;
        }
    };
    push(first);
    while (count > 0) {
        for (int32_t i = todo[--count]; i >= 0 && i < kMissionScriptCommands;) {
            const HubCmd& cmd = script.commands[i];
            int32_t next = i + 1;
            if (cmd.kind == kCmdMarker) {
                if (cmd.arg.w[0] == kScriptModeLoop) break;
            } else if (cmd.kind == kCmdCommand) {
                const uint8_t op = cmd.op;
                if (op == kOpPlayerUnit) return true;
                if (op == kOpGoto) {
                    push(command_at(cmd.arg.w[0]));
                    break;
                }
                // A return goes on where its call was made, a path this walk takes as well.
                if (op == kOpReturn || op == kOpRestart || op == kOpMissionEnd) break;
                const MissionOpInfo* info = mission_script_op_info(op);
                if (info == nullptr && (op < kOpNop15 || op > kOpNop17)) break;  // held there for good
                if (info != nullptr) {
                    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&cmd);
                    for (int32_t k = 0; k < info->operand_count; ++k) {
                        const MissionOperand& o = info->operands[k];
                        if (o.role != kMissionOperandBranch) continue;
                        const uint16_t target = uint16_t(bytes[o.offset] | bytes[o.offset + 1] << 8);
                        if (!script_branch_none(target) && target != 0) push(command_at(target));
                    }
                    next += info->extra_records;
                }
            } else if (cmd.kind != kCmdBlockEnd) {
                break;  // a record of no kind holds the script there
            }
            if (next < kMissionScriptCommands && seen[next]) break;
            if (next < kMissionScriptCommands) seen[next] = true;
            i = next;
        }
    }
    return false;
}
