#pragma once
// A growable byte array, owned (heap, grows by doubling) or borrowed from
// mapped staging memory, and the ranges its appends return: the frame's
// buffers, which draws push into, and converted texture data are both held so.
//
// Threads: a buffer belongs to the thread that fills it.
#include <cstdint>
#include <cstdlib>

namespace platform::gpu {

// A range in one of the per-frame buffers; size 0 is "none".
struct BufferRange {
    uint32_t offset = 0;
    uint32_t size = 0;
    bool empty() const { return size == 0; }
    bool operator==(const BufferRange&) const = default;
};

// A growable byte array: owned (heap, grows by doubling) or borrowed from
// mapped staging memory (fixed capacity, never reallocated).
struct ByteBuffer {
    uint8_t* data = nullptr;
    uint64_t length = 0;
    uint64_t capacity = 0;
    bool owned = true;

    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept
        : data(other.data), length(other.length), capacity(other.capacity), owned(other.owned) {
        other.forget();
    }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        if (this != &other) {
            release();
            data = other.data;
            length = other.length;
            capacity = other.capacity;
            owned = other.owned;
            other.forget();
        }
        return *this;
    }
    ~ByteBuffer() { release(); }

    void borrow(void* memory, uint64_t size);
    void release() {
        if (owned) std::free(data);
        forget();
    }
    // Makes room for `needed` bytes in total; fatal for a borrowed buffer that is short.
    void reserve(uint64_t needed);
    // Appends n bytes (zero for new owned storage) and returns where they start.
    BufferRange grow(uint64_t n);

private:
    void forget() {
        data = nullptr;
        length = 0;
        capacity = 0;
        owned = true;
    }
};

}  // namespace platform::gpu
