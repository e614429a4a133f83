// Reference objects: constraints, limits, expressions and IK hints of joints.
// Main thread only.
#include "game/sbl/robj.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/bytecode.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/robj.cpp";
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// Bounds walks over file data, so a chain that loops or a list without its end entry cannot run on
// forever.
constexpr uint32_t kMaxListLength = kSblMaxChainLength;
constexpr uint32_t kRObjAnimBit = 0x80;  // the mask bit that selects reference-object animations

// The pools hand out records of these fixed sizes, and the alloc functions clear sizeof bytes. A
// struct that outgrew its record would overwrite the neighbour, so the build stops instead.
static_assert(sizeof(SBL_RObj) <= kSblRObjRecordBytes);
static_assert(sizeof(SBL_Rvalue) <= kSblRValRecordBytes);

// Scratch buffer shared by all expressions, allocated at the first evaluation. Each evaluation
// overwrites it, so its values are good only until the next one.
float* g_args = nullptr;

// Columns 0 to 2 are the joint's axes, and column 3 is its position.
Vec column(const Mtx m, int c) { return {m[0][c], m[1][c], m[2][c]}; }
Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec mul(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The small term under the root prevents a division by zero: a zero vector stays zero, while one
// of ordinary length comes out at almost exactly length 1.
Vec soft_normalize(const Vec& v) { return mul(v, 1.0f / std::sqrt(dot(v, v) + 1e-10f)); }

// The joint pointer of a descriptor serves only as a lookup key and is not dereferenced. Callers
// must handle a null result.
SBL_JObj* lookup_joint(const void* id) {
    return static_cast<SBL_JObj*>(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(id), nullptr));
}

// Pairs with SBL_JObjUnrefIndividual: each joint pointer stored in a reference object or an rvalue
// holds one individual reference, given back when it is replaced or removed.
void take_individual(SBL_JObj* j) {
    if (j != nullptr) SBL_ObjAddIndividualRef(j);
}

// Each set flag bit asks for one argument, so flags 0x13 count as three. The list ends at the
// first entry with a null joint; a null list gives 0.
uint32_t count_args(const SBL_RvalueList* list) {
    uint32_t n = 0;
    for (uint32_t i = 0; list != nullptr && list[i].joint != nullptr && i < kMaxListLength; ++i)
        n += static_cast<uint32_t>(std::popcount(list[i].flags));
    return n;
}

// Callback for SBL_AObjInterpretAnim, with the reference object as obj. Track kind 1 switches the
// object on from 0.5 upward, so 0.49 clears the flag; other kinds are ignored before value is
// read.
void active_track(void* obj, uint32_t kind, const float* value) {
    auto* r = static_cast<SBL_RObj*>(obj);
    if (kind != 1) return;
    if (*value >= 0.5f) {
        r->flags |= ROBJ_ACTIVE;
    } else {
        r->flags &= ~ROBJ_ACTIVE;
    }
}

bool active(const SBL_RObj* r) { return (r->flags & ROBJ_ACTIVE) != 0; }

// Fills args in list order and, within a joint, from the lowest bit up. This order fixes the
// argument numbers the byte code sees: flags 0x21 store rotate[0] in degrees first, then
// translate.y. Nothing here checks the buffer size, so the caller must do so beforehand.
void gather(SBL_RObj* r, float* args, uint32_t* count) {
    for (SBL_Rvalue* rv = r->u.exp.rvalue; rv != nullptr; rv = rv->next) {
        SBL_JObj* jobj = rv->jobj;
        SBL_ASSERT(kFile, jobj);
        // The world values below come from jobj->mtx, which must be brought up to date first.
        SBL_JObjSetupMatrix(jobj);
        Vec world_rot = {0, 0, 0}, world_scale = {0, 0, 0};
        // The two masks cover the three world rotation bits and the three world scale bits, so
        // each extraction runs at most once per joint and only when asked for.
        if (rv->flags & 0x70000) SBL_MtxGetRotation(jobj->mtx, &world_rot);
        if (rv->flags & 0x3800000) SBL_MtxGetScale(jobj->mtx, &world_scale);
        // After bit 31 the shift gives 0, which would still pass bit <= flags; the test for 0 ends
        // the loop when the top flag is set.
        for (uint32_t bit = 1; bit != 0 && bit <= rv->flags; bit <<= 1) {
            if ((rv->flags & bit) == 0) continue;
            float v;
            switch (bit) {
                case 0x1: v = jobj->rotate[0] * kRadToDeg; break;
                case 0x2: v = jobj->rotate[1] * kRadToDeg; break;
                case 0x4: v = jobj->rotate[2] * kRadToDeg; break;
                case 0x10: v = jobj->translate.x; break;
                case 0x20: v = jobj->translate.y; break;
                case 0x40: v = jobj->translate.z; break;
                case 0x80: v = jobj->scale.x; break;
                case 0x100: v = jobj->scale.y; break;
                case 0x200: v = jobj->scale.z; break;
                case 0x10000: v = world_rot.x * kRadToDeg; break;
                case 0x20000: v = world_rot.y * kRadToDeg; break;
                case 0x40000: v = world_rot.z * kRadToDeg; break;
                case 0x100000: v = jobj->mtx[0][3]; break;
                case 0x200000: v = jobj->mtx[1][3]; break;
                case 0x400000: v = jobj->mtx[2][3]; break;
                case 0x800000: v = world_scale.x; break;
                case 0x1000000: v = world_scale.y; break;
                case 0x2000000: v = world_scale.z; break;
                default: continue;
            }
            args[(*count)++] = v;
        }
    }
}

// Subtypes come in pairs per axis, odd for the minimum and even for the maximum: 1 to 6 limit
// rotation, 7 to 12 translation. Subtype 10 gives (10 - 7) / 2 = 1, so it is the maximum of
// translate.y. Only the joint's local values change; the caller must rebuild the matrix.
void clamp_limit(SBL_JObj* j, const SBL_RObj* r) {
    const uint32_t sub = SBL_RObjSubtype(r);
    if (sub < 1 || sub > 12) return;
    float* target = sub <= 6 ? &j->rotate[(sub - 1) / 2] : &(&j->translate.x)[(sub - 7) / 2];
    const bool minimum = (sub & 1) != 0;
    if (minimum ? *target < r->u.limit : *target > r->u.limit) *target = r->u.limit;
}

}  // namespace

SBL_RObj* SBL_RObjAlloc() {
    auto* r = static_cast<SBL_RObj*>(SBL_ObjAllocGet(&sbl_pool_robj));
    if (r == nullptr) SBL_AssertFailed(kFile, __LINE__, "new");
    // Clearing leaves the links, the animation and the joint pointer null, which the loading and
    // resolving code relies on.
    std::memset(r, 0, sizeof(*r));
    return r;
}

SBL_Rvalue* SBL_RvalueAlloc() {
    auto* r = static_cast<SBL_Rvalue*>(SBL_ObjAllocGet(&sbl_pool_rval));
    if (r == nullptr) SBL_AssertFailed(kFile, __LINE__, "rvalue");
    std::memset(r, 0, sizeof(*r));
    return r;
}

// Gives back the joint reference and then the record. It does not unlink the rvalue, so the caller
// must read next beforehand.
void SBL_RvalueRemove(SBL_Rvalue* rvalue) {
    if (rvalue == nullptr) return;
    SBL_JObjUnrefIndividual(rvalue->jobj);
    SBL_ObjAllocPut(&sbl_pool_rval, rvalue);
}

void SBL_RObjInitAllocData() {
    SBL_ObjAllocInitPool(&sbl_pool_robj, kSblRObjRecordBytes, 4);
    SBL_ObjAllocInitPool(&sbl_pool_rval, kSblRValRecordBytes, 4);
}
SBL_ObjAllocData* SBL_RObjGetAllocData() { return &sbl_pool_robj; }
SBL_ObjAllocData* SBL_RvalueGetAllocData() { return &sbl_pool_rval; }

// Checks a descriptor chain before SBL_RObjLoadDesc, which repeats none of the length or argument
// checks. It stops at the first problem and writes message only then. An empty chain passes, and a
// null known_joint skips the tests for membership in the model.
bool SBL_RObjCheckDesc(const SBL_RObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size) {
    uint32_t n = 0;
    // Expressions may share one joint list: each loads its own copy of it.
    uint32_t rvalue_total = 0;
    for (; desc != nullptr; desc = desc->next) {
        if (++n > kMaxListLength) {
            std::snprintf(message, message_size, "%s holds a reference list that does not end.", file);
            return false;
        }
        // The kind sits in bits 28 to 30, so flags 0x30000000 give 3; bit 31 is ignored.
        const uint32_t kind = (desc->flags >> 28) & 7;
        const SBL_RvalueList* rvalues = nullptr;
        switch (kind) {
            case 0:
                rvalues = desc->u.exp != nullptr ? desc->u.exp->rvalue : nullptr;
                break;
            case 1:
                if (desc->u.joint == nullptr || (known_joint != nullptr && !known_joint(desc->u.joint, context))) {
                    std::snprintf(message, message_size, "%s holds a constraint whose target joint is not in the model.",
                                  file);
                    return false;
                }
                break;
            case 2:
                break;
            case 3: {
                const SBL_ByteCodeExpDesc* bc = desc->u.bcexp;
                // A missing byte code descriptor is accepted and loads as an expression without
                // code or arguments.
                if (bc == nullptr) break;
                rvalues = bc->rvalue;
                // Counted before the byte code check, which needs to know how many arguments the
                // code may use.
                const uint32_t nb_args = count_args(rvalues);
                if (nb_args > kSblExpArgCapacity) {
                    std::snprintf(message, message_size, "%s holds an expression with %u arguments, more than %u.", file,
                                  nb_args, kSblExpArgCapacity);
                    return false;
                }
                char reason[160];
                // Size 0 is tested first, so SBL_ByteCodeCheck never runs on it and leaves reason
                // unset; the text is filled in below instead.
                if (bc->bytecode != nullptr &&
                    (bc->bytecode_size == 0 ||
                     !SBL_ByteCodeCheck(bc->bytecode, bc->bytecode_size, nb_args, reason, sizeof(reason)))) {
                    if (bc->bytecode_size == 0) std::snprintf(reason, sizeof(reason), "The expression byte code has no known size.");
                    std::snprintf(message, message_size, "%s: %s", file, reason);
                    return false;
                }
                break;
            }
            case 4:
                if (desc->u.ik_hint == nullptr) {
                    std::snprintf(message, message_size, "%s holds an IK hint without its values.", file);
                    return false;
                }
                break;
            default:
                std::snprintf(message, message_size, "%s holds a reference of unknown kind %u.", file, kind);
                return false;
        }
        // Kind 3 has made this test above, so only plain expressions need it here.
        if (kind == 0 && count_args(rvalues) > kSblExpArgCapacity) {
            std::snprintf(message, message_size, "%s holds an expression with more than %u arguments.", file,
                          kSblExpArgCapacity);
            return false;
        }
        for (uint32_t i = 0; rvalues != nullptr && rvalues[i].joint != nullptr; ++i) {
            // Counts over the whole chain and not per expression: two expressions sharing a list
            // of 10 joints count 20, as loading creates 20 rvalues.
            if (++rvalue_total > kMaxListLength) {
                std::snprintf(message, message_size, "%s holds expressions that name more than %u joints together.",
                              file, kMaxListLength);
                return false;
            }
            if (known_joint != nullptr && !known_joint(rvalues[i].joint, context)) {
                std::snprintf(message, message_size, "%s holds an expression whose source joint is not in the model.",
                              file);
                return false;
            }
        }
    }
    return true;
}

// Builds the records in descriptor order, which SBL_RObjResolveRefsAll needs to pair them up
// again. Joint pointers stay null until SBL_RObjResolveRefs runs, so constraints and expressions
// must not be evaluated before that.
SBL_RObj* SBL_RObjLoadDesc(const SBL_RObjDesc* desc) {
    SBL_RObj* first = nullptr;
    SBL_RObj** link = &first;
    for (; desc != nullptr; desc = desc->next) {
        SBL_RObj* r = SBL_RObjAlloc();
        r->flags = desc->flags;
        const uint32_t kind = (desc->flags >> 28) & 7;
        const SBL_RvalueList* rvalues = nullptr;
        switch (kind) {
            case 0:
                // A function address from file data is never called: such an expression gives 0.0.
                rvalues = desc->u.exp != nullptr ? desc->u.exp->rvalue : nullptr;
                // All ones means not counted yet; SBL_RObjEvalExpression counts at first use.
                r->u.exp.nb_args = 0xFFFFFFFFu;
                break;
            case 1:
                break;
            case 2: {
                float limit = desc->u.limit;
                const uint32_t sub = desc->flags & ROBJ_SUBTYPE_MASK;
                // Rotation limits come in degrees but are compared with radians in clamp_limit, so
                // 90 is stored as about 1.5708. Translation limits stay as they are.
                if (sub >= 1 && sub <= 6) limit *= kDegToRad;
                r->u.limit = limit;
                break;
            }
            case 3:
                if (desc->u.bcexp != nullptr) {
                    // Only the pointer is kept, so the byte code must stay in memory as long as
                    // this object.
                    r->u.exp.bytecode = desc->u.bcexp->bytecode;
                    r->u.exp.bytecode_size = desc->u.bcexp->bytecode_size;
                    rvalues = desc->u.bcexp->rvalue;
                }
                r->u.exp.nb_args = 0xFFFFFFFFu;
                r->u.exp.is_bytecode = 1;
                // With the kind bits cleared, a byte code expression has the same kind as a plain
                // one, and later code handles both as REFTYPE_EXP. From here on only is_bytecode
                // tells them apart.
                r->flags &= ~ROBJ_KIND_MASK;
                break;
            case 4:
                if (desc->u.ik_hint != nullptr) {
                    r->u.ik_hint.bone_length = desc->u.ik_hint->bone_length;
                    r->u.ik_hint.rotate_x = desc->u.ik_hint->rotate_x;
                }
                break;
            default:
                SBL_Panic(kFile, __LINE__, "unexpected type of robj.\n");
        }
        // This address lies in the union that also holds the limit and the IK hint. For those
        // kinds rvalues is null, so the loop stores nothing and their values survive.
        SBL_Rvalue** rv_link = &r->u.exp.rvalue;
        for (uint32_t i = 0; rvalues != nullptr && rvalues[i].joint != nullptr; ++i) {
            SBL_Rvalue* rv = SBL_RvalueAlloc();
            rv->flags = rvalues[i].flags;
            *rv_link = rv;
            rv_link = &rv->next;
        }
        *link = r;
        link = &r->next;
    }
    return first;
}

// Needs the descriptor r was loaded from. Loading made one rvalue per list entry, so the index
// below stays in step with the list and needs no end test.
void SBL_RObjResolveRefs(SBL_RObj* r, const SBL_RObjDesc* desc) {
    if (r == nullptr || desc == nullptr) return;
    switch (SBL_RObjKind(r)) {
        case REFTYPE_EXP: {
            // The loaded object no longer tells kind 0 from kind 3, so the descriptor's own flags
            // choose which union member to read.
            const uint32_t kind = (desc->flags >> 28) & 7;
            const SBL_RvalueList* list = nullptr;
            if (kind == 0 && desc->u.exp != nullptr) list = desc->u.exp->rvalue;
            if (kind == 3 && desc->u.bcexp != nullptr) list = desc->u.bcexp->rvalue;
            uint32_t i = 0;
            for (SBL_Rvalue* rvalue = r->u.exp.rvalue; rvalue != nullptr && list != nullptr; rvalue = rvalue->next, ++i) {
                // Resolving again first drops the reference taken by the earlier call, which keeps
                // the count balanced.
                SBL_JObjUnrefIndividual(rvalue->jobj);
                rvalue->jobj = lookup_joint(list[i].joint);
                SBL_ASSERT(kFile, rvalue->jobj);
                take_individual(rvalue->jobj);
            }
            break;
        }
        case REFTYPE_JOBJ:
            SBL_JObjUnrefIndividual(r->u.jobj);
            r->u.jobj = lookup_joint(desc->u.joint);
            if (r->u.jobj == nullptr) SBL_AssertFailed(kFile, __LINE__, "robj->u.jobj");
            take_individual(r->u.jobj);
            break;
        default:
            break;
    }
}

void SBL_RObjResolveRefsAll(SBL_RObj* r, const SBL_RObjDesc* desc) {
    for (; r != nullptr && desc != nullptr; r = r->next, desc = desc->next) SBL_RObjResolveRefs(r, desc);
}

// For REFTYPE_JOBJ objects only: u.jobj shares its storage with the other kinds' values, which are
// not checked here.
void SBL_RObjSetConstraintObj(SBL_RObj* r, void* jobj) {
    if (jobj == nullptr || !SBL_ObjIsInstanceOf(jobj, &sblJObj.base)) {
        sbl_report("constraint only support jobj target.\n");
        SBL_AssertFailed(kFile, __LINE__, "0");
    }
    SBL_JObjUnrefIndividual(r->u.jobj);
    r->u.jobj = static_cast<SBL_JObj*>(jobj);
    take_individual(r->u.jobj);
}

// Returns the first match in list order and passes over inactive objects. Subtype 0 matches every
// subtype.
SBL_RObj* SBL_RObjGetByType(SBL_RObj* r, uint32_t kind_bits, uint32_t subtype) {
    for (; r != nullptr; r = r->next) {
        if (!active(r) || SBL_RObjKind(r) != kind_bits) continue;
        if (subtype == 0 || SBL_RObjSubtype(r) == subtype) return r;
    }
    return nullptr;
}

// Averages the world positions of all active constraints of the subtype: targets at x = 2 and x =
// 6 give 4. With no match it returns 0 and leaves out unwritten, so callers must test the result
// before using it.
int SBL_RObjGetGlobalPosition(SBL_RObj* r, uint32_t subtype, Vec* out) {
    int count = 0;
    Vec sum = {0, 0, 0};
    for (SBL_RObj* rp = r; rp != nullptr; rp = rp->next) {
        if (!active(rp) || SBL_RObjKind(rp) != REFTYPE_JOBJ || SBL_RObjSubtype(rp) != subtype) continue;
        SBL_ASSERT(kFile, rp->u.jobj);
        SBL_JObjSetupMatrix(rp->u.jobj);
        sum.x += rp->u.jobj->mtx[0][3];
        sum.y += rp->u.jobj->mtx[1][3];
        sum.z += rp->u.jobj->mtx[2][3];
        ++count;
    }
    if (count != 0) *out = mul(sum, 1.0f / static_cast<float>(count));
    return count;
}

// Limits apply one after another in list order, each to the value left by the one before.
void SBL_RObjApplyLimits(SBL_RObj* robj, SBL_JObj* jobj) {
    SBL_ASSERT(kFile, jobj);
    bool any = false;
    for (SBL_RObj* r = robj; r != nullptr; r = r->next) {
        if (SBL_RObjKind(r) != REFTYPE_LIMIT) continue;
        const uint32_t sub = SBL_RObjSubtype(r);
        if (sub >= 1 && sub <= 12) {
            clamp_limit(jobj, r);
            any = true;
        }
    }
    // Clamping changed only the local values, so the matrix is rebuilt once after the last limit.
    if (any) SBL_JOBJ_INFO(jobj)->make_matrix(jobj);
}

float SBL_RObjEvalExpression(SBL_RObj* r) {
    // The count is kept after the first evaluation. Code that changes the rvalue list or its flags
    // later must set nb_args back to all ones.
    if (r->u.exp.nb_args == 0xFFFFFFFFu) {
        uint32_t n = 0;
        for (SBL_Rvalue* rv = r->u.exp.rvalue; rv != nullptr; rv = rv->next)
            n += static_cast<uint32_t>(std::popcount(rv->flags));
        r->u.exp.nb_args = n;
    }
    if (g_args == nullptr) g_args = static_cast<float*>(SBL_HeapAlloc(kSblExpArgCapacity * sizeof(float)));
    // Must come before gather, which writes up to one float per flag bit without a bounds check.
    if (r->u.exp.nb_args > kSblExpArgCapacity) {
        sbl_report("Number of argment of expression exceeds the argument buffer\nsize. (requested num of arg %d, "
                   "allocated %d)\n",
                   static_cast<int>(r->u.exp.nb_args), static_cast<int>(kSblExpArgCapacity));
        SBL_Panic(kFile, __LINE__, "");
    }
    uint32_t count = 0;
    gather(r, g_args, &count);
    // A plain expression gives 0, but gather has still brought its source joints' matrices up to
    // date.
    if (!r->u.exp.is_bytecode) return 0.0f;
    return SBL_ByteCodeEval(r->u.exp.bytecode, r->u.exp.bytecode_size, g_args, r->u.exp.nb_args);
}

// Sends results to fn in a fixed order: position from subtype 1, aim from 2 with 3 as the up
// target, orientation from 4, then limits and finally expressions. Tracks 50 to 52 carry the three
// matrix columns and 53 the position; a call with a null value follows each such group.
void SBL_RObjUpdateAll(SBL_RObj* list, SBL_JObj* jobj, SBL_JObjTrackFn fn) {
    Vec p;
    if (SBL_RObjGetGlobalPosition(list, 1, &p) != 0) {
        const float v[3] = {p.x, p.y, p.z};
        fn(jobj, 53, v);
        fn(jobj, 56, nullptr);
    }
    Vec t;
    if (SBL_RObjGetGlobalPosition(list, 2, &t) != 0) {
        const Vec j = column(jobj->mtx, 3);
        Vec dir = sub(t, j);
        Vec up;
        Vec u;
        // The up direction points from the joint to the subtype 3 target; without one, the Y axis
        // stands in.
        if (SBL_RObjGetGlobalPosition(list, 3, &u) != 0) {
            up = sub(u, j);
        } else {
            up = {0, 1, 0};
            if (std::fabs(1.0f - dot(dir, up)) < 1e-10f) up = {0, 0, 1};
        }
        const Vec s = jobj->scl != nullptr ? *jobj->scl : Vec{1, 1, 1};
        // Two cross products make the axes perpendicular even if up is not at a right angle to
        // dir. With dir (1,0,0) and up (0,1,0), z is (0,0,1) and y is (0,1,0).
        Vec z = cross(dir, up);
        dir = soft_normalize(dir);
        z = soft_normalize(z);
        const Vec y = cross(z, dir);
        // The axes have about unit length here, so the scale must be multiplied back in.
        const Vec c0 = mul(dir, s.x), c1 = mul(y, s.y), c2 = mul(z, s.z);
        const float v0[3] = {c0.x, c0.y, c0.z}, v1[3] = {c1.x, c1.y, c1.z}, v2[3] = {c2.x, c2.y, c2.z};
        fn(jobj, 50, v0);
        fn(jobj, 51, v1);
        fn(jobj, 52, v2);
        fn(jobj, 55, nullptr);
    }
    if (jobj == nullptr) SBL_AssertFailed(kFile, __LINE__, "obj");
    // Unlike positions, orientations are not averaged: only the first active one counts.
    if (SBL_RObj* orient = SBL_RObjGetByType(list, REFTYPE_JOBJ, 4)) {
        SBL_JObj* target = orient->u.jobj;
        if (target == nullptr) SBL_AssertFailed(kFile, __LINE__, "jobj");
        SBL_JObjSetupMatrix(target);
        for (int c = 0; c < 3; ++c) {
            const Vec v = column(target->mtx, c);
            const float a = std::sqrt(dot(v, v));
            const Vec own = column(jobj->mtx, c);
            const float b = std::sqrt(dot(own, own));
            // Takes the target's direction but keeps the joint's own column length: lengths 2 for
            // the target and 3 for the joint give a factor of 1.5. A target column near zero
            // length avoids the division.
            const Vec w = a > 1e-10f ? mul(v, b / a) : mul(v, b * a);
            const float values[3] = {w.x, w.y, w.z};
            fn(jobj, 50 + c, values);
        }
        fn(jobj, 55, nullptr);
    }
    // One call handles every limit in the list, so the loop stops at the first; going on would
    // repeat the clamping and the matrix rebuild.
    for (SBL_RObj* r = list; r != nullptr; r = r->next) {
        if (SBL_RObjKind(r) == REFTYPE_LIMIT) {
            SBL_RObjApplyLimits(list, jobj);
            break;
        }
    }
    for (SBL_RObj* r = list; r != nullptr; r = r->next) {
        if (!active(r) || SBL_RObjKind(r) != REFTYPE_EXP) continue;
        float value = SBL_RObjEvalExpression(r);
        const uint32_t kind = SBL_RObjSubtype(r);
        // Expressions work in degrees, as gather supplies them, while rotation tracks 1 to 3 take
        // radians: 180 becomes about 3.1416. The subtype also serves as the track number for fn.
        if (kind >= 1 && kind <= 3) value *= kDegToRad;
        fn(jobj, kind, &value);
    }
}

void SBL_RObjSetFlags(SBL_RObj* r, uint32_t bits) {
    if (r != nullptr) r->flags |= bits;
}

// Removes the old animation before loading the new one. A null anim leaves the present animation
// in place.
void SBL_RObjAddAnim(SBL_RObj* r, const SBL_RObjAnimJoint* anim) {
    if (r == nullptr || anim == nullptr) return;
    SBL_AObjRemove(r->aobj);
    r->aobj = SBL_AObjLoadDesc(anim->aobjdesc);
}

void SBL_RObjAddAnimAll(SBL_RObj* r, const SBL_RObjAnimJoint* anim) {
    for (; r != nullptr && anim != nullptr; r = r->next, anim = anim->next) SBL_RObjAddAnim(r, anim);
}

// May switch ROBJ_ACTIVE through active_track, so it must run before SBL_RObjUpdateAll for the
// change to count in the same frame.
void SBL_RObjAnim(SBL_RObj* r) {
    if (r != nullptr) SBL_AObjInterpretAnim(r->aobj, r, active_track);
}

void SBL_RObjAnimAll(SBL_RObj* r) {
    for (; r != nullptr; r = r->next) SBL_RObjAnim(r);
}

void SBL_RObjReqAnimByFlags(SBL_RObj* r, float frame, uint32_t mask) {
    if (r != nullptr && (mask & kRObjAnimBit) != 0) SBL_AObjReqAnim(r->aobj, frame);
}

void SBL_RObjReqAnimAllByFlags(SBL_RObj* r, float frame, uint32_t mask) {
    for (; r != nullptr; r = r->next) SBL_RObjReqAnimByFlags(r, frame, mask);
}

// 0xFF contains kRObjAnimBit, so the mask test passes for every object.
void SBL_RObjReqAnimAll(SBL_RObj* r, float frame) { SBL_RObjReqAnimAllByFlags(r, frame, 0xFF); }

void SBL_RObjRemoveAnimByFlags(SBL_RObj* r, uint32_t mask) {
    if (r == nullptr || (mask & kRObjAnimBit) == 0) return;
    SBL_AObjRemove(r->aobj);
    // Without this, a later SBL_RObjRemove or SBL_RObjAnim would use the removed animation.
    r->aobj = nullptr;
}

void SBL_RObjRemoveAnimAllByFlags(SBL_RObj* r, uint32_t mask) {
    for (; r != nullptr; r = r->next) SBL_RObjRemoveAnimByFlags(r, mask);
}

void SBL_RObjRemoveAnimAll(SBL_RObj* r) { SBL_RObjRemoveAnimAllByFlags(r, 0xFF); }

// The kind decides which union member holds references: expressions own their rvalues, constraints
// one joint reference, and the other kinds none. The object is not unlinked, so a caller removing
// one from a list must mend the links itself.
void SBL_RObjRemove(SBL_RObj* r) {
    if (r == nullptr) return;
    if (SBL_RObjKind(r) == REFTYPE_EXP) {
        SBL_Rvalue* rv = r->u.exp.rvalue;
        while (rv != nullptr) {
            // Read first, because the record goes back to the pool in the next call.
            SBL_Rvalue* next = rv->next;
            SBL_RvalueRemove(rv);
            rv = next;
        }
    } else if (SBL_RObjKind(r) == REFTYPE_JOBJ) {
        SBL_JObjUnrefIndividual(r->u.jobj);
    }
    SBL_AObjRemove(r->aobj);
    SBL_ObjAllocPut(&sbl_pool_robj, r);
}

void SBL_RObjRemoveAll(SBL_RObj* r) {
    while (r != nullptr) {
        SBL_RObj* next = r->next;
        SBL_RObjRemove(r);
        r = next;
    }
}

// Called with a memory range, it drops the argument buffer if it starts inside; low counts as
// inside, high does not. It returns false when the pointer was dropped and true otherwise, also
// when there was no buffer. Nothing is freed here, and the next evaluation allocates a new buffer.
bool SBL_RObjForgetArgBuffer(const void* low, const void* high) {
    const auto* p = reinterpret_cast<const uint8_t*>(g_args);
    if (p != nullptr && p >= static_cast<const uint8_t*>(low) && p < static_cast<const uint8_t*>(high)) {
        g_args = nullptr;
        return false;
    }
    return true;
}
