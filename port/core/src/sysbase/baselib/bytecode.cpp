// The expression byte code: a stack machine over 32-bit words. Programs from
// archives are checked first (SBL_ByteCodeCheck); the interpreter keeps its
// fatal checks for faults of the program's own making. Main thread only.
#include "game/sbl/bytecode.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/sbl/class.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "platform/base/error_text.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/bytecode.cpp";
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// Operand bytes that follow the opcode byte. The interpreter and the checker both step by this
// table, so a wrong length here would shift every later instruction in both. An opcode not listed
// is one byte long, unknown ones included.
uint32_t operand_size(uint8_t op) {
    switch (op) {
        case 0x02:
        case 0x03:
        case 0x04:
            return 2;
        case 0x05:
        case 0x3C:
        case 0xFF:
            return 1;
        case 0x06:
            return 4;
        default:
            return 0;
    }
}

// Stack effect: how many values an instruction needs and how the depth changes.
struct Effect {
    // Values that must be on the stack before the instruction runs.
    uint32_t needs;
    // Net change of depth once it has run.
    int32_t change;
};
// 0x3C counts down from the top starting at 0, so an operand of 2 needs three values and leaves
// one more. 0x05 claims to need none because its popping stops at an empty stack; the checker cuts
// the resulting negative depth to 0.
Effect effect_of(uint8_t op, uint32_t operand) {
    if (op == 0x00 || op == 0x04) return {0, 0};
    if (op == 0x01) return {1, 0};
    if (op == 0x02 || op == 0x06) return {0, 1};
    if (op == 0x03) return {1, -1};
    if (op == 0x05) return {0, -static_cast<int32_t>(operand)};
    if (op == 0x3C) return {operand + 1, 1};
    if (op >= 0x07 && op <= 0x16) return {1, 0};
    if (op == 0x28 || op == 0x31) return {1, 0};
    return {2, -1};  // the two-value instructions
}

// 0xFF lies outside this range although it has an operand, so both callers test for it separately.
bool known_opcode(uint8_t op) { return op <= 0x3C; }

float as_float(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof(f));
    return f;
}
uint32_t as_word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

// Each node keeps one 32-bit word in the bytes of its data pointer. There is no destructor, so a
// normal exit must call clear() or the nodes stay allocated.
struct Stack {
    SBL_SList* top = nullptr;
    uint32_t word(SBL_SList* node) const {
        uint32_t w;
        std::memcpy(&w, &node->data, sizeof(w));
        return w;
    }
    void push(uint32_t w) {
        top = SBL_SListPush(top, nullptr);
        // Overwrites the first four bytes of the pointer field, the same four that word() reads
        // back, so the pointer's width and byte order do not matter.
        std::memcpy(&top->data, &w, sizeof(w));
    }
    // The stack must not be empty: word() reads through top without a test.
    uint32_t pop() {
        const uint32_t w = word(top);
        top = SBL_SListPop(top);
        return w;
    }
    void set_top(uint32_t w) { std::memcpy(&top->data, &w, sizeof(w)); }
    void clear() {
        while (top != nullptr) top = SBL_SListPop(top);
    }
};

int32_t idiv(int32_t x, int32_t y) {
    // Both cases are undefined for the C++ operator, so they get a fixed answer: 7 / 0 gives 0, -7
    // / 0 gives -1, and INT32_MIN / -1 gives -1.
    if (y == 0 || (x == INT32_MIN && y == -1)) return x < 0 ? -1 : 0;
    return x / y;
}

// Angles are in degrees on the program's side. The rounding to float between the steps is part of
// the result: dropping a cast can change the last bits. 0x15 is handled by the interpreter itself,
// so the default case is 0x16.
float unary_float(uint8_t op, float y) {
    switch (op) {
        case 0x0D: return static_cast<float>(std::sin(static_cast<double>(static_cast<float>(y * kDegToRad))));
        case 0x0E: return static_cast<float>(std::cos(static_cast<double>(static_cast<float>(y * kDegToRad))));
        case 0x0F: return static_cast<float>(std::tan(static_cast<double>(static_cast<float>(y * kDegToRad))));
        case 0x10: return static_cast<float>(static_cast<float>(std::asin(static_cast<double>(y))) * kRadToDeg);
        case 0x11: return static_cast<float>(static_cast<float>(std::acos(static_cast<double>(y))) * kRadToDeg);
        case 0x12: return static_cast<float>(static_cast<float>(std::atan(static_cast<double>(y))) * kRadToDeg);
        case 0x13: return static_cast<float>(std::log(static_cast<double>(y)));
        case 0x14: return static_cast<float>(std::exp(static_cast<double>(y)));
        default: return std::sqrt(y);
    }
}

// x is the value pushed first and y the one pushed last: push 7, push 2, then 0x1D gives 5. The
// words carry no type, so the opcode alone decides whether they are read as floats or integers.
// Comparisons yield the integer words 1 and 0.
uint32_t binary(uint8_t op, uint32_t xw, uint32_t yw) {
    const float x = as_float(xw), y = as_float(yw);
    const int32_t xi = static_cast<int32_t>(xw), yi = static_cast<int32_t>(yw);
    switch (op) {
        case 0x17: return as_word(x + y);
        case 0x18: return as_word(x - y);
        case 0x19: return as_word(x * y);
        case 0x1A: return as_word(x / y);
        case 0x1B: return as_word(static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(y))));
        // Integer sums, differences and products use the unsigned words, where overflow wraps
        // instead of being undefined.
        case 0x1C: return xw + yw;
        case 0x1D: return xw - yw;
        case 0x1E: return xw * yw;
        case 0x1F: return static_cast<uint32_t>(idiv(xi, yi));
        // The remainder follows from idiv: -7 by 2 has quotient -3 and leaves -1. A zero divisor
        // gives x back unchanged.
        case 0x20: return xw - static_cast<uint32_t>(idiv(xi, yi)) * yw;
        case 0x21: return as_word(static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))));
        // The comparison is on floats but the chosen word is returned untouched. If either value
        // is NaN the test fails and x is returned.
        case 0x22: return y < x ? yw : xw;
        case 0x23: return y > x ? yw : xw;
        case 0x24: return yi < xi ? yw : xw;
        case 0x25: return yi > xi ? yw : xw;
        case 0x26: {
            // A zero y gives 90 or -90 degrees by the sign of x, and 90 when both are zero, where
            // atan2 could give 0.
            if (y == 0.0f) return as_word(static_cast<float>(1.5707964f * kRadToDeg) * (x >= 0.0f ? 1.0f : -1.0f));
            return as_word(static_cast<float>(
                static_cast<float>(std::atan2(static_cast<double>(x), static_cast<double>(y))) * kRadToDeg));
        }
        // Wrapping, as the console's words do: a range spanning every integer draws from 0.
        case 0x27: return xw + static_cast<uint32_t>(SBL_Randi(static_cast<int32_t>(yw - xw + 1u)));
        case 0x29: return xi < yi;
        case 0x2A: return xi > yi;
        case 0x2B: return xi <= yi;
        case 0x2C: return xi >= yi;
        case 0x2D: return xi == yi;
        case 0x2E: return xi != yi;
        // Truth is tested on the raw word, so the float -0.0 (0x80000000) counts as true.
        case 0x2F: return xw != 0 && yw != 0;
        case 0x30: return xw != 0 || yw != 0;
        case 0x32: return (xw != 0) != (yw != 0);
        case 0x33: return x < y;
        case 0x34: return x > y;
        case 0x35: return x <= y;
        case 0x36: return x >= y;
        case 0x37: return x == y;
        case 0x38: return !(x == y);
        case 0x39: return xw & yw;
        case 0x3A: return xw | yw;
        default: return xw ^ yw;
    }
}

}  // namespace

// Runs until 0x01 returns the top word read as a float. A null program evaluates to 0. Each round
// decodes one instruction, checks the stack depth it needs and then executes it.
float SBL_ByteCodeEval(const uint8_t* code, uint32_t size, const float* args, uint32_t nb_args) {
    if (code == nullptr) return 0.0f;
    Stack stack;
    uint32_t pc = 0;
    for (;;) {
        SBL_ASSERT(kFile, pc < size);
        const uint8_t op = code[pc];
        const uint32_t n_bytes = operand_size(op);
        SBL_ASSERT(kFile, pc + 1 + n_bytes <= size);
        uint32_t operand = 0;
        // Operands are stored high byte first: the bytes 01 2C make 300.
        for (uint32_t i = 0; i < n_bytes; ++i) operand = (operand << 8) | code[pc + 1 + i];
        // pc already points at the next instruction when this one runs, so jump distances count
        // from there. The checker measures them from the same place.
        pc += 1 + n_bytes;
        if (!known_opcode(op) && op != 0xFF) {
            sbl_report("unexpected opcode 0x%x.\n", op);
            SBL_Panic(kFile, __LINE__, "");
        }
        if (op == 0xFF) {
            sbl_report("not yet implemented.\n");
            SBL_Panic(kFile, __LINE__, "");
        }
        const Effect e = effect_of(op, operand);
        SBL_SList* const stack_top = stack.top;
        // 0x3C is left out of both depth checks because its own walk down the stack reports a
        // missing entry.
        if (e.needs >= 1 && op != 0x3C && stack_top == nullptr) SBL_AssertFailed(kFile, __LINE__, "stack");
        if (e.needs >= 2 && op != 0x3C && stack_top->next == nullptr) SBL_AssertFailed(kFile, __LINE__, "stack->next");
        switch (op) {
            case 0x00:
                break;
            case 0x01: {
                const float result = as_float(stack.word(stack.top));
                // The result has been read already; this frees whatever the program left on the
                // stack.
                stack.clear();
                return result;
            }
            case 0x02: {
                SBL_ASSERT(kFile, operand < nb_args);
                stack.push(as_word(args[operand]));
                break;
            }
            case 0x03:
                // The condition is taken off the stack whether or not the jump is made. A non-zero
                // word jumps.
                if (stack.pop() != 0) pc += operand;
                break;
            case 0x04:
                pc += operand;
                break;
            case 0x05:
                for (uint32_t i = 0; i < operand && stack.top != nullptr; ++i) stack.pop();
                break;
            case 0x06:
                stack.push(operand);
                break;
            case 0x3C: {
                SBL_SList* node = stack.top;
                // An operand of 0 copies the top value, 2 copies the third from the top.
                for (uint32_t i = 0; i < operand && node != nullptr; ++i) node = node->next;
                if (node == nullptr) {
                    sbl_report("specified stack doesn't exist (%d).\n", static_cast<int>(operand));
                    SBL_Panic(kFile, __LINE__, "");
                }
                stack.push(stack.word(node));
                break;
            }
            // Saturating, NaN 0: an archive's program may hand it any word.
            case 0x07: stack.set_top(static_cast<uint32_t>(sbl_trunc_int(as_float(stack.word(stack.top))))); break;
            case 0x08: stack.set_top(as_word(static_cast<float>(static_cast<int32_t>(stack.word(stack.top))))); break;
            case 0x09: stack.set_top(stack.word(stack.top) ^ 0x80000000u); break;
            // Unsigned negation, so INT32_MIN maps to itself without overflow.
            case 0x0A: stack.set_top(0u - stack.word(stack.top)); break;
            // Like 0x0C below, this replaces the top value instead of pushing, so a program must
            // have put some value there first.
            case 0x0B: stack.set_top(static_cast<uint32_t>(SBL_Randi(2))); break;
            case 0x0C: stack.set_top(as_word(SBL_Randf())); break;
            case 0x15: stack.set_top(stack.word(stack.top) & 0x7FFFFFFFu); break;
            case 0x28: {
                const int32_t v = static_cast<int32_t>(stack.word(stack.top));
                // The negative case is negated as an unsigned word, which leaves INT32_MIN as
                // 0x80000000.
                stack.set_top(static_cast<uint32_t>(v < 0 ? 0 - static_cast<uint32_t>(v) : static_cast<uint32_t>(v)));
                break;
            }
            case 0x31: stack.set_top(stack.word(stack.top) == 0 ? 1u : 0u); break;
            default:
                if (op >= 0x0D && op <= 0x16) {
                    stack.set_top(as_word(unary_float(op, as_float(stack.word(stack.top)))));
                } else {
                    // The last pushed value comes off first as y; x is overwritten in place by the
                    // result, so the depth falls by one.
                    const uint32_t y = stack.pop();
                        stack.set_top(binary(op, stack.word(stack.top), y));
                }
                break;
        }
    }
}

bool SBL_ByteCodeCheck(const uint8_t* code, uint32_t size, uint32_t nb_args, char* message, uint32_t message_size) {
    auto fail = [&](uint32_t at, const char* reason) {
        return platform::write_error(message, message_size, "The expression byte code %s at byte %u.", reason, at);
    };
    // A null program passes because SBL_ByteCodeEval answers 0 for it.
    if (code == nullptr) return true;
    if (size == 0) return fail(0, "is empty");
    // Jumps only go forward, so one pass in program order sees every way into an
    // instruction before the instruction itself: keep the smallest stack depth.
    constexpr int64_t kUnreached = -1;
    // The extra slot stands for the position just past the last byte. It records any path that
    // leaves the program, and the final test looks at it.
    std::vector<int64_t> depth(size + 1, kUnreached);
    depth[0] = 0;
    for (uint32_t pc = 0; pc < size;) {
        const uint8_t op = code[pc];
        const uint32_t n_bytes = operand_size(op);
        if (pc + 1 + n_bytes > size) return fail(pc, "runs past its end");
        uint32_t operand = 0;
        for (uint32_t i = 0; i < n_bytes; ++i) operand = (operand << 8) | code[pc + 1 + i];
        const uint32_t next = pc + 1 + n_bytes;
        for (uint32_t inside = pc + 1; inside < next; ++inside) {
            // A depth recorded on an operand byte means an earlier jump landed there. Unreached
            // instructions get this test too, since the bytes are split up in plain order.
            if (depth[inside] != kUnreached) return fail(inside, "jumps into the middle of an instruction");
        }
        const int64_t d = depth[pc];
        // No path leads here, so the opcode and its stack use do not matter; its length still had
        // to fit.
        if (d == kUnreached) {
            pc = next;
            continue;
        }
        if (op == 0xFF) return fail(pc, "uses an unsupported instruction");
        if (!known_opcode(op)) return fail(pc, "holds an unknown instruction");
        if (op == 0x02 && operand >= nb_args) return fail(pc, "reads an argument it is not given");
        const Effect e = effect_of(op, operand);
        if (d < static_cast<int64_t>(e.needs)) return fail(pc, "takes a value from an empty stack");
        if (op == 0x01) {
            pc = next;
            continue;
        }
        int64_t after = d + e.change;
        // Mirrors the interpreter, where 0x05 stops popping once the stack is empty.
        if (op == 0x05 && after < 0) after = 0;
        auto reach = [&](uint32_t target) {
            if (target > size) return false;
            // An instruction reached with depths 3 and 1 is judged at 1, so it has enough values
            // on either path.
            if (depth[target] == kUnreached || depth[target] > after) depth[target] = after;
            return true;
        };
        if (op == 0x03 || op == 0x04) {
            if (!reach(next + operand)) return fail(pc, "jumps outside the program");
        }
        // Falling through cannot fail, as next was found to be within size above. The
        // unconditional jump 0x04 does not fall through.
        if (op != 0x04) reach(next);
        pc = next;
    }
    if (depth[size] != kUnreached) return fail(size, "can run off its end without an end instruction");
    return true;
}
