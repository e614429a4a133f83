/*
 * Decodes single commands of a mission script for code that follows its paths. Addresses become
 * command indexes, and targets are read either by op number or through the op's descriptor. It
 * keeps no state, and the functions that yield two targets leave their outputs untouched when they
 * return false.
 */
#include "port/src/menu/script_walk.h"

#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

constexpr uint32_t kFirstAddress = 304;
constexpr uint32_t kCommandBytes = 16;
constexpr uint8_t kRoleGoto = 2;
constexpr uint8_t kRoleBranch = 3;
constexpr uint8_t kOperandU16 = 2;

// Offsets count from the start of the command and the operands begin at byte 2, so offset 4 reads
// w[1].
uint16_t u16_at(const HubCmd& cmd, int32_t offset) { return cmd.arg.w[(offset - 2) / 2]; }

}  // namespace

int32_t script_address_to_command(uint32_t address) {
    // Address 336 is command 2, while 310 falls between commands and gives -1. Both
    // kScriptTargetNext and kScriptTargetReturn give -1 too, so a caller must test for them first.
    if (address < kFirstAddress || (address - kFirstAddress) % kCommandBytes != 0) return -1;
    const uint32_t n = (address - kFirstAddress) / kCommandBytes;
    return n < static_cast<uint32_t>(kScriptCommands) ? static_cast<int32_t>(n) : -1;
}

bool script_is_condition(uint8_t op) {
    return op >= kOpConditionFirst && op <= kOpConditionLast && op != kOpArea && op != kOpPlace;
}

bool script_condition_targets(const HubCmd& cmd, uint16_t* taken, uint16_t* not_taken) {
    int32_t t = 0, f = 0;
    switch (cmd.op) {
        case 48: case 49: case 51: case 62: t = 2, f = 4; break;
        case 50: case 52: case 56: case 58: case 59: case 60: t = 4, f = 6; break;
        case 53: case 55: case 57: t = 6, f = 8; break;
        // Op 63 stores its not-taken target first.
        case 63: t = 4, f = 2; break;
        default: return false;
    }
    *taken = u16_at(cmd, t);
    *not_taken = u16_at(cmd, f);
    return true;
}

bool script_two_targets(const HubCmd& cmd, uint16_t* first, uint16_t* second) {
    const MissionOpInfo* info = mission_script_op_info(cmd.op);
    if (info == nullptr) return false;
    uint16_t found[2];
    int32_t n = 0;
    for (int32_t i = 0; i < info->operand_count && n < 2; ++i) {
        const MissionOperand& o = info->operands[i];
        if (o.kind != kOperandU16 || (o.role != kRoleGoto && o.role != kRoleBranch)) continue;
        // Skips operands that would be read from outside the 16-byte command.
        if (o.offset < 2 || o.offset + 2 > static_cast<int32_t>(kCommandBytes)) continue;
        found[n++] = u16_at(cmd, o.offset);
    }
    if (n < 2) return false;
    const bool swapped = cmd.op == kOpConditionLast;
    *first = found[swapped ? 1 : 0];
    *second = found[swapped ? 0 : 1];
    return true;
}

int32_t script_after(int32_t index, const HubCmd& cmd) {
    const MissionOpInfo* info = mission_script_op_info(cmd.op);
    return index + 1 + (info != nullptr ? info->extra_records : 0);
}

bool script_has_descriptor(uint8_t op) { return mission_script_op_info(op) != nullptr; }

bool script_changes_units(uint8_t op) {
    switch (op) {
        case kOpUnitsMove20: case kOpUnitsMove21: case kOpUnits41: case kOpStartUnit: case kOpUnits44:
        case kOpUnits45: case kOpUnits46: case kOpUnits65: return true;
        default: return false;
    }
}
