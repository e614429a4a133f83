#include "port/src/selftest/selftest_file_lines.h"

#include <cstdio>
#include <string>

#include "port/src/settings/settings.h"

bool selftest_file_has_line(const char* path, const char* text) {
    FILE* f = port_fopen_utf8(path, "rb");
    if (!f) return false;
    // Whole lines, however long: a line read in pieces could match the text with its tail.
    std::string line;
    bool found = false;
    for (int c = 0; !found && c != EOF;) {
        c = std::fgetc(f);
        if (c != EOF && c != '\n') {
            line += char(c);
            continue;
        }
        while (!line.empty() && line.back() == '\r') line.pop_back();
        found = line == text;
        line.clear();
    }
    std::fclose(f);
    return found;
}
