#pragma once
// Texture replacement: images drawn in place of the game's GX textures, filed
// under keys with priorities, loaded by low-priority worker threads, uploaded at
// the end of a frame within a byte budget and kept in a size-bounded cache.
//
// Threads: registration, unregistration, the folder scan and has_replacement
// from any thread; the lookups from the FIFO processor thread; the frame-end
// uploads and shutdown_replacements from the main thread. One registry mutex
// guards the registrations and the loaded cache; the loader has its own mutex,
// always taken after the registry mutex, never before it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/texture/replacement_key.h"
#include "platform/texture/texture_convert.h"

namespace platform::gfx {
struct TextureRef;
}

namespace platform::texture {

using TextureHandle = std::shared_ptr<platform::gfx::TextureRef>;

enum class ReplacementSource : int32_t { Memory = 0, File = 1, Virtual = 2 };

// A host callback that fills `out` with the bytes of the named image; false
// when it has none. Never called twice at once for one registration.
struct VirtualReadCallback {
    bool (*function)(void* user, const char* name, std::vector<uint8_t>* out) = nullptr;
    void* user = nullptr;
};

// An image in the caller's memory, in a GX texture format; not copied, so it
// must live until it is unregistered.
struct MemoryImage {
    ByteSpan data;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mip_count = 0;
    uint32_t gx_format = 0;
    std::string_view name;
};

struct ReplacementHandle {
    uint64_t id = 0;  // 0: nothing was registered
    ReplacementKey key;
};

ReplacementHandle register_memory_replacement(const ReplacementKey& key, const MemoryImage& image, int32_t priority);
// The file part of `name` (after its last "/") must parse as a replacement name.
ReplacementHandle register_virtual_replacement(std::string_view name, VirtualReadCallback callback,
                                               int32_t priority);
ReplacementHandle register_file_replacement(const TextureKey& key, std::filesystem::path path, int32_t priority);
void unregister_replacement(const ReplacementHandle& handle);
void unregister_replacements(std::span<const ReplacementHandle> handles);
void unregister_key(const ReplacementKey& key);
void clear_replacements();
bool has_replacement(const GXTexObj& object, const GXTlutObj* palette = nullptr);
// Clears the registry, stops the loading workers and drops pending uploads.
void shutdown_replacements();

// Registers every replacement file under `folder` (created when missing) with
// one priority, in a fixed order of their paths; the first file of a key wins.
// An entry whose status cannot be read throws std::filesystem::filesystem_error
// ("directory_entry::status") with nothing registered; a folder that cannot be
// listed further ends the walk with the files found so far.
std::vector<ReplacementHandle> scan_replacement_folder(const std::filesystem::path& folder, int32_t priority);
void rescan_replacement_folder(const std::filesystem::path& folder, std::vector<ReplacementHandle>& handles,
                               int32_t priority);

// The answer of a lookup: a texture to bind, or a registration that answers
// but is not loaded yet (found, no texture), or nothing.
struct ReplacementLookup {
    TextureHandle texture;
    uint64_t registration_id = 0;
    bool found = false;
};

// Whether the key lookup can answer anything (content keys registered or dumps on).
bool replacements_active();
ReplacementLookup find_replacement_by_address(const platform::gx::TextureMapRecord& record);
ReplacementLookup find_replacement_by_key(const platform::gx::TextureMapRecord& record, const TextureKey& key);

struct ReplacementFrameStats {
    uint64_t pending_loads = 0;
    uint64_t uploaded = 0;
    uint64_t uploaded_bytes = 0;
};
inline constexpr uint64_t kReplacementUploadBudgetBytes = 12582912;  // 12 MiB a frame
inline constexpr uint64_t kLoadedReplacementBudgetBytes = 4294967296;  // 4 GiB of texture data

// Main thread, once per frame: turns decoded images into GPU textures within
// the upload budget, newest-wanted first.
ReplacementFrameStats process_replacement_results();
uint64_t decoded_image_size(const ConvertedTexture& image);
bool upload_budget_allows(uint64_t uploaded, uint64_t uploaded_bytes, uint64_t size);

// Loader controls.
void set_workers_paused(bool paused);
void set_worker_count(uint32_t count);
// Waits until `count` results of the registration are queued or the timeout passes.
bool wait_for_results(uint64_t registration_id, uint32_t count, uint32_t timeout_ms);
uint64_t pending_full_load_count();

// What the replacement machinery needs of the GPU texture cache. The renderer
// installs these at start; without them no GPU texture is made (lookups then
// answer "found, not loaded" and the game's texture is drawn).
struct ReplacementTextureServices {
    // A texture and view of the image's format, size and levels, labelled, with
    // every level uploaded and marked as a replacement.
    TextureHandle (*create_image_texture)(const ConvertedTexture& image, const std::string& label) = nullptr;
    // GX-format data converted and uploaded the way a game texture is.
    TextureHandle (*create_gx_texture)(uint32_t width, uint32_t height, uint32_t mip_count, uint32_t gx_format,
                                       ByteSpan data, const std::string& label) = nullptr;
    // Bytes the texture's levels hold, tightly packed.
    uint64_t (*texture_bytes)(const TextureHandle& texture) = nullptr;
    // Forget converted textures filed under a registration so that they are looked up again.
    void (*invalidate_registration)(uint64_t registration_id) = nullptr;
    void (*bump_texture_epoch)() = nullptr;
    void (*bump_replacement_epoch)() = nullptr;
    // Device features that decide which decoded formats can be sampled.
    bool (*has_bc)() = nullptr;
    bool (*has_astc)() = nullptr;
    bool (*has_swizzle)() = nullptr;
};
void set_replacement_texture_services(const ReplacementTextureServices& services);
const ReplacementTextureServices& replacement_texture_services();

}  // namespace platform::texture
