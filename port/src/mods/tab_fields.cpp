/*
 * Cuts a line into tab-separated fields and reads single fields as numbers or digests; the number
 * readers write *out on success alone.
 */
#include "port/src/mods/tab_fields.h"

#include "platform/base/sha.h"

namespace {

constexpr size_t kU64DigitsMax = 20;

}  // namespace

std::vector<std::string> tab_fields_split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Stops at seven fields, so the last one is taken below. An empty line still gives one empty
    // field.
    while (fields.size() + 1 < kTabFieldsMax) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) break;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    return fields;
}

bool tab_field_u64(const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > kU64DigitsMax) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t next = value * 10 + static_cast<uint64_t>(c - '0');
        if ((next - static_cast<uint64_t>(c - '0')) / 10 != value) return false;
        value = next;
    }
    *out = value;
    return true;
}

bool tab_field_s64(const std::string& text, int64_t* out) {
    uint64_t value = 0;
    const bool negative = !text.empty() && text[0] == '-';
    // The sign is stripped and the magnitude parsed, so a lone "-" and "--5" are refused. The
    // magnitude cap is the same for both signs, which leaves out -9223372036854775808.
    if (!tab_field_u64(negative ? text.substr(1) : text, &value) || value > 0x7FFFFFFFFFFFFFFFull) return false;
    *out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

bool tab_field_sha256(const std::string& text) {
    uint8_t digest[platform::kSha256DigestBytes];
    return platform::sha256_from_hex(text.c_str(), digest);
}
