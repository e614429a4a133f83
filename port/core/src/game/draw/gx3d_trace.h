#pragma once
// The drawing layer's developer aids: the GX 3D trace of chosen game frames,
// the lighting switch, the display-list range and the 2D depth helper.
// Main thread only.
#include <cstdarg>
#include <cstdint>

struct GXLightObj;

void gx3d_frame_begin(int32_t frame);
void gx3d_trace_set_range(int32_t first, int32_t last);
// Whether the GX calls of this frame are traced (or a test recorder listens).
bool gx3d_trace_active();
void gx3d_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void gx3d_trace_light(const char* name, uint32_t id, const GXLightObj* light);
// Counts one display-list call; true when the display-list range skips it.
bool gx3d_dl_skip();
float prim_depth_from_u32(uint32_t v);
// Forgets every switch read once (tests).
void gx3d_trace_reset();
