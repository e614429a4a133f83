// Present planning and the presents themselves: how many frames a tick gets and
// when, each one a replay of the tick's stream with its matrices blended at the
// present's alpha.
//
// Threads: the main thread only; window events are pumped between presents.
#include <algorithm>
#include <cstdio>

#include "platform/start/platform.h"
#include "platform/gx/gx.h"
#include "port/src/display/display.h"
#include "port/src/flight/flight.h"
#include "port/src/framegen/blend.h"
#include "port/src/framegen/copy_images.h"
#include "port/src/framegen/driver_state.h"
#include "port/src/framegen/framegen.h"
#include "port/src/framegen/period_adapt.h"
#include "port/src/framegen/switches.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/pacing/loop_state.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/system/screenshot.h"

namespace {

// Also the grace a present gets: it may end up to this long after the deadline or the tick's end
// before it is left out.
constexpr uint64_t kOneMs = 1'000'000;
// Only a statistic hangs on this: a begin-frame wait above 1.5 ms adds to the sum of waited
// presents. Pacing works on the smoothed wait instead.
constexpr uint64_t kWaitedNs = 1'500'000;
// Most presents that may be owed to later ticks. The plan of a tick is capped, so without this
// limit the remainder could pile up tick after tick.
constexpr double kCarryMax = 2.0;
// Presents per tick when the chosen rate is 0, which gives nothing to divide.
constexpr int32_t kTurboRatePresents = 4;

// True when presents follow a count per tick and not the clock: no slots are kept and the period
// is not adapted.
bool unpaced() {
    const FramegenSwitches& sw = framegen_switches();
    return sw.turbo || sw.presents_per_tick > 0;
}

// A fixed count from the switches wins, capped. Otherwise the rate is divided by 30 ticks a second
// and rounded to nearest: 60 gives 75 / 30 = 2, 144 gives 159 / 30 = 5. Rates below 15 would give
// 0 and are raised to 1.
int32_t presents_per_tick() {
    const FramegenSwitches& sw = framegen_switches();
    if (sw.presents_per_tick > 0) return std::min(sw.presents_per_tick, kPresentsPerTickMax);
    int32_t rate = framegen_fps_of_index(framegen_settings().fps_index);
    if (rate == 0) return kTurboRatePresents;
    return std::max(1, (rate + 15) / 30);
}

// Running mean with a weight of 1/8 for the new value: 8 followed by 16 gives 9. A negative old
// value means no sample yet, so the first one is taken whole.
double smooth(double old, double v) { return old < 0 ? v : (v + 7 * old) / 8; }

float alpha_at(const FramegenDriver& d, uint64_t t) {
    if (!framegen_settings().interpolation) return 1.0f;
    double a = static_cast<double>(t - d.tick_start_ns) / static_cast<double>(d.tick_period_ns);
    // The subtraction above is unsigned and wraps to a huge value for a time before the tick's
    // start, so that case is set to 0 here.
    if (t < d.tick_start_ns) a = 0;
    return static_cast<float>(std::min(1.0, a));
}

// A present that starts anywhere within its slot is blended for the slot's own time, so late
// wake-ups don't make the motion uneven. Outside the slot the real time counts.
uint64_t slot_time(const FramegenDriver& d, uint64_t t) {
    return d.next_slot != 0 && t >= d.next_slot && t < d.next_slot + d.period_ns ? d.next_slot : t;
}

// Expected length of a present, used to judge whether it still fits. Under vsync pacing it
// includes the wait in begin-frame; otherwise only the work after it. Before the first sample it
// is 0.
uint64_t present_cost(const FramegenDriver& d) {
    double c = d.paced_by_vsync ? d.smoothed_cost_ns : d.smoothed_after_ns;
    return c > 0 ? static_cast<uint64_t>(c) : 0;
}

// Steps along the slot grid, but starts a new grid at now when more than two periods behind, so
// missed slots aren't made up in a burst. With a period of 10 and a slot at 100, now = 115 gives
// 110 and now = 121 gives 121.
void advance_slot(FramegenDriver& d, uint64_t now) {
    d.next_slot = now > d.next_slot + 2 * d.period_ns ? now : d.next_slot + d.period_ns;
}

void sleep_until(uint64_t t) { port_sleep_until(t); }

// Called after the present has been counted, so the first picture of a tick is numbered p1.
void screenshot(const FramegenDriver& d) {
    const FramegenSwitches& sw = framegen_switches();
    if (sw.shot_dir[0] == '\0' || !framegen_tick_selected(d.tick)) return;
    char path[400];
    std::snprintf(path, sizeof path, "%s/t%05d_p%d.png", sw.shot_dir, d.tick, d.presents_this_tick);
    if (!screenshot_save_png(path)) std::printf("[framegen] screenshot %s failed\n", path);
}

// Pumps the window's events as a side effect, so it runs before each present made while waiting.
// True when the pump returns 0 or the game is paused.
bool stop_presenting() { return port_pump_events() == 0 || port_is_paused() != 0; }

}  // namespace

// Derives the pacing mode from the settings and the display. A nominal period of 0 means
// unlimited; a period of 0 means no slots are kept.
void framegen_update_period() {
    FramegenDriver& d = framegen_driver();
    const int32_t index = framegen_settings().fps_index;
    const double r = display_refresh_hz();
    const bool v = display_vsync_on() != 0;
    uint64_t nominal = 0, period = 0;
    bool by_vsync = false;
    if (index == kFpsUnlimitedIndex) {
        by_vsync = v;
    } else {
        double f = framegen_fps_is_display(index) ? (r > 0 ? r : 60.0) : framegen_fps_of_index(index);
        // A rate above the refresh, or less than 0.5 Hz below it, becomes the refresh itself: 60
        // asked of a 59.94 Hz display gives 59.94.
        if (r > 0 && f > r - 0.5) f = r;
        f = std::max(f, 30.0);
        nominal = static_cast<uint64_t>(1e9 / f);
        period = nominal;
        if (r > 0 && v && r - 0.5 <= f) {
            by_vsync = true;
            // The display's own retrace spaces the presents here. The nominal period stays set, as
            // the gap statistic still needs it.
            period = 0;
        }
    }
    d.refresh_hz = r;
    d.vsync = v;
    // Compares the nominal period, not the one in force, which adaptation may have widened.
    // Unchanged settings thus keep the adapted period, the calm count and the slot grid.
    if (nominal != d.nominal_ns || by_vsync != d.paced_by_vsync) {
        d.nominal_ns = nominal;
        d.paced_by_vsync = by_vsync;
        d.period_ns = period;
        d.calm = 0;
        d.next_slot = 0;
    }
}

// Makes one present and returns 1, or 0 when the frame could not begin; then no counter or
// smoothed value has changed. A negative alpha asks for the blend to be worked out from the time
// begin-frame returned.
int framegen_present(float alpha) {
    FramegenDriver& d = framegen_driver();
    const FramegenSwitches& sw = framegen_switches();
    FramegenSums& s = d.sums;
    if (sw.drop_tick > 0 && d.tick == sw.drop_tick && d.presents_this_tick == 0 && !d.drop_done) {
        d.drop_done = true;
        std::printf("[framegen] test: the first present of tick %d is refused\n", d.tick);
        return 0;
    }
    const uint64_t start = port_now_ns();
    if (!platform_begin_frame()) return 0;
    const uint64_t begun = port_now_ns();
    const uint64_t wait = begun - start;
    ++d.present_serial;
    if (sw.trace >= 3)
        std::printf(
            "[framegen] present %llu tick %d plan %d/%d: begin_frame took %.3f ms, returned at %.3f ms, slot "
            "%.3f ms\n",
            static_cast<unsigned long long>(d.present_serial), d.tick, d.made, d.planned, wait * 1e-6, begun * 1e-6,
            d.period_ns * 1e-6);
    d.smoothed_wait_ns = smooth(d.smoothed_wait_ns, static_cast<double>(wait));
    if (wait > kWaitedNs) ++s.waited;
    const uint64_t N = d.nominal_ns;
    if (d.period_ns != 0 && !unpaced()) {
        PeriodAdapt adapt{d.period_ns, d.calm};
        // The smoothed cost is still that of earlier presents, since this one's is known only at
        // the end.
        framegen_adapt_period(adapt, N, d.smoothed_wait_ns, d.smoothed_cost_ns);
        d.period_ns = adapt.period_ns;
        d.calm = adapt.calm;
        // A wait of more than two nominal periods makes the planner or the wait loop leave out one
        // later present, which clears the flag.
        if (wait > 2 * N) d.skip = true;
    }
    if (sw.stall_tick >= 0 && d.tick >= sw.stall_tick && !d.stall_done) {
        d.stall_done = true;
        std::printf("[framegen] test: the present at tick %d takes %d ms longer\n", d.tick, sw.stall_ms);
        port_sleep_until(port_now_ns() + static_cast<uint64_t>(sw.stall_ms) * kOneMs);
    }
    if (d.last_present_start != 0) {
        double gap = static_cast<double>(start - d.last_present_start);
        ++s.spacing_count;
        s.spacing_sum += gap;
        s.spacing_sq_sum += gap * gap;
        s.spacing_max = std::max(s.spacing_max, gap);
        if (N > 0 && gap > 1.5 * N) ++s.gaps;
    }
    d.last_present_start = start;
    // Taken after begin-frame, which may have blocked for long: a blend chosen before the wait
    // would lag behind the clock.
    if (alpha < 0) alpha = alpha_at(d, begun);
    menu_calls().begin_frame(d.tick);

    FramegenTick* t = d.current;
    // The switch overrides only what is drawn; the flight record below keeps the planned alpha.
    const float patched_alpha = sw.alpha >= 0 ? static_cast<float>(sw.alpha) : alpha;
    // The blended values go into the tick's stream in place, so both patches must be done before
    // the replay reads it.
    s.matrices_written += framegen_write_blended(t, d.interpolated, patched_alpha, &d.stream_blended, &s.placed_written);
    framegen_patch_copy_images(t, d.presents_this_tick, d.interpolated);
    const uint64_t patched = port_now_ns();
    platform_gx_replay_stream(t->stream.data(), static_cast<uint32_t>(t->replay_length));
    const uint64_t replayed = port_now_ns();

    FlightPresent present{.tick = d.tick,
                          .index_in_tick = d.presents_this_tick,
                          .alpha = alpha,
                          .interpolated = d.interpolated ? 1 : 0,
                          .path = 1,
                          .start_ns = start,
                          .begin_wait_ns = wait};
    port_flight_capture(present);
    menu_calls().frame(d.tick);
    const uint64_t captured = port_now_ns();
    platform_end_frame();
    const uint64_t ended = port_now_ns();
    port_flight_note_present_time(ended - start);
    menu_calls().after_present();

    s.begin_ns_sum += wait;
    s.patch_ns_sum += patched - begun;
    s.replay_ns_sum += replayed - patched;
    s.capture_ns_sum += captured - replayed;
    s.end_ns_sum += ended - captured;
    const double period = static_cast<double>(d.tick_period_ns);
    // Capped at one tick period, so a single long stall can't swell the estimates and cause
    // presents to be left out for many ticks.
    d.smoothed_after_ns = smooth(d.smoothed_after_ns, std::min(static_cast<double>(ended - begun), period));
    d.smoothed_cost_ns = smooth(d.smoothed_cost_ns, std::min(static_cast<double>(ended - start), period));
    ++s.presents;
    s.present_ns_sum += ended - start;
    s.present_ns_max = std::max(s.present_ns_max, ended - start);
    d.retry = false;
    ++d.presents_this_tick;
    d.ticks_without_present = 0;
    screenshot(d);
    return 1;
}

// Shows the tick as recorded, without blending, and notes in the retry flag whether it must be
// tried again.
int framegen_present_now() {
    FramegenDriver& d = framegen_driver();
    int ok = framegen_present(1.0f);
    d.retry = ok == 0;
    return ok;
}

// Makes the first present of a tick, if it has room, and sets up the slots the wait loop goes on
// with. Returns 1 only when a present was made.
int framegen_plan_presents() {
    FramegenDriver& d = framegen_driver();
    if (!d.tick_ready) return 0;
    const bool interpolation = framegen_settings().interpolation;
    const uint64_t now = port_now_ns();
    const bool last_had_present = d.last_tick_presents > 0;
    // The first present may be left out only if the previous tick had one, so that skipping can't
    // starve the screen for ticks on end.
    auto skipping = [&](uint64_t at) {
        return last_had_present && (d.skip || d.tick_start_ns + d.tick_period_ns + kOneMs < at + present_cost(d));
    };
    float alpha;
    if (unpaced()) {
        alpha = interpolation ? 1.0f / presents_per_tick() : 1.0f;
    } else if (d.period_ns != 0 && d.vsync) {
        // The grid restarts when unset or more than two periods away on either side. The sums
        // avoid subtracting unsigned times, which could wrap.
        if (d.next_slot == 0 || d.next_slot + 2 * d.period_ns < now || now + 2 * d.period_ns < d.next_slot)
            d.next_slot = now;
        if (now < d.next_slot) sleep_until(d.next_slot);
        if (skipping(port_now_ns())) {
            d.skip = false;
            ++d.sums.first_left_out;
            // The slot is used up although nothing was shown, so the grid keeps its phase.
            d.next_slot += d.period_ns;
            return 0;
        }
        alpha = alpha_at(d, slot_time(d, port_now_ns()));
    } else {
        if (d.period_ns != 0) {
            // Whole presents are planned and the fraction is carried. A 33 ms tick with a 20 ms
            // period gives 1.65: one present, 0.65 carried; the next tick has 2.3: two presents,
            // 0.3 carried.
            double per = static_cast<double>(d.tick_period_ns) / static_cast<double>(d.period_ns) + d.carry;
            int32_t n = static_cast<int32_t>(per);
            d.planned = std::min(n, kPresentsPerTickMax);
            d.carry = std::min(kCarryMax, per - d.planned);
            d.made = 0;
            d.plan_start = now;
            // Must come before the division by the planned count. With planned and made both 0,
            // the wait loop makes none either.
            if (n == 0) return 0;
            d.spacing_ns = d.tick_period_ns / static_cast<uint64_t>(d.planned);
            d.next_slot = n > 1 ? now + d.spacing_ns : 0;
            // Blends run from 0 in steps of 1 / planned: three presents show 0, 1/3 and 2/3. The
            // full 1 is left to the next tick, whose 0 is the same state.
            alpha = interpolation ? 0.0f : 1.0f;
        } else {
            alpha = -1.0f;
        }
        if (skipping(now)) {
            d.skip = false;
            ++d.sums.first_left_out;
            // Counts the omitted present as made, so the wait loop goes on with the second slot.
            if (d.period_ns != 0) ++d.made;
            return 0;
        }
    }
    if (!framegen_present(alpha)) {
        d.present_failed = true;
        d.retry = true;
        return 0;
    }
    const uint64_t after = port_now_ns();
    if (unpaced()) {
        // Without PORT_TURBO no retrace wait asks for the rest: a fixed count is made at once.
        if (!framegen_switches().turbo) {
            // The call below does nothing unless this is set, and clears it again.
            d.wait_allowed = true;
            framegen_present_rest();
        }
    } else if (d.period_ns != 0 && d.vsync) {
        advance_slot(d, after);
    } else if (d.period_ns != 0) {
        ++d.made;
    }
    return 1;
}

// A failed present keeps waits from presenting until the failure flag is cleared.
void framegen_allow_wait_presents(int flag) {
    FramegenDriver& d = framegen_driver();
    d.wait_allowed = flag != 0 && d.tick_ready && d.running && !d.present_failed;
}

// Fills a wait with presents and returns no sooner than the deadline, whether presents were made,
// refused or not allowed. Three modes: a slot grid under vsync, evenly planned presents without
// it, and no slots at all.
void framegen_wait_presenting(uint64_t deadline) {
    FramegenDriver& d = framegen_driver();
    const bool interpolation = framegen_settings().interpolation;
    while (d.wait_allowed && !d.present_failed) {
        uint64_t now = port_now_ns();
        if (now >= deadline) break;
        float alpha;
        if (d.period_ns != 0 && d.vsync) {
            if (now < d.next_slot) {
                sleep_until(std::min(d.next_slot, deadline));
                now = port_now_ns();
                if (now >= deadline) break;
            }
            // The slot is not advanced here, so the next tick's plan can still take it up.
            if (now + present_cost(d) > deadline + kOneMs) {
                ++d.sums.left_out_in_waits;
                break;
            }
            if (d.skip) {
                d.skip = false;
                ++d.sums.left_out_in_waits;
                d.next_slot += d.period_ns;
                continue;
            }
            if (now > d.next_slot + d.period_ns) ++d.sums.started_late;
            if (stop_presenting()) {
                d.present_failed = true;
                break;
            }
            alpha = alpha_at(d, slot_time(d, now));
            if (!framegen_present(alpha)) {
                d.present_failed = true;
                break;
            }
            advance_slot(d, port_now_ns());
        } else if (d.period_ns != 0) {
            if (d.made >= d.planned) break;
            const uint64_t slot = d.plan_start + static_cast<uint64_t>(d.made) * d.spacing_ns;
            // More than one spacing late: the slot is dropped and the loop goes straight on to the
            // next, so it catches up without a burst of presents.
            if (now > slot + d.spacing_ns) {
                ++d.sums.started_late;
                ++d.sums.left_out_in_waits;
                ++d.made;
                continue;
            }
            if (now < slot) {
                sleep_until(std::min(slot, deadline));
                now = port_now_ns();
                if (now >= deadline) break;
            }
            if (now + present_cost(d) > deadline + kOneMs) {
                ++d.sums.left_out_in_waits;
                break;
            }
            if (d.skip) {
                d.skip = false;
                ++d.sums.left_out_in_waits;
                ++d.made;
                continue;
            }
            if (stop_presenting()) {
                d.present_failed = true;
                break;
            }
            // The blend follows the present's index and not the clock, so the steps stay even when
            // a wake-up is late.
            alpha = interpolation ? static_cast<float>(d.made) / static_cast<float>(d.planned) : 1.0f;
            if (!framegen_present(alpha)) {
                d.present_failed = true;
                break;
            }
            ++d.made;
        } else {
            if (now + present_cost(d) > deadline + kOneMs) {
                ++d.sums.left_out_in_waits;
                break;
            }
            if (d.skip) {
                d.skip = false;
                ++d.sums.left_out_in_waits;
                // There is no slot to give up in this mode, so leaving one out means pausing for
                // up to 1 ms.
                sleep_until(std::min(now + kOneMs, deadline));
                continue;
            }
            if (stop_presenting()) {
                d.present_failed = true;
                break;
            }
            if (!framegen_present(-1.0f)) {
                d.present_failed = true;
                break;
            }
        }
    }
    // Also reached after a break, so the caller's timing doesn't depend on how the presents went.
    sleep_until(deadline);
}

void framegen_present_rest() {
    FramegenDriver& d = framegen_driver();
    if (!d.wait_allowed) return;
    d.wait_allowed = false;  // once per tick
    const int32_t n = presents_per_tick();
    const bool interpolation = framegen_settings().interpolation;
    // The plan already made the first present at 1 / n, so this starts at 2 and ends on exactly 1:
    // with n = 4 the blends are 0.5, 0.75 and 1.
    for (int32_t i = 2; i <= n; ++i) {
        if (stop_presenting()) break;
        float alpha = interpolation ? static_cast<float>(i) / static_cast<float>(n) : 1.0f;
        if (!framegen_present(alpha)) {
            d.present_failed = true;
            break;
        }
    }
}
