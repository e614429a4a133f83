// Hashing a disc's main.dol or a mod's files should cost a small multiple of
// reading the bytes: each hash is compared with a plain copy of the same buffer.
// BM_ShaVsEvpDigest holds the program's hashes to libcrypto's EVP_Digest on the
// same bytes in the same run: counters "sha256_vs_evp", "sha256_pieces_vs_evp"
// (fed in 1 MiB pieces, as a disc image is) and "sha1_vs_evp", each libcrypto's
// time over ours (goal 0.95 or more), and "sha_extensions" (1 where libcrypto
// has them; OPENSSL_ia32cap=":~0x20000000" times a processor without them).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_median.h"
#include "platform/base/sha.h"

namespace {

constexpr size_t kBufferBytes = 1 << 20;

// Bytes that no hash shortcut favours, the same pattern for every buffer.
std::vector<uint8_t> patterned_bytes(size_t count) {
    std::vector<uint8_t> b(count);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return b;
}

const std::vector<uint8_t>& buffer() {
    static const std::vector<uint8_t> bytes = patterned_bytes(kBufferBytes);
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

constexpr size_t kCompareBytes = size_t{16} << 20;
constexpr size_t kPieceBytes = size_t{1} << 20;

const std::vector<uint8_t>& compare_buffer() {
    static const std::vector<uint8_t> bytes = patterned_bytes(kCompareBytes);
    return bytes;
}

template <typename F>
double seconds_of(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void evp_digest(const EVP_MD* kind, const std::vector<uint8_t>& bytes, uint8_t* out) {
    if (EVP_Digest(bytes.data(), bytes.size(), out, nullptr, kind, nullptr) != 1) std::abort();
}

void BM_ShaVsEvpDigest(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = compare_buffer();
    uint8_t ours[EVP_MAX_MD_SIZE], theirs[EVP_MAX_MD_SIZE];
    std::vector<double> sha256_ratio, pieces_ratio, sha1_ratio;
    platform::Sha256Ctx ctx;
    for (auto _ : state) {
        // Each pair back to back, so that a busy neighbour slows both alike.
        const double evp256 = seconds_of([&] { evp_digest(EVP_sha256(), bytes, theirs); });
        const double one_call = seconds_of([&] { platform::sha256(bytes.data(), bytes.size(), ours); });
        const double pieces = seconds_of([&] {
            platform::sha256_init(&ctx);
            for (size_t at = 0; at < bytes.size(); at += kPieceBytes)
                platform::sha256_update(&ctx, bytes.data() + at, kPieceBytes);
            platform::sha256_final(&ctx, ours);
        });
        const double evp1 = seconds_of([&] { evp_digest(EVP_sha1(), bytes, theirs); });
        const double sha1 = seconds_of([&] { platform::sha1(bytes.data(), bytes.size(), ours); });
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(theirs);
        sha256_ratio.push_back(evp256 / one_call);
        pieces_ratio.push_back(evp256 / pieces);
        sha1_ratio.push_back(evp1 / sha1);
        state.SetIterationTime(one_call);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCompareBytes));
    state.counters["sha256_vs_evp"] = bench_median(sha256_ratio);
    state.counters["sha256_pieces_vs_evp"] = bench_median(pieces_ratio);
    state.counters["sha1_vs_evp"] = bench_median(sha1_ratio);
    state.counters["sha_extensions"] = platform::sha256_uses_sha_instructions() ? 1 : 0;
}
BENCHMARK(BM_ShaVsEvpDigest)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
