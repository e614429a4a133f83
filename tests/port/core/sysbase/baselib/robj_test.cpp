/*
 * Checks the reference objects attached to joints: limits, constraints on other joints, byte code
 * expressions, their animations and their reference counts. Most tests hang a reference descriptor
 * on a joint, load the tree, build the joint's matrix and read back the matrix and the joint's own
 * values, because references are applied while the matrix is built. A target joint has to be
 * loaded before a reference can be bound to it, so targets sit in the same tree as siblings. The
 * archive check is run on descriptors alone and must refuse what loading would stop on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/robj.h"
#include "tests/support/core_sbl_descs.h"
#include "tests/support/sbl_heap.h"

namespace {

class SblReferenceTest : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }
};

TEST_F(SblReferenceTest, LimitsClampAndRebuild) {
    struct Case {
        uint32_t subtype;
        float limit;  // degrees for rotations
        int component;  // 0-2 rotate, 3-5 translate
        float before, after;
    };
    // In these rows the even subtypes are maxima and the odd ones minima. 45 degrees is 0.785
    // radians, the unit in which the joint keeps its rotation.
    const Case cases[] = {
        {6, 45.0f, 2, 1.0f, 0.78539819f},  // rotate.z maximum
        {5, 45.0f, 2, 1.0f, 1.0f},         // rotate.z minimum: already above
        {11, -2.0f, 5, -3.0f, -2.0f},      // translate.z minimum
        {12, 2.0f, 5, 3.0f, 2.0f},         // translate.z maximum
    };
    for (const Case& c : cases) {
        // The kind and the subtype share one flags word, the subtype in its low bits.
        SBL_RObjDesc limit{nullptr, REFTYPE_LIMIT | c.subtype, {}};
        limit.u.limit = c.limit;
        SBL_Joint d = sbl_test_joint_desc(0);
        d.robjdesc = &limit;
        SBL_JObj* j = SBL_JObjLoadJoint(&d);
        // Components 3 to 5 index the translation as three floats in a row from x, so 5 is z.
        float* value = c.component < 3 ? &j->rotate[c.component] : &(&j->translate.x)[c.component - 3];
        *value = c.before;
        // The limit is applied inside this call, so the value to clamp has to be written before
        // it.
        SBL_JObjSetupMatrixSub(j);
        EXPECT_NEAR(*value, c.after, 1e-6f) << c.subtype;
        // Translation z appears unchanged in row 2, column 3 of the matrix, so it can be compared
        // directly; a rotation has no such single cell.
        if (c.component == 5) {
            EXPECT_EQ(j->mtx[2][3], c.after);  // rebuilt with the clamped value
        }
        SBL_JObjUnref(j);
    }
}

TEST_F(SblReferenceTest, PositionConstraintsFollowTheActiveBit) {
    SBL_Joint target = sbl_test_joint_desc(0, {4, 5, 6});
    SBL_RObjDesc pos{nullptr, REFTYPE_JOBJ | 1, {}};  // inactive
    pos.u.joint = &target;
    SBL_Joint follower = sbl_test_joint_desc(0);
    follower.robjdesc = &pos;
    // Being siblings under one root, the two joints load together: r->child is the target and its
    // next is the follower.
    target.next = &follower;
    SBL_Joint root = sbl_test_joint_desc(0);
    root.child = &target;
    SBL_JObj* r = SBL_JObjLoadJoint(&root);
    SBL_JObj* f = r->child->next;
    SBL_JObjSetupMatrix(f);
    // The constraint is bound but not active, so the follower keeps its own x of 0 instead of the
    // target's 4.
    EXPECT_EQ(f->mtx[0][3], 0.0f);
    // An animation value of 0.5 on track 1 makes it active: two constant keys of
    // 0.5 (kind 1, float values, waits of one frame).
    static const uint8_t keys[] = {0x11, 0x00, 0x00, 0x00, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x3F, 0x01};
    SBL_FObjDesc curve{nullptr, sizeof(keys), 0.0f, 1, 0, 0, 0, keys};
    SBL_AObjDesc anim{0, 10.0f, &curve, nullptr};
    SBL_RObjAnimJoint robj_anim{nullptr, &anim};
    SBL_RObjAddAnimAll(f->robj, &robj_anim);
    // The request needs bit 7 (0x80) to reach reference objects. It starts the animation at frame
    // 0, and the next call plays it and sets the active bit.
    SBL_RObjReqAnimAllByFlags(f->robj, 0.0f, 0x80);
    SBL_RObjAnimAll(f->robj);
    EXPECT_TRUE(f->robj->flags & ROBJ_ACTIVE);
    // The matrix was already built above, so it must be marked stale or the next setup would keep
    // it and the constraint would not show.
    SBL_JObjSetMtxStale(f);
    SBL_JObjSetupMatrix(f);
    EXPECT_EQ(f->mtx[0][3], 4.0f);
    // The constraint writes the joint's translation as well as its matrix.
    EXPECT_EQ(f->translate.y, 5.0f);
    // The bound constraint holds one individual reference on its target.
    EXPECT_EQ(r->child->obj.ref_count_individual, 1);
    SBL_JObjUnref(r);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);

    // A target whose joint was never loaded cannot be bound.
    SBL_Joint unloaded = sbl_test_joint_desc(0);
    SBL_RObjDesc dangling{nullptr, ROBJ_ACTIVE | REFTYPE_JOBJ | 1, {}};
    dangling.u.joint = &unloaded;
    // Loading a reference does not look for its target; resolving is a separate step, and that is
    // the one that stops here.
    SBL_RObj* list = SBL_RObjLoadDesc(&dangling);
    SBL_EXPECT_PANIC(SBL_RObjResolveRefsAll(list, &dangling), "assertion \"robj->u.jobj\" failed");
    SBL_RObjRemoveAll(list);
}

TEST_F(SblReferenceTest, AimStraightUpUsesTheZAxisAsUp) {
    // Straight above the aimer, which sits at the origin, so the aim direction is exactly the y
    // axis.
    SBL_Joint target = sbl_test_joint_desc(0, {0, 1, 0});
    SBL_RObjDesc aim{nullptr, ROBJ_ACTIVE | REFTYPE_JOBJ | 2, {}};
    aim.u.joint = &target;
    SBL_Joint aimer = sbl_test_joint_desc(0);
    aimer.robjdesc = &aim;
    target.next = &aimer;
    SBL_Joint root = sbl_test_joint_desc(0);
    root.child = &target;
    SBL_JObj* r = SBL_JObjLoadJoint(&root);
    SBL_JObj* a = r->child->next;
    SBL_JObjSetupMatrix(a);
    // Column 0 points at the target; z = dir x (0, 0, 1) = (1, 0, 0).
    EXPECT_NEAR(a->mtx[1][0], 1.0f, 1e-5f);
    EXPECT_NEAR(a->mtx[0][2], 1.0f, 1e-5f);
    // With y as the up vector the cross product with this direction would be zero, and normalizing
    // it would give NaN.
    EXPECT_FALSE(std::isnan(a->rotate[0]));
}

TEST_F(SblReferenceTest, OrientationTakesTheTargetsAxesAtTheJointsOwnLengths) {
    // The target is turned a quarter about z; the follower is scaled (2, 3, 4).
    SBL_Joint target = sbl_test_joint_desc(0, {9, 9, 9});
    // A quarter turn about z takes the x axis to y and the y axis to -x.
    target.rotation = {0, 0, 1.5707964f};
    SBL_RObjDesc orient{nullptr, ROBJ_ACTIVE | REFTYPE_JOBJ | 4, {}};
    orient.u.joint = &target;
    SBL_Joint follower = sbl_test_joint_desc(0, {1, 2, 3});
    // Three different lengths show which column took which scale: the columns become (0, 2, 0),
    // (-3, 0, 0) and (0, 0, 4).
    follower.scale = {2, 3, 4};
    follower.robjdesc = &orient;
    target.next = &follower;
    SBL_Joint root = sbl_test_joint_desc(0);
    root.child = &target;
    SBL_JObj* r = SBL_JObjLoadJoint(&root);
    SBL_JObj* f = r->child->next;
    SBL_JObjSetupMatrix(f);
    // Column 0 along the target's y, column 1 along its -x; the position stays its own.
    EXPECT_NEAR(f->mtx[1][0], 2.0f, 1e-5f);
    EXPECT_NEAR(f->mtx[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(f->mtx[0][1], -3.0f, 1e-5f);
    EXPECT_NEAR(f->mtx[2][2], 4.0f, 1e-5f);
    // Only the axes come from the target: x stays at the follower's 1 and does not become the
    // target's 9.
    EXPECT_EQ(f->mtx[0][3], 1.0f);
    EXPECT_NEAR(f->rotate[2], 1.5707964f, 1e-5f);  // the rotation is derived from the matrix
    SBL_EXPECT_PANIC(SBL_RObjUpdateAll(f->robj, nullptr, nullptr), "assertion \"obj\" failed");
    SBL_JObjUnref(r);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

TEST_F(SblReferenceTest, ByteCodeExpressionsReadTheirJointsInBitOrder) {
    SBL_Joint source = sbl_test_joint_desc(0, {7, 0, 0});
    source.rotation = {1.0f, 0, 0};
    // x - y of rotate.x in degrees and translate.x (flags 0x11).
    static const uint8_t code[] = {0x02, 0x00, 0x00, 0x02, 0x00, 0x01, 0x18, 0x01};
    // Bit 0 selects the x rotation and bit 4 the x translation. The lower bit is read first, so
    // the rotation is x and the translation y in the expression. An entry without flags or joint
    // ends the list.
    SBL_RvalueList rvalues[2] = {{0x11, &source}, {0, nullptr}};
    SBL_ByteCodeExpDesc bc{code, rvalues, sizeof(code)};
    SBL_RObjDesc exp{nullptr, ROBJ_ACTIVE | REFTYPE_BYTECODE | 5, {}};  // writes translate.x
    exp.u.bcexp = &bc;
    SBL_Joint owner = sbl_test_joint_desc(0);
    owner.robjdesc = &exp;
    source.next = &owner;
    SBL_Joint root = sbl_test_joint_desc(0);
    root.child = &source;
    char message[200];
    // Also shows that the check accepts a sound expression, so the refusals in the next test are
    // not the answer to every byte code.
    ASSERT_TRUE(SBL_JObjCheckDesc(&root, "model.dat", message, sizeof(message))) << message;
    SBL_JObj* r = SBL_JObjLoadJoint(&root);
    SBL_JObj* o = r->child->next;
    // Loading turns the byte code kind into the general expression kind.
    EXPECT_EQ(SBL_RObjKind(o->robj), REFTYPE_EXP);
    SBL_JObjSetupMatrix(o);
    // One radian is 57.29578 degrees, less 7 gives about 50.3; reading the joints in the other
    // order would give the negative.
    EXPECT_NEAR(o->translate.x, 57.29578f - 7.0f, 1e-4f);
}

TEST_F(SblReferenceTest, ArchiveTreesThatWouldHitFatalChecksAreRefused) {
    static const uint8_t bad_code[] = {0x17, 0x01};
    // Used with a size of 0 below, so that the refusal comes from the missing size and not from
    // the code.
    static const uint8_t good_code[] = {0x06, 0x3F, 0x80, 0x00, 0x00, 0x01};
    // Belongs to no tree that is checked here as a child or sibling, and is not loaded until the
    // instance case at the end.
    SBL_Joint outsider = sbl_test_joint_desc(0);
    struct Case {
        const char* name;
        uint32_t kind_flags;
        const uint8_t* code;
        uint32_t code_size;
        const char* message;
    };
    const Case cases[] = {
        {"kind 5", 5u << 28, nullptr, 0, "model.dat holds a reference of unknown kind 5."},
        {"failing byte code", REFTYPE_BYTECODE, bad_code, sizeof(bad_code),
         "model.dat: The expression byte code takes a value from an empty stack at byte 0."},
        {"byte code without size", REFTYPE_BYTECODE, good_code, 0,
         "model.dat: The expression byte code has no known size."},
        {"constraint outside", REFTYPE_JOBJ | 1, nullptr, 0,
         "model.dat holds a constraint whose target joint is not in the model."},
    };
    for (const Case& c : cases) {
        SBL_ByteCodeExpDesc bc{c.code, nullptr, c.code_size};
        SBL_RObjDesc r{nullptr, c.kind_flags, {}};
        // The reference's union is read according to its kind, so only the member that fits the
        // case is set; the case of kind 5 leaves it empty.
        if (c.code != nullptr) r.u.bcexp = &bc;
        if ((c.kind_flags & ROBJ_KIND_MASK) == REFTYPE_JOBJ) r.u.joint = &outsider;
        SBL_Joint d = sbl_test_joint_desc(0);
        d.robjdesc = &r;
        char message[200] = "";
        EXPECT_FALSE(SBL_JObjCheckDesc(&d, "model.dat", message, sizeof(message))) << c.name;
        EXPECT_EQ(std::string(message), c.message) << c.name;
    }

    SBL_Joint a = sbl_test_joint_desc(0), b = sbl_test_joint_desc(0);
    a.child = &b;
    // The walk would go from a to its child b, on to b's sibling a, and never end.
    b.next = &a;  // a loop
    char message[200] = "";
    EXPECT_FALSE(SBL_JObjCheckDesc(&a, "loop.dat", message, sizeof(message)));
    EXPECT_EQ(std::string(message), "loop.dat holds a joint tree that loops or shares its joints.");
    SBL_Joint bill = sbl_test_joint_desc(6u << 9);
    EXPECT_FALSE(SBL_JObjCheckDesc(&bill, "b.dat", message, sizeof(message)));
    // The joint has neither a reference object nor a child, so both the hint and the effector are
    // missing.
    SBL_Joint ik = sbl_test_joint_desc(JOBJ_IK_UPPER);
    EXPECT_FALSE(SBL_JObjCheckDesc(&ik, "ik.dat", message, sizeof(message)));
    EXPECT_EQ(std::string(message), "ik.dat holds an IK joint without its hint or its effector.");
    SBL_Joint inst = sbl_test_joint_desc(JOBJ_INSTANCE);
    inst.child = &outsider;
    EXPECT_FALSE(SBL_JObjCheckDesc(&inst, "i.dat", message, sizeof(message)));
    // An instance refers to a joint loaded elsewhere. The same descriptor is refused before this
    // load and accepted after it, so the answer depends on what is loaded at the time.
    SBL_JObj* loaded = SBL_JObjLoadJoint(&outsider);
    EXPECT_TRUE(SBL_JObjCheckDesc(&inst, "i.dat", message, sizeof(message)));
    SBL_JObjUnref(loaded);
}

// Requests and removals of reference-object animations act only under mask bit 7;
// the single forms touch one record, the All forms the whole list.
TEST_F(SblReferenceTest, AnimationRequestsAndRemovalsNeedBitSeven) {
    SBL_RObj* first = SBL_RObjAlloc();
    SBL_RObj* second = SBL_RObjAlloc();
    first->next = second;
    first->aobj = SBL_AObjAlloc();
    second->aobj = SBL_AObjAlloc();
    // A newly allocated animation is stopped, so having one is not enough to count as running.
    auto running = [](const SBL_RObj* r) { return r->aobj != nullptr && !(r->aobj->flags & AOBJ_STOPPED); };

    // 0x7F sets every bit below bit 7, so neither form may start anything.
    SBL_RObjReqAnimByFlags(first, 3.0f, 0x7F);
    SBL_RObjReqAnimAllByFlags(first, 3.0f, 0x7F);
    EXPECT_FALSE(running(first));
    EXPECT_FALSE(running(second));
    SBL_RObjReqAnimByFlags(first, 3.0f, 0x80);
    EXPECT_TRUE(running(first));
    EXPECT_EQ(first->aobj->frame, 3.0f);
    EXPECT_FALSE(running(second));
    // The form without a mask reaches both records and also moves the first, which is already
    // running, to the new frame.
    SBL_RObjReqAnimAll(first, 5.0f);
    EXPECT_EQ(first->aobj->frame, 5.0f);
    EXPECT_TRUE(running(second));
    EXPECT_EQ(second->aobj->frame, 5.0f);

    // Counted while both animations are attached, so the two removals below must bring it down by
    // exactly two.
    const uint32_t animations = SBL_AObjGetAllocData()->used;
    SBL_RObjRemoveAnimByFlags(first, 0x7F);
    SBL_RObjRemoveAnimAllByFlags(first, 0x7F);
    EXPECT_NE(first->aobj, nullptr);
    SBL_RObjRemoveAnimByFlags(first, 0x80);
    EXPECT_EQ(first->aobj, nullptr);
    EXPECT_NE(second->aobj, nullptr);
    SBL_RObjRemoveAnimAll(first);
    EXPECT_EQ(second->aobj, nullptr);
    EXPECT_EQ(SBL_AObjGetAllocData()->used, animations - 2);
    // Both single forms accept a null record.
    SBL_RObjReqAnimByFlags(nullptr, 0.0f, 0xFF);
    SBL_RObjRemoveAnimByFlags(nullptr, 0xFF);
    SBL_RObjRemoveAll(first);
}

TEST_F(SblReferenceTest, ARemovedRvalueGivesBackItsJointsIndividualReference) {
    const uint32_t used = SBL_RvalueGetAllocData()->used;
    SBL_Rvalue* rv = SBL_RvalueAlloc();
    EXPECT_EQ(SBL_RvalueGetAllocData()->used, used + 1);
    EXPECT_EQ(rv->next, nullptr);
    EXPECT_EQ(rv->flags, 0u);
    SBL_JObj* j = SBL_JObjAlloc();
    // Removing the rvalue gives back an individual reference, so one must be taken by hand here;
    // the plain pointer assignment below takes none.
    SBL_ObjAddIndividualRef(j);
    rv->jobj = j;
    SBL_RvalueRemove(rv);
    // The joint can still be read, because the test's own reference keeps it until the unref
    // below.
    EXPECT_EQ(j->obj.ref_count_individual, 0);
    EXPECT_EQ(SBL_RvalueGetAllocData()->used, used);
    SBL_RvalueRemove(nullptr);
    SBL_JObjUnref(j);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

}  // namespace
