#pragma once
// The GX trace of the library's drawing: before each traced GX call a pending
// HUD batch is drawn, then one "[gx3d] " line is printed while the verbose GX
// trace is on. A recorder may take the lines instead (tests compare them).
// Main thread only.
#include <cstdarg>
#include <cstdint>

struct GXLightObj;

// The hook that draws a pending HUD batch before 3D state changes; none until
// the drawing layer installs one.
void sbl_gx_set_hud_flush(void (*flush)());
// The verbose trace of the current game frame; the game's frame start switches it.
bool sbl_gx_trace_on();
void sbl_gx_set_trace(bool on);
// Whether a trace line would go anywhere (the trace is on or a recorder listens).
bool sbl_gx_trace_wanted();
// A recorder receives every trace line (without the "[gx3d] " prefix and line end).
using SblGxRecorder = void (*)(const char* line, void* context);
void sbl_gx_set_recorder(SblGxRecorder recorder, void* context);

void sbl_gx_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sbl_gx_vtrace(const char* format, va_list args);
// One line with a GX light object's contents, after `name` and the light id:
// colour bytes, angle and distance attenuation, position, direction.
void sbl_gx_trace_light(const char* name, uint32_t id, const GXLightObj* light);
// 32-bit FNV-1a of a byte range (the texture trace's data hash).
uint32_t sbl_fnv1a32(const void* data, uint32_t size);
// The data hash of a trace line: sbl_fnv1a32 while a line would go anywhere, else 0
// without reading the data (a busy frame loads thousands of textures untraced).
uint32_t sbl_gx_traced_hash(const void* data, uint32_t size);
