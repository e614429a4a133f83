#pragma once
// The keys texture replacements are filed under: the content key of a GX
// texture with its two wildcards, or the address of its image; the file-name
// form of a content key that replacement packs and texture dumps share; and
// the computation of a content key from a texture object and its palette.
//
// The file-name format is what players and pack makers write by hand, so the
// parser follows it to the letter: "tex1_{w}x{h}[_m]_{hash}[_{tlut}]_{fmt}[_arb].dds|png".
//
// Threads: no state; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/gx/decoded_state.h"
#include "platform/gx/gx_types.h"

namespace platform::texture {

inline constexpr uint64_t kAnyTextureHash = 0xFFFFFFFFFFFFFFFFull;
inline constexpr uint64_t kAnyPaletteHash = 0xFFFFFFFFFFFFFFFEull;
// Below it a texture's address is a marker, not memory: such textures have no key and no dump.
inline constexpr uint64_t kLowestDataAddress = 0x10000;

struct TextureKey {
    uint64_t texture_hash = 0;
    uint64_t palette_hash = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    bool has_palette = false;

    bool operator==(const TextureKey&) const = default;
};

// Index 0: the image's data address (0 is not a usable key); index 1: the content key.
using ReplacementKey = std::variant<uint64_t, TextureKey>;

struct TextureKeyHash {
    size_t operator()(const TextureKey& key) const;
};
struct ReplacementKeyHash {
    size_t operator()(const ReplacementKey& key) const;
};

// A palette as the key computation reads it: entry count and big-endian entries.
struct PaletteView {
    uint16_t entry_count = 0;
    const uint8_t* data = nullptr;
};

bool equals_ignore_case(std::string_view a, std::string_view b);
std::optional<uint32_t> parse_decimal_u32(std::string_view field);
std::optional<uint64_t> parse_hex_u64(std::string_view field);
std::optional<std::pair<uint32_t, uint32_t>> parse_dimensions(std::string_view field);

// The key of a replacement file name (no folder part), or none.
std::optional<TextureKey> parse_replacement_name(std::string_view name);
// The ".dds" name under which a texture with this key is dumped and found.
std::string replacement_file_name(const TextureKey& key);
// "64x32 tex=00c0ffee12345678 fmt=5", with "$" for a wildcard hash.
std::string key_text(const TextureKey& key);

// The key of a texture as the renderer holds it. Without a palette the one
// loaded into the record's palette slot is used (FIFO processor's state).
TextureKey texture_key_of(const platform::gx::TextureMapRecord& record, const PaletteView* palette);
TextureKey texture_key_of(const GXTexObj& object, const GXTlutObj* palette);
std::string replacement_file_name_for(const GXTexObj& object);

// The record's size and format, taken from the image word where not explicit.
uint32_t record_width(const platform::gx::TextureMapRecord& record);
uint32_t record_height(const platform::gx::TextureMapRecord& record);
uint32_t record_format(const platform::gx::TextureMapRecord& record);
// The palette loaded into a slot, or none (slot above 19 or nothing loaded).
std::optional<PaletteView> loaded_palette(uint32_t slot, uint32_t* tlut_format);

platform::gx::TextureMapRecord record_of(const GXTexObj& object);

// Bytes of the base level of a GX or PC texture format as game memory holds it.
uint64_t texture_level_size(uint32_t width, uint32_t height, uint32_t format);

}  // namespace platform::texture
