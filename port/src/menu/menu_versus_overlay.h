#pragma once
// The online versus overlay's still picture, shown while the lockstep waits.
// Main thread only, inside the menu frame.
#include <cstdint>

#include "imgui.h"

using VsoTextureMaker = ImTextureID (*)(uint32_t width, uint32_t height, const uint8_t* pixels);

// The still picture's texture for this frame, made by make from the newest picture
// (vso_set_wait_background), or none. A texture made in a library context that has
// gone since is forgotten: the platform layer freed it with that context.
ImTextureID vso_wait_picture_texture(VsoTextureMaker make);
