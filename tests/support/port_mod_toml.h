#pragma once
// TOML for tests of mods' data: values made in place, and the edits that a data
// file's text becomes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "port/src/mods/mod_data.h"
#include "port/src/mods/toml_reader.h"

namespace test_support::mod_toml {

inline TomlValue integer(int64_t v) {
    TomlValue value;
    value.kind = kTomlInteger;
    value.integer = v;
    return value;
}

inline TomlValue text(const char* t) {
    TomlValue value;
    value.kind = kTomlString;
    value.text = t;
    return value;
}

// The edits of one data file's text; the refusal of the first entry that fails.
inline ModDataEditList edits_of(const std::string& toml, std::string* refusal = nullptr) {
    TomlDoc doc;
    char error[400] = {};
    EXPECT_TRUE(toml_parse(toml.c_str(), toml.size(), &doc, error, sizeof error)) << error;
    ModDataEditList edits;
    for (const TomlEntry& entry : doc.entries) {
        if (entry.key.empty()) continue;
        if (!moddata_add_entry(entry.table.c_str(), entry.key.c_str(), entry.value, &edits, error, sizeof error) &&
            refusal && refusal->empty())
            *refusal = error;
    }
    return edits;
}

}  // namespace test_support::mod_toml
