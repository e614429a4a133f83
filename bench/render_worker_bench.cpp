// Round trip of one job through the render worker (submit, run, drain) against
// a bare hand-over between two threads with a mutex and condition variables.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gpu/render_worker.h"

namespace {

void BM_RenderWorkerRoundTrip(benchmark::State& state) {
    namespace rw = platform::gfx::render_worker;
    // The worker starts and stops outside the loop, so thread creation is not part of a round
    // trip.
    rw::start();
    int counter = 0;
    for (auto _ : state) {
        rw::submit([&] { ++counter; });
        rw::drain();
    }
    benchmark::DoNotOptimize(counter);
    rw::stop();
    state.SetItemsProcessed(state.iterations());
}
// Part of the work happens on another thread, so wall time is used; the calling thread's processor
// time would miss the wait.
BENCHMARK(BM_RenderWorkerRoundTrip)->UseRealTime();

void BM_ThreadHandOffBaseline(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable cv;
    // Both counters are guarded by the mutex. A job is pending while they differ, and the worker
    // answers by making them equal.
    uint64_t requested = 0, done = 0;
    bool quit = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return quit || requested != done; });
            if (quit) return;
            done = requested;
            cv.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mutex);
        ++requested;
        cv.notify_all();
        // Waiting releases the mutex, which is what lets the notified worker run. One condition
        // variable serves both directions.
        cv.wait(lock, [&] { return done == requested; });
    }
    {
        // Set under the mutex so that the worker cannot check its condition, miss the change and
        // then sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    cv.notify_all();
    worker.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThreadHandOffBaseline)->UseRealTime();

}  // namespace
