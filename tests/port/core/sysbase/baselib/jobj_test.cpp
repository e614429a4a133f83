/*
 * Builds small joint trees, by hand or from descriptors, and checks what the joint code makes of
 * them: matrices, stale marks, animation tracks, IK, tree links, reference counts and drawing.
 * Most tests allocate or load joints, change flags or transforms, call SBL_JObjSetupMatrix or a
 * method reached through SBL_JOBJ_INFO, and then read the fields. A transform written straight
 * into a joint that is already set up needs a stale mark before the next setup. Object counts, the
 * id table, the list operations and the particle callback are shared by all joints, so tests
 * depend on the reset in SetUp or put them back themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/robj.h"
#include "tests/support/core_sbl_descs.h"
#include "tests/support/sbl_heap.h"

namespace {


// Works on the 3x3 part of the matrix. For two different columns, 0 means they are at right
// angles, so there is no shear; for a column with itself the result is the squared length, (2, 0,
// 0) giving 4.
float column_dot(const Mtx m, int a, int b) {
    return m[0][a] * m[0][b] + m[1][a] * m[1][b] + m[2][a] * m[2][b];
}

class SblJointTest : public ::testing::Test {
protected:
    // Several tests end without releasing their joints, so the checks that nb_exist is back to 0
    // rely on this reset.
    void SetUp() override { sbl_test_reset_memory(); }
};

TEST_F(SblJointTest, SkinMatricesAreRelativeToTheSkeletonRoot) {
    // A skin root at y 5 over a plain joint at x 1; a skeleton joint at z 3 with
    // a bind matrix of z 2 over a plain joint at x 1.
    SBL_JObj* root = SBL_JObjAlloc();
    root->flags |= JOBJ_SKELETON_ROOT;
    root->translate = {0, 5, 0};
    SBL_JObj* under_root = SBL_JObjAlloc();
    under_root->translate = {1, 0, 0};
    SBL_JObjAddChild(root, under_root);
    SBL_JObj* bone = SBL_JObjAlloc();
    bone->flags |= JOBJ_SKELETON;
    bone->translate = {0, 0, 3};
    bone->envelope_mtx = SBL_MtxAlloc();
    MtxTranslation(bone->envelope_mtx, 0, 0, 2);
    SBL_JObj* under_bone = SBL_JObjAlloc();
    under_bone->translate = {1, 0, 0};
    SBL_JObjAddChild(bone, under_bone);
    for (SBL_JObj* j : {root, under_root, bone, under_bone}) SBL_JObjSetupMatrix(j);

    Mtx out;
    EXPECT_FALSE(SBL_JObjSkinMtx(root, out));  // a skin root has no skin matrix
    EXPECT_EQ(SBL_JObjFindSkeletonRoot(under_root), root);
    struct Case {
        SBL_JObj* joint;
        Vec translation;
    };
    // Under a skin root: its world matrix taken out. A skeleton joint itself: the
    // inverse of its bind matrix. Under it: its world matrix and bind matrix taken out.
    const Case cases[] = {{under_root, {1, 0, 0}}, {bone, {0, 0, -2}}, {under_bone, {1, 0, -2}}};
    // In numbers: under_root stands at (1, 5, 0), and taking out the root's y 5 leaves (1, 0, 0).
    // The bone gives only the inverse of z 2, so z -2, whatever its own z 3. under_bone stands at
    // (1, 0, 3), and taking out z 3 and then z 2 leaves (1, 0, -2).
    for (const Case& c : cases) {
        ASSERT_TRUE(SBL_JObjSkinMtx(c.joint, out));
        EXPECT_FLOAT_EQ(out[0][3], c.translation.x);
        EXPECT_FLOAT_EQ(out[1][3], c.translation.y);
        EXPECT_FLOAT_EQ(out[2][3], c.translation.z);
        EXPECT_FLOAT_EQ(out[0][0], 1.0f);
    }
    SBL_JObjUnref(root);
    SBL_JObjUnref(bone);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

TEST_F(SblJointTest, LoadsATreeAndSharesInstanceChildren) {
    SBL_Joint leaf = sbl_test_joint_desc(0, {0, 1, 0});
    SBL_Joint second = sbl_test_joint_desc(0, {5, 0, 0});
    SBL_Joint first = sbl_test_joint_desc(0, {1, 0, 0});
    first.child = &leaf;
    first.next = &second;
    SBL_Joint instance = sbl_test_joint_desc(JOBJ_INSTANCE);
    instance.child = &first;
    // This closes a ring of descriptors: first, its sibling second, second's child instance, and
    // back to first. A loader that loaded the instance's child as a new joint would never finish.
    second.child = &instance;
    SBL_Joint root = sbl_test_joint_desc(0);
    root.child = &first;

    SBL_JObj* r = SBL_JObjLoadJoint(&root);
    ASSERT_NE(r, nullptr);
    SBL_JObj* a = r->child;
    SBL_JObj* b = a->next;
    EXPECT_EQ(a->parent, r);
    EXPECT_EQ(b->parent, r);
    EXPECT_EQ(a->child->translate.y, 1.0f);
    // The instance joint refers to the joint loaded for its descriptor's child.
    SBL_JObj* inst = b->child;
    EXPECT_EQ(inst->child, a);
    EXPECT_EQ(a->obj.ref_count, 1);
    // Loaded joints are filed under the address of their descriptor, so a descriptor's address
    // leads back to its joint.
    EXPECT_EQ(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(&leaf), nullptr), a->child);

    // Only the leaf is set up, yet its matrix holds its parent's x 1 beside its own y 1: setup
    // brings the joints above up to date first.
    SBL_JObjSetupMatrix(a->child);
    EXPECT_EQ(a->child->mtx[0][3], 1.0f);
    EXPECT_EQ(a->child->mtx[1][3], 1.0f);

    // Releasing the tree ends every joint and forgets their ids.
    SBL_JObjUnref(r);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
    EXPECT_EQ(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(&leaf), nullptr), nullptr);
}

TEST_F(SblJointTest, AnInstanceOfAnUnloadedTreePanics) {
    SBL_Joint elsewhere = sbl_test_joint_desc(0);
    SBL_Joint instance = sbl_test_joint_desc(JOBJ_INSTANCE);
    // The instance names a descriptor from which no joint was loaded, so there is nothing to refer
    // to and its child stays null.
    instance.child = &elsewhere;
    SBL_EXPECT_PANIC(SBL_JObjLoadJoint(&instance), "assertion \"jobj->child\" failed");
}

TEST_F(SblJointTest, MisuseIsReportedUnderTheJointsOwnNames) {
    SBL_JObj* j = SBL_JObjAlloc();
    const float v = 0.5f;
    // Track 1 writes a rotation angle, which has no meaning while the joint's rotation is held as
    // a quaternion.
    j->flags |= JOBJ_USE_QUATERNION;
    SBL_EXPECT_PANIC(SBL_JOBJ_INFO(j)->apply_track(j, 1, &v),
                     "assertion \"!\\(jobj->flags & JOBJ_USE_QUATERNION\\)\" failed");
    float path = 0.5f;
    // Track 4 moves a joint along a path and finds that path through the joint's animation object,
    // which this joint lacks.
    SBL_EXPECT_PANIC(SBL_JOBJ_INFO(j)->apply_track(j, 4, &path), "assertion \"jobj->aobj\" failed");
    // A child linked by hand without its parent link.
    SBL_JObj* orphan = SBL_JObjAlloc();
    j->child = orphan;
    SBL_EXPECT_PANIC(SBL_JObjWalkTree(j, [](SBL_JObj*, void*, int) {}, nullptr), "assertion \"jobj->parent\" failed");
    // Undoes the hand-made link before the releases. Otherwise releasing j would reach the orphan
    // as its child, after the orphan had already been released on its own.
    j->child = nullptr;
    SBL_JObjUnref(orphan);
    SBL_JObjUnref(j);
}

TEST_F(SblJointTest, ScaleCompensationKeepsChildrenUnsheared) {
    SBL_JObj* grand = SBL_JObjAlloc();
    SBL_JObj* parent = SBL_JObjAlloc();
    SBL_JObj* child = SBL_JObjAlloc();
    SBL_JObjAddChild(grand, parent);
    SBL_JObjAddChild(parent, child);
    grand->scale = {1, 3, 1};
    parent->scale = {2, 1, 1};
    // An eighth of a turn mixes x and y equally, so uneven scale from above would shear the
    // child's columns if it were not compensated.
    child->rotate[2] = kHalfPi / 2;
    SBL_JObjSetupMatrix(child);
    EXPECT_NEAR(column_dot(child->mtx, 0, 1), 0.0f, 1e-5f);
    EXPECT_NEAR(column_dot(child->mtx, 0, 2), 0.0f, 1e-5f);
    // scl gathers the scale of the joints above, multiplied per axis: x is 2 * 1 and y is 1 * 3.
    EXPECT_FLOAT_EQ(child->scl->x, 2.0f);
    EXPECT_FLOAT_EQ(child->scl->y, 3.0f);

    // A parent with plain scale hands on the grandparent's scale: the child then
    // compensates (1, 3, 1) only, and its columns are sheared by the parent's own 2.
    SBL_JObjSetFlags(parent, JOBJ_PLAIN_SCALE);
    EXPECT_TRUE(child->flags & JOBJ_MTX_STALE);
    SBL_JObjSetupMatrix(child);
    EXPECT_FLOAT_EQ(parent->scl->x, 1.0f);
    EXPECT_FLOAT_EQ(parent->scl->y, 3.0f);
    EXPECT_FLOAT_EQ(child->scl->x, 1.0f);
    EXPECT_GT(std::fabs(column_dot(child->mtx, 0, 1)), 0.1f);
}

TEST_F(SblJointTest, StaleRules) {
    SBL_JObj* parent = SBL_JObjAlloc();
    SBL_JObj* child = SBL_JObjAlloc();
    SBL_JObjAddChild(parent, child);
    // Setting up the child also clears the parent's stale mark, since the child's matrix is built
    // on the parent's.
    SBL_JObjSetupMatrix(child);
    EXPECT_FALSE(parent->flags & JOBJ_MTX_STALE);

    // A track on a joint that ignores SRT writes leaves its matrix as it was.
    child->flags |= JOBJ_MTX_NO_SRT;
    const float x = 4.0f;
    SBL_JOBJ_INFO(child)->apply_track(child, 5, &x);
    EXPECT_FALSE(child->flags & JOBJ_MTX_STALE);
    EXPECT_EQ(child->mtx[0][3], 0.0f);

    // A user matrix survives its parent's move.
    child->flags = (child->flags & ~JOBJ_MTX_NO_SRT) | JOBJ_MTX_USER;
    child->mtx[1][3] = 42;
    parent->translate.x = 3;
    // translate.x was written straight into the field, which marks nothing, so the parent has to
    // be marked by hand.
    SBL_JObjSetMtxStale(parent);
    SBL_JObjCheckStale(child);
    EXPECT_TRUE(child->flags & JOBJ_MTX_STALE);
    // A user matrix does take the stale mark, but setup keeps its contents: the 42 stays while the
    // parent moves to x 3.
    SBL_JObjSetupMatrix(child);
    EXPECT_EQ(child->mtx[1][3], 42.0f);
    SBL_JObjSetupMatrix(parent);
    EXPECT_EQ(parent->mtx[0][3], 3.0f);
    EXPECT_EQ(child->mtx[1][3], 42.0f);
}

TEST_F(SblJointTest, VisibilityAndPathTracks) {
    SBL_JObj* j = SBL_JObjAlloc();
    SBL_JObj* c = SBL_JObjAlloc();
    SBL_JObjAddChild(j, c);
    struct Case {
        uint32_t kind;
        float value;
        bool joint_hidden, child_hidden;
    };
    // Kind 11 sets the visibility of the joint alone, kind 12 that of its whole branch. A value
    // must be above 0.5 to show: 0.5 hides and 0.51 shows. The rows run on the same two joints, so
    // a showing row must also clear what the row before it hid.
    const Case cases[] = {{11, 0.5f, true, false}, {11, 0.51f, false, false}, {12, 0.2f, true, true},
                          {12, 1.0f, false, false}};
    for (const Case& k : cases) {
        SBL_JOBJ_INFO(j)->apply_track(j, k.kind, &k.value);
        EXPECT_EQ((j->flags & JOBJ_INVISIBLE) != 0, k.joint_hidden) << k.kind << " " << k.value;
        EXPECT_EQ((c->flags & JOBJ_INVISIBLE) != 0, k.child_hidden) << k.kind << " " << k.value;
    }

    SblVec points[3] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    // Each entry is the share of the path's length reached at that point: the middle point lies 1
    // along a path of 3, so 1/3. The input 2/3 is halfway from 1/3 to 1 and so lands halfway from
    // x 1 to x 3, at x 2.
    float seg[3] = {0, 1.0f / 3, 1};
    SBL_Spline spline{0, 3, 0, points, 3, seg, nullptr};
    SBL_Joint path_desc = sbl_test_joint_desc(JOBJ_PATH_SPLINE);
    path_desc.u.spline = &spline;
    SBL_Joint mover_desc = sbl_test_joint_desc(0);
    mover_desc.next = &path_desc;
    SBL_Joint root = sbl_test_joint_desc(0);
    root.child = &mover_desc;
    SBL_JObj* r = SBL_JObjLoadJoint(&root);
    SBL_JObj* mover = r->child;
    mover->aobj = SBL_AObjAlloc();
    mover->aobj->target = mover->next;
    // The target pointer was stored by hand, so the reference that goes with it is added by hand
    // too.
    SBL_ObjAddRef(mover->next);
    struct PathCase {
        float in, written, x;
    };
    for (const PathCase& p : {PathCase{1.3f, 1.0f, 3.0f}, PathCase{-0.2f, 0.0f, 0.0f}, PathCase{2.0f / 3, 2.0f / 3, 2.0f}}) {
        // The track writes the value it used back through the pointer, so it gets a copy. Inputs
        // are held to 0..1: 1.3 comes back as 1 and puts the mover at the path's end, x 3, and
        // -0.2 comes back as 0.
        float v = p.in;
        SBL_JOBJ_INFO(mover)->apply_track(mover, 4, &v);
        EXPECT_EQ(v, p.written);
        EXPECT_NEAR(mover->translate.x, p.x, 1e-5f) << p.in;
    }
}

// A path target whose matrix follows the moving joint itself (the joint, or a
// joint below it) comes from a damaged model or a mod: setting the mover up
// must end, with the path's matrix as it stands.
TEST_F(SblJointTest, APathThatFollowsItsOwnMoverDoesNotLoopTheMatrixSetup) {
    SblVec points[2] = {{0, 0, 0}, {1, 0, 0}};
    float seg[2] = {0, 1};
    SBL_Spline spline{0, 2, 0, points, 2, seg, nullptr};
    // First the path is a child of the mover, so its matrix is built on the mover's. Then the
    // mover is its own path and must carry the spline itself.
    for (const bool target_is_child : {true, false}) {
        SBL_Joint path_desc = sbl_test_joint_desc(JOBJ_PATH_SPLINE, {0, 2, 0});
        path_desc.u.spline = &spline;
        SBL_Joint mover_desc = sbl_test_joint_desc(target_is_child ? 0 : JOBJ_PATH_SPLINE, {1, 0, 0});
        if (target_is_child) {
            mover_desc.child = &path_desc;
        } else {
            mover_desc.u.spline = &spline;
        }
        SBL_JObj* mover = SBL_JObjLoadJoint(&mover_desc);
        SBL_JObj* target = target_is_child ? mover->child : mover;
        mover->aobj = SBL_AObjAlloc();
        mover->aobj->target = target;
        SBL_ObjAddRef(target);
        SBL_JObjSetMtxStale(mover);
        // Placing the mover needs the path's matrix, and that leads back to the mover. Setup must
        // break this ring and still leave neither joint stale.
        SBL_JObjSetupMatrix(mover);
        EXPECT_FALSE(SBL_JObjIsStale(mover)) << target_is_child;
        EXPECT_FALSE(SBL_JObjIsStale(target)) << target_is_child;
        // Which matrix the path holds at that moment is left open; the result only has to be a
        // usable number.
        EXPECT_TRUE(std::isfinite(mover->mtx[0][3])) << target_is_child;
        SBL_JObjUnref(mover);
    }
}

// Two bones of length 1 from the origin: the elbow joint J, the lower joint K and
// an effector E constrained to a target T.
struct Arm {
    SBL_IKHintDesc hint = {1.0f, 0.0f};
    SBL_RObjDesc j_hint = {nullptr, 0x80000000u | REFTYPE_IKHINT, {}};
    SBL_RObjDesc k_hint = {nullptr, 0x80000000u | REFTYPE_IKHINT, {}};
    SBL_RObjDesc e_pos = {nullptr, 0x80000000u | REFTYPE_JOBJ | 1, {}};
    SBL_Joint root, upper, lower, effector, target;
    SBL_JObj* r = nullptr;

    explicit Arm(float target_x) {
        j_hint.u.ik_hint = &hint;
        k_hint.u.ik_hint = &hint;
        root = sbl_test_joint_desc(0);
        upper = sbl_test_joint_desc(JOBJ_IK_UPPER);
        lower = sbl_test_joint_desc(JOBJ_IK_LOWER);
        effector = sbl_test_joint_desc(JOBJ_EFFECTOR);
        target = sbl_test_joint_desc(0, {target_x, 0, 0});
        upper.robjdesc = &j_hint;
        lower.robjdesc = &k_hint;
        effector.robjdesc = &e_pos;
        // The effector's constraint names its target by descriptor, so the target is loaded as
        // part of the same tree.
        e_pos.u.joint = &target;
        root.child = &target;
        target.next = &upper;
        upper.child = &lower;
        lower.child = &effector;
        r = SBL_JObjLoadJoint(&root);
    }
    // Relies on the order built above: the target is the root's first child and the elbow joint
    // follows it as its sibling.
    SBL_JObj* j() { return r->child->next; }
    SBL_JObj* k() { return j()->child; }
};

TEST_F(SblJointTest, TwoBoneIkReachesOrPointsAtTheTarget) {
    // With two bones of length 1 the reach is 2, so the distances are just at reach, beyond it and
    // within it. At 1.5 the elbow stands over the midpoint, 0.75 along, at a height of sqrt(1 -
    // 0.5625), about 0.66.
    for (float distance : {2.0f, 3.0f, 1.5f}) {
        Arm arm(distance);
        // Setting up the lower joint is enough: the upper one is its parent and gets its matrix on
        // the way.
        SBL_JObjSetupMatrix(arm.k());
        const Mtx& jm = arm.j()->mtx;
        const Mtx& km = arm.k()->mtx;
        if (distance >= 2.0f) {
            // Straight (h = 0) or out of reach: both bones point at the target.
            EXPECT_NEAR(jm[0][0], 1.0f, 1e-4f) << distance;
            EXPECT_NEAR(jm[1][0], 0.0f, 1e-4f) << distance;
            EXPECT_NEAR(km[0][3], 1.0f, 1e-4f) << distance;
            EXPECT_NEAR(km[0][0], 1.0f, 1e-4f) << distance;
        } else {
            // Within reach: the elbow bends and the lower bone ends on the target.
            const float end_x = km[0][3] + km[0][0], end_y = km[1][3] + km[1][0];
            EXPECT_NEAR(end_x, distance, 1e-3f);
            EXPECT_NEAR(end_y, 0.0f, 1e-3f);
            EXPECT_GT(std::fabs(jm[2][0]), 0.1f);  // bent in the plane of its own y axis
        }
        EXPECT_NEAR(jm[0][3], 0.0f, 1e-6f);
        SBL_JObjUnref(arm.r);
    }
}

// Bit 2 of the lower joint's hint flags bends the elbow to the other side.
TEST_F(SblJointTest, TheLowerHintChoosesTheSideTheElbowBendsTo) {
    float side[2];
    for (int flip = 0; flip < 2; ++flip) {
        Arm arm(1.5f);
        arm.k_hint.flags |= flip ? 4u : 0u;
        // The constructor has already loaded a tree with the old hint, so that tree is released
        // and a new one loaded from the changed descriptors.
        SBL_JObjUnref(arm.r);
        arm.r = SBL_JObjLoadJoint(&arm.root);
        SBL_JObjSetupMatrix(arm.k());
        const Mtx& km = arm.k()->mtx;
        // The lower bone still ends on the target.
        EXPECT_NEAR(km[0][3] + km[0][0], 1.5f, 1e-3f) << flip;
        EXPECT_NEAR(km[1][3] + km[1][0], 0.0f, 1e-3f) << flip;
        side[flip] = arm.j()->mtx[2][0];
        SBL_JObjUnref(arm.r);
    }
    EXPECT_GT(std::fabs(side[0]), 0.1f);
    // The two solutions mirror each other across the line to the target, so the height is equal
    // and the sign opposite.
    EXPECT_FLOAT_EQ(side[1], -side[0]);
}

TEST_F(SblJointTest, MatrixHelpers) {
    Mtx m;
    // The determinant is -24. Column lengths alone cannot tell which axis was mirrored, so a
    // negative determinant puts a minus on all three: (-2, -3, -4), whose product is again -24.
    MtxScaling(m, 2, -3, 4);
    Vec s;
    SBL_MtxGetScale(m, &s);
    EXPECT_FLOAT_EQ(s.x, -2);
    EXPECT_FLOAT_EQ(s.y, -3);
    EXPECT_FLOAT_EQ(s.z, -4);

    Mtx singular = {}, out;
    // The 9 is a marker. On a matrix without an inverse, SBL_MtxInverseConcat returns 0 and leaves
    // the output alone, while SBL_MtxInverse overwrites it, with 1 in this element.
    out[0][0] = 9;
    EXPECT_EQ(SBL_MtxInverseConcat(singular, m, out), 0);
    EXPECT_EQ(out[0][0], 9.0f);
    SBL_MtxInverse(singular, out);
    EXPECT_EQ(out[0][0], 1.0f);

    // The y angle is within a quarter turn either way, so the same three angles can be read back
    // and not another set for the same rotation.
    const Vec angles = {0.3f, -0.4f, 1.1f};
    Mtx r;
    SBL_MtxFromEuler(r, &angles);
    Vec back;
    SBL_MtxGetRotation(r, &back);
    EXPECT_NEAR(back.x, 0.3f, 1e-5f);
    EXPECT_NEAR(back.y, -0.4f, 1e-5f);
    EXPECT_NEAR(back.z, 1.1f, 1e-5f);
}

TEST_F(SblJointTest, TreeEditsAndSubtreeBits) {
    SBL_JObj* p = SBL_JObjAlloc();
    SBL_JObj* a = SBL_JObjAlloc();
    SBL_JObj* b = SBL_JObjAlloc();
    // The kind is set before linking, because SBL_JObjAddChild is what passes it up to the parent
    // as a subtree bit.
    b->flags |= JOBJ_KIND_XLU;
    SBL_JObjAddChild(p, a);
    SBL_JObjAddChild(p, b);
    EXPECT_EQ(a->next, b);
    EXPECT_TRUE(p->flags & JOBJ_SUB_XLU);
    EXPECT_EQ(SBL_JObjGetPrev(b), a);
    testing::internal::CaptureStdout();
    // b already has a parent, and a second one is refused. The death test runs the call in a
    // process of its own, so the tree here stays as it was for the next step.
    EXPECT_DEATH(SBL_JObjAddChild(a, b), "");
    testing::internal::GetCapturedStdout();
    // With b gone nothing translucent is left below p, so p loses the subtree bit; b is now free
    // to be added under a.
    SBL_JObjReparent(b, nullptr);
    EXPECT_FALSE(p->flags & JOBJ_SUB_XLU);
    EXPECT_EQ(b->parent, nullptr);
    std::vector<std::pair<SBL_JObj*, int>> visits;
    SBL_JObjAddChild(a, b);
    // The callback is a plain function pointer and cannot capture, so the list travels through the
    // argument. The last parameter is 0 for the joint where the walk starts and 1 for a and b,
    // each reached as a first child.
    SBL_JObjWalkTree(p, [](SBL_JObj* j, void* arg, int where) {
        static_cast<std::vector<std::pair<SBL_JObj*, int>>*>(arg)->emplace_back(j, where);
    }, &visits);
    EXPECT_EQ(visits, (std::vector<std::pair<SBL_JObj*, int>>{{p, 0}, {a, 1}, {b, 1}}));
}

TEST_F(SblJointTest, InsertingAParentTakesTheWholeSiblingList) {
    SBL_JObj* p = SBL_JObjAlloc();
    SBL_JObj* a = SBL_JObjAlloc();
    SBL_JObj* b = SBL_JObjAlloc();
    b->flags |= JOBJ_KIND_OPA;
    SBL_JObjAddChild(p, a);
    SBL_JObjAddChild(p, b);
    SBL_JObj* n = SBL_JObjAlloc();
    // b is the second child, yet n goes in above the head of the list: p then has n alone, and a
    // and b keep their order below it. n must also take on b's opaque bit, or p's own bit would
    // lead to a branch that does not show it.
    SBL_JObjInsertParent(b, n);
    EXPECT_EQ(p->child, n);
    EXPECT_EQ(n->next, nullptr);
    EXPECT_EQ(n->child, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->parent, n);
    EXPECT_TRUE(n->flags & JOBJ_SUB_OPA);
    EXPECT_TRUE(p->flags & JOBJ_SUB_OPA);
    testing::internal::CaptureStdout();
    SBL_JObjDump(b, 1, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "jobj[1,2]  rot(L):   sca(L):   tra(L):   rot(G):   sca(G):   tra(G): ");
}

TEST_F(SblJointTest, IndividualReferencesKeepAnEmptyShell) {
    SBL_JObj* j = SBL_JObjAlloc();
    SBL_JObj* c = SBL_JObjAlloc();
    SBL_JObjAddChild(j, c);
    SBL_ObjAddIndividualRef(j);
    const uint32_t before = sblJObj.base.head.nb_exist;
    SBL_JObjUnref(j);
    // j can still be read here because the individual reference keeps its memory. The normal
    // release took the child, one joint fewer, and SBL_JObjUnrefIndividual then ends j itself, the
    // second.
    EXPECT_EQ(j->child, nullptr);  // the subtree went
    EXPECT_EQ(sblJObj.base.head.nb_exist, before - 1);
    SBL_JObjUnrefIndividual(j);
    EXPECT_EQ(sblJObj.base.head.nb_exist, before - 2);
}

// Removing a joint's animations takes its own and its reference objects' (all
// mask bits); the All form does so for the whole subtree.
// Adding an animation replaces the joint's own, puts the branch-visibility curve
// first, gives the reference objects theirs and takes the plain-scale bit from
// the animation; requests reach only what their mask selects.
TEST_F(SblJointTest, AnimationsAreAddedInStepAndRequestedByMask) {
    SBL_FObjDesc visibility{nullptr, 0, 0.0f, 12, 0, 0, 0, nullptr};
    // The descriptors list kind 5 before kind 12, so finding 12 first on the joint shows that the
    // curve was moved.
    SBL_FObjDesc move{&visibility, 0, 0.0f, 5, 0, 0, 0, nullptr};
    SBL_AObjDesc curves{0, 10.0f, &move, nullptr};
    SBL_RObjAnimJoint robj_anim{nullptr, &curves};
    SBL_AnimJoint child_anim{nullptr, nullptr, &curves, nullptr, 0};
    SBL_AnimJoint anim{&child_anim, nullptr, &curves, &robj_anim, 1};

    SBL_JObj* root = SBL_JObjAlloc();
    SBL_JObj* child = SBL_JObjAlloc();
    SBL_JObj* grandchild = SBL_JObjAlloc();
    SBL_JObjAddChild(root, child);
    SBL_JObjAddChild(child, grandchild);
    SBL_JObjPrependRObj(root, SBL_RObjAlloc());

    SBL_JObjAddAnimAll(root, &anim, nullptr, nullptr);
    ASSERT_NE(root->aobj, nullptr);
    EXPECT_EQ(root->aobj->fobj->type, 12);
    EXPECT_EQ(root->aobj->fobj->next->type, 5);
    EXPECT_EQ(root->aobj->fobj->next->next, nullptr);
    EXPECT_NE(root->robj->aobj, nullptr);
    EXPECT_TRUE(root->flags & JOBJ_PLAIN_SCALE);
    EXPECT_NE(child->aobj, nullptr);
    EXPECT_FALSE(child->flags & JOBJ_PLAIN_SCALE);
    EXPECT_EQ(grandchild->aobj, nullptr);  // the animation tree ends above it

    const uint32_t animations = SBL_AObjGetAllocData()->used;
    anim.flags = 0;
    // This form touches the root alone, and its own animation and its reference object's are each
    // replaced one for one, so the number in use does not change. The cleared flags also take the
    // plain-scale bit off again.
    SBL_JObjAddAnim(root, &anim, nullptr, nullptr);
    EXPECT_EQ(SBL_AObjGetAllocData()->used, animations);  // the old ones went back
    EXPECT_FALSE(root->flags & JOBJ_PLAIN_SCALE);

    // Added animations stay stopped until requested. Bit 0x80 selects those of the reference
    // objects and bit 0x1 the joint's own, so the second request starts the root's at 4 and leaves
    // the other at 3.
    SBL_JObjReqAnimByFlags(root, 0x80, 3.0f);
    EXPECT_TRUE(root->aobj->flags & AOBJ_STOPPED);
    EXPECT_FALSE(root->robj->aobj->flags & AOBJ_STOPPED);
    EXPECT_EQ(root->robj->aobj->frame, 3.0f);
    SBL_JObjReqAnimByFlags(root, 0x1, 4.0f);
    EXPECT_FALSE(root->aobj->flags & AOBJ_STOPPED);
    EXPECT_TRUE(root->aobj->flags & AOBJ_FIRST_STEP);
    EXPECT_EQ(root->aobj->frame, 4.0f);
    EXPECT_EQ(root->robj->aobj->frame, 3.0f);
    EXPECT_TRUE(child->aobj->flags & AOBJ_STOPPED);
    // Without a mask both kinds are requested, but still for this joint alone; the child starts
    // only with the All form.
    SBL_JObjReqAnim(root, 5.0f);
    EXPECT_EQ(root->robj->aobj->frame, 5.0f);
    EXPECT_TRUE(child->aobj->flags & AOBJ_STOPPED);
    SBL_JObjReqAnimAll(root, 6.0f);
    EXPECT_EQ(child->aobj->frame, 6.0f);
    EXPECT_FALSE(child->aobj->flags & AOBJ_STOPPED);

    SBL_JObjAddAnim(nullptr, &anim, nullptr, nullptr);
    SBL_JObjReqAnimAll(nullptr, 0.0f);
    SBL_JObjUnref(root);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

// Adding animations to a tree covers the joint and its subtree, pairing each
// child list with the animation's child list; like requests, it leaves the
// joint's own siblings alone, even when the animation has siblings too.
TEST_F(SblJointTest, AddingAnimationsToATreeLeavesTheJointsSiblingsAlone) {
    SBL_AObjDesc curves{0, 10.0f, nullptr, nullptr};
    SBL_AnimJoint second_child_anim{nullptr, nullptr, &curves, nullptr, 0};
    SBL_AnimJoint first_child_anim{nullptr, &second_child_anim, &curves, nullptr, 0};
    SBL_AnimJoint sibling_anim{nullptr, nullptr, &curves, nullptr, 0};
    // The sibling animation is there as a lure: if the walk followed next at the top level, the
    // joint's sibling would receive it.
    SBL_AnimJoint anim{&first_child_anim, &sibling_anim, &curves, nullptr, 0};

    SBL_JObj* holder = SBL_JObjAlloc();
    SBL_JObj* joint = SBL_JObjAlloc();
    SBL_JObj* sibling = SBL_JObjAlloc();
    SBL_JObjAddChild(holder, joint);
    SBL_JObjAddChild(holder, sibling);
    SBL_JObj* first = SBL_JObjAlloc();
    SBL_JObj* second = SBL_JObjAlloc();
    SBL_JObjAddChild(joint, first);
    SBL_JObjAddChild(joint, second);
    // The link must exist, or finding no animation on the sibling would prove nothing.
    ASSERT_EQ(joint->next, sibling);
    ASSERT_EQ(first->next, second);

    SBL_JObjAddAnimAll(joint, &anim, nullptr, nullptr);
    EXPECT_NE(joint->aobj, nullptr);
    EXPECT_NE(first->aobj, nullptr);
    EXPECT_NE(second->aobj, nullptr);
    EXPECT_EQ(sibling->aobj, nullptr);
    EXPECT_EQ(holder->aobj, nullptr);

    SBL_JObjAddAnimAll(nullptr, &anim, nullptr, nullptr);
    SBL_JObjUnref(holder);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

TEST_F(SblJointTest, RemovingAnimationsTakesEveryKindOfOneJointOrTheSubtree) {
    SBL_JObj* root = SBL_JObjAlloc();
    SBL_JObj* child = SBL_JObjAlloc();
    SBL_JObjAddChild(root, child);
    // Each joint gets two animations, its own and one on a reference object, four in all. Removing
    // the root's leaves two fewer in use, and the All form then takes the child's two as well.
    for (SBL_JObj* j : {root, child}) {
        j->aobj = SBL_AObjAlloc();
        SBL_JObjPrependRObj(j, SBL_RObjAlloc());
        j->robj->aobj = SBL_AObjAlloc();
    }
    const uint32_t animations = SBL_AObjGetAllocData()->used;
    SBL_JObjRemoveAnim(root);
    EXPECT_EQ(root->aobj, nullptr);
    EXPECT_EQ(root->robj->aobj, nullptr);
    EXPECT_NE(child->aobj, nullptr);
    EXPECT_NE(child->robj->aobj, nullptr);
    EXPECT_EQ(SBL_AObjGetAllocData()->used, animations - 2);
    SBL_JObjRemoveAnimAll(root);
    EXPECT_EQ(child->aobj, nullptr);
    EXPECT_EQ(child->robj->aobj, nullptr);
    EXPECT_EQ(SBL_AObjGetAllocData()->used, animations - 4);
    SBL_JObjRemoveAnim(nullptr);
    SBL_JObjRemoveAnimAll(nullptr);
    SBL_JObjUnref(root);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

std::vector<uint32_t> g_passes;
// Only the last operation, the one that draws, is filled in; it notes the pass it was called for.
// It cannot capture, hence the global list, which is cleared before each drawing.
const SBL_DObjListOps kCountingOps = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    [](SBL_DObj*, const Mtx, const Mtx, uint32_t pass, uint32_t) { g_passes.push_back(pass); },
};

TEST_F(SblJointTest, DrawingFollowsPassesAndSubtreeBits) {
    SBL_DObjSetListOps(&kCountingOps);
    static int dummy_dobj;
    SBL_JObj* root = SBL_JObjAlloc();
    SBL_JObj* child = SBL_JObjAlloc();
    root->flags |= JOBJ_KIND_OPA | JOBJ_KIND_XLU;
    child->flags |= JOBJ_KIND_TEXEDGE;
    root->u.dobj = reinterpret_cast<SBL_DObj*>(&dummy_dobj);
    child->u.dobj = reinterpret_cast<SBL_DObj*>(&dummy_dobj);
    SBL_JObjAddChild(root, child);
    g_passes.clear();
    // The mask 7 asks for all three passes: the root answers to 1 and 2, the child to 4.
    SBL_JObjDispAll(root, nullptr, 7, 0);
    EXPECT_EQ(g_passes, (std::vector<uint32_t>{1, 2, 4}));
    g_passes.clear();
    SBL_JObjDispAll(root, nullptr, 2, 0);  // the child holds nothing translucent
    EXPECT_EQ(g_passes, (std::vector<uint32_t>{2}));
    // The bit hides the joint's own objects but not its children, so the child's pass 4 remains.
    root->flags |= JOBJ_INVISIBLE;
    g_passes.clear();
    SBL_JObjDispAll(root, nullptr, 7, 0);
    EXPECT_EQ(g_passes, (std::vector<uint32_t>{4}));
    // dummy_dobj is just an int standing in for an object, so both pointers are cleared before the
    // counting operations are taken away and nothing can use it as a real one.
    root->u.dobj = child->u.dobj = nullptr;
    SBL_DObjSetListOps(nullptr);

    // Particle entries start once. An entry is file data: big-endian, here at an odd address.
    static uint8_t file[5] = {0xEE, 0x00, 0x00, 0x00, 0x81};
    static std::vector<std::pair<uint32_t, uint32_t>> started;
    started.clear();
    SBL_SetPtclCallback([](int, uint32_t bank, uint32_t id, SBL_JObj*) { started.emplace_back(bank, id); });
    SBL_Joint pdesc = sbl_test_joint_desc(JOBJ_PARTICLES);
    pdesc.u.ptcl = file + 1;
    // Loading sets the top bit of the entry's first byte in the file data itself, as a mark that
    // it has yet to start. The first drawing calls the callback and clears the bit, so the second
    // finds nothing to do and the bytes end as they began.
    SBL_JObj* p = SBL_JObjLoadJoint(&pdesc);
    EXPECT_EQ(file[1], 0x80);
    SBL_JObjDisp(p, nullptr, 7, 0);
    SBL_JObjDisp(p, nullptr, 7, 0);
    EXPECT_EQ(started, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}}));
    EXPECT_EQ(std::vector<uint8_t>(file, file + 5), (std::vector<uint8_t>{0xEE, 0x00, 0x00, 0x00, 0x81}));
    SBL_SetPtclCallback(nullptr);
}

TEST_F(SblJointTest, Billboards) {
    SBL_JObj* j = SBL_JObjAlloc();
    j->scale = {2, 3, 4};
    j->rotate[1] = 0.7f;
    j->translate = {1, 2, -10};
    Mtx view, mv;
    MtxSetIdentity(view);
    SBL_JObjSetupMatrix(j);
    j->flags |= 1u << 9;  // kind 1: face the eye
    // The view is the identity, so the rotation of 0.7 is all there is to remove. What is left is
    // the joint's scale: column lengths 2 and 3, and 4 straight along z.
    SBL_JOBJ_INFO(j)->make_modelview(j, view, mv);
    EXPECT_NEAR(std::sqrt(column_dot(mv, 0, 0)), 2, 1e-5f);
    EXPECT_NEAR(std::sqrt(column_dot(mv, 1, 1)), 3, 1e-5f);
    EXPECT_NEAR(mv[2][2], 4, 1e-5f);
    EXPECT_NEAR(mv[0][2], 0, 1e-6f);
    // Kind 2 keeps column 1 bit for bit and rebuilds the others orthogonal to it.
    MtxRotateAxisRad(view, 'y', 0.5f);
    // The old kind has to be masked out first: 1 and 2 combined would read as kind 3.
    j->flags = (j->flags & ~JOBJ_BILLBOARD_MASK) | (2u << 9);
    SBL_JOBJ_INFO(j)->make_modelview(j, view, mv);
    Mtx plain;
    MtxConcat34(view, j->mtx, plain);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(mv[row][1], plain[row][1]);
    EXPECT_NEAR(column_dot(mv, 0, 1), 0, 1e-5f);
    EXPECT_NEAR(column_dot(mv, 2, 1), 0, 1e-5f);
    // 5 is not a known kind, and it must panic rather than draw with some other matrix.
    j->flags = (j->flags & ~JOBJ_BILLBOARD_MASK) | (5u << 9);
    SBL_EXPECT_PANIC(SBL_JOBJ_INFO(j)->make_modelview(j, view, mv), "unkown type of billboard");
}

}  // namespace
