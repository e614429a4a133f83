#pragma once
// The small TOML subset that mod data files use: tables, dotted keys, integers,
// floats, strings, booleans and one level of arrays; everything else is refused
// with a message that names the line. No shared state: any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TomlKind : int32_t { kTomlInteger = 0, kTomlFloat = 1, kTomlString = 2, kTomlBoolean = 3, kTomlArray = 4 };

struct TomlValue {
    int32_t kind = kTomlBoolean;
    int64_t integer = 0;
    double number = 0.0;
    std::string text;
    std::vector<TomlValue> items;
};

struct TomlEntry {
    std::string table;
    std::string key;   // empty for the entry of a [table] line
    TomlValue value;
    int32_t line = 0;
};

struct TomlDoc {
    std::vector<TomlEntry> entries;
};

constexpr int32_t kTomlMaxEntries = 400000;
constexpr int32_t kTomlMaxItems = 4096;
constexpr size_t kTomlMaxString = 65536;
constexpr size_t kTomlMaxName = 255;

int toml_parse(const char* text, size_t length, TomlDoc* doc, char* error, size_t error_size);
// The whole text of a file of at most size_limit bytes, without parsing it.
int toml_read_text(const char* path, size_t size_limit, std::string* text, char* error, size_t error_size);
int toml_load_file(const char* path, size_t size_limit, TomlDoc* doc, char* error, size_t error_size);
void toml_free(TomlDoc* doc);
