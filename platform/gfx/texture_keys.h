#pragma once
// Texture keys: the content of a GX texture (and its palette) as a key that
// finds an identical texture made before from any object or address, with the
// replacement part by which replacement files are named; a memo that spares
// computing the replacement part again; and the deduplication cache, textures
// by content, least recently used first out, within a byte budget.
//
// Threads: the FIFO processor thread only.
#include <cstddef>
#include <cstdint>

#include "platform/texture/gpu_texture.h"

namespace platform::gfx {

inline constexpr uint64_t kDedupBudgetBytes = 134'217'728;
inline constexpr size_t kKeyMemoLimit = 16'384;

struct Hash128 {
    uint64_t low = 0, high = 0;
    bool operator==(const Hash128&) const = default;
};

// What the deduplication cache compares, field by field.
struct TextureContentKey {
    Hash128 content_hash;
    uint32_t width = 0, height = 0, format = 0, mip_levels = 0;
    Hash128 palette_hash;
    uint32_t tlut_format = 0;
    uint16_t tlut_entry_count = 0;
    bool operator==(const TextureContentKey&) const = default;
    template <typename H>
    friend H AbslHashValue(H h, const TextureContentKey& k) {
        return H::combine(std::move(h), k.content_hash.low, k.content_hash.high, k.width, k.height, k.format,
                          k.mip_levels, k.palette_hash.low, k.palette_hash.high, k.tlut_format, k.tlut_entry_count);
    }
};

struct ReplacementPart {
    uint64_t texture_hash = 0;
    uint64_t palette_hash = 0;
    uint32_t width = 0, height = 0, format = 0;
    uint8_t colour_index = 0;
    uint8_t valid = 0;
};

struct TextureKey {
    TextureContentKey content;
    ReplacementPart replacement;
};

// The texture's bytes and shape; `data` holds `length` readable bytes.
struct TextureSource {
    const uint8_t* data = nullptr;
    uint64_t length = 0;
    uint32_t width = 0, height = 0, format = 0, mip_levels = 1;
};

// A palette: `entry_count` big-endian 16-bit entries, of which `length` bytes are readable.
struct PaletteSource {
    const uint8_t* data = nullptr;
    uint64_t length = 0;
    uint16_t entry_count = 0;
    uint32_t format = 0;
};

// Only the bytes that are really there are hashed or scanned: a short source
// hashes what it has (its length is part of what the hash saw).
TextureKey compute_texture_key(const TextureSource& texture, const PaletteSource* palette, bool want_replacement);

TextureHandle find_deduplicated(const TextureContentKey& key);
void offer_deduplicated(const TextureContentKey& key, const TextureHandle& texture);

// Empties the memo and the cache and puts the budget back to 128 MiB.
void reset_texture_keys();
// For tests and diagnostics.
void set_dedup_budget(uint64_t bytes);
uint64_t dedup_total_bytes();
size_t dedup_entry_count();
size_t key_memo_size();

}  // namespace platform::gfx
