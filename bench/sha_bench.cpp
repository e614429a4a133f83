// Hashing a disc's main.dol or a mod's files should cost a small multiple of
// reading the bytes: each hash is compared with a plain copy of the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/base/sha.h"

namespace {

constexpr size_t kBufferBytes = 1 << 20;

const std::vector<uint8_t>& buffer() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kBufferBytes);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        return b;
    }();
    return bytes;
}

void BM_Sha1(benchmark::State& state) {
    uint8_t digest[platform::kSha1DigestBytes];
    for (auto _ : state) {
        platform::sha1(buffer().data(), buffer().size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_Sha1);

void BM_Sha256(benchmark::State& state) {
    uint8_t digest[platform::kSha256DigestBytes];
    for (auto _ : state) {
        platform::sha256(buffer().data(), buffer().size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_Sha256);

// Baseline: copying the same bytes.
void BM_ShaBaselineMemcpy(benchmark::State& state) {
    std::vector<uint8_t> copy(kBufferBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), buffer().data(), kBufferBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_ShaBaselineMemcpy);

}  // namespace
