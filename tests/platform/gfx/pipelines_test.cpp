// Pipeline resolution without a GPU: a builder that notes the order in which
// configurations are built (and can hold the compile thread at a gate) stands
// in for pipeline creation. Configurations are 8-byte clear configurations
// whose last byte tells them apart.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/gfx/gx_pipeline.h"
#include "platform/gfx/pipeline_cache.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/renderer.h"
#include "tests/support/platform_log_capture.h"
#include "tests/support/run_program.h"

namespace pipelines_test {

using namespace platform::gfx;
using namespace std::chrono_literals;

// Bounds the waits that are expected to succeed, so a hang turns into a failed check instead of a
// run that never ends.
constexpr auto kDeadline = 20s;

// Shared by the test's thread and whichever thread runs the builder. The mutex guards the tags and
// the gate, and the one condition variable announces changes to both, so each waiter has to check
// its own predicate.
struct Builds {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint8_t> tags;  // the tag of each configuration built, in order
    // Must stay open in tests without a compile thread: there the builder runs on the test's own
    // thread, which could then never open the gate.
    bool gate_open = true;
};
Builds g_builds;

// Builds nothing (a pipeline that failed), after waiting at the gate.
CompiledPipeline noting_builder(const std::vector<uint8_t>& config, const RenderTargetLayout&) {
    std::unique_lock<std::mutex> lock(g_builds.mutex);
    // Noted before the wait at the gate, so builds_begun can see a build that is still held there.
    g_builds.tags.push_back(config[7]);
    g_builds.changed.notify_all();
    // Waiting gives up the mutex, which lets built and set_gate work while a build is held.
    g_builds.changed.wait(lock, [] { return g_builds.gate_open; });
    return {};
}

std::vector<uint8_t> built() {
    std::lock_guard<std::mutex> lock(g_builds.mutex);
    return g_builds.tags;
}

void set_gate(bool open) {
    std::lock_guard<std::mutex> lock(g_builds.mutex);
    g_builds.gate_open = open;
    // Builders and builds_begun sleep on the same variable; waking just one could pick a thread
    // whose predicate is still false.
    g_builds.changed.notify_all();
}

// Waits until `count` builds have begun.
bool builds_begun(size_t count) {
    std::unique_lock<std::mutex> lock(g_builds.mutex);
    return g_builds.changed.wait_for(lock, kDeadline, [&] { return g_builds.tags.size() >= count; });
}

// Tags are noted when a build begins, so their number can't show that the queues are empty; the
// pending count is polled instead.
bool queues_drained() {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (pending_pipeline_count() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

uint64_t resolve(uint8_t tag, PipelinePriority priority, const RenderTargetLayout& layout) {
    // The first four bytes hold version 5, the last is the tag that noting_builder reads back at
    // index 7.
    const uint8_t config[8] = {5, 0, 0, 0, 1, 1, 1, tag};
    return resolve_pipeline(ShaderType::Clear, config, sizeof config, layout, priority);
}

RenderTargetLayout layout_of(uint32_t width, uint32_t samples) {
    RenderTargetLayout l{};
    l.color_count = 1;
    l.colors[0].kind = 0;
    l.colors[0].format = 23;
    l.colors[0].width = width;
    l.colors[0].height = 480;
    for (uint32_t i = 1; i < 8; ++i) l.colors[i].kind = 2;
    l.depth_format = 44;
    l.sample_count = samples;
    // Comes last because the hash is computed from the fields set above; changing a field
    // afterwards would leave it stale.
    update_layout_hash(l);
    return l;
}

class PipelinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::set_log_callback(test_support::capture_log_line);
        shutdown_pipelines();  // no compile thread: pipelines build on the asking thread
        set_pipeline_cache_folders(dir_.path(), dir_.path());
        set_pipeline_builder(ShaderType::Clear, noting_builder);
        set_pipeline_builder(ShaderType::Gx, noting_builder);
        std::lock_guard<std::mutex> lock(g_builds.mutex);
        g_builds.tags.clear();
        g_builds.gate_open = true;
    }
    void TearDown() override {
        // A failed ASSERT can leave the test with the gate shut. It is opened before the shutdown
        // so that a build held in noting_builder can finish.
        set_gate(true);
        shutdown_pipelines();
        set_pipeline_wait_budget(0);
        set_pipeline_cache_folders("", "");
        platform::gx::install_pipeline_builders();
        platform::set_log_callback(nullptr);
    }
    test_support::TempDir dir_;
    const RenderTargetLayout main_ = layout_of(640, 1);
};

TEST_F(PipelinesTest, OneConfigurationAndLayoutHashGiveOneIdAndOneBuild) {
    const uint64_t id = resolve(1, PipelinePriority::High, main_);
    EXPECT_EQ(resolve(1, PipelinePriority::High, main_), id);
    // The attachment's size is not part of the layout's hash.
    EXPECT_EQ(resolve(1, PipelinePriority::High, layout_of(1280, 1)), id);
    EXPECT_EQ(built(), (std::vector<uint8_t>{1}));

    // Either a different sample count or a different shader type gives a new id, even though the
    // configuration bytes are the same. That makes three builds, all noted with tag 1.
    EXPECT_NE(resolve(1, PipelinePriority::High, layout_of(640, 4)), id);
    const uint8_t config[8] = {5, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_NE(resolve_pipeline(ShaderType::Gx, config, sizeof config, main_, PipelinePriority::High), id);
    EXPECT_EQ(built(), (std::vector<uint8_t>{1, 1, 1}));
}

TEST_F(PipelinesTest, AFailedBuildIsKeptAndEveryLookupOfItCountsASkippedDraw) {
    const uint64_t id = resolve(2, PipelinePriority::High, main_);
    // The counter is not reset by the fixture, so the test compares against its value from before
    // the lookups.
    const uint32_t skipped = live_stats().skipped_draws.load();
    CompiledPipeline found;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(get_pipeline(id, found));
    EXPECT_EQ(live_stats().skipped_draws.load(), skipped + 3);
    EXPECT_EQ(resolve(2, PipelinePriority::High, main_), id);
    EXPECT_EQ(built(), (std::vector<uint8_t>{2})) << "a failed pipeline is never built again";
}

TEST_F(PipelinesTest, WithoutACompileThreadAFrameBuildsAboutFivePipelines) {
    // Seven requests arrive in one frame: tags 0 to 4 are built at once on this thread, 5 and 6
    // stay pending.
    for (uint8_t tag = 0; tag < 7; ++tag) resolve(tag, PipelinePriority::High, main_);
    EXPECT_EQ(built(), (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(pending_pipeline_count(), 2u);

    pipelines_end_frame();  // the frame's budget is spent
    EXPECT_EQ(built().size(), 5u);

    // Beginning a frame renews the budget, and ending it builds the two left over.
    pipelines_begin_frame();
    pipelines_end_frame();
    EXPECT_EQ(built(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pending_pipeline_count(), 0u);
}

TEST_F(PipelinesTest, ADrawsRequestOvertakesTheQueuedStartRequests) {
    initialize_pipelines();
    set_gate(false);
    resolve(10, PipelinePriority::Low, main_);
    // Tag 10 must already be in the builder before the others are queued; otherwise the High
    // request for 12 could overtake it as well and the expected order would not hold.
    ASSERT_TRUE(builds_begun(1));
    for (uint8_t tag : {11, 12, 13}) resolve(tag, PipelinePriority::Low, main_);
    // Tag 12 is already queued as Low. Asking again as High moves it ahead of 11 without building
    // it twice, hence 10, 12, 11, 13.
    resolve(12, PipelinePriority::High, main_);
    set_gate(true);
    ASSERT_TRUE(queues_drained());
    EXPECT_EQ(built(), (std::vector<uint8_t>{10, 12, 11, 13}));
}

TEST_F(PipelinesTest, AFrameWaitsOnlyForDrawRequestsAndOnlyWithinItsBudget) {
    initialize_pipelines();
    set_pipeline_wait_budget(600'000);
    set_gate(false);

    resolve(20, PipelinePriority::Low, main_);
    ASSERT_TRUE(builds_begun(1));
    // Runs on its own thread so that this one can time the wait and still open the gate.
    auto wait = std::async(std::launch::async, wait_for_pipelines);
    if (wait.wait_for(kDeadline) != std::future_status::ready) {
        // Opened before FAIL returns, because the destructor of a future from std::async blocks
        // until its task has ended.
        set_gate(true);
        FAIL() << "a start request made the frame wait";
    }

    resolve(21, PipelinePriority::High, main_);
    wait = std::async(std::launch::async, wait_for_pipelines);
    // The compile thread is held: a wait that returns now did not wait for the draw's pipeline.
    EXPECT_EQ(wait.wait_for(100ms), std::future_status::timeout);
    set_gate(true);
    EXPECT_EQ(wait.wait_for(kDeadline), std::future_status::ready);
    ASSERT_TRUE(queues_drained());

    set_pipeline_wait_budget(0);
    set_gate(false);
    resolve(22, PipelinePriority::High, main_);
    // Tags 20 and 21 were builds one and two, so the third is 22, now held at the gate.
    ASSERT_TRUE(builds_begun(3));
    wait = std::async(std::launch::async, wait_for_pipelines);
    const bool returned = wait.wait_for(kDeadline) == std::future_status::ready;
    // The result is stored first and checked after the gate opens, so a wait that wrongly blocks
    // can still end.
    set_gate(true);
    EXPECT_TRUE(returned) << "a budget of 0 waits";
}

}  // namespace pipelines_test
