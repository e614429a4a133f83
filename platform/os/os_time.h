#pragma once
// Console time: 40,500,000 ticks a second counted from 2000-01-01 00:00:00 UTC,
// produced from a virtual clock that follows the host's steady clock, can run
// faster or slower by a rate factor and stands still while a pause reason is set.
//
// Threads: every function may be called from any thread. Rate and pause changes
// take the clock's lock exclusively, reads take it shared.
#include <cstdint>

using OSTime = int64_t;
using OSTick = int64_t;

// Calendar fields, as the console's OS gives them.
struct OSCalendar {
    int32_t sec;   // 0-59
    int32_t min;   // 0-59
    int32_t hour;  // 0-23
    int32_t mday;  // 1-31
    int32_t mon;   // 0-11
    int32_t year;  // full year
    int32_t wday;  // days since Sunday, 0-6
    int32_t yday;  // days since 1 January, 0-365
    int32_t msec;  // 0-999
    int32_t usec;  // 0-999
};
static_assert(sizeof(OSCalendar) == 40);

inline constexpr int64_t kOSTicksPerSecond = 40'500'000;
inline constexpr int64_t kEpoch1970To2000Seconds = 946'684'800;
inline constexpr float kClockRateCap = 16.0f;

// Pause reasons of the virtual clock.
inline constexpr uint32_t kClockPauseWindow = 1u << 0;        // the window is paused
inline constexpr uint32_t kClockPausePresentation = 1u << 1;  // presentation is switched off

// Console time since 2000-01-01 UTC; fixes the anchor to the wall clock on first use.
OSTime OSTimeNow();
// The steady clock in ticks: unscaled, never paused, arbitrary origin.
OSTick OSTickNow();
// Converts console time into calendar fields of the host's local time zone.
void OSTicksToCalendar(OSTime ticks, OSCalendar* td);

namespace platform {

int64_t clock_raw_now();      // steady clock, ns
int64_t clock_virtual_now();  // virtual clock, ns

// Negative (other than -0), infinite and NaN rates are ignored; the rate is capped at 16.
void clock_set_rate(float rate);
float clock_get_rate();
// Sets (on) or clears (off) the given pause reason bits.
void clock_set_paused(uint32_t bits, bool on);

// Fixes the console time's anchor to the wall clock, once per process.
void clock_start_time_base();

// Conversions used by the clock (exposed for tests).
int64_t ns_to_ticks(int64_t ns);
int64_t hundred_ns_to_ticks(int64_t units);

}  // namespace platform
