// The retrace schedule and the retrace wait, on a fake clock whose sleeps move time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "port/src/pacing/fast_forward.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/src/settings/settings.h"

namespace {

uint64_t g_fake_now = 0;
std::vector<uint64_t> g_sleeps;  // deadlines slept until

uint64_t fake_now() { return g_fake_now; }
void fake_sleep_until(uint64_t deadline) {
    g_sleeps.push_back(deadline);
    if (deadline > g_fake_now) g_fake_now = deadline;
}

class FakeClock : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        ff_register_settings();
        ff_reset();
        unsetenv("PORT_TURBO");
        g_fake_now = 1'000'000'000;
        g_sleeps.clear();
        pacing_set_clock_for_tests(fake_now, fake_sleep_until);
    }
    void TearDown() override {
        pacing_set_hooks(nullptr);  // also when a test stopped before putting them back
        pacing_set_clock_for_tests(nullptr, nullptr);
        ff_reset();
        unsetenv("PORT_TURBO");
    }
};

TEST(RetraceSchedule, StepsForEveryPositionAgainstTheDeadline) {
    const uint64_t p = kRetraceNs;
    struct Case {
        const char* what;
        uint64_t now, deadline;
        RetraceStep expected;
    } cases[] = {
        {"no schedule starts one a period ahead", 1000, 0, {1000 + p, 1000 + 2 * p, 0}},
        {"early waits for the deadline", 1000, 5000, {5000, 5000 + p, 0}},
        {"exactly on time does not wait", 5000, 5000, {0, 5000 + p, 0}},
        {"10 ms late keeps the schedule", 5000 + 10'000'000, 5000, {0, 5000 + p, 0}},
        {"just under the restart limit catches up", 5000 + kRetraceRestartNs - 1, 5000, {0, 5000 + p, 0}},
        {"at the restart limit restarts", 5000 + kRetraceRestartNs, 5000,
         {0, 5000 + kRetraceRestartNs + p, kRetraceRestartNs}},
        {"70 ms late restarts from now", 5000 + 70'000'000, 5000, {0, 5000 + 70'000'000 + p, 70'000'000}},
    };
    for (const Case& c : cases) {
        RetraceStep step = retrace_schedule_step(c.now, c.deadline, p);
        EXPECT_EQ(step.wait_until, c.expected.wait_until) << c.what;
        EXPECT_EQ(step.next_deadline, c.expected.next_deadline) << c.what;
        EXPECT_EQ(step.given_up_ns, c.expected.given_up_ns) << c.what;
    }
}

TEST(RetraceSchedule, PeriodUnderEachFastForwardSpeed) {
    struct Case {
        int32_t speed;
        uint64_t period;
    } cases[] = {{1, 16'666'666}, {2, 8'333'333}, {4, 4'166'666}, {8, 2'083'333},
                 {16'666'666, 1},  {16'666'667, 0}, {0, 0},         {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(retrace_period_for_speed(c.speed), c.period) << c.speed;
}

TEST_F(FakeClock, WaitsKeepTheScheduleWhenLateAndRestartWhenFarBehind) {
    const uint64_t start = g_fake_now;
    VIRetraceWait();  // starts the schedule and waits one period
    ASSERT_EQ(g_sleeps.size(), 1u);
    EXPECT_EQ(g_sleeps[0], start + kRetraceNs);
    EXPECT_EQ(VIRetraceCount(), 1u);

    // 10 ms late: no sleep, and the next deadline stays on the old grid, already behind.
    g_fake_now = start + 2 * kRetraceNs + 10'000'000;
    VIRetraceWait();
    EXPECT_EQ(g_sleeps.size(), 1u);
    g_fake_now += 10'000'000;  // the game is still behind: start + 3 periods has passed
    VIRetraceWait();
    EXPECT_EQ(g_sleeps.size(), 1u);
    VIRetraceWait();  // start + 4 periods lies ahead: sleeps to it
    ASSERT_EQ(g_sleeps.size(), 2u);
    EXPECT_EQ(g_sleeps[1], start + 4 * kRetraceNs);

    // 70 ms late: the schedule restarts from now.
    g_fake_now += 70'000'000 + kRetraceNs;
    const uint64_t late = g_fake_now;
    VIRetraceWait();
    VIRetraceWait();
    ASSERT_EQ(g_sleeps.size(), 3u);
    EXPECT_EQ(g_sleeps[2], late + kRetraceNs);
    EXPECT_EQ(VIRetraceCount(), 6u);
}

TEST_F(FakeClock, ResyncStartsANewScheduleFromTheNextWait) {
    VIRetraceWait();
    g_fake_now += 500'000'000;  // a long pause
    VIRetraceResync();
    const uint64_t resumed = g_fake_now;
    VIRetraceWait();
    ASSERT_EQ(g_sleeps.size(), 2u);
    EXPECT_EQ(g_sleeps[1], resumed + kRetraceNs);
}

TEST_F(FakeClock, FastForwardShortensThePeriodAndTurboSkipsTheWait) {
    settings_set_int("ff.speed", 4);
    ff_force(1);
    ASSERT_EQ(ff_tick_kind(0), kFrameKindSilent);
    EXPECT_EQ(VIRetracePeriod(), 4'166'666u);
    const uint64_t start = g_fake_now;
    VIRetraceWait();
    VIRetraceWait();
    ASSERT_EQ(g_sleeps.size(), 2u);
    EXPECT_EQ(g_sleeps[1], start + 2 * 4'166'666u);

    setenv("PORT_TURBO", "1", 1);
    pacing_set_clock_for_tests(fake_now, fake_sleep_until);  // forgets the cached answer
    g_sleeps.clear();
    for (int i = 0; i < 5; ++i) VIRetraceWait();
    EXPECT_TRUE(g_sleeps.empty());
    EXPECT_EQ(VIRetraceCount(), 5u);
}

// What the frame loop's hooks saw: the deadlines handed to frame generation's
// presents, the unpaced ticks' rests, and the answer of online versus's veto.
struct HookCalls {
    std::vector<uint64_t> waits;
    int rests = 0;
    int blocks = 0;
};
HookCalls g_hook_calls;
void hook_wait(uint64_t deadline) {
    g_hook_calls.waits.push_back(deadline);
    g_fake_now = deadline;
}
void hook_rest() { ++g_hook_calls.rests; }
int hook_blocks() { return g_hook_calls.blocks; }

TEST_F(FakeClock, TheFrameLoopsHooksTakeTheWaitTheRestAndTheTurboVeto) {
    g_hook_calls = {};
    const PacingHooks hooks{.wait_presenting = hook_wait, .present_rest = hook_rest, .blocks_fast_forward = hook_blocks};
    pacing_set_hooks(&hooks);
    pacing_set_clock_for_tests(fake_now, nullptr);  // no test sleep: the wait is the hook's
    const uint64_t start = g_fake_now;
    VIRetraceWait();
    VIRetraceWait();
    EXPECT_EQ(g_hook_calls.waits, (std::vector<uint64_t>{start + kRetraceNs, start + 2 * kRetraceNs}));
    EXPECT_EQ(g_hook_calls.rests, 0);

    setenv("PORT_TURBO", "1", 1);
    pacing_set_clock_for_tests(fake_now, nullptr);  // forgets the cached answer
    g_hook_calls.waits.clear();
    EXPECT_TRUE(VIRetraceUnpaced());
    VIRetraceWait();
    EXPECT_EQ(g_hook_calls.rests, 1);
    EXPECT_TRUE(g_hook_calls.waits.empty());

    // Online versus needs real time: the wait is paced again, and the rest is not asked for.
    g_hook_calls.blocks = 1;
    EXPECT_FALSE(VIRetraceUnpaced());
    VIRetraceWait();
    EXPECT_EQ(g_hook_calls.rests, 1);
    EXPECT_EQ(g_hook_calls.waits.size(), 1u);
    pacing_set_hooks(nullptr);
}

// Where online versus comes to forbid the unpaced switch after unpaced ticks, the
// paced stretch waits a period from its own start, with no tick counted late or
// dropped for the time the unpaced ticks took.
TEST_F(FakeClock, APacedStretchAfterUnpacedTicksStartsItsOwnSchedule) {
    g_hook_calls = {};
    const PacingHooks hooks{.wait_presenting = nullptr, .present_rest = nullptr, .blocks_fast_forward = hook_blocks};
    pacing_set_hooks(&hooks);
    setenv("PORT_TURBO", "1", 1);
    pacing_set_clock_for_tests(fake_now, fake_sleep_until);
    g_hook_calls.blocks = 1;
    VIRetraceWait();
    pacing_count_tick(1);
    ASSERT_EQ(g_sleeps.size(), 1u);

    g_hook_calls.blocks = 0;
    for (int i = 0; i < 50; ++i) {
        VIRetraceWait();
        g_fake_now += 5'000'000;  // unpaced ticks, well behind the 60 Hz grid's restart limit
    }
    EXPECT_EQ(g_sleeps.size(), 1u);

    g_hook_calls.blocks = 1;
    const uint64_t paced_again = g_fake_now;
    VIRetraceWait();
    pacing_count_tick(1);
    ASSERT_EQ(g_sleeps.size(), 2u);
    EXPECT_EQ(g_sleeps[1], paced_again + kRetraceNs);
    const TickPacing stats = pacing_tick_stats();
    EXPECT_EQ(stats.ticks, 2u);
    EXPECT_EQ(stats.late, 0u);
    EXPECT_EQ(stats.dropped, 0u);
    pacing_set_hooks(nullptr);
}

std::vector<uint32_t> g_callback_counts;
void pre_callback(uint32_t count) { g_callback_counts.push_back(count); }
void post_callback(uint32_t count) { g_callback_counts.push_back(count + 1000); }

TEST_F(FakeClock, RetraceCallbacksRunPreThenPostWithTheNewCount) {
    g_callback_counts.clear();
    // The game's library may have installed its own handlers: they come back afterwards.
    auto* previous_pre = VISetPreRetraceCallback(pre_callback);
    auto* previous_post = VISetPostRetraceCallback(post_callback);
    VIRetraceWait();
    VIRetraceWait();
    EXPECT_EQ(VISetPreRetraceCallback(previous_pre), pre_callback);
    EXPECT_EQ(VISetPostRetraceCallback(previous_post), post_callback);
    EXPECT_EQ(g_callback_counts, (std::vector<uint32_t>{1, 1001, 2, 1002}));
}

TEST_F(FakeClock, GameRetraceWaitTakesTheTicksInterval) {
    GameState& game = game_state();
    const uint8_t saved = game.frame_interval;
    game.frame_interval = 2;
    EXPECT_EQ(game_retrace_wait(VIRetraceCount()), 2u);
    // A tick that already took longer than its interval waits one retrace only.
    const uint32_t start = VIRetraceCount();
    VIRetraceWait();
    VIRetraceWait();
    VIRetraceWait();
    EXPECT_EQ(game_retrace_wait(start), 4u);
    game.frame_interval = saved;
}

// Ticks of two retraces whose game work takes the given time before their wait.
TEST_F(FakeClock, TicksOverTheirSlotRunLateAndAScheduleFarBehindDropsWholeTicks) {
    GameState& game = game_state();
    const uint8_t saved = game.frame_interval;
    game.frame_interval = 2;
    auto tick = [&](uint64_t work_ns) {
        g_fake_now += work_ns;
        game_retrace_wait(VIRetraceCount());
        pacing_count_tick(game.frame_interval);
    };
    tick(5'000'000);   // in time
    tick(40'000'000);  // over its 33.3 ms: both retraces find their deadlines passed
    tick(0);           // the schedule catches up: this one sleeps again
    // 183.3 ms behind at its first retrace: 5.5 ticks given up, the half kept for later.
    tick(200'000'000);
    tick(100'000'000);  // 83.3 ms more plus the kept half: 3 ticks
    TickPacing stats = pacing_tick_stats();
    EXPECT_EQ(stats.ticks, 5u);
    EXPECT_EQ(stats.late, 1u);
    EXPECT_EQ(stats.dropped, 8u);

    setenv("PORT_TURBO", "1", 1);
    pacing_set_clock_for_tests(fake_now, fake_sleep_until);  // also starts the counts afresh
    tick(200'000'000);
    EXPECT_EQ(pacing_tick_stats().ticks, 0u);  // unpaced ticks have no pace to keep
    game.frame_interval = saved;
}

TEST(PortSleep, ReturnsAtOnceForAPastDeadlineAndNeverBeforeAFutureOne) {
    uint64_t now = port_now_ns();
    port_sleep_until(now - 1'000'000);
    port_sleep_until(0);
    uint64_t deadline = port_now_ns() + 3'000'000;  // crosses both the sleep and the spin stretch
    port_sleep_until(deadline);
    EXPECT_GE(port_now_ns(), deadline);
}

}  // namespace
