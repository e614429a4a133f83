#pragma once
// How every pool of the timeline frame turns a record into a prim: the view
// matrix taken once per call, a model matrix per object (camera-facing or from
// Euler angles) concatenated under it, the prim's head, texture and blend,
// and the queueing of the prim once its positions lie in front of the camera.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_quads.h"

// A triangle with a colour per vertex.
struct FxTriColours {
    GfxPrim head;
    struct Vertex {
        FxRgba colour;
        float x, y, z;
    } v[3];
    uint16_t blend;
    uint16_t pad;
    uint32_t pad2;
};
static_assert(sizeof(FxTriColours) == 72);

inline constexpr uint32_t kFxTriColoursTag = 0x00083248;
inline constexpr uint64_t kFxTriColoursProgram = 0x9B9B9B;
inline constexpr uint32_t kFxWrapClamp = 0;
inline constexpr uint32_t kFxWrapMirror = 2;
inline constexpr int32_t kFxBlendAdd = 1;

// The cells of the effect texture atlas: 1 to 8 a 4 x 2 grid of its top-left
// quarter, 9 and 10 the top-right quarter's halves, 11 to 14 the bottom half's
// quarters; 0 (and any cell past 14) the whole texture.
struct FxAtlasCell {
    float u0, u1, v0, v1;
};
const FxAtlasCell& fx_atlas_cell(uint8_t cell);
// The corners' coordinates of a cell, corner 0 at its top left, clockwise.
void fx_tl_quad_cell(GfxQuadTex* q, const FxAtlasCell& cell);
// Turns a placed quad's picture by `turns` quarter turns: corner k takes the
// position of corner k - turns, the texture coordinates stay.
void fx_tl_quarter_turns(GfxQuadTex* q, int turns);

// The camera of one pool's call: its view matrix, copied at the call's start.
struct FxTimelineView {
    Mtx view;
};
void fx_tl_view_begin(FxTimelineView* v);
// view x (camera-facing rotation, then `position`).
void fx_tl_billboard(const FxTimelineView& v, const Vec& position, Mtx out);
// view x (Euler rotation `angles` in radians, then `position`).
void fx_tl_euler(const FxTimelineView& v, const Vec& angles, const Vec& position, Mtx out);

// A cleared prim of `tag` and `program` in camera space, its blend set and,
// when asked, drawn whatever the depth buffer holds.
void fx_tl_prim_begin(void* prim, size_t size, uint32_t tag, uint64_t program, int32_t blend, bool compare_always);
// Binds the texture of a handle, filtered linearly unless asked; a handle
// that resolves to nothing leaves the prim untextured.
void fx_tl_prim_texture(void* prim, uint32_t handle, uint32_t wrap_s, uint32_t wrap_t, uint32_t filter = 1);
// Puts the model-space `positions` through `model_view` into the prim; 1 and
// the mean depth when they lie at least 0.1 in front of the camera.
int fx_tl_prim_place(void* prim, const Vec* positions, const Mtx model_view, float* depth);
// Queues the prim into the main ordering table.
void fx_tl_prim_queue(const void* prim, int32_t bucket);
// Places the prim and queues it at depth x 4 when it lies in front of the camera.
void fx_tl_prim_draw(void* prim, const Vec* positions, const Mtx model_view);
