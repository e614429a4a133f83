// The loaded-replacement cache: GPU textures made from replacements, by key,
// held to a byte budget with the least recently used evicted first.
//
// Threads: every operation runs under the registry mutex.
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace {

// Without the size service a texture counts as 0 bytes and does not press on the budget.
uint64_t texture_size_bytes(const TextureHandle& texture) {
    const ReplacementTextureServices& services = replacement_texture_services();
    return services.texture_bytes != nullptr ? services.texture_bytes(texture) : 0;
}

// Drops entries from the back of the recency list until the total fits. An entry larger than the
// whole budget is evicted too, even when it was just inserted.
void evict_over_budget() {
    LoadedCache& cache = registry().loaded;
    const ReplacementTextureServices& services = replacement_texture_services();
    while (cache.total_bytes > kLoadedReplacementBudgetBytes && !cache.recency.empty()) {
        // Copied, because erase_loaded destroys the list node that holds it; the registration id
        // is read beforehand for the same reason.
        const ReplacementKey key = cache.recency.back();
        auto found = cache.entries.find(key);
        const uint64_t registration_id = found == cache.entries.end() ? 0 : found->second.registration_id;
        if (found == cache.entries.end()) {
            // A node without entry cannot hold bytes; drop it so the loop ends.
            cache.recency.pop_back();
            --cache.recency_count;
            continue;
        }
        erase_loaded(key);
        if (registration_id != 0) {
            if (services.invalidate_registration != nullptr) services.invalidate_registration(registration_id);
            if (services.bump_texture_epoch != nullptr) services.bump_texture_epoch();
        }
    }
}

}  // namespace

// A lookup does not count as a use; recency changes only through touch_loaded.
LoadedReplacement* find_loaded(const ReplacementKey& key) {
    LoadedCache& cache = registry().loaded;
    auto found = cache.entries.find(key);
    return found == cache.entries.end() ? nullptr : &found->second;
}

void touch_loaded(LoadedReplacement& entry) {
    LoadedCache& cache = registry().loaded;
    if (entry.recency_node != cache.recency.begin()) {
        // Splicing relinks the node in place, so the iterator stored in the entry stays valid.
        cache.recency.splice(cache.recency.begin(), cache.recency, entry.recency_node);
    }
}

void erase_loaded(const ReplacementKey& key) {
    LoadedCache& cache = registry().loaded;
    auto found = cache.entries.find(key);
    if (found == cache.entries.end()) return;
    // Clamped at zero, since an unsigned wrap would look like a huge total and evict everything.
    cache.total_bytes -= std::min(cache.total_bytes, found->second.size_bytes);
    cache.recency.erase(found->second.recency_node);
    --cache.recency_count;
    cache.entries.erase(found);
}

// The old entry goes first, so its bytes are not counted twice, and an empty texture simply
// removes the key.
void insert_loaded(const ReplacementKey& key, uint64_t registration_id, TextureHandle texture, bool complete) {
    erase_loaded(key);
    if (!texture) return;
    LoadedCache& cache = registry().loaded;
    const uint64_t size = texture_size_bytes(texture);
    cache.recency.push_front(key);
    ++cache.recency_count;
    // The node must already be at the front, as begin() is stored as this entry's own position.
    cache.entries.emplace(key, LoadedReplacement{std::move(texture), registration_id, size, cache.recency.begin(),
                                                 complete});
    cache.total_bytes += size;
    evict_over_budget();
}

// Empties the cache without invalidating registrations or bumping the texture epoch, unlike
// eviction.
void clear_loaded() {
    LoadedCache& cache = registry().loaded;
    cache.entries.clear();
    cache.recency.clear();
    cache.recency_count = 0;
    cache.total_bytes = 0;
}

}  // namespace platform::texture
