// libFuzzer target for the automation files of --vs-auto: any bytes are written to a
// file and read, and taken whole as a presses list. A refusal is fine; a crash, a
// sanitizer report or a file that reads with a value out of its range is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "port/src/online/vso_auto.h"

namespace {

void check(bool good) {
    if (!good) std::abort();
}

// The file the bytes are written to: one per process, removed at its end.
char g_path[512];

const char* file_path() {
    if (!g_path[0]) {
        const char* folder = std::getenv("TMPDIR");
        std::snprintf(g_path, sizeof g_path, "%s/vso_auto_fuzz_%d.auto", folder && *folder ? folder : "/tmp",
                      static_cast<int>(getpid()));
        std::atexit([] { std::remove(g_path); });
    }
    return g_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    VsoAutoPress presses[kVsoAutoPressesMax];
    const int count = vso_auto_parse_presses(text.c_str(), presses);
    check(count >= -1 && count <= kVsoAutoPressesMax);
    for (int i = 0; i < count; ++i) check(presses[i].buttons != 0);

    std::FILE* file = std::fopen(file_path(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written) return 0;
    VsoAutoFile f;
    char error[600] = "";
    if (!vso_auto_parse(file_path(), &f, error, sizeof error)) {
        check(error[0] != '\0');
        return 0;
    }
    check(f.role == 1 || f.role == 2);
    check(f.port >= 1 && f.port <= 65535);
    check(f.press_count >= 0 && f.press_count <= kVsoAutoPressesMax);
    check(f.seed_count >= 0 && f.seed_count <= 8);
    check(!f.ways.empty() && !f.code.empty());
    check(f.role != 2 || !f.address.empty());
    return 0;
}
