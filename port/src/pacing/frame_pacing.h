#pragma once
// The console's 60 Hz video retrace, paced on the wall clock: the pacer that the
// SDK's VIRetraceWait calls, and the port's monotonic clock and precise sleep.
//
// Threads: port_now_ns and port_sleep_until may be called from any thread; every
// VI function runs on the main thread.
#include <cstdint>

#include "platform/vi/vi.h"

constexpr uint64_t kRetraceNs = 16'666'666;
// A schedule this far behind is restarted from now instead of caught up.
constexpr uint64_t kRetraceRestartNs = 66'666'665;
// The last stretch before a deadline is spun, and sleeps end this much early.
constexpr uint64_t kSleepSpinNs = 2'000'001;
constexpr uint64_t kSleepEarlyNs = 1'500'000;

uint64_t port_now_ns();
// Returns once port_now_ns has reached deadline_ns; a deadline in the past returns at once.
void port_sleep_until(uint64_t deadline_ns);

// What the retrace wait asks of the layers above it, filled by the frame loop at
// start-up. A null entry is left out: the wait only sleeps, an unpaced tick
// presents nothing more, and PORT_TURBO is never forbidden.
struct PacingHooks {
    // Frame generation's presents while the tick waits; returns at the deadline.
    void (*wait_presenting)(uint64_t deadline_ns);
    // Frame generation's remaining presents of an unpaced tick.
    void (*present_rest)();
    // Nonzero while online versus needs real time, which forbids PORT_TURBO.
    int (*blocks_fast_forward)();
};
void pacing_set_hooks(const PacingHooks* hooks);

// Hands the port's retrace pacing to the SDK's VIRetraceWait and starts the
// run's tick counts afresh.
void pacing_install();
// The wait for one retrace: the audio pacing step, then the schedule's sleep
// (none under PORT_TURBO).
void pacing_wait_for_retrace();
// Forgets the schedule: the next wait starts a new one from its own time.
void VIRetraceResync();
// One retrace period under the fast-forward speed in force; 0 when the speed is out of range.
uint64_t VIRetracePeriod();
// PORT_TURBO=1, unless online versus forbids it.
bool VIRetraceUnpaced();

// One step of the retrace schedule: how long to wait and where the schedule goes next.
struct RetraceStep {
    uint64_t wait_until;     // 0: no wait, the deadline has passed
    uint64_t next_deadline;
    uint64_t given_up_ns;    // time the schedule skipped when it restarted from now
};
RetraceStep retrace_schedule_step(uint64_t now, uint64_t deadline, uint64_t period);
uint64_t retrace_period_for_speed(int32_t speed);

// How well a paced run kept its ticks: ticks whose last retrace wait found its
// deadline passed (the tick ran late), and whole ticks of time given up where
// the schedule fell too far behind and restarted. Unpaced ticks are not counted.
struct TickPacing {
    uint64_t ticks;
    uint64_t late;
    uint64_t dropped;
};
// Called after each tick's retrace wait with the retraces a tick takes (the game's frame interval).
void pacing_count_tick(uint32_t interval);
TickPacing pacing_tick_stats();

// The clock and the sleep the retrace wait uses; tests hand in a fake pair.
// Null restores the real ones. Also installs the pacer and forgets the
// schedule, the count and the cached PORT_TURBO answer.
void pacing_set_clock_for_tests(uint64_t (*now)(), void (*sleep_until)(uint64_t));
