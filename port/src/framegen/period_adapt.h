#pragma once
// The slot period of paced presents, adapted to what the device shows of its load:
// it widens while the begin-frame waits long and returns to the chosen rate once the
// device has room again. No state of its own; main thread.
#include <cstdint>

// Presents in a row that must be calm before the period narrows.
constexpr int32_t kCalmPresents = 8;

struct PeriodAdapt {
    uint64_t period_ns;  // the period in force
    int32_t calm;        // calm presents counted so far
};

// One present's step, with the nominal period, the smoothed begin-frame wait and the
// smoothed whole duration of a present (negative before the first one).
void framegen_adapt_period(PeriodAdapt& a, uint64_t nominal_ns, double smoothed_wait_ns, double smoothed_cost_ns);
