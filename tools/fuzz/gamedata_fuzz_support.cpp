// What the game-data readers need of the SDK layer when fuzzed alone: no disc
// is open, and their log lines go nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/dvd/dvd_main_dol.h"

const uint8_t* platform_dvd_main_dol(size_t* size_out) {
    *size_out = 0;
    return nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}
