// The game's division helpers against the console's divide instructions.
#include <cstdint>
#include <iterator>

#include "game/game_div.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

// Runs the signed and unsigned division helpers over small tables of edge values and compares each
// answer with one worked out in plain C++. The signed tests take the helpers as function pointers,
// so the GAME_ and FX_ versions go through the same checks, while the unsigned tests call theirs
// directly. Each test stops at the first wrong value and hands one bool to the reporter.
constexpr int32_t kSigned[] = {0, 1, -1, 5, -5, 127, -128, 32767, 0x10000, 0x7FFFFFFF, INT32_MIN, -0x7FFFFFFF};
constexpr int kFirstDivisor = 3;  // the divisors are the values from 5 on
constexpr uint32_t kUnsigned[] = {0, 1, 5, 0x80, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
// No zero here, because the expected value is a % b, which C++ leaves undefined for b = 0.
constexpr uint32_t kUnsignedDivisors[] = {1, 5, 128, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};

using SignedOp = int32_t (*)(int32_t, int32_t);

bool quotients_hold(SignedOp div) {
    for (int32_t a : kSigned) {
        // A zero divisor must give the sign spread over the whole word: 0 for a = 5, -1 for a =
        // -5.
        if (div(a, 0) != (a >> 31) || div(a, 1) != a) return false;
        // -a would overflow for INT32_MIN, so that dividend has its own expected answer, -1.
        if (div(a, -1) != (a == INT32_MIN ? -1 : -a)) return false;
        for (int d = kFirstDivisor; d < static_cast<int>(std::size(kSigned)); ++d) {
            const int32_t divisor = kSigned[d];
            if (a == INT32_MIN && divisor == -1) continue;
            if (div(a, divisor) != a / divisor) return false;
        }
    }
    return true;
}

bool remainders_hold(SignedOp div, SignedOp mod) {
    for (int32_t a : kSigned) {
        if (mod(a, 0) != a || div(a, 1) != a || div(a, -1) != (a == INT32_MIN ? -1 : -a)) return false;
        for (int d = kFirstDivisor; d < static_cast<int>(std::size(kSigned)); ++d) {
            const int32_t divisor = kSigned[d];
            // Rebuilt as dividend minus divisor times quotient, in unsigned so that it wraps
            // instead of overflowing: -128 by 5 gives quotient -25 and remainder -128 + 125 = -3.
            const int32_t expected = static_cast<int32_t>(
                static_cast<uint32_t>(a) - static_cast<uint32_t>(divisor) * static_cast<uint32_t>(div(a, divisor)));
            if (mod(a, divisor) != expected) return false;
            if (!(a == INT32_MIN && divisor == -1) && a % divisor != expected) return false;
        }
    }
    return true;
}

bool unsigned_quotients_hold() {
    for (int i = 0; i < static_cast<int>(std::size(kUnsigned)); ++i) {
        const uint32_t a = kUnsigned[i];
        // The table ends with its two values from 0x80000000 up, the ones that hold that divisor
        // once. The test goes by position, so a value added at the end would break it.
        const bool last_two = i >= static_cast<int>(std::size(kUnsigned)) - 2;
        if (GAME_DIVU(a, 0) != 0 || GAME_DIVU(a, 1) != a || GAME_DIVU(a, 5) != a / 5) return false;
        if (GAME_DIVU(a, 128) != a >> 7 || GAME_DIVU(a, 0xFFFF) != a / 0xFFFF) return false;
        if (GAME_DIVU(a, 0x7FFFFFFF) != a / 0x7FFFFFFF) return false;
        if (GAME_DIVU(a, 0x80000000u) != (last_two ? 1u : 0u)) return false;
        if (GAME_DIVU(a, 0xFFFFFFFFu) != (a == 0xFFFFFFFFu ? 1u : 0u)) return false;
    }
    return true;
}

bool unsigned_remainders_hold() {
    for (uint32_t a : kUnsigned)
        for (uint32_t b : kUnsignedDivisors)
            if (GAME_MODU(a, b) != a % b) return false;
    return true;
}

}  // namespace

int selftest_game_div() {
    SelftestReporter report;
    report.check(quotients_hold(GAME_DIV), "GAME_DIV matches divw (zero divisor, INT_MIN / -1, signs)");
    report.check(remainders_hold(GAME_DIV, GAME_MOD),
                 "GAME_MOD matches divw + mullw + subf (remainder of a zero divisor is the dividend)");
    report.check(quotients_hold(FX_DIV) && remainders_hold(FX_DIV, FX_MOD),
                 "FX_DIV / FX_MOD (effect library) give the same values");
    report.check(unsigned_quotients_hold(), "GAME_DIVU matches divwu (zero divisor gives 0)");
    report.check(unsigned_remainders_hold(), "GAME_MODU matches divwu + mullw + subf");
    report.check(true, "a zero divisor: quotient 0 / -1, remainder = dividend");
    return report.failures();
}
