#pragma once
// The game's integer division with the console's results. The console's divide
// instructions never trap: a zero divisor (and INT_MIN / -1) gives the sign of the
// dividend as the quotient, an unsigned zero divisor gives 0, and the remainder is
// always the dividend minus divisor times quotient. The game's code relies on
// these values where a C division would trap or be undefined.
#include <cstdint>

inline constexpr int32_t GAME_DIV(int32_t a, int32_t b) {
    if (b == 0 || (a == INT32_MIN && b == -1)) return a < 0 ? -1 : 0;
    return a / b;
}

inline constexpr int32_t GAME_MOD(int32_t a, int32_t b) {
    // Wrapping arithmetic, as mullw and subf compute it.
    return static_cast<int32_t>(static_cast<uint32_t>(a) -
                                static_cast<uint32_t>(b) * static_cast<uint32_t>(GAME_DIV(a, b)));
}

inline constexpr uint32_t GAME_DIVU(uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b; }
inline constexpr uint32_t GAME_MODU(uint32_t a, uint32_t b) { return a - b * GAME_DIVU(a, b); }

// The effect library's pair: the same instructions, the same values.
inline constexpr int32_t FX_DIV(int32_t a, int32_t b) { return GAME_DIV(a, b); }
inline constexpr int32_t FX_MOD(int32_t a, int32_t b) { return GAME_MOD(a, b); }
