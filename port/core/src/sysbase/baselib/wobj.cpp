// Spline evaluation and its arc-length parameterisation, used by path joints.
// The curves come from archives: a curve with fewer than two points gives no
// point, and the segment search stays inside its tables. Main thread only.
#include <cmath>
#include <cstdio>

#include "game/sbl/wobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/robj.h"

namespace {

// Evaluates points on four kinds of spline and manages world objects, whose positions can follow
// such a curve. A path track turns a share of the arc length into a curve parameter and then into
// a point in the target joint's space; that point becomes a world position when it is read or when
// a single axis is set. Loading and track handling go through the object's class info, so a
// derived class can replace them. The check functions test descriptions without loading them.
Vec weighted(const SblVec* p, const float* w, int n) {
    Vec out = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        out.x += p[k].x * w[k];
        out.y += p[k].y * w[k];
        out.z += p[k].z * w[k];
    }
    return out;
}

// Uniform cubic B-spline. The four weights sum to 6, hence the division: f = 0 gives 1, 4, 1, 0
// and f = 1 gives 0, 1, 4, 1, so neighbouring segments meet.
Vec bspline(const SblVec* p, float f) {
    const float g = 1 - f;
    const float w[4] = {g * g * g, 3 * f * f * f - 6 * f * f + 4, -3 * f * f * f + 3 * f * f + 3 * f + 1, f * f * f};
    Vec v = weighted(p, w, 4);
    return {v.x / 6, v.y / 6, v.z / 6};
}

// The polynomial is the squared speed along the segment. Rounding can push a standstill slightly
// below zero, where the root would be NaN, so small negative values count as zero.
float speed(const floatx5& c, float t) {
    float poly = c.v[0] * t * t * t * t + c.v[1] * t * t * t + c.v[2] * t * t + c.v[3] * t + c.v[4];
    if (poly > -0.001f && poly < 0.0f) poly = 0.0f;
    return std::sqrt(poly);
}

// Simpson's rule over eight equal steps. The weights sum to 24, so a constant speed of 3 from 0 to
// 1 gives 72 * 0.125 / 3 = 3.
float segment_length(const floatx5& c, float a, float b) {
    const float h = (b - a) / 8;
    const float sum = speed(c, a) + 4 * speed(c, a + h) + 2 * speed(c, a + 2 * h) + 4 * speed(c, a + 3 * h) +
                      2 * speed(c, a + 4 * h) + 4 * speed(c, a + 5 * h) + 2 * speed(c, a + 6 * h) +
                      4 * speed(c, a + 7 * h) + speed(c, b);
    return sum * h / 3;
}

}  // namespace

bool SBL_SplineGivesPoints(const SBL_Spline* spline) {
    return spline != nullptr && spline->cv != nullptr && spline->type <= 3 && spline->numcv >= 2;
}

// The range of s is split evenly among numcv - 1 segments: five points and s = 0.625 give u = 2.5,
// the middle of segment 2. Without a usable curve, or with s out of range, out is left untouched.
void SBL_SplineGetPoint(Vec* out, const SBL_Spline* sp, float s) {
    if (!SBL_SplineGivesPoints(sp) || s < 0.0f || s > 1.0f) return;
    const SblVec* p = sp->cv;
    const int n = sp->numcv;
    // The end needs its own case: i would be n - 1, one past the last segment, and the reads below
    // would go beyond the control points. Type 1 holds three points per segment plus one; types 2
    // and 3 hold an extra point at either end.
    if (s >= 1.0f) {
        switch (sp->type) {
            case 0: *out = {p[n - 1].x, p[n - 1].y, p[n - 1].z}; return;
            case 1: *out = {p[3 * (n - 1)].x, p[3 * (n - 1)].y, p[3 * (n - 1)].z}; return;
            case 2: *out = bspline(&p[n - 2], 1.0f); return;
            default: *out = {p[n].x, p[n].y, p[n].z}; return;
        }
    }
    const float u = s * static_cast<float>(n - 1);
    const int16_t i = static_cast<int16_t>(u);
    const float f = u - i;
    const float g = 1 - f;
    switch (sp->type) {
        case 0: {
            // From the segment's start: a segment whose ends coincide gives that point exactly.
            const SblVec& a = p[i];
            const SblVec& b = p[i + 1];
            *out = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
            return;
        }
        case 1: {
            const float w[4] = {g * g * g, 3 * f * g * g, 3 * f * f * g, f * f * f};
            *out = weighted(&p[3 * i], w, 4);
            return;
        }
        case 2:
            *out = bspline(&p[i], f);
            return;
        default: {
            // Cardinal spline through the inner two of four points: f = 0 gives the weights 0, 1,
            // 0, 0 and f = 1 gives 0, 0, 1, 0, whatever the tension.
            const float t = sp->tension;
            const float f2 = f * f, f3 = f2 * f;
            const float w[4] = {t * (2 * f2 - f3 - f), (2 - t) * f3 + (t - 3) * f2 + 1, t * f + (t - 2) * f3 + (3 - 2 * t) * f2,
                                t * (f3 - f2)};
            *out = weighted(&p[i], w, 4);
            return;
        }
    }
}

// Takes a share of the total length and returns the parameter for SBL_SplineGetPoint. segLength
// holds running shares: for type 0 with 0, 0.2, 0.5, 1 and x = 0.35, segment 1 is found, its
// fraction is 0.15 / 0.3 = 0.5, and the result is 1.5 / 3 = 0.5.
float SBL_SplineArcLengthParam(const SBL_Spline* sp, float x) {
    if (!(x > 0.0f)) return 0.0f;  // and a length that is not a number
    if (x >= 1.0f) return 1.0f;
    if (sp->numcv < 2 || sp->segLength == nullptr) return x;
    const int last_segment = sp->numcv - 2;
    int i = 0;
    while (i < last_segment && sp->segLength[i + 1] < x) ++i;
    float fraction;
    if (sp->type == 0) {
        fraction = (x - sp->segLength[i]) / (sp->segLength[i + 1] - sp->segLength[i]);
    } else if (sp->type <= 3 && sp->segPoly != nullptr) {
        // Bisects for the point where the length from the segment's start reaches the target. The
        // remaining length is measured from b, so it shrinks whenever b moves up; halving a width
        // of 1 until it is below 1e-5 takes 17 rounds.
        float remaining = (x - sp->segLength[i]) * sp->totalLength;
        float b = 0.0f, e = 1.0f, m = 0.5f;
        while (std::fabs(b - e) >= 1e-5f) {
            m = (b + e) / 2;
            const float l = segment_length(sp->segPoly[i], b, m);
            if (remaining < l + 1e-5f) {
                e = m;
            } else {
                b = m;
                remaining -= l;
            }
        }
        fraction = m;
    } else {
        fraction = x;
    }
    // An archive's segment lengths may repeat, run backwards or be no numbers: the
    // parameter stays on the curve all the same, so that a path gives its point.
    const float s = (static_cast<float>(i) + fraction) / static_cast<float>(sp->numcv - 1);
    // NaN would pass through both comparisons below, so it is caught first; x itself lies between
    // 0 and 1 here.
    if (std::isnan(s)) return x;
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

void SBL_SplineGetPointAtLength(const SBL_Spline* spline, float x, Vec* out) {
    SBL_SplineGetPoint(out, spline, SBL_SplineArcLengthParam(spline, x));
}

// ---- World objects ----

namespace {

constexpr const char* kWObjFile = "port/core/src/sysbase/baselib/wobj.cpp";
constexpr uint32_t kWObjTrackPath = 4;

SBL_WObjInfo* g_default_wobj_class = nullptr;

// Clearing the flag makes sure the matrix is applied once only; without a target the position
// stays as it is. The joint's matrix is set up before it is read.
void to_world(SBL_WObj* w) {
    if (!(w->flags & WOBJ_IN_PATH_SPACE)) return;
    if (w->aobj != nullptr && w->aobj->target != nullptr) {
        SBL_JObjSetupMatrix(w->aobj->target);
        mtx_mult_vec(w->aobj->target->mtx, &w->pos, &w->pos);
    }
    w->flags &= ~WOBJ_IN_PATH_SPACE;
}

int wobj_load(SBL_WObj* w, const SBL_WObjDesc* desc) {
    const Vec p = {desc->pos.x, desc->pos.y, desc->pos.z};
    SBL_WObjSetPosition(w, &p);
    SBL_RObjRemoveAll(w->robj);
    w->robj = SBL_RObjLoadDesc(desc->robjdesc);
    SBL_RObjResolveRefsAll(w->robj, desc->robjdesc);
    return 0;
}

void wobj_apply_track(SBL_WObj* w, uint32_t kind, float* value) {
    switch (kind) {
        case kWObjTrackPath: {
            float v = *value;
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            *value = v;
            if (w->aobj == nullptr) SBL_AssertFailed(kWObjFile, __LINE__, "wobj->aobj");
            SBL_JObj* jp = w->aobj->target;
            SBL_ASSERT(kWObjFile, jp);
            SBL_ASSERT(kWObjFile, jp->u.spline);
            Vec p;
            SBL_SplineGetPointAtLength(jp->u.spline, v, &p);
            SBL_WObjSetPosition(w, &p);
            // Must follow SBL_WObjSetPosition, which clears this flag: the point is in the joint's
            // space, not in the world.
            w->flags |= WOBJ_IN_PATH_SPACE;
            break;
        }
        case 5: SBL_WObjSetPositionX(w, *value); break;
        case 6: SBL_WObjSetPositionY(w, *value); break;
        case 7: SBL_WObjSetPositionZ(w, *value); break;
        default: break;
    }
}

void wobj_track_fn(void* obj, uint32_t kind, const float* value) {
    auto* w = static_cast<SBL_WObj*>(obj);
    reinterpret_cast<SBL_WObjInfo*>(w->obj.class_info)->apply_track(w, kind, const_cast<float*>(value));
}

void wobj_release(void* object) {
    auto* w = static_cast<SBL_WObj*>(object);
    SBL_RObjRemoveAll(w->robj);
    w->robj = nullptr;
    SBL_AObjRemove(w->aobj);
    w->aobj = nullptr;
    sblObj.release(object);
}

void wobj_forget(SBL_ClassInfo* info) {
    // A class that goes away must not remain the default; SBL_WObjAlloc then falls back to
    // sblWObj.
    if (g_default_wobj_class != nullptr && &g_default_wobj_class->base == info) g_default_wobj_class = nullptr;
    sblObj.forget(info);
}

void register_wobj() {
    SBL_ClassInit(&sblWObj.base, &sblObj, kSblLibraryName, "had_wobj", sizeof(SBL_WObjInfo), sizeof(SBL_WObj));
    sblWObj.base.release = wobj_release;
    sblWObj.base.forget = wobj_forget;
    sblWObj.load = wobj_load;
    sblWObj.apply_track = wobj_apply_track;
}

}  // namespace

SBL_WObjInfo sblWObj = {{{register_wobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr};

void SBL_WObjSetDefaultClass(SBL_WObjInfo* info) {
    // SBL_WObjAlloc treats the new object as an SBL_WObj, so an unrelated class is refused; null
    // brings back sblWObj.
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblWObj.base))
        SBL_AssertFailed(kWObjFile, __LINE__, "sblIsDescendantOf(info, &sblWObj)");
    g_default_wobj_class = info;
}

SBL_WObj* SBL_WObjAlloc() {
    auto* wobj = static_cast<SBL_WObj*>(
        SBL_NewObject(g_default_wobj_class != nullptr ? &g_default_wobj_class->base : &sblWObj.base));
    SBL_ASSERT(kWObjFile, wobj);
    return wobj;
}

SBL_WObj* SBL_WObjLoadDesc(const SBL_WObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_WObj* w = SBL_WObjAlloc();
    reinterpret_cast<SBL_WObjInfo*>(w->obj.class_info)->load(w, desc);
    return w;
}

void SBL_WObjInit(SBL_WObj* wobj, const SBL_WObjDesc* desc) {
    if (wobj != nullptr && desc != nullptr) reinterpret_cast<SBL_WObjInfo*>(wobj->obj.class_info)->load(wobj, desc);
}

bool SBL_WObjCheckDesc(const SBL_WObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size) {
    return desc == nullptr || SBL_RObjCheckDesc(desc->robjdesc, known_joint, context, file, message, message_size);
}

bool SBL_WObjCheckAnimDesc(const SBL_WObjAnim* anim, SBL_KnownJointFn known_joint, void* context, const char* file,
                           char* message, uint32_t message_size) {
    if (anim == nullptr) return true;
    const SBL_AObjDesc* a = anim->aobjdesc;
    // Comes first because obj_id is read as a joint description just below.
    if (!SBL_AObjCheckKnownTarget(a, known_joint, context, file, message, message_size)) return false;
    // A path position is a point of the target's curve; a known target is a joint description.
    const auto* path = a != nullptr ? static_cast<const SBL_Joint*>(a->obj_id) : nullptr;
    const bool has_path = path != nullptr && (path->flags & JOBJ_PATH_SPLINE) && path->u.spline != nullptr;
    const bool gives_points = has_path && SBL_SplineGivesPoints(path->u.spline);
    for (const SBL_FObjDesc* f = a != nullptr ? a->fobjdesc : nullptr; f != nullptr && !gives_points; f = f->next) {
        if (f->type == kWObjTrackPath) {
            std::snprintf(message, message_size,
                          has_path ? "%s holds a path animation on a curve that gives no point."
                                   : "%s holds a path animation whose target is not a path joint.",
                          file);
            return false;
        }
    }
    // The counter bounds the walk, so a list that loops back on itself ends in a message instead
    // of running on.
    uint32_t n = 0;
    for (const SBL_RObjAnimJoint* r = anim->robjanim; r != nullptr; r = r->next) {
        if (++n > kSblMaxChainLength) {
            std::snprintf(message, message_size, "%s holds an animation list that does not end.", file);
            return false;
        }
        if (!SBL_AObjCheckKnownTarget(r->aobjdesc, known_joint, context, file, message, message_size)) return false;
    }
    return true;
}

// A result above limit means too many, not an exact total, since counting stops there. With limit
// 10 and 7 counted, the next entry is given 3; the loop test keeps limit - n from wrapping.
uint32_t SBL_WObjAnimCurveCount(const SBL_WObjAnim* anim, uint32_t limit) {
    if (anim == nullptr) return 0;
    uint32_t n = SBL_AObjCurveCount(anim->aobjdesc, limit);
    // Every entry loads its curves anew, though entries may share one description.
    for (const SBL_RObjAnimJoint* r = anim->robjanim; r != nullptr && n <= limit; r = r->next)
        n += SBL_AObjCurveCount(r->aobjdesc, limit - n);
    return n;
}

void SBL_WObjUnref(SBL_WObj* wobj) {
    if (wobj != nullptr && SBL_ObjDropRef(wobj)) SBL_ObjEnd(wobj);
}

// The position is taken as a world position, so a pending conversion from path space is dropped.
void SBL_WObjSetPosition(SBL_WObj* w, const Vec* pos) {
    w->pos = *pos;
    w->flags = (w->flags & ~WOBJ_IN_PATH_SPACE) | WOBJ_CHANGED;
}

// The other two axes must be in world space first; otherwise a world X would be mixed with Y and Z
// from the joint's space and later transformed with them.
void SBL_WObjSetPositionX(SBL_WObj* w, float v) {
    to_world(w);
    w->pos.x = v;
    w->flags |= WOBJ_CHANGED;
}
void SBL_WObjSetPositionY(SBL_WObj* w, float v) {
    to_world(w);
    w->pos.y = v;
    w->flags |= WOBJ_CHANGED;
}
void SBL_WObjSetPositionZ(SBL_WObj* w, float v) {
    to_world(w);
    w->pos.z = v;
    w->flags |= WOBJ_CHANGED;
}

void SBL_WObjGetPosition(SBL_WObj* w, Vec* out) {
    to_world(w);
    *out = w->pos;
}

void SBL_WObjAddAnim(SBL_WObj* w, const SBL_WObjAnim* anim) {
    if (w == nullptr || anim == nullptr) return;
    SBL_AObjRemove(w->aobj);
    w->aobj = SBL_AObjLoadDesc(anim->aobjdesc);
    SBL_RObjAddAnimAll(w->robj, anim->robjanim);
}

void SBL_WObjReqAnim(SBL_WObj* w, float frame) {
    if (w == nullptr) return;
    SBL_AObjReqAnim(w->aobj, frame);
    SBL_RObjReqAnimAllByFlags(w->robj, frame, 0xFF);
}

void SBL_WObjAnimate(SBL_WObj* w) {
    if (w == nullptr) return;
    SBL_AObjInterpretAnim(w->aobj, w, wobj_track_fn);
    SBL_RObjAnimAll(w->robj);
}

void SBL_WObjRemoveAnim(SBL_WObj* w) {
    if (w == nullptr) return;
    SBL_AObjRemove(w->aobj);
    // Cleared because to_world and wobj_release still look at aobj afterwards.
    w->aobj = nullptr;
    SBL_RObjRemoveAnimAllByFlags(w->robj, 0xFF);
}
