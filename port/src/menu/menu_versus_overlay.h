#pragma once
// The online versus overlay: its notes and the stall box, and the still picture
// of the game shown while the lockstep waits. Main thread only, inside the menu
// frame (the picture is handed over from the frame loop).
#include <cstdint>
#include <string>

#include "imgui.h"

struct VsoView;

// The still picture of the game shown while the lockstep waits (copied).
void vso_set_wait_background(const uint8_t* pixels, int32_t width, int32_t height);
// The online versus notes and the stall box, from the menu frame.
void vso_overlay();
// The same for this view of the session.
void vso_overlay_of(const VsoView& view);
// The note of a wait for the other game's ticks, as the note box or the stall box says it.
std::string vso_wait_note_text(const VsoView& view);
// One note box centred over the game area, its top at this fraction of the display height.
void vso_overlay_note(const char* text, float fraction);
// Keep waiting and Claim the win under the note, while the view says the win can be claimed.
void vso_stall_box(const VsoView& view, const char* note);

using VsoTextureMaker = ImTextureID (*)(uint32_t width, uint32_t height, const uint8_t* pixels);

// The still picture's texture for this frame, made by make from the newest picture
// (vso_set_wait_background), or none. A texture made in a library context that has
// gone since is forgotten: the platform layer freed it with that context.
ImTextureID vso_wait_picture_texture(VsoTextureMaker make);
