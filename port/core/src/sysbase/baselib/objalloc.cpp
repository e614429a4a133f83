// Fixed-size record pools and the 32-byte size classes. Neither gives memory
// back to the heap: free records and blocks wait on free lists for the next
// request, and larger free blocks are split before fresh heap memory is taken.
// Main thread only.
#include <cstring>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/robj.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/objalloc.cpp";
// The index check in SBL_SizeClassGet reports this path, while the pool checks report kFile.
constexpr const char* kClassFile = "port/core/src/sysbase/baselib/class.cpp";
constexpr uint32_t kSizeClassBytes = 32;

// Head of the chain of pools, linked through SBL_ObjAllocData::next; the newest initialised pool
// comes first.
SBL_ObjAllocData* g_pool_chain = nullptr;

// Entry i holds the class for blocks of (i + 1) * 32 bytes, or null until that size is first asked
// for. A count of 0 means that no table has been built.
struct SizeClassTable {
    int32_t count = 0;
    SBL_SizeClass** entries = nullptr;
};
SizeClassTable g_table;

// Free records and blocks store the next-free pointer in their own first bytes. A record must
// therefore be at least as large as a pointer, and putting one on a free list overwrites the start
// of its contents.
void*& link_of(void* record) { return *static_cast<void**>(record); }

// Rounds up to the next 32 bytes: 1 to 32 give 0, 33 gives 1, and 100 gives 131 / 32 - 1 = 3, the
// 128-byte class. A size of 0 gives -1, which SBL_SizeClassGet reports.
int32_t index_of_size(int32_t size) { return (size + 31) / 32 - 1; }

// A free block of exactly `bytes` bytes joins the class of that size.
void add_free_block(void* block, uint32_t bytes) {
    // Division truncates here, so bytes has to be a non-zero multiple of 32: 896 bytes join class
    // 27.
    SBL_SizeClass* c = SBL_SizeClassGet(static_cast<int32_t>(bytes / kSizeClassBytes) - 1);
    link_of(block) = c->free_list;
    c->free_list = block;
    c->nb_alloc++;
    c->nb_free++;
}

// Doubles until index fits, so 32 with index 70 becomes 128. The count passed in must be above 0,
// or doubling would never get anywhere.
int32_t grown_count(int32_t count, int32_t index) {
    while (count <= index) count *= 2;
    return count;
}

struct PoolName {
    SBL_ObjAllocData* pool;
    const char* name;
};
const PoolName kPools[] = {
    {&sbl_pool_aobj, "aobj"},     {&sbl_pool_fobj, "fobj"},   {&sbl_pool_id, "id"},
    {&sbl_pool_slist, "slist"},   {&sbl_pool_dlist, "dlist"}, {&sbl_pool_vec, "vec"},
    {&sbl_pool_mtx, "mtx"},       {&sbl_pool_robj, "robj"},   {&sbl_pool_rval, "rval"},
    {&sbl_pool_shadow, "shadow"}, {&sbl_pool_render, "render"}, {&sbl_pool_chan, "chan"},
    {&sbl_pool_tevreg, "tevreg"},
};

}  // namespace

SBL_ObjAllocData sbl_pool_aobj, sbl_pool_fobj, sbl_pool_id, sbl_pool_slist, sbl_pool_dlist, sbl_pool_vec,
    sbl_pool_mtx, sbl_pool_robj, sbl_pool_rval, sbl_pool_shadow, sbl_pool_render, sbl_pool_chan,
    sbl_pool_tevreg;

// Puts a pool into its empty state and at the head of the chain. The alignment must be a power of
// two, since the rounding and align_mask both rely on alignment - 1 being a run of low bits.
void SBL_ObjAllocInitPool(SBL_ObjAllocData* data, uint32_t size, uint32_t alignment) {
    SBL_ASSERT(kFile, data);
    // A pool that is already chained is unlinked first. Pushing the head a second time would
    // otherwise make it its own successor, and a walk of the chain would not end.
    for (SBL_ObjAllocData** link = &g_pool_chain; *link != nullptr; link = &(*link)->next) {
        if (*link == data) {
            *link = data->next;
            break;
        }
    }
    data->flags = 0;
    data->free_list = nullptr;
    data->used = 0;
    data->free = 0;
    data->peak = 0;
    // Rounds up to the alignment: size 10 with alignment 4 gives 13 & ~3 = 12.
    data->size = (size + alignment - 1) & ~(alignment - 1);
    data->align_mask = alignment - 1;
    data->next = g_pool_chain;
    g_pool_chain = data;
}

void* SBL_ObjAllocGet(SBL_ObjAllocData* pool) {
    // An empty pool gets one fresh record through its free list, so new and recycled records leave
    // by the same path below. The record is not cleared, and its first bytes still hold the old
    // link.
    if (pool->free == 0) {
        void* record = SBL_HeapAlloc(static_cast<int32_t>(pool->size));
        link_of(record) = pool->free_list;
        pool->free_list = record;
        pool->free = 1;
    }
    void* record = pool->free_list;
    pool->free_list = link_of(record);
    pool->used++;
    pool->free--;
    if (pool->used > pool->peak) pool->peak = pool->used;
    return record;
}

// The record must have come from this pool, because used and free are adjusted without any check.
// The last record put back is the first handed out again.
void SBL_ObjAllocPut(SBL_ObjAllocData* pool, void* record) {
    link_of(record) = pool->free_list;
    pool->free_list = record;
    pool->used--;
    pool->free++;
}

// Empties only the chain. The pools keep their own free lists and counts until
// SBL_ObjAllocInitPool resets them.
void SBL_ObjAllocForgetAll() { g_pool_chain = nullptr; }

SBL_ObjAllocData* SBL_ObjAllocChain() { return g_pool_chain; }

void SBL_InitPools() {
    SBL_ObjAllocInitPool(&sbl_pool_slist, sizeof(SBL_SList), 4);
    SBL_ObjAllocInitPool(&sbl_pool_dlist, 3 * sizeof(void*), 4);
    SBL_AObjInitAllocData();
    SBL_FObjInitAllocData();
    SBL_ObjAllocInitPool(&sbl_pool_id, sizeof(SBL_IdEntry), 4);
    SBL_VecInitAllocData();
    SBL_MtxInitAllocData();
    SBL_RObjInitAllocData();
    SBL_ObjAllocInitPool(&sbl_pool_render, 2 * sizeof(void*), 4);
    SBL_ObjAllocInitPool(&sbl_pool_tevreg, 2 * sizeof(void*), 4);
    SBL_ObjAllocInitPool(&sbl_pool_chan, 2 * sizeof(void*), 4);
    SBL_ObjAllocInitPool(&sbl_pool_shadow, kSblShadowRecordBytes, 4);
}

// Goes through kPools and not the chain, so a pool appears here only if it has a row in that
// table.
void SBL_PrintPoolStats() {
    for (const PoolName& p : kPools) {
        SBL_ASSERT(kFile, p.pool);
        sbl_report("objalloc: %s\tusing %d\tfreed %d\tpeak %d\n", p.name, static_cast<int>(p.pool->used),
                   static_cast<int>(p.pool->free), static_cast<int>(p.pool->peak));
    }
}

// Finds the class for an index, growing the table and creating the class on demand. A lookup can
// therefore take heap memory.
SBL_SizeClass* SBL_SizeClassGet(int32_t idx) {
    if (idx < 0) SBL_AssertFailed(kClassFile, __LINE__, "idx >= 0");
    if (g_table.count == 0) {
        const int32_t count = grown_count(32, idx);
        g_table.entries = static_cast<SBL_SizeClass**>(SBL_HeapAlloc(count * static_cast<int32_t>(sizeof(void*))));
        std::memset(g_table.entries, 0, sizeof(void*) * static_cast<size_t>(count));
        g_table.count = count;
    } else if (idx >= g_table.count) {
        const int32_t old_count = g_table.count;
        SBL_SizeClass** old_entries = g_table.entries;
        const int32_t count = grown_count(old_count, idx);
        g_table.entries = static_cast<SBL_SizeClass**>(SBL_HeapAlloc(count * static_cast<int32_t>(sizeof(void*))));
        // The copy has to come before add_free_block, which writes a free-list link over the first
        // slot of the old array.
        std::memcpy(g_table.entries, old_entries, sizeof(void*) * static_cast<size_t>(old_count));
        std::memset(g_table.entries + old_count, 0, sizeof(void*) * static_cast<size_t>(count - old_count));
        g_table.count = count;
        // The old array is recycled as a block of its own byte size.
        add_free_block(old_entries, static_cast<uint32_t>(old_count * sizeof(void*)));
    }
    if (g_table.entries[idx] == nullptr) {
        auto* c = static_cast<SBL_SizeClass*>(SBL_HeapAlloc(sizeof(SBL_SizeClass)));
        std::memset(c, 0, sizeof(*c));
        c->size = static_cast<uint32_t>(idx + 1) * kSizeClassBytes;
        g_table.entries[idx] = c;
        // Classes are linked in rising size without a separate head. A new class goes after its
        // nearest smaller one; if there is none, it points at the nearest larger one.
        // SBL_SizeClassAlloc depends on this order to meet only larger blocks through next.
        SBL_SizeClass* smaller = nullptr;
        for (int32_t i = idx - 1; i >= 0 && smaller == nullptr; --i) smaller = g_table.entries[i];
        if (smaller != nullptr) {
            c->next = smaller->next;
            smaller->next = c;
        } else {
            for (int32_t i = idx + 1; i < g_table.count && c->next == nullptr; ++i) c->next = g_table.entries[i];
        }
    }
    return g_table.entries[idx];
}

// Tries the class's own free list, then splits the first free block of a larger class, then takes
// a fresh chunk. The block is not cleared.
void* SBL_SizeClassAlloc(int32_t size) {
    const int32_t idx = index_of_size(size);
    SBL_SizeClass* c = SBL_SizeClassGet(idx);
    if (c == nullptr) return nullptr;
    if (c->free_list != nullptr) {
        void* block = c->free_list;
        c->free_list = link_of(block);
        c->nb_free--;
        return block;
    }
    for (SBL_SizeClass* larger = c->next; larger != nullptr; larger = larger->next) {
        if (larger->free_list == nullptr) continue;
        void* block = larger->free_list;
        larger->free_list = link_of(block);
        // nb_alloc counts the blocks that belong to a class, free or in use. A split takes one
        // from the larger class, gives one to the remainder's class and one to the class served.
        larger->nb_alloc--;
        larger->nb_free--;
        add_free_block(static_cast<char*>(block) + c->size, larger->size - c->size);
        c->nb_alloc++;
        return block;
    }
    // The chunk is as large as the biggest class in the table, so the request fits. With 32
    // entries it is 1024 bytes: a 100-byte request keeps 128 and the other 896 go to class 27. A
    // request for the largest class leaves no remainder.
    const uint32_t bytes = static_cast<uint32_t>(g_table.count) * kSizeClassBytes;
    void* block = SBL_HeapAlloc(static_cast<int32_t>(bytes));
    if (block == nullptr) return nullptr;
    if (c->size < bytes) add_free_block(static_cast<char*>(block) + c->size, bytes - c->size);
    c->nb_alloc++;
    return block;
}

// The size must round to the same class as it did at allocation, since the block carries no record
// of its own size. Null is ignored.
void SBL_SizeClassFree(void* block, int32_t size) {
    if (block == nullptr) return;
    SBL_SizeClass* c = SBL_SizeClassGet(index_of_size(size));
    link_of(block) = c->free_list;
    c->free_list = block;
    c->nb_free++;
}

void SBL_SizeClassDump() {
    for (int32_t i = 0; i < g_table.count; ++i) {
        SBL_SizeClass* c = g_table.entries[i];
        if (c == nullptr) {
            sbl_report("entry %d <null>\n", i);
            continue;
        }
        int32_t next_filled = i + 1;
        while (next_filled < g_table.count && g_table.entries[next_filled] == nullptr) ++next_filled;
        if (next_filled > i + 1) sbl_report("entry %d - %d <null>\n", i, next_filled - 1);
        // The bracketed number is the block size in bytes, so entry 3 shows 128. nb_alloc minus
        // nb_free is the number of blocks in use.
        sbl_report("entry %d(%d)", i, static_cast<int>(c->size));
        sbl_report("  nb_alloc %d nb_free %d\n", static_cast<int>(c->nb_alloc), static_cast<int>(c->nb_free));
    }
}

int32_t SBL_SizeClassTableCount() { return g_table.count; }

// Drops the table along with the classes and free lists reached through it. The count of 0 makes
// the next SBL_SizeClassGet build a new table.
void SBL_SizeClassForgetTable() {
    g_table.count = 0;
    g_table.entries = nullptr;
}
