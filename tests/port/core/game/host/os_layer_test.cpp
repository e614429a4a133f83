// The game's cooperative threads and interrupt flag.
#include "port/core/src/game/host/os_layer.h"

#include <gtest/gtest.h>

namespace {

// Runs small routines on shared thread objects and counts their entries, then counts deferred work
// to check the interrupt flag. For a routine to run here it has to be allowed, created as a thread
// and resumed before os_threads_run is called. The counters are global, so each test resets those
// it checks.
OsThread g_a, g_b;
int g_runs_a = 0, g_runs_b = 0, g_after_suspend = 0, g_work = 0;

// Wakes the other thread before suspending itself, because nothing after the suspension runs.
// Together with its counterpart this keeps one of the pair ready.
void* resume_b_then_suspend(void*) {
    ++g_runs_a;
    os_thread_resume(&g_b);
    os_thread_suspend(&g_a);
    ++g_after_suspend;  // never reached: a suspension leaves the routine
    return nullptr;
}

void* resume_a_then_suspend(void*) {
    ++g_runs_b;
    os_thread_resume(&g_a);
    os_thread_suspend(&g_b);
    return nullptr;
}

void* suspend_self(void*) {
    ++g_runs_a;
    EXPECT_EQ(os_threads_run(), 0);  // not from inside a thread
    os_thread_suspend(os_thread_current());
    return nullptr;
}

void* finish(void*) {
    ++g_runs_a;
    return nullptr;
}

void* never_registered(void*) {
    ++g_runs_b;
    return nullptr;
}

TEST(GameThreads, RunOnlyWhenResumedAndRestartAfterSuspending) {
    g_runs_a = g_after_suspend = 0;
    os_thread_allow(suspend_self);
    ASSERT_EQ(os_thread_create(&g_a, suspend_self, nullptr, nullptr, 0, 9, 1), 1);
    EXPECT_EQ(os_threads_run(), 0);  // created suspended
    os_thread_resume(&g_a);
    EXPECT_EQ(os_threads_run(), 1);
    EXPECT_EQ(g_a.state, kOsThreadReady);
    // The suspension put the count back to 1, so the next run finds nothing to do until another
    // resume.
    EXPECT_EQ(g_a.suspend_count, 1);
    EXPECT_EQ(os_threads_run(), 0);
    os_thread_cancel(&g_a);

    g_runs_a = 0;
    os_thread_allow(finish);
    os_thread_create(&g_a, finish, nullptr, nullptr, 0, 9, 1);
    os_thread_resume(&g_a);
    EXPECT_EQ(os_threads_run(), 1);
    EXPECT_EQ(g_a.state, kOsThreadEnded);
    EXPECT_EQ(os_threads_run(), 0);  // its slot is free

    g_runs_b = 0;
    OsThread stranger{};
    EXPECT_EQ(os_thread_create(&stranger, never_registered, nullptr, nullptr, 0, 9, 1), 1);
    os_thread_resume(&stranger);
    // Creation accepted the routine, but it was never passed to os_thread_allow, so the run does
    // not enter it.
    EXPECT_EQ(os_threads_run(), 0);
    EXPECT_EQ(g_runs_b, 0);
}

TEST(GameThreads, TwoThreadsThatKeepEachOtherReadyRunSixtyFourTimes) {
    g_runs_a = g_runs_b = g_after_suspend = 0;
    os_thread_allow(resume_b_then_suspend);
    os_thread_allow(resume_a_then_suspend);
    os_thread_create(&g_a, resume_b_then_suspend, nullptr, nullptr, 0, 9, 1);
    os_thread_create(&g_b, resume_a_then_suspend, nullptr, nullptr, 0, 9, 1);
    os_thread_resume(&g_a);
    // The pair would wake each other for ever, so one call has to stop by itself after 64 entries.
    EXPECT_EQ(os_threads_run(), 64);
    EXPECT_EQ(g_runs_a + g_runs_b, 64);
    EXPECT_EQ(g_after_suspend, 0);
    os_thread_cancel(&g_a);
    os_thread_cancel(&g_b);
}

TEST(GameInterrupts, DeferredWorkRunsWhenTheFlagTurnsBackOn) {
    g_work = 0;
    os_add_interrupt_work([] { ++g_work; });
    const int32_t outer = os_disable_interrupts();
    const int32_t inner = os_disable_interrupts();
    EXPECT_EQ(inner, 0);
    // inner is 0, the state left by the first disable, so restoring it keeps the flag off and the
    // work waiting.
    os_restore_interrupts(inner);
    EXPECT_EQ(g_work, 0);
    os_restore_interrupts(outer);
    EXPECT_EQ(g_work, 1);
    os_disable_interrupts();
    os_enable_interrupts();
    // The work stays registered after it has run, so a second off and on counts again.
    EXPECT_EQ(g_work, 2);
}

}  // namespace
