// --verify-disc's hashing against `sha1sum` followed by `sha256sum` on the same
// image, all in the page cache. Counters: "gcm_vs_coreutils" (the verification of
// a GCM over the time of the two commands; goal at most 0.35) and "rvz_vs_gcm"
// (the same content as RVZ over the GCM; goal at most 1.3). The image is 256 MiB;
// TALVOR_BENCH_VERIFY_MIB sets another size (1392 for a whole disc), and
// TALVOR_BENCH_VERIFY_DIR a folder where the images are kept (and taken from
// when already there), to time the program's --verify-disc on them by hand.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/disc_bench_content.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/disc_image/wia_writer.h"
#include "port/src/disc/disc_verify.h"
#include "tests/support/run_program.h"

extern char** environ;

namespace {

using namespace platform::dvd::disc_image;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

uint64_t image_mib() {
    const char* text = std::getenv("TALVOR_BENCH_VERIFY_MIB");
    const long long mib = text ? std::atoll(text) : 0;
    return mib >= 16 && mib <= 1392 ? uint64_t(mib) : 256;
}

// Half the image in game files, the rest junk filler as on a pressed disc.
struct VerifyImages {
    std::string folder, gcm_path, rvz_path;
    uint64_t bytes = image_mib() << 20;

    bool keep = false;
    std::unique_ptr<test_support::TempDir> scratch;  // removes the images with it

    VerifyImages() {
        const char* kept = std::getenv("TALVOR_BENCH_VERIFY_DIR");
        keep = kept != nullptr && kept[0] != '\0';
        // Unless kept, in a folder of the run's own (mkdtemp), which another run or user cannot foresee.
        if (!keep) scratch = std::make_unique<test_support::TempDir>();
        folder = keep ? std::string(kept) : scratch->path();
        std::filesystem::create_directories(folder);
        const std::string size = std::to_string(bytes >> 20);
        gcm_path = folder + "/image_" + size + "MiB.iso";
        rvz_path = folder + "/image_" + size + "MiB.rvz";
        std::error_code missing;
        if (keep && std::filesystem::exists(gcm_path, missing) && std::filesystem::exists(rvz_path, missing)) return;
        constexpr size_t kFileBytes = 16 << 20;
        bench_content::write_bench_images(bytes, bytes / 2 / kFileBytes, kFileBytes, gcm_path, rvz_path);
    }
};

VerifyImages& verify_images() {
    static VerifyImages instance;
    return instance;
}

// Runs a command with its output thrown away; false when it did not exit 0.
bool run_quietly(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename F>
double seconds_of(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_VerifyDiscVsCoreutils(benchmark::State& state) {
    const VerifyImages& built = verify_images();
    // Both images into the page cache first.
    if (!run_quietly({"cat", built.gcm_path, built.rvz_path})) {
        state.SkipWithError("cat cannot read the benchmark images");
        return;
    }
    auto record = std::make_unique<DiscVerifyResult>();
    double pair = 0, gcm = 0, rvz = 0;
    for (auto _ : state) {
        bool ok = true;
        pair += seconds_of([&] {
            ok = run_quietly({"sha1sum", built.gcm_path}) && run_quietly({"sha256sum", built.gcm_path});
        });
        const double one = seconds_of([&] { ok = ok && disc_verify_run(built.gcm_path.c_str(), record.get()) == kDiscVerifyDiffers; });
        gcm += one;
        rvz += seconds_of([&] { ok = ok && disc_verify_run(built.rvz_path.c_str(), record.get()) == kDiscVerifyDiffers; });
        if (!ok) {
            state.SkipWithError("a hash run failed");
            return;
        }
        state.SetIterationTime(one);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * built.bytes));
    state.counters["MiB"] = double(built.bytes >> 20);
    state.counters["gcm_vs_coreutils"] = gcm / pair;
    state.counters["rvz_vs_gcm"] = rvz / gcm;
}
BENCHMARK(BM_VerifyDiscVsCoreutils)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
