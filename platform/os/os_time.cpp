#include "platform/os/os_time.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <shared_mutex>

#include "platform/base/log.h"

namespace platform {

namespace {

const LogModule kLog{"platform::os"};

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kHundredNsPerSecond = 10'000'000;
constexpr int64_t kHundredNsPerDay = 864'000'000'000;

struct VirtualClock {
    std::shared_mutex lock;
    int64_t base_raw = clock_raw_now();
    int64_t base_virtual = 0;
    double rate = 1.0;
    uint32_t pause_bits = 0;

    int64_t at(int64_t raw) const {
        if (pause_bits != 0 || rate == 0.0) return base_virtual;
        return base_virtual + static_cast<int64_t>(rate * static_cast<double>(raw - base_raw));
    }
    void rebase(int64_t raw) {
        base_virtual = at(raw);
        base_raw = raw;
    }
};

VirtualClock& virtual_clock() {
    static VirtualClock clock;  // created once, even when threads race to first use
    return clock;
}

std::once_flag g_anchor_once;
int64_t g_anchor_ticks = 0;

int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Proleptic Gregorian date of a day number since 1970-01-01.
void civil_from_days(int64_t days, int32_t& year, int32_t& mon, int32_t& mday) {
    days += 719468;
    const int64_t era = floor_div(days, 146097);
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    mon = static_cast<int32_t>(m - 1);
    mday = static_cast<int32_t>(d);
}

bool is_leap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t day_of_year(int32_t year, int32_t mon, int32_t mday) {
    static const int kStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return kStart[mon] + mday - 1 + ((mon >= 2 && is_leap(year)) ? 1 : 0);
}

// The local zone's UTC offset in seconds at a UTC instant.
int64_t local_offset_seconds(int64_t utc_seconds) {
    time_t t = static_cast<time_t>(utc_seconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

}  // namespace

int64_t clock_raw_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

int64_t clock_virtual_now() {
    VirtualClock& clock = virtual_clock();
    std::shared_lock lock(clock.lock);
    return clock.at(clock_raw_now());
}

void clock_set_rate(float rate) {
    if (std::isnan(rate) || std::isinf(rate) || (rate < 0.0f)) return;
    const double capped = rate > kClockRateCap ? kClockRateCap : (rate == 0.0f ? 0.0 : rate);
    VirtualClock& clock = virtual_clock();
    std::unique_lock lock(clock.lock);
    if (capped == clock.rate) return;
    clock.rebase(clock_raw_now());
    clock.rate = capped;
}

float clock_get_rate() {
    VirtualClock& clock = virtual_clock();
    std::shared_lock lock(clock.lock);
    return static_cast<float>(clock.rate);
}

void clock_set_paused(uint32_t bits, bool on) {
    VirtualClock& clock = virtual_clock();
    std::unique_lock lock(clock.lock);
    if (on && (clock.pause_bits & bits) == 0) {
        clock.rebase(clock_raw_now());
        clock.pause_bits |= bits;
    } else if (!on && (clock.pause_bits & bits) != 0) {
        clock.rebase(clock_raw_now());
        clock.pause_bits &= ~bits;
    }
}

int64_t ns_to_ticks(int64_t ns) {
    const int64_t seconds = floor_div(ns, kNsPerSecond);
    const int64_t rest = ns - seconds * kNsPerSecond;
    return seconds * kOSTicksPerSecond + (rest * kOSTicksPerSecond) / kNsPerSecond;
}

int64_t hundred_ns_to_ticks(int64_t units) {
    const int64_t seconds = floor_div(units, kHundredNsPerSecond);
    const int64_t rest = units - seconds * kHundredNsPerSecond;
    return seconds * kOSTicksPerSecond + (rest * 4'050'000'000LL) / kNsPerSecond;
}

void clock_start_time_base() {
    std::call_once(g_anchor_once, [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        const int64_t wall_units = static_cast<int64_t>(ts.tv_sec) * kHundredNsPerSecond + ts.tv_nsec / 100;
        const int64_t wall_ticks = hundred_ns_to_ticks(wall_units - kEpoch1970To2000Seconds * kHundredNsPerSecond);
        g_anchor_ticks = wall_ticks - ns_to_ticks(clock_virtual_now());
    });
}

}  // namespace platform

OSTime OSTimeNow() {
    platform::clock_start_time_base();
    return platform::g_anchor_ticks + platform::ns_to_ticks(platform::clock_virtual_now());
}

OSTick OSTickNow() { return platform::ns_to_ticks(platform::clock_raw_now()); }

void OSTicksToCalendar(OSTime ticks, OSCalendar* td) {
    using namespace platform;
    // 40.5 ticks a microsecond; computed wide so that far dates do not overflow.
    const int64_t usec_total = static_cast<int64_t>(static_cast<__int128>(ticks) * 8 / 324);
    const int64_t utc_units = usec_total * 10 + kEpoch1970To2000Seconds * kHundredNsPerSecond;
    const int64_t local_units =
        utc_units + local_offset_seconds(floor_div(utc_units, kHundredNsPerSecond)) * kHundredNsPerSecond;
    const int64_t days = floor_div(local_units, kHundredNsPerDay);
    const int64_t day_usec = (local_units - days * kHundredNsPerDay) / 10;

    civil_from_days(days, td->year, td->mon, td->mday);
    td->yday = day_of_year(td->year, td->mon, td->mday);
    td->wday = static_cast<int32_t>(((days + 4) % 7 + 7) % 7);
    td->hour = static_cast<int32_t>(day_usec / 3'600'000'000LL);
    td->min = static_cast<int32_t>(day_usec / 60'000'000 % 60);
    td->sec = static_cast<int32_t>(day_usec / 1'000'000 % 60);
    td->msec = static_cast<int32_t>(day_usec / 1000 % 1000);
    td->usec = static_cast<int32_t>(day_usec % 1000);
    if (td->usec < 0) kLog.fatal("0 <= td->usec");
    if (td->msec < 0) kLog.fatal("0 <= td->msec");
    if (td->sec < 0) kLog.fatal("0 <= td->sec");
}
