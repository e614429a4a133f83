#pragma once
// What the texture cache asks the texture replacement service: a replacement
// registered for a texture's address or for its content key, whether the
// service wants content keys at all, and the installation at the end of a
// frame of replacements that finished loading. With nothing registered and
// dumps off every answer is "none" at the cost of one lock.
//
// Threads: lookups on the FIFO processor thread; the installation on the main
// thread at the end of a frame while the FIFO is drained.
#include <cstdint>

#include "platform/gfx/texture_keys.h"
#include "platform/gx/decoded_state.h"
#include "platform/texture/gpu_texture.h"

namespace platform::texture {

struct ReplacementAnswer {
    bool known = false;                  // a replacement is registered
    uint64_t key = 0;                    // its registration id (never 0 when known)
    platform::gfx::TextureRef texture;   // null while it is still loading
};

ReplacementAnswer find_replacement_by_address(const platform::gx::TextureMapRecord& map);
bool wants_texture_keys();
// The key's replacement part, with the map it came from (a missing key's texture is dumped).
ReplacementAnswer find_replacement_by_key(const platform::gx::TextureMapRecord& map, const platform::gfx::TextureKey& key);
void install_loaded_replacements();

}  // namespace platform::texture
