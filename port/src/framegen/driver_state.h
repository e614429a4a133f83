/*
 * Holds the one record of frame generation's progress that outlives the calls made for a tick and
 * its presents. Two ticks trade roles through the current and previous pointers, so the last
 * recorded stream stays at hand for pairing without a copy. The sums form a struct of their own,
 * which lets one assignment clear them and leave the running state alone.
 */
#pragma once
// The state that the tick driver and the presents share.
//
// Threads: the main thread only.
#include <cstdint>

#include "port/src/framegen/tick.h"

constexpr int kNotedShadowsMax = 64;
constexpr int kPresentsPerTickMax = 64;

struct FramegenSums {
    uint64_t ticks, presents, matrices_written, placed_written, walk_failures;
    uint64_t present_ns_sum, present_ns_max;
    uint64_t tick_ns_sum, tick_ns_max;
    uint64_t begin_ns_sum, patch_ns_sum, replay_ns_sum, capture_ns_sum, end_ns_sum;
    uint64_t started_late, left_out_in_waits, waited, first_left_out;
    uint64_t spacing_count;
    // Sum and sum of squares give the mean and the standard deviation without keeping the single
    // spacings.
    double spacing_sum, spacing_sq_sum, spacing_max;
    uint64_t gaps;
    uint64_t prepare_count, prepare_ns_sum, prepare_ns_max, walk_ns_sum, pairing_ns_sum;
};

struct FramegenDriver {
    FramegenTick ticks[2];
    // These point into the array above, so a copy of the driver would still point at the first
    // one's ticks.
    FramegenTick* current = &ticks[0];
    FramegenTick* previous = &ticks[1];
    int32_t kind = 0;
    bool recording = false;
    bool running = false;
    int32_t tick = 0, scene = -1, previous_scene = -1;
    uint64_t tick_period_ns = 33'333'332;
    uint64_t tick_start_ns = 0;
    bool interpolated = false;
    bool tick_ready = false;
    bool present_failed = false;
    // Makes the next framegen_begin_tick append to the current stream instead of swapping the
    // ticks; while set, framegen_end_tick does not interpolate.
    bool retry = false;
    bool carried = false;  // the stream holds a refused tick's bytes too
    int32_t presents_this_tick = 0;
    int32_t last_tick_presents = 0;
    bool stream_blended = false;
    int32_t ticks_without_present = 0;
    float noted[kNotedShadowsMax][12];
    int32_t noted_count = 0;
    // Pacing (presents).
    uint64_t nominal_ns = 0, period_ns = 0;
    double refresh_hz = 0;
    bool vsync = false, paced_by_vsync = false;
    int32_t calm = 0;
    uint64_t next_slot = 0;
    int32_t planned = 0, made = 0;
    uint64_t plan_start = 0, spacing_ns = 0;
    double carry = 0;
    bool skip = false;
    bool wait_allowed = false;
    // These start below zero; framegen_get_stats reports a wait that is not above 0 as 0.
    double smoothed_wait_ns = -1, smoothed_cost_ns = -1, smoothed_after_ns = -1;
    uint64_t present_serial = 0;
    uint64_t last_present_start = 0;
    bool drop_done = false, stall_done = false;
    // Statistics of the last tick.
    uint32_t last_stream_bytes = 0, last_matrices = 0, last_paired = 0, last_moving = 0, last_jumped = 0;
    int32_t last_cut = 0;
    FramegenSums sums{};
};

FramegenDriver& framegen_driver();
// The presents' tick-start step: the display period from the settings.
void framegen_update_period();
