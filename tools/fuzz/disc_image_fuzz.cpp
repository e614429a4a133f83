// libFuzzer target for the disc-image reader: any bytes, opened as an image,
// walked and read in a bounded way. A failure is fine; a crash, a sanitizer
// report, a hang or a huge allocation is not.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/disc_streams.h"
#include "platform/dvd/disc_image/nod.h"

namespace {

constexpr uint64_t kReadBudgetBytes = 1 << 20;
constexpr size_t kMaxFiles = 64;

struct Walk {
    std::vector<uint32_t> files;
};

uint32_t collect(uint32_t index, uint32_t kind, const char* name, uint32_t, void* user) {
    auto& walk = *static_cast<Walk*>(user);
    (void)std::strlen(name);   // the name must be a terminated string inside the table
    if (kind == 0 && walk.files.size() < kMaxFiles) walk.files.push_back(index);
    return index + 1;
}

void read_some(NodHandle* handle, uint64_t budget) {
    std::vector<uint8_t> buffer(0x9000);
    while (budget > 0) {
        const int64_t got = nod_read(handle, buffer.data(), std::min<uint64_t>(budget, buffer.size()));
        if (got <= 0) break;
        budget -= uint64_t(got);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    // The options vary with the input's length, so both settings get explored.
    const NodDiscOptions options{uint32_t(size & 1), uint32_t((size >> 1) & 1)};
    std::string error;
    NodHandle* disc = platform::dvd::disc_image::open_disc_memory(bytes, options, error);
    if (!disc) return 0;

    uint8_t header[1024];
    nod_disc_header(disc, header);
    const uint64_t image_bytes = nod_disc_size(disc);
    read_some(disc, kReadBudgetBytes / 4);
    if (image_bytes > 0x10000) {
        nod_seek(disc, int64_t(image_bytes - 0x10000), 0);
        read_some(disc, 0x10000);
    }

    NodHandle* partition = nullptr;
    if (nod_disc_open_partition_kind(disc, 0, nullptr, &partition) == 0) {
        NodPartitionMeta meta{};
        nod_partition_meta(partition, &meta);
        volatile uint8_t sink = 0;
        for (uint64_t i = 0; i < meta.dol.length; i += 0x1000) sink = sink + meta.dol.data[i];
        Walk walk;
        nod_partition_iterate_fst(partition, collect, &walk);
        for (uint32_t index : walk.files) {
            NodHandle* file = nullptr;
            if (nod_partition_open_file(partition, index, &file) != 0) continue;
            read_some(file, kReadBudgetBytes / kMaxFiles);
            nod_seek(file, -16, 2);
            read_some(file, 16);
            nod_free(file);
        }
        nod_free(partition);
    }
    nod_free(disc);
    return 0;
}
