// The load checks of joint trees and of the animations attached to them: what
// comes from an archive is refused with one sentence before any of it is loaded,
// so that what the checks accept loads, animates and draws. Main thread only.
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/pobj.h"
#include "game/sbl/robj.h"
#include "game/sbl/tobj.h"

namespace {

constexpr uint32_t kMaxJointsInTree = 65536;
constexpr uint32_t kMaxListLength = kSblMaxChainLength;
constexpr uint32_t kTrackPath = 4;
constexpr uint32_t kTrackFirstColumn = 50;
constexpr uint32_t kTrackLastColumn = 53;

struct TreeCheck {
    std::unordered_set<const void*> joints;
    static bool known(const void* id, void* context) {
        auto* self = static_cast<TreeCheck*>(context);
        return self->joints.count(id) != 0 || SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(id), nullptr) != nullptr;
    }
};

bool has_ik_hint(const SBL_Joint* d) {
    uint32_t n = 0;
    for (const SBL_RObjDesc* r = d->robjdesc; r != nullptr && n < kMaxJointsInTree; r = r->next, ++n) {
        if ((r->flags & (ROBJ_ACTIVE | ROBJ_KIND_MASK)) == (ROBJ_ACTIVE | REFTYPE_IKHINT) && r->u.ik_hint != nullptr)
            return true;
    }
    return false;
}

// Whether a curve or an expression may drive track `kind` of joint `d`: the
// rotation angles of a joint turned by a quaternion, the path position of a
// joint without its path, and the matrix columns (three values, where a curve
// or an expression gives one) cannot be driven.
bool track_fits(const SBL_Joint* d, uint32_t kind, const void* path_target, const TreeCheck& check) {
    if (kind >= 1 && kind <= 3) return !(d->flags & JOBJ_USE_QUATERNION);
    if (kind == kTrackPath) {
        if (path_target == nullptr) return false;
        const auto* path = static_cast<const SBL_Joint*>(path_target);
        if (check.joints.count(path) != 0) return (path->flags & JOBJ_PATH_SPLINE) && path->u.spline != nullptr;
        // Or a path of a model loaded before.
        const auto* loaded =
            static_cast<const SBL_JObj*>(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(path_target), nullptr));
        return loaded != nullptr && (loaded->flags & JOBJ_PATH_SPLINE) && loaded->u.spline != nullptr;
    }
    return kind < kTrackFirstColumn || kind > kTrackLastColumn;
}

bool constraints_fit(const SBL_Joint* d, const TreeCheck& check) {
    uint32_t n = 0;
    for (const SBL_RObjDesc* r = d->robjdesc; r != nullptr && n < kMaxJointsInTree; r = r->next, ++n) {
        const uint32_t kind = r->flags & ROBJ_KIND_MASK;
        if (kind != REFTYPE_EXP && kind != REFTYPE_BYTECODE) continue;
        // An expression's value goes through the same track as a curve's, without a path target.
        if (!track_fits(d, r->flags & ROBJ_SUBTYPE_MASK, nullptr, check)) return false;
    }
    return true;
}

bool has_envelope(const SBL_DObjDesc* dobj) {
    uint32_t n = 0;
    for (const SBL_DObjDesc* d = dobj; d != nullptr && n < kMaxListLength; d = d->next, ++n) {
        for (const SBL_PObjDesc* p = d->pobjdesc; p != nullptr && n < kMaxListLength; p = p->next, ++n) {
            if ((p->flags & POBJ_KIND_MASK) == POBJ_ENVELOPE) return true;
        }
    }
    return false;
}

bool has_effector(const SBL_Joint* list) {
    for (uint32_t n = 0; list != nullptr && n < kMaxJointsInTree; list = list->next, ++n) {
        if ((list->flags & JOBJ_TYPE_MASK) == JOBJ_EFFECTOR) return true;
    }
    return false;
}

}  // namespace

bool SBL_JObjCheckDesc(const SBL_Joint* desc, const char* file, char* message, uint32_t message_size) {
    TreeCheck check;
    struct Entry {
        const SBL_Joint* desc;
        const SBL_Joint* parent;
        uint32_t depth;
        bool skeleton_above;  // a skeleton joint among the parents
    };
    std::vector<Entry> order;
    std::vector<Entry> pending;
    if (desc != nullptr) pending.push_back({desc, nullptr, 1, false});
    while (!pending.empty()) {
        const Entry e = pending.back();
        pending.pop_back();
        if (!check.joints.insert(e.desc).second || check.joints.size() > kMaxJointsInTree) {
            std::snprintf(message, message_size, "%s holds a joint tree that loops or shares its joints.", file);
            return false;
        }
        // Loading a joint recurses on its child and on its next sibling alike.
        if (e.depth > kSblMaxTreeDepth) {
            std::snprintf(message, message_size,
                          "%s holds a joint tree nested more than %u joints deep (children and siblings).", file,
                          kSblMaxTreeDepth);
            return false;
        }
        order.push_back(e);
        if (e.desc->next != nullptr) pending.push_back({e.desc->next, e.parent, e.depth + 1, e.skeleton_above});
        if (e.desc->child != nullptr && !(e.desc->flags & JOBJ_INSTANCE))
            pending.push_back({e.desc->child, e.desc, e.depth + 1,
                               e.skeleton_above || (e.desc->flags & (JOBJ_SKELETON | JOBJ_SKELETON_ROOT)) != 0});
    }
    for (const Entry& e : order) {
        const SBL_Joint* d = e.desc;
        if (((d->flags & JOBJ_BILLBOARD_MASK) >> 9) > 4) {
            std::snprintf(message, message_size, "%s holds a joint with a billboard of unknown kind.", file);
            return false;
        }
        if ((d->flags & JOBJ_INSTANCE) && (d->child == nullptr || !TreeCheck::known(d->child, &check))) {
            std::snprintf(message, message_size, "%s holds an instance of a joint that is not loaded.", file);
            return false;
        }
        const uint32_t type = d->flags & JOBJ_TYPE_MASK;
        bool ik_ok = true;
        if (type == JOBJ_IK_UPPER) {
            const SBL_Joint* lower = nullptr;
            for (const SBL_Joint* c = d->child; c != nullptr && lower == nullptr; c = c->next)
                if ((c->flags & JOBJ_TYPE_MASK) == JOBJ_IK_LOWER) lower = c;
            ik_ok = has_ik_hint(d) && (lower == nullptr || has_ik_hint(lower)) &&
                    has_effector(lower != nullptr ? lower->child : d->child);
        } else if (type == JOBJ_IK_LOWER) {
            // The lower bone starts at the end of its parent's.
            ik_ok = e.parent != nullptr && has_ik_hint(e.parent) && has_effector(d->child);
            uint32_t n = 0;
            for (const SBL_RObjDesc* r = d->robjdesc; r != nullptr && n < kMaxJointsInTree; r = r->next, ++n) {
                const uint32_t sub = r->flags & ROBJ_SUBTYPE_MASK;
                if ((r->flags & ROBJ_KIND_MASK) == REFTYPE_LIMIT && (sub == 5 || sub == 6)) ik_ok = ik_ok && has_ik_hint(d);
            }
        }
        if (!ik_ok || (type != 0 && (d->flags & JOBJ_INSTANCE))) {
            std::snprintf(message, message_size, "%s holds an IK joint without its hint or its effector.", file);
            return false;
        }
        if (!SBL_RObjCheckDesc(d->robjdesc, TreeCheck::known, &check, file, message, message_size)) return false;
        if (!constraints_fit(d, check)) {
            std::snprintf(message, message_size, "%s holds a constraint that drives a track its joint cannot take.", file);
            return false;
        }
        if (!(d->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES)) &&
            !SBL_DObjCheckDesc(d->u.dobjdesc, TreeCheck::known, &check, file, message, message_size))
            return false;
        // An envelope shape is placed relative to the skeleton joint at or above its joint.
        const bool skeleton = e.skeleton_above || (d->flags & JOBJ_SKELETON);
        if (!(d->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES)) && !(d->flags & JOBJ_SKELETON_ROOT) && !skeleton &&
            has_envelope(d->u.dobjdesc)) {
            std::snprintf(message, message_size, "%s holds an envelope shape under no skeleton joint.", file);
            return false;
        }
    }
    return true;
}

namespace {

// Walks one animation tree (child and next links) without recursion, refusing
// a tree that loops, shares its nodes or runs deeper than the joint walks go.
template <typename Node, typename Visit>
bool walk_anim_tree(const Node* root, const char* file, char* message, uint32_t message_size, Visit&& visit) {
    std::unordered_set<const Node*> seen;
    std::vector<std::pair<const Node*, uint32_t>> pending;
    if (root != nullptr) pending.push_back({root, 1});
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second || seen.size() > kMaxJointsInTree || depth > kSblMaxTreeDepth) {
            std::snprintf(message, message_size, "%s holds an animation tree that loops or runs too deep.", file);
            return false;
        }
        if (!visit(node)) return false;
        if (node->next != nullptr) pending.push_back({node->next, depth});
        if (node->child != nullptr) pending.push_back({node->child, depth + 1});
    }
    return true;
}

// Walks a list through its next links; false when it does not end.
template <typename Item, typename Visit>
bool walk_list(const Item* item, const char* file, char* message, uint32_t message_size, Visit&& visit) {
    for (uint32_t n = 0; item != nullptr; item = item->next) {
        if (++n > kMaxListLength) {
            std::snprintf(message, message_size, "%s holds an animation list that does not end.", file);
            return false;
        }
        if (!visit(item)) return false;
    }
    return true;
}

bool joint_tracks_fit(const SBL_Joint* joint, const SBL_AObjDesc* aobj, const TreeCheck& check) {
    if (aobj == nullptr) return true;
    uint32_t n = 0;
    for (const SBL_FObjDesc* f = aobj->fobjdesc; f != nullptr && n < kMaxListLength; f = f->next, ++n) {
        if (!track_fits(joint, f->type, aobj->obj_id, check)) return false;
    }
    return true;
}

}  // namespace

bool SBL_JObjCheckAnimDesc(const SBL_Joint* joint, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                           const SBL_ShapeAnimJoint* shapeanim, const char* file, char* message,
                           uint32_t message_size) {
    // The joints, paired with their animations as SBL_JObjAddAnimAll pairs them.
    TreeCheck check;
    struct Pair {
        const SBL_Joint* joint;
        const SBL_AnimJoint* anim;
        bool top;  // the joint given or its siblings, which take no animation but may be targets
    };
    std::vector<Pair> pending;
    std::vector<Pair> pairs;
    if (joint != nullptr) pending.push_back({joint, anim, true});
    while (!pending.empty()) {
        const Pair p = pending.back();
        pending.pop_back();
        // The joint tree passed its own check: it neither loops nor runs too deep.
        if (!check.joints.insert(p.joint).second || check.joints.size() > kMaxJointsInTree) break;
        pairs.push_back(p);
        if (p.joint->next != nullptr) {
            const SBL_AnimJoint* next_anim = !p.top && p.anim != nullptr ? p.anim->next : nullptr;
            pending.push_back({p.joint->next, next_anim, p.top});
        }
        if (p.joint->child != nullptr && !(p.joint->flags & JOBJ_INSTANCE))
            pending.push_back({p.joint->child, p.anim != nullptr ? p.anim->child : nullptr, false});
    }

    // An animation's target is loaded as a joint tree unless it is loaded already:
    // only the checked joints, or loaded ones, may be targets.
    auto aobj_ok = [&](const SBL_AObjDesc* a) {
        if (!SBL_AObjCheckDesc(a, file, message, message_size)) return false;
        if (a == nullptr || a->obj_id == nullptr || TreeCheck::known(a->obj_id, &check)) return true;
        std::snprintf(message, message_size,
                      "%s holds an animation whose target joint is not part of the archive's models.", file);
        return false;
    };
    const bool trees_ok =
        walk_anim_tree(anim, file, message, message_size,
                       [&](const SBL_AnimJoint* a) {
                           return aobj_ok(a->aobjdesc) &&
                                  walk_list(a->robj_anim, file, message, message_size,
                                            [&](const SBL_RObjAnimJoint* r) { return aobj_ok(r->aobjdesc); });
                       }) &&
        walk_anim_tree(matanim, file, message, message_size,
                       [&](const SBL_MatAnimJoint* a) {
                           return walk_list(a->matanim, file, message, message_size, [&](const SBL_MatAnim* m) {
                               if (!aobj_ok(m->aobjdesc)) return false;
                               if (!SBL_TObjCheckTexAnim(m->texanim, file, message, message_size)) return false;
                               if (!walk_list(m->texanim, file, message, message_size,
                                              [&](const SBL_TexAnim* t) { return aobj_ok(t->aobjdesc); }))
                                   return false;
                               if (m->renderanim == nullptr) return true;
                               return walk_list(m->renderanim->chananim, file, message, message_size,
                                                [&](const SBL_ChanAnim* c) { return aobj_ok(c->aobjdesc); }) &&
                                      walk_list(m->renderanim->reganim, file, message, message_size,
                                                [&](const SBL_TevRegAnim* r) { return aobj_ok(r->aobjdesc); });
                           });
                       }) &&
        walk_anim_tree(shapeanim, file, message, message_size, [&](const SBL_ShapeAnimJoint* a) {
            return walk_list(a->shapeanimdobj, file, message, message_size, [&](const SBL_ShapeAnimDObj* d) {
                return walk_list(d->shapeanim, file, message, message_size,
                                 [&](const SBL_ShapeAnim* s) { return aobj_ok(s->aobjdesc); });
            });
        });
    if (!trees_ok) return false;

    for (const Pair& p : pairs) {
        if (p.anim != nullptr && !joint_tracks_fit(p.joint, p.anim->aobjdesc, check)) {
            std::snprintf(message, message_size, "%s holds a joint animation with a track its joint cannot take.", file);
            return false;
        }
    }
    return true;
}
