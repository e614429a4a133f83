/*
 * Holds the video retrace to a schedule of absolute deadlines, so that a wait that ends a little
 * late does not shift the ones after it. pacing_wait_for_retrace steps the schedule, waits through
 * the test sleep, the presenting hook or the plain sleep, in that order of preference, and notes
 * lateness and given-up time. pacing_count_tick then turns those notes into the run's counts.
 */
#include "port/src/pacing/frame_pacing.h"

#include <immintrin.h>

#include <cstdlib>

#include "platform/base/env_switches.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/system/os_services.h"
#include "platform/audio/ai.h"

namespace {

uint64_t g_deadline = 0;  // 0: no schedule, as after unpaced waits: a paced stretch starts its own
bool g_last_wait_late = false;
uint64_t g_given_up_ns = 0;  // not yet counted as whole ticks
TickPacing g_ticks{};
int g_unpaced = -1;  // -1: PORT_TURBO not read yet
uint64_t (*g_now)() = nullptr;
void (*g_sleep_until)(uint64_t) = nullptr;
PacingHooks g_hooks{};

uint64_t pacing_now() { return g_now ? g_now() : port_now_ns(); }

}  // namespace

uint64_t port_now_ns() { return os_monotonic_ns(); }

void port_sleep_until(uint64_t deadline_ns) {
    for (uint64_t now = port_now_ns(); now < deadline_ns; now = port_now_ns()) {
        uint64_t remaining = deadline_ns - now;
        // With 10 ms left it sleeps 8 ms and looks at the clock again. The spin limit is above the
        // early margin, so the subtraction below cannot wrap.
        if (remaining < kSleepSpinNs) _mm_pause();
        else os_sleep_ms(static_cast<uint32_t>((remaining - kSleepEarlyNs) / 1'000'000));
    }
}

RetraceStep retrace_schedule_step(uint64_t now, uint64_t deadline, uint64_t period) {
    if (deadline == 0) deadline = now + period;
    if (now < deadline) return {deadline, deadline + period, 0};
    // A wait 20 ms late moves the deadline on by one period only, so the next waits are short or
    // absent until the lag is gone. At 70 ms late the schedule restarts from now and reports 70 ms
    // given up.
    if (now - deadline < kRetraceRestartNs) return {0, deadline + period, 0};
    return {0, now + period, now - deadline};
}

uint64_t retrace_period_for_speed(int32_t speed) {
    // A negative speed turns into a huge unsigned one and gives 0, as does anything above the period.
    uint64_t factor = static_cast<uint64_t>(static_cast<int64_t>(speed));
    if (factor == 0 || factor > kRetraceNs) return 0;
    // Speed 2 gives 8,333,333 ns.
    return kRetraceNs / factor;
}

uint64_t VIRetracePeriod() { return retrace_period_for_speed(ff_speed()); }

bool VIRetraceUnpaced() {
    if (g_unpaced < 0) g_unpaced = platform::env_switch_on(platform::EnvSwitch::Turbo) ? 1 : 0;
    // The switch is read once, but the hook is asked each time, since its answer can change during
    // a run.
    return g_unpaced == 1 && !(g_hooks.blocks_fast_forward && g_hooks.blocks_fast_forward());
}

void pacing_wait_for_retrace() {
    audio_pace_step();
    if (VIRetraceUnpaced()) {
        if (g_hooks.present_rest) g_hooks.present_rest();
        g_deadline = 0;
        return;
    }
    RetraceStep step = retrace_schedule_step(pacing_now(), g_deadline, VIRetracePeriod());
    if (step.wait_until != 0) {
        if (g_sleep_until) g_sleep_until(step.wait_until);
        else if (g_hooks.wait_presenting) g_hooks.wait_presenting(step.wait_until);
        else port_sleep_until(step.wait_until);
    }
    g_deadline = step.next_deadline;
    g_last_wait_late = step.wait_until == 0;
    g_given_up_ns += step.given_up_ns;
}

void pacing_count_tick(uint32_t interval) {
    if (VIRetraceUnpaced()) return;
    ++g_ticks.ticks;
    if (g_last_wait_late) ++g_ticks.late;
    // The rest of a tick stays for the next restart, so that two short ones add up.
    const uint64_t tick_ns = VIRetracePeriod() * (interval != 0 ? interval : 1);
    if (tick_ns == 0) return;
    // With two retraces a tick at normal speed a tick is 33,333,332 ns: 70 ms given up counts as 2
    // dropped ticks and leaves 3,333,336 ns.
    g_ticks.dropped += g_given_up_ns / tick_ns;
    g_given_up_ns %= tick_ns;
}

TickPacing pacing_tick_stats() { return g_ticks; }

void pacing_set_hooks(const PacingHooks* hooks) { g_hooks = hooks ? *hooks : PacingHooks{}; }

void pacing_install() {
    VISetRetracePacer(pacing_wait_for_retrace);
    g_ticks = {};
    g_given_up_ns = 0;
    g_last_wait_late = false;
}

void VIRetraceResync() { g_deadline = 0; }

void pacing_set_clock_for_tests(uint64_t (*now)(), void (*sleep_until)(uint64_t)) {
    g_now = now;
    g_sleep_until = sleep_until;
    g_deadline = 0;
    VIResetRetraceCount();
    g_unpaced = -1;
    pacing_install();
}
