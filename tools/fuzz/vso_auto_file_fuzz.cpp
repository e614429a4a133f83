// libFuzzer target for the automation files of --vs-auto: any bytes are written to a
// file and read, and taken whole as a presses list. A refusal is fine; a crash, a
// sanitizer report, a file that reads with a value out of its range, or one read
// although some line's text would be read twice (a line longer than 511 bytes, whose
// rest would come as a line of its own, or one holding a zero byte) or although it
// gives a hexadecimal number a sign is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_scratch.h"
#include "port/src/online/vso_auto.h"

namespace {

void check(bool good) {
    if (!good) std::abort();
}

// The file the bytes are written to: one per process, removed with its folder at its end.
const char* file_path() {
    static const std::string path = fuzz_scratch_folder() + "/session.auto";
    return path.c_str();
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos || last == std::string::npos || last < first) return "";
    return text.substr(first, last - first + 1);
}

bool signed_text(const std::string& text) { return text.find_first_of("+-") != std::string::npos; }

bool number_key(const std::string& key) {
    for (const char* k : {"port", "computer", "change_after", "rematch", "again", "stall_timeout", "timeout",
                          "turbo", "expect_closed", "stall_tick", "stall_ms", "stall_live", "save_replay", "upnp",
                          "leave_hosting"})
        if (key == k) return true;
    return false;
}

// Whether the file must be refused: the lines as the file holds them (LF ends one, a
// CR before the LF is not part of it) checked for their length, zero bytes, and signs
// in the hexadecimal numbers of "seeds", "presses" and the phase of "stall_tick".
bool must_refuse(const std::string& file) {
    size_t at = 0;
    while (at < file.size()) {
        size_t end = file.find('\n', at);
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 511 || line.find('\0') != std::string::npos) return true;
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        const size_t eq = text.find('=');
        if (eq == std::string::npos) return true;
        const std::string key = trimmed(text.substr(0, eq));
        const std::string value = trimmed(text.substr(eq + 1));
        if ((key == "seeds" || key == "presses") && signed_text(value)) return true;
        const size_t colon = value.find(':');
        if (key == "stall_tick" && colon != std::string::npos && signed_text(value.substr(colon + 1))) return true;
        // The numbers that may be decimal or hexadecimal: a sign before "0x" is refused.
        const std::string number = key == "stall_tick" ? value.substr(0, colon) : value;
        if (number_key(key) && number.size() > 2 && (number[0] == '-' || number[0] == '+') && number[1] == '0' &&
            (number[2] == 'x' || number[2] == 'X'))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    VsoAutoPress presses[kVsoAutoPressesMax];
    const int count = vso_auto_parse_presses(text.c_str(), presses);
    check(count >= -1 && count <= kVsoAutoPressesMax);
    // The list as a C string: up to its first zero byte.
    check(count == -1 || !signed_text(text.c_str()));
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
    check(!must_refuse(text));
    check(f.role == 1 || f.role == 2);
    check(f.port >= 1 && f.port <= 65535);
    check(f.press_count >= 0 && f.press_count <= kVsoAutoPressesMax);
    check(f.seed_count >= 0 && f.seed_count <= 8);
    check(!f.ways.empty() && !f.code.empty());
    check(f.role != 2 || !f.address.empty());
    return 0;
}
