#pragma once
// A mutex-guarded set of numbered slots (frame slots, staging buffers).
//
// Threads: any thread.
#include <bitset>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace platform::gfx {

template <size_t N>
class SlotPool {
public:
    SlotPool() { free_.set(); }

    // The lowest free slot, now taken, or none.
    std::optional<size_t> try_acquire() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < N; ++i) {
            if (free_.test(i)) {
                free_.reset(i);
                return i;
            }
        }
        return std::nullopt;
    }

    // Indices not below N are ignored.
    void release(size_t index) {
        if (index >= N) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.set(index);
        }
        cv_.notify_one();
    }

    void release_all() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.set();
        }
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::bitset<N> free_;
};

}  // namespace platform::gfx
