// Operating-system headers are included only by the OS files: platform/os for the
// SDK layer, os_services for the port layer, the crash module's own OS file and
// stack walker, and the disc-image library's file streams (a library below
// platform/os).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/text_pattern.h"

namespace {

namespace fs = std::filesystem;

TEST(SystemHeaders, AreIncludedOnlyByTheOsFiles) {
    const fs::path root = TALVOR_SOURCE_DIR;
    const test_support::Pattern system_header(
        R"(#include <(sys/\w+|unistd|dlfcn|pthread|signal|fcntl|sched|dirent|spawn|poll|execinfo|ucontext|link|)"
        R"(semaphore|setjmp|strings|netdb|arpa/inet|netinet/\w+)\.h>)");
    const fs::path allowed_files[] = {
        root / "port/src/system/os_services.cpp", root / "port/src/crash/crash_os_linux.cpp",
        root / "port/src/crash/crash_report.cpp", root / "port/src/crash/crash_stack.cpp",
        root / "platform/dvd/disc_image/disc_streams.cpp"};
    for (const char* layer : {"platform", "port"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            if (path.parent_path() == root / "platform/os") continue;
            if (std::find(std::begin(allowed_files), std::end(allowed_files), path) != std::end(allowed_files))
                continue;
            std::ifstream file(path);
            for (std::string line; std::getline(file, line);)
                EXPECT_FALSE(system_header.search(line)) << path << ": " << line;
        }
    }
}

}  // namespace
