/*
 * Exercises the library's run-time class system with a four-class family of its own: registration,
 * inherited slots, object counts, reference counts, class swaps, dumping and forgetting. Classes
 * register lazily. The fixture just installs the class_init callbacks, and the first SBL_NewObject
 * runs the one it needs together with those of its ancestors. The init, release and destroy slots
 * of the base class feed global counters, from which the tests read what the library called. A
 * last table checks that each object family refuses a default class from outside it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/sbl/class.h"
#include "game/sbl/cobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tobj.h"
#include "game/sbl/wobj.h"
#include "tests/support/sbl_heap.h"

namespace {

// A small family: base (24 bytes) under sbl_obj, same_a and same_b with the
// same layout under it, and wide (bigger objects) under base.
struct TestInfo {
    // Stays the first member: the library is handed &info.base with the size of the whole
    // TestInfo, and so treats extra as part of the class record.
    SBL_ClassInfo base;
    int (*extra)();
};
struct TestObj {
    // Stays first, because the same pointer is used as a library object and as a TestObj. The
    // value behind it brings the padded size to 24 bytes.
    SBL_Obj obj;
    int32_t value;
};

int g_released = 0;
int g_destroyed = 0;
// What test_init returns. A negative value makes SBL_NewObject fail.
int g_init_result = 0;

int extra_base() { return 1; }
int extra_same_b() { return 2; }
// Stores a marker value, so a test can tell that the inherited init ran on an object of a derived
// class.
int test_init(void* o) {
    static_cast<TestObj*>(o)->value = 7;
    return g_init_result;
}
void test_release(void*) { ++g_released; }
// The destroy slot that test_destroy replaces, kept so the override can pass the object on to it.
void (*g_plain_destroy)(void*) = nullptr;
void test_destroy(void* o) {
    ++g_destroyed;
    g_plain_destroy(o);
}

TestInfo g_base, g_same_a, g_same_b, g_wide;

void init_base() {
    SBL_ClassInit(&g_base.base, &sblObj, kSblLibraryName, "test_base", sizeof(TestInfo), sizeof(TestObj));
    // Overrides follow SBL_ClassInit, since that call hands down the parent's slots: test_same_a
    // has extra without ever setting it.
    g_base.extra = extra_base;
    g_base.base.init = test_init;
    g_base.base.release = test_release;
    // Can be read here because registering test_base has already registered its ancestors,
    // sblClass among them.
    g_plain_destroy = sblClass.destroy;
    g_base.base.destroy = test_destroy;
}
void init_same_a() {
    SBL_ClassInit(&g_same_a.base, &g_base.base, "custom_class_library", "test_same_a", sizeof(TestInfo),
                  sizeof(TestObj));
}
void init_same_b() {
    // The parent is same_a, not base, which gives the ancestry tests a chain of three custom
    // classes.
    SBL_ClassInit(&g_same_b.base, &g_same_a.base, "custom_class_library", "test_same_b", sizeof(TestInfo),
                  sizeof(TestObj));
    g_same_b.extra = extra_same_b;
}
void init_wide() {
    // 64 bytes against the parent's 24: a child may be larger, and the swap test needs a layout
    // that differs.
    SBL_ClassInit(&g_wide.base, &g_base.base, kSblLibraryName, "test_wide", sizeof(TestInfo), 64);
}

class SblClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_base.base.head.class_init = init_base;
        g_same_a.base.head.class_init = init_same_a;
        g_same_b.base.head.class_init = init_same_b;
        g_wide.base.head.class_init = init_wide;
        sbl_test_reset_memory();
        g_released = g_destroyed = g_init_result = 0;
    }
};

TEST_F(SblClassTest, RegisteringAChildRegistersItsAncestorsAndInheritsTheirSlots) {
    // Nothing is registered before the first object is made; bit 0 of flags marks a registered
    // class.
    EXPECT_EQ(sblObj.head.flags & 1, 0u);
    auto* o = static_cast<TestObj*>(SBL_NewObject(&g_same_b.base));
    ASSERT_NE(o, nullptr);
    for (SBL_ClassInfo* c : {&g_same_b.base, &g_same_a.base, &g_base.base, &sblObj, &sblClass})
        EXPECT_EQ(c->head.flags & 1, 1u) << c->head.class_name;
    // Inherited from test_base (init, release) and overridden in test_same_b (extra).
    EXPECT_EQ(o->value, 7);
    EXPECT_EQ(g_same_a.extra(), 1);
    EXPECT_EQ(g_same_b.extra(), 2);
    // The count is the number of holders less one, so a new object, with 0, already has one
    // holder.
    EXPECT_EQ(o->obj.ref_count, 0);
    EXPECT_EQ(g_same_b.base.head.nb_exist, 1u);
    // A newer child is linked in front of its parent's earlier children.
    SBL_NewObject(&g_wide.base);
    // same_a was registered first and wide second, so the list reads wide, same_a.
    EXPECT_EQ(g_base.base.head.child, &g_wide.base);
    EXPECT_EQ(g_wide.base.head.next, &g_same_a.base);
}

TEST_F(SblClassTest, FailingInitDestroysWithoutRelease) {
    g_init_result = -1;
    EXPECT_EQ(SBL_NewObject(&g_base.base), nullptr);
    EXPECT_EQ(g_base.base.head.nb_exist, 0u);
    // The object is counted before its init runs. The failure takes nb_exist back to 0, but the
    // peak keeps the 1.
    EXPECT_EQ(g_base.base.head.nb_peak, 1u);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(g_released, 0);
}

TEST_F(SblClassTest, ReferenceRules) {
    auto* o = SBL_NewObject(&g_base.base);
    SBL_ObjAddRef(o);
    SBL_ObjAddRef(o);
    // A drop answers true when no holder is left. Two added references make the count 2, so the
    // drops go 2 to 1 (false), 1 to 0 (false) and 0 to SBL_OBJ_NOREF (true).
    EXPECT_FALSE(SBL_ObjDropRef(o));
    EXPECT_EQ(SBL_OBJ(o)->ref_count, 1);
    EXPECT_FALSE(SBL_ObjDropRef(o));
    EXPECT_TRUE(SBL_ObjDropRef(o));  // the only holder lets go
    EXPECT_EQ(SBL_OBJ(o)->ref_count, SBL_OBJ_NOREF);
    // Dropping with no holder left answers true again and does not count below SBL_OBJ_NOREF.
    EXPECT_TRUE(SBL_ObjDropRef(o));
    SBL_ObjAddRef(o);  // from no holder to one
    EXPECT_EQ(SBL_OBJ(o)->ref_count, 0);

    // Individual references keep an object whose holders are gone.
    SBL_OBJ(o)->ref_count = SBL_OBJ_NOREF;
    SBL_ObjAddIndividualRef(o);
    SBL_ObjAddIndividualRef(o);
    // The first drop leaves one individual reference, so nothing is destroyed yet. The second
    // takes the last one and, with no ordinary holder either, releases and destroys the object.
    SBL_ObjDropIndividualRef(o);
    EXPECT_EQ(g_destroyed, 0);
    SBL_ObjDropIndividualRef(o);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(g_base.base.head.nb_exist, 0u);
}

TEST_F(SblClassTest, CountOverflowsPanic) {
    auto* o = SBL_NewObject(&g_base.base);
    // One more reference would make the count 0xFFFF, the value that means no holder, so the
    // library has to panic instead.
    SBL_OBJ(o)->ref_count = 0xFFFE;
    SBL_EXPECT_PANIC(SBL_ObjAddRef(o), "assertion \"SBL_OBJ\\(o\\)->ref_count != SBL_OBJ_NOREF\" failed"
                                     "PANIC in \"port/core/src/sysbase/baselib/class.cpp\" on line");
    // The individual count has no reserved value; its limit is the wrap from 0xFFFF to 0.
    SBL_OBJ(o)->ref_count_individual = 0xFFFF;
    SBL_EXPECT_PANIC(SBL_ObjAddIndividualRef(o), "SBL_OBJ\\(o\\)->ref_count_individual != 0");
}

TEST_F(SblClassTest, SmallerObjectsThanTheParentPanic) {
    // Static because the callback below must be a plain function pointer: its lambda can capture
    // nothing and reaches just objects of static storage.
    static SBL_ClassInfo small;
    small.head.class_init = [] {
        // Eight bytes is less than the parent's 24, so the inherited init would write outside the
        // object.
        SBL_ClassInit(&small, &g_base.base, kSblLibraryName, "small", sizeof(SBL_ClassInfo), 8);
    };
    SBL_EXPECT_PANIC(SBL_NewObject(&small), "class_info->head.obj_size >= parent_info->head.obj_size");
}

TEST_F(SblClassTest, Ancestry) {
    struct Case {
        SBL_ClassInfo* info;
        SBL_ClassInfo* ancestor;
        bool expected;
    };
    // A class counts as its own descendant. The relation runs upwards only: sblObj comes from
    // sblClass, not the reverse. Siblings are unrelated, and null on either side answers false.
    const Case cases[] = {
        {&g_base.base, &g_base.base, true},   {&g_same_b.base, &sblObj, true},
        {&sblClass, &sblObj, false},          {&g_wide.base, &g_same_a.base, false},
        {nullptr, &sblObj, false},            {&sblObj, nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sblIsDescendantOf(c.info, c.ancestor), c.expected);
    auto* o = SBL_NewObject(&g_same_a.base);
    EXPECT_TRUE(SBL_ObjIsInstanceOf(o, &g_base.base));
    EXPECT_FALSE(SBL_ObjIsInstanceOf(o, &g_same_b.base));
    EXPECT_FALSE(SBL_ObjIsInstanceOf(nullptr, &g_base.base));
}

TEST_F(SblClassTest, SwapClassNeedsTheSameLayout) {
    auto* o = SBL_NewObject(&g_same_a.base);
    // Climbing through same-size parents, both reach test_base.
    EXPECT_TRUE(SBL_ObjSwapClass(o, &g_same_b.base));
    EXPECT_EQ(SBL_CLASS_OF(o), &g_same_b.base);
    // The object moves from one class's count to the other's, so the later destroy is booked on
    // the right class.
    EXPECT_EQ(g_same_a.base.head.nb_exist, 0u);
    EXPECT_EQ(g_same_b.base.head.nb_exist, 1u);
    // Going from 24 to 64 bytes is refused, and the refusal leaves the object with the class it
    // had.
    EXPECT_FALSE(SBL_ObjSwapClass(o, &g_wide.base));
    EXPECT_EQ(SBL_CLASS_OF(o), &g_same_b.base);
    SBL_EXPECT_PANIC(SBL_ObjSwapClass(nullptr, &g_base.base), "assertion \"object\" failed");
    SBL_EXPECT_PANIC(SBL_ObjSwapClass(o, nullptr), "assertion \"class_info\" failed");
}

TEST_F(SblClassTest, ForgettingAndDumping) {
    SBL_NewObject(&g_wide.base);
    SBL_NewObject(&g_same_a.base);
    // Only the custom library's classes under the root go: same_a is under test_base.
    SBL_ClassForgetLibrary("custom_class_library");
    EXPECT_EQ(g_same_a.base.head.flags & 1, 1u);

    // The dump goes to standard output. Counts are per class, so test_base shows 0 although
    // objects of its children exist. same_a comes before wide because it was registered later.
    testing::internal::CaptureStdout();
    SBL_ClassDump(&g_base.base, true, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "<class test_base>\n    info 120 object 24 nb_exist 0 nb_peak 0\n"
              "  <class test_same_a>\n      info 120 object 24 nb_exist 1 nb_peak 1\n"
              "  <class test_wide>\n      info 120 object 64 nb_exist 1 nb_peak 1\n");

    SBL_ClassForgetLibrary(nullptr);
    for (SBL_ClassInfo* c : {&g_wide.base, &g_same_a.base, &g_base.base, &sblClass})
        EXPECT_EQ(c->head.flags & 1, 0u) << c->head.class_name;
    // Forgetting with a null name clears the size table too, not just the class records.
    EXPECT_EQ(SBL_SizeClassTableCount(), 0);
    SBL_ClassForgetLibrary(nullptr);  // nothing registered: nothing happens
    testing::internal::CaptureStdout();
    SBL_ClassDump(nullptr, false, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SBL_NewObject(&g_wide.base);
    // Registering again starts the counters afresh: had the earlier object still been counted, the
    // peak would now be 2.
    EXPECT_EQ(g_wide.base.head.nb_peak, 1u);
}

TEST_F(SblClassTest, DefaultClassesOutsideTheirFamilyPanic) {
    // sbl_obj's own record stands in for a class of no family.
    struct Case {
        void (*set)();
        const char* expected;
    };
    const Case cases[] = {
        {[] { SBL_CObjSetDefaultClass(reinterpret_cast<SBL_CObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblCObj\\)"},
        {[] { SBL_DObjSetDefaultClass(reinterpret_cast<SBL_DObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblDObj\\)"},
        {[] { SBL_JObjSetDefaultClass(reinterpret_cast<SBL_JObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblJObj\\)"},
        {[] { SBL_LObjSetDefaultClass(reinterpret_cast<SBL_LObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblLObj\\)"},
        {[] { SBL_MObjSetDefaultClass(reinterpret_cast<SBL_MObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblMObj\\)"},
        {[] { SBL_PObjSetDefaultClass(reinterpret_cast<SBL_PObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblPObj\\)"},
        {[] { SBL_TObjSetDefaultClass(reinterpret_cast<SBL_TObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblTObj\\)"},
        {[] { SBL_WObjSetDefaultClass(reinterpret_cast<SBL_WObjInfo*>(&sblObj)); }, "sblIsDescendantOf\\(info, &sblWObj\\)"},
    };
    // The assertion text is matched as a regular expression, which is why the table escapes its
    // parentheses.
    for (const Case& c : cases) SBL_EXPECT_PANIC(c.set(), std::string("assertion \"") + c.expected + "\" failed");
}

}  // namespace
