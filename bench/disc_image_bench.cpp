// Sequential read throughput of the disc-image library: a 64 MiB plain image
// and the same content as RVZ with Zstandard, each as a ratio to a plain read
// of the image file in the same run (counter "vs_plain_read", 1.0 = as fast).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/disc_bench_content.h"
#include "platform/dvd/disc_image/disc_streams.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/disc_image/wia_writer.h"
#include "tests/support/run_program.h"

namespace {

using namespace platform::dvd::disc_image;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kImageBytes = 64ull << 20;
constexpr size_t kPieceBytes = 4 << 20;   // the verification's read size

struct BenchImages {
    // A folder of the run's own (mkdtemp), which another run or user cannot foresee.
    test_support::TempDir scratch;
    std::string folder, gcm_path, rvz_path;

    BenchImages() {
        folder = scratch.path();
        gcm_path = folder + "/image.iso";
        rvz_path = folder + "/image.rvz";
        bench_content::write_bench_images(kImageBytes, 12, 4 << 20, gcm_path, rvz_path);
    }

    double plain_read_rate() const {
        Bytes buffer(kPieceBytes);
        const int fd = open(gcm_path.c_str(), O_RDONLY);
        const auto start = std::chrono::steady_clock::now();
        uint64_t total = 0;
        ssize_t got;
        while ((got = read(fd, buffer.data(), buffer.size())) > 0) total += uint64_t(got);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        close(fd);
        return double(total) / seconds;
    }
};

BenchImages& bench_images() {
    static BenchImages instance;
    return instance;
}

// Each iteration times a plain read of the image file next to the library's
// read, so the ratio holds whatever the machine's load.
void read_image(benchmark::State& state, const std::string& path) {
    const BenchImages& built = bench_images();
    Bytes buffer(kPieceBytes);
    std::string error;
    uint64_t total = 0;
    double disc_seconds = 0, plain_seconds = 0;
    for (auto _ : state) {
        plain_seconds += double(kImageBytes) / built.plain_read_rate();
        NodHandle* disc = open_disc_file(path, {0, 1}, error);
        if (!disc) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        int64_t got;
        while ((got = nod_read(disc, buffer.data(), buffer.size())) > 0) total += uint64_t(got);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        disc_seconds += seconds;
        state.SetIterationTime(seconds);
        if (got < 0) state.SkipWithError(nod_error_message());
        nod_free(disc);
    }
    state.SetBytesProcessed(int64_t(total));
    state.counters["vs_plain_read"] = plain_seconds / disc_seconds;
}

void BM_DiscPlainFileRead(benchmark::State& state) {
    const BenchImages& built = bench_images();   // built before timing starts
    uint64_t total = 0;
    for (auto _ : state) {
        const double rate = built.plain_read_rate();
        benchmark::DoNotOptimize(rate);
        total += kImageBytes;
    }
    state.SetBytesProcessed(int64_t(total));
}
BENCHMARK(BM_DiscPlainFileRead)->Unit(benchmark::kMillisecond);

void BM_DiscReadGcm64MiB(benchmark::State& state) { read_image(state, bench_images().gcm_path); }
BENCHMARK(BM_DiscReadGcm64MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DiscReadRvzZstd64MiB(benchmark::State& state) { read_image(state, bench_images().rvz_path); }
BENCHMARK(BM_DiscReadRvzZstd64MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
