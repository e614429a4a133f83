// A main.dol from outside: every table's reader and checks, the verdict and the
// cut-scene block behind the player's code, none of which may read outside it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so reads past the end are caught.
    std::vector<uint8_t> image(data, data + size);
    doldata_read_all(image.data(), image.size());
    events_read_image(image.data(), image.size());
    char verdict[1600];
    doldata_verdict_text(verdict, sizeof verdict);
    return 0;
}
