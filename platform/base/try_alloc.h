#pragma once
// Allocations that answer null when memory runs out instead of throwing, for the
// places that refuse with a sentence or do without; a test makes one of them fail.
#include <cstdint>
#include <memory>
#include <new>

namespace platform {

// The n-th allocation through try_make from now fails (1 the next one); 0 none.
void alloc_fail_at(int32_t n);
// Counts one allocation toward alloc_fail_at: true when this one is to fail.
bool alloc_take_failure();

// A value-initialised T, or null when there is no memory for it.
template <class T>
std::unique_ptr<T> try_make() {
    if (alloc_take_failure()) return nullptr;
    return std::unique_ptr<T>(new (std::nothrow) T());
}

}  // namespace platform
