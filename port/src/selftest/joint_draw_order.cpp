/*
 * Walks a joint tree depth first and appends an entry for each joint it visits, so a parent's
 * index is lower than its children's. Two functions call each other, one for a joint and one for a
 * sibling chain, handing down an extra matrix that stays the identity until an instance changes
 * it.
 */
#include "port/src/selftest/joint_draw_order.h"

#include <cstring>

#include "game/sbl/jobj.h"

namespace {

// A joint's matrix is read only once it is up to date; a user matrix is left as set.
void bring_up_to_date(SBL_JObj* j) {
    if ((j->flags & (JOBJ_MTX_USER | JOBJ_MTX_STALE)) == JOBJ_MTX_STALE) SBL_JObjSetupMatrixSub(j);
}

void one(SBL_JObj* j, int32_t parent, const Mtx under, int32_t depth, bool copy, std::vector<JointDrawEntry>& out);

void siblings(SBL_JObj* j, int32_t parent, const Mtx under, int32_t depth, bool copy,
              std::vector<JointDrawEntry>& out) {
    for (; j != nullptr; j = j->next) one(j, parent, under, depth, copy, out);
}

void one(SBL_JObj* j, int32_t parent, const Mtx under, int32_t depth, bool copy, std::vector<JointDrawEntry>& out) {
    bring_up_to_date(j);
    JointDrawEntry entry{j, parent, copy ? nullptr : j->desc, {}};
    MtxConcat34(under, j->mtx, entry.world);
    out.push_back(entry);
    // Kept as an index because later appends can move the vector's storage.
    const auto me = static_cast<int32_t>(out.size() - 1);
    if (!(j->flags & JOBJ_INSTANCE)) {
        // Children get the same extra matrix, not this joint's world matrix: their own matrices
        // already include their parents.
        siblings(j->child, me, under, depth, copy, out);
        return;
    }
    SBL_JObj* child = j->child;
    // The depth limit also ends the walk when an instance leads back to itself.
    if (child == nullptr || (j->flags & JOBJ_INVISIBLE) || depth >= kJointInstanceDepth) return;
    // The child's matrix is inverted before its own visit would refresh it.
    bring_up_to_date(child);
    Mtx inverse, m;
    SBL_MtxInverse(child->mtx, inverse);
    // The child's own matrix cancels against this inverse, so the copy lands exactly on the
    // instance joint.
    MtxConcat34(out[static_cast<size_t>(me)].world, inverse, m);
    one(child, me, m, depth + 1, true, out);
}

}  // namespace

void joint_draw_order(SBL_JObj* root, std::vector<JointDrawEntry>& out) {
    out.clear();
    if (root == nullptr) return;
    Mtx identity;
    MtxSetIdentity(identity);
    one(root, -1, identity, 0, false, out);
}

int32_t joint_draw_index(const std::vector<JointDrawEntry>& list, const SBL_JObj* joint) {
    if (joint == nullptr) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].joint == joint) return static_cast<int32_t>(i);
    return -1;
}

Vec joint_draw_position(const JointDrawEntry& entry) {
    return {entry.world[0][3], entry.world[1][3], entry.world[2][3]};
}
