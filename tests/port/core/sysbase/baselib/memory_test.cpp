/*
 * Checks the memory layer under the library: fixed-size record pools, the size-class allocator,
 * the id table, single linked lists and plain heap blocks. Pools register themselves in one global
 * chain, newest first, and the size classes and the default id table are global too, so the
 * fixture renews the memory before each test. The tests take and return memory, then compare
 * counts, free lists and addresses with what rounding and splitting should give.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/robj.h"
#include "tests/support/sbl_heap.h"

namespace {

class SblMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }
    // A test's own pools live on its stack: the next reset walks the chain, so
    // none may be left in it when the test returns.
    void TearDown() override { SBL_ObjAllocForgetAll(); }
};

// Sizes are rounded up to a multiple of the alignment: 10 at 8 becomes 16, 1 at 4 becomes 4, and
// 12 at 4 stays. The mask, alignment minus 1, relies on the alignment being a power of two.
TEST_F(SblMemoryTest, PoolsRoundSizesAndCountRecords) {
    struct Case {
        uint32_t size, alignment, expected;
    };
    for (const Case& c : {Case{12, 4, 12}, Case{10, 8, 16}, Case{1, 4, 4}, Case{16, 16, 16}}) {
        SBL_ObjAllocData pool{};
        SBL_ObjAllocInitPool(&pool, c.size, c.alignment);
        EXPECT_EQ(pool.size, c.expected) << c.size << "/" << c.alignment;
        EXPECT_EQ(pool.align_mask, c.alignment - 1);
    }

    SBL_ObjAllocData pool{};
    SBL_ObjAllocInitPool(&pool, 12, 4);
    void* a = SBL_ObjAllocGet(&pool);
    EXPECT_EQ(pool.used, 1u);
    EXPECT_EQ(pool.free, 0u);
    EXPECT_EQ(pool.peak, 1u);
    // Returning a record moves it from used to free. The peak stays, since it is the highest use
    // so far.
    SBL_ObjAllocPut(&pool, a);
    EXPECT_EQ(pool.used, 0u);
    EXPECT_EQ(pool.free, 1u);
    EXPECT_EQ(pool.peak, 1u);
    EXPECT_EQ(SBL_ObjAllocGet(&pool), a);  // the free record serves the next request

    // A second initialisation moves the pool to the front of the chain with counts cleared.
    SBL_ObjAllocData other{};
    SBL_ObjAllocInitPool(&other, 8, 4);
    EXPECT_EQ(SBL_ObjAllocChain(), &other);
    SBL_ObjAllocInitPool(&pool, 12, 4);
    EXPECT_EQ(SBL_ObjAllocChain(), &pool);
    EXPECT_EQ(pool.next, &other);
    EXPECT_EQ(pool.used + pool.free + pool.peak, 0u);
    int in_chain = 0;
    // Counts how often the pool appears. Linking it a second time without unlinking it first would
    // break the chain.
    for (SBL_ObjAllocData* p = SBL_ObjAllocChain(); p != nullptr; p = p->next) in_chain += p == &pool;
    EXPECT_EQ(in_chain, 1);
}

TEST_F(SblMemoryTest, PoolStatisticsListEveryPoolInOrder) {
    SBL_ObjAllocGet(&sbl_pool_vec);
    testing::internal::CaptureStdout();
    SBL_PrintPoolStats();
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the very start, so this also checks that aobj is
    // printed first.
    EXPECT_EQ(out.rfind("objalloc: aobj\tusing 0\tfreed 0\tpeak 0\n", 0), 0u) << out;
    EXPECT_NE(out.find("objalloc: vec\tusing 1\tfreed 0\tpeak 1\n"), std::string::npos);
    EXPECT_NE(out.find("objalloc: tevreg\t"), std::string::npos);
}

TEST_F(SblMemoryTest, StartUpInitialisesThePoolsInItsOrder) {
    // The chain lists the newest pool first.
    SBL_InitPools();
    // Read from the end for the order of setting up: slist comes first and shadow last.
    const std::vector<SBL_ObjAllocData*> expected = {
        &sbl_pool_shadow, &sbl_pool_chan, &sbl_pool_tevreg, &sbl_pool_render, &sbl_pool_rval,
        &sbl_pool_robj,   &sbl_pool_mtx,  &sbl_pool_vec,    &sbl_pool_id,     &sbl_pool_fobj,
        &sbl_pool_aobj,   &sbl_pool_dlist, &sbl_pool_slist,
    };
    std::vector<SBL_ObjAllocData*> chain;
    for (SBL_ObjAllocData* p = SBL_ObjAllocChain(); p != nullptr; p = p->next) chain.push_back(p);
    EXPECT_EQ(chain, expected);
}

// Each module's pool: its records come from the pool its reader returns, and
// setting the pool up again clears its counts and puts it at the chain's front.
TEST_F(SblMemoryTest, EachModulesPoolIsSetUpAndReadThroughItsOwnCalls) {
    // The captureless lambdas convert to plain function pointers, which gives differently typed
    // allocators one signature. The rval row uses the init call of robj because that call sets up
    // both pools.
    struct Case {
        const char* name;
        void (*init)();
        SBL_ObjAllocData* (*get)();
        void* (*take)();
        uint32_t size;  // the record size; a reference object needs 56 bytes on the host
    };
    const Case cases[] = {
        {"aobj", SBL_AObjInitAllocData, SBL_AObjGetAllocData, [] { return static_cast<void*>(SBL_AObjAlloc()); }, 40},
        {"fobj", SBL_FObjInitAllocData, SBL_FObjGetAllocData, [] { return static_cast<void*>(SBL_FObjAlloc()); }, 64},
        {"vec", SBL_VecInitAllocData, SBL_VecGetAllocData, [] { return static_cast<void*>(SBL_VecAlloc()); }, 12},
        {"mtx", SBL_MtxInitAllocData, SBL_MtxGetAllocData, [] { return static_cast<void*>(SBL_MtxAlloc()); }, 48},
        {"robj", SBL_RObjInitAllocData, SBL_RObjGetAllocData, [] { return static_cast<void*>(SBL_RObjAlloc()); }, 56},
        {"rval", SBL_RObjInitAllocData, SBL_RvalueGetAllocData,
         [] { return static_cast<void*>(SBL_RvalueAlloc()); }, 24},
    };
    for (const Case& c : cases) {
        SBL_ObjAllocData* pool = c.get();
        // Compared relative to this count, so the check does not depend on the pool being unused.
        const uint32_t used = pool->used;
        c.take();
        EXPECT_EQ(pool->used, used + 1) << c.name;
        EXPECT_EQ(pool->size, c.size) << c.name;
        c.init();
        EXPECT_EQ(pool->used + pool->free + pool->peak, 0u) << c.name;
        int in_chain = 0;
        for (SBL_ObjAllocData* p = SBL_ObjAllocChain(); p != nullptr; p = p->next) in_chain += p == pool;
        EXPECT_EQ(in_chain, 1) << c.name;
    }
    // The reference objects' call sets up both of its pools, rvalues last.
    EXPECT_EQ(SBL_ObjAllocChain(), SBL_RvalueGetAllocData());
    EXPECT_EQ(SBL_ObjAllocChain()->next, SBL_RObjGetAllocData());
}

// A size is rounded up to 32-byte steps, and class 0 serves 1 to 32 bytes, class 1 serves 33 to
// 64. A size of 0 gives index -1, which the assertion stops.
TEST_F(SblMemoryTest, SizeClassesShareBlocksOf32Bytes) {
    void* a = SBL_SizeClassAlloc(1);
    // The caller gives the size again, as it selects the class the block goes back to. A different
    // size is fine within the same class, as the next request for 32 shows.
    SBL_SizeClassFree(a, 1);
    EXPECT_EQ(SBL_SizeClassAlloc(32), a);
    EXPECT_EQ(SBL_SizeClassGet(0)->nb_free, 0u);
    SBL_SizeClassAlloc(33);
    EXPECT_GE(SBL_SizeClassGet(1)->nb_alloc, 1u);
    SBL_SizeClassFree(nullptr, 64);  // ignored
    SBL_EXPECT_PANIC(SBL_SizeClassAlloc(0), "assertion \"idx >= 0\" failed");
}

// 40 bytes need the 64-byte class, number 1. The table has 32 classes, so the heap block is 32 ×
// 32 = 1024 bytes; the 960 left over become one free block of class 960 / 32 - 1 = 29.
TEST_F(SblMemoryTest, FirstRequestSplitsOneTableSizedHeapBlock) {
    char* block = static_cast<char*>(SBL_SizeClassAlloc(40));
    EXPECT_EQ(SBL_SizeClassTableCount(), 32);
    SBL_SizeClass* c64 = SBL_SizeClassGet(1);
    SBL_SizeClass* c960 = SBL_SizeClassGet(29);
    EXPECT_EQ(c64->nb_alloc, 1u);
    EXPECT_EQ(c960->size, 960u);
    EXPECT_EQ(c960->nb_alloc, 1u);
    // The remainder counts as allocated to its class and free at the same time, so blocks in use
    // are nb_alloc minus nb_free.
    EXPECT_EQ(c960->nb_free, 1u);
    EXPECT_EQ(c960->free_list, block + 64);
    EXPECT_EQ(c64->next, c960);  // classes chained in ascending size

    testing::internal::CaptureStdout();
    SBL_SizeClassDump();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("entry 0 <null>\nentry 1 - 28 <null>\nentry 1(64)  nb_alloc 1 nb_free 0\nentry 2 <null>\n", 0),
              0u)
        << out;
    EXPECT_NE(out.find("entry 29 - 31 <null>\nentry 29(960)  nb_alloc 1 nb_free 1\nentry 30 <null>\nentry 31 <null>\n"),
              std::string::npos)
        << out;
}

// 2000 rounds up to 2016, class 62, which is past the 32-entry table, so the table doubles to 64.
// The new heap block is 64 × 32 = 2048 bytes and leaves 32 bytes for class 0.
TEST_F(SblMemoryTest, LargeRequestGrowsTheTableAndRecyclesTheOldArray) {
    SBL_SizeClassAlloc(40);
    char* block = static_cast<char*>(SBL_SizeClassAlloc(2000));
    EXPECT_EQ(SBL_SizeClassTableCount(), 64);
    // The old array of 32 pointers is reused as a free block of its own size: with 8-byte pointers
    // that is 256 bytes, class 7.
    SBL_SizeClass* old_array = SBL_SizeClassGet(32 * sizeof(void*) / 32 - 1);
    EXPECT_EQ(old_array->nb_alloc, 1u);
    EXPECT_EQ(old_array->nb_free, 1u);
    EXPECT_EQ(SBL_SizeClassGet(62)->nb_alloc, 1u);
    EXPECT_EQ(SBL_SizeClassGet(0)->free_list, block + 2016);
}

TEST_F(SblMemoryTest, SmallRequestSplitsTheNearestLargerFreeBlock) {
    void* big = SBL_SizeClassAlloc(256);
    SBL_SizeClass* c64 = SBL_SizeClassGet(1);
    // Empty the 64-byte class and every class between 64 and 256 bytes.
    while (c64->free_list != nullptr) SBL_SizeClassAlloc(64);
    // Classes 2 to 6 are 96 to 224 bytes. With all of them empty, the 256-byte block freed below
    // is the nearest larger one, so the result does not depend on earlier leftovers.
    for (int i = 2; i < 7; ++i) {
        while (SBL_SizeClassGet(i)->free_list != nullptr) SBL_SizeClassAlloc((i + 1) * 32);
    }
    SBL_SizeClassFree(big, 256);
    const uint32_t alloc192 = SBL_SizeClassGet(5)->nb_alloc;
    // The request gets the front 64 bytes of the freed block. The other 192 go to class 5 and
    // raise its allocated count by one.
    EXPECT_EQ(SBL_SizeClassAlloc(64), big);
    EXPECT_EQ(SBL_SizeClassGet(7)->nb_free, 0u);
    EXPECT_EQ(SBL_SizeClassGet(5)->free_list, static_cast<char*>(big) + 64);
    EXPECT_EQ(SBL_SizeClassGet(5)->nb_alloc, alloc192 + 1);
}

TEST_F(SblMemoryTest, IdTable) {
    int found = -1;
    // A null table means the library's default one. Null is also a valid stored value, so the
    // found flag, and not the returned pointer, tells a stored null from a missing id.
    SBL_IdInsert(nullptr, 7, nullptr);
    EXPECT_EQ(SBL_IdLookup(nullptr, 7, &found), nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(SBL_IdLookup(nullptr, 8, &found), nullptr);
    EXPECT_EQ(found, 0);

    int a = 0, b = 0, c = 0;
    SBL_IdInsert(nullptr, 5, &a);
    SBL_IdInsert(nullptr, 106, &b);  // the same bucket
    SBL_IdInsert(nullptr, 5, &c);    // replaces
    EXPECT_EQ(SBL_IdLookup(nullptr, 5, nullptr), &c);
    // Removes one entry from the middle of a shared bucket: id 106 must survive, and the value
    // that 5 had before its replacement must not come back.
    SBL_IdRemove(nullptr, 5);
    EXPECT_EQ(SBL_IdLookup(nullptr, 106, nullptr), &b);
    EXPECT_EQ(SBL_IdLookup(nullptr, 5, &found), nullptr);
    EXPECT_EQ(found, 0);
    SBL_IdRemove(nullptr, 5);  // missing: nothing

    SBL_IdTable own{};
    SBL_IdInsert(&own, 1, &a);
    EXPECT_EQ(SBL_IdLookup(nullptr, 1, nullptr), nullptr);
    EXPECT_EQ(SBL_IdLookup(&own, 1, nullptr), &a);
    // Clears the default table, which still held id 106.
    SBL_IdClear();
    EXPECT_EQ(SBL_IdLookup(nullptr, 106, nullptr), nullptr);
}

TEST_F(SblMemoryTest, Lists) {
    int a = 0, b = 0, c = 0;
    SBL_SList* list = SBL_SListPush(nullptr, &a);
    list = SBL_SListPush(list, &b);
    // Inserts behind the given head and returns that head, so the order is b, c, a.
    list = SBL_SListInsertAfter(list, &c);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->data, &b);
    EXPECT_EQ(list->next->data, &c);
    EXPECT_EQ(list->next->next->data, &a);
    SBL_SList* single = SBL_SListInsertAfter(nullptr, &a);
    EXPECT_EQ(single->data, &a);
    EXPECT_EQ(SBL_SListPop(single), nullptr);
    EXPECT_EQ(SBL_SListPop(nullptr), nullptr);
    // Four nodes were taken and the pop gave one back; popping null changes nothing.
    EXPECT_EQ(sbl_pool_slist.used, 3u);
}

// Sizes of zero or less return null without a panic, while a request the heap cannot meet stops
// the program. A freed block is handed out again for the next request of the same size.
TEST_F(SblMemoryTest, HeapBlocks) {
    EXPECT_EQ(SBL_HeapAlloc(0), nullptr);
    EXPECT_EQ(SBL_HeapAlloc(-4), nullptr);
    void* block = SBL_HeapAlloc(100);
    ASSERT_NE(block, nullptr);
    SBL_Free(block);
    EXPECT_EQ(SBL_HeapAlloc(100), block);
    SBL_EXPECT_PANIC(SBL_HeapAlloc(64 << 20), "assertion \"adr\" failedPANIC in \"port/core/src/sysbase/baselib/memory.cpp\"");
}

}  // namespace
