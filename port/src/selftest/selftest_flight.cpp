// The flight recorder group: its ring and writer on synthetic frames, the files
// of the recording they make, and the guard that stops its threads.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/gfx/frame_capture.h"
#include "platform/start/platform.h"
#include "port/src/flight/flight_selftest.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_flight.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_runner.h"
#include "port/src/system/os_services.h"

namespace {

// Makes a synthetic recording in the scratch folder through port_flight_selftest, then reads its
// files back from disk and judges them by header bytes, size and line count. That call has to come
// first, because the file checks that follow read what it left behind. The sub-steps that present
// frames run next, and the check of the thread guard comes last. All of them count into one
// reporter, whose failures are the group's result. On the null backend none of this runs and the
// result is 0.
constexpr size_t kErrorBytes = 200;

// Counts newline bytes, so a last line without one is not counted. A file that cannot be opened
// gives -1, which fails the comparisons with 190, 38 and 3 below without a separate test.
int selftest_count_lines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    int lines = 0;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) lines += c == '\n' ? 1 : 0;
    std::fclose(f);
    return lines;
}

long selftest_file_size(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The result has n bytes whatever the file holds: a short or absent file is filled up with zeros.
// The callers can therefore index fixed offsets, and a missing file fails on its content.
std::vector<uint8_t> head(const std::string& path, size_t n) {
    std::vector<uint8_t> bytes(n, 0);
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        bytes.resize(std::fread(bytes.data(), 1, n, f));
        std::fclose(f);
    }
    bytes.resize(n, 0);
    return bytes;
}

void selftest_flight_ring(SelftestReporter& report) {
    const std::string folder = selftest_scratch_path("flight");
    char error[kErrorBytes];
    const int failed = port_flight_selftest(folder.c_str(), error, sizeof error);
    report.check(failed == 0,
                 "the ring holds about one second of 200 fps frames, recycles them, trims the tick data, "
                 "and the writer writes them all");
    if (failed != 0) report.detail("first failure: %s", error);
    const std::vector<uint8_t> png = head(folder + "/frames/f00001.png", 32);
    const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // A PNG's first chunk follows the signature: its name IHDR is at bytes 12 to 15, then width
    // and height as big-endian 32-bit values at 16 and 20. Bytes 19 and 23 are their low bytes.
    report.check(std::equal(signature, signature + 8, png.begin()) && png[12] == 'I' && png[13] == 'H' &&
                     png[14] == 'D' && png[15] == 'R' && png[19] == 64 && png[23] == 36,
                 "the first frame is a PNG of 64x36");
    report.check(selftest_count_lines(folder + "/presents.csv") > 190, "presents.csv has a row per frame");
    const int tick_lines = selftest_count_lines(folder + "/ticks.csv");
    report.check(tick_lines > 38, "ticks.csv has a row per tick");
    const std::vector<uint8_t> pairs = head(folder + "/pairs.bin", 20);
    // The little-endian count at offset 16 must be one less than the lines of ticks.csv, which
    // leaves one line for a heading: 41 lines go with 40 blocks.
    report.check(pairs[0] == 'F' && pairs[1] == 'L' && pairs[2] == 'T' && pairs[3] == 'P' && pairs[4] == 2 &&
                     pairs[8] == 56 && pairs[12] == 146 &&
                     static_cast<int>(platform::load_le32(pairs.data() + 16)) == tick_lines - 1,
                 "pairs.bin has its header (version 2, 56-byte ticks, 146-byte matrix records, one block per tick)");
    report.check(selftest_file_size(folder + "/summary.txt") > 100, "summary.txt is there");
    report.check(selftest_count_lines(folder + "_b/presents.csv") == 3,
                 "a frame without pixels is listed in presents.csv and gets no file");
}

}  // namespace

int selftest_flight() {
    // The recorder takes no frames there, as a screenshot takes none: nothing to check.
    if (platform_get_backend() == kPlatformBackendNull) {
        static const std::string reason =
            std::string(platform::gpu::kNullDeviceDrawsNothing) + ", so the flight recorder has no picture to record";
        selftest_not_run(reason.c_str());
        return 0;
    }
    SelftestReporter report;
    selftest_flight_ring(report);
    selftest_flight_capture(report);
    selftest_flight_toggles(report);
    selftest_flight_shutdown(report);
    report.check(port_flight_test_restart() == 1,
                 "the exit guard stops and joins the collector and saver threads (an exit path without "
                 "port_flight_shutdown no longer aborts in std::thread's destructor)");
    return report.failures();
}
