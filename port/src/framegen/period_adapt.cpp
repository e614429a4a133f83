#include "port/src/framegen/period_adapt.h"

#include <algorithm>

void framegen_adapt_period(PeriodAdapt& a, uint64_t nominal_ns, double smoothed_wait_ns, double smoothed_cost_ns) {
    const uint64_t n = nominal_ns;
    const double nominal = static_cast<double>(n);
    if (smoothed_wait_ns > nominal / 2) {
        a.period_ns = std::min(a.period_ns + a.period_ns / 32, n + n / 2);
        a.calm = 0;
        return;
    }
    // A device may wait in every begin-frame for its own last frame and still draw far
    // more frames than asked for: a whole present that fits in three quarters of the
    // chosen period shows room, and the period goes back to it at once. Without that
    // room, only short waits narrow it, a little at a time.
    const bool room = smoothed_cost_ns >= 0 && smoothed_cost_ns < nominal * 3 / 4;
    if (room || smoothed_wait_ns < nominal / 8) {
        if (++a.calm < kCalmPresents) return;
        if (a.period_ns > n) a.period_ns = room ? n : std::max(n, a.period_ns - a.period_ns / 64);
        a.calm = 0;
    }
}
