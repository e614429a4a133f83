#pragma once
// A fresh base-library memory for tests: the library is started once (SBL_Init
// on the emulated main memory, its heap limited to the size asked first), then
// SBL_ResetMemory makes its memory anew before each test (classes forgotten,
// pools, size classes and the id table emptied). Main thread only.
#include <cstddef>

// Makes the library's memory anew; the first call starts the library with a heap of `bytes`.
void sbl_test_reset_memory(size_t bytes = 8u << 20);

// The library's assertion line goes to standard output and the panic to standard
// error: a death test sees both when the dying child sends its output to standard error.
#include <unistd.h>
#define SBL_EXPECT_PANIC(statement, regex) \
    EXPECT_DEATH(                          \
        {                                  \
            dup2(2, 1);                    \
            statement;                     \
        },                                 \
        regex)
