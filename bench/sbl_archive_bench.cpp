// Translating a 4 MiB archive of small structures against a copy of its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

// The host layout differs from the file's. In the file a node is value, child, scale at 0, 4 and
// 8; here the 8-byte pointer goes last, giving 0, 8 and 4 in 16 bytes. The first two numbers of
// each field entry are the file offset and the host offset.
struct HostNode {
    uint32_t value;
    float scale;
    HostNode* child;
};
extern const SblTypeDesc kNode;
const SblFieldDesc kNodeFields[] = {
    {0, 0, kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "value", 0},
    {4, 8, kSblPointer, 1, kSblStruct, 0, &kNode, nullptr, nullptr, "child", 0},
    {8, 4, kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "scale", 0},
};
const SblTypeDesc kNode = {"Node", 12, sizeof(HostNode), kNodeFields, 3, nullptr};

// Gives the length of the `nodes` array from host offset 0, where the `count` field is placed. The
// memcpy avoids assuming a type for the untyped pointer.
int64_t root_count(const void* host) {
    uint32_t count;
    std::memcpy(&count, host, 4);
    return count;
}
const SblFieldDesc kRootFields[] = {
    {0, 0, kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "count", 0},
    {4, 8, kSblPointer, 1, kSblArray, 0, &kNode, root_count, nullptr, "nodes", 0},
};
const SblTypeDesc kRoot = {"Root", 8, 16, kRootFields, 2, nullptr};

// A root, one shared leaf and as many nodes pointing at it as fill 4 MiB.
const std::vector<uint8_t>& archive() {
    static const std::vector<uint8_t> file = [] {
        constexpr uint32_t kData = 4u << 20;
        // The root takes 8 bytes and the leaf 12, which leaves room for (4,194,304 - 20) / 12 =
        // 349,523 nodes. The 8 bytes left over stay zero.
        const uint32_t nodes = (kData - 8 - 12) / 12;
        // One entry for the child pointer of each node and one for the root's `nodes` pointer. The
        // leaf's child stays zero and gets no entry.
        const uint32_t relocations = nodes + 1;
        std::vector<uint8_t> f(32 + kData + 4 * relocations, 0);
        uint8_t* d = f.data() + 32;
        uint8_t* r = d + kData;
        uint32_t reloc = 0;
        platform::store_be32(d, nodes);
        // Nodes begin at 20, after the root and the leaf. The relocation entry that follows holds
        // 4, the place of this pointer and not its target.
        platform::store_be32(d + 4, 20);
        platform::store_be32(r + 4 * reloc++, 4);
        platform::store_be32(d + 8, 0xFFFF);   // the leaf at 8
        for (uint32_t i = 0; i < nodes; ++i) {
            uint8_t* n = d + 20 + 12 * i;
            platform::store_be32(n, i);
            platform::store_be32(n + 4, 8);
            // Node 0 lies at 20, so its child word is at 24 and its entry is 24; node 1 gives 36.
            platform::store_be32(r + 4 * reloc++, 20 + 12 * i + 4);
            // The bits of 1.0f.
            platform::store_be32(n + 8, 0x3F800000);
        }
        platform::store_be32(f.data(), uint32_t(f.size()));
        platform::store_be32(f.data() + 4, kData);
        platform::store_be32(f.data() + 8, relocations);
        return f;
    }();
    return file;
}

void BM_ArchiveCopy(benchmark::State& state) {
    std::vector<uint8_t> copy(archive().size());
    for (auto _ : state) {
        std::memcpy(copy.data(), archive().data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size()));
}
BENCHMARK(BM_ArchiveCopy);

void BM_ArchiveTranslate(benchmark::State& state) {
    for (auto _ : state) {
        SblArchive* ctx = archive_open(archive().data(), archive().size());
        benchmark::DoNotOptimize(archive_translate(ctx, &kRoot, 0));
        archive_close(ctx);
    }
    // Counts the whole file, header and relocation table included, as BM_ArchiveCopy does, so the
    // two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive().size()));
}
BENCHMARK(BM_ArchiveTranslate)->Unit(benchmark::kMillisecond);

}  // namespace
