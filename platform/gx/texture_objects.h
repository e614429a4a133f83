#pragma once
// What the SDK's end of frame tells the texture objects. Main thread only.

namespace platform::gx {

// A frame ended: the next load of an image or palette sends its own object's id.
void forget_loaded_texture_ids();

}  // namespace platform::gx
