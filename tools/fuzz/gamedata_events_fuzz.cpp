// A cut-scene block from outside (a mod's events.bin): parse, check, list and install.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "port/core/src/gamedata/events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(data, data + size);
    char message[300] = {};
    EventsStats stats{};
    // The verdict is ignored on purpose: the listing and the install below must also cope with
    // blocks that fail this check.
    events_check_block(block.data(), block.size(), &stats, message, sizeof message);
    static FILE* sink = std::fopen("/dev/null", "w");
    events_write_listing(sink, block.data(), block.size());
    // The dump takes no block argument, so it runs only after an install has succeeded.
    if (events_install_block(block.data(), block.size())) {
        static std::vector<uint8_t> out(70000);
        events_dump(out.data(), out.size());
    }
    return 0;
}
