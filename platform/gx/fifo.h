#pragma once
// The command FIFO: one growable byte buffer that the GX API fills on the
// game's thread and the "Platform FIFO processor" thread consumes. Positions
// are 64-bit stream offsets since the FIFO started; the writer publishes a
// watermark, the processor advances the consumed one.
//
// Threads: everything here is called on the game's (main) thread, except
// CommandReader::process and the draw-done callback, which run on the
// processor thread. The processor reads the buffer only below the published
// watermark and only under the FIFO mutex; the writer takes that mutex only to
// move the buffer or to change its base and length together.
#include <cstdint>
#include <cstring>

namespace platform::gx::fifo {

inline constexpr uint32_t kFifoInitialBytes = 0x10000;

// Bit 32 of CommandReader::process's result: the range ended right after a
// draw-done token.
inline constexpr uint64_t kProcessedDrawDone = uint64_t{1} << 32;

// Whoever decodes the published bytes on the processor thread. process()
// gets the unprocessed published bytes (never empty) and returns how many it
// consumed in the low 32 bits (at least 1, at most size), with
// kProcessedDrawDone set when it stopped right after a draw-done token.
// frame_ended() runs on the main thread at end_frame, while the processor is
// idle, so that nothing the reader keeps for one frame carries over.
class CommandReader {
public:
    virtual ~CommandReader() = default;
    virtual uint64_t process(const uint8_t* data, uint32_t size) = 0;
    virtual void frame_ended() {}
};

using DrawDoneCallback = void (*)();

// (Re)starts the FIFO with an empty 64 KiB buffer and starts the processor
// thread, which hands published bytes to `reader`; without one, to the
// command processor. The reader must outlive the thread (until shutdown or
// the next init).
void init(CommandReader* reader = nullptr);
// Stops the processor after it has processed everything published; joins it.
void shutdown();
bool processor_running();

// Slow path of the append: grows the buffer and appends. Not for recording.
void write_data(const void* data, uint32_t size);
// Overwrites 4 written but unpublished bytes at a buffer offset, big-endian.
void patch_u32(uint32_t offset, uint32_t value);
void publish();
// Publishes a draw (a primitive or a display list call) and wakes the processor
// for every few of them; flushes and waits still wake it at once.
void note_draw();
void publish_and_wait();
void clear_buffer();
uint32_t pending_size();
const uint8_t* buffer_data();
void begin_frame();
// Closes the frame; the reader forgets its per-frame state. Call after
// publish_and_wait, so that the processor is idle.
void end_frame();
bool frame_open();
DrawDoneCallback exchange_draw_done_callback(DrawDoneCallback callback);

// The stream positions, for diagnostics and tests.
uint64_t base_position();
uint64_t published_position();
uint64_t consumed_position();
uint32_t buffer_capacity();

// Display-list recording: while on, every append goes into the caller's
// buffer instead of the FIFO. An item that does not fit whole is dropped, and
// so is everything after it, because a list with a hole in it would be
// misread; the recording then reports the overflow.
inline constexpr uint32_t kDisplayListAlignBytes = 32;
struct DisplayListEnd {
    uint32_t length;      // recorded length padded to 32, 0 after an overflow
    uint64_t needed;      // bytes the recording would have needed unpadded
    bool overflowed;
};
void begin_display_list(uint8_t* buffer, uint32_t capacity);
DisplayListEnd end_display_list();
bool in_display_list();

namespace detail {

// A word the processor thread reads while the game's thread writes it, with
// relaxed ordering. The compiler's atomic builtins rather than std::atomic:
// <atomic> would add some 36,000 lines to every file that draws.
class RelaxedWord {
public:
    uint32_t load() const { return __atomic_load_n(&value_, __ATOMIC_RELAXED); }
    void store(uint32_t value) { __atomic_store_n(&value_, value, __ATOMIC_RELAXED); }

private:
    uint32_t value_ = 0;
};

struct Writer {
    uint8_t* buffer = nullptr;
    uint32_t capacity = 0;
    // Read by the processor for its range check, hence atomic (relaxed).
    RelaxedWord write_length;
    bool recording = false;
    bool recording_overflowed = false;
    uint8_t* list_buffer = nullptr;
    uint32_t list_capacity = 0;
    uint32_t list_length = 0;
    uint64_t list_needed = 0;
};

extern Writer g_writer;

inline void append_to_list(const void* data, uint32_t size) {
    Writer& w = g_writer;
    w.list_needed += size;
    if (w.recording_overflowed || w.list_capacity - w.list_length < size) {
        w.recording_overflowed = true;
        return;
    }
    std::memcpy(w.list_buffer + w.list_length, data, size);
    w.list_length += size;
}

}  // namespace detail

// The inline append every GX writer uses: a compare and a copy, growing the
// buffer only when it is full.
inline void append(const void* data, uint32_t size) {
    detail::Writer& w = detail::g_writer;
    if (w.recording) {
        detail::append_to_list(data, size);
        return;
    }
    uint32_t length = w.write_length.load();
    if (w.capacity - length >= size) {
        std::memcpy(w.buffer + length, data, size);
        w.write_length.store(length + size);
    } else {
        write_data(data, size);
    }
}

// Appends `N` bytes that `fill` writes in place. Commands and vertices are
// composed straight into the buffer: composed on the stack and then copied,
// each wide load of the copy stalled on the narrow stores that had just
// written its bytes, a cost paid for every command and vertex of a frame.
// Always inlined: as a call, it costs more than the few stores it makes.
template <uint32_t N, typename Fill>
[[gnu::always_inline]] inline void append_composed(Fill&& fill) {
    detail::Writer& w = detail::g_writer;
    if (!w.recording) {
        const uint32_t length = w.write_length.load();
        if (w.capacity - length >= N) {
            fill(w.buffer + length);
            w.write_length.store(length + N);
            return;
        }
    }
    uint8_t bytes[N];
    fill(bytes);
    append(bytes, N);
}

// The write position that primitives measure their vertex data by: the
// FIFO's write length, which does not move while a list is recorded.
inline uint32_t write_position() {
    return detail::g_writer.write_length.load();
}

}  // namespace platform::gx::fifo
