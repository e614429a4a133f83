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
#include "game/sbl/wobj.h"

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

// The curve of a path position's target: a path joint of the tree checked or of
// a model loaded before; null when the target is no path joint.
const SBL_Spline* path_of(const void* path_target, const TreeCheck& check) {
    if (path_target == nullptr) return nullptr;
    const auto* path = static_cast<const SBL_Joint*>(path_target);
    if (check.joints.count(path) != 0) return (path->flags & JOBJ_PATH_SPLINE) ? path->u.spline : nullptr;
    const auto* loaded =
        static_cast<const SBL_JObj*>(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(path_target), nullptr));
    return loaded != nullptr && (loaded->flags & JOBJ_PATH_SPLINE) ? loaded->u.spline : nullptr;
}

// Whether a curve or an expression may drive track `kind` of joint `d`: the
// rotation angles of a joint turned by a quaternion, the path position of a
// joint without its path, and the matrix columns (three values, where a curve
// or an expression gives one) cannot be driven.
bool track_fits(const SBL_Joint* d, uint32_t kind, const void* path_target, const TreeCheck& check) {
    if (kind >= 1 && kind <= 3) return !(d->flags & JOBJ_USE_QUATERNION);
    if (kind == kTrackPath) return path_of(path_target, check) != nullptr;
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

// What keeps an animation's tracks from driving `joint`, or null.
const char* joint_tracks_problem(const SBL_Joint* joint, const SBL_AObjDesc* aobj, const TreeCheck& check) {
    if (aobj == nullptr) return nullptr;
    uint32_t n = 0;
    for (const SBL_FObjDesc* f = aobj->fobjdesc; f != nullptr && n < kMaxListLength; f = f->next, ++n) {
        if (!track_fits(joint, f->type, aobj->obj_id, check)) return "a joint animation with a track its joint cannot take";
        if (f->type == kTrackPath && !SBL_SplineGivesPoints(path_of(aobj->obj_id, check)))
            return "a path animation on a curve that gives no point";
    }
    return nullptr;
}

// Counts, no further than one past the bound, the curves SBL_JObjAddAnimAll
// loads for a joint and its animations: every joint, reference, material,
// texture layer and shape reached loads its own copy of the curves it is given.
struct CurveCount {
    uint32_t curves = 0;
    bool over() const { return curves > kMaxListLength; }
    void take(const SBL_AObjDesc* a) {
        if (!over()) curves += SBL_AObjCurveCount(a, kMaxListLength - curves);
    }
    void joint(const SBL_Joint* d, const SBL_AnimJoint* anim) {
        if (anim == nullptr) return;
        take(anim->aobjdesc);
        const SBL_RObjDesc* r = d->robjdesc;
        for (const SBL_RObjAnimJoint* ra = anim->robj_anim; r != nullptr && ra != nullptr && !over();
             r = r->next, ra = ra->next)
            take(ra->aobjdesc);
    }
    void material(const SBL_MObjDesc* m, const SBL_MatAnim* anim) {
        if (m == nullptr) return;
        take(anim->aobjdesc);
        // A layer takes the first texture animation of its id: layers of one id share it.
        for (const SBL_TObjDesc* t = m->texdesc; t != nullptr && !over(); t = t->next) {
            const SBL_TexAnim* a = anim->texanim;
            while (a != nullptr && a->id != static_cast<uint16_t>(t->id)) a = a->next;
            if (a != nullptr) take(a->aobjdesc);
        }
    }
    void shapes(const SBL_PObjDesc* p, const SBL_ShapeAnim* s) {
        for (; p != nullptr && s != nullptr && !over(); p = p->next, s = s->next) take(s->aobjdesc);
    }
    void display(const SBL_Joint* d, const SBL_MatAnimJoint* matanim, const SBL_ShapeAnimJoint* shapeanim) {
        if (d->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES)) return;
        const SBL_MatAnim* m = matanim != nullptr ? matanim->matanim : nullptr;
        const SBL_ShapeAnimDObj* s = shapeanim != nullptr ? shapeanim->shapeanimdobj : nullptr;
        for (const SBL_DObjDesc* dobj = d->u.dobjdesc; dobj != nullptr && (m != nullptr || s != nullptr) && !over();
             dobj = dobj->next) {
            if (m != nullptr) material(dobj->mobjdesc, m);
            if (s != nullptr) shapes(dobj->pobjdesc, s->shapeanim);
            if (m != nullptr) m = m->next;
            if (s != nullptr) s = s->next;
        }
    }
};

// A joint, paired with its animations as SBL_JObjAddAnimAll pairs them.
struct Pair {
    const SBL_Joint* joint;
    const SBL_AnimJoint* anim;
    const SBL_MatAnimJoint* matanim;
    const SBL_ShapeAnimJoint* shapeanim;
    bool top;  // the joint given or its siblings, which take no animation but may be targets
};

// The pairs of a joint tree that passed SBL_JObjCheckDesc; `check` gets its joints.
std::vector<Pair> pair_anims(const SBL_Joint* joint, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                             const SBL_ShapeAnimJoint* shapeanim, TreeCheck& check) {
    std::vector<Pair> pending;
    std::vector<Pair> pairs;
    if (joint != nullptr) pending.push_back({joint, anim, matanim, shapeanim, true});
    auto next_of = [](const auto* node) { return node != nullptr ? node->next : nullptr; };
    auto child_of = [](const auto* node) { return node != nullptr ? node->child : nullptr; };
    while (!pending.empty()) {
        const Pair p = pending.back();
        pending.pop_back();
        // The joint tree passed its own check: it neither loops nor runs too deep.
        if (!check.joints.insert(p.joint).second || check.joints.size() > kMaxJointsInTree) break;
        pairs.push_back(p);
        if (p.joint->next != nullptr) {
            if (p.top)
                pending.push_back({p.joint->next, nullptr, nullptr, nullptr, true});
            else
                pending.push_back(
                    {p.joint->next, next_of(p.anim), next_of(p.matanim), next_of(p.shapeanim), false});
        }
        if (p.joint->child != nullptr && !(p.joint->flags & JOBJ_INSTANCE))
            pending.push_back(
                {p.joint->child, child_of(p.anim), child_of(p.matanim), child_of(p.shapeanim), false});
    }
    return pairs;
}

// Calls `fn` (layers, texture animations) for each material of a joint that a
// material animation plays, display object by display object as SBL_JObjAddAnimAll pairs them.
template <typename Fn>
bool each_animated_material(const SBL_Joint* d, const SBL_MatAnimJoint* matanim, Fn&& fn) {
    if (matanim == nullptr || (d->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES))) return true;
    const SBL_MatAnim* m = matanim->matanim;
    uint32_t n = 0;
    for (const SBL_DObjDesc* dobj = d->u.dobjdesc; dobj != nullptr && m != nullptr && ++n <= kMaxListLength;
         dobj = dobj->next, m = m->next) {
        if (dobj->mobjdesc != nullptr && !fn(dobj->mobjdesc->texdesc, m->texanim)) return false;
    }
    return true;
}

}  // namespace

bool SBL_JObjCheckAnimDesc(const SBL_Joint* joint, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                           const SBL_ShapeAnimJoint* shapeanim, const char* file, char* message,
                           uint32_t message_size) {
    TreeCheck check;
    const std::vector<Pair> pairs = pair_anims(joint, anim, matanim, shapeanim, check);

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

    CurveCount count;
    for (const Pair& p : pairs) {
        if (const char* problem = p.anim != nullptr ? joint_tracks_problem(p.joint, p.anim->aobjdesc, check) : nullptr) {
            std::snprintf(message, message_size, "%s holds %s.", file, problem);
            return false;
        }
        if (!each_animated_material(p.joint, p.matanim, [&](const SBL_TObjDesc* layers, const SBL_TexAnim* texanim) {
                return SBL_TObjCheckLayerAnims(layers, texanim, file, message, message_size);
            }))
            return false;
        count.joint(p.joint, p.anim);
        count.display(p.joint, p.matanim, p.shapeanim);
    }
    // Each list ends, but lists that share their curves multiply them: the
    // whole animation is held to the bound of one list.
    if (!count.over()) return true;
    std::snprintf(message, message_size, "%s holds a model animation of more than %u curves.", file, kMaxListLength);
    return false;
}

bool SBL_JObjCheckAnimSwitches(const SBL_MatAnimPlace* places, uint32_t n, const char* file, char* message,
                               uint32_t message_size) {
    // Two places may reach one layer (a joint and a joint below it): its needs are the model's, not a place's.
    std::vector<std::vector<Pair>> sets;
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; places[i].matanims != nullptr && j < places[i].count; ++j) {
            TreeCheck check;
            sets.push_back(pair_anims(places[i].joint, nullptr, places[i].matanims[j], nullptr, check));
        }
    }
    // The layers some animation can leave showing a palette image whose palette
    // only an animation puts in force.
    std::unordered_set<const SBL_TObjDesc*> needy;
    auto each_layer = [&](auto&& fn) {
        for (const std::vector<Pair>& pairs : sets) {
            for (const Pair& p : pairs) {
                const bool ok =
                    each_animated_material(p.joint, p.matanim, [&](const SBL_TObjDesc* layers, const SBL_TexAnim* texanim) {
                        uint32_t n = 0;
                        for (const SBL_TObjDesc* t = layers; t != nullptr && ++n <= kSblMaxChainLength; t = t->next) {
                            const SBL_TexAnim* a = SBL_TObjAnimOf(t, texanim);
                            if (a != nullptr && !fn(t, a)) return false;
                        }
                        return true;
                    });
                if (!ok) return false;
            }
        }
        return true;
    };
    each_layer([&](const SBL_TObjDesc* t, const SBL_TexAnim* a) {
        if (SBL_TObjAnimNeedsItsPalette(t, a)) needy.insert(t);
        return true;
    });
    // Binding an animation puts the layer's own palette back in force and keeps
    // the image the last one left: each animation of such a layer must put a
    // palette in force at its first step, from whatever frame it starts.
    return each_layer([&](const SBL_TObjDesc* t, const SBL_TexAnim* a) {
        if (needy.count(t) == 0 || SBL_TObjAnimStartsWithPalette(a)) return true;
        std::snprintf(message, message_size,
                      "%s holds a texture animation that starts without a palette on a layer an animation leaves "
                      "showing a palette image.",
                      file);
        return false;
    });
}
