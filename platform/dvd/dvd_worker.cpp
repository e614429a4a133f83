// The DVD worker: one thread that executes queued requests in submission order,
// and the cancels and waits that the file API builds on.
//
// Threads: submit, wait and the cancels from the main thread (a cancel may also
// come from a completion callback on the worker itself, which then never waits).
#include "platform/dvd/dvd_worker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/log.h"

namespace {

const platform::LogModule kLog{"platform::dvd"};

// Everything the worker and its callers share. The lock guards the queue, current, cancel_mark and
// the two flags; work wakes the worker, and done wakes threads waiting for a request to end. The
// queue holds plain pointers, so a handle must stay alive until its request has ended.
struct DvdWorker {
    std::thread thread;
    std::thread::id thread_id;
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable done;
    std::deque<DvdFileHandle*> queue;
    DvdFileHandle* current = nullptr;
    // The running request whose result is to be replaced by a cancelled one. It does not interrupt
    // a read in progress.
    DvdFileHandle* cancel_mark = nullptr;
    bool running = false;
    bool stop = false;
};

// Serves requests whose handle has no source of its own.
CommandDataBase* g_whole_disc = nullptr;
// Never destroyed: a process ended by exit() (Xlib's, on a lost display, in the
// process or in the copy of it that shows a message box) runs the static destructors
// beside the worker, or without it in the copy, and one that joined it or took its
// lock would crash the end. The disc's close stops the worker.
DvdWorker& g_worker = *new DvdWorker;

bool on_worker_thread() {
    return std::this_thread::get_id() == g_worker.thread_id;
}

int64_t read_all(DvdFileHandle* handle, CommandDataBase* source) {
    // A negative length or offset was stored as unsigned; the cast brings the sign back, so -1,
    // held as 4294967295, is refused below.
    auto length = int32_t(handle->length);
    auto offset = int32_t(handle->offset);
    if (length < 0 || offset < 0 || handle->buffer == nullptr || source == nullptr) return kDvdResultFailed;
    if (length == 0) return 0;
    if (source->seek(offset, 0) < 0) return kDvdResultFailed;
    int64_t total = 0;
    auto* out = static_cast<uint8_t*>(handle->buffer);
    // A source may return less than asked, so reading goes on until the length is reached or a
    // read gives 0. Ending early is not a failure: 300 of 512 bytes returns 300.
    while (total < length) {
        int64_t wanted = length - total;
        int64_t got = source->read(out + total, wanted);
        if (got < 0) return kDvdResultFailed;
        if (got == 0) break;
        // Caps the count, so the total cannot exceed the requested length.
        total += std::min(got, wanted);
        if (got >= wanted) break;
    }
    return total;
}

void execute(DvdFileHandle* handle) {
    CommandDataBase* source = handle->source ? handle->source : g_whole_disc;
    int64_t result;
    if (handle->command == kDvdCommandSeek)
        result = source != nullptr && source->seek(int64_t(handle->offset), 0) >= 0 ? 0 : kDvdResultFailed;
    else
        result = read_all(handle, source);
    {
        std::lock_guard lock(g_worker.lock);
        // Looked at after the source call, so a request cancelled during its read still reports
        // cancelled even when the data arrived.
        if (g_worker.cancel_mark == handle) {
            g_worker.cancel_mark = nullptr;
            result = kDvdResultCancelled;
        }
    }
    // Runs without the lock, because the completion callback may submit or cancel, and both take
    // it.
    platform::dvd::impl::dvd_complete(handle, int32_t(result));
}

void worker_loop() {
    std::unique_lock lock(g_worker.lock);
    for (;;) {
        g_worker.work.wait(lock, [] { return g_worker.stop || !g_worker.queue.empty(); });
        // Stop comes before the queue, so no further request starts once it is set.
        if (g_worker.stop) return;
        DvdFileHandle* handle = g_worker.queue.front();
        g_worker.queue.pop_front();
        g_worker.current = handle;
        handle->state = kDvdStateBusy;
        lock.unlock();
        execute(handle);
        lock.lock();
        // Cleared after the completion callback has returned. Waiters test current as well as the
        // state, so they do not go on while the callback still runs.
        g_worker.current = nullptr;
        if (g_worker.cancel_mark == handle) g_worker.cancel_mark = nullptr;
        lock.unlock();
        g_worker.done.notify_all();
        lock.lock();
    }
}

// Expects handles already taken out of the queue and the lock released, since each completion may
// run a callback.
void complete_all(const std::deque<DvdFileHandle*>& handles) {
    for (DvdFileHandle* handle : handles) platform::dvd::impl::dvd_complete(handle, kDvdResultCancelled);
    g_worker.done.notify_all();
}

}  // namespace

namespace platform::dvd {

bool dvd_worker_running() {
    std::lock_guard lock(g_worker.lock);
    return g_worker.running;
}

}  // namespace platform::dvd

namespace platform::dvd::impl {

void set_whole_disc_source(CommandDataBase* source) {
    g_whole_disc = source;
}

CommandDataBase* whole_disc_source() {
    return g_whole_disc;
}

// The state and count are set before the callback, so it sees the finished request and may reuse
// the handle. Nothing here touches the handle afterwards. A result of 512 gives 512 transferred
// and the idle state; a negative one gives 0.
void dvd_complete(DvdFileHandle* handle, int32_t result) {
    handle->transferred = result >= 0 ? uint32_t(result) : 0;
    handle->state = result >= 0                       ? kDvdStateIdle
                    : result == kDvdResultCancelled ? kDvdStateCancelled
                    : result == kDvdResultRefused   ? kDvdStateRefused
                                                    : kDvdStateFailed;
    if (handle->on_complete != nullptr) handle->on_complete(result, handle);
}

void dvd_worker_start() {
    // Held until the end, so the new thread blocks on its first lock until thread_id and running
    // are set.
    std::lock_guard lock(g_worker.lock);
    if (g_worker.running) return;
    g_worker.stop = false;
    try {
        g_worker.thread = std::thread(worker_loop);
    } catch (const std::system_error& error) {
        kLog.fatal("Could not start the DVD worker thread: {}", error.what());
    }
    g_worker.thread_id = g_worker.thread.get_id();
    g_worker.running = true;
}

// Ends queued requests as cancelled on the calling thread, marks the running one and joins the
// worker.
void dvd_worker_stop() {
    std::deque<DvdFileHandle*> taken;
    bool self = on_worker_thread();
    {
        std::lock_guard lock(g_worker.lock);
        if (!g_worker.running) return;
        g_worker.stop = true;
        taken.swap(g_worker.queue);
        // A thread cannot join itself. When a completion callback asks for the stop, the thread is
        // detached instead and leaves its loop when it next sees the stop flag.
        if (self) {
            g_worker.running = false;
            g_worker.thread.detach();
        } else if (g_worker.current != nullptr) {
            g_worker.cancel_mark = g_worker.current;
        }
    }
    complete_all(taken);
    if (self) return;
    g_worker.work.notify_all();
    // Joined without the lock, which the worker needs to finish its current request.
    if (g_worker.thread.joinable()) g_worker.thread.join();
    {
        std::lock_guard lock(g_worker.lock);
        g_worker.running = false;
        // A default id matches no running thread, so on_worker_thread is false from here on.
        g_worker.thread_id = {};
    }
    g_worker.done.notify_all();
}

void dvd_prepare(DvdFileHandle* handle, uint32_t command, void* buffer, int32_t length, int32_t offset,
                 DvdCallback on_complete) {
    handle->command = command;
    handle->buffer = buffer;
    handle->length = uint32_t(length);
    handle->offset = uint32_t(offset);
    handle->transferred = 0;
    handle->on_complete = on_complete;
    handle->state = kDvdStateBusy;
}

void dvd_submit(DvdFileHandle* handle) {
    {
        std::lock_guard lock(g_worker.lock);
        if (g_worker.running && !g_worker.stop) {
            // Set under the lock before the worker can take the handle; otherwise it could
            // overwrite the worker's busy state.
            handle->state = kDvdStateWaiting;
            g_worker.queue.push_back(handle);
            g_worker.work.notify_one();
            return;
        }
        // Without a worker the request runs here, but it is still published as current so that
        // cancels can find and mark it.
        g_worker.current = handle;
        handle->state = kDvdStateBusy;
    }
    execute(handle);
    {
        std::lock_guard lock(g_worker.lock);
        g_worker.current = nullptr;
        if (g_worker.cancel_mark == handle) g_worker.cancel_mark = nullptr;
    }
    g_worker.done.notify_all();
}

void dvd_wait(DvdFileHandle* handle) {
    std::unique_lock lock(g_worker.lock);
    g_worker.done.wait(lock, [handle] {
        return !g_worker.running ||
               (handle->state != kDvdStateBusy && handle->state != kDvdStateWaiting && g_worker.current != handle);
    });
}

// Returns false for the running request when called from the worker itself: waiting there would
// hold up the very thread that has to finish it.
bool dvd_cancel_queued_or_running(DvdFileHandle* handle) {
    std::unique_lock lock(g_worker.lock);
    auto found = std::find(g_worker.queue.begin(), g_worker.queue.end(), handle);
    if (found != g_worker.queue.end()) {
        g_worker.queue.erase(found);
        // Released before completing, since the callback may take the lock.
        lock.unlock();
        dvd_complete(handle, kDvdResultCancelled);
        g_worker.done.notify_all();
        return true;
    }
    if (g_worker.current == handle && !on_worker_thread()) {
        g_worker.cancel_mark = handle;
        g_worker.done.wait(lock, [handle] { return !g_worker.running || g_worker.current != handle; });
        return true;
    }
    return false;
}

// For a request being completed by the calling worker thread, this also sets just the state.
void dvd_cancel_one(DvdFileHandle* handle) {
    if (dvd_cancel_queued_or_running(handle)) return;
    {
        std::lock_guard lock(g_worker.lock);
        handle->state = kDvdStateCancelled;
    }
    g_worker.done.notify_all();
}

void dvd_cancel_all() {
    std::deque<DvdFileHandle*> taken;
    bool marked = false;
    {
        std::lock_guard lock(g_worker.lock);
        // Empties the queue in one step, so the worker cannot pick up an old request while the
        // cancelled ones are being completed.
        taken.swap(g_worker.queue);
        if (g_worker.current != nullptr && !on_worker_thread()) {
            g_worker.cancel_mark = g_worker.current;
            marked = true;
        }
    }
    complete_all(taken);
    if (!marked) return;
    std::unique_lock lock(g_worker.lock);
    g_worker.done.wait(lock, [] { return !g_worker.running || g_worker.current == nullptr; });
}

}  // namespace platform::dvd::impl
