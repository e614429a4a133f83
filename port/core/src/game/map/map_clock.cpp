/*
 * Moves the mission clock on by two seconds a call, carrying into minutes, hours and days, and
 * counts the time limit down. A host hold or the pause flag stops both, and midnight also gives
 * side 0's units their daily affinity step.
 */
#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"

namespace {

constexpr uint8_t kSecondsPerTick = 2;
constexpr uint8_t kSecondsPerMinute = 60, kMinutesPerHour = 60, kLastHour = 23;
constexpr int32_t kDailyGrowth = 1;

}  // namespace

void map_clock_tick() {
    const auto held = port_services().map_clock_held;
    if (held != nullptr && held()) return;
    MapState& m = map_get_state();
    if (m.flags & kMapPaused) return;
    uint8_t* c = m.clock;  // day, hour, minute, second
    c[3] = uint8_t(c[3] + kSecondsPerTick);
    // Thirty ticks fill a minute: 58 + 2 = 60 carries as 0.
    if (c[3] >= kSecondsPerMinute) {
        c[3] = 0;
        if (++c[2] >= kMinutesPerHour) {
            c[2] = 0;
            if (++c[1] > kLastHour) {
                c[1] = 0;
                ++c[0];
                for (int32_t i = 0; i < m.unit_count[0]; ++i) unit_affinity_converge(0, i, kDailyGrowth);
                if (trace_level(kTraceMap) >= 1) std::fprintf(stderr, "[map] clock: day %d begins\n", c[0]);
            }
        }
    }
    // Falls once per running tick, not per clock second, and stays at 0.
    if (m.time_limit != 0) --m.time_limit;
}
