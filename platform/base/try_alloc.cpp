#include "platform/base/try_alloc.h"

#include <atomic>

namespace platform {
namespace {

// Allocations left before the one that fails; 0 when none is to fail.
std::atomic<int32_t> g_fail_in{0};

}  // namespace

void alloc_fail_at(int32_t n) { g_fail_in.store(n > 0 ? n : 0); }

bool alloc_take_failure() {
    int32_t left = g_fail_in.load();
    while (left > 0 && !g_fail_in.compare_exchange_weak(left, left - 1)) {
    }
    return left == 1;
}

}  // namespace platform
