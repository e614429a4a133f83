// Joint matrices: the stale rule, the rebuild from rotation, scale and
// translation with scale compensation, constraints and two-bone inverse
// kinematics, and the matrix helpers joints, shapes and textures share.
// Main thread only.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/robj.h"
#include "port/core/src/sysbase/baselib/jobj_internal.h"

namespace {

// Rebuilds joint matrices on demand. Changes mark a joint and the subtree that depends on it
// stale; SBL_JObjSetupMatrix rebuilds only a stale joint, and its make_matrix sets the parent up
// first, so work climbs towards the root. The joint's type then decides the finish: constraints
// for plain joints, or the upper, lower and effector steps of a two-bone chain, each of which
// reads what its parent's step left. In a joint matrix, columns 0 to 2 are the scaled axes and
// column 3 is the position.
constexpr const char* kFile = "port/core/src/sysbase/baselib/jobj_matrix.cpp";

Vec column(const Mtx m, int c) { return {m[0][c], m[1][c], m[2][c]}; }
void set_column(Mtx m, int c, const Vec& v) {
    m[0][c] = v.x;
    m[1][c] = v.y;
    m[2][c] = v.z;
}
Vec add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec mul(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec& v) { return std::sqrt(dot(v, v)); }
// The soft normalisation of the IK and constraint code.
Vec soft_normalize(const Vec& v) { return mul(v, 1.0f / std::sqrt(dot(v, v) + 1e-10f)); }
Vec normalize(const Vec& v) { return mul(v, 1.0f / length(v)); }

// A zero x gives plus or minus a quarter turn by the sign of y, so (0, 0) yields +pi/2 where
// std::atan2 would yield 0.
float atan2_rule(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return std::atan2(y, x);
}

Vec scl_or_one(const SBL_JObj* j) { return j->scl != nullptr ? *j->scl : Vec{1, 1, 1}; }

SBL_RObj* ik_hint(SBL_JObj* j) { return SBL_RObjGetByType(j->robj, REFTYPE_IKHINT, 0); }

// The effector of a child list: the first joint of type 3, counted only with a position constraint.
SBL_JObj* effector_of(SBL_JObj* list) {
    SBL_JObj* eff = list;
    while (eff != nullptr && SBL_JObjType(eff) != JOBJ_EFFECTOR) eff = eff->next;
    // The list has to contain an effector; an empty list fails here too.
    SBL_ASSERT(kFile, eff);
    // Without a subtype 1 joint reference there is no target, and the solvers then leave the
    // matrix that make_matrix built.
    if (SBL_RObjGetByType(eff->robj, REFTYPE_JOBJ, 1) == nullptr) return nullptr;
    return eff;
}

void apply_constraints(SBL_JObj* j) {
    SBL_RObjUpdateAll(j->robj, j, SBL_JOBJ_INFO(j)->apply_track);
    // A constraint that changed the joint's values leaves it stale. Calling make_matrix directly,
    // not SBL_JObjSetupMatrixSub, rebuilds it without running the constraints a second time.
    if (SBL_JObjIsStale(j)) {
        SBL_JOBJ_INFO(j)->make_matrix(j);
        j->flags &= ~JOBJ_MTX_STALE;
    }
}

// Treats the two bones and the line d to the target as a triangle: a is the elbow's foot as a
// fraction of d, h its height above d. With bones of 5 and 5 and a target 8 away, h2 = (100 - 64)
// / 4 = 9, h = 3 and a = sqrt(16 / 64) = 0.5, so the elbow is 4 along and 3 up.
void solve_upper(SBL_JObj* j) {
    SBL_JObj* k = j->child;
    while (k != nullptr && SBL_JObjType(k) != JOBJ_IK_LOWER) k = k->next;
    const Vec sj = scl_or_one(j);
    SBL_RObj* robj = ik_hint(j);
    SBL_ASSERT(kFile, robj);
    const float l1 = robj->u.ik_hint.bone_length * sj.x;
    const float theta = robj->u.ik_hint.rotate_x;
    // With no lower joint l2 stays 0, h2 can't rise above 0, and the single bone points straight
    // at the target.
    float l2 = 0.0f;
    float bend = 1.0f;
    SBL_JObj* eff;
    if (k != nullptr) {
        robj = ik_hint(k);
        SBL_ASSERT(kFile, robj);
        // The lower joint's accumulated scale is only written when its own matrix is made, after
        // this one, so it is worked out here from its local scale.
        l2 = robj->u.ik_hint.bone_length * k->scale.x * sj.x;
        bend = (SBL_RObjSubtype(robj) & 4) ? -1.0f : 1.0f;
        eff = effector_of(k->child);
    } else {
        eff = effector_of(j->child);
    }
    if (eff == nullptr) return;
    // A subtype 3 reference is the bend-side target read below, so a joint that has one skips its
    // constraint list. This has to come before column 1 of the matrix is used.
    if (SBL_RObjGetByType(j->robj, REFTYPE_JOBJ, 3) == nullptr && j->robj != nullptr) apply_constraints(j);
    const Vec p0 = j->parent != nullptr ? column(j->parent->mtx, 3) : Vec{0, 0, 0};
    // Leaves the target's world position in the effector's translate, where solve_lower picks it
    // up.
    SBL_RObjGetGlobalPosition(eff->robj, 1, &eff->translate);
    const Vec d = sub(eff->translate, p0);
    const float d2 = dot(d, d);
    Vec n1, n2;
    // Keeps the divisions by d2 away from zero; the cut-off is a distance of 0.0001.
    if (d2 > 1e-8f) {
        Vec u;
        if (SBL_RObjGetGlobalPosition(j->robj, 3, &u) != 0) {
            u = sub(u, p0);
            if (theta != 0.0f) {
                Mtx r;
                MtxRotateVectorRad(r, &d, theta);
                mtx_rotate_vec(r, &u, &u);
            }
            // n1 is the normal of the bend plane. n2 lies in that plane at right angles to d, on
            // the side of u.
            n1 = cross(d, u);
            n2 = cross(cross(d, u), d);
        } else {
            // With no bend target the joint's own y axis, made perpendicular to d, serves as the
            // plane's normal.
            const Vec y = column(j->mtx, 1);
            n2 = cross(y, d);
            n1 = cross(d, cross(y, d));
        }
        n1 = soft_normalize(n1);
        n2 = soft_normalize(n2);
        const float l1s = l1 * l1, l2s = l2 * l2;
        const float diff = l1s - l2s;
        float h2 = (2 * (l1s + l2s) - d2 - diff * diff / d2) / 4;
        // A negative value means the triangle can't close, as with bones 5 and 5 and a target 12
        // away: (100 - 144) / 4 = -11. Zero height straightens the chain along d.
        if (h2 < 0.0f) h2 = 0.0f;
        const float q = (l1s - h2) / d2;
        // This is the square root of q, written so that q = 0 gives 0 without a division by zero.
        float a = q / std::sqrt(q + 1e-10f);
        float h = h2 / std::sqrt(h2 + 1e-10f);
        h *= bend;
        // The elbow's foot falls behind the origin when the lower bone reaches further along the
        // line than the target is away. Squared lengths 2 and 5 with d2 = 1 give h2 = 1 and a =
        // -1.
        if (d2 <= l2s - h2) a = -a;
        const Vec x = normalize(add(mul(d, a), mul(n2, h)));
        set_column(j->mtx, 0, mul(x, sj.x));
        set_column(j->mtx, 1, mul(cross(n1, x), sj.y));
        set_column(j->mtx, 2, mul(n1, sj.z));
        set_column(j->mtx, 3, p0);
    } else {
        // The target sits on the chain's origin: no bend plane; the joint keeps its axes.
        set_column(j->mtx, 3, p0);
    }
}

Vec bone_end(SBL_JObj* j) {
    SBL_RObj* robj = ik_hint(j);
    SBL_ASSERT(kFile, robj);
    const float sx = j->scl != nullptr ? j->scl->x : 1.0f;
    // Column 0 already carries scale, so it is normalised first and the scale is applied once,
    // with the bone length.
    return add(column(j->mtx, 3), mul(normalize(column(j->mtx, 0)), sx * robj->u.ik_hint.bone_length));
}

// Aims the lower bone from the end of the upper one at the position solve_upper stored in the
// effector, so the upper joint has to be solved first.
void solve_lower(SBL_JObj* k) {
    SBL_JObj* j = k->parent;
    SBL_JObj* eff = effector_of(k->child);
    if (eff == nullptr || j == nullptr) return;
    const Vec sk = scl_or_one(k);
    const Vec pk = bone_end(j);
    Vec dir = soft_normalize(sub(eff->translate, pk));
    SBL_RObj* min_limit = nullptr;
    SBL_RObj* max_limit = nullptr;
    // Only the first limit of each sort counts: subtype 5 is the lower bound and subtype 6 the
    // upper.
    for (SBL_RObj* r = k->robj; r != nullptr; r = r->next) {
        if (SBL_RObjKind(r) != REFTYPE_LIMIT) continue;
        if (SBL_RObjSubtype(r) == 5 && min_limit == nullptr) min_limit = r;
        if (SBL_RObjSubtype(r) == 6 && max_limit == nullptr) max_limit = r;
    }
    if (min_limit != nullptr || max_limit != nullptr) {
        SBL_RObj* robj = ik_hint(k);
        SBL_ASSERT(kFile, robj);
        const Vec x = normalize(column(j->mtx, 0));
        const float c = dot(x, dir);
        // Rounding can push the cosine just past 1, where acos has no result, so both ends are
        // handled apart. acos has no sign; the hint's bend bit supplies it, and a clear bit means
        // negative.
        float angle = c >= 1.0f ? 0.0f : (c <= -1.0f ? 3.14159265f : std::acos(c));
        if ((SBL_RObjSubtype(robj) & 4) == 0) angle = -angle;
        const SBL_RObj* limit = nullptr;
        if (min_limit != nullptr && angle < min_limit->u.limit) {
            limit = min_limit;
        } else if (max_limit != nullptr && angle > max_limit->u.limit) {
            limit = max_limit;
        }
        // Outside the limits the bone takes the limit angle itself, turned from the upper bone's x
        // axis about its z axis. With a lower bound of -2.0, an angle of -2.5 becomes -2.0.
        if (limit != nullptr) {
            Mtx r;
            const Vec axis = column(j->mtx, 2);
            MtxRotateVectorRad(r, &axis, limit->u.limit);
            mtx_rotate_vec(r, &x, &dir);
        }
    }
    // Building y from the upper joint's z axis keeps both bones in one bend plane.
    const Vec y = normalize(cross(column(j->mtx, 2), dir));
    const Vec z = cross(dir, y);
    set_column(k->mtx, 0, mul(dir, sk.x));
    set_column(k->mtx, 1, mul(y, sk.y));
    set_column(k->mtx, 2, mul(z, sk.z));
    set_column(k->mtx, 3, pk);
}

// Replaces only the position; the axes stay as make_matrix built them.
void place_effector(SBL_JObj* e) {
    SBL_JObj* j = e->parent;
    if (j == nullptr || ik_hint(j) == nullptr) return;
    set_column(e->mtx, 3, bone_end(j));
}

// An instance joint is marked but its children are not entered, and a child with
// JOBJ_MTX_NO_PARENT is passed over with everything below it.
void mark_stale(SBL_JObj* j) {
    j->flags |= JOBJ_MTX_STALE;
    if (j->flags & JOBJ_INSTANCE) return;
    for (SBL_JObj* c = j->child; c != nullptr; c = c->next) {
        if (SBL_JObjIsStale(c) || (c->flags & JOBJ_MTX_NO_PARENT)) continue;
        mark_stale(c);
    }
}

}  // namespace

// JOBJ_MTX_USER outweighs the stale bit: a joint with both set counts as fresh and is not rebuilt.
bool SBL_JObjIsStale(const SBL_JObj* j) { return (j->flags & (JOBJ_MTX_USER | JOBJ_MTX_STALE)) == JOBJ_MTX_STALE; }

void SBL_JObjSetMtxStale(SBL_JObj* j) {
    if (j == nullptr || SBL_JObjIsStale(j)) return;
    mark_stale(j);
}

// Marks this joint alone, going by its parent's flags, so parents must be visited before their
// children for staleness to travel down a tree.
void SBL_JObjCheckStale(SBL_JObj* j) {
    if (j == nullptr || SBL_JObjIsStale(j)) return;
    if (j->flags & JOBJ_MTX_USER) {
        if (!(j->flags & JOBJ_MTX_NO_PARENT) && j->parent != nullptr && SBL_JObjIsStale(j->parent))
            j->flags |= JOBJ_MTX_STALE;
        return;
    }
    // Chain joints and joints with constraints are marked each time, since what they follow can
    // move without touching their flags. The parent's raw bit is tested so that a user-matrix
    // parent still passes staleness on.
    if (SBL_JObjType(j) != 0 || (j->parent != nullptr && (j->parent->flags & JOBJ_MTX_STALE)) || j->robj != nullptr)
        j->flags |= JOBJ_MTX_STALE;
}

void SBL_JObjSetupMatrix(SBL_JObj* j) {
    if (j != nullptr && SBL_JObjIsStale(j)) SBL_JObjSetupMatrixSub(j);
}

void SBL_JObjSetupMatrixSub(SBL_JObj* j) {
    // Fresh from here on: a path target inside this joint's own subtree (or one
    // that follows this joint) reads its matrix as it stands instead of
    // recursing into it without end.
    j->flags &= ~JOBJ_MTX_STALE;
    SBL_JOBJ_INFO(j)->make_matrix(j);
    j->flags &= ~JOBJ_MTX_STALE;
    // A matrix supplied by the user is not altered by constraints or the chain solvers.
    if (j->flags & JOBJ_MTX_USER) return;
    switch (SBL_JObjType(j)) {
        case 0:
            if (j->robj != nullptr) apply_constraints(j);
            break;
        case JOBJ_IK_UPPER:
            solve_upper(j);
            break;
        case JOBJ_IK_LOWER:
            solve_lower(j);
            break;
        default:
            place_effector(j);
            break;
    }
    j->flags &= ~JOBJ_MTX_STALE;
}

// Composes the local matrix with the parent's and keeps in scl the scale accumulated down the
// tree: a parent's 2 and a local 3 on x give 6. JOBJ_PLAIN_SCALE passes the parent's value on
// unchanged, and scl is null if there is none.
void sbl_jobj_make_matrix(SBL_JObj* j) {
    SBL_JObj* parent = j->parent;
    if (parent != nullptr) SBL_JObjSetupMatrix(parent);
    const Vec* parent_scl = parent != nullptr ? parent->scl : nullptr;
    if (j->flags & JOBJ_PLAIN_SCALE) {
        if (parent_scl != nullptr) {
            if (j->scl == nullptr) j->scl = SBL_VecAlloc();
            *j->scl = *parent_scl;
        } else {
            SBL_VecFree(j->scl);
            j->scl = nullptr;
        }
    } else {
        if (j->scl == nullptr) j->scl = SBL_VecAlloc();
        *j->scl = parent_scl != nullptr ? Vec{j->scale.x * parent_scl->x, j->scale.y * parent_scl->y,
                                              j->scale.z * parent_scl->z}
                                        : j->scale;
    }
    Mtx local;
    if (j->flags & JOBJ_USE_QUATERNION) {
        const Quaternion q = {j->rotate[0], j->rotate[1], j->rotate[2], j->rotate[3]};
        SBL_MtxSRTQuat(local, &j->scale, &q, &j->translate, parent_scl);
    } else {
        const Vec r = {j->rotate[0], j->rotate[1], j->rotate[2]};
        SBL_MtxSRT(local, &j->scale, &r, &j->translate, parent_scl);
    }
    if (parent != nullptr) {
        MtxConcat34(parent->mtx, local, j->mtx);
    } else {
        MtxCopy34(local, j->mtx);
    }
    // A joint that follows a path takes its position from its translate carried through the path
    // joint's matrix; the axes stay its own.
    if (j->aobj != nullptr && j->aobj->target != nullptr) {
        SBL_JObj* path = j->aobj->target;
        SBL_JObjSetupMatrix(path);
        Vec p;
        mtx_mult_vec(path->mtx, &j->translate, &p);
        set_column(j->mtx, 3, p);
    }
}

// Computes inverse(a) * b. It returns 0 and leaves out untouched when a can't be inverted.
int SBL_MtxInverseConcat(const Mtx a, const Mtx b, Mtx out) {
    Mtx inverse;
    if (!MtxInvert34(a, inverse)) return 0;
    MtxConcat34(inverse, b, out);
    return 1;
}

namespace {
float det3(const Mtx m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
}  // namespace

void SBL_MtxInverse(const Mtx src, Mtx out) {
    // A uniform scale of 0.0001 has determinant 1e-12 and so already gives the identity.
    if (std::fabs(det3(src)) < 1e-10f || !MtxInvert34(src, out)) MtxSetIdentity(out);
}

void SBL_MtxInverseTranspose(const Mtx src, Mtx out) {
    if (std::fabs(det3(src)) < 1e-10f) {
        MtxCopy34(src, out);
        return;
    }
    MtxInvertTranspose34(src, out);
    // The result is for directions, so it carries no translation.
    out[0][3] = out[1][3] = out[2][3] = 0.0f;
}

void SBL_MtxGetTranslate(const Mtx m, Vec* out) { *out = column(m, 3); }

// Undoes the x, then y, then z rotation order of SBL_MtxSRT. Dividing by the column lengths takes
// the scale out first, and a column of no length gives zero angles.
void SBL_MtxGetRotation(const Mtx m, Vec* out) {
    const float c0 = length(column(m, 0)), c1 = length(column(m, 1)), c2 = length(column(m, 2));
    if (c0 < FLT_MIN || c1 < FLT_MIN || c2 < FLT_MIN) {
        *out = {0, 0, 0};
        return;
    }
    const float s = -m[2][0] / c0;
    const float y = s >= 1.0f ? kHalfPi : (s <= -1.0f ? -kHalfPi : std::asin(s));
    // At a quarter turn about y the x and z turns can't be told apart, so z is set to 0 and x is
    // read from column 1.
    if (std::cos(y) >= FLT_MIN) {
        *out = {atan2_rule(m[2][1] / c1, m[2][2] / c2), y, atan2_rule(m[1][0], m[0][0])};
    } else {
        *out = {atan2_rule(m[0][1], m[1][1]), y, 0.0f};
    }
}

// Makes each column perpendicular to the earlier ones before measuring it, so shear doesn't count
// as scale. A mirrored matrix gets all three signs flipped: diag(-1, 1, 1) gives (-1, -1, -1).
// Columns 0 and 1 must not be zero, as their lengths are divided by.
void SBL_MtxGetScale(const Mtx m, Vec* out) {
    Vec a = column(m, 0);
    Vec s;
    s.x = length(a);
    a = mul(a, 1.0f / s.x);
    Vec b = column(m, 1);
    b = sub(b, mul(a, dot(b, a)));
    s.y = length(b);
    b = mul(b, 1.0f / s.y);
    Vec c = column(m, 2);
    c = sub(c, mul(b, dot(c, b)));
    c = sub(c, mul(a, dot(c, a)));
    s.z = length(c);
    if (dot(a, cross(b, c)) < 0.0f) s = {-s.x, -s.y, -s.z};
    *out = s;
}

void SBL_MtxFromEuler(Mtx m, const Vec* rot) { mtx_euler_rotation(m, rot); }

void SBL_MtxFromQuat(Mtx m, const Quaternion* q) { MtxFromQuat(m, q); }

void SBL_MtxSRT(Mtx m, const Vec* s, const Vec* rot, const Vec* t, const Vec* p) {
    const float sx = std::sin(rot->x), cx = std::cos(rot->x);
    const float sy = std::sin(rot->y), cy = std::cos(rot->y);
    const float sz = std::sin(rot->z), cz = std::cos(rot->z);
    const float r[3][3] = {{cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz},
                           {cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz},
                           {-sy, sx * cy, cx * cy}};
    const float sv[3] = {s->x, s->y, s->z};
    const float pv[3] = {p != nullptr ? p->x : 1.0f, p != nullptr ? p->y : 1.0f, p != nullptr ? p->z : 1.0f};
    for (int i = 0; i < 3; ++i) {
        // Dividing row i by the parent's scale cancels what the parent's matrix will apply, and
        // multiplying column jj puts it back along the joint's own axes, so an uneven parent scale
        // doesn't shear a turned child. Each part of p must be non-zero.
        for (int jj = 0; jj < 3; ++jj) m[i][jj] = p != nullptr ? r[i][jj] * sv[jj] * pv[jj] / pv[i] : r[i][jj] * sv[jj];
    }
    m[0][3] = t->x;
    m[1][3] = t->y;
    m[2][3] = t->z;
}

// Builds the same product as SBL_MtxSRT from whole matrices: inverse parent scale, rotation,
// scale, parent scale.
void SBL_MtxSRTQuat(Mtx m, const Vec* s, const Quaternion* q, const Vec* t, const Vec* p) {
    Mtx r, tmp;
    MtxFromQuat(r, q);  // scaled by 2 / |q|^2, so q need not be normalised
    MtxScaling(m, s->x, s->y, s->z);
    if (p != nullptr) {
        Mtx pm, pinv;
        MtxScaling(pm, p->x, p->y, p->z);
        MtxScaling(pinv, 1.0f / p->x, 1.0f / p->y, 1.0f / p->z);
        MtxConcat34(pm, m, m);
        MtxConcat34(r, m, tmp);
        MtxConcat34(pinv, tmp, m);
    } else {
        MtxConcat34(r, m, tmp);
        MtxCopy34(tmp, m);
    }
    Mtx tr;
    MtxTranslation(tr, t->x, t->y, t->z);
    // The translation goes on last, so neither scale nor compensation touches it.
    MtxConcat34(tr, m, m);
}

void SBL_MtxScaledAdd(const Mtx a, const Mtx b, Mtx out, float w) {
    for (int i = 0; i < 3; ++i) {
        for (int jj = 0; jj < 4; ++jj) out[i][jj] = a[i][jj] * w + b[i][jj];
    }
}

Vec* SBL_VecAlloc() {
    auto* v = static_cast<Vec*>(SBL_ObjAllocGet(&sbl_pool_vec));
    if (v == nullptr) SBL_AssertFailed(kFile, __LINE__, "vec");
    return v;
}
void SBL_VecFree(Vec* v) {
    if (v != nullptr) SBL_ObjAllocPut(&sbl_pool_vec, v);
}
float (*SBL_MtxAlloc())[4] {
    auto* m = static_cast<float(*)[4]>(SBL_ObjAllocGet(&sbl_pool_mtx));
    if (m == nullptr) SBL_AssertFailed(kFile, __LINE__, "mtx");
    return m;
}
void SBL_MtxFree(float (*m)[4]) {
    if (m != nullptr) SBL_ObjAllocPut(&sbl_pool_mtx, m);
}

void SBL_VecInitAllocData() { SBL_ObjAllocInitPool(&sbl_pool_vec, sizeof(Vec), 4); }
void SBL_MtxInitAllocData() { SBL_ObjAllocInitPool(&sbl_pool_mtx, sizeof(Mtx), 4); }
SBL_ObjAllocData* SBL_VecGetAllocData() { return &sbl_pool_vec; }
SBL_ObjAllocData* SBL_MtxGetAllocData() { return &sbl_pool_mtx; }
