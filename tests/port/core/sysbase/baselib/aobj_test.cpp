/*
 * Checks which animations SBL_ForeachAnim visits, in what order, and how it calls back. The walk
 * tests build a joint tree or a camera, hang an SBL_AObj on the objects of interest and compare
 * the whole list in g_visits, so a missing, repeated or misplaced visit fails. walk() empties that
 * list and record() appends to it. The last test gives callbacks of other signatures, which leave
 * what they received in g_args, and compares each argument with the one its format should deliver.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/cobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/robj.h"
#include "game/sbl/tobj.h"
#include "game/sbl/wobj.h"
#include "tests/support/core_sbl_descs.h"
#include "tests/support/sbl_heap.h"

namespace {

struct Visit {
    SBL_AObj* aobj;
    void* obj;
    uint32_t type;
    bool operator==(const Visit&) const = default;
};
std::vector<Visit> g_visits;

void record(SBL_AObj* aobj, void* obj, uint32_t type) { g_visits.push_back({aobj, obj, type}); }

void walk(void* obj, uint32_t type, uint32_t mask) {
    g_visits.clear();
    // Format 0 passes no extra argument: record() gets the animation, its object and the type.
    SBL_ForeachAnim(obj, type, mask, reinterpret_cast<SBL_AnimFn>(record), 0);
}

class SblAnimWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        g_visits.clear();
    }
};

// A joint tree's walk: each joint's own animation, its display objects' (with
// their materials', textures' and shapes'), its reference objects', then its
// children; an instance's shared tree is not entered again, a path joint's
// display objects are not looked at, and the joint's own siblings are not walked.
TEST_F(SblAnimWalkTest, AJointTreeWalkReachesEveryAnimationBelowTheJointOnce) {
    SBL_Joint first = sbl_test_joint_desc(0);
    SBL_Joint instance = sbl_test_joint_desc(JOBJ_INSTANCE);
    instance.child = &first;
    SBL_Joint second = sbl_test_joint_desc(0);
    second.child = &instance;
    first.next = &second;
    SBL_Joint root_desc = sbl_test_joint_desc(0);
    root_desc.child = &first;
    SBL_JObj* root = SBL_JObjLoadJoint(&root_desc);
    ASSERT_NE(root, nullptr);
    SBL_JObj* a = root->child;
    SBL_JObj* b = a->next;
    SBL_JObj* inst = b->child;
    // The instance was linked to the joint already loaded for `first`, not to a second copy, so
    // following it from b would reach a once more.
    ASSERT_EQ(inst->child, a);

    SBL_DObj* d = SBL_DObjAlloc();
    d->mobj = SBL_MObjAlloc();
    d->mobj->mat = SBL_MObjAllocMaterial();
    SBL_MObjAddTObj(d->mobj, SBL_TObjAlloc());
    d->pobj = SBL_PObjAlloc();
    SBL_JObjAddDObj(b, d);
    SBL_JObjPrependRObj(root, SBL_RObjAlloc());
    SBL_JObj* path = SBL_JObjAlloc();
    path->flags |= JOBJ_PATH_SPLINE;
    SBL_DObj* not_drawn = SBL_DObjAlloc();
    path->u.dobj = not_drawn;  // a path joint's union holds its spline: never walked as display objects
    SBL_JObjAddChild(a, path);
    // A parent for root, so that root can have a sibling; releasing holder at the end releases the
    // joints below it.
    SBL_JObj* holder = SBL_JObjAlloc();
    SBL_JObj* sibling = SBL_JObjAlloc();
    SBL_JObjAddChild(holder, root);
    SBL_JObjAddChild(holder, sibling);
    ASSERT_EQ(root->next, sibling);

    for (SBL_JObj* j : {root, a, b, inst, path, sibling}) j->aobj = SBL_AObjAlloc();
    // not_drawn, like sibling above, gets an animation although the walk must not reach it: a
    // visit there would add an entry that `every` lacks.
    for (SBL_DObj* x : {d, not_drawn}) x->aobj = SBL_AObjAlloc();
    d->mobj->aobj = SBL_AObjAlloc();
    d->mobj->tobj->aobj = SBL_AObjAlloc();
    d->pobj->aobj = SBL_AObjAlloc();
    root->robj->aobj = SBL_AObjAlloc();

    walk(root, SBL_ANIM_JOINT_TREE, SBL_ANIM_EVERY_KIND);
    // Depth first: root's reference object comes before its children, and path, the child of a,
    // before b, the sibling of a. The third value is the type: 6 joint, 10 reference object, 3
    // display object, 8 material, 11 texture, 9 shape.
    const std::vector<Visit> every = {
        {root->aobj, root, 6},
        {root->robj->aobj, root->robj, 10},
        {a->aobj, a, 6},
        {path->aobj, path, 6},
        {b->aobj, b, 6},
        {d->aobj, d, 3},
        {d->mobj->aobj, d->mobj, 8},
        {d->mobj->tobj->aobj, d->mobj->tobj, 11},
        {d->pobj->aobj, d->pobj, 9},
        {inst->aobj, inst, 6},
    };
    EXPECT_EQ(g_visits, every);

    // The mask picks kinds by the bit of their type.
    struct Case {
        // Type n has bit n - 1: 0x200 is bit 9, type 10. A kind left out is still walked through,
        // as 0x400 finds the texture below an unreported material.
        uint32_t mask;
        std::vector<Visit> visits;
    };
    const Case cases[] = {
        {0x200, {{root->robj->aobj, root->robj, 10}}},
        {0x400 | 0x100, {{d->mobj->tobj->aobj, d->mobj->tobj, 11}, {d->pobj->aobj, d->pobj, 9}}},
        {0x4 | 0x80, {{d->aobj, d, 3}, {d->mobj->aobj, d->mobj, 8}}},
        {0x0, {}},
    };
    for (const Case& c : cases) {
        walk(root, SBL_ANIM_JOINT_TREE, c.mask);
        EXPECT_EQ(g_visits, c.visits) << std::hex << c.mask;
    }

    // not_drawn was put in the union by hand, so it is taken out and removed by hand, before the
    // release of holder gets to the path joint.
    path->u.dobj = nullptr;
    SBL_DObjRemove(not_drawn);
    SBL_JObjUnref(holder);
    // a is reached from root and from the instance; a reference left over would keep this count
    // above 0.
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

// A camera's walk: its own animation, then its eye and its interest as world
// objects, each with its reference objects'.
TEST_F(SblAnimWalkTest, ACameraWalkReachesItsEyeAndInterestAndTheirReferenceObjects) {
    SBL_CObj* c = SBL_CObjAlloc();
    c->aobj = SBL_AObjAlloc();
    c->eyepos->aobj = SBL_AObjAlloc();
    c->interest->aobj = SBL_AObjAlloc();
    c->eyepos->robj = SBL_RObjAlloc();
    c->eyepos->robj->aobj = SBL_AObjAlloc();

    walk(c, SBL_ANIM_CAMERA, SBL_ANIM_EVERY_KIND);
    const std::vector<Visit> every = {
        {c->aobj, c, 2},
        {c->eyepos->aobj, c->eyepos, 12},
        {c->eyepos->robj->aobj, c->eyepos->robj, 10},
        {c->interest->aobj, c->interest, 12},
    };
    EXPECT_EQ(g_visits, every);
    // 0x800 is bit 11, type 12: the two world objects, without the camera and the reference
    // object.
    walk(c, SBL_ANIM_CAMERA, 0x800);
    const std::vector<Visit> points = {{c->eyepos->aobj, c->eyepos, 12}, {c->interest->aobj, c->interest, 12}};
    EXPECT_EQ(g_visits, points);
    SBL_CObjUnref(c);
}

// The extra argument takes the place its format names, as a float, a pointer
// or an integer; a format above 11 is fatal.
struct Args {
    SBL_AObj* aobj = nullptr;
    void* obj = nullptr;
    uint32_t type = 0;
    float f = 0;
    void* p = nullptr;
    int32_t i = 0;
};
// Global because the callbacks are cast to plain function pointers and so cannot capture.
Args g_args;

TEST_F(SblAnimWalkTest, TheExtraArgumentGoesWhereItsFormatSays) {
    SBL_RObj* r = SBL_RObjAlloc();
    r->aobj = SBL_AObjAlloc();
    int marker = 0;
    using Fn = SBL_AnimFn;
    struct Case {
        int32_t format;
        Fn fn;
        Args want;
    };
    // Formats 1 to 3 pass the animation and the extra argument, 5 and 7 put the object between
    // them, 9 and 10 the object and the type; 4 has no extra. The remainder by 4 names the extra's
    // kind: 7 % 4 is 3, an integer.
    const Case cases[] = {
        {1, reinterpret_cast<Fn>(+[](SBL_AObj* a, float f) { g_args = {a, nullptr, 0, f}; }), {r->aobj, nullptr, 0, 2.5f}},
        {2, reinterpret_cast<Fn>(+[](SBL_AObj* a, void* p) { g_args = {a, nullptr, 0, 0, p}; }),
         {r->aobj, nullptr, 0, 0, &marker}},
        {3, reinterpret_cast<Fn>(+[](SBL_AObj* a, int32_t i) { g_args = {a, nullptr, 0, 0, nullptr, i}; }),
         {r->aobj, nullptr, 0, 0, nullptr, -7}},
        {5, reinterpret_cast<Fn>(+[](SBL_AObj* a, void* o, float f) { g_args = {a, o, 0, f}; }), {r->aobj, r, 0, 2.5f}},
        {7, reinterpret_cast<Fn>(+[](SBL_AObj* a, void* o, int32_t i) { g_args = {a, o, 0, 0, nullptr, i}; }),
         {r->aobj, r, 0, 0, nullptr, -7}},
        {9, reinterpret_cast<Fn>(+[](SBL_AObj* a, void* o, uint32_t t, float f) { g_args = {a, o, t, f}; }),
         {r->aobj, r, 10, 2.5f}},
        {10, reinterpret_cast<Fn>(+[](SBL_AObj* a, void* o, uint32_t t, void* p) { g_args = {a, o, t, 0, p}; }),
         {r->aobj, r, 10, 0, &marker}},
        {4, reinterpret_cast<Fn>(+[](SBL_AObj* a, void* o, uint32_t t) { g_args = {a, o, t}; }), {r->aobj, r, 10}},
    };
    for (const Case& c : cases) {
        // Emptied, so that the last case's values cannot pass for this one's.
        g_args = {};
        switch (c.format % 4) {
            case 1: SBL_ForeachAnim(r, 10, 0x200, c.fn, c.format, 2.5); break;
            case 2: SBL_ForeachAnim(r, 10, 0x200, c.fn, c.format, static_cast<void*>(&marker)); break;
            case 3: SBL_ForeachAnim(r, 10, 0x200, c.fn, c.format, int32_t{-7}); break;
            default: SBL_ForeachAnim(r, 10, 0x200, c.fn, c.format); break;
        }
        EXPECT_EQ(g_args.aobj, c.want.aobj) << c.format;
        EXPECT_EQ(g_args.obj, c.want.obj) << c.format;
        EXPECT_EQ(g_args.type, c.want.type) << c.format;
        EXPECT_EQ(g_args.f, c.want.f) << c.format;
        EXPECT_EQ(g_args.p, c.want.p) << c.format;
        EXPECT_EQ(g_args.i, c.want.i) << c.format;
    }
    SBL_EXPECT_PANIC(SBL_ForeachAnim(r, 10, 0x200, cases[0].fn, 12), "unexpected argument format");
    SBL_RObjRemove(r);
}

}  // namespace
