// Joints: the class, loading from descriptions, reference counting, tree
// editing, animation and the drawing walk. The matrices are in jobj_matrix.cpp,
// the per-joint drawing in displayfunc.cpp. Main thread only.
#include "game/sbl/jobj.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/sbl/dobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/robj.h"
#include "game/sbl/wobj.h"
#include "port/core/src/sysbase/baselib/jobj_internal.h"

namespace {

// Builds a tree of joints from descriptions, edits it, animates it and walks it for drawing.
// Loading takes two passes: the first makes the joints and enters each in the id table, the second
// looks up references between them. A parent holds one reference on each child, and an instance
// joint holds one on a subtree that belongs elsewhere, so most walks stop at instances. Flag bits
// 28 to 30 sum up what a subtree draws, and the tree edits keep them current so that drawing can
// skip whole branches.
constexpr const char* kFile = "port/core/src/sysbase/baselib/jobj.cpp";

SBL_JObjInfo* g_default_class = nullptr;
// Holds a reference of its own, taken and dropped in SBL_JObjSetCurrent.
SBL_JObj* g_current = nullptr;
SBL_ParticleFn g_particle_fn = nullptr;
SBL_UserTrackFn g_user_track_fn = nullptr;

bool is_path_or_particles(const SBL_JObj* j) { return (j->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES)) != 0; }

// Gives the bits a child adds to its parent. The child's own drawing bits 18 to 20 move up by 10
// and join its subtree bits 28 to 30, so a child with bit 18 set gives bit 28.
uint32_t subtree_bits_of(const SBL_JObj* child) {
    return (child->flags | (child->flags << 10)) & 0x70000000u;
}

void propagate_subtree_bits(SBL_JObj* parent, SBL_JObj* child) {
    const uint32_t b = subtree_bits_of(child);
    for (SBL_JObj* p = parent; p != nullptr; p = p->parent) {
        // An ancestor that already has the bits has passed them on, so the climb can stop here.
        // This relies on the bits being kept consistent up to the root.
        if ((p->flags & b) == b) break;
        p->flags |= b;
    }
}

void recompute_subtree_bits(SBL_JObj* parent) {
    for (SBL_JObj* p = parent; p != nullptr; p = p->parent) {
        uint32_t bits = 0;
        for (SBL_JObj* c = p->child; c != nullptr; c = c->next) bits |= subtree_bits_of(c);
        // Clears subtree bits that no remaining child supplies and leaves the other flags alone.
        // If a parent has bits 28 and 29 and its children give just 28, bit 29 goes. The climb
        // ends at the first ancestor that does not change.
        const uint32_t flags = p->flags & (0x8FFFFFFFu | bits);
        if (flags == p->flags) break;
        p->flags = flags;
    }
}

// With JOBJ_MTX_NO_SRT the matrix does not follow scale, rotation and translation, so a change to
// those must not mark it for rebuilding.
void mark_stale_unless_srt_locked(SBL_JObj* j) {
    if (SBL_JObjIsStale(j) || (j->flags & JOBJ_MTX_NO_SRT)) return;
    SBL_JObjSetMtxStale(j);
}

SBL_JObj* make_joint(const SBL_Joint* desc, SBL_JObj* parent) {
    if (desc == nullptr) return nullptr;
    // No class is ever found by name: joints get the default class.
    SBL_JObj* j = SBL_JObjAlloc();
    // Goes through the class record, so a derived default class can supply its own load.
    SBL_JOBJ_INFO(j)->load(j, desc, parent);
    return j;
}

int jobj_init(void* object) {
    auto* j = static_cast<SBL_JObj*>(object);
    // A new joint starts stale, so its matrix is built before first use, and with unit scale
    // rather than zero.
    j->flags = JOBJ_MTX_STALE;
    j->scale = {1, 1, 1};
    return 0;
}

int jobj_load(SBL_JObj* j, const SBL_Joint* desc, SBL_JObj* parent) {
    // An instance's child is made elsewhere in the tree, so loading it here would duplicate it.
    // The pointer stays unset until resolve looks it up.
    if (!(desc->flags & JOBJ_INSTANCE)) j->child = make_joint(desc->child, j);
    // Siblings are loaded by recursion too, and share this joint's parent.
    j->next = make_joint(desc->next, parent);
    j->parent = parent;
    // Added rather than assigned, to keep the stale mark from jobj_init. The flags must be in
    // place before the union below is filled, as they say which member is valid.
    j->flags |= desc->flags;
    if (j->flags & JOBJ_PATH_SPLINE) {
        j->u.spline = desc->u.spline;
    } else if (j->flags & JOBJ_PARTICLES) {
        // The particle entries are the archive's own words, kept opaque until here.
        j->u.ptcl = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(desc->u.ptcl));
        // The entry is file data: big-endian, and not always 4-byte aligned.
        if (j->u.ptcl != nullptr) {
            auto* entry = reinterpret_cast<uint8_t*>(j->u.ptcl);
            // The mark goes into the loaded data itself, so that memory must be writable. Setting
            // it again on a second load changes nothing.
            platform::store_be32(entry, platform::load_be32(entry) | kParticlePending);
        }
    } else {
        j->u.dobj = SBL_DObjGetListOps()->load(desc->u.dobjdesc);
    }
    j->robj = SBL_RObjLoadDesc(desc->robjdesc);
    j->rotate[0] = desc->rotation.x;
    j->rotate[1] = desc->rotation.y;
    j->rotate[2] = desc->rotation.z;
    j->scale = {desc->scale.x, desc->scale.y, desc->scale.z};
    j->translate = {desc->position.x, desc->position.y, desc->position.z};
    MtxSetIdentity(j->mtx);
    j->scl = nullptr;
    if (desc->mtx != nullptr) {
        // Allocated just for joints whose description has a matrix; jobj_release frees it.
        j->envelope_mtx = SBL_MtxAlloc();
        std::memcpy(j->envelope_mtx, desc->mtx, sizeof(Mtx));
    }
    // Lets resolve find the joint by its description's address. Loading the same description again
    // replaces the entry, so the newest joint is found.
    SBL_IdInsert(nullptr, reinterpret_cast<uintptr_t>(desc), j);
    j->desc = desc;
    return 0;
}

// Lets go of what the joint holds, but keeps the record. It may run twice, once from SBL_JObjUnref
// and again from jobj_release, so each pointer is cleared after use and the second run finds
// nothing left.
void jobj_release_children(SBL_JObj* j) {
    if (j->child != nullptr) {
        if (j->flags & JOBJ_INSTANCE) {
            // The instance gives up just its own reference; the shared subtree stays linked in its
            // real place.
            SBL_JObjUnref(j->child);
        } else {
            // The link back is cut first, so SBL_JObjRemoveAll does not try to unlink the list
            // from this joint.
            j->child->parent = nullptr;
            SBL_JObjRemoveAll(j->child);
        }
        j->child = nullptr;
    }
    if (j->parent != nullptr) SBL_JObjReparent(j, nullptr);
    // The union holds a drawing list only when neither the path nor the particle flag is set;
    // otherwise the pointer means something else and must not be released as a list.
    if (!is_path_or_particles(j)) {
        if (j->u.dobj != nullptr) SBL_DObjGetListOps()->release(j->u.dobj);
        j->u.dobj = nullptr;
    }
    SBL_RObjRemoveAll(j->robj);
    j->robj = nullptr;
    SBL_AObjRemove(j->aobj);
    j->aobj = nullptr;
}

void jobj_release(void* object) {
    auto* j = static_cast<SBL_JObj*>(object);
    SBL_JOBJ_INFO(j)->release_children(j);
    if (j->desc != nullptr) {
        const uint64_t id = reinterpret_cast<uintptr_t>(j->desc);
        // A newer joint made from the same description may have taken over the entry, and it must
        // then stay.
        if (SBL_IdLookup(nullptr, id, nullptr) == j) SBL_IdRemove(nullptr, id);
    }
    SBL_VecFree(j->scl);
    j->scl = nullptr;
    SBL_MtxFree(j->envelope_mtx);
    j->envelope_mtx = nullptr;
    sblObj.release(object);
}

// Drops the pointers without an unref, because the storage behind them is being given up. Without
// this the next allocation or draw could use a dead class or joint.
void jobj_forget(SBL_ClassInfo* info) {
    if (g_default_class != nullptr && &g_default_class->base == info) g_default_class = nullptr;
    if (info == &sblJObj.base) g_current = nullptr;
    sblObj.forget(info);
}

// Writes one animated or constrained value into the joint. Kinds 50 to 53 read three floats from
// value; the other kinds take one or work from the matrix.
void jobj_apply_track(SBL_JObj* j, uint32_t kind, const float* value) {
    switch (kind) {
        case 1:
        case 2:
        case 3:
            // Kinds 1 to 3 are angles around x, y and z, which have no meaning for a joint that
            // keeps its rotation as a quaternion.
            if (j->flags & JOBJ_USE_QUATERNION)
                SBL_AssertFailed(kFile, __LINE__, "!(jobj->flags & JOBJ_USE_QUATERNION)");
            j->rotate[kind - 1] = *value;
            // The inverse kinematics hint keeps its own copy of the x angle, which has to follow
            // the track.
            if (kind == 1 && (j->flags & JOBJ_IK_UPPER)) {
                SBL_RObj* hint = SBL_RObjGetByType(j->robj, REFTYPE_IKHINT, 0);
                if (hint != nullptr) hint->u.ik_hint.rotate_x = *value;
            }
            mark_stale_unless_srt_locked(j);
            break;
        case 4: {
            // The position along a path, limited to 0 to 1. The limited value is also written back
            // to the caller's variable, so 1.2 reads as 1 afterwards.
            float v = *value;
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            *const_cast<float*>(value) = v;
            if (j->aobj == nullptr) SBL_AssertFailed(kFile, __LINE__, "jobj->aobj");
            // The path belongs to another joint, the animation's target, and its union must hold a
            // spline.
            SBL_JObj* jp = j->aobj->target;
            SBL_ASSERT(kFile, jp);
            SBL_ASSERT(kFile, jp->u.spline);
            Vec p;
            SBL_SplineGetPointAtLength(jp->u.spline, v, &p);
            const float components[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i) {
                (&j->translate.x)[i] = components[i];
                mark_stale_unless_srt_locked(j);
            }
            break;
        }
        // Kinds 5, 6 and 7 index x, y and z as an array, so those three members must stay adjacent
        // and in that order. The scale kinds 8 to 10 do the same.
        case 5:
        case 6:
        case 7:
            (&j->translate.x)[kind - 5] = *value;
            mark_stale_unless_srt_locked(j);
            break;
        case 8:
        case 9:
        case 10:
            (&j->scale.x)[kind - 8] = *value;
            mark_stale_unless_srt_locked(j);
            break;
        case 11:
            // Curves give floats, so visibility switches at 0.5: above it the joint is shown, at
            // 0.5 or below it is hidden. Kind 12 does the same for the subtree.
            if (*value > 0.5f) {
                j->flags &= ~JOBJ_INVISIBLE;
            } else {
                j->flags |= JOBJ_INVISIBLE;
            }
            break;
        case 12:
            if (*value > 0.5f) {
                SBL_JObjClearFlagsAll(j, JOBJ_INVISIBLE);
            } else {
                SBL_JObjSetFlagsAll(j, JOBJ_INVISIBLE);
            }
            break;
        case 40:
            if (g_particle_fn != nullptr) {
                uint32_t u;
                // The float's bits are read as an integer, not converted. The low 6 bits and the
                // next 24 are passed on apart: 0x142 gives 2 and 5.
                std::memcpy(&u, value, sizeof(u));
                g_particle_fn(0, u & 0x3F, (u >> 6) & 0xFFFFFF, j);
            }
            break;
        case 42:
            if (g_user_track_fn != nullptr) {
                uint32_t u;
                std::memcpy(&u, value, sizeof(u));
                g_user_track_fn(j, u, value);
            }
            break;
        case 50:
        case 51:
        case 52:
        case 53:
            // Replaces one matrix column from three floats; kind 50 is column 0 and kind 53 is
            // column 3, the translation.
            for (int row = 0; row < 3; ++row) j->mtx[row][kind - 50] = value[row];
            break;
        case 54:
        case 55:
        case 56:
        case 57: {
            // Works backwards from a finished matrix: the parent's inverse times the joint's
            // matrix gives the local transform. Kind 54 takes all of it, 55 the rotation, 56 the
            // translation and 57 the scale. The matrix is the source here, so it is not marked
            // stale.
            Mtx local;
            if (j->parent != nullptr) {
                // A parent that cannot be inverted leaves the values as they are.
                if (!SBL_MtxInverseConcat(j->parent->mtx, j->mtx, local)) break;
            } else {
                MtxCopy34(j->mtx, local);
            }
            if (kind == 54 || kind == 56) SBL_MtxGetTranslate(local, &j->translate);
            if (kind == 54 || kind == 55) {
                Vec r;
                SBL_MtxGetRotation(local, &r);
                j->rotate[0] = r.x;
                j->rotate[1] = r.y;
                j->rotate[2] = r.z;
            }
            if (kind == 54 || kind == 57) SBL_MtxGetScale(local, &j->scale);
            break;
        }
        default:
            break;
    }
}

// A curve gives one value: the matrix column tracks (three values) are the constraints' alone.
void apply_track_fn(void* obj, uint32_t kind, const float* value) {
    if (kind >= 50 && kind <= 53) return;
    auto* j = static_cast<SBL_JObj*>(obj);
    SBL_JOBJ_INFO(j)->apply_track(j, kind, value);
}

void register_jobj() {
    SBL_ClassInit(&sblJObj.base, &sblObj, kSblLibraryName, "sbl_jobj", sizeof(SBL_JObjInfo), sizeof(SBL_JObj));
    // The class methods are filled in after SBL_ClassInit has set up the record. Release and
    // forget both end in the sblObj version.
    sblJObj.base.init = jobj_init;
    sblJObj.base.release = jobj_release;
    sblJObj.base.forget = jobj_forget;
    sblJObj.load = jobj_load;
    sblJObj.make_matrix = sbl_jobj_make_matrix;
    sblJObj.make_modelview = sbl_jobj_make_modelview;
    sblJObj.display = sbl_jobj_display;
    sblJObj.release_children = jobj_release_children;
    sblJObj.apply_track = jobj_apply_track;
}

void end_joint(SBL_JObj* j) { SBL_ObjEnd(j); }

// Second loading pass, walking joints and descriptions in step. It has to wait until the whole
// tree is loaded, because a reference may point at a joint that is made later.
void resolve(SBL_JObj* j, const SBL_Joint* desc) {
    for (; j != nullptr && desc != nullptr; j = j->next, desc = desc->next) {
        SBL_RObjResolveRefsAll(j->robj, desc->robjdesc);
        if (j->flags & JOBJ_INSTANCE) {
            SBL_JObj* jobj = j;
            // The old reference goes before the new one is taken, so resolving again does not add
            // up references. The target must have been loaded already, or the assertion below
            // fails.
            if (jobj->child != nullptr) SBL_JObjUnref(jobj->child);
            jobj->child = static_cast<SBL_JObj*>(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(desc->child), nullptr));
            SBL_ASSERT(kFile, jobj->child);
            SBL_ObjAddRef(jobj->child);
        } else {
            resolve(j->child, desc->child);
        }
        if (!is_path_or_particles(j)) SBL_DObjGetListOps()->resolve(j->u.dobj, desc->u.dobjdesc);
    }
}

template <typename Fn>
void for_subtree(SBL_JObj* j, Fn&& fn) {
    fn(j);
    // The subtree under an instance belongs to another branch; entering it would apply fn to the
    // same joints twice.
    if (j->flags & JOBJ_INSTANCE) return;
    for (SBL_JObj* c = j->child; c != nullptr; c = c->next) for_subtree(c, fn);
}

}  // namespace

SBL_JObjInfo sblJObj = {{{register_jobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};


void SBL_JObjSetDefaultClass(SBL_JObjInfo* info) {
    // Joint code reads the class record as an SBL_JObjInfo, so a class outside that family would
    // have no such methods. Null goes back to sblJObj.
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblJObj.base))
        SBL_AssertFailed(kFile, __LINE__, "sblIsDescendantOf(info, &sblJObj)");
    g_default_class = info;
}

SBL_JObj* SBL_JObjAlloc() {
    auto* jobj = static_cast<SBL_JObj*>(SBL_NewObject(g_default_class != nullptr ? &g_default_class->base : &sblJObj.base));
    SBL_ASSERT(kFile, jobj);
    return jobj;
}

SBL_JObj* SBL_JObjLoadJoint(const SBL_Joint* desc) {
    if (desc == nullptr) return nullptr;
    // Makes the top joint's siblings as well, each without a parent. References are resolved only
    // after this returns.
    SBL_JObj* j = make_joint(desc, nullptr);
    SBL_JObjResolveRefsAll(j, desc);
    return j;
}

void SBL_JObjResolveRefsAll(SBL_JObj* jobj, const SBL_Joint* desc) { resolve(jobj, desc); }

void SBL_JObjResetSRT(SBL_JObj* j, const SBL_Joint* desc) {
    if (j == nullptr || desc == nullptr) return;
    j->rotate[0] = desc->rotation.x;
    j->rotate[1] = desc->rotation.y;
    j->rotate[2] = desc->rotation.z;
    j->scale = {desc->scale.x, desc->scale.y, desc->scale.z};
    j->translate = {desc->position.x, desc->position.y, desc->position.z};
    mark_stale_unless_srt_locked(j);
}

// Also follows the siblings of the joint it is given, unlike the operations built on for_subtree.
// It stops where either list ends.
void SBL_JObjResetSRTAll(SBL_JObj* j, const SBL_Joint* desc) {
    for (; j != nullptr && desc != nullptr; j = j->next, desc = desc->next) {
        SBL_JObjResetSRT(j, desc);
        if (!(j->flags & JOBJ_INSTANCE)) SBL_JObjResetSRTAll(j->child, desc->child);
    }
}

// Drops one shared reference. When the last goes, the subtree is released, but the record itself
// lives on while individual references remain.
void SBL_JObjUnref(SBL_JObj* j) {
    if (j == nullptr) return;
    if (!SBL_ObjDropRef(j)) return;
    if (j->obj.ref_count_individual == 0) {
        end_joint(j);
        return;
    }
    // Individual references keep the record; the subtree goes now.
    SBL_ObjAddIndividualRef(j);
    SBL_JOBJ_INFO(j)->release_children(j);
    j->obj.ref_count_individual--;
    if (j->obj.ref_count_individual == 0) end_joint(j);
}

void SBL_JObjUnrefIndividual(SBL_JObj* j) {
    if (j == nullptr) return;
    // A count of zero is left alone, so it cannot wrap.
    if (j->obj.ref_count_individual != 0) j->obj.ref_count_individual--;
    if (j->obj.ref_count_individual == 0 && j->obj.ref_count == SBL_OBJ_NOREF) end_joint(j);
}

// Puts child at the end of the list, which keeps drawing and animation order. No reference is
// added: the parent takes over the caller's.
void SBL_JObjAddChild(SBL_JObj* jobj, SBL_JObj* child) {
    if (jobj == nullptr || child == nullptr) return;
    if (child->parent != nullptr) {
        sbl_report("child should be a orphan.\n");
        SBL_ASSERT(kFile, child->parent == NULL);
    }
    if (child->next != nullptr) {
        sbl_report("child should not have siblings");
        SBL_ASSERT(kFile, child->next == NULL);
    }
    if (jobj->child != nullptr) {
        // An instance's child pointer is a borrowed subtree, and appending to it would change the
        // original tree.
        SBL_ASSERT(kFile, !(jobj->flags & JOBJ_INSTANCE));
        SBL_JObj* last = jobj->child;
        // Appending a joint that is already in the list would link it to itself and make the list
        // endless.
        SBL_ASSERT(kFile, last != child);
        while (last->next != nullptr) {
            last = last->next;
            SBL_ASSERT(kFile, last != child);
        }
        last->next = child;
    } else {
        jobj->child = child;
    }
    child->parent = jobj;
    propagate_subtree_bits(jobj, child);
}

SBL_JObj* SBL_JObjGetPrev(SBL_JObj* jobj) {
    // Null covers two cases: no parent, and being the first child. A joint that has a parent but
    // is missing from its list is a broken tree and panics.
    if (jobj == nullptr || jobj->parent == nullptr || jobj->parent->child == jobj) return nullptr;
    for (SBL_JObj* p = jobj->parent->child; p != nullptr; p = p->next) {
        if (p->next == jobj) return p;
    }
    SBL_Panic(kFile, __LINE__, "can not find specified jobj. maybe jobj tree is broken.\n");
}

// Moves a joint with its subtree, or just detaches it when new_parent is null. Returns the former
// next sibling, so a caller can carry on through the old list.
SBL_JObj* SBL_JObjReparent(SBL_JObj* jobj, SBL_JObj* new_parent) {
    if (jobj == nullptr) return nullptr;
    SBL_JObj* next = jobj->next;
    SBL_JObj* parent = jobj->parent;
    if (parent != nullptr) {
        if (parent->child == jobj) {
            parent->child = jobj->next;
        } else {
            SBL_JObj* prev = SBL_JObjGetPrev(jobj);
            SBL_ASSERT(kFile, prev);
            prev->next = jobj->next;
        }
        // Runs after the unlink, so the bits are counted from the children that remain.
        recompute_subtree_bits(parent);
    }
    // Cleared before SBL_JObjAddChild, which insists on a child without parent or siblings.
    jobj->parent = nullptr;
    jobj->next = nullptr;
    if (new_parent != nullptr) SBL_JObjAddChild(new_parent, jobj);
    return next;
}

// Takes out one joint and puts its child in the same place. For the list A, J, B where J has child
// C, the result is A, C, B, and C is returned.
SBL_JObj* SBL_JObjRemove(SBL_JObj* jobj) {
    if (jobj == nullptr) return nullptr;
    SBL_JObj* child = jobj->child;
    SBL_JObj* replacement = child != nullptr ? child : jobj->next;
    if (child != nullptr) {
        // A single child is required, since its next pointer is about to be overwritten with the
        // joint's own.
        SBL_ASSERT(kFile, child->next == NULL);
        child->next = jobj->next;
        child->parent = jobj->parent;
    }
    if (jobj->parent != nullptr) {
        if (jobj->parent->child == jobj) {
            jobj->parent->child = replacement;
        } else {
            SBL_JObj* prev = SBL_JObjGetPrev(jobj);
            prev->next = replacement;
        }
    }
    // With these links cleared, the release finds no child to drop, so the subtree that moved up
    // stays alive.
    jobj->next = jobj->parent = jobj->child = nullptr;
    SBL_JObjUnref(jobj);
    return child;
}

// Puts new_parent between a joint and its parent. The parent's whole child list moves along,
// siblings included; without a parent the list starts at jobj itself.
void SBL_JObjInsertParent(SBL_JObj* jobj, SBL_JObj* new_parent) {
    if (jobj == nullptr || new_parent == nullptr) return;
    SBL_JObj* list;
    if (SBL_JObj* p = jobj->parent) {
        list = p->child;
        // Emptied first, so that new_parent becomes the sole child. The subtree bits are cleared
        // too and come back through the calls that follow.
        p->child = nullptr;
        p->flags &= ~(JOBJ_SUB_OPA | JOBJ_SUB_XLU | JOBJ_SUB_TEXEDGE);
        SBL_JObjReparent(new_parent, p);
    } else {
        SBL_JObjReparent(new_parent, nullptr);
        list = jobj;
    }
    // The taken list joins the new parent's children.
    SBL_JObj** tail = &new_parent->child;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = list;
    for (SBL_JObj* c = list; c != nullptr; c = c->next) {
        c->parent = new_parent;
        propagate_subtree_bits(new_parent, c);
    }
}

void SBL_JObjDump(const SBL_JObj* jobj, int a, int b) {
    sbl_report("jobj[%d,%d]", a, b);
    if (jobj->flags & JOBJ_SKELETON_ROOT) sbl_report("SKELETON_ROOT ");
    if (jobj->flags & JOBJ_SKELETON) sbl_report("SKELETON ");
    if (jobj->flags & JOBJ_ENVELOPE_MODEL) sbl_report("ENVELOPE_MODEL ");
    if (jobj->flags & JOBJ_TYPE_MASK) sbl_report("EFFECTOR ");
    for (const char* label : {"  rot(L): ", "  sca(L): ", "  tra(L): ", "  rot(G): ", "  sca(G): ", "  tra(G): "})
        sbl_report("%s", label);
}

// Drops this joint and the siblings after it; those before it stay with the parent, whose list now
// ends there.
void SBL_JObjRemoveAll(SBL_JObj* jobj) {
    if (jobj == nullptr) return;
    if (jobj->parent != nullptr) {
        if (jobj->parent->child == jobj) {
            jobj->parent->child = nullptr;
        } else {
            SBL_JObj* prev = SBL_JObjGetPrev(jobj);
            if (prev != nullptr) prev->next = nullptr;
        }
    }
    while (jobj != nullptr) {
        // Read before the unref, which may end the joint.
        SBL_JObj* next = jobj->next;
        jobj->next = nullptr;
        jobj->parent = nullptr;
        SBL_JObjUnref(jobj);
        jobj = next;
    }
}

namespace {
// Calls fn on the joint before its children. where is 0 for the start, 1 for a first child and 2
// for later ones. The flags and next pointer are read after the call, so fn must not free the
// joint.
void walk(SBL_JObj* j, SBL_JObjWalkFn fn, void* arg, int where) {
    fn(j, arg, where);
    if (j->flags & JOBJ_INSTANCE) return;
    int child_where = 1;
    for (SBL_JObj* c = j->child; c != nullptr; c = c->next) {
        if (c->parent == nullptr) SBL_AssertFailed(kFile, __LINE__, "jobj->parent");
        walk(c, fn, arg, child_where);
        child_where = 2;
    }
}
}  // namespace

void SBL_JObjWalkTree(SBL_JObj* jobj, SBL_JObjWalkFn fn, void* arg) {
    if (jobj != nullptr) walk(jobj, fn, arg, 0);
}

SBL_DObj* SBL_JObjGetDObj(SBL_JObj* jobj) {
    if (jobj == nullptr || is_path_or_particles(jobj)) return nullptr;
    return jobj->u.dobj;
}

void SBL_JObjAddDObj(SBL_JObj* jobj, SBL_DObj* dobj) {
    if (jobj == nullptr || dobj == nullptr || is_path_or_particles(jobj)) return;
    // Put at the front. The old next pointer is overwritten, so dobj should be a single object and
    // not the head of a list.
    dobj->next = jobj->u.dobj;
    jobj->u.dobj = dobj;
}

void SBL_JObjPrependRObj(SBL_JObj* jobj, SBL_RObj* robj) {
    if (jobj == nullptr || robj == nullptr) return;
    robj->next = jobj->robj;
    jobj->robj = robj;
}

// Unlinks without releasing, so the caller is left holding robj. Nothing happens if it is not in
// the list.
void SBL_JObjDeleteRObj(SBL_JObj* jobj, SBL_RObj* robj) {
    if (jobj == nullptr || robj == nullptr) return;
    for (SBL_RObj** link = &jobj->robj; *link != nullptr; link = &(*link)->next) {
        if (*link == robj) {
            *link = robj->next;
            robj->next = nullptr;
            return;
        }
    }
}

uint32_t SBL_JObjGetFlags(const SBL_JObj* jobj) { return jobj != nullptr ? jobj->flags : 0; }

void SBL_JObjSetFlags(SBL_JObj* jobj, uint32_t mask) {
    if (jobj == nullptr) return;
    if ((mask ^ jobj->flags) & JOBJ_PLAIN_SCALE) SBL_JObjSetMtxStale(jobj);
    jobj->flags |= mask;
}

void SBL_JObjClearFlags(SBL_JObj* jobj, uint32_t mask) {
    if (jobj == nullptr) return;
    if ((mask ^ jobj->flags) & JOBJ_PLAIN_SCALE) SBL_JObjSetMtxStale(jobj);
    jobj->flags &= ~mask;
}

void SBL_JObjSetFlagsAll(SBL_JObj* jobj, uint32_t mask) {
    if (jobj != nullptr) for_subtree(jobj, [mask](SBL_JObj* j) { SBL_JObjSetFlags(j, mask); });
}

void SBL_JObjClearFlagsAll(SBL_JObj* jobj, uint32_t mask) {
    if (jobj != nullptr) for_subtree(jobj, [mask](SBL_JObj* j) { SBL_JObjClearFlags(j, mask); });
}

void SBL_JObjSetCurrent(SBL_JObj* jobj) {
    // Taken before the old one is dropped, so setting the same joint again cannot end it in
    // between.
    if (jobj != nullptr) SBL_ObjAddRef(jobj);
    SBL_JObj* previous = g_current;
    g_current = jobj;
    if (previous != nullptr) SBL_JObjUnref(previous);
}

SBL_JObj* SBL_JObjGetCurrent() { return g_current; }

void SBL_JObjAddAnim(SBL_JObj* jobj, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                     const SBL_ShapeAnimJoint* shapeanim) {
    if (jobj == nullptr) return;
    // A null anim leaves the joint's present animation and constraints alone; the drawing list is
    // still handled below.
    if (anim != nullptr) {
        SBL_AObjRemove(jobj->aobj);
        jobj->aobj = SBL_AObjLoadDesc(anim->aobjdesc);
        if (jobj->aobj != nullptr) {
            // The branch visibility track goes first, before the tracks it hides.
            SBL_FObj** link = &jobj->aobj->fobj;
            for (SBL_FObj* f = *link; f != nullptr; link = &f->next, f = f->next) {
                // The first track of type 12 moves to the head: 5, 12, 8 becomes 12, 5, 8. One
                // that is already first is taken out and put back in the same place.
                if (f->type == 12) {
                    *link = f->next;
                    f->next = jobj->aobj->fobj;
                    jobj->aobj->fobj = f;
                    break;
                }
            }
        }
        SBL_RObjAddAnimAll(jobj->robj, anim->robj_anim);
        if (anim->flags & 1) {
            SBL_JObjSetFlags(jobj, JOBJ_PLAIN_SCALE);
        } else {
            SBL_JObjClearFlags(jobj, JOBJ_PLAIN_SCALE);
        }
    }
    if (!is_path_or_particles(jobj) && jobj->u.dobj != nullptr)
        SBL_DObjGetListOps()->add_anim(jobj->u.dobj, matanim, shapeanim);
}

// The joint and its subtree, as the other whole-tree operations: the joint's own
// siblings are not touched (a model with several sets adds each set's tree itself).
void SBL_JObjAddAnimAll(SBL_JObj* jobj, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                        const SBL_ShapeAnimJoint* shapeanim) {
    if (jobj == nullptr) return;
    SBL_JObjAddAnim(jobj, anim, matanim, shapeanim);
    if (jobj->flags & JOBJ_INSTANCE) return;
    // The three animation trees are optional and walked beside the joints. Where one runs out its
    // pointer stays null, and the others carry on.
    anim = anim != nullptr ? anim->child : nullptr;
    matanim = matanim != nullptr ? matanim->child : nullptr;
    shapeanim = shapeanim != nullptr ? shapeanim->child : nullptr;
    for (SBL_JObj* child = jobj->child; child != nullptr; child = child->next) {
        SBL_JObjAddAnimAll(child, anim, matanim, shapeanim);
        anim = anim != nullptr ? anim->next : nullptr;
        matanim = matanim != nullptr ? matanim->next : nullptr;
        shapeanim = shapeanim != nullptr ? shapeanim->next : nullptr;
    }
}

void SBL_JObjRemoveAnimByFlags(SBL_JObj* jobj, uint32_t mask) {
    if (jobj == nullptr) return;
    // Bit 1 selects the joint's own animation; the full mask goes on to the drawing list and the
    // constraints.
    if (mask & 1) {
        SBL_AObjRemove(jobj->aobj);
        jobj->aobj = nullptr;
    }
    if (!is_path_or_particles(jobj) && jobj->u.dobj != nullptr)
        SBL_DObjGetListOps()->remove_anim(jobj->u.dobj, mask);
    SBL_RObjRemoveAnimAllByFlags(jobj->robj, mask);
}

void SBL_JObjRemoveAnimAllByFlags(SBL_JObj* jobj, uint32_t mask) {
    if (jobj != nullptr) for_subtree(jobj, [mask](SBL_JObj* j) { SBL_JObjRemoveAnimByFlags(j, mask); });
}

void SBL_JObjRemoveAnim(SBL_JObj* jobj) { SBL_JObjRemoveAnimByFlags(jobj, 0xFF); }
void SBL_JObjRemoveAnimAll(SBL_JObj* jobj) { SBL_JObjRemoveAnimAllByFlags(jobj, 0xFF); }

void SBL_JObjReqAnimByFlags(SBL_JObj* jobj, uint32_t mask, float frame) {
    if (jobj == nullptr) return;
    if (mask & 1) SBL_AObjReqAnim(jobj->aobj, frame);
    if (!is_path_or_particles(jobj) && jobj->u.dobj != nullptr)
        SBL_DObjGetListOps()->req_anim(jobj->u.dobj, mask, frame);
    SBL_RObjReqAnimAllByFlags(jobj->robj, frame, mask);
}

void SBL_JObjReqAnimAllByFlags(SBL_JObj* jobj, uint32_t mask, float frame) {
    if (jobj != nullptr) for_subtree(jobj, [mask, frame](SBL_JObj* j) { SBL_JObjReqAnimByFlags(j, mask, frame); });
}

void SBL_JObjReqAnim(SBL_JObj* jobj, float frame) { SBL_JObjReqAnimByFlags(jobj, 0xFF, frame); }
void SBL_JObjReqAnimAll(SBL_JObj* jobj, float frame) { SBL_JObjReqAnimAllByFlags(jobj, 0xFF, frame); }

void SBL_JObjAnim(SBL_JObj* jobj) {
    if (jobj == nullptr) return;
    SBL_JObjCheckStale(jobj);
    // Curve values come back through apply_track_fn, which calls the class's apply_track.
    // Constraints and then drawables follow, after the joint has its new values.
    SBL_AObjInterpretAnim(jobj->aobj, jobj, apply_track_fn);
    SBL_RObjAnimAll(jobj->robj);
    if (!is_path_or_particles(jobj) && jobj->u.dobj != nullptr) SBL_DObjGetListOps()->anim(jobj->u.dobj);
}

void SBL_JObjAnimAll(SBL_JObj* jobj) {
    if (jobj == nullptr) return;
    // Cleared once for the whole tree, so the counters cover the full walk. SBL_JObjAnim alone
    // leaves them running.
    SBL_AObjClearCounters();
    for_subtree(jobj, [](SBL_JObj* j) { SBL_JObjAnim(j); });
}

void SBL_JObjSetParticleCallback(SBL_ParticleFn fn) { g_particle_fn = fn; }
void SBL_JObjSetUserTrackCallback(SBL_UserTrackFn fn) { g_user_track_fn = fn; }

namespace {
void disp_tree(SBL_JObj* j, const float (*view)[4], uint32_t pass_mask, uint32_t render_flags) {
    if (j->flags & JOBJ_INSTANCE) {
        if ((j->flags & JOBJ_INVISIBLE) || j->child == nullptr) return;
        // Both matrices must be up to date before the child's is inverted.
        SBL_JObjSetupMatrix(j);
        SBL_JObjSetupMatrix(j->child);
        Mtx inverse_child, m;
        SBL_MtxInverse(j->child->mtx, inverse_child);
        // Undoes the child's own placement and applies the instance's, so the shared subtree
        // appears at the instance. The view goes in front, and the product serves as the view for
        // drawing the child.
        MtxConcat34(j->mtx, inverse_child, m);
        const float (*v)[4] = view != nullptr ? view : sbl_current_view();
        if (v != nullptr) MtxConcat34(v, m, m);
        disp_tree(j->child, m, pass_mask, render_flags);
        return;
    }
    // Each pass bit is tested twice: mask 2 checks flag 19 for the joint itself and flag 29 for
    // its subtree. A joint can thus be skipped while its children draw, and a branch without the
    // bit is not entered.
    if (j->flags & (pass_mask << 18)) SBL_JObjDisp(j, view, pass_mask, render_flags);
    if (j->flags & (pass_mask << 28)) {
        for (SBL_JObj* c = j->child; c != nullptr; c = c->next) disp_tree(c, view, pass_mask, render_flags);
    }
}
}  // namespace

// Draws the joint and its subtree but not its siblings. A null view reaches ordinary joints
// unchanged, while an instance takes the current view in its place.
void SBL_JObjDispAll(SBL_JObj* jobj, const Mtx view, uint32_t pass_mask, uint32_t render_flags) {
    if (jobj != nullptr) disp_tree(jobj, view, pass_mask, render_flags);
}
