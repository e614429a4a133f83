/*
 * Walks a joint tree depth first: the loop follows siblings, recursion follows children, and each
 * joint's display objects lead to their polygon objects. All results go into counters of the
 * caller's ModelTreeStats, which are added to and never reset, so raw and raw_bytes must be set
 * first.
 */
#include "port/src/selftest/model_tree_walk.h"

#include <cmath>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

// GX has 26 vertex attributes; a longer list did not end where it should.
constexpr int kMostAttributes = 32;

bool inside(const ModelTreeStats& s, const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return s.raw != nullptr && b >= s.raw && b < s.raw + s.raw_bytes;
}

void pobjs(const SBL_PObj* p, ModelTreeStats& s) {
    for (; p != nullptr; p = p->next) {
        ++s.pobjs;
        if (p->display != nullptr && !inside(s, p->display)) ++s.outside;
        int n = 0;
        for (const SBL_VtxDescList* v = p->verts; v != nullptr && v->attr != GX_VA_NULL && n < kMostAttributes;
             ++v, ++n) {
            // Direct attributes carry their data in the display list itself, so there is no array
            // to look up.
            if (v->attr_type == GX_DIRECT) continue;
            ++s.arrays;
            if (!inside(s, v->vertex)) ++s.outside;
            if (archive_array_extent(v->vertex) != 0) ++s.arrays_with_extent;
        }
    }
}

}  // namespace

void model_tree_walk(const SBL_JObj* j, ModelTreeStats& s) {
    for (; j != nullptr; j = j->next) {
        ++s.joints;
        if (!std::isfinite(j->scale.x) || !std::isfinite(j->scale.y) || !std::isfinite(j->scale.z)) ++s.bad_scales;
        // This comes after the scale check, so an instance joint's own scale still counts.
        if (j->flags & JOBJ_INSTANCE) continue;
        if (!(j->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES))) {
            for (const SBL_DObj* d = j->u.dobj; d != nullptr; d = d->next) {
                ++s.dobjs;
                pobjs(d->pobj, s);
            }
        }
        model_tree_walk(j->child, s);
    }
}
