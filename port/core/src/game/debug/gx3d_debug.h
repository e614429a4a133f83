#pragma once
// Developer aids of the drawing layer: the GX 3D trace of chosen game frames,
// the lighting and fog switches, the display-list range, the 2D depth helper
// and the cycling through every retail monster model in slot 16.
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

void debug_models_frame(int32_t frame);
void debug_models_draw();
// Four test rectangles through the prim functions: two drawn at once, two in the main ordering table.
void debug_prims_draw();

// Forgets every switch read once and the cycling state (tests).
void gx3d_debug_reset();
