#pragma once
// Allocation failure while mods are scanned, resolved or installed ends the
// program with one line: a game left half-modded would play a game nobody made.
#include <cstdio>
#include <cstdlib>
#include <new>

template <typename Work>
decltype(auto) mods_or_out_of_memory(Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        std::fputs("[mods] out of memory\n", stderr);
        std::abort();
    }
}
