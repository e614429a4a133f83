// Texture keys, the key memo and the deduplication cache.
//
// Threads: the FIFO processor thread only.
#include "platform/gfx/texture_keys.h"

#include <absl/container/flat_hash_map.h>
#include <xxhash.h>

#include <algorithm>
#include <list>

#include "platform/base/byte_order.h"
#include "platform/gx/texture_map_values.h"
#include "platform/texture/texture_convert.h"

namespace platform::gfx {

namespace {

// Builds the keys that identify a texture by its bytes and keeps finished textures under those
// keys within a byte budget. compute_texture_key hashes texture and palette data into a content
// key and, on request, a replacement part whose palette-independent half is memoised. A caller can
// pass the content key to find_deduplicated, and to offer_deduplicated once it has a texture to
// share. Both move the entry they touch to the front of a recency list, and eviction takes from
// its back. All of this works on one KeyState without locking.
struct MemoEntry {
    ReplacementPart replacement;
    uint32_t lowest = 0xFFFFFFFF;
    uint32_t highest = 0;
};

// The same bytes read as another size or format are another image with another
// replacement part, so the shape is part of the memo's key.
struct MemoKey {
    Hash128 content_hash;
    uint32_t width = 0, height = 0, format = 0;
    bool operator==(const MemoKey&) const = default;
    template <typename H>
    friend H AbslHashValue(H h, const MemoKey& k) {
        return H::combine(std::move(h), k.content_hash.low, k.content_hash.high, k.width, k.height, k.format);
    }
};

struct DedupEntry {
    TextureHandle texture;
    uint64_t size = 0;
    // Points at this key's node in the recency list. List iterators survive splices and the
    // removal of other nodes, so it stays valid until the node itself is popped.
    std::list<TextureContentKey>::iterator position;
};

// The deduplication map and the recency list hold the same keys, one node per entry, and the total
// is the sum of the entries' sizes. Change all three together.
struct KeyState {
    absl::flat_hash_map<MemoKey, MemoEntry> memo;
    absl::flat_hash_map<TextureContentKey, DedupEntry> dedup;
    std::list<TextureContentKey> recency;  // most recently used first
    uint64_t total = 0;
    uint64_t budget = kDedupBudgetBytes;
};

KeyState& state() {
    static KeyState s;
    return s;
}

Hash128 hash128(const uint8_t* data, uint64_t length) {
    const XXH128_hash_t h = XXH3_128bits(data, length);
    return Hash128{h.low64, h.high64};
}

bool is_colour_index(uint32_t format) {
    return format == platform::texture::kTfC4 || format == platform::texture::kTfC8 ||
           format == platform::texture::kTfC14X2;
}

// Lowest and highest index of the base level's stored bytes (padding
// texels included, as they are stored).
void scan_index_range(uint32_t format, const uint8_t* data, uint64_t length, uint32_t* lowest, uint32_t* highest) {
    uint32_t lo = 0xFFFFFFFF, hi = 0;
    const auto note = [&](uint32_t index) {
        lo = std::min(lo, index);
        hi = std::max(hi, index);
    };
    if (format == platform::texture::kTfC4) {
        for (uint64_t i = 0; i < length; ++i) {
            // Each byte holds two indices, high nibble first: 0x3A notes 3 and 10.
            note(data[i] >> 4);
            note(data[i] & 0xF);
        }
    } else if (format == platform::texture::kTfC8) {
        for (uint64_t i = 0; i < length; ++i) note(data[i]);
    } else if (format == platform::texture::kTfC14X2) {
        // The mask keeps the low 14 bits, so a stored 0xC005 counts as index 5. An odd last byte
        // is ignored.
        for (uint64_t i = 0; i + 1 < length; i += 2) note(platform::load_be16(data + i) & 0x3FFF);
    }
    if (lo == 0xFFFFFFFF) hi = 0;
    *lowest = lo;
    *highest = hi;
}

void evict_over_budget(KeyState& s) {
    while (s.total > s.budget && !s.recency.empty()) {
        auto it = s.dedup.find(s.recency.back());
        if (it != s.dedup.end()) {
            // The size is read from the entry, so it must be subtracted before the erase.
            s.total -= it->second.size;
            s.dedup.erase(it);
        }
        s.recency.pop_back();
    }
}

}  // namespace

TextureKey compute_texture_key(const TextureSource& texture, const PaletteSource* palette, bool want_replacement) {
    KeyState& s = state();
    TextureKey key;
    // Bytes beyond what the format, size and mip levels call for do not affect the key, and a
    // shorter buffer is hashed only as far as it goes.
    const uint64_t all_levels = std::min(
        texture.length, platform::gx::texture_data_size(texture.format, texture.width, texture.height,
                                                         texture.mip_levels));
    key.content.content_hash = hash128(texture.data, texture.data ? all_levels : 0);
    key.content.width = texture.width;
    key.content.height = texture.height;
    key.content.format = texture.format;
    key.content.mip_levels = texture.mip_levels;

    uint32_t lowest = 0xFFFFFFFF, highest = 0;
    if (want_replacement) {
        const MemoKey memo_key{key.content.content_hash, texture.width, texture.height, texture.format};
        auto found = s.memo.find(memo_key);
        // A hit saves the base level hash and the index scan; the content hash above is computed
        // on every call because it is part of the memo's key.
        if (found != s.memo.end()) {
            key.replacement = found->second.replacement;
            lowest = found->second.lowest;
            highest = found->second.highest;
        } else {
            const uint64_t base = std::min(
                texture.length, platform::gx::texture_data_size(texture.format, texture.width, texture.height, 1));
            const uint64_t base_length = texture.data ? base : 0;
            key.replacement.texture_hash = XXH64(texture.data, base_length, 0);
            key.replacement.width = texture.width;
            key.replacement.height = texture.height;
            key.replacement.format = texture.format;
            key.replacement.colour_index = is_colour_index(texture.format) ? 1 : 0;
            scan_index_range(texture.format, texture.data, base_length, &lowest, &highest);
            // Entries can be recomputed from the texture, so emptying the whole memo at its limit
            // costs time but changes no key.
            if (s.memo.size() >= kKeyMemoLimit) s.memo.clear();
            s.memo.emplace(memo_key, MemoEntry{key.replacement, lowest, highest});
        }
        // Set after the memo is filled, as the palette may differ between calls with the same
        // texture bytes. Zero remains when no palette range gets hashed below.
        key.replacement.palette_hash = 0;
        key.replacement.valid = 1;
    }

    if (palette != nullptr) {
        const uint64_t palette_bytes = std::min<uint64_t>(uint64_t{palette->entry_count} * 2, palette->length);
        key.content.palette_hash = hash128(palette->data, palette->data ? palette_bytes : 0);
        key.content.tlut_format = palette->format;
        key.content.tlut_entry_count = palette->entry_count;
        // Only the palette entries between the lowest and highest index count here, whereas the
        // content key covers the whole palette. Indices 3 to 10 hash 16 bytes from offset 6, which
        // needs at least 22 palette bytes; with fewer the hash stays 0. A lowest of 0xFFFFFFFF
        // means no index was scanned.
        if (want_replacement && lowest != 0xFFFFFFFF) {
            const uint64_t length = (uint64_t{highest} - lowest + 1) * 2;
            if (palette_bytes >= uint64_t{lowest} * 2 + length && palette->data != nullptr) {
                key.replacement.palette_hash = XXH64(palette->data + uint64_t{lowest} * 2, length, 0);
            }
        }
    }
    return key;
}

TextureHandle find_deduplicated(const TextureContentKey& key) {
    KeyState& s = state();
    auto it = s.dedup.find(key);
    if (it == s.dedup.end()) return nullptr;
    s.recency.splice(s.recency.begin(), s.recency, it->second.position);
    return it->second.texture;
}

void offer_deduplicated(const TextureContentKey& key, const TextureHandle& texture) {
    KeyState& s = state();
    const uint64_t size = texture_byte_size(texture);
    // A texture larger than the whole budget would push out every other entry and then itself.
    if (!texture || size == 0 || size > s.budget) return;
    // The node goes in first because the map entry stores its iterator. If the key is already
    // present, the node is taken out again, the earlier texture is kept and its entry becomes the
    // most recent.
    s.recency.push_front(key);
    auto [it, inserted] = s.dedup.try_emplace(key, DedupEntry{texture, size, s.recency.begin()});
    if (!inserted) {
        s.recency.pop_front();
        s.recency.splice(s.recency.begin(), s.recency, it->second.position);
        return;
    }
    s.total += size;
    // The new entry is at the front and fits the budget alone, so older ones go first and it
    // survives.
    evict_over_budget(s);
}

void reset_texture_keys() {
    KeyState& s = state();
    s.memo.clear();
    s.dedup.clear();
    s.recency.clear();
    s.total = 0;
    s.budget = kDedupBudgetBytes;
}

void set_dedup_budget(uint64_t bytes) {
    KeyState& s = state();
    s.budget = bytes;
    // A lowered budget takes effect at once; a budget of 0 empties the cache.
    evict_over_budget(s);
}

uint64_t dedup_total_bytes() { return state().total; }
size_t dedup_entry_count() { return state().dedup.size(); }
size_t key_memo_size() { return state().memo.size(); }

}  // namespace platform::gfx
