#include "port/src/selftest/selftest_file_lines.h"

#include <cstdio>
#include <cstring>

#include "port/src/settings/settings.h"

namespace {

constexpr size_t kLineBytes = 512;

}  // namespace

bool selftest_file_has_line(const char* path, const char* text) {
    FILE* f = port_fopen_utf8(path, "rb");
    if (!f) return false;
    char line[kLineBytes + 2];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        found = std::strcmp(line, text) == 0;
    }
    std::fclose(f);
    return found;
}
