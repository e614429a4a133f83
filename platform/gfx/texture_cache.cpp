// The GX texture cache: texture entries by object id, palette entries by TLUT
// id, the EFB copy maps, the generation, and the resolve of a draw's maps.
//
// Threads: see texture_cache.h.
#include "platform/gfx/texture_cache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <vector>

#include "platform/gfx/recorder.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gx/texture_map_values.h"
#include "platform/texture/palette.h"
#include "platform/texture/texture_replacement.h"

namespace platform::gfx {

namespace {

using platform::gx::TextureMapRecord;
using platform::gx::TlutRecord;

// The ids whose entries were last used in each of the last kTextureUnusedFrames
// frames, by frame number modulo that count. The game sets up a new texture
// object for nearly every draw, so entries pile up by the hundred thousand; with
// this the end of a frame looks only at the ids used exactly that many frames
// ago instead of walking every entry.
class UseRing {
public:
    // With N for kTextureUnusedFrames, frame N + 5 lands on the list of frame 5. That list must
    // therefore be emptied before ids of the new frame are filed, which evict_unused_textures
    // does.
    std::vector<uint32_t>& at(uint64_t frame) { return frames_[frame % kTextureUnusedFrames]; }
    void clear() {
        for (std::vector<uint32_t>& ids : frames_) ids.clear();
    }

private:
    std::array<std::vector<uint32_t>, kTextureUnusedFrames> frames_;
};

// The links run both ways: an entry in textures names its palette and replacement key, while
// PaletteEntry::dependents and replacement_index list the texture ids. Code that erases a texture
// must also drop these back links, usually through forget_texture_links. The struct has no lock;
// just the two epoch counters outside it are atomic.
struct CacheState {
    absl::flat_hash_map<uint32_t, TextureEntry> textures;
    absl::flat_hash_map<uint32_t, PaletteEntry> palettes;
    // Replacement key to the ids of the textures resolved under it, so invalidate_replacement need
    // not search all entries.
    absl::flat_hash_map<uint64_t, absl::flat_hash_set<uint32_t>> replacement_index;
    UseRing texture_uses;
    UseRing palette_uses;  // a conversion is always used together with its palette entry
    uint64_t frame = 0;
    // Starts at 1 because 0 marks a bound map that has been reset and must be resolved anew.
    uint64_t generation = 1;
    uint64_t conversions = 0;
    platform::texture::ReplacementFrameStats replacements;  // of the last frame end
};

CacheState& cache() {
    static CacheState s;
    return s;
}

// Bumps collect here until update_texture_generation folds them into the generation. The
// replacement epoch additionally makes it forget the resolved textures.
std::atomic<uint64_t> g_texture_epoch{0};
std::atomic<uint64_t> g_replacement_epoch{0};

bool default_append(const PaletteConversion& conversion) { return append_palette_conversion(conversion); }

// The three calls that create textures or record conversions for the cache go through this table,
// so replacing a function changes the cache without touching its lookups.
TextureCacheHooks& hooks() {
    static TextureCacheHooks h{new_static_texture_2d, new_render_texture, default_append};
    return h;
}

const uint8_t* memory_at(uint64_t address) {
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}

// The first test guards the unsigned subtraction: with frame 3 and last use 5 it would wrap to a
// huge age. An entry last used in frame 10 is too old from frame 10 + kTextureUnusedFrames on, not
// one earlier.
bool too_old(uint64_t frame, uint64_t last_used) { return frame > last_used && frame - last_used >= kTextureUnusedFrames; }

// Sets an entry's last use to this frame and files its id under the frame, once a frame.
void use_texture_entry(TextureEntry& entry, uint32_t id, bool is_new = false) {
    CacheState& c = cache();
    // A new entry must be filed whatever its initial last_used is. If that happened to equal the
    // current frame, such as 0 in frame 0, the id would be in no list and eviction would not find
    // it.
    if (!is_new && entry.last_used == c.frame) return;
    entry.last_used = c.frame;
    c.texture_uses.at(c.frame).push_back(id);
}

void use_palette_entry(PaletteEntry& palette, uint32_t tlut_id, bool is_new = false) {
    CacheState& c = cache();
    if (!is_new && palette.last_used == c.frame) return;
    palette.last_used = c.frame;
    c.palette_uses.at(c.frame).push_back(tlut_id);
}

// Finds or creates the entry and marks it used in one step. The reference points into a
// flat_hash_map, so inserting another palette may invalidate it.
PaletteEntry& used_palette_entry(uint32_t tlut_id) {
    auto [it, inserted] = cache().palettes.try_emplace(tlut_id);
    use_palette_entry(it->second, tlut_id, inserted);
    return it->second;
}

// The map's shape with its mip levels cut to what its size can hold, so the
// data read never runs past the stored chain.
struct MapShape {
    uint32_t width, height, format, levels;
    uint64_t bytes;
};

MapShape shape_of(const TextureMapRecord& r) {
    MapShape s;
    s.width = platform::gx::map_width(r);
    s.height = platform::gx::map_height(r);
    s.format = platform::gx::map_format(r);
    // A 64 by 16 map can hold 7 levels (64, 32, 16, 8, 4, 2, 1), and bit_width(64) is 7; a record
    // asking for 10 is cut to 7. The 1 in the maximum gives a map of size zero one level.
    const uint32_t full_chain = static_cast<uint32_t>(std::bit_width(std::max({s.width, s.height, 1u})));
    s.levels = std::min(platform::gx::map_mip_levels(r), full_chain);
    s.bytes = platform::gx::texture_data_size(s.format, s.width, s.height, s.levels);
    return s;
}

// The source is a view of the memory at the record's address, not a copy, so that memory must stay
// readable while the source is used. Address 0 gives length 0.
TextureSource source_of(const TextureMapRecord& r, const MapShape& s) {
    TextureSource source;
    source.data = memory_at(r.address);
    source.length = r.address != 0 ? s.bytes : 0;
    source.width = s.width;
    source.height = s.height;
    source.format = s.format;
    source.mip_levels = s.levels;
    return source;
}

PaletteSource palette_of(const TlutRecord& t) {
    PaletteSource p;
    p.data = memory_at(t.address);
    // Palette entries take two bytes each, so 256 entries make 512 bytes.
    p.length = t.address != 0 ? uint64_t{t.entry_count} * 2 : 0;
    p.entry_count = t.entry_count;
    p.format = t.format;
    return p;
}

// Takes the back links of one texture out of its palette and the replacement index. Passing 0 for
// the palette or the key skips that side, which callers do when they have already removed it or
// must not have it erased under them.
void forget_texture_links(uint32_t id, uint32_t tlut_id, uint64_t key) {
    if (id == 0) return;
    CacheState& c = cache();
    if (tlut_id != 0) {
        auto p = c.palettes.find(tlut_id);
        if (p != c.palettes.end()) {
            p->second.dependents.erase(id);
            // A palette entry may exist just to list dependents, without a texture or conversions;
            // it goes with its last dependent.
            if (!p->second.texture && p->second.dynamic_textures.empty() && p->second.dependents.empty()) {
                c.palettes.erase(p);
            }
        }
    }
    if (key != 0) {
        auto r = c.replacement_index.find(key);
        if (r != c.replacement_index.end()) {
            r->second.erase(id);
            // Empty sets are dropped so that the index does not grow with keys no texture uses any
            // more.
            if (r->second.empty()) c.replacement_index.erase(r);
        }
    }
}

// Records the outcome of a resolve under the object's id; id 0 is not cached, so such a map is
// looked up again each time it is resolved.
void remember_texture(const TextureMapRecord& r, const TextureHandle& texture, uint32_t tlut_id, uint32_t tlut_version,
                      uint64_t key) {
    if (r.id == 0) return;
    CacheState& c = cache();
    auto [slot, inserted] = c.textures.try_emplace(r.id);
    TextureEntry& entry = slot->second;
    // The old links are removed while the entry still holds the old palette id and key; once the
    // fields are overwritten there is no way back to them.
    if (entry.tlut_id != tlut_id || entry.replacement_key != key) {
        forget_texture_links(r.id, entry.tlut_id, entry.replacement_key);
    }
    entry.texture = texture;
    entry.version = r.version;
    entry.tlut_id = tlut_id;
    entry.tlut_version = tlut_version;
    entry.replacement_key = key;
    use_texture_entry(entry, r.id, inserted);
    // Marking the palette used here as well keeps its last use no earlier than that of its new
    // dependent, as eviction expects.
    if (tlut_id != 0) used_palette_entry(tlut_id).dependents.insert(r.id);
    if (key != 0) c.replacement_index[key].insert(r.id);
}

// Palette textures and conversions stay, since they are made without a replacement lookup. Ids
// left behind in the use lists do no harm: eviction skips those it cannot find.
void forget_resolved_textures() {
    CacheState& c = cache();
    c.textures.clear();
    c.replacement_index.clear();
    for (auto& [id, palette] : c.palettes) palette.dependents.clear();
}

// The replacement lookups shared by direct and palette textures: by address,
// then (when the service wants keys) by content key.
struct Lookup {
    TextureHandle texture;
    uint64_t replacement_key = 0;
    TextureKey key;
    bool have_key = false;
};

// Gives the texture, the replacement key and, unless the address lookup matched, the content key
// for deduplication. A registration can be found without a texture; its key is still returned, so
// the entry made from the game's own data can be dropped by invalidate_replacement.
Lookup look_up_replacement(const TextureMapRecord& r, const TextureSource& source, const PaletteSource* palette) {
    Lookup out;
    const platform::texture::ReplacementLookup by_address = platform::texture::find_replacement_by_address(r);
    if (by_address.found) {
        out.replacement_key = by_address.registration_id;
        out.texture = by_address.texture;
        return out;
    }
    const bool want = platform::texture::replacements_active();
    // The last argument asks for the replacement hashes, wanted just while replacements are
    // active; without them the lookup by key is skipped.
    out.key = compute_texture_key(source, palette, want);
    out.have_key = true;
    if (out.key.replacement.valid) {
        const ReplacementPart& part = out.key.replacement;
        const platform::texture::TextureKey key{part.texture_hash, part.palette_hash, part.width,
                                                part.height,       part.format,       part.colour_index != 0};
        const platform::texture::ReplacementLookup by_key = platform::texture::find_replacement_by_key(r, key);
        if (by_key.found) {
            out.replacement_key = by_key.registration_id;
            out.texture = by_key.texture;
        }
    }
    return out;
}

// Runs when resolve_textures keeps a bound map as it is. Without it, a texture bound unchanged for
// kTextureUnusedFrames frames would be evicted although it is in use.
void touch_texture(const TextureMapRecord& r) {
    CacheState& c = cache();
    if (r.id != 0) {
        auto t = c.textures.find(r.id);
        if (t != c.textures.end()) {
            use_texture_entry(t->second, r.id);
            if (t->second.tlut_id != 0) {
                auto p = c.palettes.find(t->second.tlut_id);
                if (p != c.palettes.end()) use_palette_entry(p->second, t->second.tlut_id);
            }
        }
    }
    const uint32_t format = platform::gx::map_format(r);
    if (!platform::gx::is_colour_index_format(format) || r.tlut_name >= platform::gx::kTlutCount) return;
    // A colour index map over an EFB copy has its texture in the palette's conversions rather than
    // in textures, so that entry is refreshed separately. Everything here is a find, so a missing
    // entry is not created.
    const platform::gx::CopyTexture copy = platform::gx::copy_at_address(r.address);
    if (!copy.texture) return;
    const TlutRecord& t = platform::gx::decoded_state().tluts[r.tlut_name];
    auto p = c.palettes.find(t.id);
    if (p == c.palettes.end()) return;
    use_palette_entry(p->second, t.id);
    auto conversion = p->second.dynamic_textures.find(make_palette_texture_key(r, copy.texture.get()));
    if (conversion != p->second.dynamic_textures.end()) conversion->second.last_used = c.frame;
}

// Only the ids used exactly kTextureUnusedFrames frames ago can have aged out now;
// an id used again since then is filed under a later frame as well. A palette
// entry is used whenever one of its dependents or conversions is, so it never
// ages out before them.
void evict_unused_textures() {
    CacheState& c = cache();
    const uint64_t now = c.frame;
    std::vector<uint32_t>& due = c.texture_uses.at(now);
    for (uint32_t id : due) {
        // An id may have been released, or used again in a later frame; in the second case a later
        // list holds it too and decides then.
        auto it = c.textures.find(id);
        if (it == c.textures.end() || !too_old(now, it->second.last_used)) continue;
        // Both values are copied because the erase invalidates the iterator.
        const uint32_t tlut_id = it->second.tlut_id;
        const uint64_t key = it->second.replacement_key;
        c.textures.erase(it);
        forget_texture_links(id, tlut_id, key);
    }
    due.clear();
    // Palettes follow the textures, so that dependents evicted above are already gone when the
    // palette is tested for being empty.
    std::vector<uint32_t>& palettes_due = c.palette_uses.at(now);
    for (uint32_t tlut_id : palettes_due) {
        auto p = c.palettes.find(tlut_id);
        if (p == c.palettes.end()) continue;
        PaletteEntry& palette = p->second;
        absl::erase_if(palette.dynamic_textures,
                       [now](const auto& item) { return too_old(now, item.second.last_used); });
        if (too_old(now, palette.last_used) && palette.dependents.empty() && palette.dynamic_textures.empty()) {
            c.palettes.erase(p);
        }
    }
    palettes_due.clear();
}

}  // namespace

// Relaxed order is enough, as the counter publishes no other data; it just says that something
// changed.
void bump_texture_epoch() { g_texture_epoch.fetch_add(1, std::memory_order_relaxed); }

// Moves the generation on by the number of bumps since the last call: from 5, with two texture
// bumps and one replacement bump, to 8. A bump that arrives after the exchange stays for the next
// call.
void update_texture_generation() {
    CacheState& c = cache();
    // A plain load first: most checks find nothing to fold, and an exchange costs more.
    const uint64_t r = g_replacement_epoch.load(std::memory_order_relaxed) != 0 ? g_replacement_epoch.exchange(0) : 0;
    const uint64_t t = g_texture_epoch.load(std::memory_order_relaxed) != 0 ? g_texture_epoch.exchange(0) : 0;
    if (r != 0) forget_resolved_textures();
    c.generation += t + r;
    // After a wrap, 0 is skipped, since a reset map carries generation 0 and would otherwise look
    // current.
    if (c.generation == 0) c.generation = 1;
}

uint64_t texture_generation() {
    update_texture_generation();
    return cache().generation;
}

// Bumps still pending are added on top the next time the generation is read through
// texture_generation.
void set_texture_generation(uint64_t generation) { cache().generation = generation; }

// The cache entry goes, but a map that still names the object may go on drawing. Its flag keeps
// later resolves from remembering the texture again under a released id. The generation does not
// move, so g_bound keeps its handle until the map is resolved anew.
void release_texture_object(uint32_t id) {
    CacheState& c = cache();
    auto it = c.textures.find(id);
    if (it != c.textures.end()) {
        const uint32_t tlut_id = it->second.tlut_id;
        const uint64_t key = it->second.replacement_key;
        c.textures.erase(it);
        forget_texture_links(id, tlut_id, key);
    }
    for (TextureMapRecord& map : platform::gx::decoded_state().maps) {
        if (map.id == id) map.flags |= platform::gx::kMapReleased;
    }
}

void release_tlut_object(uint32_t id) {
    CacheState& c = cache();
    auto p = c.palettes.find(id);
    if (p != c.palettes.end()) {
        // The ids are copied out because erasing the palette destroys the set. Its textures are
        // erased next, and 0 is passed as their palette since that side is already gone.
        const std::vector<uint32_t> dependents(p->second.dependents.begin(), p->second.dependents.end());
        c.palettes.erase(p);
        for (uint32_t texture_id : dependents) {
            auto t = c.textures.find(texture_id);
            if (t == c.textures.end()) continue;
            const uint64_t key = t->second.replacement_key;
            c.textures.erase(t);
            forget_texture_links(texture_id, 0, key);
        }
    }
    for (TlutRecord& tlut : platform::gx::decoded_state().tluts) {
        if (tlut.id == id) tlut.flags |= platform::gx::kMapReleased;
    }
    // Maps already bound with this palette still have a matching id and version; a new generation
    // is what makes them resolve again.
    bump_texture_epoch();
}

void invalidate_copy_address(uint64_t address) {
    CacheState& c = cache();
    // The returned pointers serve for comparison alone and are not dereferenced here. Conversions
    // are keyed by the bare source pointer, so one left behind could match a different texture
    // later allocated at the same place.
    const std::vector<const void*> list = platform::gx::forget_copy_address(address);
    const absl::flat_hash_set<const void*> removed(list.begin(), list.end());
    if (!removed.empty()) {
        for (auto& [id, palette] : c.palettes) {
            absl::erase_if(palette.dynamic_textures,
                           [&removed](const auto& item) { return removed.contains(item.first.source); });
        }
    }
    bump_texture_epoch();
}

void invalidate_replacement(uint64_t replacement_key) {
    CacheState& c = cache();
    auto r = c.replacement_index.find(replacement_key);
    if (r == c.replacement_index.end()) return;
    // The set is moved out and its slot erased before the loop, and key 0 is passed below, so
    // forget_texture_links does not change the index being worked through. The generation is not
    // bumped here; that is a separate service.
    const absl::flat_hash_set<uint32_t> ids = std::move(r->second);
    c.replacement_index.erase(r);
    for (uint32_t id : ids) {
        auto t = c.textures.find(id);
        if (t == c.textures.end()) continue;
        const uint32_t tlut_id = t->second.tlut_id;
        c.textures.erase(t);
        forget_texture_links(id, tlut_id, 0);
    }
}

// Replacement results come first, so that epoch bumps they cause are folded in the same call. The
// frame number must advance before eviction, which then empties the list of ids filed
// kTextureUnusedFrames frames ago for reuse by the new frame.
void texture_cache_end_frame() {
    cache().replacements = platform::texture::process_replacement_results();
    ++cache().frame;
    update_texture_generation();
    evict_unused_textures();
}

void clear_copy_textures() {
    CacheState& c = cache();
    platform::gx::clear_copy_maps();
    for (auto& [id, palette] : c.palettes) palette.dynamic_textures.clear();
    bump_texture_epoch();
}

// Clears contents and counters but leaves the hooks. As the generation returns to 1, bound maps
// must be reset as well; shutdown_texture_bindings does that first.
void reset_texture_caches() {
    CacheState& c = cache();
    c.textures.clear();
    c.palettes.clear();
    c.replacement_index.clear();
    c.texture_uses.clear();
    c.palette_uses.clear();
    reset_texture_keys();
    c.frame = 0;
    c.generation = 1;
    c.conversions = 0;
    c.replacements = {};
    g_texture_epoch.store(0);
    g_replacement_epoch.store(0);
}

// Tries in turn the entry of the object id, a replacement, a texture already made from equal
// content, and last a new upload from memory.
TextureHandle get_static_texture(const TextureMapRecord& r) {
    CacheState& c = cache();
    if (r.id != 0) {
        auto it = c.textures.find(r.id);
        if (it != c.textures.end() && it->second.texture && it->second.version == r.version &&
            it->second.tlut_id == 0) {
            use_texture_entry(it->second, r.id);
            return it->second.texture;
        }
    }
    const MapShape shape = shape_of(r);
    const TextureSource source = source_of(r, shape);
    Lookup found = look_up_replacement(r, source, nullptr);
    TextureHandle texture = found.texture;
    if (!texture) {
        // When a replacement was found by address but has no texture, the lookup returned before
        // computing the key, so it is computed now.
        if (!found.have_key) found.key = compute_texture_key(source, nullptr, false);
        // Objects with different ids but equal content share one texture, so setting up the same
        // picture again costs a hash rather than an upload.
        texture = find_deduplicated(found.key.content);
        if (!texture) {
            texture = hooks().new_static(shape.width, shape.height, shape.levels, shape.format,
                                         ByteSpan{source.data, source.length}, false, "GX Static Texture");
            ++c.conversions;
            offer_deduplicated(found.key.content, texture);
        }
    }
    // The replacement key is stored even if the texture came from memory, so the entry can be
    // dropped when that registration changes.
    if ((r.flags & platform::gx::kMapReleased) == 0) remember_texture(r, texture, 0, 0, found.replacement_key);
    return texture;
}

// Works like get_static_texture, but the entry must also match the palette's id and version, and
// the content key covers the palette data. The colours are applied on the CPU before upload, so a
// changed palette needs a new texture.
TextureHandle get_static_palette_texture(const TextureMapRecord& r, const TlutRecord& t) {
    CacheState& c = cache();
    if (r.id != 0) {
        auto it = c.textures.find(r.id);
        if (it != c.textures.end() && it->second.texture && it->second.version == r.version &&
            it->second.tlut_id == t.id && it->second.tlut_version == t.version) {
            use_texture_entry(it->second, r.id);
            // The palette is refreshed along with its dependent; otherwise it could reach its age
            // limit while textures made from it are in use.
            if (PaletteEntry* palette = find_palette_entry(t.id)) use_palette_entry(*palette, t.id);
            return it->second.texture;
        }
    }
    const MapShape shape = shape_of(r);
    const TextureSource source = source_of(r, shape);
    const PaletteSource palette = palette_of(t);
    Lookup found = look_up_replacement(r, source, &palette);
    TextureHandle texture = found.texture;
    if (!texture) {
        if (!found.have_key) found.key = compute_texture_key(source, &palette, false);
        texture = find_deduplicated(found.key.content);
        if (!texture) {
            platform::texture::ConvertedTexture converted = platform::texture::convert_palette_texture(
                shape.format, shape.width, shape.height, shape.levels, ByteSpan{source.data, source.length},
                t.format, t.entry_count, ByteSpan{palette.data, palette.length});
            // A conversion without data gives null and leaves no entry under the object's id.
            if (converted.data.length == 0) return nullptr;
            // The uploaded data is the converted result, hence the fixed format instead of the
            // map's own.
            texture = hooks().new_static(shape.width, shape.height, shape.levels, kGxRgba8Pc,
                                         ByteSpan{converted.data.data, converted.data.length}, false,
                                         "GX Static Palette Texture");
            ++c.conversions;
            if (texture) texture->has_arbitrary_mips = converted.has_arbitrary_mips;
            offer_deduplicated(found.key.content, texture);
        }
    }
    // Either object having been released is enough to keep the result out of the cache, because
    // the entry would link to both ids.
    if ((r.flags & platform::gx::kMapReleased) == 0 && (t.flags & platform::gx::kMapReleased) == 0) {
        remember_texture(r, texture, t.id, t.version, found.replacement_key);
    }
    return texture;
}

// Returns the palette as a texture one texel high with one texel per entry, reusing it while the
// version matches. A new version first discards what was made with the old colours.
TextureHandle load_tlut_texture(const TlutRecord& t) {
    CacheState& c = cache();
    if (t.id != 0) {
        PaletteEntry& palette = used_palette_entry(t.id);
        if (palette.texture && palette.version == t.version) return palette.texture;
        palette.dynamic_textures.clear();
        // The set is copied and cleared before the loop, and forget_texture_links gets 0 as the
        // palette id; given the real id it could erase this entry while the reference to it is
        // held.
        const std::vector<uint32_t> dependents(palette.dependents.begin(), palette.dependents.end());
        palette.dependents.clear();
        for (uint32_t id : dependents) {
            auto it = c.textures.find(id);
            if (it == c.textures.end()) continue;
            const uint64_t key = it->second.replacement_key;
            c.textures.erase(it);
            forget_texture_links(id, 0, key);
        }
    }
    const ByteSpan data{memory_at(t.address), t.address != 0 ? uint64_t{t.entry_count} * 2 : 0};
    TextureHandle texture = hooks().new_static(t.entry_count, 1, 1, platform::texture::tlut_texture_format(t.format), data,
                                            true, "Loaded TLUT");
    if (t.id != 0) {
        // The entry is looked up again rather than held across the hook call. If the hook gave
        // null, the version is stored but the next call still retries, because the test above
        // wants a texture too.
        PaletteEntry& palette = used_palette_entry(t.id);
        palette.texture = texture;
        palette.version = t.version;
    }
    return texture;
}

// Maps that read one copy with the same size and format share a conversion within a palette entry.
PaletteTextureKey make_palette_texture_key(const TextureMapRecord& r, const void* source) {
    return PaletteTextureKey{source, platform::gx::map_width(r), platform::gx::map_height(r),
                             platform::gx::map_format(r)};
}

TextureHandle get_dynamic_palette_texture(const TextureMapRecord& r, const platform::gx::CopyTexture& copy,
                                          const TlutRecord& t) {
    CacheState& c = cache();
    if (!copy.texture) return nullptr;
    // This comes before the palette entry is taken below, since it may insert the entry and clears
    // the conversions when the palette version has changed.
    const TextureHandle palette_texture = load_tlut_texture(t);
    if (!palette_texture) return nullptr;
    const uint8_t variant = platform::gx::map_format(r) == 8 ? 2 : 1;
    const auto make_target = [&copy] {
        // The target has the size of the copy texture, which need not be that of the map.
        return hooks().new_render(copy.texture->size.width, copy.texture->size.height, kGxRgba8,
                                  "GX Dynamic Palette Texture");
    };
    if (t.id == 0) {
        // A palette without an id is never cached: convert into a texture of its own.
        // A target whose conversion was dropped holds nothing yet and is not handed out.
        TextureHandle target = make_target();
        if (!hooks().append_palette_conversion(PaletteConversion{variant, copy.texture, target, palette_texture}))
            return nullptr;
        return target;
    }
    PaletteEntry& palette = used_palette_entry(t.id);
    DynamicPaletteEntry& conversion = palette.dynamic_textures[make_palette_texture_key(r, copy.texture.get())];
    conversion.last_used = c.frame;
    if (!conversion.texture) conversion.texture = make_target();
    // Converts again after a new copy or a palette change, reusing the same target: with
    // source_version 3 and copy_count 4 the conversion is recorded once, and further draws return
    // the texture directly.
    if (conversion.source_version != copy.copy_count || conversion.tlut_version != t.version) {
        // A dropped conversion leaves the versions as they were, so the next use converts.
        if (!hooks().append_palette_conversion(
                PaletteConversion{variant, copy.texture, conversion.texture, palette_texture}))
            return conversion.converted ? conversion.texture : nullptr;
        conversion.source_version = copy.copy_count;
        conversion.tlut_version = t.version;
        conversion.converted = true;
    }
    return conversion.texture;
}

// The pointer leads into a flat_hash_map and is good until the next insertion or removal there;
// the same holds for find_palette_entry.
const TextureEntry* find_texture_entry(uint32_t id) {
    CacheState& c = cache();
    auto it = c.textures.find(id);
    return it == c.textures.end() ? nullptr : &it->second;
}

PaletteEntry* find_palette_entry(uint32_t tlut_id) {
    CacheState& c = cache();
    auto it = c.palettes.find(tlut_id);
    return it == c.palettes.end() ? nullptr : &it->second;
}

size_t texture_entry_count() { return cache().textures.size(); }
size_t palette_entry_count() { return cache().palettes.size(); }

bool replacement_index_has(uint64_t replacement_key, uint32_t id) {
    CacheState& c = cache();
    auto it = c.replacement_index.find(replacement_key);
    return it != c.replacement_index.end() && it->second.contains(id);
}

uint64_t texture_cache_frame() { return cache().frame; }
uint64_t texture_conversion_count() { return cache().conversions; }
platform::texture::ReplacementFrameStats texture_cache_replacement_stats() { return cache().replacements; }

// Returns the live table, so a change takes effect on the next call through it;
// reset_texture_cache_hooks restores the three defaults.
TextureCacheHooks& texture_cache_hooks() { return hooks(); }

// Hands the replacement code its way to create textures and to reach this cache. Both creation
// services mark their result as a replacement. shutdown_texture_bindings takes the table away
// again.
void install_replacement_texture_services() {
    platform::texture::ReplacementTextureServices services;
    services.create_image_texture = [](const platform::texture::ConvertedTexture& image, const std::string& label) {
        TextureHandle texture = new_image_texture(image, label.c_str());
        if (texture) texture->is_replacement = true;
        return texture;
    };
    services.create_gx_texture = [](uint32_t width, uint32_t height, uint32_t mip_count, uint32_t gx_format,
                                    ByteSpan data, const std::string& label) {
        TextureHandle texture = new_static_texture_2d(width, height, mip_count, gx_format, data, false, label.c_str());
        if (texture) texture->is_replacement = true;
        return texture;
    };
    services.texture_bytes = [](const TextureHandle& texture) { return texture_byte_size(texture); };
    services.invalidate_registration = invalidate_replacement;
    services.bump_texture_epoch = bump_texture_epoch;
    services.bump_replacement_epoch = platform::texture::bump_replacement_epoch;
    // The device features are read at each call rather than stored when the services are
    // installed.
    services.has_bc = [] { return platform::gpu::features().texture_compression_bc; };
    services.has_astc = [] { return platform::gpu::features().texture_compression_astc; };
    services.has_swizzle = [] { return platform::gpu::features().texture_component_swizzle; };
    platform::texture::set_replacement_texture_services(services);
}

void reset_texture_cache_hooks() { hooks() = TextureCacheHooks{new_static_texture_2d, new_render_texture, default_append}; }

}  // namespace platform::gfx

namespace platform::gx {

namespace {

BoundTexture g_bound[kTextureMapCount];

// The format a draw sees depends on the texture bound, not on the map's record: a replacement or
// converted texture may have another one. No texture counts as kGxRgba8, and a texture without a
// GX format as kGxRgba8Pc.
uint32_t bound_format(const platform::gfx::TextureHandle& texture) {
    if (!texture) return platform::gfx::kGxRgba8;
    return texture->gx_format == platform::gfx::kNoGxFormat ? platform::gfx::kGxRgba8Pc : texture->gx_format;
}

}  // namespace

BoundTexture* bound_textures() { return g_bound; }

// Brings g_bound up to date for the maps whose bits are set; 0b101 handles maps 0 and 2 and leaves
// the rest as they were. Must run before texture_bind_group reads the bound textures.
void resolve_textures(uint8_t used) {
    using namespace platform::gfx;
    update_texture_generation();
    const uint64_t generation = cache().generation;
    DecodedGXState& s = decoded_state();
    for (uint32_t i = 0; i < kTextureMapCount; ++i) {
        if ((used & (1u << i)) == 0) continue;
        const TextureMapRecord& r = s.maps[i];
        BoundTexture& b = g_bound[i];
        // A map is kept if nothing was bumped since and its object and version are the same. Id 0
        // cannot tell two objects apart, so such maps are resolved each time.
        if (b.generation == generation && r.id != 0 && r.id == b.record.id && r.version == b.record.version) {
            touch_texture(r);
            continue;
        }
        // An EFB copy at the address takes precedence over the memory there.
        const CopyTexture copy = copy_at_address(r.address);
        TextureHandle texture;
        if (!is_colour_index_format(map_format(r))) {
            if (copy.texture) {
                texture = copy.texture;
            } else if (r.address >= kLowestTextureAddress) {
                texture = get_static_texture(r);
            }
        } else if (r.tlut_name < kTlutCount && s.tluts[r.tlut_name].address != 0) {
            const TlutRecord& t = s.tluts[r.tlut_name];
            if (copy.texture) {
                texture = get_dynamic_palette_texture(r, copy, t);
            } else if (r.address >= kLowestTextureAddress) {
                texture = get_static_palette_texture(r, t);
            }
        }
        // Null is stored too; the bind group then shows the empty texture for that map.
        b.texture = std::move(texture);
        b.record = r;
        // This replaces the format in the bound copy alone, so the decoded record keeps the game's
        // own format for the next resolve.
        b.record.format = bound_format(b.texture);
        b.generation = generation;
    }
}

void reset_bound_textures() {
    for (BoundTexture& b : g_bound) {
        b.texture.reset();
        // The live generation is kept from being 0, so a reset map cannot pass the test in
        // resolve_textures.
        b.generation = 0;
    }
    DecodedGXState& s = decoded_state();
    for (TextureMapRecord& map : s.maps) map = TextureMapRecord{};
    for (TlutRecord& tlut : s.tluts) tlut = TlutRecord{};
}

}  // namespace platform::gx

namespace platform::texture {

// Stronger than bump_texture_epoch: the next generation update also forgets the resolved textures,
// so replacement lookups run again for objects that have not changed.
void bump_replacement_epoch() { platform::gfx::g_replacement_epoch.fetch_add(1, std::memory_order_relaxed); }

}  // namespace platform::texture
