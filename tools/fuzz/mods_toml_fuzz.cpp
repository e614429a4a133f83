// libFuzzer target for the mod data reader: any bytes parsed as a TOML subset
// document. An accepted document holds only what the subset allows (no NUL in a
// string, arrays at most one level deep), and every entry translates into edits
// or one refusal sentence without touching memory outside the game's tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "port/src/mods/mod_data.h"
#include "port/src/mods/toml_reader.h"

namespace {

void check_value(const TomlValue& value, int depth) {
    if (value.kind == kTomlString && std::memchr(value.text.data(), 0, value.text.size())) std::abort();
    if (value.kind == kTomlArray) {
        if (depth > 1 || static_cast<int32_t>(value.items.size()) > kTomlMaxItems) std::abort();
        for (const TomlValue& item : value.items) check_value(item, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TomlDoc doc;
    char error[256];
    const int ok = toml_parse(reinterpret_cast<const char*>(data), size, &doc, error, sizeof error);
    if (!ok) {
        if (!doc.entries.empty() || std::strncmp(error, "line ", 5) != 0) std::abort();
        return 0;
    }
    ModDataEditList edits;
    for (const TomlEntry& entry : doc.entries) {
        if (entry.table.size() > kTomlMaxName || entry.key.size() > kTomlMaxName) std::abort();
        check_value(entry.value, 0);
        if (entry.key.empty()) continue;
        const size_t before = edits.size();
        error[0] = '\0';
        if (!moddata_add_entry(entry.table.c_str(), entry.key.c_str(), entry.value, &edits, error, sizeof error) &&
            (edits.size() != before || !error[0]))
            std::abort();
    }
    return 0;
}
