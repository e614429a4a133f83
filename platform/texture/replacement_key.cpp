// Replacement keys and their file names. See replacement_key.h.
#include "platform/texture/replacement_key.h"

#include <xxhash.h>

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "platform/gx/gx.h"
#include "platform/texture/texture_convert.h"

namespace platform::texture {

namespace {

// Turns a texture, given as a renderer record, a texture object or a file name, into a TextureKey,
// and turns keys back into names, readable text and hash values. An object is first made into a
// record by record_of, so both overloads of texture_key_of end in the same hashing code. That code
// sizes the base level with texture_level_size, hashes its bytes and, for an indexed format,
// hashes the range of palette entries its texels use. Parsing a name works from the text alone.
// The one piece of shared state read here is the decoded palette table, in loaded_palette.
constexpr uint32_t kNoImage = 0xFFFFFFFF;

// The shifted copies of h make the result depend on call order, so swapping two mixed values gives
// a different hash.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// Changes ASCII letters only and ignores the locale; other bytes pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string hash_text(uint64_t hash, uint64_t wildcard) {
    return hash == wildcard ? std::string("$") : fmt::format("{:016x}", hash);
}

}  // namespace

uint64_t texture_level_size(uint32_t width, uint32_t height, uint32_t format) {
    switch (format) {
    case kTfR8Pc: return uint64_t{width} * height;
    case kTfRG8Pc: return 2 * uint64_t{width} * height;
    case kTfRGBA8Pc: return 4 * uint64_t{width} * height;
    // Partial 4x4 blocks are stored whole, 8 bytes each: 10x6 takes 3 by 2 blocks, 48 bytes.
    case kTfBC1Pc: return uint64_t{(width + 3) / 4} * ((height + 3) / 4) * 8;
    default: break;
    }
    // The size function takes 16-bit sides, so a width of 65600 would be cut to 64 and give a
    // believable but wrong size. The 0 returned instead makes texture_key_of skip hashing.
    if (width > 0xFFFF || height > 0xFFFF) return 0;
    return GXComputeTexDataSize(uint16_t(width), uint16_t(height), format, 0, 0);
}

size_t TextureKeyHash::operator()(const TextureKey& key) const {
    uint64_t h = key.texture_hash;
    h = mix(h, key.palette_hash);
    h = mix(h, uint64_t{key.width} << 32 | key.height);
    // The shift frees bit 0 for the palette flag, so format and flag cannot overlap.
    h = mix(h, uint64_t{key.format} << 1 | (key.has_palette ? 1 : 0));
    return size_t(h);
}

size_t ReplacementKeyHash::operator()(const ReplacementKey& key) const {
    // Each alternative is mixed with its own starting value, so an address and a content hash that
    // happen to be the same number still hash differently.
    if (const uint64_t* address = std::get_if<uint64_t>(&key)) return size_t(mix(0x0A, *address));
    return size_t(mix(0x1B, TextureKeyHash{}(std::get<TextureKey>(key))));
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<uint32_t> parse_decimal_u32(std::string_view field) {
    // Without this test an empty field would skip the loop and read as 0.
    if (field.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
        // Checked after every digit, so value stays far below the 64-bit limit however long the
        // field is.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return uint32_t(value);
}

std::optional<uint64_t> parse_hex_u64(std::string_view field) {
    if (field.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : field) {
        uint64_t digit;
        if (c >= '0' && c <= '9') digit = uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint64_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint64_t(c - 'A' + 10);
        else return std::nullopt;
        value = value << 4 | digit;  // a longer field keeps its last 16 digits
    }
    return value;
}

std::optional<std::pair<uint32_t, uint32_t>> parse_dimensions(std::string_view field) {
    // Splits at the first x; in "64x32x2" the second part is "32x2", which parse_decimal_u32
    // refuses.
    const size_t x = field.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<uint32_t> width = parse_decimal_u32(field.substr(0, x));
    const std::optional<uint32_t> height = parse_decimal_u32(field.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

std::optional<TextureKey> parse_replacement_name(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view extension = name.substr(dot);
    if (!equals_ignore_case(extension, ".dds") && !equals_ignore_case(extension, ".png")) return std::nullopt;
    const std::string_view stem = name.substr(0, dot);
    // The prefix must match in exact lower case, although the extension may be in either case.
    if (stem.size() < 5 || stem.substr(0, 5) != "tex1_") return std::nullopt;

    std::string_view fields[6];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t end = stem.find('_', start);
        // Stops at a seventh field before it would be written past the end of the array.
        if (count == 6) return std::nullopt;
        fields[count++] = stem.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (count < 4 || fields[0] != "tex1") return std::nullopt;

    const std::optional<std::pair<uint32_t, uint32_t>> size = parse_dimensions(fields[1]);
    if (!size) return std::nullopt;
    // Positions below are 0-based: the hash field is fields[k].
    const size_t k = fields[2] == "m" ? 3 : 2;
    // With k = 2, "tex1_64x32_00c0ffee12345678_5" has 4 fields, which is k + 2. One more field, a
    // palette hash or "arb", makes k + 3.
    if (count != k + 2 && count != k + 3) return std::nullopt;

    TextureKey key;
    key.width = size->first;
    key.height = size->second;
    if (fields[k] == "$") {
        key.texture_hash = kAnyTextureHash;
    } else {
        const std::optional<uint64_t> hash = parse_hex_u64(fields[k]);
        if (!hash) return std::nullopt;
        key.texture_hash = *hash;
    }

    std::string_view format_field;
    std::optional<std::string_view> palette_field;
    // The last field decides how the one before it is read: before "arb" it is the format,
    // otherwise a field between hash and format is the palette hash.
    if (fields[count - 1] == "arb") {
        format_field = fields[count - 2];
    } else {
        format_field = fields[count - 1];
        if (count == k + 3) palette_field = fields[k + 1];
    }
    const std::optional<uint32_t> format = parse_decimal_u32(format_field);
    if (!format) return std::nullopt;
    key.format = *format;

    if (palette_field) {
        // Here the flag follows the presence of the field, while texture_key_of derives it from
        // the format. The flag is part of key equality, so a name for an indexed texture matches a
        // computed key only if it carries a palette field.
        key.has_palette = true;
        if (*palette_field == "$") {
            key.palette_hash = kAnyPaletteHash;
        } else {
            const std::optional<uint64_t> hash = parse_hex_u64(*palette_field);
            if (!hash) return std::nullopt;
            key.palette_hash = *hash;
        }
    }
    return key;
}

std::string replacement_file_name(const TextureKey& key) {
    if (key.has_palette) {
        // Hashes are padded to 16 digits, and a wildcard is written as its hex value rather than
        // "$"; parse_hex_u64 reads that back to the same number.
        return fmt::format("tex1_{}x{}_{:016x}_{:016x}_{}.dds", key.width, key.height, key.texture_hash,
                           key.palette_hash, key.format);
    }
    return fmt::format("tex1_{}x{}_{:016x}_{}.dds", key.width, key.height, key.texture_hash, key.format);
}

std::string key_text(const TextureKey& key) {
    const std::string texture = hash_text(key.texture_hash, kAnyTextureHash);
    if (!key.has_palette) return fmt::format("{}x{} tex={} fmt={}", key.width, key.height, texture, key.format);
    return fmt::format("{}x{} tex={} tlut={} fmt={}", key.width, key.height, texture,
                       hash_text(key.palette_hash, kAnyPaletteHash), key.format);
}

uint32_t record_width(const platform::gx::TextureMapRecord& record) {
    if (record.width != 0) return record.width;
    // The image word holds each side minus one, width in the low 10 bits and height in the next
    // 10, with the format in bits 20 to 23. 0x507C3F gives 63 + 1 = 64 by 31 + 1 = 32, format 5.
    // An all-ones word means no image and gives 0.
    return record.image0 == kNoImage ? 0 : (record.image0 & 0x3FF) + 1;
}

uint32_t record_height(const platform::gx::TextureMapRecord& record) {
    if (record.height != 0) return record.height;
    return record.image0 == kNoImage ? 0 : ((record.image0 >> 10) & 0x3FF) + 1;
}

uint32_t record_format(const platform::gx::TextureMapRecord& record) {
    return record.format != 0xFFFFFFFF ? record.format : (record.image0 >> 20) & 0xF;
}

std::optional<PaletteView> loaded_palette(uint32_t slot, uint32_t* tlut_format) {
    if (slot >= platform::gx::kTlutCount) return std::nullopt;
    const platform::gx::TlutRecord& tlut = platform::gx::decoded_state().tluts[slot];
    if (tlut.address == 0 || tlut.entry_count == 0) return std::nullopt;
    // Written only when a palette is found; otherwise the caller's value is left untouched.
    if (tlut_format != nullptr) *tlut_format = tlut.format;
    // The view points at the palette's own memory and copies nothing, so it is good only while
    // that memory holds the entries.
    return PaletteView{tlut.entry_count, reinterpret_cast<const uint8_t*>(tlut.address)};
}

TextureKey texture_key_of(const platform::gx::TextureMapRecord& record, const PaletteView* palette) {
    TextureKey key;
    key.width = record_width(record);
    key.height = record_height(record);
    key.format = record_format(record);
    key.has_palette = key.format == kTfC4 || key.format == kTfC8 || key.format == kTfC14X2;
    const uint64_t size = texture_level_size(key.width, key.height, key.format);
    // The early return still fills in size, format and palette flag, but leaves both hashes at 0.
    if (record.address < kLowestDataAddress || size == 0) return key;
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.address);
    key.texture_hash = XXH64(bytes, size_t(size), 0);
    if (!key.has_palette) return key;

    // Declared outside the branch because palette may point into it until the final hash.
    std::optional<PaletteView> loaded;
    if (palette == nullptr) {
        loaded = loaded_palette(record.tlut_name, nullptr);
        if (loaded) palette = &*loaded;
    }
    // An indexed texture without a usable palette keeps has_palette set and palette_hash at 0.
    if (palette == nullptr || palette->data == nullptr || palette->entry_count == 0) return key;

    // The range starts inverted, so the first index noted sets both ends.
    uint32_t smallest = 0xFFFF, largest = 0;
    auto note = [&](uint32_t index) {
        smallest = std::min(smallest, index);
        largest = std::max(largest, index);
    };
    if (key.format == kTfC4) {
        for (uint64_t i = 0; i < size; ++i) {
            // Each byte holds two 4-bit indices; their order does not matter for a minimum and
            // maximum.
            note(bytes[i] >> 4);
            note(bytes[i] & 0xF);
        }
    } else if (key.format == kTfC8) {
        for (uint64_t i = 0; i < size; ++i) note(bytes[i]);
    } else {
        // Indices are big-endian 16-bit values whose top two bits are not part of the index.
        for (uint64_t i = 0; i + 1 < size; i += 2) note((uint32_t(bytes[i]) << 8 | bytes[i + 1]) & 0x3FFF);
    }
    // An index beyond the palette would make the hash read past its end. With 16 entries, a
    // largest index of 15 passes and 16 returns without a palette hash.
    if (uint64_t{palette->entry_count} * 2 < (uint64_t{largest} + 1) * 2 || smallest > largest) return key;
    // Entries take 2 bytes. Indices 3 to 10 hash 16 bytes from offset 6, so a change to entries
    // outside that range leaves the key alone.
    key.palette_hash = XXH64(palette->data + uint64_t{smallest} * 2, size_t(largest - smallest + 1) * 2, 0);
    return key;
}

platform::gx::TextureMapRecord record_of(const GXTexObj& object) {
    platform::gx::TextureMapRecord record;
    record.mode0 = object.mode0;
    record.mode1 = object.mode1;
    record.image0 = object.image0;
    record.image3 = object.image3;
    // Only the address is taken, so the image must stay in memory while the record is used for
    // hashing.
    record.address = reinterpret_cast<uint64_t>(object.data);
    record.width = object.width;
    record.height = object.height;
    record.format = object.format;
    record.tlut_name = object.tlut_name;
    record.id = object.id;
    record.version = object.version;
    record.flags = object.flags;
    return record;
}

TextureKey texture_key_of(const GXTexObj& object, const GXTlutObj* palette) {
    const platform::gx::TextureMapRecord record = record_of(object);
    if (palette == nullptr) return texture_key_of(record, nullptr);
    const PaletteView view{palette->entry_count, static_cast<const uint8_t*>(palette->data)};
    return texture_key_of(record, &view);
}

std::string replacement_file_name_for(const GXTexObj& object) {
    // With no palette passed, an indexed texture uses whatever is loaded in its slot at the time
    // of the call, so the name can change with the palette state.
    return replacement_file_name(texture_key_of(object, nullptr));
}

}  // namespace platform::texture
