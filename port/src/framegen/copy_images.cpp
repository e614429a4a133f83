/*
 * Gives the replays of one recorded tick separate buffers for EFB copies by rewriting the texture
 * pointers inside the stream. The scan enters copy destinations in a fixed table while it has
 * room, and marks which reads come after a copy to the same image in this tick. The patch then
 * chooses a version for a reference from that mark, the present's index and the image's version
 * count. The tick-start step sets the count from the number its caller hands in, and a reset puts
 * it back to one.
 */
#include "port/src/framegen/copy_images.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/byte_order.h"
#include "port/src/framegen/fnv.h"

namespace {

constexpr int kImagesMax = 32;
constexpr int kVersions = 8;
constexpr int kCopiedListMax = 16;
constexpr size_t kVersionBytesMin = 1536 * 1024;

struct FramegenCopyImage {
    uint64_t game_pointer;
    void* versions[kVersions];  // [0] unused: version 0 is the game's buffer
    size_t version_bytes[kVersions];
    uint32_t size;
    // Reads that come before any copy in their tick go by this count: 1 points them at the game's
    // buffer, n of 2 or more at version n - 1.
    int32_t versions_written;
    bool written_this_tick;
};

FramegenCopyImage g_images[kImagesMax];
int g_image_count = 0;

FramegenCopyImage* find(uint64_t pointer) {
    for (int i = 0; i < g_image_count; ++i)
        if (g_images[i].game_pointer == pointer) return &g_images[i];
    return nullptr;
}

uint64_t version_pointer(FramegenCopyImage& image, int b) {
    if (b == 0) return image.game_pointer;
    const size_t bytes = std::max<size_t>(image.size, kVersionBytesMin);
    // A later copy may be larger than the first: a version sized once would be overrun.
    if (image.versions[b] == nullptr || image.version_bytes[b] < bytes) {
        void* grown = std::calloc(1, bytes);
        // Without memory the replay keeps the game's own buffer: a wrong picture, not a crash.
        if (grown == nullptr) return image.game_pointer;
        // The old contents are not carried over. Freeing only after the allocation succeeded
        // leaves the entry intact when it fails.
        std::free(image.versions[b]);
        image.versions[b] = grown;
        image.version_bytes[b] = bytes;
    }
    return reinterpret_cast<uintptr_t>(image.versions[b]);
}

}  // namespace

void framegen_scan_copy_images(FramegenTick* tick) {
    uint64_t copied[kCopiedListMax];
    int copied_count = 0;
    for (FramegenTexRef& r : tick->tex_refs) {
        if (r.kind == TexRefKind::CopyDestination) {
            FramegenCopyImage* image = find(r.image);
            if (image == nullptr && g_image_count < kImagesMax) {
                image = &g_images[g_image_count++];
                *image = FramegenCopyImage{};
                image->game_pointer = r.image;
                image->versions_written = 1;
            }
            if (image != nullptr) {
                image->size = std::max(image->size, static_cast<uint32_t>(r.size));
                image->written_this_tick = true;
            }
            if (copied_count < kCopiedListMax) copied[copied_count++] = r.image;
        } else if (r.kind == TexRefKind::Read) {
            r.read_after_copy = std::find(copied, copied + copied_count, r.image) != copied + copied_count ? 1 : 0;
        }
    }
}

void framegen_patch_copy_images(FramegenTick* tick, int present_index, bool interpolated) {
    // Presents past the last version share it: with 8 versions, presents 7, 8 and 9 all copy into
    // version 7.
    const int v = std::min(present_index, kVersions - 1);
    uint8_t* bytes = tick->stream.data();
    for (const FramegenTexRef& r : tick->tex_refs) {
        FramegenCopyImage* image = find(r.image);
        if (image == nullptr) continue;
        int b = v;
        if (r.kind == TexRefKind::Read && !r.read_after_copy) {
            b = image->versions_written >= 2 ? image->versions_written - 1 : 0;
            // With a count of 4 such a read takes version 3; interpolated, present 1 takes version
            // 1 and present 5 stays at 3.
            if (interpolated) b = std::min(b, present_index);
        }
        platform::store_be64(bytes + r.pointer_offset, version_pointer(*image, b));
        // Mixing in b gives each buffer of an image its own version number; for b = 0 the recorded
        // number stands.
        if (r.kind == TexRefKind::Read && r.version_offset != 0)
            platform::store_be32(bytes + r.version_offset,
                                 (static_cast<uint32_t>(b) * kGoldenMix) ^ static_cast<uint32_t>(r.version));
    }
}

void framegen_copy_images_tick_start(int32_t last_tick_presents) {
    for (int i = 0; i < g_image_count; ++i) {
        FramegenCopyImage& image = g_images[i];
        // An image not copied since the last call keeps its count, as no newer copy has replaced
        // its versions.
        if (!image.written_this_tick) continue;
        image.versions_written = std::clamp(last_tick_presents, 1, kVersions);
        image.written_this_tick = false;
    }
}

void framegen_copy_images_reset() {
    for (int i = 0; i < g_image_count; ++i) {
        g_images[i].versions_written = 1;
        g_images[i].written_this_tick = false;
    }
}

void framegen_copy_images_release() {
    for (int i = 0; i < g_image_count; ++i)
        for (void* p : g_images[i].versions) std::free(p);
    // The freed pointers stay in the entries, but the scan overwrites an entry with an empty one
    // before using it again.
    g_image_count = 0;
}
