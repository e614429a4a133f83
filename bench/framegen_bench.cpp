// Frame generation's CPU work per interpolated present, and the flight
// recorder's game-thread work per captured frame. A scene of 60 models of six
// meshes each, all moving, under a turning camera: the tick's preparation (walk
// and pairing, shared by the presents of a tick) and one present's patching,
// beside a plain copy of the same stream. The counter frac_of_60hz is the time
// of one present, with half a tick's preparation, over a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "port/src/flight/flight_internal.h"
#include "port/src/framegen/blend.h"
#include "port/src/framegen/pairing.h"
#include "port/src/framegen/period_adapt.h"
#include "port/src/framegen/stream_walk.h"
#include "port/src/selftest/framegen_stream.h"

namespace {

constexpr int kModels = 60;
constexpr int kMeshes = 6;
constexpr int kPresentsPerTick = 2;
constexpr double kFrame60HzNs = 1e9 / 60;

// The stream of one tick at time t (models, meshes and a camera turning with t).
std::vector<uint8_t> scene(double t) {
    std::vector<uint8_t> out;
    static fgtest_stream s;
    fgtest_stream_reset(&s);
    const float p[6] = {1.2f, 0, 1.6f, 0, -1, -2};
    fgtest_stream_viewport(&s);
    fgtest_stream_projection(&s, p);
    out.insert(out.end(), s.bytes, s.bytes + s.count);
    for (int m = 0; m < kModels; ++m) {
        s.count = 0;
        for (int j = 0; j < kMeshes; ++j) {
            float mtx[12];
            fgtest_matrix(mtx, 0, 0, 0.01 * t + 0.2 * j, 1, 1, 1, 4.0 * (m % 10) - 20 + 0.1 * t, 0.3 * j,
                          -60 - 4.0 * (m / 10));
            fgtest_stream_position_matrix(&s, static_cast<uint32_t>(j), mtx);
            fgtest_stream_draw(&s, static_cast<uint16_t>(1000 * m + 10 * j), 12);
        }
        out.insert(out.end(), s.bytes, s.bytes + s.count);
    }
    return out;
}

struct TwoTicks {
    FramegenTick previous, current;
    std::vector<uint8_t> stream;

    void prepare() {
        current.stream = stream;
        current.recorded_length = current.replay_length = stream.size();
        current.walked = framegen_walk_stream(&current, current.stream.data(), stream.size());
        framegen_pair_ticks(&current, &previous);
        framegen_append_restores(&current);
        current.complete = 1;
    }

    TwoTicks() {
        const std::vector<uint8_t> first = scene(0);
        previous.stream = first;
        previous.recorded_length = previous.replay_length = first.size();
        framegen_walk_stream(&previous, previous.stream.data(), first.size());
        framegen_build_runs(&previous);
        framegen_mark_not_interpolated(&previous);
        previous.complete = 1;
        stream = scene(1);
        prepare();
    }
};

void BM_FramegenTickPreparation(benchmark::State& state) {
    TwoTicks t;
    for (auto _ : state) {
        t.prepare();
        benchmark::DoNotOptimize(t.current.blend_list.data());
    }
    state.counters["matrices"] = static_cast<double>(t.current.matrices.size());
    state.counters["moving"] = static_cast<double>(t.current.moving);
}
BENCHMARK(BM_FramegenTickPreparation)->Unit(benchmark::kMicrosecond);

void BM_FramegenInterpolatedPresent(benchmark::State& state) {
    TwoTicks t;
    bool blended = false;
    float alpha = 0.25f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(framegen_write_blended(&t.current, true, alpha, &blended));
        alpha = alpha == 0.25f ? 0.5f : 0.25f;
    }
    // The present's share of the preparation is measured by the benchmark above;
    // this figure is the patching alone.
    state.counters["frac_of_60hz"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrame60HzNs / 1e9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramegenInterpolatedPresent)->Unit(benchmark::kMicrosecond);

// One present with its half of the tick's preparation, against a 60 Hz frame.
void BM_FramegenPresentWithItsShareOfTheTick(benchmark::State& state) {
    TwoTicks t;
    bool blended = false;
    for (auto _ : state) {
        t.prepare();
        for (int p = 0; p < kPresentsPerTick; ++p)
            benchmark::DoNotOptimize(framegen_write_blended(&t.current, true, 0.5f * p, &blended));
    }
    state.SetItemsProcessed(state.iterations() * kPresentsPerTick);
    state.counters["frac_of_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kPresentsPerTick) * kFrame60HzNs / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramegenPresentWithItsShareOfTheTick)->Unit(benchmark::kMicrosecond);

// Baseline: copying the tick's stream once.
void BM_CopyTickStream(benchmark::State& state) {
    const std::vector<uint8_t> stream = scene(1);
    std::vector<uint8_t> copy(stream.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_CopyTickStream)->Unit(benchmark::kMicrosecond);

// The flight recorder's game-thread work for one captured frame: a frame from
// the ring and the trim, then one tick's pairing data pushed per two presents.
void BM_FlightCaptureRingStep(benchmark::State& state) {
    FlightRecorder& r = flight_recorder();
    r.seconds = 1;
    TwoTicks t;
    std::vector<FramegenPairRecord> records(t.current.matrices.size());
    uint64_t now = 0;
    int n = 0;
    for (auto _ : state) {
        std::lock_guard lock(r.ring_lock);
        FlightFrame* f = port_flight_take_frame(r, 480, 270, now);
        f->start_ns = now;
        f->tick = n / 2;
        now += 8'333'333;
        if (++n % 2 == 0) {
            FlightTick tick{};
            tick.header.tick = n / 2;
            tick.header.matrix_writes = static_cast<uint32_t>(records.size());
            tick.records = records;
            r.tick_records += records.size();
            r.ticks.push_back(std::move(tick));
        }
        port_flight_trim_ticks(r);
    }
    std::lock_guard lock(r.ring_lock);
    port_flight_empty_ring(r);
    port_flight_drop_frames(r, 0, 0);
    for (FlightFrame* f : r.free_list) delete f;
    r.free_list.clear();
    r.ring_bytes = 0;
}
BENCHMARK(BM_FlightCaptureRingStep)->Unit(benchmark::kMicrosecond);

// Baseline: copying one tick's pairing records, which the push does anyway.
void BM_CopyPairRecords(benchmark::State& state) {
    TwoTicks t;
    std::vector<FramegenPairRecord> records(t.current.matrices.size()), copy;
    for (auto _ : state) {
        copy = records;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPairRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

// The paced presents at 60 on a device that waits in every begin-frame for its own
// last frame (lavapipe does): two seconds of frames it cannot draw in time, then
// frames it draws in 10 ms. Reported: how long after the heavy frames the period is
// back at the chosen rate (it should be well within a second), and the presents a
// second shown over that second.
void BM_FramegenPeriodReturnsAfterHeavyFrames(benchmark::State& state) {
    constexpr uint64_t kNominalNs = 16'666'666;
    constexpr double kHeavyMs = 25, kCalmMs = 10, kOwnWaitMs = 5;
    double shown = 0, back_after_ms = -1;
    for (auto _ : state) {
        PeriodAdapt a{kNominalNs, 0};
        double wait = -1, cost = -1, clock_ms = 0;
        const auto present = [&](double frame_ms) {
            const double period_ms = static_cast<double>(a.period_ns) / 1e6;
            const double w = std::max(kOwnWaitMs, frame_ms - period_ms + kOwnWaitMs);
            wait = wait < 0 ? w * 1e6 : (w * 1e6 + 7 * wait) / 8;
            framegen_adapt_period(a, kNominalNs, wait, cost);
            cost = cost < 0 ? frame_ms * 1e6 : (frame_ms * 1e6 + 7 * cost) / 8;
            clock_ms += std::max(frame_ms, period_ms);
        };
        while (clock_ms < 2000) present(kHeavyMs);
        const double calm_from = clock_ms;
        int presents = 0;
        back_after_ms = -1;
        while (clock_ms < calm_from + 1000) {
            present(kCalmMs);
            ++presents;
            if (back_after_ms < 0 && a.period_ns == kNominalNs) back_after_ms = clock_ms - calm_from;
        }
        shown = presents * 1000.0 / (clock_ms - calm_from);
        benchmark::DoNotOptimize(a);
    }
    state.counters["back_at_60_after_ms"] = back_after_ms;
    state.counters["shown_per_s_in_that_second"] = shown;
}
BENCHMARK(BM_FramegenPeriodReturnsAfterHeavyFrames);
