// The replacement loading workers: a small pool of low-priority threads that
// decode replacement images from two queues (full images first, then previews)
// and hand the results to the frame-end uploads.
//
// Threads: the queue operations from any thread (often under the registry
// mutex); the workers; the frame end drains the results. The loader mutex is
// held only to move entries and results; a worker never holds it together with
// the registry mutex, and never while it reads or decodes.
#include <algorithm>
#include <chrono>
#include <stop_token>

#include "platform/os/thread_config.h"
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace {

// Decodes replacement images on worker threads, with all waiting, running and finished work
// tracked in one mutex-guarded Loader. A queue call starts the pool if needed and appends an
// entry; a worker takes it, decodes with the mutex released and appends a LoadResult, which
// take_results hands over in one batch. Full images travel in the result, while previews are
// stored straight into their registration. Pending marks, kept by registration id, stop duplicate
// entries: a worker clears the preview mark, but the full mark stays until finish_full_load. After
// shutdown_loader, a new queue call starts a fresh pool.
struct QueueEntry {
    LoadKind kind = LoadKind::Full;
    ReplacementRequest request;
};

struct Loader {
    std::mutex mutex;
    std::deque<QueueEntry> full_queue;
    std::deque<QueueEntry> preview_queue;
    // Maps a registration id to the sequence number of its latest request. An entry outlives the
    // queue entry, covering the decode and the wait for finish_full_load.
    absl::flat_hash_map<uint64_t, uint64_t> pending_full;
    absl::flat_hash_set<uint64_t> pending_previews;
    uint64_t next_sequence = 0;
    std::deque<LoadResult> results;
    bool paused = false;
    uint32_t worker_count_override = 0;
    // The _any variant is needed because its wait accepts a stop token. Workers and
    // wait_for_results share this condition, each with its own predicate.
    std::condition_variable_any wake;
    std::vector<std::jthread> workers;
};

Loader& loader() {
    // Never destroyed, like the registry: shutdown_loader may run from another
    // static's destructor at exit, and idle workers never outlive their queues.
    static Loader* instance = new Loader;
    return *instance;
}


// Stores a usable preview into its registration; false when it cannot be used
// or the registration is gone.
bool store_preview(const ReplacementRequest& request, LimitedImage& preview) {
    const ConvertedTexture& image = preview.image;
    // Checked before the registry mutex is taken, as it needs nothing but the decoded image.
    if (!format_usable(image.format) ||
        !check_block_alignment(image.format, image.width, image.height, request.name)) {
        return false;
    }
    Registry& reg = registry();
    // The loader mutex must not be held here: queue calls may come in under the registry mutex and
    // then take the loader's, so the opposite order could deadlock.
    std::lock_guard lock(reg.mutex);
    // Looked up again by key and id because the registration may have been removed while the
    // preview was being decoded.
    Registration* registration = find_registration(request.key, request.registration_id);
    if (registration == nullptr) return false;
    registration->preview = std::move(preview.image);
    registration->preview_complete = preview.complete;
    return true;
}

void worker_main(std::stop_token stop) {
    Loader& state = loader();
    while (true) {
        QueueEntry entry;
        {
            std::unique_lock lock(state.mutex);
            state.wake.wait(lock, stop, [&] {
                return !state.paused && (!state.full_queue.empty() || !state.preview_queue.empty());
            });
            // A stop request also ends the wait, possibly with both queues empty, so this must
            // come before front() is called.
            if (stop.stop_requested()) return;
            // Previews are taken only when no full load is waiting. A preview already being
            // decoded is not interrupted.
            std::deque<QueueEntry>& queue = state.full_queue.empty() ? state.preview_queue : state.full_queue;
            entry = std::move(queue.front());
            queue.pop_front();
        }

        LoadResult result;
        result.kind = entry.kind;
        if (entry.kind == LoadKind::Full) {
            if (entry.request.source == ReplacementSource::File) result.image = decode_file(entry.request);
            else if (entry.request.source == ReplacementSource::Virtual) result.image = decode_virtual(entry.request);
        } else {
            std::optional<LimitedImage> preview = decode_preview(entry.request);
            // A failed preview still produces a result below, so its pending mark is cleared and
            // waiters can count it.
            if (preview) result.preview_stored = store_preview(entry.request, *preview);
        }

        {
            std::lock_guard lock(state.mutex);
            // After a stop request the finished work is dropped; shutdown_loader clears the marks
            // and results once the workers have joined.
            if (stop.stop_requested()) return;
            // Must run before the request is moved into the result on the next step, since it
            // reads the id from it.
            if (entry.kind == LoadKind::Preview) state.pending_previews.erase(entry.request.registration_id);
            result.request = std::move(entry.request);
            state.results.push_back(std::move(result));
        }
        state.wake.notify_all();
    }
}

// Under the loader mutex.
void ensure_workers_locked(Loader& state) {
    // The pool is started once, by the first queued request, and keeps its size until shutdown
    // empties the vector.
    if (!state.workers.empty()) return;
    const uint32_t count = state.worker_count_override != 0
                               ? state.worker_count_override
                               : texture_worker_count(std::thread::hardware_concurrency());
    for (uint32_t i = 0; i < count; ++i) {
        std::string name = fmt::format("Platform texture worker {}", i);
        state.workers.emplace_back([name = std::move(name)](std::stop_token stop) {
            platform::apply_thread_config(platform::ThreadConfig{name, platform::kThreadPriorityLow, 0});
            worker_main(stop);
        });
    }
}

bool has_dds_extension(const std::string& text) {
    // A name that is just ".dds" counts as having the extension here, whereas std::filesystem
    // finds none in a name whose only dot comes first.
    const size_t dot = text.rfind('.');
    return dot != std::string::npos && equals_ignore_case(std::string_view(text).substr(dot), ".dds");
}

}  // namespace

// Half the processors, between 1 and 4: 6 give 3, and 10 or more give 4. The lower bound of 2 also
// covers hardware_concurrency() returning 0 when the count is unknown, which gives one worker.
uint32_t texture_worker_count(uint32_t processors) { return processors >= 10 ? 4 : std::max(processors, 2u) / 2; }

bool is_dds_request(const ReplacementRequest& request) {
    if (request.source == ReplacementSource::File) {
        return equals_ignore_case(request.path.extension().string(), ".dds");
    }
    // As a path defines it: the extension belongs to the last component only.
    const std::filesystem::path name(request.virtual_name);
    return has_dds_extension(name.filename().string());
}

void queue_preview(ReplacementRequest request) {
    if (!is_dds_request(request)) return;
    Loader& state = loader();
    {
        std::lock_guard lock(state.mutex);
        ensure_workers_locked(state);
        // A second preview request for an id still queued or being decoded is dropped.
        if (!state.pending_previews.insert(request.registration_id).second) return;
        state.preview_queue.push_back(QueueEntry{LoadKind::Preview, std::move(request)});
    }
    state.wake.notify_one();
}

void queue_full_load(ReplacementRequest request) {
    Loader& state = loader();
    {
        std::lock_guard lock(state.mutex);
        ensure_workers_locked(state);
        // Incremented before use, so real numbers start at 1 and 0 is left to mean "not pending"
        // in sort_by_pending_sequence.
        const uint64_t sequence = ++state.next_sequence;
        auto [it, inserted] = state.pending_full.try_emplace(request.registration_id, sequence);
        if (!inserted) {
            // A repeated request adds no second decode and its contents are dropped; it only
            // raises the number, so the result sorts as the most recently wanted.
            it->second = sequence;
            return;
        }
        state.full_queue.push_back(QueueEntry{LoadKind::Full, std::move(request)});
    }
    state.wake.notify_one();
}

void finish_full_load(uint64_t registration_id) {
    Loader& state = loader();
    std::lock_guard lock(state.mutex);
    // Until this runs, new full loads of the same id only refresh the sequence number and start no
    // decode.
    state.pending_full.erase(registration_id);
}

uint64_t pending_full_load_count() {
    Loader& state = loader();
    std::lock_guard lock(state.mutex);
    return state.pending_full.size();
}

bool wait_for_results(uint64_t registration_id, uint32_t count, uint32_t timeout_ms) {
    Loader& state = loader();
    std::unique_lock lock(state.mutex);
    auto enough = [&] {
        uint32_t seen = 0;
        // Counts results of both kinds that have not been taken yet. A take_results call during
        // the wait lowers the count.
        for (const LoadResult& result : state.results) {
            if (result.request.registration_id == registration_id) ++seen;
        }
        return seen >= count;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    return state.wake.wait_until(lock, deadline, enough);
}

void set_workers_paused(bool paused) {
    Loader& state = loader();
    {
        std::lock_guard lock(state.mutex);
        // Pausing only stops workers from taking new entries; one already decoding finishes and
        // posts its result.
        state.paused = paused;
    }
    state.wake.notify_all();
}

void set_worker_count(uint32_t count) {
    Loader& state = loader();
    std::lock_guard lock(state.mutex);
    // Ignored once workers are running. A count of 0 brings back the automatic choice.
    if (state.workers.empty()) state.worker_count_override = count;
}

void cancel_queued_loads(uint64_t registration_id) {
    Loader& state = loader();
    std::lock_guard lock(state.mutex);
    auto of_id = [&](const QueueEntry& entry) { return entry.request.registration_id == registration_id; };
    const size_t full_before = state.full_queue.size();
    std::erase_if(state.full_queue, of_id);
    // The mark goes only if a queued entry was removed. If a worker already holds the request, the
    // mark must stay, as its result is still to come.
    if (state.full_queue.size() != full_before) state.pending_full.erase(registration_id);
    const size_t preview_before = state.preview_queue.size();
    std::erase_if(state.preview_queue, of_id);
    if (state.preview_queue.size() != preview_before) state.pending_previews.erase(registration_id);
}

std::deque<LoadResult> take_results() {
    Loader& state = loader();
    std::lock_guard lock(state.mutex);
    // Swaps in an empty deque, so the mutex is held briefly and each result is handed out once.
    return std::exchange(state.results, {});
}

void sort_by_pending_sequence(std::vector<LoadResult>& results) {
    Loader& state = loader();
    std::lock_guard lock(state.mutex);
    // Reads pending_full, so sorting has to come before finish_full_load erases the ids; an id
    // without a mark gets 0 and sorts last.
    auto sequence = [&](const LoadResult& result) {
        auto found = state.pending_full.find(result.request.registration_id);
        return found == state.pending_full.end() ? uint64_t{0} : found->second;
    };
    // Newest request first; the stable sort keeps completion order among equal numbers.
    std::stable_sort(results.begin(), results.end(),
                     [&](const LoadResult& a, const LoadResult& b) { return sequence(a) > sequence(b); });
}

void shutdown_loader() {
    Loader& state = loader();
    std::vector<std::jthread> workers;
    {
        std::lock_guard lock(state.mutex);
        state.full_queue.clear();
        state.preview_queue.clear();
        // The threads are moved out so they can be joined with the mutex released; a worker needs
        // it to finish its entry, and joining under it would deadlock.
        workers = std::move(state.workers);
        state.workers.clear();
    }
    // All workers are told to stop before the first join, so they wind down together rather than
    // one after another.
    for (std::jthread& worker : workers) worker.request_stop();
    state.wake.notify_all();
    for (std::jthread& worker : workers) {
        if (worker.joinable()) worker.join();
    }
    {
        std::lock_guard lock(state.mutex);
        // Cleared a second time only after the joins, when no worker of this pool can add results
        // or touch the marks.
        state.results.clear();
        state.pending_full.clear();
        state.pending_previews.clear();
        state.next_sequence = 0;
        state.paused = false;
    }
    clear_deferred_uploads();
}

}  // namespace platform::texture
