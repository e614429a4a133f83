// A save file from a memory card: the converter must refuse or convert it
// without reading outside it, and a converted file must be current.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "port/core/src/gamedata/save_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    uint8_t* out = nullptr;
    size_t out_size = 0;
    char error[200];
    if (save_convert_file(file.data(), file.size(), &out, &out_size, nullptr, error, sizeof error) == 1) {
        uint8_t* again = nullptr;
        size_t again_size = 0;
        if (save_convert_file(out, out_size, &again, &again_size, nullptr, error, sizeof error) != 0) std::abort();
        std::free(out);
    }
    return 0;
}
