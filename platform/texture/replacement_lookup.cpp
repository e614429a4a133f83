// Replacement lookup for the texture cache (by address, then by content key
// through the wildcard ladder), the missing-key report, and the frame-end
// uploads of decoded images within a byte budget.
//
// Threads: the lookups run on the FIFO processor thread and hold the registry
// mutex for the whole call; process_replacement_results runs on the main
// thread and takes the registry and loader mutexes one at a time, creating
// GPU textures with neither held.
#include <algorithm>

#include "platform/base/align.h"
#include "platform/os/file_io.h"
#include "platform/base/start_config.h"
#include "platform/gpu/webgpu.h"
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace {

// Answers the texture cache's lookups from the registry and, at frame end, turns decoded images
// into cached textures. A lookup settles on a key, by address or through match_replacement_key,
// and resolve_registration then returns the cached texture, builds one, or queues a full load.
// Finished loads come back through take_results to process_replacement_results, which installs an
// image only while its registration still wins the key. Images over budget stay in the deferred
// list for a later frame, and failed_loads keeps a broken image from being queued on every lookup.
constexpr uint32_t kCandidateLinesShown = 8;

// Decoded full images waiting for upload budget; main thread only.
std::vector<LoadResult>& deferred_uploads() {
    static std::vector<LoadResult> list;
    return list;
}

bool dumps_enabled() { return platform::config().dumpTextures != 0; }

// Needs the registry mutex held. An empty result means no registration; a null texture with the
// winner's id means that a replacement is registered but has nothing to draw yet, or failed to
// load.
ReplacementLookup resolve_registration(const ReplacementKey& key) {
    Registry& reg = registry();
    Registration* winner = winning_registration(key);
    if (winner == nullptr) return {};
    // The cache has one entry per key, so the id check rejects a texture left by a registration
    // that no longer wins.
    if (LoadedReplacement* entry = find_loaded(key); entry != nullptr && entry->registration_id == winner->id) {
        touch_loaded(*entry);
        if (!entry->complete && !reg.failed_loads.contains(winner->id)) queue_full_load(make_request(key, *winner));
        return ReplacementLookup{entry->texture, winner->id, true};
    }
    erase_loaded(key);
    if (winner->source == ReplacementSource::File || winner->source == ReplacementSource::Virtual) {
        TextureHandle texture;
        // The preview becomes a texture right here, so the key can be drawn before the full image
        // arrives. An unusable format or misaligned blocks leave the texture null, and the full
        // load is then the only hope.
        if (winner->preview && format_usable(winner->preview->format) &&
            check_block_alignment(winner->preview->format, winner->preview->width, winner->preview->height,
                                  winner->name)) {
            texture = create_replacement_texture(make_request(key, *winner), *winner->preview);
            insert_loaded(key, winner->id, texture, winner->preview_complete);
            if (winner->preview_complete && texture) return ReplacementLookup{texture, winner->id, true};
        }
        if (!reg.failed_loads.contains(winner->id)) queue_full_load(make_request(key, *winner));
        return ReplacementLookup{texture, winner->id, true};
    }
    TextureHandle texture = load_replacement_now(key, *winner);
    // Nothing is cached on failure, so the next lookup of this key tries again.
    if (!texture) return ReplacementLookup{nullptr, winner->id, true};
    insert_loaded(key, winner->id, texture, true);
    return ReplacementLookup{texture, winner->id, true};
}

// The caller has already matched the format and the presence of a palette, so only size and hash
// are compared. Wanted 64x32 against a 64x64 candidate with another hash gives "same
// width/format"; a match in height alone gives null and is not listed.
const char* candidate_reason(const TextureKey& candidate, const TextureKey& wanted) {
    const bool width = candidate.width == wanted.width;
    const bool height = candidate.height == wanted.height;
    const bool hash = candidate.texture_hash == wanted.texture_hash;
    if (width && height) return hash ? "same texture/dimensions" : "same dimensions";
    if (hash) return "same texture hash";
    return width ? "same width/format" : nullptr;
}

std::string registration_path_text(const ReplacementKey& key) {
    const Registration* winner = winning_registration(key);
    if (winner == nullptr) return {};
    if (winner->source == ReplacementSource::Virtual) return winner->virtual_name;
    return platform::io::path_to_utf8(winner->path);
}

void report_missing_key(const TextureKey& key, const platform::gx::TextureMapRecord& record) {
    Registry& reg = registry();
    // The insertion tells whether the key was new, so each key is logged and dumped once until
    // clear_replacements empties the set.
    if (!reg.reported_keys.insert(key).second) return;
    kReplacementLog.warn("texture_replacement: missing runtime key {}", key_text(key));
    uint32_t candidates = 0;
    for (const auto& [registered, list] : reg.registrations) {
        const TextureKey* candidate = std::get_if<TextureKey>(&registered);
        if (candidate == nullptr || candidate->format != key.format || candidate->has_palette != key.has_palette) {
            continue;
        }
        const char* reason = candidate_reason(*candidate, key);
        if (reason == nullptr) continue;
        if (candidates < kCandidateLinesShown) {
            kReplacementLog.warn("texture_replacement: candidate ({}) {} path={}", reason, key_text(*candidate),
                                 registration_path_text(registered));
        }
        // Counting goes on past the limit for the summary below: of 11 matches, 8 are printed and
        // 3 are reported as omitted.
        ++candidates;
    }
    if (candidates > kCandidateLinesShown) {
        kReplacementLog.warn("texture_replacement: omitted {} additional candidate(s) for missing key {}",
                             candidates - kCandidateLinesShown, key_text(key));
    }
    if (dumps_enabled()) texture_dump_write(key, record);
}

void invalidate_and_bump(uint64_t registration_id) {
    const ReplacementTextureServices& services = replacement_texture_services();
    if (services.invalidate_registration != nullptr) services.invalidate_registration(registration_id);
    if (services.bump_texture_epoch != nullptr) services.bump_texture_epoch();
}

}  // namespace

void clear_deferred_uploads() { deferred_uploads().clear(); }

// Tries the exact key, then any palette, then any texture, and stops at the first one registered.
// The last step starts again from the runtime key, so the palette hash must still match there; no
// step widens both hashes at once. The caller holds the registry mutex.
std::optional<ReplacementKey> match_replacement_key(const TextureKey& key) {
    const Registry& reg = registry();
    if (reg.registrations.contains(ReplacementKey{key})) return ReplacementKey{key};
    if (key.has_palette) {
        TextureKey any_palette = key;
        any_palette.palette_hash = kAnyPaletteHash;
        if (reg.registrations.contains(ReplacementKey{any_palette})) return ReplacementKey{any_palette};
    }
    TextureKey any_texture = key;
    any_texture.texture_hash = kAnyTextureHash;
    if (reg.registrations.contains(ReplacementKey{any_texture})) return ReplacementKey{any_texture};
    return std::nullopt;
}

bool replacements_active() {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Registrations by address are not counted, as they need no content key; dumps do need one to
    // report what is missing.
    return reg.content_registrations != 0 || dumps_enabled();
}

ReplacementLookup find_replacement_by_address(const platform::gx::TextureMapRecord& record) {
    if (record.address == 0) return {};
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const ReplacementKey key{record.address};
    if (!reg.registrations.contains(key)) return {};
    return resolve_registration(key);
}

ReplacementLookup find_replacement_by_key(const platform::gx::TextureMapRecord& record, const TextureKey& key) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (reg.content_registrations == 0 && !dumps_enabled()) return {};
    if (const std::optional<ReplacementKey> matched = match_replacement_key(key)) {
        return resolve_registration(*matched);
    }
    if (dumps_enabled()) report_missing_key(key, record);
    return {};
}

// Sums the mip levels with each row of blocks padded to WebGPU's 256-byte copy alignment. An 8x8
// image with 1x1 blocks of 4 bytes has 32-byte rows padded to 256, so level 0 counts 8 * 256 =
// 2048 bytes and level 1 counts 4 * 256 = 1024.
uint64_t decoded_image_size(const ConvertedTexture& image) {
    const BlockInfo block = image_block_info(image.format);
    if (image.mip_count == 0 || block.bytes == 0) return 0;
    unsigned __int128 total = 0;
    for (uint32_t i = 0; i < image.mip_count; ++i) {
        // Shifting a 32-bit value by 32 or more is undefined, so levels from 32 on count as 1x1.
        const uint64_t w = i < 32 ? std::max(1u, image.width >> i) : 1;
        const uint64_t h = i < 32 ? std::max(1u, image.height >> i) : 1;
        const uint64_t across = (w + block.width - 1) / block.width;
        const uint64_t down = (h + block.height - 1) / block.height;
        const uint64_t row = platform::align_up(across * block.bytes, WGPU_COPY_BYTES_PER_ROW_ALIGNMENT);
        total += static_cast<unsigned __int128>(down) * row;
        // The 128-bit sum saturates instead of wrapping to a small size that would pass the
        // budget.
        if (total > UINT64_MAX) return UINT64_MAX;
    }
    return static_cast<uint64_t>(total);
}

bool upload_budget_allows(uint64_t uploaded, uint64_t uploaded_bytes, uint64_t size) {
    if (uploaded == 0) return true;  // one image larger than the budget still arrives, alone
    // The size is checked first so that the subtraction cannot wrap below zero. With a budget of
    // 100 and 70 bytes used, 30 more fit and 31 must wait.
    return size <= kReplacementUploadBudgetBytes && uploaded_bytes <= kReplacementUploadBudgetBytes - size;
}

ReplacementFrameStats process_replacement_results() {
    Registry& reg = registry();
    std::vector<LoadResult>& deferred = deferred_uploads();
    std::vector<LoadResult> previews;
    for (LoadResult& result : take_results()) {
        if (result.kind == LoadKind::Full) deferred.push_back(std::move(result));
        else previews.push_back(std::move(result));
    }

    for (const LoadResult& preview : previews) {
        if (!preview.preview_stored) continue;
        const uint64_t id = preview.request.registration_id;
        bool invalidate = false;
        {
            std::lock_guard lock(reg.mutex);
            const Registration* registration = find_registration(preview.request.key, id);
            const Registration* winner = winning_registration(preview.request.key);
            const LoadedReplacement* loaded = find_loaded(preview.request.key);
            // A stored preview matters only if its registration still exists and wins the key, and
            // the cache holds no texture made from it yet; a later lookup can then build one from
            // the preview.
            invalidate = registration != nullptr && winner == registration &&
                         (loaded == nullptr || loaded->registration_id != id);
        }
        if (invalidate) invalidate_and_bump(id);
    }

    // Images held back earlier compete with new ones, so the list is sorted again in each call, by
    // the sequence of their pending loads.
    sort_by_pending_sequence(deferred);
    ReplacementFrameStats stats;
    std::vector<LoadResult> kept;
    for (LoadResult& result : deferred) {
        const uint64_t id = result.request.registration_id;
        {
            std::lock_guard lock(reg.mutex);
            const Registration* winner = winning_registration(result.request.key);
            const bool current = winner != nullptr && winner->id == id;
            if (current && !result.image) reg.failed_loads.insert(id);
            if (!current || !result.image) {
                finish_full_load(id);
                continue;
            }
        }
        const uint64_t size = decoded_image_size(*result.image);
        if (!upload_budget_allows(stats.uploaded, stats.uploaded_bytes, size)) {
            // The load stays pending while its image waits. The loop goes on, since a smaller
            // image further down may still fit.
            kept.push_back(std::move(result));
            continue;
        }
        TextureHandle texture = create_replacement_texture(result.request, *result.image);
        bool installed = false;
        {
            std::lock_guard lock(reg.mutex);
            // The mutex was free while the texture was created, so the winner may have changed;
            // the new texture is then dropped.
            const Registration* winner = winning_registration(result.request.key);
            if (winner != nullptr && winner->id == id) {
                if (texture) {
                    insert_loaded(result.request.key, id, texture, true);
                    reg.failed_loads.erase(id);
                    installed = true;
                } else {
                    // No texture could be made: draw the game's own instead of asking again every frame.
                    reg.failed_loads.insert(id);
                }
            }
        }
        finish_full_load(id);
        if (installed) {
            invalidate_and_bump(id);
            stats.uploaded += 1;
            stats.uploaded_bytes += size;
        }
    }
    deferred = std::move(kept);
    stats.pending_loads = pending_full_load_count();
    return stats;
}

}  // namespace platform::texture
