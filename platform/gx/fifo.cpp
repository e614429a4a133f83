/*
 * Carries GX commands from the game's thread, which appends them to a growing byte buffer, to a
 * processor thread that hands them to a CommandReader. Progress is kept as absolute byte
 * positions: the game's thread advances published, the processor advances consumed, and base is
 * the position of the buffer's first byte. The processor sleeps on a wake counter, and the mutex
 * keeps the buffer and base still while it reads. publish_and_wait drains everything and starts
 * the buffer over. init must run first, and while a display list is recorded publish and note_draw
 * do nothing.
 */
#include "platform/gx/fifo.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/base/log.h"
#include "platform/gx/command_processor.h"
#include "platform/os/thread_config.h"

namespace platform::gx::fifo {

namespace detail {
// Belongs to the game's thread, but the processor also reads buffer and write_length in
// process_range, so buffer may move only under the mutex.
Writer g_writer;
}  // namespace detail

namespace {

const platform::LogModule kLog{"platform::gx::fifo"};

struct Shared {
    // Turns buffer offsets into positions: with base 4096, offset 100 is position 4196. The game's
    // thread is the only one that changes it while the processor runs, so that thread reads it
    // without the lock.
    uint64_t base = 0;  // guarded by mutex against the processor's reads
    std::atomic<uint64_t> published{0};
    std::atomic<uint64_t> consumed{0};
    std::atomic<uint32_t> wake{0};
    std::atomic<DrawDoneCallback> draw_done{nullptr};
    std::mutex mutex;
    CommandReader* reader = nullptr;
    std::jthread thread;

    // A thread still running at process exit drains and is joined here.
    ~Shared() { shutdown(); }
};

Shared g_shared;

bool g_frame_open = false;
uint32_t g_draws_since_publish = 0;
constexpr uint32_t kDrawsPerWake = 16;

// The counter is raised before the notify: a processor that loaded the old value and has not yet
// gone to sleep then finds it changed, and its wait returns at once.
void wake_processor() {
    g_shared.wake.fetch_add(1, std::memory_order_release);
    g_shared.wake.notify_all();
}

// Works through the bytes up to target, one reader call at a time. With base 1000 and consumed
// 1200, reading starts at buffer + 200. The lock is released between calls so that write_data can
// grow the buffer, and the address is worked out anew each time because the buffer may have moved.
void process_range(uint64_t target) {
    using detail::g_writer;
    uint64_t position = g_shared.consumed.load(std::memory_order_acquire);
    while (position < target) {
        uint64_t result;
        {
            std::lock_guard lock(g_shared.mutex);
            const uint64_t base = g_shared.base;
            const uint64_t end = base + g_writer.write_length.load();
            if (position < base || end < target) {
                kLog.fatal("FIFO processing range [{}, {}) is outside buffered range [{}, {})",
                           position, target, base, end);
            }
            result = g_shared.reader->process(g_writer.buffer + (position - base),
                                              static_cast<uint32_t>(target - position));
        }
        // The low 32 bits are the number of bytes processed; the draw-done flag is tested on the
        // full 64-bit result.
        const uint32_t count = static_cast<uint32_t>(result);
        // A count of zero would repeat this loop for ever, and one beyond the range would move
        // consumed past what was published.
        if (count == 0 || count > target - position) {
            kLog.fatal("FIFO processor made invalid progress: processed {} of {} remaining bytes",
                       count, target - position);
        }
        if (result & kProcessedDrawDone) {
            // Runs on the processor thread, outside the lock but before consumed moves on, so
            // publish_and_wait returns only after the callback has. For the same reason the
            // callback must not call publish_and_wait: it would wait for its own thread.
            if (DrawDoneCallback callback = g_shared.draw_done.load(std::memory_order_acquire)) {
                callback();
            }
        }
        position += count;
        g_shared.consumed.store(position, std::memory_order_release);
        g_shared.consumed.notify_all();
    }
}

void processor_thread(std::stop_token stop) {
    platform::apply_thread_config({"Platform FIFO processor", kThreadPriorityNormal, 1});
    std::stop_callback wake_on_stop(stop, wake_processor);
    for (;;) {
        // Loaded before the positions. Work published after they were compared is followed by a
        // new counter value, so the wait below does not sleep through its wake-up.
        const uint32_t wake = g_shared.wake.load(std::memory_order_acquire);
        const uint64_t consumed = g_shared.consumed.load(std::memory_order_acquire);
        const uint64_t published = g_shared.published.load(std::memory_order_acquire);
        if (consumed != published) {
            process_range(published);
            continue;
        }
        // Tested only once consumed has caught up with published, so shutdown lets all published
        // commands finish first.
        if (stop.stop_requested()) break;
        g_shared.wake.wait(wake, std::memory_order_acquire);
    }
}

}  // namespace

// Stops and drains an earlier processor before its buffer is freed. The thread is started last,
// when every field it reads is set; starting it also makes the relaxed stores above visible to it.
// A null reader selects the default processor.
void init(CommandReader* reader) {
    using detail::g_writer;
    shutdown();
    std::free(g_writer.buffer);
    g_writer.buffer = static_cast<uint8_t*>(std::malloc(kFifoInitialBytes));
    if (!g_writer.buffer) kLog.fatal("fifo::init: failed to allocate {} bytes", kFifoInitialBytes);
    g_writer.capacity = kFifoInitialBytes;
    g_writer.write_length.store(0);
    g_writer.recording = false;
    g_writer.recording_overflowed = false;
    g_writer.list_buffer = nullptr;
    g_writer.list_capacity = 0;
    g_writer.list_length = 0;
    g_writer.list_needed = 0;
    g_frame_open = false;
    g_draws_since_publish = 0;
    g_shared.base = 0;
    g_shared.published.store(0, std::memory_order_relaxed);
    g_shared.consumed.store(0, std::memory_order_relaxed);
    g_shared.wake.store(0, std::memory_order_relaxed);
    g_shared.reader = reader ? reader : &command_processor::default_processor();
    g_shared.thread = std::jthread(processor_thread);
}

// May be called repeatedly: without a running thread it returns at once, which covers the later
// call from the destructor of Shared.
void shutdown() {
    if (!g_shared.thread.joinable()) return;
    g_shared.thread.request_stop();
    g_shared.thread.join();
    g_shared.thread = std::jthread();
}

bool processor_running() { return g_shared.thread.joinable(); }

// Grows the buffer on every call, to twice its capacity or to what is needed, whichever is more:
// at capacity 1000 and length 990, 20 more bytes give 2000, but 1500 more give 2490. The data must
// not lie in this buffer, because realloc may move it before the copy.
void write_data(const void* data, uint32_t size) {
    using detail::g_writer;
    const uint32_t length = g_writer.write_length.load();
    const uint64_t needed = uint64_t{length} + size;
    if (needed > 0xFFFFFFFFu) kLog.fatal("fifo::write_data: buffer size overflow");
    uint64_t grown = std::max<uint64_t>(needed, uint64_t{g_writer.capacity} * 2);
    const uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(grown, 0xFFFFFFFFu));
    {
        // The processor must never read a buffer that is being moved.
        std::unique_lock<std::mutex> lock(g_shared.mutex, std::defer_lock);
        if (g_shared.thread.joinable()) lock.lock();
        void* moved = std::realloc(g_writer.buffer, capacity);
        if (!moved) kLog.fatal("fifo::write_data: failed to allocate {} bytes", capacity);
        g_writer.buffer = static_cast<uint8_t*>(moved);
        g_writer.capacity = capacity;
    }
    // Needs no lock: these bytes lie beyond the published position, and the length is raised only
    // after they are written.
    std::memcpy(g_writer.buffer + length, data, size);
    g_writer.write_length.store(length + size);
}

// The offset counts from the start of the buffer and becomes meaningless once publish_and_wait or
// clear_buffer starts it over. Published bytes are refused, because the processor may already have
// read them.
void patch_u32(uint32_t offset, uint32_t value) {
    using detail::g_writer;
    const uint32_t length = g_writer.write_length.load();
    if (g_writer.recording || uint64_t{offset} + 4 > length) {
        kLog.fatal("fifo::patch_u32: invalid patch offset {} (buffer size {})", offset, length);
    }
    if (g_shared.base + offset < g_shared.published.load(std::memory_order_relaxed)) {
        kLog.fatal("fifo::patch_u32: offset {} is below the published watermark", offset);
    }
    store_be32(g_writer.buffer + offset, value);
}

void publish() {
    using detail::g_writer;
    if (!g_frame_open || g_writer.recording) return;
    const uint64_t target = g_shared.base + g_writer.write_length.load();
    if (target <= g_shared.published.load(std::memory_order_relaxed)) return;
    g_draws_since_publish = 0;
    g_shared.published.store(target, std::memory_order_release);
    wake_processor();
}

void note_draw() {
    using detail::g_writer;
    if (!g_frame_open || g_writer.recording) return;
    // Every primitive is published at once, but the processor is woken only for
    // every kDrawsPerWake of them: waking it for each draw cost a system call and
    // a switch of threads per draw, a third of a battle frame with an effect.
    // Every flush and wait still wakes it at once.
    const uint64_t target = g_shared.base + g_writer.write_length.load();
    if (target <= g_shared.published.load(std::memory_order_relaxed)) return;
    g_shared.published.store(target, std::memory_order_release);
    if (++g_draws_since_publish < kDrawsPerWake) return;
    g_draws_since_publish = 0;
    wake_processor();
}

// Unlike publish, this works outside an open frame too. With base 1000 and length 500 it waits
// until consumed reaches 1500, then makes 1500 the new base and the length 0, so positions keep
// rising although the buffer starts over.
void publish_and_wait() {
    using detail::g_writer;
    const uint32_t length = g_writer.write_length.load();
    if (length == 0) return;
    if (!g_shared.thread.joinable()) {
        kLog.fatal("fifo::publish_and_wait: the FIFO processor is not running");
    }
    const uint64_t target = g_shared.base + length;
    g_shared.published.store(target, std::memory_order_release);
    wake_processor();
    for (uint64_t consumed = g_shared.consumed.load(std::memory_order_acquire); consumed < target;
         consumed = g_shared.consumed.load(std::memory_order_acquire)) {
        g_shared.consumed.wait(consumed, std::memory_order_acquire);
    }
    {
        // base and write_length must change together, or the processor's bounds check could see
        // one without the other.
        std::lock_guard lock(g_shared.mutex);
        g_shared.base += length;
        g_writer.write_length.store(0);
    }
    g_draws_since_publish = 0;
}

// Drops what was written but not published: with consumed and published at 300 and 340 bytes in a
// buffer of base 0, the last 40 are lost and base becomes 300.
void clear_buffer() {
    using detail::g_writer;
    const uint64_t consumed = g_shared.consumed.load(std::memory_order_acquire);
    if (consumed != g_shared.published.load(std::memory_order_relaxed)) {
        kLog.fatal("fifo::clear_buffer: published commands are still pending");
    }
    std::lock_guard lock(g_shared.mutex);
    g_shared.base = consumed;
    g_writer.write_length.store(0);
    g_draws_since_publish = 0;
}

uint32_t pending_size() { return detail::g_writer.write_length.load(); }
const uint8_t* buffer_data() { return detail::g_writer.buffer; }
void begin_frame() { g_frame_open = true; }
void end_frame() {
    g_frame_open = false;
    // Called on the caller's thread, not on the processor's, and with the frame already closed, so
    // a publish made from it would do nothing.
    if (g_shared.reader) g_shared.reader->frame_ended();
}
bool frame_open() { return g_frame_open; }

// Returns the callback it replaces, so that a caller can put it back later.
DrawDoneCallback exchange_draw_done_callback(DrawDoneCallback callback) {
    return g_shared.draw_done.exchange(callback, std::memory_order_acq_rel);
}

uint64_t base_position() { return g_shared.base; }
uint64_t published_position() { return g_shared.published.load(std::memory_order_acquire); }
uint64_t consumed_position() { return g_shared.consumed.load(std::memory_order_acquire); }
uint32_t buffer_capacity() { return detail::g_writer.capacity; }

void begin_display_list(uint8_t* buffer, uint32_t capacity) {
    using detail::g_writer;
    g_writer.recording = true;
    g_writer.recording_overflowed = false;
    g_writer.list_buffer = buffer;
    // A null buffer gets no capacity, so any recorded length counts as an overflow in
    // end_display_list.
    g_writer.list_capacity = buffer ? capacity : 0;
    g_writer.list_length = 0;
    g_writer.list_needed = 0;
}

// With 40 bytes recorded and room for 64, 24 zero bytes are added and the length is 64. With room
// for only 50 the result is an overflow with needed 64 and length 0. The result is taken before
// the writer's list fields are cleared.
DisplayListEnd end_display_list() {
    using detail::g_writer;
    DisplayListEnd end{0, g_writer.list_needed, g_writer.recording_overflowed};
    if (!end.overflowed) {
        // Pad with NOPs to a multiple of 32, never past the buffer: a length
        // that cannot be padded inside the buffer counts as an overflow.
        const uint64_t padded = align_up(uint64_t{g_writer.list_length}, kDisplayListAlignBytes);
        if (padded > g_writer.list_capacity) {
            end.overflowed = true;
            end.needed = padded;
        } else {
            std::memset(g_writer.list_buffer + g_writer.list_length, 0,
                        padded - g_writer.list_length);
            end.length = static_cast<uint32_t>(padded);
        }
    }
    g_writer.recording = false;
    g_writer.recording_overflowed = false;
    g_writer.list_buffer = nullptr;
    g_writer.list_capacity = 0;
    g_writer.list_length = 0;
    g_writer.list_needed = 0;
    return end;
}

bool in_display_list() { return detail::g_writer.recording; }

}  // namespace platform::gx::fifo
