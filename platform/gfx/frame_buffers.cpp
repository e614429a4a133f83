// The per-frame vertex, uniform, index and storage buffers of the frame being
// recorded: appends with their alignment and reserve, the whole-draw space
// check with its budget, and the growth the frame asks of the next frames.
//
// Threads: the recording thread, except request_min_buffer_sizes (any thread,
// atomics) and apply_buffer_growth (main thread while nothing records).
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/align.h"
#include "platform/base/log.h"
#include "platform/gfx/recorder.h"

namespace platform::gfx {

namespace {

const platform::LogModule kLog{"platform::gfx"};

// Growth bookkeeping that outlives a single frame. The overflow counts the bytes refused per kind
// since the last review, and requested holds the sizes wanted while growth_pending is set. These
// fields are plain, so only the recording thread, or the main thread while nothing records, may
// touch them.
struct BufferState {
    uint64_t draw_budget = 0;
    uint64_t overflow[kFrameBufferKinds] = {};
    uint32_t left_out = 0;
    uint64_t requested[kFrameBufferKinds] = {};
    bool growth_pending = false;
    bool warned_at_limit[kFrameBufferKinds] = {};
    bool full_warning_given = false;
};

BufferState g_buf;
// Kept outside BufferState because any thread may raise these floors while a frame is being
// recorded.
std::atomic<uint64_t> g_minimum[kFrameBufferKinds];

// Indexed by kind, so the order here must stay that of FrameBufferKind: vertex, uniform, index,
// storage.
const char* const kPushNames[kFrameBufferKinds] = {"push_verts", "push_uniform", "push_indices", "push_storage"};

// The kind is found by comparing addresses with the current packet's buffers; a buffer that is not
// one of them is not counted. The warning is given once and armed again when growth is applied.
void note_buffer_full(const ByteBuffer& buffer, uint64_t bytes) {
    detail::FramePacket* p = current_packet();
    if (p == nullptr) return;
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
        if (&p->buffers[k] != &buffer) continue;
        g_buf.overflow[k] += bytes;
        if (!g_buf.full_warning_given) {
            g_buf.full_warning_given = true;
            kLog.warn("A per-frame buffer is full ({} bytes, kind {}); data left out this frame, the buffers grow for "
                      "the next",
                      buffer.capacity, k);
        }
        return;
    }
}

// Only buffers that are not owned are held to their capacity. The reserve must fit behind the data
// but is not consumed. With length 10, alignment 256 and size 64 the data starts at 256 and the
// length becomes 320. A refused append returns an empty range and leaves the length as it was.
BufferRange append(ByteBuffer& buffer, const void* data, uint64_t size, uint64_t alignment, uint64_t reserve) {
    const uint64_t old = buffer.length;
    uint64_t start = old;
    if (alignment != 0) {
        start = align_up(old, alignment);
        if (!buffer.owned && start + size + reserve > buffer.capacity) {
            // The refused bytes include the alignment gap, as the next frame's buffer needs room
            // for it too.
            note_buffer_full(buffer, start + size - old);
            return {};
        }
        if (start > old) {
            buffer.reserve(start);
            buffer.length = start;
        }
    } else if (!buffer.owned && old + size + reserve > buffer.capacity) {
        note_buffer_full(buffer, size);
        return {};
    }
    // With size 0 the data pointer is never read, yet the aligned start is still returned.
    if (size != 0) {
        buffer.reserve(buffer.length + size);
        std::memcpy(buffer.data + start, data, size);
        buffer.length += size;
    }
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(size)};
}

BufferRange push(FrameBufferKind kind, const void* data, uint64_t size, uint64_t alignment, uint64_t reserve) {
    detail::FramePacket* p = current_packet();
    if (p == nullptr) {
        kLog.warn("{}: called outside an active frame", kPushNames[kind]);
        return {};
    }
    return append(p->buffers[kind], data, size, alignment, reserve);
}

// A failed exchange reloads current, so the loop ends as soon as another thread has stored a value
// at least as high.
void raise_atomic(std::atomic<uint64_t>& target, uint64_t value) {
    uint64_t current = target.load();
    while (current < value && !target.compare_exchange_weak(current, value)) {
    }
}

}  // namespace

BufferRange push_verts(const void* data, uint64_t size, uint64_t alignment) {
    return push(kVertexBuffer, data, size, alignment, 0);
}

BufferRange push_indices(const void* data, uint64_t size, uint64_t alignment) {
    return push(kIndexBuffer, data, size, alignment, 0);
}

// The reserve keeps a full kUniformWindowBytes behind the data, so a window of that length bound
// at the range's start stays within a buffer of fixed capacity.
BufferRange push_uniform(const void* data, uint64_t size) {
    return push(kUniformBuffer, data, size, recorder_hooks().uniform_alignment, kUniformWindowBytes);
}

BufferRange push_storage(const void* data, uint64_t size) {
    return push(kStorageBuffer, data, size, recorder_hooks().storage_alignment, 0);
}

// Works for alignments that are not powers of two, but the alignment must not be 0. With 256, a
// size of 100 gives 256 and 257 gives 512.
uint32_t align_uniform_size(uint32_t size) {
    const uint32_t a = recorder_hooks().uniform_alignment;
    return (size + a - 1) / a * a;
}

// A budget measured on the previous packet's buffers says nothing about this one's, so the first
// draw has to measure again.
void begin_frame_buffers() { g_buf.draw_budget = 0; }

bool take_draw_budget(uint64_t bytes) {
    if (g_buf.draw_budget < bytes) return false;
    g_buf.draw_budget -= bytes;
    return true;
}

// Decides for a whole draw before its data is pushed, so a draw is not left half recorded. The
// budget is the smallest room among the buffers, yet each draw pays the sum of its four sizes from
// it. With 1000 left, a draw of 100 + 20 + 60 + 20 leaves 800, so later draws usually pass on one
// comparison.
bool reserve_draw_space(uint64_t v, uint64_t i, uint64_t s, uint64_t u) {
    const uint64_t total = v + i + s + u;
    if (g_buf.draw_budget >= total) {
        g_buf.draw_budget -= total;
        return true;
    }
    detail::FramePacket* p = current_packet();
    // With no packet the answer is still yes; the pushes that follow then warn and return empty
    // ranges.
    if (p == nullptr) return true;
    // In the order of the buffer kinds, which differs from the order of the parameters.
    const uint64_t need[kFrameBufferKinds] = {v, u + kUniformHeadroomBytes, i, s + kStorageHeadroomBytes};
    bool fits[kFrameBufferKinds];
    uint64_t room = ~uint64_t{0};
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
        const ByteBuffer& b = p->buffers[k];
        fits[k] = b.owned || b.capacity >= b.length + need[k];
        room = std::min(room, b.capacity - b.length - need[k]);  // unsigned, as owned buffers may be short
    }
    if (fits[0] && fits[1] && fits[2] && fits[3]) {
        g_buf.draw_budget = room;
        return true;
    }
    // Vertex and index bytes of the left-out draw count as wanted even if those two buffers had
    // room. Uniform and storage bytes count only where they did not fit, and then with their
    // headroom.
    g_buf.draw_budget = 0;
    g_buf.overflow[kVertexBuffer] += v;
    g_buf.overflow[kIndexBuffer] += i;
    if (!fits[kUniformBuffer]) g_buf.overflow[kUniformBuffer] += need[kUniformBuffer];
    if (!fits[kStorageBuffer]) g_buf.overflow[kStorageBuffer] += need[kStorageBuffer];
    ++g_buf.left_out;
    if (!g_buf.full_warning_given) {
        g_buf.full_warning_given = true;
        kLog.warn("The per-frame buffers are full (vertex {}, uniform {}, index {}, storage {} bytes); draws left out "
                  "this frame, the buffers grow for the next",
                  p->buffers[kVertexBuffer].capacity, p->buffers[kUniformBuffer].capacity,
                  p->buffers[kIndexBuffer].capacity, p->buffers[kStorageBuffer].capacity);
    }
    return false;
}

// Weighs what the frame stored plus what it was refused against each region, and clears the
// refusals for the next frame.
void review_buffer_growth(detail::FramePacket& packet) {
    packet.counters.skipped_since_start = g_buf.left_out;
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
        const uint64_t size = packet.region_sizes[k];
        const uint64_t wanted = g_buf.overflow[k] + packet.buffers[k].length;
        g_buf.overflow[k] = 0;
        // Growth starts above three quarters full. A 4 MiB region with 3.5 MiB wanted doubles to
        // 8, which covers one and a half times the need (5.25). With 7 MiB wanted it doubles again
        // to 16. The test for 0 in the loop stops a size of 0 from doubling forever.
        if (wanted * 4 <= size * 3) continue;
        uint64_t grown = size * 2;
        while (grown != 0 && grown < wanted + wanted / 2) grown *= 2;
        grown = std::min(grown, kFrameBufferLimits[k]);
        // The first request starts from the current sizes, so kinds that need no growth keep
        // theirs.
        if (!g_buf.growth_pending) std::copy(packet.region_sizes, packet.region_sizes + kFrameBufferKinds, g_buf.requested);
        if (grown > g_buf.requested[k]) {
            g_buf.requested[k] = grown;
            g_buf.growth_pending = true;
        } else if (wanted > size && grown <= size && !g_buf.warned_at_limit[k]) {
            g_buf.warned_at_limit[k] = true;
            kLog.warn("A frame wants {} bytes of per-frame buffer {}, more than its limit of {}; the rest is left out",
                      wanted, k, size);
        }
    }
}

// Sizes are only ever raised here, first to the requested minimums, then to the pending growth.
// The result tells the caller whether any of them changed.
bool apply_buffer_growth(FrameBufferSizes& sizes) {
    bool raised = false;
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
        const uint64_t minimum = g_minimum[k].load();
        if (minimum > sizes[k]) {
            sizes[k] = minimum;
            raised = true;
        }
    }
    if (g_buf.growth_pending) {
        g_buf.growth_pending = false;
        g_buf.full_warning_given = false;
        for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
            if (g_buf.requested[k] > sizes[k]) {
                sizes[k] = g_buf.requested[k];
                raised = true;
            }
        }
    }
    return raised;
}

// Rounded up to whole MiB and capped at the kind's limit. It takes effect at the next
// apply_buffer_growth, and a lower request later does not undo it.
void request_min_buffer_sizes(uint64_t vertex_min, uint64_t index_min) {
    const uint64_t vertex = std::min(align_up(vertex_min, kMiB), kFrameBufferLimits[kVertexBuffer]);
    const uint64_t index = std::min(align_up(index_min, kMiB), kFrameBufferLimits[kIndexBuffer]);
    raise_atomic(g_minimum[kVertexBuffer], vertex);
    raise_atomic(g_minimum[kIndexBuffer], index);
}

void reset_buffer_growth() {
    g_buf = BufferState{};
    for (std::atomic<uint64_t>& m : g_minimum) m.store(0);
}

}  // namespace platform::gfx
