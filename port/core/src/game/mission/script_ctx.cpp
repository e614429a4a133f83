/*
 * Keeps the single script context and moves its program counter through the loaded script. A frame
 * runs through script_run_frame, which calls the scene's step until the yield flag appears in the
 * save context's flags. Fetch turns pc into a command, calls and returns change pc by byte
 * offsets, and the operand check tests a command's values against its operand table. A refusal or
 * hold leaves pc alone and yields, so the same command comes up again next frame.
 */
#include "port/core/src/game/mission/script_ctx.h"

#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

ScriptCtx g_ctx;
char g_name[48] = "dbg.lsc";
// The scene whose interpreter runs the script: its warnings carry that scene's tag.
const char* g_runner = "map";
// The command last refused: one warning for a command that holds the script.
int32_t g_refused_pc = -1;
int32_t g_refused_op = -1;

// Operand roles of the shared operand table.
constexpr uint8_t kRoleVar = 4, kRoleSide = 5, kRoleSlot = 6, kRoleSlotOrAny = 7, kRoleBase = 8, kRoleGoto = 2,
                  kRoleBranch = 3;
constexpr uint8_t kOperandU8 = 1;
// Slot 255 is the one value past the eight that kRoleSlotOrAny accepts.
constexpr uint32_t kSlots = 8, kBases = 8, kAnySlot = 255;

bool pc_valid(int32_t pc) { return pc >= 0 && pc < kMissionScriptCommands; }

// Where the 16-bit id of a 0xBA operand lies: a unit's three monsters use the
// second 16-byte slot of the command.
constexpr uint8_t kWideOperand = 0xBA;
struct WideOperand {
    int32_t offset;
    int32_t spare;
};
// The operand's offset, then where its id lies: the byte at 3 has its id at 4 and 5. Spares 22 to
// 26 are beyond the command's own 16 bytes, in the record after it.
constexpr WideOperand kWideOperands[] = {{3, 4}, {7, 22}, {12, 24}, {17, 26}};

}  // namespace

// The id is read high byte first whatever the host's order: spare bytes 0x01 0x2C name monster
// 300. A 0xBA at an offset outside the table is returned as plain 186.
int32_t newmon_script_operand(const uint8_t* command, int32_t offset, uint8_t operand) {
    if (command == nullptr || operand != kWideOperand) return operand;
    for (const WideOperand& w : kWideOperands)
        if (w.offset == offset) return platform::load_be16(command + w.spare);
    return operand;
}

ScriptCtx* map_get_script_ctx() { return &g_ctx; }

void map_script_set_name(const char* name) {
    std::snprintf(g_name, sizeof g_name, "%s", name);
    // Forgets the last refusal, so a command with the same number in the new script gets its own
    // warning.
    g_refused_pc = -1;
}
const char* map_script_name() { return g_name; }

void script_set_runner(const char* scene) { g_runner = scene; }

bool script_offset_valid(int32_t offset) {
    // The lower bound has to be tested on the offset itself: division truncates toward zero, so
    // offset 290 would come out as index 0 and pass for the first command.
    return offset >= kScriptFirstOffset && script_index_of(offset) < kMissionScriptCommands;
}

bool script_branch_none(uint32_t target) { return target == 0 || target == kScriptBranchNone; }

void script_refuse(const char* why) {
    const int32_t op = g_ctx.cmd != nullptr ? g_ctx.cmd->op : -1;
    // A refused command is tried again every frame; comparing pc and opcode with the last report
    // keeps the log to one line for it.
    if (g_refused_pc != g_ctx.pc || g_refused_op != op) {
        g_refused_pc = g_ctx.pc;
        g_refused_op = op;
        std::fprintf(stderr, "[%s] %s: command %d (opcode %d): %s: refused\n", g_runner, g_name, g_ctx.pc, op, why);
    }
    script_yield();
}

void script_yield() { save_set_flags(save_get_flags() | kSaveYield); }

// Shares the last-reported pair with script_refuse. For a record that is not a command the opcode
// is taken as -1, which selects the message that prints its kind instead.
void script_hold(const char* scene) {
    const int32_t kind = g_ctx.cmd != nullptr ? g_ctx.cmd->kind : -1;
    const int32_t op = kind == kCmdCommand ? g_ctx.cmd->op : -1;
    if (g_refused_pc != g_ctx.pc || g_refused_op != op) {
        g_refused_pc = g_ctx.pc;
        g_refused_op = op;
        if (op >= 0)
            std::fprintf(stderr, "[%s] %s: command %d (opcode %d): the %s does not run this command, so the script "
                                 "waits here for good\n",
                         scene, g_name, g_ctx.pc, op, scene);
        else
            std::fprintf(stderr, "[%s] %s: command %d (kind 0x%02X) is no command the %s runs, so the script waits "
                                 "here for good\n",
                         scene, g_name, g_ctx.pc, kind & 0xFF, scene);
    }
    script_yield();
}

// Opcode 0 and an unusable record both answer 0, while the marker's answer lies above any one-byte
// opcode. cmd stays set for an unknown kind, so script_hold can still name it; only a pc outside
// the script clears it.
int32_t map_script_fetch(ScriptCtx* ctx) {
    if (!pc_valid(ctx->pc)) {
        ctx->cmd = nullptr;
        return kFetchNone;
    }
    ctx->cmd = map_script_cmd(ctx->pc);
    switch (ctx->cmd->kind) {
        case kCmdCommand:
            return ctx->cmd->op;
        case kCmdMarker:
            return kFetchMarker;
        case kCmdBlockEnd:
            return kFetchBlockEnd;
        default:
            return kFetchNone;
    }
}

// The stack holds byte offsets rather than command indexes, like the targets in the script. With
// sp already at 0 a return reads the lowest entry, and the offset check at the end decides whether
// the jump is taken.
int32_t map_script_call(int32_t target) {
    ScriptCtx& c = g_ctx;
    uint16_t to;
    if (target == -1) {
        if (c.sp > 0) --c.sp;
        to = c.stack[c.sp];
    } else {
        // Both checks come before the push, so a refused call leaves the stack and pc as they
        // were.
        if (c.sp >= kScriptStackDepth) {
            script_refuse("a call nested deeper than four");
            return -1;
        }
        if (!script_offset_valid(target)) {
            script_refuse("a target outside the script");
            return -1;
        }
        // Stores the command after the call: from pc 10 that is 304 + 11 * 16 = 480. From the last
        // command it is 16688, which still fits 16 bits but is refused when the return comes.
        c.stack[c.sp++] = uint16_t(script_offset_of(c.pc + 1));
        to = uint16_t(target);
    }
    if (!script_offset_valid(to)) {
        script_refuse("a return to an offset outside the script");
        return -1;
    }
    c.pc = script_index_of(to);
    return c.pc;
}

// Needs the script loaded first, since entry_b is read from it. An entry_b of 352 makes loop_pc 3
// and starts at command 0.
void map_script_start() {
    const MissionScript* s = map_get_script();
    g_ctx.loop_pc = script_index_of(s->entry_b);
    g_ctx.mode = kScriptModeStart;
    g_ctx.sp = 0;
    g_ctx.pc = g_ctx.loop_pc - 3;
    // An early entry_b can put pc below 0; cmd is then null instead of pointing outside the array.
    g_ctx.cmd = pc_valid(g_ctx.pc) ? map_script_cmd(g_ctx.pc) : nullptr;
    // The script starts anew: no command of it is waiting yet.
    save_set_flags((save_get_flags() | kSaveScriptStarted) & ~kSaveWaiting);
    std::memset(g_ctx.vars, 0, sizeof g_ctx.vars);
    g_refused_pc = -1;
}

// Reports the first bad operand as a string literal, which the caller must not free. Offsets count
// from the command's first byte, not from arg.
const char* script_operand_fault(const HubCmd* cmd, const MissionOpInfo& op) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(cmd);
    for (int32_t k = 0; k < op.operand_count; ++k) {
        const MissionOperand& o = op.operands[k];
        // A 16-bit operand is put together low byte first: 0x30 0x01 is 304, the offset of the
        // first command.
        const uint32_t v = o.kind == kOperandU8 ? bytes[o.offset] : uint32_t(bytes[o.offset] | bytes[o.offset + 1] << 8);
        switch (o.role) {
            case kRoleVar:
                if (v >= uint32_t(kScriptVars)) return "a variable past the sixteen";
                break;
            case kRoleSide:
                if (v > 1) return "a side other than 0 or 1";
                break;
            case kRoleSlot:
                if (v >= kSlots) return "a unit slot past the eight";
                break;
            case kRoleSlotOrAny:
                if (v >= kSlots && v != kAnySlot) return "a unit slot past the eight";
                break;
            case kRoleBase:
                if (v >= kBases) return "a base past the eight";
                break;
            // A goto needs a real command to land on, whereas a branch may also hold 0 or 0xFFFF
            // for no jump.
            case kRoleGoto:
                if (!script_offset_valid(int32_t(v))) return "a target outside the script";
                break;
            case kRoleBranch:
                if (!script_branch_none(v) && !script_offset_valid(int32_t(v))) return "a target outside the script";
                break;
            default:
                break;
        }
    }
    return nullptr;
}

bool script_waiting() { return (save_get_flags() & kSaveWaiting) != 0; }

// One flag serves whichever command is waiting, so a command must clear it before pc moves on;
// otherwise the next one would believe it had already started.
void script_set_waiting(bool on) {
    const uint32_t f = save_get_flags();
    save_set_flags(on ? f | kSaveWaiting : f & ~kSaveWaiting);
}

int32_t script_run_frame(void (*step)()) {
    // Last frame's yield is still set here; left in place, it would end this frame after one step.
    save_set_flags(save_get_flags() & ~kSaveYield);
    for (int32_t steps = 0; steps < kScriptStepsPerFrame; ++steps) {
        step();
        if ((save_get_flags() & kSaveYield) != 0) return steps + 1;
    }
    // A script that jumps in a circle without a yielding command would hold the frame forever.
    script_refuse("more than 4096 commands in one frame without a wait");
    return kScriptStepsPerFrame;
}
