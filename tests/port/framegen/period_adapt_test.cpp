// The paced presents' period: it widens while the begin-frame waits long, and goes
// back to the chosen rate once the device shows room, even when every begin-frame
// still waits a little for the device's own last frame.
#include <gtest/gtest.h>

#include "port/src/framegen/period_adapt.h"

namespace {

constexpr uint64_t kNominal = 16'666'666;  // 60 presents a second
constexpr double kMs = 1e6;

// Steps the rule `presents` times with the same smoothed wait and whole duration.
PeriodAdapt steps(PeriodAdapt a, int presents, double wait_ms, double cost_ms) {
    for (int i = 0; i < presents; ++i) framegen_adapt_period(a, kNominal, wait_ms * kMs, cost_ms * kMs);
    return a;
}

TEST(PeriodAdapt, LongWaitsWidenThePeriodToOneAndAHalfAtMost) {
    const PeriodAdapt wide = steps({kNominal, 0}, 100, 12, 25);
    EXPECT_EQ(wide.period_ns, kNominal + kNominal / 2);
    EXPECT_EQ(steps({kNominal, 0}, 1, 12, 25).period_ns, kNominal + kNominal / 32);
}

TEST(PeriodAdapt, AfterHeavyFramesThePeriodReturnsOnceTheDeviceHasRoom) {
    const PeriodAdapt wide = steps({kNominal, 0}, 100, 12, 25);
    struct Case {
        const char* what;
        double wait_ms, cost_ms;
        int presents;          // calm presents after the heavy ones
        uint64_t period_ns;    // the period then
    } cases[] = {
        // Every begin-frame still waits 5 ms for the device's last frame, but a whole
        // present takes 10 of the 16.7 ms: the chosen rate again after eight presents.
        {"waits of 5 ms, room in the period", 5, 10, kCalmPresents, kNominal},
        {"seven presents are not yet calm enough", 5, 10, kCalmPresents - 1, kNominal + kNominal / 2},
        // A present that needs nearly the whole period shows no room: the waits alone decide.
        {"waits of 5 ms, no room", 5, 15, 200, kNominal + kNominal / 2},
        // Short waits narrow it a 64th at a time, as before.
        {"short waits, no room", 1, 15, kCalmPresents, kNominal + kNominal / 2 - (kNominal + kNominal / 2) / 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(steps(wide, c.presents, c.wait_ms, c.cost_ms).period_ns, c.period_ns);
    }
    // No present measured yet is no sign of room.
    EXPECT_EQ(steps(wide, 100, 5, -1).period_ns, kNominal + kNominal / 2);
}

}  // namespace
