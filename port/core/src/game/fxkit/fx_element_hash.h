#pragma once
// The direction of a trail, wisp, streak or ripple from its index k and the
// run n it is in, so that each run of an element goes another way: a polar
// angle m, an azimuth l and a wobble phase r (16-bit angles, wrapping).
#include <cstdint>

#include "port/core/src/game/fxkit/fx_checked.h"

struct FxElementHash {
    int32_t m, l, r;
};

// Runs step (n) and index (k) factors of the three angles.
inline FxElementHash fx_element_hash(int32_t n, int32_t k, int64_t nm, int64_t nl, int64_t nr) {
    return {fx_angle(nm * n + 22627 * int64_t{k}), fx_angle(nl * n + 9046 * int64_t{k}),
            fx_angle(nr * n + 21539 * int64_t{k})};
}
// Trails, wisps and ripples.
inline FxElementHash fx_trail_hash(int32_t n, int32_t k) { return fx_element_hash(n, k, 30819, 31062, 30243); }
// The skyfall's streaks.
inline FxElementHash fx_streak_hash(int32_t n, int32_t k) { return fx_element_hash(n, k, 2147, 2390, 1571); }

// The polar angle kept off straight up and straight down.
inline int32_t fx_off_poles(const FxElementHash& h) {
    const int32_t q = h.m % 65536;
    if (q < 4097 || (q >= 0x7001 && q <= 0x8FFF)) return fx_angle(int64_t{h.m} + h.l % 12288);
    return h.m;
}
