// The replacement service's answers when no replacement pack is installed.
#include "platform/texture/replacement_lookup.h"

namespace platform::texture {

ReplacementAnswer find_replacement_by_address(const platform::gx::TextureMapRecord&) { return {}; }

bool wants_texture_keys() { return false; }

ReplacementAnswer find_replacement_by_key(const platform::gfx::TextureKey&) { return {}; }

void install_loaded_replacements() {}

}  // namespace platform::texture
