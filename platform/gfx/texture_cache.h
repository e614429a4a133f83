#pragma once
// The GX texture cache: turns the texture maps and palettes of the decoded GX
// state into GPU textures when a draw needs them and keeps them from draw to
// draw and frame to frame. It answers, in order: the texture the map resolved
// to before while nothing was invalidated; the texture remembered for the
// object's id and version; the latest EFB copy to the texture's address; a
// replacement; an identical texture made before (deduplication); a new
// conversion and upload. Colour-index textures take a static palette texture
// (indices and palette applied on the CPU) or, over an EFB copy, a dynamic
// palette texture that a GPU pass fills. A generation number tells draw
// submission when anything that may change a resolved texture has happened.
//
// The EFB copy path keeps the latest copy made to each address with its copy
// count (its version); the cache asks it for the copy at a texture's address.
//
// Threads: the FIFO processor thread, and the main thread at the end of a
// frame while the FIFO processor is idle. The two epoch counters may be bumped
// from any thread. Nothing here locks.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstdint>

#include "platform/gfx/efb_copies.h"
#include "platform/gfx/frame_packet.h"
#include "platform/gfx/texture_keys.h"
#include "platform/gx/decoded_state.h"
#include "platform/texture/gpu_texture.h"
#include "platform/texture/texture_replacement.h"

namespace platform::gfx {

inline constexpr uint64_t kTextureUnusedFrames = 601;
inline constexpr uint64_t kLowestTextureAddress = 0x10000;
inline constexpr uint32_t kGxRgba8 = 6;
inline constexpr uint32_t kGxRgba8Pc = 70;

struct TextureEntry {
    TextureHandle texture;
    uint32_t version = 0;
    uint32_t tlut_id = 0;
    uint32_t tlut_version = 0;
    uint64_t replacement_key = 0;
    uint64_t last_used = 0;
};

// A palette applied to an EFB copy, by the copy's identity and the size and
// format the texture object declares.
struct PaletteTextureKey {
    const void* source = nullptr;
    uint32_t width = 0, height = 0, format = 0;
    bool operator==(const PaletteTextureKey&) const = default;
    template <typename H>
    friend H AbslHashValue(H h, const PaletteTextureKey& k) {
        return H::combine(std::move(h), k.source, k.width, k.height, k.format);
    }
};

struct DynamicPaletteEntry {
    TextureHandle texture;
    uint32_t source_version = 0;  // the copy count it was converted from
    uint32_t tlut_version = 0;
    uint64_t last_used = 0;
    bool converted = false;  // a conversion into it has been recorded
};

struct PaletteEntry {
    TextureHandle texture;  // "Loaded TLUT"
    uint32_t version = 0;
    absl::flat_hash_map<PaletteTextureKey, DynamicPaletteEntry> dynamic_textures;
    absl::flat_hash_set<uint32_t> dependents;  // texture ids converted with this palette
    uint64_t last_used = 0;
};

// Generation and epochs.
void bump_texture_epoch();
uint64_t texture_generation();
void update_texture_generation();

// Commands of the GX stream and the replacement service.
void release_texture_object(uint32_t id);
void release_tlut_object(uint32_t id);
void invalidate_copy_address(uint64_t address);
void invalidate_replacement(uint64_t replacement_key);

// Frame end: replacements installed, frame counted, unused entries evicted.
void texture_cache_end_frame();
// Empties the EFB copy maps and every palette's dynamic textures (surface resized, renderer stop).
void clear_copy_textures();
// Empties every map, the key memo and the deduplication cache.
void reset_texture_caches();

// The lookups of the resolve, callable on their own.
TextureHandle get_static_texture(const platform::gx::TextureMapRecord& map);
TextureHandle get_static_palette_texture(const platform::gx::TextureMapRecord& map, const platform::gx::TlutRecord& tlut);
TextureHandle get_dynamic_palette_texture(const platform::gx::TextureMapRecord& map, const platform::gx::CopyTexture& copy,
                                       const platform::gx::TlutRecord& tlut);
// The palette's texture; a new TLUT version drops what the old one made.
TextureHandle load_tlut_texture(const platform::gx::TlutRecord& tlut);
PaletteTextureKey make_palette_texture_key(const platform::gx::TextureMapRecord& map, const void* source);

const TextureEntry* find_texture_entry(uint32_t id);
PaletteEntry* find_palette_entry(uint32_t tlut_id);
size_t texture_entry_count();
size_t palette_entry_count();
bool replacement_index_has(uint64_t replacement_key, uint32_t id);
uint64_t texture_cache_frame();
// Tests and diagnostics: counts of the lookups that converted new data.
uint64_t texture_conversion_count();
// What the last frame end's replacement uploads did: loads still pending, textures and bytes uploaded.
platform::texture::ReplacementFrameStats texture_cache_replacement_stats();
void set_texture_generation(uint64_t generation);

// How textures are made and palette passes recorded; tests install fakes.
struct TextureCacheHooks {
    TextureHandle (*new_static)(uint32_t width, uint32_t height, uint32_t mip_count, uint32_t gx_format, ByteSpan data,
                             bool is_palette, const char* label) = nullptr;
    TextureHandle (*new_render)(uint32_t width, uint32_t height, uint32_t gx_format, const char* label) = nullptr;
    bool (*append_palette_conversion)(const PaletteConversion& conversion) = nullptr;
};
TextureCacheHooks& texture_cache_hooks();
void reset_texture_cache_hooks();
// Gives the replacement service what it needs of the GPU textures and of this cache.
void install_replacement_texture_services();

}  // namespace platform::gfx

namespace platform::gx {

// The texture a map resolved to, with the map as it was then (its format the
// bound texture's own) and the generation of the resolve.
struct BoundTexture {
    platform::gfx::TextureHandle texture;
    TextureMapRecord record;
    uint64_t generation = 0;
};

// The eight bound textures.
BoundTexture* bound_textures();
// Fills the bound textures of every map in `used`.
void resolve_textures(uint8_t used);
// Drops the bound textures' references and resets the texture maps and TLUT records.
void reset_bound_textures();

}  // namespace platform::gx

namespace platform::texture {

// The set of registered replacements changed: every resolved texture is looked up again.
void bump_replacement_epoch();

}  // namespace platform::texture
