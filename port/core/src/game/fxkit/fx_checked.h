#pragma once
// Conversions and sums that effect data may push out of range: a depth that is
// huge or NaN, an angle sum that passes the 32-bit range, a division by zero.
// Each gives a defined value where the plain operation would not.
#include <cstdint>

#include "game/sbl/mtx.h"

// Truncated towards zero, saturated at the 32-bit range; NaN gives 0.
inline int32_t fx_trunc(float v) { return sbl_trunc_int(v); }

// A 16-bit binary angle from any sum of angle terms: the sum wraps as the
// console's 32-bit words did, without signed overflow.
inline int32_t fx_angle(int64_t sum) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

inline float fx_cos16(int64_t angle) { return sin16(fx_angle(angle + 0x4000)); }
inline float fx_sin16(int64_t angle) { return sin16(fx_angle(angle)); }

// a / b, and 0 where b is 0.
inline float fx_div(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
inline int32_t fx_div(int32_t a, int32_t b) {
    if (b == 0 || (b == -1 && a == INT32_MIN)) return 0;
    return a / b;
}

// An ordering-table bucket: the depth less an offset, times four, truncated.
inline int32_t fx_bucket(float depth, float offset = 0.0f) { return fx_trunc((depth - offset) * 4.0f); }
