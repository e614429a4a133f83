#pragma once
// The shared state of the replacement machinery (registry, loaded cache,
// loader) and the steps its files call in each other. Not for other modules:
// they use texture_replacement.h.
//
// Lock order: registry mutex, then loader mutex, or registry mutex, then a
// VirtualReadState's mutex. Nothing takes the registry mutex while holding the
// loader mutex, and no thread holds both while decoding or creating textures.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/log.h"
#include "platform/texture/image_files.h"
#include "platform/texture/texture_replacement.h"

namespace platform::texture {

inline const platform::LogModule kReplacementLog{"platform::texture"};

inline constexpr uint32_t kPreviewLimit = 64;

// Serialises the read callback of one virtual registration; `closed` ends it.
struct VirtualReadState {
    std::mutex mutex;
    std::condition_variable wake;
    bool closed = false;
    uint32_t busy = 0;
};

struct Registration {
    uint64_t id = 0;
    int32_t priority = 0;
    uint64_t sequence = 0;
    ReplacementSource source = ReplacementSource::Memory;
    ByteSpan memory_data;
    uint32_t memory_width = 0;
    uint32_t memory_height = 0;
    uint32_t memory_mip_count = 1;
    uint32_t memory_gx_format = 0;
    std::string name;
    std::filesystem::path path;
    std::string virtual_name;
    VirtualReadCallback read_callback;
    std::shared_ptr<VirtualReadState> read_state;
    std::optional<ConvertedTexture> preview;
    bool preview_complete = false;
};

struct LoadedReplacement {
    TextureHandle texture;
    uint64_t registration_id = 0;
    uint64_t size_bytes = 0;
    std::list<ReplacementKey>::iterator recency_node;
    bool complete = false;
};

struct LoadedCache {
    absl::flat_hash_map<ReplacementKey, LoadedReplacement, ReplacementKeyHash> entries;
    std::list<ReplacementKey> recency;  // front: most recently used
    uint64_t recency_count = 0;
    uint64_t total_bytes = 0;
};

struct Registry {
    std::mutex mutex;
    absl::flat_hash_map<ReplacementKey, std::vector<Registration>, ReplacementKeyHash> registrations;
    uint32_t content_registrations = 0;
    uint64_t next_registration_id = 1;
    uint64_t next_registration_sequence = 1;
    absl::flat_hash_set<uint64_t> failed_loads;
    absl::flat_hash_set<TextureKey, TextureKeyHash> reported_keys;
    LoadedCache loaded;
};
Registry& registry();

enum class LoadKind : int32_t { Preview = 0, Full = 1 };

struct ReplacementRequest {
    ReplacementKey key;
    uint64_t registration_id = 0;
    ReplacementSource source = ReplacementSource::Memory;
    std::string name;
    std::filesystem::path path;
    std::string virtual_name;
    VirtualReadCallback read_callback;
    std::shared_ptr<VirtualReadState> read_state;
};

struct LoadResult {
    LoadKind kind = LoadKind::Full;
    ReplacementRequest request;
    std::optional<ConvertedTexture> image;
    bool preview_stored = false;
};

// Registry steps, all under the registry mutex.
const std::vector<Registration>* find_key(const ReplacementKey& key);
Registration* winning_registration(const ReplacementKey& key);
Registration* find_registration(const ReplacementKey& key, uint64_t id);
ReplacementRequest make_request(const ReplacementKey& key, const Registration& registration);
void bump_replacement_epoch_now();
// The registered key that answers a runtime key through the wildcard ladder.
std::optional<ReplacementKey> match_replacement_key(const TextureKey& key);

// Loaded cache, under the registry mutex.
LoadedReplacement* find_loaded(const ReplacementKey& key);
void touch_loaded(LoadedReplacement& entry);
void erase_loaded(const ReplacementKey& key);
void insert_loaded(const ReplacementKey& key, uint64_t registration_id, TextureHandle texture, bool complete);
void clear_loaded();

// Loader. Workers started for a processor count (at most four).
uint32_t texture_worker_count(uint32_t processors);
// The queue operations may be called under the registry mutex.
void queue_preview(ReplacementRequest request);
void queue_full_load(ReplacementRequest request);
void finish_full_load(uint64_t registration_id);
void cancel_queued_loads(uint64_t registration_id);
std::deque<LoadResult> take_results();
// Results ordered by the sequence pending_full holds for them, greatest first.
void sort_by_pending_sequence(std::vector<LoadResult>& results);
void shutdown_loader();
// The frame-end list of decoded images waiting for budget; main thread only.
void clear_deferred_uploads();

// Decoding (no lock held).
bool format_usable(uint32_t format);
bool check_block_alignment(uint32_t format, uint32_t width, uint32_t height, std::string_view name);
bool slice_first_mip(ConvertedTexture& image);
std::string virtual_mip_name(std::string_view name, uint32_t level);
bool virtual_read(const std::shared_ptr<VirtualReadState>& state, const VirtualReadCallback& callback,
                  const std::string& name, std::vector<uint8_t>& out);
std::optional<ConvertedTexture> read_image_file(const std::filesystem::path& path);
std::optional<ConvertedTexture> read_image_bytes(std::string_view name, ByteSpan bytes);
std::optional<LimitedImage> decode_preview(const ReplacementRequest& request);
std::optional<ConvertedTexture> decode_file(const ReplacementRequest& request);
std::optional<ConvertedTexture> decode_virtual(const ReplacementRequest& request);
bool is_dds_request(const ReplacementRequest& request);

// GPU textures.
TextureHandle create_replacement_texture(const ReplacementRequest& request, const ConvertedTexture& image);
TextureHandle create_memory_replacement_texture(const Registration& registration);
// Under the registry mutex.
TextureHandle load_replacement_now(const ReplacementKey& key, const Registration& registration);

// Folder scan steps.
bool path_inside(const std::filesystem::path& path, const std::filesystem::path& folder);
bool is_mip_level_name(std::string_view stem);
bool scan_order(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The dump of a texture without replacement, under the registry mutex.
void texture_dump_write(const TextureKey& key, const platform::gx::TextureMapRecord& record);
std::filesystem::path texture_dump_folder();

}  // namespace platform::texture
