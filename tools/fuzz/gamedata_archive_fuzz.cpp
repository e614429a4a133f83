// An SBL archive from outside, translated from each public symbol with a small
// set of types that use every pointer form; nothing may be read outside the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "port/core/src/gamedata/sbl_archive.h"

namespace {

// The fields land here in host form. A pointer takes 4 bytes in the file but 8 here, so pointer[0]
// is at 8 in both, while pointer[1] comes from file offset 12 and lands at 16.
struct Host {
    uint32_t value;
    uint16_t half[2];
    void* pointer[8];
};

// Derives a length from 0 to 63 from the translated value, so 130 gives 2. It reads the host
// struct, which is why value is the first row of kFields.
int64_t first_word(const void* host) {
    uint32_t v;
    std::memcpy(&v, host, 4);
    return int64_t(v % 64);
}
int odd(const void* host) {
    uint32_t v;
    std::memcpy(&v, host, 4);
    return v & 1;
}
int ends(const uint8_t* element) { return element[0] == 0xFF; }

// Declared ahead because the two tables refer to each other: kFields points at kAny, and kAny at
// kFields.
extern const SblTypeDesc kAny;
// Rows begin with the file offset and the host offset. Most pointer rows lead back to kAny, so an
// input can nest structures deeply or make them point at each other.
const SblFieldDesc kFields[] = {
    {0, 0, kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "value", 0},
    {4, 4, kSblU16, 2, 0, 0, nullptr, nullptr, odd, "half", 0},
    {8, 8, kSblPointer, 1, kSblStruct, 0, &kAny, nullptr, nullptr, "one", 0},
    {12, 16, kSblPointer, 1, kSblArray, 0, &kAny, first_word, nullptr, "counted", 0},
    {16, 24, kSblPointer, 1, kSblArray, 0, &kAny, nullptr, nullptr, "open", kSblFlagExtent},
    {20, 32, kSblPointer, 1, kSblPointerTable, 0, &kAny, nullptr, nullptr, "table", 0},
    {24, 40, kSblPointer, 1, kSblRaw, 0, nullptr, first_word, nullptr, "raw", kSblFlagExtent},
    {28, 48, kSblPointer, 1, kSblReference, 0, &kAny, nullptr, nullptr, "reference", 0},
    {32, 56, kSblPointer, 1, kSblArrayTable, 0, &kAny, nullptr, nullptr, "arrays", 0},
    {36, 64, kSblPointer, 1, kSblOpaque, 0, nullptr, nullptr, nullptr, "opaque", 0},
};
// The file size of 40 covers the last pointer at 36 plus its 4 bytes, and 10 must equal the number
// of rows in kFields.
const SblTypeDesc kAny = {"Any", 40, sizeof(Host), kFields, 10, ends};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    SblArchive* ctx = archive_open(file.data(), file.size());
    // Input that does not open as an archive is tried again as raw data based at 0x80000000, so it
    // still reaches the translator.
    if (ctx == nullptr) {
        ctx = archive_open_raw(file.data(), file.size(), 0x80000000u, nullptr, 0);
        if (ctx == nullptr) return 0;
        archive_translate(ctx, &kAny, 0);
    } else {
        archive_translate(ctx, &kAny, archive_find_public(ctx, "root"));
        archive_translate(ctx, &kAny, 0);
    }
    archive_stats(ctx);
    archive_digest(ctx);
    archive_unexplained_relocs(ctx, nullptr, 0);
    archive_block_type_at(ctx, 8, nullptr);
    archive_release(ctx);
    archive_array_extent(file.data() + 32);
    archive_close(ctx);
    return 0;
}
