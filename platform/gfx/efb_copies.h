#pragma once
// EFB-to-texture copies on the processor side: the copy's rectangle and size
// scaled to the render target, the copy texture kept per {address, size,
// format}, the latest copy per destination address for the texture cache to
// find when the game samples that address, and the copy handed to the recorder.
//
// Threads: the FIFO processor thread only, which owns both maps.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gx/renderer_services.h"

namespace platform::gfx {
struct TextureRef;
}

namespace platform::gx {

struct CopyTexture {
    std::shared_ptr<platform::gfx::TextureRef> texture;
    uint32_t copy_count = 0;
};

// The copy's size in target pixels: each side times target / logical size,
// rounded half away from zero, at least 1; unchanged when a size is 0.
TargetSize scale_copy_size(uint32_t width, uint32_t height, TargetSize logical, TargetSize target);

void execute_efb_copy(uint64_t address, bool clear);
// The latest copy made to an address; null texture when there was none.
CopyTexture copy_at_address(uint64_t address);
size_t copy_target_count();
// Files a copy under an address as the latest made there (a copy made elsewhere, tests).
void set_copy_at_address(uint64_t address, const CopyTexture& copy);
// Forgets the latest copy at the address and every copy target of it; returns
// the identities of their textures.
std::vector<const void*> forget_copy_address(uint64_t address);
// Forgets every copy (the surface was reconfigured, shutdown).
void clear_copy_maps();

}  // namespace platform::gx
