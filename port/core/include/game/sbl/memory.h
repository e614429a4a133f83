#pragma once
// The base library's memory: plain blocks from its current OS heap, fixed-size
// record pools, 32-byte size classes, the id table that shares objects made
// from one description, and singly linked lists. Pools and size classes never
// give memory back; everything is forgotten at once when the library's memory
// is made anew. Main thread only.
#include <cstdint>

void* SBL_HeapAlloc(int32_t size);
void SBL_Free(void* block);

struct SBL_ObjAllocData {
    uint32_t flags;
    void* free_list;
    uint32_t used;
    uint32_t free;
    uint32_t peak;
    uint32_t size;
    uint32_t align_mask;
    SBL_ObjAllocData* next;
};

void SBL_ObjAllocInitPool(SBL_ObjAllocData* pool, uint32_t size, uint32_t alignment);
void* SBL_ObjAllocGet(SBL_ObjAllocData* pool);
void SBL_ObjAllocPut(SBL_ObjAllocData* pool, void* record);
void SBL_ObjAllocForgetAll();
// The first pool of the chain of initialised pools (newest first).
SBL_ObjAllocData* SBL_ObjAllocChain();
void SBL_PrintPoolStats();
// The library's pools, initialised by SBL_InitPools in the start-up order.
extern SBL_ObjAllocData sbl_pool_aobj, sbl_pool_fobj, sbl_pool_id, sbl_pool_slist, sbl_pool_dlist,
    sbl_pool_vec, sbl_pool_mtx, sbl_pool_robj, sbl_pool_rval, sbl_pool_shadow, sbl_pool_render,
    sbl_pool_chan, sbl_pool_tevreg;
void SBL_InitPools();
// Record sizes of the pools whose records other modules define (upper bounds,
// checked where the records are declared). A reference object is 56 bytes, not
// 48: host pointers are 8 bytes and its byte code carries its length.
inline constexpr uint32_t kSblAObjRecordBytes = 40;
inline constexpr uint32_t kSblFObjRecordBytes = 64;
inline constexpr uint32_t kSblRObjRecordBytes = 56;
inline constexpr uint32_t kSblRValRecordBytes = 24;
inline constexpr uint32_t kSblShadowRecordBytes = 256;

struct SBL_SizeClass {
    uint32_t size;
    uint32_t nb_alloc;
    uint32_t nb_free;
    void* free_list;
    SBL_SizeClass* next;
};
void* SBL_SizeClassAlloc(int32_t size);
void SBL_SizeClassFree(void* block, int32_t size);
SBL_SizeClass* SBL_SizeClassGet(int32_t index);
void SBL_SizeClassDump();
// The table's entry count (0 while empty); the table is forgotten by sbl_class's forget.
int32_t SBL_SizeClassTableCount();
void SBL_SizeClassForgetTable();

inline constexpr uint32_t kSblIdBuckets = 101;
struct SBL_IdEntry {
    SBL_IdEntry* next;
    uint64_t id;
    void* data;
};
struct SBL_IdTable {
    SBL_IdEntry* bucket[kSblIdBuckets];
};
void SBL_IdInsert(SBL_IdTable* table, uint64_t id, void* data);
void SBL_IdRemove(SBL_IdTable* table, uint64_t id);
void* SBL_IdLookup(SBL_IdTable* table, uint64_t id, int* found);
void SBL_IdClear();

struct SBL_SList {
    SBL_SList* next;
    void* data;
};
SBL_SList* SBL_SListAllocNode();
SBL_SList* SBL_SListPush(SBL_SList* list, void* data);
SBL_SList* SBL_SListInsertAfter(SBL_SList* list, void* data);
SBL_SList* SBL_SListPop(SBL_SList* list);
