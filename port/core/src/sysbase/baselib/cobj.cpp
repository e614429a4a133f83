// Cameras: the class, the four render-pass set-ups, projections, the lazily
// calculated view matrix and its inverse, roll and up vectors, and animation.
// Main thread only.
#include "game/sbl/cobj.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/gx_trace.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/video.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/cobj.cpp";
constexpr double kPiDouble = 3.14159265358979323846;

// The class SBL_CObjAlloc creates; null means sblCObj.
SBL_CObjInfo* g_default_class = nullptr;
// No reference is taken on the current camera, so its holder must keep it alive while it is in use
// here.
SBL_CObj* g_current = nullptr;

void gx_viewport(float x, float y, float w, float h, float n, float f) { GXSetViewport(x, y, w, h, n, f); }
void gx_scissor(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { GXSetScissor(x, y, w, h); }
void gx_projection(const Mtx44 m, uint32_t type) { GXSetProjection(m, type); }
// Viewport, scissor and projection go through this table so that they can be redirected. The
// field-rendering viewport in SBL_CObjSetCurrent calls GX directly.
SBL_CObjGxCalls g_calls = {gx_viewport, gx_scissor, gx_projection};

// Without a current camera the view is the identity. The matrix is static so that the returned
// pointer stays good after the call.
const float (*current_view())[4] {
    static const Mtx kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    return g_current != nullptr ? SBL_CObjGetViewingMtxPtr(g_current) : kIdentity;
}
const float (*current_inverse_view())[4] {
    static const Mtx kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    return g_current != nullptr ? SBL_CObjGetInvViewingMtxPtr(g_current) : kIdentity;
}

// Zero and anything up to FLT_MIN in each component counts as no direction; the callers use this
// before dividing by a length.
bool all_tiny(const Vec& v) {
    return std::fabs(v.x) <= FLT_MIN && std::fabs(v.y) <= FLT_MIN && std::fabs(v.z) <= FLT_MIN;
}
// Divides by the length without a test, so a zero vector must be ruled out by the caller.
Vec normalized(const Vec& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

// GX takes unsigned places and sizes: a negative one (a scissor or band that
// ends before it starts, an edge left of the screen) is none, not a wrapped size.
uint32_t gx_unsigned(float v) {
    // Written as a negated comparison so that NaN gives 0 as well.
    if (!(v > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32. Casting a float past the integer's range is
    // undefined, so values from there on become the maximum.
    return v < 4294967040.0f ? static_cast<uint32_t>(v) : 0xFFFFFFFFu;
}

void set_viewport_traced(float x, float y, float w, float h) {
    sbl_gx_trace("GXSetViewport %g %g %g %g near %g far %g", x, y, w, h, 0.0, 1.0);
    g_calls.viewport(x, y, w, h, 0.0f, 1.0f);
}

// The matrix and its GX type belong together: the type tells GX how to read the matrix, so both
// come from one call.
void set_projection(SBL_CObj* c) {
    Mtx44 m;
    const uint32_t type = SBL_CObjGetProjectionMtx(c, m);
    SBL_CObjSetProjectionMtx(m, type);
}

// Half the height of the view at the near plane. The angle is the full vertical one in degrees: 90
// degrees with near 1 gives 1.
float perspective_u(const SBL_CObj* c) {
    return c->near * static_cast<float>(std::tan(c->projection[0] * kPiDouble / 180.0 / 2.0));
}

// The projection of a band: the rows [top', bottom'] of the view.
void band_projection(SBL_CObj* c, float k, bool upper) {
    Mtx44 m;
    // k is the share of the full view height that the band shows, taken from the top for the upper
    // band and from the bottom for the lower one. A k of 1 gives the whole view in either case.
    if (c->projection_type == SBL_PROJ_PERSPECTIVE) {
        const float u = perspective_u(c);
        const float aspect = c->projection[1];
        // With k 0.75 the upper band runs from u to -0.5u and the lower one from 0.5u to -u, each
        // 1.5u of the full 2u.
        const float top = upper ? u : (2 * k - 1) * u;
        const float bottom = upper ? (1 - 2 * k) * u : -u;
        // A band is no longer centred on the view axis, so even a perspective camera needs the
        // general frustum here.
        Mtx44Frustum(m, top, bottom, -aspect * u, aspect * u, c->near, c->far);
        SBL_CObjSetProjectionMtx(m, 0);
        return;
    }
    const float t = c->projection[0], b = c->projection[1];
    // The same split for given edges: with t 10, b -10 and k 0.75 the upper band ends at -5 and
    // the lower one starts at 5.
    const float top = upper ? t : b + k * (t - b);
    const float bottom = upper ? t - k * (t - b) : b;
    if (c->projection_type == SBL_PROJ_ORTHO) {
        Mtx44Ortho(m, top, bottom, c->projection[2], c->projection[3], c->near, c->far);
        SBL_CObjSetProjectionMtx(m, 1);
    } else {
        Mtx44Frustum(m, top, bottom, c->projection[2], c->projection[3], c->near, c->far);
        SBL_CObjSetProjectionMtx(m, 0);
    }
}

int cobj_init(void* object) {
    auto* c = static_cast<SBL_CObj*>(object);
    // Both matrices start out stale because nothing has been calculated yet.
    c->flags = COBJ_VIEW_STALE | COBJ_INV_STALE;
    // The camera holds these two objects from its creation on and drops them in cobj_release.
    c->eyepos = SBL_WObjAlloc();
    c->interest = SBL_WObjAlloc();
    return 0;
}

void cobj_release(void* object) {
    auto* c = static_cast<SBL_CObj*>(object);
    SBL_AObjRemove(c->aobj);
    c->aobj = nullptr;
    SBL_WObjUnref(c->eyepos);
    SBL_WObjUnref(c->interest);
    c->eyepos = c->interest = nullptr;
    SBL_MtxFree(c->inv_view_mtx);
    c->inv_view_mtx = nullptr;
    // The parent's release is called by hand, since this function has taken its slot. It comes
    // last, after the camera's own parts are gone.
    sblObj.release(object);
}

void cobj_forget(SBL_ClassInfo* info) {
    // Forgetting a derived class passes through here too, so info tells which class is meant. A
    // forgotten default class gives way to sblCObj, while the current camera is dropped only when
    // sblCObj itself goes.
    if (g_default_class != nullptr && &g_default_class->base == info) g_default_class = nullptr;
    if (info == &sblCObj.base) g_current = nullptr;
    sblObj.forget(info);
}

int cobj_load(SBL_CObj* c, const SBL_CObjDesc* desc) {
    // The flags must be in place before the up vector or roll is set below, because those setters
    // look at COBJ_UP_VECTOR to decide what to store.
    c->flags = desc->common.flags;
    // The viewport is kept as left, right, top, bottom, not as a corner and a size. The scissor
    // below uses the same order.
    c->viewport[0] = desc->common.viewport.xmin;
    c->viewport[1] = desc->common.viewport.xmax;
    c->viewport[2] = desc->common.viewport.ymin;
    c->viewport[3] = desc->common.viewport.ymax;
    c->scissor[0] = desc->common.scissor.left;
    c->scissor[1] = desc->common.scissor.right;
    c->scissor[2] = desc->common.scissor.top;
    c->scissor[3] = desc->common.scissor.bottom;
    SBL_WObjInit(c->eyepos, desc->common.eyepos);
    SBL_WObjInit(c->interest, desc->common.interest);
    c->near = desc->common.nnear;
    c->far = desc->common.ffar;
    if (c->flags & COBJ_UP_VECTOR) {
        // A descriptor that asks for an up vector but has none gets the world's Y axis.
        const Vec up = desc->common.up_vector != nullptr
                           ? Vec{desc->common.up_vector->x, desc->common.up_vector->y, desc->common.up_vector->z}
                           : Vec{0, 1, 0};
        SBL_CObjSetUpVector(c, &up);
    } else {
        SBL_CObjSetRoll(c, desc->common.roll);
    }
    const auto& f = desc->frustum;
    switch (desc->common.projection_type) {
        // For a perspective camera the descriptor's top and bottom fields carry the field of view
        // and the aspect.
        case SBL_PROJ_PERSPECTIVE: SBL_CObjSetProjectionPerspective(c, f.top, f.bottom); break;
        case SBL_PROJ_FRUSTUM: SBL_CObjSetProjectionFrustum(c, f.top, f.bottom, f.left, f.right); break;
        case SBL_PROJ_ORTHO: SBL_CObjSetProjectionOrtho(c, f.top, f.bottom, f.left, f.right); break;
        default: SBL_AssertFailed(kFile, __LINE__, "0");
    }
    return 0;
}

// Kinds 1 to 3 are the eye's x, y and z, 5 to 7 the interest's, then roll, field of view, near and
// far. Other kinds are ignored. Values go through the public setters, so the checks and stale
// marks there apply to animation too.
void cobj_apply_track(SBL_CObj* c, uint32_t kind, const float* value) {
    Vec p;
    switch (kind) {
        case 1:
        case 2:
        case 3:
            // One track drives one coordinate, so the position is read, changed in that place and
            // written back. Kind 2 replaces y and keeps x and z.
            SBL_CObjGetEyePosition(c, &p);
            (&p.x)[kind - 1] = *value;
            SBL_CObjSetEyePosition(c, &p);
            break;
        case 5:
        case 6:
        case 7:
            SBL_CObjGetInterest(c, &p);
            (&p.x)[kind - 5] = *value;
            SBL_CObjSetInterest(c, &p);
            break;
        case 9: SBL_CObjSetRoll(c, *value); break;
        case 10: SBL_CObjSetFov(c, *value); break;
        case 11: SBL_CObjSetNear(c, *value); break;
        case 12: SBL_CObjSetFar(c, *value); break;
        default: break;
    }
}

void cobj_track_fn(void* obj, uint32_t kind, const float* value) {
    auto* c = static_cast<SBL_CObj*>(obj);
    // Goes through the object's own class, so a derived camera can put its own apply_track in
    // front of this one.
    reinterpret_cast<SBL_CObjInfo*>(c->obj.class_info)->apply_track(c, kind, value);
}

void register_cobj() {
    // Must come before the assignments below, as it copies the parent's operations over the slots.
    // load and apply_track lie beyond the parent's record and are not inherited from it.
    SBL_ClassInit(&sblCObj.base, &sblObj, kSblLibraryName, "sbl_cobj", sizeof(SBL_CObjInfo), sizeof(SBL_CObj));
    sblCObj.base.init = cobj_init;
    sblCObj.base.release = cobj_release;
    sblCObj.base.forget = cobj_forget;
    sblCObj.load = cobj_load;
    sblCObj.apply_track = cobj_apply_track;
    // From here on the matrix code asks these two functions for the view, so it follows whichever
    // camera is current.
    sbl_math_set_view_source(current_view, current_inverse_view);
}

// The up vector a roll gives about the eye vector E.
bool up_of_roll(SBL_CObj* c, float roll, Vec* out) {
    Vec e;
    // Without a direction of view there is nothing to roll about, and out is left untouched.
    if (!SBL_CObjGetEyeVector(c, &e)) return false;
    Vec u0;
    // Builds a unit vector at right angles to e. Normally it leans towards world Y: e (0,0,-1)
    // gives (0,1,0). Within 0.0001 of straight up or down that formula would divide by nearly
    // zero, so X is used instead: e (0,-1,0) gives (1,0,0).
    if (1.0 - std::fabs(static_cast<double>(e.y)) < 0.0001) {
        const float s = std::sqrt(e.y * e.y + e.z * e.z);
        u0 = {s, -e.x * e.y / s, -e.x * e.z / s};
    } else {
        const float s = std::sqrt(e.x * e.x + e.z * e.z);
        u0 = {-e.x * e.y / s, s, -e.y * e.z / s};
    }
    Mtx r;
    // The roll is in radians and turns the vector about the line of sight, with its sign reversed;
    // roll_of_up reverses it back.
    MtxRotateVectorRad(r, &e, -roll);
    mtx_rotate_vec(r, &u0, &u0);
    *out = normalized(u0);
    return true;
}

// The inverse of up_of_roll. It looks along e with no roll, expresses up in that view and measures
// its angle from the vertical. For v (-1,1) the roll is a quarter of pi. With no direction of view
// the answer is 0.
float roll_of_up(SBL_CObj* c, const Vec* up) {
    Vec e;
    if (!SBL_CObjGetEyeVector(c, &e)) return 0.0f;
    // An up vector along the line of sight has no part across the view, so it gives no roll.
    if (1.0f - std::fabs(vec_dot(up, &e)) < FLT_MIN) return 0.0f;
    Mtx m;
    const Vec origin = {0, 0, 0}, world_up = {0, 1, 0};
    MtxCameraLookAt(m, &origin, &world_up, &e);
    Vec v;
    mtx_rotate_vec(m, up, &v);
    // An up vector lying flat in the view is a quarter turn, to the side opposite the sign of v.x.
    if (v.y == 0.0f) return v.x <= 0.0f ? 1.5707964f : -1.5707964f;
    return std::atan2(-v.x, v.y);
}

}  // namespace

SBL_CObjInfo sblCObj = {{{register_cobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr};

void SBL_CObjSetGxCalls(const SBL_CObjGxCalls* calls) {
    // The table is copied, so the caller's need not outlive the call. Null brings back the plain
    // GX functions.
    g_calls = calls != nullptr ? *calls : SBL_CObjGxCalls{gx_viewport, gx_scissor, gx_projection};
}

void SBL_CObjSetDefaultClass(SBL_CObjInfo* info) {
    // Objects of this class are used as SBL_CObj and its record as SBL_CObjInfo, so a class
    // outside the camera family is a fault. Null is allowed and restores sblCObj.
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblCObj.base))
        SBL_AssertFailed(kFile, __LINE__, "sblIsDescendantOf(info, &sblCObj)");
    g_default_class = info;
}

SBL_CObj* SBL_CObjAlloc() {
    auto* cobj = static_cast<SBL_CObj*>(SBL_NewObject(g_default_class != nullptr ? &g_default_class->base : &sblCObj.base));
    SBL_ASSERT(kFile, cobj);
    return cobj;
}

SBL_CObj* SBL_CObjLoadDesc(const SBL_CObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_CObj* c = SBL_CObjAlloc();
    // The load of the object's own class is used, which lets a derived default class read the
    // descriptor its own way.
    reinterpret_cast<SBL_CObjInfo*>(c->obj.class_info)->load(c, desc);
    return c;
}

void SBL_CObjInit(SBL_CObj* cobj, const SBL_CObjDesc* desc) {
    if (cobj != nullptr && desc != nullptr) reinterpret_cast<SBL_CObjInfo*>(cobj->obj.class_info)->load(cobj, desc);
}

// Rejects beforehand what would stop the program during loading: an unknown projection type ends
// in an assertion in cobj_load, and an up vector of no length in one in SBL_CObjSetUpVector. A
// null descriptor passes, as SBL_CObjLoadDesc returns null for it.
bool SBL_CObjCheckDesc(const SBL_CObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size) {
    if (desc == nullptr) return true;
    const auto& d = desc->common;
    if (d.projection_type < SBL_PROJ_PERSPECTIVE || d.projection_type > SBL_PROJ_ORTHO) {
        std::snprintf(message, message_size, "%s has a projection of unknown type %u.", file,
                      static_cast<unsigned>(d.projection_type));
        return false;
    }
    if ((d.flags & COBJ_UP_VECTOR) && d.up_vector != nullptr &&
        all_tiny(Vec{d.up_vector->x, d.up_vector->y, d.up_vector->z})) {
        std::snprintf(message, message_size, "%s has an up vector of no direction.", file);
        return false;
    }
    // Equal edges pass: a scissor of no area is allowed, one that runs backwards is not.
    if (d.scissor.right < d.scissor.left || d.scissor.bottom < d.scissor.top) {
        std::snprintf(message, message_size, "%s has a scissor whose right or bottom edge lies before its left or top.",
                      file);
        return false;
    }
    return SBL_WObjCheckDesc(d.eyepos, known_joint, context, file, message, message_size) &&
           SBL_WObjCheckDesc(d.interest, known_joint, context, file, message, message_size);
}

bool SBL_CObjCheckAnimDesc(const SBL_CameraAnim* anim, SBL_KnownJointFn known_joint, void* context,
                           const char* file, char* message, uint32_t message_size) {
    if (anim == nullptr) return true;
    if (!SBL_AObjCheckKnownTarget(anim->aobjdesc, known_joint, context, file, message, message_size) ||
        !SBL_WObjCheckAnimDesc(anim->eye_anim, known_joint, context, file, message, message_size) ||
        !SBL_WObjCheckAnimDesc(anim->interest_anim, known_joint, context, file, message, message_size))
        return false;
    // Each list ends, but lists that share their curves multiply them: a start
    // loads every one, so the whole animation is held to the bound of one list.
    constexpr uint32_t kLimit = kSblMaxChainLength;
    uint32_t curves = SBL_AObjCurveCount(anim->aobjdesc, kLimit);
    // Each further count gets the room that is left: with a limit of 1000 and 600 curves so far,
    // 400. The test before it keeps the unsigned subtraction from wrapping.
    if (curves <= kLimit) curves += SBL_WObjAnimCurveCount(anim->eye_anim, kLimit - curves);
    if (curves <= kLimit) curves += SBL_WObjAnimCurveCount(anim->interest_anim, kLimit - curves);
    if (curves <= kLimit) return true;
    std::snprintf(message, message_size, "%s holds a camera animation of more than %u curves.", file, kLimit);
    return false;
}

void SBL_CObjUnref(SBL_CObj* cobj) {
    if (cobj != nullptr && SBL_ObjDropRef(cobj)) SBL_ObjEnd(cobj);
}

// Sends viewport, scissor and projection for the kind of pass now running, then brings the view
// matrix up to date. False means a null camera, or a band of the screen that holds none of this
// camera's view; the caller then has nothing to draw.
bool SBL_CObjSetCurrent(SBL_CObj* c) {
    if (c == nullptr) return false;
    // Set before the passes are told apart, so the camera is current even when a band pass returns
    // false.
    g_current = c;
    const GXRenderModeObj& mode = SBL_CurrentRenderMode();
    const float left = c->viewport[0], right = c->viewport[1], top = c->viewport[2], bottom = c->viewport[3];
    switch (SBL_CurrentPassType()) {
        case 0: {
            // Camera places are given for a 640 by 480 screen and scaled to the real buffer: with
            // efb_height 240, sy is 0.5 and a bottom of 480 becomes 240.
            const double sx = mode.fb_width / 640.0, sy = mode.efb_height / 480.0;
            const float x = static_cast<float>(left * sx), y = static_cast<float>(top * sy);
            // The size is the difference of the scaled edges, not a scaled size, so it agrees with
            // the edges.
            const float w = static_cast<float>(right * sx) - x, h = static_cast<float>(bottom * sy) - y;
            if (mode.field_rendering) {
                GXSetViewportForField(x, y, w, h, 0.0f, 1.0f, 0);
            } else {
                set_viewport_traced(x, y, w, h);
            }
            const float sl = static_cast<float>(c->scissor[0] * sx), sr = static_cast<float>(c->scissor[1] * sx);
            const float st = static_cast<float>(c->scissor[2] * sy), sb = static_cast<float>(c->scissor[3] * sy);
            g_calls.scissor(gx_unsigned(sl), gx_unsigned(st), gx_unsigned(sr - sl), gx_unsigned(sb - st));
            set_projection(c);
            break;
        }
        case 1: {
            // Upper band of a picture taller than the buffer. The view is cut at the buffer's
            // height: a viewport from 0 to 480 with height 264 leaves h 264 and a share k of 0.55.
            const float height = mode.efb_height;
            // The whole view lies below this band.
            if (top >= height) return false;
            const float clipped = bottom < height ? bottom : height;
            const float h = clipped - top;
            g_calls.scissor(gx_unsigned(left), gx_unsigned(top), gx_unsigned(right - left), gx_unsigned(h));
            set_viewport_traced(left, top, right - left, h);
            band_projection(c, h / (bottom - top), true);
            break;
        }
        case 2: {
            // The lower band starts 8 rows before the upper one ends, so the two overlap. With
            // height 264 the cut is at row 256, and a viewport from 0 to 480 leaves 224 rows here.
            const float cut = static_cast<float>(mode.efb_height) - 8.0f;
            if (cut > bottom) return false;
            // The scissor's top in rows of this band. One that begins above the cut starts at 0.
            const float stop = c->scissor[2] - cut > 0 ? c->scissor[2] - cut : 0.0f;
            g_calls.scissor(c->scissor[0], gx_unsigned(stop), gx_unsigned(c->scissor[1] - c->scissor[0]),
                            gx_unsigned((c->scissor[3] - cut) - stop));
            // The view's top in rows of the band, 0 when the view began in the upper band.
            const float y = (top > cut ? top : cut) - cut;
            const float h = (bottom - cut) - y;
            set_viewport_traced(left, y, right - left, h);
            band_projection(c, h / (bottom - top), false);
            break;
        }
        case 3:
            // No scaling and no band: viewport and scissor are taken as buffer places directly.
            set_viewport_traced(left, top, right - left, bottom - top);
            g_calls.scissor(c->scissor[0], c->scissor[2], gx_unsigned(c->scissor[1] - c->scissor[0]),
                            gx_unsigned(c->scissor[3] - c->scissor[2]));
            set_projection(c);
            break;
        default:
            SBL_Panic(kFile, __LINE__, "unkown type of render pass.\n");
    }
    // Done here so that SBL_CObjGetInvViewingMtxPtrDirect, which does not refresh the view itself,
    // starts from a current matrix.
    SBL_CObjMakeViewMtx(c);
    return true;
}

// The camera stays current after this call, so SBL_CObjGetCurrent and the view source keep
// answering with it.
void SBL_CObjEndCurrent() {}

SBL_CObj* SBL_CObjGetCurrent() { return g_current; }

// Returns the GX type along with the matrix: 0 for perspective and frustum, 1 for orthographic.
uint32_t SBL_CObjGetProjectionMtx(const SBL_CObj* c, Mtx44 m) {
    switch (c->projection_type) {
        case SBL_PROJ_PERSPECTIVE: {
            // Half the vertical angle, in degrees before the conversion. At 90 degrees t is 1, so
            // with an aspect of 2 the matrix scales x by 0.5 and y by 1.
            const float t = static_cast<float>(std::tan(c->projection[0] * kPiDouble / 180.0 / 2.0));
            const float cot = 1.0f / t;
            const float range = c->far - c->near;
            // After the division by w, depth runs from -1 at the near plane to 0 at the far one,
            // the range GX clips to.
            const float rows[4][4] = {{cot / c->projection[1], 0, 0, 0},
                                      {0, cot, 0, 0},
                                      {0, 0, -c->near / range, -c->far * c->near / range},
                                      {0, 0, -1, 0}};
            std::memcpy(m, rows, sizeof(rows));
            return 0;
        }
        case SBL_PROJ_FRUSTUM:
            Mtx44Frustum(m, c->projection[0], c->projection[1], c->projection[2], c->projection[3], c->near, c->far);
            return 0;
        case SBL_PROJ_ORTHO:
            Mtx44Ortho(m, c->projection[0], c->projection[1], c->projection[2], c->projection[3], c->near, c->far);
            return 1;
        default:
            return 1;
    }
}

void SBL_CObjSetProjectionMtx(const Mtx44 m, uint32_t type) {
    sbl_gx_trace("GXSetProjection type %d  [%g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g]", type, m[0][0],
                 m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3],
                 m[3][0], m[3][1], m[3][2], m[3][3]);
    g_calls.projection(m, type);
}

// Recalculates the matrix when it is marked stale or when the eye or interest object has moved on
// its own, and otherwise returns at once. It is cheap enough to call before every use of view_mtx.
void SBL_CObjMakeViewMtx(SBL_CObj* c) {
    // With this flag the matrix is left as it stands, whatever happens to the eye, interest or
    // roll.
    if (c->flags & COBJ_VIEW_FIXED) return;
    const bool moved = (c->eyepos != nullptr && (c->eyepos->flags & WOBJ_CHANGED)) ||
                       (c->interest != nullptr && (c->interest->flags & WOBJ_CHANGED));
    if (!(c->flags & COBJ_VIEW_STALE) && !moved) return;
    Vec eye, interest, up;
    SBL_CObjGetEyePosition(c, &eye);
    SBL_CObjGetInterest(c, &interest);
    // In roll mode there is no up vector while eye and interest coincide, so world Y stands in.
    if (!SBL_CObjGetUpVector(c, &up)) up = {0, 1, 0};
    MtxCameraLookAt(c->view_mtx, &eye, &up, &interest);
    // The marks are cleared once the positions have been used, or the matrix would be calculated
    // again on every call.
    c->eyepos->flags &= ~WOBJ_CHANGED;
    c->interest->flags &= ~WOBJ_CHANGED;
    // The inverse is marked stale, not calculated, so the work is done when someone asks for it.
    c->flags = (c->flags & ~COBJ_VIEW_STALE) | COBJ_INV_STALE;
}

// The pointer leads into the camera itself, so a later recalculation changes what it shows.
// SBL_CObjGetViewingMtx gives a copy.
float (*SBL_CObjGetViewingMtxPtr(SBL_CObj* c))[4] {
    SBL_CObjMakeViewMtx(c);
    return c->view_mtx;
}

void SBL_CObjGetViewingMtx(SBL_CObj* c, Mtx out) { MtxCopy34(SBL_CObjGetViewingMtxPtr(c), out); }

// Inverts view_mtx as it stands, without checking whether the eye or interest has moved. Use
// SBL_CObjGetInvViewingMtxPtr when that is not known to be settled.
float (*SBL_CObjGetInvViewingMtxPtrDirect(SBL_CObj* c))[4] {
    if (c->inv_view_mtx == nullptr) {
        // Allocated on the first request and freed in cobj_release. The stale mark is needed
        // because the new matrix holds no inverse yet, even if the flag had been cleared before.
        c->inv_view_mtx = SBL_MtxAlloc();
        c->flags |= COBJ_INV_STALE;
    }
    if (c->flags & COBJ_INV_STALE) {
        MtxInvert34(c->view_mtx, c->inv_view_mtx);
        c->flags &= ~COBJ_INV_STALE;
    }
    return c->inv_view_mtx;
}

float (*SBL_CObjGetInvViewingMtxPtr(SBL_CObj* c))[4] {
    // Must come first: it is what marks the inverse stale after a move.
    SBL_CObjMakeViewMtx(c);
    return SBL_CObjGetInvViewingMtxPtrDirect(c);
}

void SBL_CObjGetEyePosition(SBL_CObj* cobj, Vec* out) {
    SBL_ASSERT(kFile, cobj);
    SBL_WObjGetPosition(cobj->eyepos, out);
}
void SBL_CObjSetEyePosition(SBL_CObj* cobj, const Vec* pos) {
    SBL_ASSERT(kFile, cobj);
    // No stale flag of the camera is set here; SBL_CObjMakeViewMtx looks at WOBJ_CHANGED on the
    // eye object instead. The interest works the same way.
    SBL_WObjSetPosition(cobj->eyepos, pos);
}
void SBL_CObjGetInterest(SBL_CObj* cobj, Vec* out) {
    SBL_ASSERT(kFile, cobj);
    SBL_WObjGetPosition(cobj->interest, out);
}
void SBL_CObjSetInterest(SBL_CObj* cobj, const Vec* pos) {
    SBL_ASSERT(kFile, cobj);
    SBL_WObjSetPosition(cobj->interest, pos);
}

// Unit direction from eye to interest: eye (0,0,10) and interest at the origin give (0,0,-1).
// Returns false and leaves out alone when an object is missing or the two points coincide.
bool SBL_CObjGetEyeVector(SBL_CObj* c, Vec* out) {
    if (c == nullptr || c->eyepos == nullptr || c->interest == nullptr) return false;
    Vec eye, interest;
    SBL_WObjGetPosition(c->eyepos, &eye);
    SBL_WObjGetPosition(c->interest, &interest);
    const Vec v = {interest.x - eye.x, interest.y - eye.y, interest.z - eye.z};
    if (std::fabs(v.x) < FLT_MIN && std::fabs(v.y) < FLT_MIN && std::fabs(v.z) < FLT_MIN) return false;
    *out = normalized(v);
    return true;
}

// A null camera gives 0, while a camera without an eye or interest object is a fault.
float SBL_CObjGetEyeDistance(SBL_CObj* cobj) {
    if (cobj == nullptr) return 0.0f;
    SBL_ASSERT(kFile, cobj->eyepos);
    SBL_ASSERT(kFile, cobj->interest);
    Vec eye, interest;
    SBL_WObjGetPosition(cobj->eyepos, &eye);
    SBL_WObjGetPosition(cobj->interest, &interest);
    return std::sqrt(point_distance_sq(&eye, &interest));
}

bool SBL_CObjGetUpVector(SBL_CObj* c, Vec* out) {
    if (c == nullptr || out == nullptr) return false;
    // COBJ_UP_VECTOR decides which part of u is valid: the stored vector, or a roll from which the
    // vector is worked out against the present eye direction.
    if (c->flags & COBJ_UP_VECTOR) {
        *out = c->u.up_vector;
        return true;
    }
    return up_of_roll(c, c->u.roll, out);
}

void SBL_CObjSetUpVector(SBL_CObj* c, const Vec* up) {
    // A camera in roll mode keeps only a roll, so the vector is turned into one. SBL_CObjSetRoll
    // does the reverse in the other mode; since each converts only when the flag is against it,
    // the two cannot call each other endlessly.
    if (!(c->flags & COBJ_UP_VECTOR)) {
        SBL_CObjSetRoll(c, roll_of_up(c, up));
        return;
    }
    if (all_tiny(*up)) {
        sbl_report("illegal up vector.");
        SBL_AssertFailed(kFile, __LINE__, "0");
    }
    const Vec n = normalized(*up);
    // Compared after normalizing, so (0,2,0) over a stored (0,1,0) is no change and costs no
    // recalculation.
    if (n.x != c->u.up_vector.x || n.y != c->u.up_vector.y || n.z != c->u.up_vector.z) {
        c->u.up_vector = n;
        c->flags |= COBJ_VIEW_STALE | COBJ_INV_STALE;
    }
}

void SBL_CObjSetRoll(SBL_CObj* c, float roll) {
    if (c->flags & COBJ_UP_VECTOR) {
        Vec up;
        // If eye and interest coincide there is no axis to roll about, and the stored up vector
        // stays as it was.
        if (up_of_roll(c, roll, &up)) SBL_CObjSetUpVector(c, &up);
        return;
    }
    if (roll != c->u.roll) {
        c->u.roll = roll;
        c->flags |= COBJ_VIEW_STALE | COBJ_INV_STALE;
    }
}

// Left is the cross product of up and eye vector: up (0,1,0) and eye vector (0,0,-1) give
// (-1,0,0). Returns 0 on success. On failure it returns -1, and out still gets a usable unit
// vector.
int SBL_CObjGetLeftVector(SBL_CObj* c, Vec* out) {
    Vec e, up;
    if (SBL_CObjGetEyeVector(c, &e) && SBL_CObjGetUpVector(c, &up)) {
        Vec left;
        vec_cross(&up, &e, &left);
        // Up along the line of sight makes the product vanish, and normalizing it would divide by
        // zero.
        if (!all_tiny(left)) {
            *out = normalized(left);
            return 0;
        }
    }
    *out = {1, 0, 0};
    return -1;
}

// Near and far need no stale mark: they do not enter the view matrix, and the projection is built
// afresh in SBL_CObjSetCurrent.
void SBL_CObjSetNear(SBL_CObj* c, float v) { c->near = v; }
void SBL_CObjSetFar(SBL_CObj* c, float v) { c->far = v; }

// The meaning of projection[] depends on the type: here the vertical angle in degrees and the
// aspect, for the other two types top, bottom, left and right.
void SBL_CObjSetProjectionPerspective(SBL_CObj* c, float fov, float aspect) {
    c->projection_type = SBL_PROJ_PERSPECTIVE;
    c->projection[0] = fov;
    c->projection[1] = aspect;
}
void SBL_CObjSetProjectionFrustum(SBL_CObj* c, float top, float bottom, float left, float right) {
    c->projection_type = SBL_PROJ_FRUSTUM;
    c->projection[0] = top;
    c->projection[1] = bottom;
    c->projection[2] = left;
    c->projection[3] = right;
}
void SBL_CObjSetProjectionOrtho(SBL_CObj* c, float top, float bottom, float left, float right) {
    SBL_CObjSetProjectionFrustum(c, top, bottom, left, right);
    // Set after the call, which stores the frustum type.
    c->projection_type = SBL_PROJ_ORTHO;
}
void SBL_CObjSetFov(SBL_CObj* c, float fov) {
    // For other types slot 0 is the top edge, so the call is ignored instead of overwriting it.
    if (c->projection_type == SBL_PROJ_PERSPECTIVE) c->projection[0] = fov;
}

void SBL_CObjSetViewportfx4(SBL_CObj* c, float left, float right, float top, float bottom) {
    c->viewport[0] = left;
    c->viewport[1] = right;
    c->viewport[2] = top;
    c->viewport[3] = bottom;
}

void SBL_CObjSetScissorx4(SBL_CObj* c, uint16_t left, uint16_t right, uint16_t top, uint16_t bottom) {
    c->scissor[0] = left;
    c->scissor[1] = right;
    c->scissor[2] = top;
    c->scissor[3] = bottom;
}

// Draws a rectangle that fills the view halfway between the near and far planes, where neither
// plane clips it. With 90 degrees, near 1 and far 99, d is 50 and the top edge is 50.
void SBL_CObjEraseScreen(SBL_CObj* c, bool color, bool alpha, bool depth) {
    if (!color && !alpha && !depth) return;
    const float d = (c->near + c->far) / 2;
    float top, bottom, left, right;
    if (c->projection_type == SBL_PROJ_PERSPECTIVE) {
        top = static_cast<float>(std::tan(c->projection[0] * kPiDouble / 180.0 / 2.0)) * d;
        bottom = -top;
        right = c->projection[1] * top;
        left = -right;
    } else if (c->projection_type == SBL_PROJ_FRUSTUM) {
        // Frustum edges are given at the near plane and grow with distance, hence the factor d /
        // near. Orthographic edges below are the same at every depth.
        top = c->projection[0] * d / c->near;
        bottom = c->projection[1] * d / c->near;
        left = c->projection[2] * d / c->near;
        right = c->projection[3] * d / c->near;
    } else {
        top = c->projection[0];
        bottom = c->projection[1];
        left = c->projection[2];
        right = c->projection[3];
    }
    // The camera looks down negative z, so the depth is passed as -d.
    SBL_EraseRect(top, bottom, left, right, -d, color, alpha, depth);
}

void SBL_CObjAddAnim(SBL_CObj* c, const SBL_CameraAnim* anim) {
    if (c == nullptr || anim == nullptr) return;
    // A running animation is dropped first, since its pointer is overwritten on the next line.
    SBL_AObjRemove(c->aobj);
    c->aobj = SBL_AObjLoadDesc(anim->aobjdesc);
    SBL_WObjAddAnim(c->eyepos, anim->eye_anim);
    SBL_WObjAddAnim(c->interest, anim->interest_anim);
}

void SBL_CObjAnim(SBL_CObj* c) {
    if (c == nullptr) return;
    // The camera's own tracks run first and reach cobj_apply_track through cobj_track_fn; the eye
    // and interest objects then advance their own animations.
    SBL_AObjInterpretAnim(c->aobj, c, cobj_track_fn);
    SBL_WObjAnimate(c->eyepos);
    SBL_WObjAnimate(c->interest);
}

// All three animations are sent to the same frame, which keeps camera, eye and interest in step.
void SBL_CObjReqAnim(SBL_CObj* c, float frame) {
    if (c == nullptr) return;
    SBL_AObjReqAnim(c->aobj, frame);
    SBL_WObjReqAnim(c->eyepos, frame);
    SBL_WObjReqAnim(c->interest, frame);
}

void SBL_CObjRemoveAnim(SBL_CObj* c) {
    if (c == nullptr) return;
    SBL_AObjRemove(c->aobj);
    c->aobj = nullptr;
    SBL_WObjRemoveAnim(c->eyepos);
    SBL_WObjRemoveAnim(c->interest);
}

// ---- Parameters ----

float SBL_CObjGetNear(const SBL_CObj* c) { return c != nullptr ? c->near : 0.0f; }
float SBL_CObjGetFar(const SBL_CObj* c) { return c != nullptr ? c->far : 0.0f; }
uint8_t SBL_CObjGetProjectionType(const SBL_CObj* c) { return c != nullptr ? c->projection_type : SBL_PROJ_PERSPECTIVE; }
// Changes the type alone. The numbers in projection[] stay and take on the new type's meaning, so
// they must be set to match.
void SBL_CObjSetProjectionType(SBL_CObj* c, uint8_t type) { c->projection_type = type; }

// For another type the outputs are not written, so the caller should give them values beforehand.
// Either pointer may be null.
void SBL_CObjGetPerspective(const SBL_CObj* c, float* fov, float* aspect) {
    if (c->projection_type != SBL_PROJ_PERSPECTIVE) return;
    if (fov != nullptr) *fov = c->projection[0];
    if (aspect != nullptr) *aspect = c->projection[1];
}

// As with SBL_CObjGetPerspective, a camera of another type writes nothing, and unwanted edges may
// be passed as null.
void SBL_CObjGetOrthographic(const SBL_CObj* c, float* top, float* bottom, float* left, float* right) {
    if (c->projection_type != SBL_PROJ_ORTHO) return;
    if (top != nullptr) *top = c->projection[0];
    if (bottom != nullptr) *bottom = c->projection[1];
    if (left != nullptr) *left = c->projection[2];
    if (right != nullptr) *right = c->projection[3];
}

float SBL_CObjGetFov(const SBL_CObj* c) { return c->projection_type == SBL_PROJ_PERSPECTIVE ? c->projection[0] : 0.0f; }
float SBL_CObjGetAspect(const SBL_CObj* c) {
    return c->projection_type == SBL_PROJ_PERSPECTIVE ? c->projection[1] : 0.0f;
}
void SBL_CObjSetAspect(SBL_CObj* c, float aspect) {
    // For other types slot 1 is the bottom edge and is left alone.
    if (c->projection_type == SBL_PROJ_PERSPECTIVE) c->projection[1] = aspect;
}

namespace {

// Index 0 top, 1 bottom, 2 left, 3 right; perspective cameras give the near plane's extents.
float extent(const SBL_CObj* c, int which) {
    // For these two types the stored numbers are the edges themselves, in the order of which.
    if (c->projection_type == SBL_PROJ_FRUSTUM || c->projection_type == SBL_PROJ_ORTHO) return c->projection[which];
    if (c->projection_type != SBL_PROJ_PERSPECTIVE) return 0.0f;
    const float top = c->near * std::tan(c->projection[0] * 3.14159265358979323846f / 180.0f / 2.0f);
    const float right = top * c->projection[1];
    // Edges derived from the angle: 90 degrees, near 2 and aspect 1.5 give top 2, bottom -2, left
    // -3 and right 3.
    const float values[4] = {top, -top, -right, right};
    return values[which];
}

void set_extent(SBL_CObj* c, int which, float value) {
    // A perspective camera ignores the call: its edges follow from angle, aspect and near plane,
    // and its slots hold other things.
    if (c->projection_type == SBL_PROJ_FRUSTUM || c->projection_type == SBL_PROJ_ORTHO) c->projection[which] = value;
}

}  // namespace

float SBL_CObjGetTop(const SBL_CObj* c) { return extent(c, 0); }
float SBL_CObjGetBottom(const SBL_CObj* c) { return extent(c, 1); }
float SBL_CObjGetLeft(const SBL_CObj* c) { return extent(c, 2); }
float SBL_CObjGetRight(const SBL_CObj* c) { return extent(c, 3); }
void SBL_CObjSetTop(SBL_CObj* c, float v) { set_extent(c, 0, v); }
void SBL_CObjSetBottom(SBL_CObj* c, float v) { set_extent(c, 1, v); }
void SBL_CObjSetLeft(SBL_CObj* c, float v) { set_extent(c, 2, v); }
void SBL_CObjSetRight(SBL_CObj* c, float v) { set_extent(c, 3, v); }

// Order is left, right, top, bottom, as SBL_CObjSetViewportf takes it, so a saved viewport can be
// handed straight back.
void SBL_CObjGetViewport(const SBL_CObj* c, float out[4]) { std::memcpy(out, c->viewport, sizeof(c->viewport)); }
void SBL_CObjSetViewport(SBL_CObj* c, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    SBL_CObjSetViewportfx4(c, left, right, top, bottom);
}
void SBL_CObjSetViewportf(SBL_CObj* c, const float viewport[4]) {
    SBL_CObjSetViewportfx4(c, viewport[0], viewport[1], viewport[2], viewport[3]);
}
void SBL_CObjGetScissor(const SBL_CObj* c, uint16_t out[4]) { std::memcpy(out, c->scissor, sizeof(c->scissor)); }
void SBL_CObjSetScissor(SBL_CObj* c, const uint16_t scissor[4]) {
    SBL_CObjSetScissorx4(c, scissor[0], scissor[1], scissor[2], scissor[3]);
}

uint32_t SBL_CObjGetFlags(const SBL_CObj* c) { return c->flags; }
// Adds bits and keeps those already set; SBL_CObjClearFlags takes them away. Switching
// COBJ_UP_VECTOR this way does not convert the stored roll or up vector.
void SBL_CObjSetFlags(SBL_CObj* c, uint32_t bits) { c->flags |= bits; }
void SBL_CObjClearFlags(SBL_CObj* c, uint32_t bits) { c->flags &= ~bits; }

void SBL_CObjSetEyePositionWObj(SBL_CObj* cobj, SBL_WObj* wobj) {
    SBL_ASSERT(kFile, cobj);
    // Stores the pointer without touching reference counts: the former object is not dropped and
    // no reference is taken on the new one, though cobj_release will drop one on it. The interest
    // setter below follows the same rule.
    cobj->eyepos = wobj;
}
void SBL_CObjSetInterestWObj(SBL_CObj* cobj, SBL_WObj* wobj) {
    SBL_ASSERT(kFile, cobj);
    cobj->interest = wobj;
}
// The pointer is lent, with no reference added, so a caller that keeps it must take its own.
SBL_WObj* SBL_CObjGetEyePositionWObj(SBL_CObj* cobj) {
    SBL_ASSERT(kFile, cobj);
    return cobj->eyepos;
}
SBL_WObj* SBL_CObjGetInterestWObj(SBL_CObj* cobj) {
    SBL_ASSERT(kFile, cobj);
    return cobj->interest;
}
