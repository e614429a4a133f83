#pragma once
// The post-transform texture-matrix hook: texture code that builds an
// environment map from the camera asks for the camera's inverse view here, and
// the next post-transform load is handed to frame generation, which blends such
// matrices between ticks like the model matrices that cast them.
//
// Threads: the game's thread only.
#include <cstdint>

namespace platform::gx {
// Receives a noted 3x4 post-transform matrix (12 floats, row-major).
using PostTexMtxSink = void (*)(const float m[12]);
// Fills `out` with the free camera's inverse view and answers 1 while it replaces
// the game's camera; answers 0 and leaves `out` when it does not.
using InverseViewSource = int (*)(float out[3][4]);
void set_post_tex_mtx_sink(PostTexMtxSink sink);
void set_free_camera_inverse_view(InverseViewSource source);
}  // namespace platform::gx

// Arms the note of the next post-transform load and answers the inverse view to
// build it from: the free camera's while it is active, else the camera's own.
const float (*gx_texgen_camera_inv_view(const float (*camera_inv_view)[4]))[4];
// Called after GXLoadTexMtxImm: hands an armed 3x4 load of id 64 or more to the sink.
void gx_record_post_tex_mtx(const float* m, uint32_t id, uint32_t type);
