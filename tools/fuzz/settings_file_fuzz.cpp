// libFuzzer target for the settings file: any bytes read as the file, with
// settings registered before and after the read, then saved and read again.
// The saved file must name each key once and read back to the same values.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/fuzz/fuzz_scratch.h"
#include "port/src/settings/settings.h"

// The settings file path is always set here; the folder root is never asked for, and
// were it asked, it is the run's own folder.
const char* paths_root() {
    // Static, so the pointer handed out stays valid for the life of the process.
    static const std::string root = fuzz_scratch_folder() + "/";
    return root.c_str();
}

namespace {

// The null entry ends the list, as the descriptor carries no count.
const char* const kChoices[] = {"off", "low", "high", nullptr};

const SettingDesc kEarly[] = {
    {.key = "a.flag", .type = SettingType::Bool, .section = "A"},
    {.key = "a.count", .type = SettingType::Int, .int_default = 5, .int_min = 0, .int_max = 100},
    {.key = "a.scale", .type = SettingType::Float, .section = "B", .float_default = 1.0f, .float_min = 0.5f,
     .float_max = 4.0f},
};
const SettingDesc kLate[] = {
    {.key = "late.mode", .type = SettingType::Choice, .section = "Late", .choices = kChoices},
    {.key = "late.name", .type = SettingType::Text, .text_default = "none"},
    {.key = "late.any", .type = SettingType::Int, .int_min = 1, .int_max = 0},
};

void register_all(bool late) {
    // Both tables must have the same number of entries, three now: only then does the conditional
    // yield an array that the loop can walk. With unequal sizes this does not compile. The
    // registry is given addresses, which stay good because the tables are static.
    for (const SettingDesc& d : late ? kLate : kEarly) settings_register(&d);
}

struct Snapshot {
    int32_t flag, count, mode, any;
    float scale;
    std::string name;
};

// The values are matched to the fields by position. Four are of the same integer type, so a
// swapped pair would still compile.
Snapshot snapshot() {
    return {settings_get_int("a.flag"), settings_get_int("a.count"), settings_get_int("late.mode"),
            settings_get_int("late.any"), settings_get_float("a.scale"), settings_get_string("late.name")};
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "settings file: %s\n", what);
    std::abort();
}

std::string g_path;

// A file that can't be opened gives an empty text, which then fails the first key check.
std::string read_file(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_path.empty()) g_path = fuzz_scratch_folder() + "/settings.ini";
    if (FILE* f = std::fopen(g_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    // Settings outlive a call, so each input starts by dropping those of the last one.
    settings_clear();
    settings_set_file_path(g_path.c_str());
    register_all(false);
    settings_load();
    // These keys are unknown during the load, so their values can only come from what the load
    // kept for later.
    register_all(true);
    const Snapshot first = snapshot();
    if (!settings_save()) return 0;

    const std::string saved = read_file(g_path);
    for (const char* key : {"a.flag", "a.count", "a.scale", "late.mode", "late.name", "late.any"}) {
        // The leading newline ties the key to a line's start: "xa.flag = 1" does not count as
        // "a.flag".
        const std::string line = std::string("\n") + key + " = ";
        const size_t at = saved.find(line);
        if (at == std::string::npos) fail("a registered key is missing from the saved file");
        if (saved.find(line, at + 1) != std::string::npos) fail("a key is saved twice");
    }

    settings_clear();
    settings_set_file_path(g_path.c_str());
    // The halves swap places: a key registered after the first load is now registered before it,
    // and the reverse, so both orders must agree.
    register_all(true);
    settings_load();
    register_all(false);
    const Snapshot second = snapshot();
    if (first.flag != second.flag || first.count != second.count || first.mode != second.mode ||
        first.any != second.any || first.name != second.name)
        fail("the saved file reads back to other values");
    // No tolerance is given, so the saved text must restore the exact float. NaN differs from
    // itself and needs its own test.
    if (!(first.scale == second.scale || (std::isnan(first.scale) && std::isnan(second.scale))))
        fail("a float reads back to another value");
    return 0;
}
