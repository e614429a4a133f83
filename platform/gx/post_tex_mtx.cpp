/*
 * A one-shot flag ties two calls together: asking for the inverse view sets it, and the next
 * recorded load clears it, passing its matrix to the sink if the type, id and sink allow.
 */
#include "platform/gx/post_tex_mtx.h"

namespace {

constexpr uint32_t kFirstPostTexMtxId = 64;
constexpr uint32_t kTexMtx3x4 = 0;

platform::gx::PostTexMtxSink g_sink = nullptr;
platform::gx::InverseViewSource g_free_camera = nullptr;
bool g_armed = false;
float g_free_camera_inv_view[3][4];

}  // namespace

namespace platform::gx {
void set_post_tex_mtx_sink(PostTexMtxSink sink) { g_sink = sink; }
void set_free_camera_inverse_view(InverseViewSource source) { g_free_camera = source; }
}  // namespace platform::gx

const float (*gx_texgen_camera_inv_view(const float (*camera_inv_view)[4]))[4] {
    g_armed = true;
    // Kept here so the caller's pointer outlives the free camera's next step.
    if (g_free_camera != nullptr && g_free_camera(g_free_camera_inv_view) != 0) return g_free_camera_inv_view;
    return camera_inv_view;
}

void gx_record_post_tex_mtx(const float* m, uint32_t id, uint32_t type) {
    if (!g_armed) return;
    // Cleared before the filter, so a load of another type or a lower id uses up the request too.
    g_armed = false;
    if (type == kTexMtx3x4 && id >= kFirstPostTexMtxId && g_sink != nullptr) g_sink(m);
}
