#pragma once
// A fresh base-library memory for tests: one OS heap table over a private
// arena, and SBL_ResetMemory over it before each test (classes forgotten,
// pools, size classes and the id table emptied). Main thread only.
#include <cstddef>

// Makes the library's memory anew over a heap of `bytes` (the first call sets
// the arena up; later calls reuse it and must not ask for more).
void sbl_test_reset_memory(size_t bytes = 8u << 20);
