// Growing and borrowing byte buffers.
//
// Threads: see byte_buffer.h.
#include "platform/gpu/byte_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/base/log.h"

namespace platform::gpu {

namespace {

const platform::LogModule kLog{"platform::gfx"};

}  // namespace

// Frees owned storage first and starts empty. With `owned` false, release only forgets the
// pointer, so the memory stays the lender's to free.
void ByteBuffer::borrow(void* memory, uint64_t size) {
    release();
    data = static_cast<uint8_t*>(memory);
    length = 0;
    capacity = size;
    owned = false;
}

void ByteBuffer::reserve(uint64_t needed) {
    if (needed <= capacity && data != nullptr) return;
    // Nothing was asked of a buffer without storage: it stays null instead of making a zero-byte
    // allocation.
    if (needed <= capacity && needed == 0) return;
    if (!owned) kLog.fatal("Appending {} bytes past a staging buffer of {} bytes", needed, capacity);
    // From 64 bytes, a need of 65 grows to 128 and a need of 200 to exactly 200.
    const uint64_t grown = std::max(capacity * 2, needed);
    uint8_t* bigger = static_cast<uint8_t*>(std::realloc(data, grown));
    if (bigger == nullptr) kLog.fatal("Out of memory growing a frame buffer to {} bytes", grown);
    // realloc leaves the added part undefined; only that part is zeroed, the bytes before it are
    // kept.
    std::memset(bigger + capacity, 0, grown - capacity);
    data = bigger;
    capacity = grown;
}

// Answers an offset rather than a pointer because a later growth may move the data.
BufferRange ByteBuffer::grow(uint64_t n) {
    reserve(length + n);
    const BufferRange range{static_cast<uint32_t>(length), static_cast<uint32_t>(n)};
    length += n;
    return range;
}

}  // namespace platform::gpu
