// Pipeline resolution and the compile thread.
//
// Threads: see pipelines.h. The compile callable runs outside the mutex on
// the compile thread (inside it in the non-threaded path); the cache writer
// is handed rows only after the mutex is released.
#include "platform/gfx/pipelines.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <xxhash.h>

#include "platform/base/env_switches.h"
#include "platform/base/log.h"
#include "platform/gfx/pipeline_cache.h"
#include "platform/gfx/renderer.h"
#include "platform/gpu/blob_cache.h"
#include "platform/gpu/gpu_device.h"

namespace platform::gfx {

namespace {

// Turns a configuration plus a target layout into a 64-bit id, has a registered builder compile
// the pipeline behind it once, and hands out counted references on request. Resolving returns the
// id at once; the work goes through a high and a low queue to the compile thread, or without that
// thread is split over frames by a budget. A draw later asks for the id and is skipped while
// nothing is stored for it. One mutex guards the maps and queues shared by both paths. Start-up
// and changes of the main layout queue the remembered configurations at low priority, and shutdown
// drops everything.
const platform::LogModule kLog{"platform::gfx"};

// Counted in pipeline handles and tested with `>`, so a build may still start at 4: five
// single-handle builds fit in one frame, and a two-handle build started at 4 ends at 6.
constexpr uint64_t kNonThreadedBudget = 4;

struct CompileRequest {
    uint64_t id;
    std::function<CompiledPipeline()> build;
};

// Holds no layout: one entry is combined with each layout in use when the known configurations are
// queued.
struct KnownConfig {
    ShaderType type;
    std::vector<uint8_t> config;
    uint32_t first_frame_used;
};

struct PipelineState {
    std::mutex mutex;
    std::condition_variable queue_cv;
    std::condition_variable finished_cv;
    absl::flat_hash_map<uint64_t, CompiledPipeline> compiled;
    absl::flat_hash_map<uint64_t, KnownConfig> known;
    std::deque<CompileRequest> high, low;
    // Ids from queueing until their result is stored, including the one being built, which is in
    // neither queue by then.
    absl::flat_hash_set<uint64_t> pending;
    bool threaded = false;
    // Covers the gap between leaving the high queue and being stored; without it
    // wait_for_pipelines would return while the last urgent build is still running.
    bool compiling_high = false;
    std::atomic<bool> stop{false};
    // The blob cache is pruned once a run, at its close, when the queue ran empty after start.
    std::atomic<bool> prune_armed{false};
    uint64_t budget_counter = 0;
    uint64_t main_layout_hash = 0;
    bool main_layout_valid = false;
    std::atomic<uint32_t> wait_budget_ms{0};
    uint32_t compile_delay_ms = 0;  // PORT_PIPELINE_DELAY_MS, read at the start
    std::atomic<int64_t> waited_ns{0};
    // Goes up at each shutdown, when all compiled pipelines are released, so an id kept from an
    // earlier value has nothing stored behind it.
    std::atomic<uint64_t> generation{0};
    std::thread thread;
    PipelineBuilder builders[2] = {};
    PipelineConfigCheck checks[2] = {};
};

// Allocated on first use and not deleted, so no static destructor destroys the mutex or a joinable
// thread at exit.
PipelineState& state() {
    static PipelineState* s = new PipelineState;
    return *s;
}

uint32_t handle_count(const CompiledPipeline& p) { return (p.main != nullptr) + (p.alpha != nullptr); }

// Clears the handles as well, so releasing the same object twice drops each reference once.
void release(CompiledPipeline& p) {
    if (p.main) wgpuRenderPipelineRelease(p.main);
    if (p.alpha) wgpuRenderPipelineRelease(p.alpha);
    p = {};
}

// Takes over the references in result. If the id is already stored, the first pipeline stays and
// the new one is released, so callers count handles beforehand. A failed build is stored too, with
// null handles, and is not tried again until shutdown.
void store_compiled(PipelineState& s, uint64_t id, CompiledPipeline result) {
    auto [it, inserted] = s.compiled.try_emplace(id, result);
    if (!inserted) release(result);
}

// Needs the mutex held. Does nothing when the request is already in the high queue or being built.
void raise_priority(PipelineState& s, uint64_t id) {
    for (auto it = s.low.begin(); it != s.low.end(); ++it) {
        if (it->id != id) continue;
        s.high.push_back(std::move(*it));
        s.low.erase(it);
        return;
    }
}

// One pass of the compile loop; false when it should end.
bool compile_one(PipelineState& s, bool& more) {
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.threaded) {
        if (s.budget_counter > kNonThreadedBudget) return false;
        if (s.high.empty() && s.low.empty()) return false;
    } else if (!more) {
        // Skipped when the last pass left work behind. The stop flag is part of the condition so
        // that shutdown can wake an idle thread.
        s.queue_cv.wait(lock, [&] { return !s.high.empty() || !s.low.empty() || s.stop.load(); });
    }
    if (s.stop.load()) return false;
    if (s.high.empty() && s.low.empty()) {
        more = false;
        return true;
    }
    // Low requests run only while the high queue is empty, so an urgent one waits for at most the
    // single low build already running.
    const bool from_high = !s.high.empty();
    std::deque<CompileRequest>& queue = from_high ? s.high : s.low;
    CompileRequest request = std::move(queue.front());
    queue.pop_front();
    s.compiling_high = from_high;
    // Other threads can resolve and fetch pipelines during the build; the id stays in pending, so
    // the same request is not queued again meanwhile.
    if (s.threaded) lock.unlock();
    if (s.compile_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.compile_delay_ms));
    CompiledPipeline result = request.build();
    const uint32_t n = handle_count(result);
    if (s.threaded) lock.lock();
    s.compiling_high = false;
    // Storing and leaving pending happen under one lock. With a gap between them, find_or_queue
    // could see the id in neither place and queue it a second time.
    store_compiled(s, request.id, result);
    s.pending.erase(request.id);
    more = !s.high.empty() || !s.low.empty();
    // A failed build has no handles but still costs 1, so a run of failures also uses up the
    // frame's budget.
    if (!s.threaded) s.budget_counter += std::max<uint32_t>(n, 1);
    lock.unlock();
    LiveStats& st = live_stats();
    st.pipelines_created += n;
    // fetch_sub returns the value before the subtraction, so 1 means this was the last queued
    // request.
    const bool queue_empty = st.pipelines_queued.fetch_sub(1) == 1;
    ++st.pipelines_finished;
    s.finished_cv.notify_all();
    if (queue_empty && s.prune_armed.exchange(false)) platform::gpu::cache::prune_at_close();
    return true;
}

void compile_thread() {
    PipelineState& s = state();
    bool more = false;
    while (compile_one(s, more)) {
    }
}

// Returns the id whether or not the pipeline is ready. A known id costs a lookup, a pending one
// may be moved up, and a new one is queued or built right here. That direct build runs with the
// mutex held, so a builder must not call back into functions that lock it.
uint64_t find_or_queue(uint64_t id, CompileRequest request, PipelinePriority priority) {
    PipelineState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.compiled.contains(id)) return id;
    if (s.pending.contains(id)) {
        if (priority == PipelinePriority::High) {
            raise_priority(s, id);
            lock.unlock();
            s.queue_cv.notify_one();
        }
        return id;
    }
    if (s.threaded || s.budget_counter > kNonThreadedBudget) {
        (priority == PipelinePriority::High ? s.high : s.low).push_back(std::move(request));
        s.pending.insert(id);
        // Counted before the mutex is released, so the compile thread cannot take the request and
        // subtract it first.
        ++live_stats().pipelines_queued;
        lock.unlock();
        s.queue_cv.notify_one();
        return id;
    }
    CompiledPipeline result = request.build();
    const uint32_t n = handle_count(result);
    store_compiled(s, id, result);
    s.budget_counter += std::max<uint32_t>(n, 1);
    lock.unlock();
    live_stats().pipelines_created += n;
    s.finished_cv.notify_all();
    return id;
}

}  // namespace

// The type is the seed, so equal bytes under Clear and GX give different keys.
uint64_t config_key(ShaderType type, const void* config, size_t size) {
    return XXH3_64bits_withSeed(config, size, static_cast<uint64_t>(type));
}

// Reads nothing of the layout but its stored hash, so update_layout_hash must have run after the
// last change to the layout. Targets that differ in width or height alone share a pipeline.
uint64_t pipeline_id(uint64_t key, const RenderTargetLayout& layout) {
    return XXH3_64bits_withSeed(&layout.hash, sizeof layout.hash, key);
}

void set_pipeline_builder(ShaderType type, PipelineBuilder builder) {
    state().builders[static_cast<int>(type) & 1] = builder;
}

void set_pipeline_config_check(ShaderType type, PipelineConfigCheck check) {
    state().checks[static_cast<int>(type) & 1] = check;
}

PipelineConfigCheck pipeline_config_check(ShaderType type) { return state().checks[static_cast<int>(type) & 1]; }

// Without a registered check every configuration passes and `why` is left untouched.
bool pipeline_config_buildable(ShaderType type, const std::vector<uint8_t>& config, std::string* why) {
    const PipelineConfigCheck check = state().checks[static_cast<int>(type) & 1];
    return check == nullptr || check(config, why);
}

uint64_t resolve_pipeline(ShaderType type, const void* config, size_t size, const RenderTargetLayout& layout,
                          PipelinePriority priority) {
    const uint64_t id = pipeline_id(config_key(type, config, size), layout);
    const uint8_t* bytes = static_cast<const uint8_t*>(config);
    PipelineBuilder builder = state().builders[static_cast<int>(type) & 1];
    // The request owns copies of the bytes and the layout, so the caller's may go away before it
    // is built. The builder is also fixed here: registering another one later does not affect
    // queued requests. With none registered the result is empty.
    CompileRequest request{id, [builder, copy = std::vector<uint8_t>(bytes, bytes + size), layout] {
                               return builder ? builder(copy, layout) : CompiledPipeline{};
                           }};
    return find_or_queue(id, std::move(request), priority);
}

uint64_t resolve_clear_pipeline(const clear::PipelineConfig& config, const RenderTargetLayout& layout) {
    remember_pipeline_config(ShaderType::Clear, &config, sizeof config, current_frame_index(), true);
    return resolve_pipeline(ShaderType::Clear, &config, sizeof config, layout, PipelinePriority::High);
}

// Keeps the earliest frame per configuration and queues a row only for news. With 120 stored, a
// call for frame 40 stores 40 and queues a row if write is set; a later call for frame 200 changes
// nothing.
void remember_pipeline_config(ShaderType type, const void* config, size_t size, uint32_t frame, bool write) {
    const uint64_t key = config_key(type, config, size);
    const uint8_t* bytes = static_cast<const uint8_t*>(config);
    PipelineState& s = state();
    bool is_new;
    uint32_t old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Looked up first: every pipeline resolve passes here, and a known
        // configuration needs no copy of its bytes.
        auto it = s.known.find(key);
        is_new = it == s.known.end();
        if (is_new) it = s.known.emplace(key, KnownConfig{type, std::vector<uint8_t>(bytes, bytes + size), frame}).first;
        old = it->second.first_frame_used;
        it->second.first_frame_used = std::min(frame, old);
    }
    if (write && (is_new || frame < old)) {
        PipelineCacheRow row;
        row.type = static_cast<uint8_t>(type);
        row.hash = key;
        uint32_t version = 0;
        // The version is taken from the first four bytes, where clear::PipelineConfig keeps it; a
        // shorter configuration gets 0.
        if (size >= 4) std::memcpy(&version, bytes, 4);
        row.config_version = version;
        row.config.assign(bytes, bytes + size);
        row.first_frame_used = std::min(frame, old);
        queue_pipeline_row(std::move(row));
    }
}

// On success out owns new references that the caller must release, and what it held before is
// released, so it must start out null or valid. On failure out is unchanged and the draw counts as
// skipped, whether the build is pending or has failed.
bool get_pipeline(uint64_t id, CompiledPipeline& out) {
    PipelineState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.compiled.find(id);
    if (it == s.compiled.end() || it->second.main == nullptr) {
        ++live_stats().skipped_draws;
        return false;
    }
    release(out);
    out = it->second;
    wgpuRenderPipelineAddRef(out.main);
    if (out.alpha) wgpuRenderPipelineAddRef(out.alpha);
    return true;
}

void wait_for_pipelines() {
    PipelineState& s = state();
    // The budget is shared by all waits of a frame: with 8 ms set and 5 ms already spent,
    // 3,000,000 ns remain. A budget of 0 turns waiting off.
    const int64_t remaining = int64_t{s.wait_budget_ms.load()} * 1'000'000 - s.waited_ns.load();
    if (remaining <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        // Without the compile thread nobody would empty the queue during the wait.
        if (!s.threaded) return;
        const auto deadline = start + std::chrono::nanoseconds(remaining);
        // Low requests are not waited for.
        while ((!s.high.empty() || s.compiling_high) && !s.stop.load()) {
            if (s.finished_cv.wait_until(lock, deadline) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= deadline)
                break;
        }
    }
    s.waited_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

void set_pipeline_wait_budget(uint32_t milliseconds) { state().wait_budget_ms.store(milliseconds); }

void queue_known_pipelines() {
    PipelineState& s = state();
    RenderTargetLayout l1;
    efb_render_target_layout(l1);
    // The second variant has one colour attachment and one sample. If the main layout already
    // looks like that, the hashes match and each configuration is queued once instead of twice.
    RenderTargetLayout l2 = l1;
    l2.color_count = 1;
    l2.sample_count = 1;
    update_layout_hash(l2);
    std::vector<KnownConfig> list;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.main_layout_hash = l1.hash;
        s.main_layout_valid = true;
        // Copied out because resolve_pipeline locks the same mutex, which is not recursive.
        list.reserve(s.known.size());
        for (const auto& [key, known] : s.known) list.push_back(known);
    }
    // The map has no useful order; sorting puts the configurations needed earliest at the front of
    // the low queue.
    std::stable_sort(list.begin(), list.end(),
                     [](const KnownConfig& a, const KnownConfig& b) { return a.first_frame_used < b.first_frame_used; });
    for (const KnownConfig& k : list) {
        resolve_pipeline(k.type, k.config.data(), k.config.size(), l1, PipelinePriority::Low);
        if (l2.hash != l1.hash) resolve_pipeline(k.type, k.config.data(), k.config.size(), l2, PipelinePriority::Low);
    }
}

void initialize_pipelines() {
    PipelineState& s = state();
    reset_pipeline_cache_closed();
    // Must come before the thread starts, or its first pass would see a leftover stop and end.
    s.stop.store(false);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.threaded = platform::gpu::backend_type() != WGPUBackendType_WebGPU;
        uint64_t delay = 0;
        s.compile_delay_ms =
            platform::env_switch_whole(platform::EnvSwitch::PipelineDelayMs, delay) ? static_cast<uint32_t>(delay) : 0;
    }
    if (s.threaded) s.thread = std::thread(compile_thread);
    const size_t loaded = load_pipeline_cache();
    queue_known_pipelines();
    // Only a run that compiles the known configurations uses the blobs of scenes it
    // has not drawn yet; without rows, a prune would delete them.
    s.prune_armed.store(loaded > 0);
    // Comes last because loading uses the database connection on this thread, and the writer must
    // be its only user once running.
    if (pipeline_cache_usable()) start_pipeline_cache_writer();
}

void shutdown_pipelines() {
    PipelineState& s = state();
    s.prune_armed.store(false);
    if (s.thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Set under the mutex so the compile thread cannot test its wait condition, miss the
            // change and then sleep through the notification.
            s.stop.store(true);
        }
        s.queue_cv.notify_all();
        s.finished_cv.notify_all();
        // Joined without the mutex, since a build in progress needs it to store its result.
        // Requests still queued are dropped below.
        s.thread.join();
        // The thread is gone: requests made before the next start compile on the asking thread.
        s.stop.store(false);
    }
    // The writer has to stop before the connection it uses is closed.
    stop_pipeline_cache_writer();
    close_pipeline_cache();
    reset_pipeline_cache_closed();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.threaded = false;
    s.budget_counter = 0;
    for (auto& [id, compiled] : s.compiled) release(compiled);
    s.compiled.clear();
    s.known.clear();
    ++s.generation;
    s.main_layout_valid = false;
    s.high.clear();
    s.low.clear();
    s.pending.clear();
    LiveStats& st = live_stats();
    // Dropped requests are not subtracted one by one, so the count is reset here.
    st.pipelines_queued = 0;
    st.pipelines_created = 0;
    st.pipelines_finished = 0;
    st.skipped_draws = 0;
}

uint64_t pipelines_generation() { return state().generation.load(); }

void pipelines_begin_frame() {
    PipelineState& s = state();
    s.waited_ns.store(0);
    RenderTargetLayout layout;
    efb_render_target_layout(layout);
    bool requeue;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.threaded) s.budget_counter = 0;
        // A new main layout changes every pipeline id, so the known configurations are queued
        // again; those already compiled or pending for it are found and skipped.
        requeue = !s.main_layout_valid || s.main_layout_hash != layout.hash;
    }
    if (requeue) queue_known_pipelines();
}

// Spends what the frame's direct builds left of the budget. With the counter at 3, two
// single-handle builds run, 3 to 4 to 5, and the rest stays queued for later frames.
void pipelines_end_frame() {
    PipelineState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.threaded) return;
    }
    bool more = false;
    while (compile_one(s, more)) {
    }
}

// Includes the request being built at the moment, but not direct builds, which do not enter
// pending.
size_t pending_pipeline_count() {
    PipelineState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.pending.size();
}

}  // namespace platform::gfx
