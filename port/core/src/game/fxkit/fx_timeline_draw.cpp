/*
 * Turns effect records into prims for the pools' draw code. A pool takes the view once, builds a
 * model-view matrix per object with fx_tl_billboard or fx_tl_euler, then begins a prim, sets its
 * colours and texture, and places and queues it. fx_tl_prim_draw joins the last two steps; callers
 * that need the depth or want to change the placed corners call them separately.
 */
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr uint32_t kCameraSlot = 1;
constexpr uint32_t kCompareAlwaysBit = 0x40000000u;
constexpr uint32_t kTexSlot = 0;
constexpr uint8_t kCellCount = 15;
constexpr FxAtlasCell kCells[kCellCount] = {
    {0.0f, 1.0f, 0.0f, 1.0f},
    {0.0f, 0.125f, 0.0f, 0.25f},   {0.125f, 0.25f, 0.0f, 0.25f}, {0.25f, 0.375f, 0.0f, 0.25f},
    {0.375f, 0.5f, 0.0f, 0.25f},   {0.0f, 0.125f, 0.25f, 0.5f},  {0.125f, 0.25f, 0.25f, 0.5f},
    {0.25f, 0.375f, 0.25f, 0.5f},  {0.375f, 0.5f, 0.25f, 0.5f},  {0.5f, 0.75f, 0.0f, 0.5f},
    {0.75f, 1.0f, 0.0f, 0.5f},     {0.0f, 0.25f, 0.5f, 1.0f},    {0.25f, 0.5f, 0.5f, 1.0f},
    {0.5f, 0.75f, 0.5f, 1.0f},     {0.75f, 1.0f, 0.5f, 1.0f},
};

}  // namespace

void fx_tl_view_begin(FxTimelineView* v) { fx_host().camera_view_mtx(v->view); }

void fx_tl_billboard(const FxTimelineView& v, const Vec& position, Mtx out) {
    Mtx model;
    fx_host().camera_rotation_mtx(model);
    // The position is applied after the rotation, so the object turns about its own origin rather
    // than about the world's.
    mtx_translate_by(model, &position);
    MtxConcat34(v.view, model, out);
}

void fx_tl_euler(const FxTimelineView& v, const Vec& angles, const Vec& position, Mtx out) {
    Mtx model;
    mtx_euler_rotation(model, &angles);
    mtx_translate_by(model, &position);
    MtxConcat34(v.view, model, out);
}

void fx_tl_prim_begin(void* prim, size_t size, uint32_t tag, uint64_t program, int32_t blend, bool compare_always) {
    // Wipes the whole prim, so colours, texture and coordinates must be set after this call. The
    // size must be that of the full prim type, which has to start with a GfxPrim.
    std::memset(prim, 0, size);
    auto* head = static_cast<GfxPrim*>(prim);
    head->tag = tag | (compare_always ? kCompareAlwaysBit : 0u);
    head->program = program;
    prim_set_blend(prim, blend);
    prim_set_matrix(prim, kCameraSlot);
}

void fx_tl_prim_texture(void* prim, uint32_t handle, uint32_t wrap_s, uint32_t wrap_t, uint32_t filter) {
    const void* texture = fx_host().texture_from_handle(handle);
    if (texture == nullptr) return;
    prim_set_tex(prim, static_cast<const GfxTexture*>(texture), kTexSlot, wrap_s, wrap_t, filter, filter);
}

// The bound keeps an out-of-range cell from reading past the table.
const FxAtlasCell& fx_atlas_cell(uint8_t cell) { return kCells[cell < kCellCount ? cell : 0]; }

void fx_tl_quad_cell(GfxQuadTex* q, const FxAtlasCell& c) {
    const float u[4] = {c.u0, c.u1, c.u1, c.u0};
    const float v[4] = {c.v0, c.v0, c.v1, c.v1};
    for (int i = 0; i < 4; ++i) q->corners[i].s = u[i], q->corners[i].t = v[i];
}

void fx_tl_quarter_turns(GfxQuadTex* q, int turns) {
    // The mask also handles negative turns: -1 becomes 3, one turn the other way.
    turns &= 3;
    if (turns == 0) return;
    GfxQuadTex::Corner old[4];
    for (int i = 0; i < 4; ++i) old[i] = q->corners[i];
    for (int i = 0; i < 4; ++i) {
        // Reads from the copy because the loop overwrites corners it still needs. With turns 1,
        // corner 0 takes the old position of corner 3. Placing writes the positions, so this must
        // run between fx_tl_prim_place and fx_tl_prim_queue.
        const GfxQuadTex::Corner& from = old[(i - turns + 4) & 3];
        q->corners[i].x = from.x, q->corners[i].y = from.y, q->corners[i].z = from.z;
    }
}

int fx_tl_prim_place(void* prim, const Vec* positions, const Mtx model_view, float* depth) {
    return prim_view_transform(positions, model_view, prim, depth) ? 1 : 0;
}

void fx_tl_prim_queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }

void fx_tl_prim_draw(void* prim, const Vec* positions, const Mtx model_view) {
    float depth = 0.0f;
    // Placing comes first because it fills in the depth that the bucket is made from; a prim that
    // fails it is dropped for this call.
    if (fx_tl_prim_place(prim, positions, model_view, &depth)) fx_tl_prim_queue(prim, fx_bucket(depth));
}
