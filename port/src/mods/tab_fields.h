#pragma once
// The tab-separated lines of the hash cache and the manifest: a line split into
// at most eight fields, decimal numbers, and SHA-256 fields. Any thread.
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kTabFieldsMax = 8;

// Split at the first seven tabs; the eighth field ends at a further tab.
std::vector<std::string> tab_fields_split(const std::string& line);
bool tab_field_u64(const std::string& text, uint64_t* out);
bool tab_field_s64(const std::string& text, int64_t* out);
// 64 hexadecimal digits and nothing more.
bool tab_field_sha256(const std::string& text);
