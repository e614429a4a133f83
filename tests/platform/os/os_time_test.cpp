#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

// Sets TZ for one scope.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
private:
    std::string old_;
    bool had_ = false;
};

// How far the virtual clock moves while the raw clock moves, with bounds that
// hold however the reads interleave: [inner raw span, outer raw span].
struct Span {
    int64_t virtual_ns, raw_inner_ns, raw_outer_ns;
};
Span measure() {
    int64_t ra = platform::clock_raw_now();
    int64_t v0 = platform::clock_virtual_now();
    int64_t rb = platform::clock_raw_now();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int64_t rc = platform::clock_raw_now();
    int64_t v1 = platform::clock_virtual_now();
    int64_t rd = platform::clock_raw_now();
    return {v1 - v0, rc - rb, rd - ra};
}

}  // namespace

TEST(OSClock, TickConversions) {
    struct Case { int64_t ns, ticks; } cases[] = {
        {0, 0}, {1'000'000'000, 40'500'000}, {2'000'000'000, 81'000'000},
        {1'000, 40},      // 40.5 ticks a microsecond, truncated
        {-1, -1},         // floor division keeps time before the origin monotonic
        {-1'000'000'000, -40'500'000},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ns_to_ticks(c.ns), c.ticks) << c.ns;
    EXPECT_EQ(platform::hundred_ns_to_ticks(10'000'000), 40'500'000);
    EXPECT_EQ(platform::hundred_ns_to_ticks(10), 40);
}

TEST(OSClock, CalendarFromTicks) {
    ZoneScope utc("UTC");
    struct Case {
        int64_t ticks;
        int year, mon, mday, hour, min, sec, msec, usec, wday, yday;
    } cases[] = {
        {0, 2000, 0, 1, 0, 0, 0, 0, 0, 6, 0},
        {40'500'000LL * 86'400, 2000, 0, 2, 0, 0, 0, 0, 0, 0, 1},
        {81, 2000, 0, 1, 0, 0, 0, 0, 2, 6, 0},   // 81 ticks are exactly 2 microseconds
        {40, 2000, 0, 1, 0, 0, 0, 0, 0, 6, 0},   // 40 ticks round down to 0
        // 2000-03-01 12:34:56.789: a leap year's day 60.
        {40'500'000LL * (60LL * 86'400 + 12 * 3600 + 34 * 60 + 56) + 40'500'000LL * 789 / 1000,
         2000, 2, 1, 12, 34, 56, 789, 0, 3, 60},
        // One second before the epoch: 1999-12-31 23:59:59, a Friday.
        {-40'500'000, 1999, 11, 31, 23, 59, 59, 0, 0, 5, 364},
    };
    for (const Case& c : cases) {
        OSCalendar cal{};
        OSTicksToCalendar(c.ticks, &cal);
        EXPECT_EQ(cal.year, c.year) << c.ticks;
        EXPECT_EQ(cal.mon, c.mon) << c.ticks;
        EXPECT_EQ(cal.mday, c.mday) << c.ticks;
        EXPECT_EQ(cal.hour, c.hour) << c.ticks;
        EXPECT_EQ(cal.min, c.min) << c.ticks;
        EXPECT_EQ(cal.sec, c.sec) << c.ticks;
        EXPECT_EQ(cal.msec, c.msec) << c.ticks;
        EXPECT_EQ(cal.usec, c.usec) << c.ticks;
        EXPECT_EQ(cal.wday, c.wday) << c.ticks;
        EXPECT_EQ(cal.yday, c.yday) << c.ticks;
    }
}

TEST(OSClock, CalendarUsesTheLocalZone) {
    ZoneScope plus_two("XXX-2");  // POSIX form of UTC+2
    OSCalendar cal{};
    OSTicksToCalendar(0, &cal);
    EXPECT_EQ(cal.hour, 2);
    EXPECT_EQ(cal.mday, 1);
}

TEST(OSClock, ConsoleTimeFollowsTheWallClock) {
    const int64_t now = OSTimeNow();
    const int64_t wall = static_cast<int64_t>(std::time(nullptr)) - kEpoch1970To2000Seconds;
    EXPECT_LE(std::llabs(now / kOSTicksPerSecond - wall), 2);
    EXPECT_GE(OSTimeNow(), now);
}

// The clock's rate and pause state are process-wide: one test walks through them in order.
TEST(OSClock, RateAndPauseReasons) {
    Span normal = measure();
    EXPECT_GE(normal.virtual_ns, normal.raw_inner_ns);
    EXPECT_LE(normal.virtual_ns, normal.raw_outer_ns);

    platform::clock_set_rate(2.0f);
    EXPECT_EQ(platform::clock_get_rate(), 2.0f);
    Span doubled = measure();
    EXPECT_GE(doubled.virtual_ns, 2 * doubled.raw_inner_ns - 1);
    EXPECT_LE(doubled.virtual_ns, 2 * doubled.raw_outer_ns + 1);

    for (float ignored : {-1.0f, NAN, INFINITY, -INFINITY}) {
        platform::clock_set_rate(ignored);
        EXPECT_EQ(platform::clock_get_rate(), 2.0f);
    }
    platform::clock_set_rate(100.0f);
    EXPECT_EQ(platform::clock_get_rate(), 16.0f);
    platform::clock_set_rate(0.0f);
    EXPECT_EQ(measure().virtual_ns, 0);
    platform::clock_set_rate(1.0f);

    // Pausing by two reasons: only clearing both lets the clock go on from where it stood.
    platform::clock_set_paused(kClockPauseWindow, true);
    const int64_t stood = platform::clock_virtual_now();
    platform::clock_set_paused(kClockPausePresentation, true);
    platform::clock_set_paused(kClockPauseWindow, true);  // already set: no change
    platform::clock_set_paused(kClockPauseWindow, false);
    EXPECT_EQ(measure().virtual_ns, 0);
    EXPECT_EQ(platform::clock_virtual_now(), stood);
    platform::clock_set_paused(kClockPauseWindow, false);  // not set: no change
    EXPECT_EQ(platform::clock_virtual_now(), stood);
    platform::clock_set_paused(kClockPausePresentation, false);
    const int64_t after = platform::clock_virtual_now();
    EXPECT_GE(after, stood);
    EXPECT_LT(after - stood, 1'000'000'000);  // no jump over the paused time
    EXPECT_GT(measure().virtual_ns, 0);
}
