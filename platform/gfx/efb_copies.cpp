// EFB-to-texture copies: the copy texture pool and the recorder hand-over.
//
// Threads: the FIFO processor thread.
#include "platform/gfx/efb_copies.h"

#include <cmath>
#include <map>
#include <tuple>

#include <absl/container/flat_hash_map.h>

#include "platform/gfx/passes.h"
#include "platform/gfx/recorder.h"
#include "platform/gfx/viewport_scale.h"
#include "platform/texture/efb_copy_conversion.h"
#include "platform/texture/texture_ref.h"

namespace platform::gx {

namespace {

using CopyKey = std::tuple<uint64_t, uint32_t, uint32_t, uint32_t>;  // address, width, height, format

// Ordered by address first, then width, height and format. References to entries of a std::map
// stay valid while others are inserted, and execute_efb_copy holds one across its whole run.
std::map<CopyKey, CopyTexture>& copy_targets() {
    static std::map<CopyKey, CopyTexture> map;
    return map;
}

// Values here are copies of entries that share their texture, so a texture lives until both maps
// have let go of it. The copy_count is the one at the time of filing.
absl::flat_hash_map<uint64_t, CopyTexture>& copies_by_address() {
    static absl::flat_hash_map<uint64_t, CopyTexture> map;
    return map;
}

// The caller must rule out a logical size of 0. A side of 320 at logical 640 and target 1920 gives
// 960, while a side of 1 at target 200 rounds from 0.3125 to 0 and is raised to 1.
uint32_t scale_side(uint32_t size, uint32_t logical, uint32_t target) {
    const double scaled = std::round(static_cast<double>(size) * static_cast<double>(target) / logical);
    return scaled < 1.0 ? 1u : static_cast<uint32_t>(scaled);
}

}  // namespace

TargetSize scale_copy_size(uint32_t width, uint32_t height, TargetSize logical, TargetSize target) {
    if (logical.width == 0 || logical.height == 0 || target.width == 0 || target.height == 0) return {width, height};
    return {scale_side(width, logical.width, target.width), scale_side(height, logical.height, target.height)};
}

// The scaled size is part of the key, so after a change of render resolution the same address gets
// a new texture, and the old one stays in the pool until forgotten.
void execute_efb_copy(uint64_t address, bool clear) {
    DecodedGXState& s = decoded_state();
    const ScissorRect rect = scale_scissor(s.copy_source);
    const TargetSize size = scale_copy_size(s.copy_destination.width, s.copy_destination.height, logical_size(),
                                            platform::gfx::current_target_size());
    const uint32_t format = s.copy_destination.format;
    // A key seen first gets a default entry here, whose null texture is what makes the next step
    // create one.
    CopyTexture& entry = copy_targets()[CopyKey{address, size.width, size.height, format}];
    if (entry.texture == nullptr) {
        entry.texture = platform::gfx::has_copy_conversion(format)
                            ? platform::gfx::new_render_texture(size.width, size.height, format, "Copy Conv Texture")
                            : platform::gfx::new_resolve_texture(size.width, size.height, "Resolved Texture");
        entry.copy_count = 0;
    }
    platform::gfx::EfbCopyClear c;
    // A clear touches only what the game has writes enabled for, and alpha only when the pixel
    // format is kPixelRgba6Z24.
    c.clear_color = clear && s.color_update;
    c.clear_alpha = clear && s.alpha_update && s.pixel_format == kPixelRgba6Z24;
    c.clear_depth = clear && s.depth_update;
    for (int k = 0; k < 4; ++k) c.color[k] = s.clear_color[k];
    // Depth is reversed: the low 24 bits at 0xFFFFFF give 0.0 and at 0 give 1.0.
    c.depth = static_cast<float>(1.0 - static_cast<double>(s.clear_depth & 0xFFFFFF) / 16777215.0);
    const int32_t r[4] = {static_cast<int32_t>(rect.x), static_cast<int32_t>(rect.y), static_cast<int32_t>(rect.width),
                          static_cast<int32_t>(rect.height)};
    platform::gfx::push_efb_copy(entry.texture, r, c, format, s.pixel_format);
    // Counted before the entry is filed by address, so the latest copy carries the new count.
    ++entry.copy_count;
    CopyTexture& latest = copies_by_address()[address];
    latest = entry;
    renderer_services().bump_texture_epoch();
}

CopyTexture copy_at_address(uint64_t address) {
    const auto it = copies_by_address().find(address);
    return it == copies_by_address().end() ? CopyTexture{} : it->second;
}

size_t copy_target_count() { return copy_targets().size(); }

void set_copy_at_address(uint64_t address, const CopyTexture& copy) { copies_by_address()[address] = copy; }

// The pointers serve for comparison only, since the erasures may have freed the textures. One
// texture can be listed twice, as the latest copy and as a pool target.
std::vector<const void*> forget_copy_address(uint64_t address) {
    std::vector<const void*> removed;
    const auto latest = copies_by_address().find(address);
    if (latest != copies_by_address().end()) {
        removed.push_back(latest->second.texture.get());
        copies_by_address().erase(latest);
    }
    // The address is only part of the key, so every entry is looked at, and erase supplies the
    // next iterator.
    for (auto it = copy_targets().begin(); it != copy_targets().end();) {
        if (std::get<0>(it->first) == address) {
            removed.push_back(it->second.texture.get());
            it = copy_targets().erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

void clear_copy_maps() {
    copy_targets().clear();
    copies_by_address().clear();
}

}  // namespace platform::gx
