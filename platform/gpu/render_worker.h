#pragma once
// The "Platform render worker": one thread that runs the SDK's GPU-side jobs
// strictly in submission order from a queue of at most 256 jobs.
//
// Threads: submit and drain may be called from the main thread and the FIFO
// processor; start and stop from the main thread. Jobs run one at a time on
// the worker. Never drain while holding a lock that a queued job needs.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::gfx::render_worker {

inline constexpr size_t kQueueCapacity = 256;

// Completion record shared by a submitter and its job.
struct SyncState {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    void wait();
};

void start();
// Runs every queued job, ends the worker and joins it.
void stop();
// Queues the function (blocking while 256 jobs wait), or runs it at once when
// called on the worker itself or while no worker runs. The completion record,
// when given, is signalled after the function ran.
void submit(std::function<void()> job, std::shared_ptr<SyncState> sync = nullptr);
// Returns once every job submitted before it has finished.
void drain();
bool is_worker_thread();
bool is_idle();
bool is_running();

}  // namespace platform::gfx::render_worker
