/*
 * Drives the render worker through its process-wide start, submit, drain and stop calls, then
 * checks a two-slot pool by itself. With no worker a job runs inside submit on the calling thread;
 * with one, jobs go through a bounded queue in order. Gate holds the worker inside a job, so a
 * test can fill the queue or call stop while work is known to be waiting.
 */
#include "platform/gpu/render_worker.h"
#include "platform/gfx/slot_pool.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace rw = platform::gfx::render_worker;

namespace {

// A job that holds the worker until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    // Atomic because wait_entered spins on it without taking the mutex.
    std::atomic<bool> entered{false};
    void hold() {
        entered = true;
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        {
            // Setting open under the mutex keeps the change from falling between hold's test of it
            // and its sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
    void wait_entered() {
        while (!entered) std::this_thread::yield();
    }
};

class RenderWorkerTest : public ::testing::Test {
protected:
    // The worker outlives a test object, so stopping it here lets the next test begin without one.
    void TearDown() override { rw::stop(); }
};

}  // namespace

TEST_F(RenderWorkerTest, WithoutWorkerJobsRunOnTheCaller) {
    auto sync = std::make_shared<rw::SyncState>();
    std::thread::id ran_on;
    rw::submit([&] { ran_on = std::this_thread::get_id(); }, sync);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_TRUE(sync->done);
    rw::drain();
    EXPECT_TRUE(rw::is_idle());
}

TEST_F(RenderWorkerTest, RunsJobsInOrderOnItsNamedThread) {
    rw::start();
    rw::start();  // a second start does nothing
    std::vector<int> order;
    std::thread::id ran_on;
    // Linux thread names take at most 15 characters and a terminator; "render worker" uses 13.
    char name[16] = {};
    bool on_worker = false;
    for (int i = 0; i < 50; ++i) rw::submit([&order, i] { order.push_back(i); });
    rw::submit([&] {
        ran_on = std::this_thread::get_id();
        on_worker = rw::is_worker_thread();
        pthread_getname_np(pthread_self(), name, sizeof(name));
        rw::drain();  // from inside a job: returns at once
        rw::submit([&] { order.push_back(-1); });  // runs inline on the worker
    });
    // The vector has no lock: drain must return before this thread reads what the worker wrote.
    rw::drain();
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(order[50], -1);
    EXPECT_NE(ran_on, std::this_thread::get_id());
    EXPECT_TRUE(on_worker);
    EXPECT_FALSE(rw::is_worker_thread());
    EXPECT_STREQ(name, "render worker");
    EXPECT_TRUE(rw::is_idle());
}

TEST_F(RenderWorkerTest, FullQueueBlocksTheSubmitter) {
    rw::start();
    Gate gate;
    rw::submit([&] { gate.hold(); });
    // Without this wait the gate job might still occupy a queue slot, and the loop below would
    // block one job early.
    gate.wait_entered();
    EXPECT_FALSE(rw::is_idle());
    std::atomic<int> ran{0};
    for (size_t i = 0; i < rw::kQueueCapacity; ++i) rw::submit([&] { ++ran; });

    std::atomic<bool> returned{false};
    auto blocked = std::async(std::launch::async, [&] {
        rw::submit([&] { ++ran; });
        returned = true;
    });
    // The 257th job cannot enter while 256 wait behind the held one.
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(returned);
    gate.release();
    blocked.get();
    rw::drain();
    EXPECT_EQ(ran, 257);
    EXPECT_TRUE(rw::is_idle());
}

TEST_F(RenderWorkerTest, StopRunsQueuedJobsAndRestartWorks) {
    rw::start();
    Gate gate;
    rw::submit([&] { gate.hold(); });
    gate.wait_entered();
    int ran = 0;
    for (int i = 0; i < 10; ++i) rw::submit([&] { ++ran; });
    // stop waits for the held job, so the gate has to be opened from another thread.
    std::thread releaser([&] { gate.release(); });
    rw::stop();
    releaser.join();
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(rw::is_running());
    rw::stop();  // a second stop does nothing

    // After stop, work runs on the caller again; after a restart, on the worker.
    std::thread::id ran_on;
    rw::submit([&] { ran_on = std::this_thread::get_id(); });
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    rw::start();
    rw::submit([&] { ran_on = std::this_thread::get_id(); });
    rw::drain();
    EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(SlotPool, AcquireLowestFreeAndRelease) {
    platform::gfx::SlotPool<2> pool;
    EXPECT_EQ(pool.try_acquire(), 0u);
    EXPECT_EQ(pool.try_acquire(), 1u);
    EXPECT_FALSE(pool.try_acquire().has_value());
    pool.release(1);
    pool.release(5);  // ignored
    // Slot 0 is still taken, so the released slot 1 is the lowest free one.
    EXPECT_EQ(pool.try_acquire(), 1u);
    EXPECT_FALSE(pool.try_acquire().has_value());
    pool.release_all();
    EXPECT_EQ(pool.try_acquire(), 0u);
}
