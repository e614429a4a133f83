#include "platform/gpu/render_worker.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "platform/os/thread_config.h"

namespace platform::gfx::render_worker {

namespace {

struct Job {
    std::function<void()> function;
    std::shared_ptr<SyncState> sync;
    bool stop = false;
};

class JobQueue {
public:
    // Fails (and drops the job) when the queue is closed.
    bool push(Job&& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        not_full_.wait(lock, [&] { return jobs_.size() < kQueueCapacity || closed_; });
        if (closed_) return false;
        jobs_.push_back(std::move(job));
        lock.unlock();
        not_empty_.notify_one();
        return true;
    }

    // Takes the next job, waiting until the deadline; `closed_and_empty` tells the caller to end.
    bool take(Job& out, std::chrono::steady_clock::time_point deadline, bool& closed_and_empty) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!closed_) not_empty_.wait_until(lock, deadline, [&] { return !jobs_.empty(); });
        closed_and_empty = closed_ && jobs_.empty();
        if (jobs_.empty()) return false;
        out = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        not_full_.notify_one();
        return true;
    }

    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        not_empty_.notify_all();
        not_full_.notify_all();
    }

    // Destroys queued jobs without running them and opens the queue again.
    void reopen() {
        std::deque<Job> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            dropped.swap(jobs_);
            closed_ = false;
        }
        not_full_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable not_empty_;
    std::condition_variable not_full_;
    std::deque<Job> jobs_;
    bool closed_ = false;
};

// Declared in this order so that at exit the thread is stopped and joined
// before the queue it reads is destroyed.
struct Worker {
    JobQueue queue;
    std::atomic<bool> started{false};
    std::atomic<std::thread::id> worker_id{};
    std::atomic<int64_t> pending{0};
    std::jthread thread;
};

Worker& worker() {
    static Worker instance;
    return instance;
}

void signal(const std::shared_ptr<SyncState>& sync) {
    if (!sync) return;
    {
        std::lock_guard<std::mutex> lock(sync->mutex);
        sync->done = true;
    }
    sync->cv.notify_all();
}

void run_now(std::function<void()>& function, const std::shared_ptr<SyncState>& sync) {
    if (function) function();
    signal(sync);
}

void worker_loop(std::stop_token stop) {
    Worker& w = worker();
    apply_thread_config({"Platform render worker", kThreadPriorityNormal, 1});
    w.worker_id.store(std::this_thread::get_id());
    for (;;) {
        Job job;
        bool closed_and_empty = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        if (w.queue.take(job, deadline, closed_and_empty)) {
            if (job.function) job.function();
            // Counted down before the waiter wakes, so a finished drain means idle.
            w.pending.fetch_sub(1);
            signal(job.sync);
            if (job.stop) break;
            continue;
        }
        if (closed_and_empty || stop.stop_requested()) break;
    }
    w.worker_id.store(std::thread::id{});
}

}  // namespace

void SyncState::wait() {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
}

void start() {
    Worker& w = worker();
    if (w.started.exchange(true)) return;
    w.queue.reopen();
    w.pending.store(0);
    if (w.thread.joinable()) {
        w.thread.request_stop();
        w.thread.join();
    }
    w.thread = std::jthread(worker_loop);
}

void stop() {
    Worker& w = worker();
    if (!w.started.load()) return;
    Job stop_job;
    stop_job.stop = true;
    w.pending.fetch_add(1);
    if (!w.queue.push(std::move(stop_job))) w.pending.fetch_sub(1);
    w.thread.join();  // on the worker itself this throws the would-deadlock error
    w.started.store(false);
    w.queue.close();
    w.queue.reopen();
    w.pending.store(0);
}

void submit(std::function<void()> job, std::shared_ptr<SyncState> sync) {
    Worker& w = worker();
    if (is_worker_thread() || !w.started.load()) {
        run_now(job, sync);
        return;
    }
    w.pending.fetch_add(1);
    std::shared_ptr<SyncState> waiter = sync;
    if (!w.queue.push(Job{std::move(job), std::move(sync), false})) {
        // Dropped while stop closes the queue: release a waiting drain all the same.
        w.pending.fetch_sub(1);
        signal(waiter);
    }
}

void drain() {
    if (is_worker_thread()) return;
    auto sync = std::make_shared<SyncState>();
    submit(nullptr, sync);
    sync->wait();
}

bool is_worker_thread() { return worker().worker_id.load() == std::this_thread::get_id(); }

bool is_idle() { return worker().pending.load() == 0; }

bool is_running() { return worker().started.load(); }

}  // namespace platform::gfx::render_worker
