// Projected shadows and the fitting of a shadow camera's window. Main thread only.
#include "game/sbl/shadow.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "game/sbl/class.h"
#include "game/sbl/cobj.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tev.h"
#include "game/sbl/tobj.h"
#include "game/sbl/video.h"
#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/shadow.cpp";
constexpr uint32_t kGeometryOnly = 0x4000000;
constexpr uint32_t kCasterPasses = 5;
constexpr uint16_t kBorderPixels = 2;

// The hook table is borrowed, not copied, so it must stay alive while installed. A null table or a
// null entry falls back to the GX call.
const SBL_ShadowCopyHooks* g_copy = nullptr;

// The texture-projection matrices: clip space of the camera's window into
// texture coordinates with the shadow's scale and translation.
void tex_proj_frustum(Mtx m, float t, float b, float l, float r, float n, float ss, float st, float ts, float tt) {
    // The third row makes q equal -z, so the translation is subtracted here and comes out positive
    // after the divide. At the right edge of the near plane, x = r and z = -n give n * (ss + ts)
    // over n, which is ss + ts.
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = (2.0f * n / (r - l)) * ss;
    m[0][2] = ((r + l) / (r - l)) * ss - ts;
    m[1][1] = (2.0f * n / (t - b)) * st;
    m[1][2] = ((t + b) / (t - b)) * st - tt;
    m[2][2] = -1.0f;
}

void tex_proj_perspective(Mtx m, float fov_deg, float aspect, float ss, float st, float ts, float tt) {
    std::memset(m, 0, sizeof(Mtx));
    const float cot = 1.0f / std::tan(fov_deg * 0.5f * kPi / 180.0f);
    m[0][0] = (cot / aspect) * ss;
    m[0][2] = -ts;
    m[1][1] = cot * st;
    m[1][2] = -tt;
    m[2][2] = -1.0f;
}

void tex_proj_ortho(Mtx m, float t, float b, float l, float r, float ss, float st, float ts, float tt) {
    std::memset(m, 0, sizeof(Mtx));
    // A parallel view has no divide by depth, so q is the constant 1 and the translation sits in
    // the fourth column with its own sign.
    m[0][0] = (2.0f / (r - l)) * ss;
    m[0][3] = (-(r + l) / (r - l)) * ss + ts;
    m[1][1] = (2.0f / (t - b)) * st;
    m[1][3] = (-(t + b) / (t - b)) * st + tt;
    m[2][3] = 1.0f;
}

// The camera's window at its near plane.
void near_window(const SBL_CObj* c, float* t, float* b, float* l, float* r) {
    // A perspective camera stores an angle and an aspect ratio: near 1, 90 degrees and aspect 2
    // give top 1 and right 2, mirrored to bottom -1 and left -2.
    if (c->projection_type == SBL_PROJ_PERSPECTIVE) {
        *t = c->near * std::tan(c->projection[0] * 0.5f * kPi / 180.0f);
        *b = -*t;
        *r = *t * c->projection[1];
        *l = -*r;
        return;
    }
    *t = c->projection[0];
    *b = c->projection[1];
    *l = c->projection[2];
    *r = c->projection[3];
}

void copy_src(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    if (g_copy != nullptr && g_copy->copy_src != nullptr) return g_copy->copy_src(x, y, w, h);
    sbl_gx_trace("GXSetTexCopySrc %u %u %u %u", x, y, w, h);
    GXSetTexCopySrc(x, y, w, h);
}

void copy_dst(uint16_t w, uint16_t h, uint32_t format, uint8_t mip) {
    if (g_copy != nullptr && g_copy->copy_dst != nullptr) return g_copy->copy_dst(w, h, format, mip);
    sbl_gx_trace("GXSetTexCopyDst %u %u fmt %d mip %d", w, h, format, mip);
    GXSetTexCopyDst(w, h, format, mip);
}

void copy_tex(void* dest, uint8_t clear) {
    if (g_copy != nullptr && g_copy->copy_tex != nullptr) return g_copy->copy_tex(dest, clear);
    sbl_gx_trace("GXCopyTex dest %p clear %d", dest, clear);
    GXCopyTex(dest, clear);
}

void scissor(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    if (g_copy != nullptr && g_copy->set_scissor != nullptr) return g_copy->set_scissor(x, y, w, h);
    GXSetScissor(x, y, w, h);
}

void background_quad(const SBL_CObj* camera) {
    Mtx identity;
    MtxSetIdentity(identity);
    // The quad's corners are given in view space, hence the identity matrix.
    SBL_PObjLoadPosMtx(identity, 0);
    SBL_PerfCountMtxLoad();
    sbl_gx_trace("GXSetCurrentMtx %u", 0u);
    GXSetCurrentMtx(0);
    SBL_PObjClearVtxDesc();
    sbl_gx_trace("GXSetVtxDesc attr %d type %d", GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    sbl_gx_trace("GXSetVtxAttrFmt fmt %d attr %d cnt %d type %d frac %u", 0, GX_VA_POS, 1, GX_F32, 0u);
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);
    SBL_StateSetCullMode(2);
    float t, b, l, r;
    near_window(camera, &t, &b, &l, &r);
    // Just behind the near plane, so the quad is not clipped. With near 1 and a half height of 1,
    // a perspective view reaches 1.1 at this depth and the quad 1.2.
    const float z = -1.1f * camera->near;
    GXBegin(GX_QUADS, 0, 4);
    GXWriteVtx3F32(1.2f * l, 1.2f * t, z);
    GXWriteVtx3F32(1.2f * r, 1.2f * t, z);
    GXWriteVtx3F32(1.2f * r, 1.2f * b, z);
    GXWriteVtx3F32(1.2f * l, 1.2f * b, z);
    GXEnd();
}

void free_image(SBL_ImageDesc* d) {
    if (d->image_ptr != nullptr) SBL_Free(const_cast<uint8_t*>(d->image_ptr));
    d->image_ptr = nullptr;
}

}  // namespace

void SBL_ShadowSetCopyHooks(const SBL_ShadowCopyHooks* hooks) { g_copy = hooks; }
SBL_ObjAllocData* SBL_ShadowGetPool() { return &sbl_pool_shadow; }

// Returns null when the pool gives nothing. The image gets a default size but no pixels;
// SBL_ShadowSetSize, SBL_ShadowSetActive or SBL_ShadowCopyTexture creates the buffer. The cleared
// record starts detached, without casters and with intensity 0.
SBL_Shadow* SBL_ShadowAlloc() {
    auto* shadow = static_cast<SBL_Shadow*>(SBL_ObjAllocGet(&sbl_pool_shadow));
    if (shadow == nullptr) return nullptr;
    std::memset(shadow, 0, sizeof(SBL_Shadow));
    shadow->camera = SBL_CObjAlloc();
    SBL_TObj* texture = SBL_TObjAlloc();
    SBL_ImageDesc* image = SBL_TObjAllocImageDesc();
    SBL_ASSERT(kFile, shadow->camera);
    SBL_ASSERT(kFile, texture);
    SBL_ASSERT(kFile, image);
    std::memset(image, 0, sizeof(*image));
    image->width = kShadowDefaultSize;
    image->height = kShadowDefaultSize;
    image->format = kShadowTexFormat;
    texture->flags = kShadowTextureFlags;
    texture->imagedesc = image;
    shadow->texture = texture;
    // Maps clip space -1..1 to texture space 0..1 with t flipped, because image rows run
    // downwards: y = 1 gives -0.5 + 0.5 = 0, and y = -1 gives 1.
    shadow->scale_s = 0.5f;
    shadow->scale_t = -0.5f;
    shadow->trans_s = 0.5f;
    shadow->trans_t = 0.5f;
    SBL_CObjSetViewportfx4(shadow->camera, 0.0f, kShadowDefaultSize, 0.0f, kShadowDefaultSize);
    SBL_CObjSetScissorx4(shadow->camera, 0, kShadowDefaultSize, 0, kShadowDefaultSize);
    return shadow;
}

void SBL_ShadowRemove(SBL_Shadow* shadow) {
    if (shadow == nullptr) return;
    if (shadow->camera != nullptr) SBL_CObjUnref(shadow->camera);
    SBL_ShadowRemoveCaster(shadow, nullptr);
    // The materials must let go of the texture before it is released below, or they would be left
    // with a dangling pointer.
    if (shadow->attached) SBL_MObjRemoveShadowTexture(shadow->texture);
    if (shadow->texture != nullptr) {
        if (shadow->texture->imagedesc != nullptr) {
            free_image(shadow->texture->imagedesc);
            SBL_TObjFreeImageDesc(shadow->texture->imagedesc);
            shadow->texture->imagedesc = nullptr;
        }
        SBL_TObjRemove(shadow->texture);
    }
    SBL_ObjAllocPut(&sbl_pool_shadow, shadow);
}

void SBL_ShadowSetSize(SBL_Shadow* shadow, uint16_t width, uint16_t height) {
    SBL_ASSERT(kFile, shadow);
    SBL_ASSERT(kFile, width > 0);
    SBL_ASSERT(kFile, height > 0);
    SBL_ImageDesc* d = shadow->texture->imagedesc;
    // An equal size alone is no reason to skip: a new shadow already has its default size but
    // still lacks a buffer.
    if (d->image_ptr != nullptr && d->width == width && d->height == height) return;
    free_image(d);
    const uint32_t size = GXComputeTexDataSize(width, height, kShadowTexFormat, 0, 0);
    SBL_ASSERT(kFile, size > 0);
    d->image_ptr = static_cast<uint8_t*>(SBL_HeapAlloc(static_cast<int32_t>(size)));
    d->width = width;
    d->height = height;
    SBL_CObjSetViewportfx4(shadow->camera, 0.0f, width, 0.0f, height);
    SBL_CObjSetScissorx4(shadow->camera, 0, width, 0, height);
}

void SBL_ShadowAddCaster(SBL_Shadow* shadow, SBL_JObj* jobj) {
    if (shadow == nullptr || jobj == nullptr) return;
    for (SBL_SList* l = shadow->casters; l != nullptr; l = l->next) {
        if (l->data == jobj) return;
    }
    shadow->casters = SBL_SListPush(shadow->casters, jobj);
    SBL_ObjAddRef(jobj);
}

// Null for jobj empties the list, which SBL_ShadowRemove relies on. p points at the link leading
// to the current entry, so the head needs no special case, and after a removal p stays put because
// that link already leads to the next entry.
void SBL_ShadowRemoveCaster(SBL_Shadow* shadow, SBL_JObj* jobj) {
    if (shadow == nullptr) return;
    for (SBL_SList** p = &shadow->casters; *p != nullptr;) {
        auto* j = static_cast<SBL_JObj*>((*p)->data);
        if (jobj == nullptr || j == jobj) {
            *p = SBL_SListPop(*p);
            SBL_JObjUnref(j);
        } else {
            p = &(*p)->next;
        }
    }
}

void SBL_ShadowSetActive(SBL_Shadow* shadow, int on) {
    SBL_ASSERT(kFile, shadow);
    // Both sides are reduced to true or false, so a repeated call ends here and the texture is not
    // registered twice.
    if ((shadow->attached != 0) == (on != 0)) return;
    if (on) {
        const SBL_ImageDesc* d = shadow->texture->imagedesc;
        if (d->image_ptr == nullptr) SBL_ShadowSetSize(shadow, d->width, d->height);
        SBL_MObjAddShadowTexture(shadow->texture);
    } else {
        SBL_MObjRemoveShadowTexture(shadow->texture);
    }
    shadow->attached = on ? 1 : 0;
}

// Places the camera's eye and leaves its interest alone. With the value 2 set in kind, the light's
// position becomes the eye and distance is ignored. For kind 1 the position is used as a
// direction: interest at the origin, light at (0, 10, 0) and distance 50 put the eye at (0, 50,
// 0).
void SBL_ShadowAimFromLight(SBL_Shadow* shadow, SBL_LObj* lobj, float distance) {
    SBL_ASSERT(kFile, shadow);
    SBL_ASSERT(kFile, lobj);
    const uint16_t kind = SBL_LObjGetKind(lobj);
    Vec position{};
    SBL_LObjGetPosition(lobj, &position);
    if (kind & 2) {
        SBL_CObjSetEyePosition(shadow->camera, &position);
        return;
    }
    if (kind != 1) SBL_AssertFailed(kFile, __LINE__, "0");
    SBL_ASSERT(kFile, distance > 0.0F);
    Vec interest, dir, eye;
    SBL_CObjGetInterest(shadow->camera, &interest);
    vec_normalize(&position, &dir);
    vec_scale(&dir, &dir, distance);
    vec_add(&interest, &dir, &eye);
    SBL_CObjSetEyePosition(shadow->camera, &eye);
}

// Sets up a window measured in the plane through the interest, square to the view. The cross
// products make side and up perpendicular to dir even if the given up is tilted, but it must not
// be parallel to the view, where the product is zero.
void SBL_ShadowRectInit(SBL_ShadowRect* rect, const Vec* eye, const Vec* interest, const Vec* up, int32_t perspective) {
    SBL_ASSERT(kFile, rect);
    rect->eye = *eye;
    vec_sub(interest, eye, &rect->view);
    vec_normalize(&rect->view, &rect->dir);
    Vec up_n;
    vec_normalize(up, &up_n);
    vec_cross(&rect->dir, &up_n, &rect->side);
    vec_cross(&rect->side, &rect->dir, &rect->up);
    rect->distance = vec_mag(&rect->view);
    // The bounds start inside out, so the first shape added sets all four, and
    // SBL_ShadowRectIsValid stays false if nothing was added.
    rect->top = -FLT_MAX;
    rect->bottom = FLT_MAX;
    rect->left = FLT_MAX;
    rect->right = -FLT_MAX;
    rect->perspective = perspective;
}

bool SBL_ShadowRectIsValid(const SBL_ShadowRect* rect) {
    SBL_ASSERT(kFile, rect);
    return rect->top > rect->bottom && rect->right > rect->left;
}

// Grows the window to hold the sphere's outline. The orthographic case drops the centre onto the
// plane and keeps the radius. In perspective, centre and radius are first scaled about the eye by
// s, to the interest's distance.
void SBL_ShadowRectAddSphere(SBL_ShadowRect* rect, const Vec* position, float radius) {
    SBL_ASSERT(kFile, rect);
    SBL_ASSERT(kFile, position);
    SBL_ASSERT(kFile, radius > 0.0F);
    Vec v;
    vec_sub(position, &rect->eye, &v);
    const float d = vec_dot(&v, &rect->dir);
    Vec w;
    float reach = radius;
    if (rect->perspective) {
        if (d <= 0.0f) return;
        const float s = rect->distance / d;
        const float r = radius * s;
        // r reaches the distance exactly when the radius reaches d: the sphere then touches the
        // plane through the eye and has no finite outline. Returning also keeps a above zero
        // below.
        if (r >= rect->distance) return;
        Vec scaled;
        vec_scale(&v, &scaled, s);
        vec_sub(&scaled, &rect->view, &w);
        const float dd = rect->distance * rect->distance;
        const float q = vec_dot(&w, &w);
        const float e = std::sqrt(q);
        const float a = dd - r * r;
        SBL_ASSERT(kFile, a > 0.0F);
        const float r2 = r * r;
        // Distance from the projected centre to where the ray grazing the sphere's outer side
        // meets the plane. With distance 5, r 3 and e 0, a is 16 and reach is sqrt(9 * 25 * 16) /
        // 16 = 3.75, more than r. It holds along the offset and is used for all four sides, which
        // errs towards a larger window.
        reach = (r2 * e + std::sqrt(r2 * r2 * e * e + r2 * (dd + q) * a)) / a;
    } else {
        Vec along;
        vec_scale(&rect->dir, &along, d);
        vec_sub(&v, &along, &w);
    }
    const float h = vec_dot(&rect->side, &w);
    const float u = vec_dot(&rect->up, &w);
    rect->right = std::fmax(rect->right, h + reach);
    rect->left = std::fmin(rect->left, h - reach);
    rect->top = std::fmax(rect->top, u + reach);
    rect->bottom = std::fmin(rect->bottom, u - reach);
}

// The box is a flat rectangle facing the camera, given as signed offsets from position. In
// perspective the offsets scale with the centre: distance 100 and d 50 double them. A centre level
// with or behind the eye adds nothing.
void SBL_ShadowRectAddBox(SBL_ShadowRect* rect, const Vec* position, float top, float bottom, float left,
                          float right) {
    SBL_ASSERT(kFile, rect);
    SBL_ASSERT(kFile, position);
    Vec v;
    vec_sub(position, &rect->eye, &v);
    const float d = vec_dot(&v, &rect->dir);
    Vec w;
    if (rect->perspective) {
        if (d <= 0.0f) return;
        const float s = rect->distance / d;
        Vec scaled;
        vec_scale(&v, &scaled, s);
        vec_sub(&scaled, &rect->view, &w);
        top *= s;
        bottom *= s;
        left *= s;
        right *= s;
    } else {
        Vec along;
        vec_scale(&rect->dir, &along, d);
        vec_sub(&v, &along, &w);
    }
    const float h = vec_dot(&rect->side, &w);
    const float u = vec_dot(&rect->up, &w);
    rect->right = std::fmax(rect->right, h + right);
    rect->left = std::fmin(rect->left, h + left);
    rect->top = std::fmax(rect->top, u + top);
    rect->bottom = std::fmin(rect->bottom, u + bottom);
}

// Takes a window measured at the interest, as SBL_ShadowRect gathers it, and converts it to the
// camera's own form. Eye and interest must be in place first, because their distance enters the
// conversion.
void SBL_ShadowSetFrustum(SBL_Shadow* shadow, float top, float bottom, float left, float right) {
    SBL_ASSERT(kFile, shadow);
    SBL_CObj* c = shadow->camera;
    const float distance = SBL_CObjGetEyeDistance(c);
    SBL_ASSERT(kFile, distance > 0.0F);
    switch (c->projection_type) {
        case SBL_PROJ_ORTHO:
            SBL_CObjSetProjectionOrtho(c, top, bottom, left, right);
            break;
        case SBL_PROJ_FRUSTUM: {
            // A frustum is stored at its near plane, so the window shrinks in proportion: near 1,
            // distance 100 and top 50 give 0.5.
            const float scale = c->near / distance;
            SBL_ASSERT(kFile, scale > 0.0F);
            SBL_CObjSetProjectionFrustum(c, top * scale, bottom * scale, left * scale, right * scale);
            break;
        }
        case SBL_PROJ_PERSPECTIVE: {
            // The camera keeps a full vertical angle in degrees: the window's height seen at the interest.
            const float half_w = std::fmax(std::fabs(left), std::fabs(right));
            // This projection is centred, so the larger side of each pair decides. half_h 100 at
            // distance 100 gives 2 * 45 = 90 degrees.
            const float half_h = std::fmax(std::fabs(top), std::fabs(bottom));
            SBL_ASSERT(kFile, half_h > 0.0F);
            const float fov = 2.0f * std::atan2(half_h, distance) * 180.0f / kPi;
            SBL_CObjSetProjectionPerspective(c, fov, half_w / half_h);
            break;
        }
        default:
            SBL_AssertFailed(kFile, __LINE__, "0");
    }
}

// SBL_ShadowCopyTexture does not set the area itself, so this must run before the copy, and again
// after a size change.
void SBL_ShadowSetCopyArea(SBL_Shadow* shadow) {
    SBL_ASSERT(kFile, shadow);
    const SBL_ImageDesc* d = shadow->texture->imagedesc;
    copy_src(0, 0, d->width, d->height);
    copy_dst(d->width, d->height, kShadowCopyFormat, 0);
}

// Draws the casters in one flat colour over a backdrop. The single tev stage zeroes a, b and c and
// passes the raster colour through d, so no texture is involved. Without casters it returns before
// touching any state, and the image keeps its old content.
void SBL_ShadowRender(SBL_Shadow* shadow) {
    SBL_ASSERT(kFile, shadow);
    SBL_ASSERT(kFile, shadow->camera);
    SBL_ASSERT(kFile, shadow->texture);
    SBL_ASSERT(kFile, shadow->texture->imagedesc);
    if (shadow->casters == nullptr) return;
    SBL_CObjSetCurrent(shadow->camera);

    SBL_TevDesc tev{};
    tev.kind = 1;
    tev.stage = 0;
    tev.coord = 255;
    tev.map = 255;
    tev.chan = 4;
    tev.color_op = 0;
    tev.color_a = tev.color_b = tev.color_c = 15;
    tev.color_d = 10;
    tev.color_clamp = 1;
    tev.color_out = 0;
    tev.alpha_op = 0;
    tev.alpha_a = tev.alpha_b = tev.alpha_c = 7;
    tev.alpha_d = 5;
    tev.alpha_clamp = 1;
    tev.alpha_out = 0;
    SBL_ResetTevStages();
    SBL_SetupTevStageList(&tev);
    SBL_FlushNumTexGens();
    const SBL_PEDesc pe{0x09, 0, 0, 0, 0, 4, 5, 15, 7, 7, 0, 7};
    SBL_StateSetPEDesc(0, &pe);

    SBL_Chan chan{nullptr, 4, {0, 0, 0, 0}, {255, 255, 255, 255}, 0, 0, 0, 0, 2, 2};
    SBL_SetupChannelList(&chan);
    const SBL_ImageDesc* d = shadow->texture->imagedesc;
    scissor(0, 0, d->width, d->height);
    background_quad(shadow->camera);

    chan.material = {shadow->intensity, shadow->intensity, shadow->intensity, 255};
    SBL_SetupChannelList(&chan);
    // Casters stay off a two-pixel rim, so the image's edge texels keep the backdrop colour. A 64
    // by 64 image leaves 60 by 60 starting at (2, 2).
    scissor(kBorderPixels, kBorderPixels, d->width - 2u * kBorderPixels, d->height - 2u * kBorderPixels);
    for (SBL_SList* l = shadow->casters; l != nullptr; l = l->next) {
        SBL_JObjDispAll(static_cast<SBL_JObj*>(l->data), nullptr, kCasterPasses, kGeometryOnly);
    }
    SBL_CObjEndCurrent();
}

// Copies the rendered image into the texture, then builds the matrix that takes world positions to
// it. The camera must not change between SBL_ShadowRender and this call, since the matrix is made
// from its present state.
void SBL_ShadowCopyTexture(SBL_Shadow* shadow) {
    SBL_ASSERT(kFile, shadow);
    SBL_ImageDesc* d = shadow->texture->imagedesc;
    if (d->image_ptr == nullptr) SBL_ShadowSetSize(shadow, d->width, d->height);
    copy_tex(const_cast<uint8_t*>(d->image_ptr), 1);
    // Cached texels have to be dropped after the copy, or a later draw could sample the image's
    // old content.
    GXFlushPixelControl();
    gx_tex_cache_invalidate();
    SBL_CObj* c = shadow->camera;
    Mtx p;
    float t, b, l, r;
    near_window(c, &t, &b, &l, &r);
    switch (c->projection_type) {
        case SBL_PROJ_ORTHO:
            tex_proj_ortho(p, t, b, l, r, shadow->scale_s, shadow->scale_t, shadow->trans_s, shadow->trans_t);
            break;
        case SBL_PROJ_FRUSTUM:
            tex_proj_frustum(p, t, b, l, r, c->near, shadow->scale_s, shadow->scale_t, shadow->trans_s,
                             shadow->trans_t);
            break;
        case SBL_PROJ_PERSPECTIVE:
            tex_proj_perspective(p, c->projection[0], c->projection[1], shadow->scale_s, shadow->scale_t,
                                 shadow->trans_s, shadow->trans_t);
            break;
        default:
            SBL_AssertFailed(kFile, __LINE__, "0");
    }
    MtxConcat34(p, SBL_CObjGetViewingMtxPtr(c), shadow->texture->mtx);
}

// The pixels remain the shadow's: the pointer is null until a buffer exists and dangles after a
// resize or removal.
const uint8_t* SBL_ShadowImage(const SBL_Shadow* shadow, uint16_t* width, uint16_t* height) {
    const SBL_ImageDesc* d = shadow->texture->imagedesc;
    if (width != nullptr) *width = d->width;
    if (height != nullptr) *height = d->height;
    return d->image_ptr;
}

int32_t SBL_ShadowCasterCount(const SBL_Shadow* shadow) {
    int32_t n = 0;
    for (const SBL_SList* l = shadow->casters; l != nullptr; l = l->next) ++n;
    return n;
}
